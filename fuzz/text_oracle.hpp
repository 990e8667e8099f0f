// The year/day/ms triple that the scanners owe for scanned fields, from
// glibc's calendar: day of year = day of month + days before the month.
#ifndef SATTIME_FUZZ_TEXT_ORACLE_HPP
#define SATTIME_FUZZ_TEXT_ORACLE_HPP

#include <cstdint>
#include <string>

#include "check.hpp"

namespace sattime::fuzz {

struct Triple {
  int32_t year, day, msec;
};

inline Triple oracle_triple(int year, int month, int day, int hour, int minute, int second,
                            int64_t extra_ms) {
  const int64_t before = (oracle_timegm(year, month, 1) - oracle_timegm(year, 1, 1)) / 86400;
  const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + extra_ms;
  return {year, static_cast<int32_t>(before + day), static_cast<int32_t>(ms)};
}

// The fuzz input as a zero-terminated string, cut at its first zero byte as
// a C caller's text would be.
inline std::string as_text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size).c_str();
}

}  // namespace sattime::fuzz

#endif  // SATTIME_FUZZ_TEXT_ORACLE_HPP
