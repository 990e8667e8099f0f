// Calendar dates (UTC) to Unix seconds, from the calendar itself so the
// result is exact whatever the host zone.
#include "internal.hpp"

using namespace sattime::detail;

namespace {

// ymds_to_unix for 16-bit fields: the year after the month's roll-over stays
// within +-35,000, so the day count needs no range check.
inline double ymds16_to_unix(int16_t year, int16_t month, int16_t day, double secs) noexcept {
  int32_t y = year;
  int32_t m0 = month - 1;
  if (m0 < 0 || m0 >= 12) {
    y += static_cast<int32_t>(floor_div(m0, 12));
    m0 = static_cast<int32_t>(floor_mod(m0, 12));
  }
  const int64_t days = days_from_civil_fast(y, m0 + 1, 1) + (day - 1);
  return static_cast<double>(days * kSecondsPerDay) + secs;
}

}  // namespace

extern "C" {

SATTIME_API double yds2unix(int16_t year, int16_t day, double secs) {
  return yds_to_unix(year, day, secs);
}

SATTIME_API double yds2unix_(const int16_t* year, const int16_t* day, const double* secs) {
  return yds_to_unix(*year, *day, *secs);
}

SATTIME_API double ymds2unix(int16_t year, int16_t month, int16_t day, double secs) {
  return ymds16_to_unix(year, month, day, secs);
}

SATTIME_API void yds2unix_n(size_t n, const int16_t* year, const int16_t* day,
                            const double* secs, double* out) {
  // days_from_civil_fast(year, 1, 1) + day - 1 in 32-bit steps, the day
  // count times 86400 in doubles (exact below 2^53, as the 64-bit product
  // is): a loop the compiler turns into vector code.
  constexpr uint32_t kJanuaryOffset = kMarchMonthStart[0] - 1;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t y0 = static_cast<uint32_t>(year[i] + static_cast<int32_t>(kShiftYears) - 1);
    const uint32_t q1 = y0 / 100;
    const uint32_t yc = 1461 * y0 / 4 - q1 + q1 / 4 + kJanuaryOffset;
    const int32_t days = static_cast<int32_t>(yc - kShiftDays) + day[i];
    out[i] = static_cast<double>(days) * static_cast<double>(kSecondsPerDay) + secs[i];
  }
}


SATTIME_API void ymds2unix_n(size_t n, const int16_t* year, const int16_t* month,
                             const int16_t* day, const double* secs, double* out) {
  for (size_t i = 0; i < n; ++i) out[i] = ymds16_to_unix(year[i], month[i], day[i], secs[i]);
}

}  // extern "C"
