// What every fuzz target shares: a property check that reports the broken
// property and aborts, so libFuzzer keeps the input as a crash, and the glibc
// calendar used as the independent oracle.
#ifndef SATTIME_FUZZ_CHECK_HPP
#define SATTIME_FUZZ_CHECK_HPP

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sattime::fuzz {

__attribute__((format(printf, 2, 3))) inline void require(bool ok, const char* format, ...) {
  if (ok) return;
  va_list args;
  va_start(args, format);
  std::fputs("property broken: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

// glibc's UTC seconds of year/month/day (month and day roll over as timegm
// rolls them).
inline int64_t oracle_timegm(int64_t year, int64_t month, int64_t day) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  return static_cast<int64_t>(timegm(&tm));
}

// glibc's UTC breakdown of whole Unix seconds.
inline std::tm oracle_gmtime(int64_t secs) {
  const time_t t = static_cast<time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

}  // namespace sattime::fuzz

#endif  // SATTIME_FUZZ_CHECK_HPP
