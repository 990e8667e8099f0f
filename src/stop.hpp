// The one road by which the library ends the process (status.cpp).
#ifndef SATTIME_STOP_HPP
#define SATTIME_STOP_HPP

#include <cstdio>

namespace sattime::detail {

// Prints one message on `stream` and ends the process with exit status 1.
[[noreturn]] void fatal_stop(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace sattime::detail

#endif  // SATTIME_STOP_HPP
