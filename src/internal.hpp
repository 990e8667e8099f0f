// What several families of the library share: named constants, civil-day
// arithmetic, the UTC breakdown of whole seconds, the fatal-stop helper and
// the internal cores that report "no result" instead of applying a policy.
#ifndef SATTIME_INTERNAL_HPP
#define SATTIME_INTERNAL_HPP

#include "sattime.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace sattime::detail {

inline constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// Unix seconds of 1993-01-01 00:00:00 UTC, the TAI93 epoch.
inline constexpr int64_t kUnixAt1993 = 8401 * kSecondsPerDay;
static_assert(kUnixAt1993 == 725846400);
// Julian day number of 1958-01-01, day 0 of the CCSDS day-segmented code.
inline constexpr int32_t kJulianDay1958 = 2436205;
// Julian day number of 1970-01-01.
inline constexpr int32_t kJulianDay1970 = 2440588;
inline constexpr double kFill = TIME_UNDEFINED;
inline constexpr int16_t kFill16 = TIME_UNDEFINED;
inline constexpr int32_t kFill32 = TIME_UNDEFINED;

// Days before the first of each month, row isleap(year), column month - 1.
inline constexpr int32_t kStartOfMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// Days in each month, indexed like kStartOfMonth.
inline constexpr int32_t kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr bool is_leap_year(int64_t y) noexcept {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// Floor division and its remainder, for negative dividends.
constexpr int64_t floor_div(int64_t a, int64_t b) noexcept {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int64_t floor_mod(int64_t a, int64_t b) noexcept { return a - floor_div(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date, month 1..12 and day
// 1..31 (other days count on from the month's first). The era algorithm:
// shift the year to start in March so the leap day is last, split it into
// 400-year eras, and count days within the era. Valid for |y| < 2^40.
constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) noexcept {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;                                  // [0, 399]
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  int64_t year;
  int32_t month;  // 1..12
  int32_t day;    // 1..31
};

// Inverse of days_from_civil.
constexpr CivilDate civil_from_days(int64_t z) noexcept {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;                                   // [0, 146096]
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);            // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                                 // [0, 11]
  const int32_t d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const int32_t m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(civil_from_days(11016).month == 2 && civil_from_days(11016).day == 29);

// Days since 1970-01-01 of day `day` (1 = January 1, any value) of `year`.
constexpr int64_t days_from_yd(int64_t year, int64_t day) noexcept {
  return days_from_civil(year, 1, 1) + day - 1;
}

// Days since 1970-01-01 of year/month/day with month and day rolled over as
// mktime rolls them (month 13 is January next, day 0 the month's eve).
constexpr int64_t days_from_ymd(int64_t year, int64_t month, int64_t day) noexcept {
  const int64_t m0 = month - 1;
  return days_from_civil(year + floor_div(m0, 12), floor_mod(m0, 12) + 1, 1) + day - 1;
}

// UTC breakdown of whole Unix seconds.
struct Breakdown {
  int64_t year;
  int32_t month;   // 1..12
  int32_t mday;    // 1..31
  int32_t yday;    // 1..366
  int32_t hour, minute, second;
};

constexpr Breakdown breakdown_utc(int64_t secs) noexcept {
  const int64_t days = floor_div(secs, kSecondsPerDay);
  const int32_t sod = static_cast<int32_t>(secs - days * kSecondsPerDay);
  const CivilDate c = civil_from_days(days);
  const int32_t yday =
      kStartOfMonth[is_leap_year(c.year) ? 1 : 0][c.month - 1] + c.day;
  return {c.year, c.month, c.day, yday, sod / 3600, sod / 60 % 60, sod % 60};
}

// Largest |Unix seconds| the breakdown accepts: far past every 16-bit year,
// far inside int64 and exact in a double.
inline constexpr double kMaxAbsSeconds = 1e15;

// The whole second of a Unix time by truncation toward zero; false for NaN,
// +-infinity and |t| >= kMaxAbsSeconds.
inline bool trunc_seconds(double t, int64_t* whole) noexcept {
  if (!(std::fabs(t) < kMaxAbsSeconds)) return false;
  *whole = static_cast<int64_t>(t);
  return true;
}

// Calendar -> Unix seconds: whole days in integers first, seconds added last.
inline double yds_to_unix(int64_t year, int64_t day, double secs) noexcept {
  return static_cast<double>(days_from_yd(year, day) * kSecondsPerDay) + secs;
}
inline double ymds_to_unix(int64_t year, int64_t month, int64_t day, double secs) noexcept {
  return static_cast<double>(days_from_ymd(year, month, day) * kSecondsPerDay) + secs;
}

// Unix seconds -> UTC fields, the whole second truncated toward zero and
// `frac` the signed remainder (t - trunc(t), equal to fmod(t, 1.0)). False
// where unix2yds and friends write fill values: NaN, +-inf, a year outside
// int16.
struct UnixFields {
  Breakdown b;
  double frac;
};
inline bool unix_to_fields(double t, UnixFields* out) noexcept {
  int64_t whole = 0;
  if (!trunc_seconds(t, &whole)) return false;
  const Breakdown b = breakdown_utc(whole);
  if (b.year < INT16_MIN || b.year > INT16_MAX) return false;
  out->b = b;
  out->frac = t - std::trunc(t);
  return true;
}

// Prints one message on `stream` and ends the process with exit status 1.
[[noreturn]] void fatal_stop(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace sattime::detail

#endif  // SATTIME_INTERNAL_HPP
