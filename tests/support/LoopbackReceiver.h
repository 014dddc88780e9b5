// A stand-in web or statistics server for the tests: one Winsock thread on
// 127.0.0.1 (an ephemeral port) that records every raw request and answers
// with a chosen status, or holds the connection and never answers.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/CString.h"

class CLoopbackReceiver {
public:
    enum class Answer { Ok200, NotFound404, ServerError500, Never };

    explicit CLoopbackReceiver(Answer answer = Answer::Ok200);
    ~CLoopbackReceiver();
    CLoopbackReceiver(const CLoopbackReceiver&) = delete;
    CLoopbackReceiver& operator=(const CLoopbackReceiver&) = delete;

    bool IsListening() const { return m_listener != INVALID_SOCKET; }
    unsigned short Port() const { return m_port; }
    CString ServerArgument() const;  // "127.0.0.1:port"

    // Connections accepted and the raw requests (head and body) read so far.
    int ConnectionCount() const { return m_connections; }
    std::vector<std::string> Requests() const;

    // A loopback port that nothing listens on (bound once, then closed).
    static unsigned short UnusedPort();

private:
    void Serve();
    void ServeConnection(SOCKET client);

    Answer m_answer;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// Splits a raw HTTP request into its parts.
struct CHttpRequest {
    std::string requestLine;
    std::vector<std::string> headers;  // "Name: value", in order
    std::string body;

    static CHttpRequest Parse(const std::string& raw);
    std::string Header(const char* name) const;  // value, or empty
};
