// Small text tests for logs and files.
#pragma once

#include <string>

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline int CountOf(const std::string& s, const std::string& part)
{
    int n = 0;
    for (auto p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) ++n;
    return n;
}

// Log text after the control reader's two header lines, where a failure message stands.
inline std::string AfterHeader(const std::string& log)
{
    const std::string header = "In kread \n\n";
    const auto p = log.find(header);
    return p == std::string::npos ? log : log.substr(p + header.size());
}
