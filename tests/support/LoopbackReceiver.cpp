/*
 * Runs a minimal HTTP receiver on a loopback port for tests: the constructor binds to a port the
 * system picks and starts a thread that accepts one connection at a time. Each connection is read
 * until its head and Content-Length body arrive or the read bound passes; the raw bytes are stored
 * under a mutex, then the connection gets the chosen fixed status or, for Never, silence. The
 * destructor sets the stop flag, and every loop notices it within one poll interval. CHttpRequest
 * splits raw text into request line, header lines and body for tests to inspect.
 */
#include "tests/support/LoopbackReceiver.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <cstring>

namespace {

// Every wait is bounded; these bound the receiver's own loops.
const int kPollMs = 50;
// Timeouts are measured as differences of GetTickCount values, which unsigned subtraction keeps
// correct across the counter's wrap.
const DWORD kReadBoundMs = 5000;     // to read one request
const DWORD kHoldBoundMs = 60000;    // a never-answering connection is held at most this long

bool WaitReadable(SOCKET socket, int timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Splits milliseconds into seconds and microseconds; 50 ms gives {0, 50000}.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // On a listening socket readable means a connection is waiting; a timeout or error both give
    // false.
    return ::select(0, &readable, nullptr, nullptr, &timeout) == 1;
}

size_t ContentLength(const std::string& head)
{
    // The blank line is added back because the head was cut before it; a missing header, or text
    // strtoul cannot read, gives 0.
    const CHttpRequest request = CHttpRequest::Parse(head + "\r\n\r\n");
    const std::string value = request.Header("Content-Length");
    return value.empty() ? 0 : static_cast<size_t>(std::strtoul(value.c_str(), nullptr, 10));
}

std::string StatusLine(CLoopbackReceiver::Answer answer)
{
    switch (answer) {
    case CLoopbackReceiver::Answer::NotFound404: return "HTTP/1.0 404 Not Found";
    case CLoopbackReceiver::Answer::ServerError500: return "HTTP/1.0 500 Internal Server Error";
    // Every other answer, including OK, gets 200; Never does not reach here because its connection
    // is never answered.
    default: return "HTTP/1.0 200 OK";
    }
}

}  // namespace

CLoopbackReceiver::CLoopbackReceiver(Answer answer) : m_answer(answer)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    int length = sizeof(address);
    if (m_listener == INVALID_SOCKET || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure no thread is started and m_listener stays INVALID_SOCKET.
        if (m_listener != INVALID_SOCKET)
            ::closesocket(m_listener);
        m_listener = INVALID_SOCKET;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

CLoopbackReceiver::~CLoopbackReceiver()
{
    // The serving thread checks the flag at least every kPollMs, so join returns soon after; the
    // listener is closed only after join, so the thread never uses a closed socket.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener != INVALID_SOCKET)
        ::closesocket(m_listener);
    ::WSACleanup();
}

CString CLoopbackReceiver::ServerArgument() const
{
    CString text;
    // Written as host:port so it can be passed as a server address with an explicit port.
    text.Format(L"127.0.0.1:%u", static_cast<unsigned>(m_port));
    return text;
}

std::vector<std::string> CLoopbackReceiver::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, since the serving thread may append while the test reads.
    return m_requests;
}

// Binds to port 0, notes the port the system gave, then closes the socket, so nothing is listening
// on that port when it is returned; it returns 0 if bind or getsockname fails.
unsigned short CLoopbackReceiver::UnusedPort()
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    unsigned short port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::closesocket(probe);
    ::WSACleanup();
    return port;
}

void CLoopbackReceiver::Serve()
{
    while (!m_stop) {
        if (!WaitReadable(m_listener, kPollMs))
            continue;
        SOCKET client = ::accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // A connection counts as soon as it is accepted, even if its request is never fully read.
        ++m_connections;
        ServeConnection(client);
        ::closesocket(client);
    }
}

void CLoopbackReceiver::ServeConnection(SOCKET client)
{
    std::string raw;
    size_t headEnd = std::string::npos;
    const DWORD start = ::GetTickCount();
    while (!m_stop && ::GetTickCount() - start < kReadBoundMs) {
        // The request is complete once the bytes after the blank line reach Content-Length; with a
        // 100-byte head and Content-Length 20, that is 124 bytes.
        if (headEnd != std::string::npos && raw.size() >= headEnd + 4 + ContentLength(raw.substr(0, headEnd)))
            break;
        if (!WaitReadable(client, kPollMs))
            continue;
        char chunk[4096];
        const int received = ::recv(client, chunk, sizeof(chunk), 0);
        // The client closing the connection or an error ends the read with whatever has arrived.
        if (received <= 0)
            break;
        raw.append(chunk, static_cast<size_t>(received));
        if (headEnd == std::string::npos)
            headEnd = raw.find("\r\n\r\n");
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Partial or timed-out requests are stored as well, so a test can see what was sent.
        m_requests.push_back(raw);
    }

    if (m_answer == Answer::Never) {
        // Hold the connection open and silent until the client gives up.
        const DWORD holdStart = ::GetTickCount();
        char chunk[512];
        // Data from the client is read and dropped; the hold ends when the client closes, the
        // receiver stops or kHoldBoundMs passes.
        while (!m_stop && ::GetTickCount() - holdStart < kHoldBoundMs)
            if (WaitReadable(client, kPollMs) && ::recv(client, chunk, sizeof(chunk), 0) <= 0)
                break;
        return;
    }
    // Shutting down the sending side after the fixed two-byte body tells the client that the
    // response has ended.
    const std::string answer = StatusLine(m_answer) + "\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                               "Connection: close\r\n\r\nOK";
    ::send(client, answer.data(), static_cast<int>(answer.size()), 0);
    ::shutdown(client, SD_SEND);
}

CHttpRequest CHttpRequest::Parse(const std::string& raw)
{
    CHttpRequest request;
    const size_t headEnd = raw.find("\r\n\r\n");
    // With no blank line the whole text is the head and the body stays empty.
    const std::string head = raw.substr(0, headEnd);
    if (headEnd != std::string::npos)
        request.body = raw.substr(headEnd + 4);
    size_t lineStart = 0;
    bool first = true;
    // The last line ends at head.size(), after which lineStart passes the end and stops the loop;
    // an empty head still yields one empty request line.
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (first)
            request.requestLine = line;
        else if (!line.empty())
            request.headers.push_back(line);
        first = false;
        lineStart = lineEnd + 2;
    }
    return request;
}

std::string CHttpRequest::Header(const char* name) const
{
    const size_t nameLength = std::strlen(name);
    for (const std::string& line : headers) {
        // Names match case-insensitively only when the colon follows them directly, and the first
        // matching line wins.
        if (line.size() > nameLength && line[nameLength] == ':' && _strnicmp(line.c_str(), name, nameLength) == 0) {
            size_t value = nameLength + 1;
            // Spaces after the colon are skipped, so "Content-Length: 12" yields "12".
            while (value < line.size() && line[value] == ' ')
                ++value;
            return line.substr(value);
        }
    }
    return std::string();
}
