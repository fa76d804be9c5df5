/*
 * Turns a call of the exit hook into an exception, which unwinds the tested code back to
 * ExitCodeOf.
 */
#include "helpers/fatal.h"

#include "frame/log.h"

static void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }

std::optional<int> ExitCodeOf(const std::function<void()>& f)
{
    ExitHook = ThrowProcessEnded;
    try {
        f();
    } catch (const ProcessEnded& e) {
        ExitHook = nullptr;
        return e.code;
    }
    ExitHook = nullptr;
    return std::nullopt;
}
