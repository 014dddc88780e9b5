// Building and posting one usage record.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string>

#include "framework/CString.h"

// The form as body bytes. ASCII goes out verbatim, "&" and "=" included (the
// server splits on them as sent); other characters go out as their UTF-8
// bytes, percent-encoded, since a single-byte conversion would lose them.
std::string EncodeFormBody(const CString& form);

// "host" or "host:port" (the port for local test servers and the demo site).
struct CServerAddress {
    CString host;
    INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;  // 0: the service's default, 80 for HTTP
};
CServerAddress SplitServerAddress(const CString& server);

// Upper bound, per step, of connecting, sending and waiting for the answer.
const DWORD kUsageRequestTimeoutMs = 10000;

// POSTs the body to objectName on server. True when the request went out and
// an answer (of any status) came back; the answer itself is not read.
bool SendUsageForm(const wchar_t* userAgent, const CString& server, const CString& objectName,
                   const std::string& body, DWORD timeoutMs = kUsageRequestTimeoutMs);
