#include "statlib/UsageRecord.h"

#include <cwchar>

#include "framework/Handles.h"

namespace {

const DWORD_PTR kRequestContext = 1;
const wchar_t kFormContentType[] = L"Content-Type: application/x-www-form-urlencoded";

// WinINet's own defaults can wait without end for a silent server, and some
// implementations honour time-outs only on the connection and request
// handles, not on the session: set them where they count.
void BoundWaits(HINTERNET handle, DWORD timeoutMs)
{
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                         INTERNET_OPTION_RECEIVE_TIMEOUT})
        ::InternetSetOptionW(handle, option, &timeoutMs, sizeof(timeoutMs));
}

}  // namespace

std::string EncodeFormBody(const CString& form)
{
    std::string utf8;
    if (!form.IsEmpty()) {
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, form, form.GetLength(), nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            utf8.resize(static_cast<size_t>(bytes));
            ::WideCharToMultiByte(CP_UTF8, 0, form, form.GetLength(), &utf8[0], bytes, nullptr, nullptr);
        }
    }

    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string body;
    body.reserve(utf8.size());
    for (char ch : utf8) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            body += ch;
        } else {
            body += '%';
            body += kHexDigits[byte >> 4];
            body += kHexDigits[byte & 0x0F];
        }
    }
    return body;
}

CServerAddress SplitServerAddress(const CString& server)
{
    CServerAddress address;
    address.host = server;
    const int colon = server.Find(L':');
    if (colon <= 0 || server.Find(L':', colon + 1) >= 0)
        return address;  // no port, or not a host:port pair; left to name resolution

    const CString digits = server.Mid(colon + 1);
    if (digits.IsEmpty() || digits.GetLength() > 5)
        return address;
    unsigned long port = 0;
    for (int i = 0; i < digits.GetLength(); ++i) {
        if (digits[i] < L'0' || digits[i] > L'9')
            return address;
        port = port * 10 + (digits[i] - L'0');
    }
    if (port == 0 || port > 65535)
        return address;
    address.host = server.Left(colon);
    address.port = static_cast<INTERNET_PORT>(port);
    return address;
}

bool SendUsageForm(const wchar_t* userAgent, const CString& server, const CString& objectName,
                   const std::string& body, DWORD timeoutMs)
{
    // Declared in opening order, so they close request first, session last.
    CInternetHandle session(::InternetOpenW(userAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return false;
    BoundWaits(session, timeoutMs);

    const CServerAddress address = SplitServerAddress(server);
    CInternetHandle connection(::InternetConnectW(session, address.host, address.port, nullptr, nullptr,
                                                  INTERNET_SERVICE_HTTP, 0, kRequestContext));
    if (!connection)
        return false;
    BoundWaits(connection, timeoutMs);

    CInternetHandle request(::HttpOpenRequestW(connection, L"POST", objectName, L"HTTP/1.0", nullptr, nullptr,
                                               INTERNET_FLAG_EXISTING_CONNECT, kRequestContext));
    if (!request)
        return false;
    BoundWaits(request, timeoutMs);

    // The answer is not read: any status means the record arrived.
    return ::HttpSendRequestW(request, kFormContentType, static_cast<DWORD>(std::wcslen(kFormContentType)),
                              const_cast<char*>(body.data()), static_cast<DWORD>(body.size()))
        != FALSE;
}
