// Intercepting the end of the process in unit tests: the exit code arrives as an exception.
#pragma once

#include <functional>
#include <optional>

struct ProcessEnded {
    int code;
};

// Runs `f` with the exit hook in place; the code the process would have ended with, if any.
std::optional<int> ExitCodeOf(const std::function<void()>& f);
inline bool ThrowsFatal(const std::function<void()>& f) { return ExitCodeOf(f).has_value(); }
