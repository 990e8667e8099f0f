// The 8-byte CCSDS day-segmented time code (big-endian, no preamble):
// 16-bit days since 1958-01-01, signed 32-bit ms of day, 16-bit us of ms.
#include "internal.hpp"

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

inline constexpr int64_t kDays1958To1970 = -days_from_civil(1958, 1, 1);
static_assert(kDays1958To1970 == 4383);

// Gregorian year and day of year from days since 1601-01-01 (d >= 0), which
// starts a 400-year cycle: peel off 400-year cycles, centuries (the last
// one a day longer), four-year groups (the last of a common century a day
// shorter) and single years (the fourth of a group a day longer). For every
// CCSDS day count this equals jdate of the day's Julian number.
struct YearDay {
  int32_t year, day;
};
inline constexpr uint32_t kDays1601To1958 =
    static_cast<uint32_t>(days_from_civil(1958, 1, 1) - days_from_civil(1601, 1, 1));

// 32-bit unsigned steps: the day counts reaching it are below 2^18.
constexpr YearDay year_day_since_1601(uint32_t d) noexcept {
  const uint32_t q400 = d / 146097;
  d -= q400 * 146097;
  uint32_t q100 = d / 36524;
  if (q100 == 4) q100 = 3;
  d -= q100 * 36524;
  const uint32_t q4 = d / 1461;
  d -= q4 * 1461;
  uint32_t q1 = d / 365;
  if (q1 == 4) q1 = 3;
  d -= q1 * 365;
  return {static_cast<int32_t>(1601 + 400 * q400 + 100 * q100 + 4 * q4 + q1),
          static_cast<int32_t>(d + 1)};
}

static_assert(year_day_since_1601(kDays1601To1958).year == 1958);
static_assert(year_day_since_1601(kDays1601To1958 + 65535).year == 2137);
static_assert(year_day_since_1601(kDays1601To1958 + 65535).day == 157);
static_assert(year_day_since_1601(static_cast<uint32_t>(days_from_civil(2000, 12, 31) -
                                                       days_from_civil(1601, 1, 1))).day == 366);
static_assert(year_day_since_1601(static_cast<uint32_t>(days_from_civil(2100, 12, 31) -
                                                       days_from_civil(1601, 1, 1))).day == 365);

}  // namespace

extern "C" {

SATTIME_API int32_t ccsds_to_yds(const uint8_t* code, int32_t* year, int32_t* day, double* secs) {
  const int64_t n = day_count(code);
  *day = static_cast<int32_t>(n);
  jdate(static_cast<int32_t>(n + kJulianDay1958), year, day);
  *secs = seconds_of_day(code);
  return 0;
}

// The bulk forms take the calendar step in integers: the same year and day as
// jdate (the tests compare every day count) at a fraction of the cost.
SATTIME_API void ccsds_to_yds_n(size_t n, const uint8_t* code, size_t stride, int32_t* year,
                                int32_t* day, double* secs) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* rec = code + i * stride;
    const YearDay yd =
        year_day_since_1601(static_cast<uint32_t>(day_count(rec)) + kDays1601To1958);
    year[i] = yd.year;
    day[i] = yd.day;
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
