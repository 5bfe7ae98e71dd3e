#pragma once
#include "core/Abort.h"

#include <exception>
#include <utility>

namespace ui {

// Shows the message of an exception that ended a handler, in an error box.
void showHandlerError(const std::exception &error);

// Runs one handler the way every handler of the program runs: the silent abort ends it
// with nothing shown; any other exception shows its message in an error box and the
// program goes on. Anything that is not an exception of ours or of the library (a test's
// "process ended") passes through. True when the handler ran to its end.
template <typename Handler>
bool guarded(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const core::Abort &) {
    } catch (const std::exception &error) {
        showHandlerError(error);
    }
    return false;
}

} // namespace ui
