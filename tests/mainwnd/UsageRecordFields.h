// Reading the fields of usage records that a loopback receiver caught.
#pragma once

#include <string>
#include <vector>

#include "tests/support/LoopbackReceiver.h"

namespace usage_fields {

// The value of one form field ("" when the field is missing).
inline std::string Field(const std::string& body, const std::string& name)
{
    const std::string key = name + "=";
    size_t start = 0;
    if (body.compare(0, key.size(), key) == 0) {
        start = key.size();
    } else {
        const size_t at = body.find("&" + key);
        if (at == std::string::npos)
            return std::string();
        start = at + 1 + key.size();
    }
    const size_t end = body.find('&', start);
    return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The bodies of the caught requests, in arrival order.
inline std::vector<std::string> Bodies(const CLoopbackReceiver& receiver)
{
    std::vector<std::string> bodies;
    for (const std::string& raw : receiver.Requests())
        bodies.push_back(CHttpRequest::Parse(raw).body);
    return bodies;
}

inline std::vector<std::string> Actions(const CLoopbackReceiver& receiver)
{
    std::vector<std::string> actions;
    for (const std::string& body : Bodies(receiver))
        actions.push_back(Field(body, "ActionFlag"));
    return actions;
}

}  // namespace usage_fields
