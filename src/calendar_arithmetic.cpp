// The leap-year rule and Julian day numbers, in pure integer and double
// arithmetic (no host time functions).
#include "civil.hpp"

using namespace sattime::detail;

namespace {

// int(x) of the classic algorithm: truncation toward zero. Every value that
// reaches it lies within a few million, far inside int64.
inline int64_t trunc_int(double x) noexcept { return static_cast<int64_t>(x); }

}  // namespace

extern "C" {

SATTIME_API int32_t isleap(int32_t year) { return is_leap_year(year) ? 1 : 0; }

SATTIME_API int32_t jday(int16_t year, int16_t month, int16_t day) {
  // The four-year-rule formula, divisions truncating toward zero. With 16-bit
  // inputs every term stays below 2^24.
  const int32_t y = year, m = month, d = day;
  return 367 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + d + 1721014;
}

SATTIME_API int32_t jdate(int32_t julian, int32_t* year, int32_t* day) {
  // Years 1 to 9999, where the classic steps below name the proleptic
  // Gregorian date (the tests compare every day of them with ERFA), take the
  // calendar core.
  constexpr int64_t kFirst = kJulianDay1970 + days_from_civil(1, 1, 1);
  constexpr int64_t kEnd = kJulianDay1970 + days_from_civil(10000, 1, 1);
  if (julian >= kFirst && julian < kEnd) {
    const ShiftedDate md =
        march_from_days(static_cast<uint32_t>(julian - kJulianDay1970) + kShiftDays);
    *year = static_cast<int32_t>(md.year - kShiftYears);
    *day = static_cast<int32_t>(md.yday);
    return 0;
  }
  // Day number to Gregorian date by the classic double-precision steps:
  // alpha counts the skipped century leap days, b is the day number on the
  // Julian calendar, c the year on a March-based calendar, d the day within
  // it and e its month, with 30.6001 days per month.
  const int64_t jd = julian;
  const int64_t alpha = trunc_int((static_cast<double>(jd - 1867216) - 0.25) / 36524.25);
  const int64_t b = jd + alpha + 1 - trunc_int(static_cast<double>(alpha) * 0.25) + 1524;
  const int64_t c = trunc_int((static_cast<double>(b - 2439870) - 122.1) / 365.25 + 6680.0);
  const int64_t d = b - (365 * c + trunc_int(static_cast<double>(c) * 0.25));
  const int64_t e = trunc_int(static_cast<double>(d) / 30.6001);
  const int64_t mday = d - trunc_int(static_cast<double>(e) * 30.6001);
  const int64_t month = e - 1 > 12 ? e - 13 : e - 1;
  int64_t y = month > 2 ? c - 4716 : c - 4715;
  if (y <= 0) --y;
  *year = static_cast<int32_t>(y);
  // The days of the months before this one. month stays within 1..12 for
  // every 32-bit day number; the bounds keep the table index safe regardless.
  const int32_t leap = is_leap_year(y) ? 1 : 0;
  const int64_t before = month < 1 ? 0 : month > 12 ? 365 + leap : kStartOfMonth[leap][month - 1];
  *day = static_cast<int32_t>(mday + before);
  return 0;
}

SATTIME_API void isleap_n(size_t n, const int32_t* year, int32_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = isleap(year[i]);
}

SATTIME_API void jday_n(size_t n, const int16_t* year, const int16_t* month, const int16_t* day,
                        int32_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = jday(year[i], month[i], day[i]);
}

SATTIME_API void jdate_n(size_t n, const int32_t* julian, int32_t* year, int32_t* day) {
  for (size_t i = 0; i < n; ++i) jdate(julian[i], &year[i], &day[i]);
}

}  // extern "C"
