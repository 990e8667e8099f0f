// Unix seconds to UTC calendar parts, and day of year to month and day.
#include "internal.hpp"

using namespace sattime::detail;

namespace {

// Seconds of day as the classic code sums them: fraction first, then the
// hour and minute products and the second, in doubles, in that order.
inline double seconds_of_day(const UnixFields& f) noexcept {
  return f.frac + ((f.b.hour * 3600.0 + f.b.minute * 60.0) + f.b.second);
}

inline void yds_of(double t, int16_t* year, int16_t* day, double* secs) noexcept {
  UnixFields f;
  if (t == kFill || !unix_to_fields(t, &f)) {
    *year = kFill16;
    *day = kFill16;
    *secs = kFill;
    return;
  }
  *year = static_cast<int16_t>(f.b.year);
  *day = static_cast<int16_t>(f.b.yday);
  *secs = seconds_of_day(f);
}

}  // namespace

extern "C" {

SATTIME_API void unix2yds(double t, int16_t* year, int16_t* day, double* secs) {
  yds_of(t, year, day, secs);
}

SATTIME_API void unix2ymds(double t, int16_t* year, int16_t* month, int16_t* day,
                           double* secs) {
  UnixFields f;
  if (t == kFill || !unix_to_fields(t, &f)) {
    *year = *month = *day = kFill16;
    *secs = kFill;
    return;
  }
  *year = static_cast<int16_t>(f.b.year);
  *month = static_cast<int16_t>(f.b.month);
  *day = static_cast<int16_t>(f.b.mday);
  *secs = seconds_of_day(f);
}

SATTIME_API void unix2ymdhms(double t, int16_t* year, int16_t* month, int16_t* day,
                             int16_t* hour, int16_t* minute, double* secs) {
  UnixFields f;
  if (t == kFill || !unix_to_fields(t, &f)) {
    *year = *month = *day = *hour = *minute = kFill16;
    *secs = kFill;
    return;
  }
  *year = static_cast<int16_t>(f.b.year);
  *month = static_cast<int16_t>(f.b.month);
  *day = static_cast<int16_t>(f.b.mday);
  *hour = static_cast<int16_t>(f.b.hour);
  *minute = static_cast<int16_t>(f.b.minute);
  *secs = f.frac + f.b.second;
}

SATTIME_API void yd2md(int16_t year, int16_t doy, int16_t* month, int16_t* day) {
  // The same road as yds2unix then unix2ymds, without the round trip through
  // a double: the whole-day count is exact either way.
  const CivilDate c = civil_from_days(days_from_yd(year, doy));
  if (c.year < INT16_MIN || c.year > INT16_MAX) {
    *month = *day = kFill16;
    return;
  }
  *month = static_cast<int16_t>(c.month);
  *day = static_cast<int16_t>(c.day);
}

SATTIME_API void unix2yds_n(size_t n, const double* t, int16_t* year, int16_t* day,
                            double* secs) {
  for (size_t i = 0; i < n; ++i) yds_of(t[i], &year[i], &day[i], &secs[i]);
}

}  // extern "C"
