// The 8-byte CCSDS day-segmented time code (big-endian, no preamble):
// 16-bit days since 1958-01-01, signed 32-bit ms of day, 16-bit us of ms.
#include "civil.hpp"

using namespace sattime::detail;

namespace {

inline int64_t day_count(const uint8_t* code) noexcept { return code[0] * 256 + code[1]; }

// Seconds of day from bytes 2..7. The millisecond field is assembled unsigned
// and read as two's complement (C++20 narrowing is modulo 2^32), so 80 00 00 00
// is -2147483648 ms without a signed overflow. Nothing is validated.
inline double seconds_of_day(const uint8_t* code) noexcept {
  const uint32_t raw = (uint32_t{code[2]} << 24) | (uint32_t{code[3]} << 16) |
                       (uint32_t{code[4]} << 8) | uint32_t{code[5]};
  const int32_t ms = static_cast<int32_t>(raw);
  const int32_t us = code[6] * 256 + code[7];
  return ms / 1000.0 + us / 1000000.0;
}

// Year and day of year of the code's day: every 16-bit count lies in years
// 1958 to 2137, the calendar core's fast range, where jdate of the day's
// Julian number gives the same (the tests compare every count).
inline void year_day(const uint8_t* code, int32_t* year, int32_t* day) noexcept {
  const uint32_t shifted = static_cast<uint32_t>(day_count(code)) + (kShiftDays - kDays1958To1970);
  const ShiftedDate md = march_from_days(shifted);
  *year = static_cast<int32_t>(md.year - kShiftYears);
  *day = static_cast<int32_t>(md.yday);
}

}  // namespace

extern "C" {

SATTIME_API int32_t ccsds_to_yds(const uint8_t* code, int32_t* year, int32_t* day, double* secs) {
  year_day(code, year, day);
  *secs = seconds_of_day(code);
  return 0;
}

SATTIME_API void ccsds_to_yds_n(size_t n, const uint8_t* code, size_t stride, int32_t* year,
                                int32_t* day, double* secs) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* rec = code + i * stride;
    year_day(rec, &year[i], &day[i]);
    secs[i] = seconds_of_day(rec);
  }
}

SATTIME_API void ccsds_to_unix_n(size_t n, const uint8_t* code, size_t stride, double* out) {
  // yds2unix adds the seconds to the whole-day seconds in a double; the day
  // count since 1970 is taken straight from the code's.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* rec = code + i * stride;
    const int64_t days = day_count(rec) - kDays1958To1970;
    out[i] = static_cast<double>(days * kSecondsPerDay) + seconds_of_day(rec);
  }
}

}  // extern "C"
