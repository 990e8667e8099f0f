// Status texts, the version, and the one road by which the library ends the
// process.
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>

#include "sattime.h"
#include "stop.hpp"

#define SATTIME_STR_(x) #x
#define SATTIME_STR(x) SATTIME_STR_(x)
#define SATTIME_VERSION_STRING       \
  SATTIME_STR(SATTIME_VERSION_MAJOR) \
  "." SATTIME_STR(SATTIME_VERSION_MINOR) "." SATTIME_STR(SATTIME_VERSION_PATCH)

namespace sattime::detail {

void fatal_stop(std::FILE* stream, const char* format, ...) {
  // Threads that meet a stop together must give one message and one exit():
  // a second exit() while the first runs is undefined. The later ones wait
  // for the process to end; a stop met again by the exiting thread itself
  // (from an atexit handler) ends the process at once.
  static std::atomic<bool> stopping{false};
  thread_local bool this_thread_stops = false;
  if (stopping.exchange(true)) {
    if (this_thread_stops) _exit(1);
    for (;;) pause();
  }
  this_thread_stops = true;
  va_list args;
  va_start(args, format);
  std::vfprintf(stream, format, args);
  va_end(args);
  std::fflush(stream);
  std::exit(1);
}

}  // namespace sattime::detail

extern "C" {

SATTIME_API const char* sattime_strerror(int code) {
  switch (code) {
    case SATTIME_OK:
      return "success";
    case SATTIME_NOEPOCH:
      return "event record without an epoch";
    case SATTIME_EBADTEXT:
      return "text is not in the expected form";
    case SATTIME_EBADZONE:
      return "zone selector is not 'G' or 'L'";
    case SATTIME_ERANGE:
      return "time is not representable";
    case SATTIME_ESIZE:
      return "buffer too small";
    case SATTIME_ENOROOT:
      return "QXVARROOT environment variable is not defined";
    case SATTIME_ENOFILE:
      return "leap second file not found";
    case SATTIME_EFULL:
      return "max leap seconds reached";
    case SATTIME_EREAD:
      return "leap second file could not be read";
    case SATTIME_EHASH:
      return "leap second list hash does not match its data";
    case SATTIME_EFIELD:
      return "calendar field out of range";
    case SATTIME_EARG:
      return "argument outside its documented values";
    case SATTIME_EEMPTY:
      return "leap second file holds no records";
    default:
      return "unknown status";
  }
}

SATTIME_API const char* sattime_version(void) { return SATTIME_VERSION_STRING; }

}  // extern "C"
