#pragma once
#include <exception>

namespace core {

// The silent abort: thrown by a handler to abandon the operation under way.
// Whatever catches it shows nothing.
struct Abort : std::exception {
    const char *what() const noexcept override { return "Operação abandonada"; }
};

[[noreturn]] inline void abort() { throw Abort{}; }

} // namespace core
