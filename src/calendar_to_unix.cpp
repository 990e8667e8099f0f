// Calendar dates (UTC) to Unix seconds, from the calendar itself so the
// result is exact whatever the host zone.
#include "civil.hpp"

using namespace sattime::detail;

extern "C" {

SATTIME_API double yds2unix(int16_t year, int16_t day, double secs) {
  return yds_to_unix(year, day, secs);
}

SATTIME_API double yds2unix_(const int16_t* year, const int16_t* day, const double* secs) {
  return yds_to_unix(*year, *day, *secs);
}

SATTIME_API double ymds2unix(int16_t year, int16_t month, int16_t day, double secs) {
  return ymds_to_unix(year, month, day, secs);
}

SATTIME_API void yds2unix_n(size_t n, const int16_t* year, const int16_t* day, const double* secs,
                            double* out) {
  // The day count in 32-bit steps, times 86400 in doubles (exact below 2^53,
  // as the 64-bit product is): a loop the compiler turns into vector code.
  for (size_t i = 0; i < n; ++i) {
    const int32_t days = days_from_yd16(year[i], day[i]);
    out[i] = static_cast<double>(days) * static_cast<double>(kSecondsPerDay) + secs[i];
  }
}

SATTIME_API void ymds2unix_n(size_t n, const int16_t* year, const int16_t* month,
                             const int16_t* day, const double* secs, double* out) {
  for (size_t i = 0; i < n; ++i) out[i] = ymds_to_unix(year[i], month[i], day[i], secs[i]);
}

}  // extern "C"
