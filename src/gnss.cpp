// Satellite navigation time: the GLONASS reading (UTC + 3 h), the weeks of
// GPS, Galileo, BeiDou, QZSS and NavIC with the resolution of a week broadcast
// in a few bits, and the GLONASS four-year intervals and day numbers.
#include "instant.hpp"

using namespace sattime::detail;

namespace {

// TAI58 second of week 0 of `scale`'s numbering; false for a scale without weeks.
bool week_zero(int scale, int64_t* zero) noexcept {
  switch (scale) {
    case SATTIME_GPS:
    case SATTIME_QZSST:
      *zero = kGpsEpochTai58;
      return true;
    case SATTIME_GST:
    case SATTIME_IRNSST:
      *zero = kGstEpochTai58;
      return true;
    case SATTIME_BDT:
      *zero = kBdtEpochTai58;
      return true;
    default:
      return false;
  }
}

// Week and second of week of t (checked) counted from `zero`.
int week_of(int64_t zero, sattime_instant t, int32_t* week, int32_t* second) noexcept {
  if (!instant_in_range(t)) return SATTIME_ERANGE;
  const int64_t since = t.sec - zero;
  const int64_t w = floor_div(since, kSecondsPerWeek);
  if (w < INT32_MIN || w > INT32_MAX) return SATTIME_ERANGE;
  *week = static_cast<int32_t>(w);
  *second = static_cast<int32_t>(since - w * kSecondsPerWeek);
  return SATTIME_OK;
}

// GLONASS time runs 3 h ahead of UTC: zone +03:00 with UTC's inserted seconds.
constexpr int32_t kGlonassAheadMin = 3 * 60;
constexpr int64_t kGlonassAheadSec = kGlonassAheadMin * 60;
// GLONASS four-year interval 1 starts on 1996-01-01; each starts with a leap year.
constexpr int32_t kGlonassFirstIntervalYear = 1996;
// The GLONASS clock reading of the UTC midnight (03:00:00), in seconds of day.
constexpr int32_t kGlonassUtcMidnight = 3 * 3600;

sattime_civil clock_on(const sattime_civil& date, int32_t hour, int32_t minute, int32_t second) {
  sattime_civil c = date;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  c.asec = 0;
  return c;
}

// Seconds from GLONASS midnight to 03:00:00 (the UTC midnight) of the GLONASS
// date `date`: 10800, one more after a 02:59:60, one less where UTC removed
// its 23:59:59. *base gets the instant of 03:00:00.
int lead_to_utc_midnight(const sattime_civil& date, int64_t* lead, sattime_instant* base) noexcept {
  int status = glonass_from_fields(clock_on(date, 3, 0, 0), base);
  if (status != SATTIME_OK) return status;
  sattime_instant before{};
  status = glonass_from_fields(clock_on(date, 2, 59, 59), &before);
  if (status == SATTIME_ERANGE) {  // 1972-01-01: UTC, and its steps, start at 03:00
    *lead = kGlonassUtcMidnight;
    return SATTIME_OK;
  }
  if (status != SATTIME_OK) return status;
  *lead = kGlonassUtcMidnight - 1 + (base->sec - before.sec);
  return SATTIME_OK;
}

// First year of the four-year interval n4, when it lies in years 1..9999.
bool interval_year(int64_t n4, int64_t* year) noexcept {
  if (n4 < -600 || n4 > 2100) return false;  // far outside the calendar either way
  *year = kGlonassFirstIntervalYear + 4 * (n4 - 1);
  return *year >= 1 && *year <= 9999;
}

}  // namespace

namespace sattime::detail {

int glonass_from_fields(const sattime_civil& c, sattime_instant* out) noexcept {
  return instant_from_fields(c, SATTIME_UTC, kGlonassAheadMin, out);
}

// The UTC reading moved three hours on along the plain calendar, its second
// 60 (if any) kept: UTC 23:59:60 is GLONASS 02:59:60 of the next day.
int glonass_to_fields(sattime_instant t, sattime_civil* out) noexcept {
  sattime_civil u;
  int status = instant_to_fields(t, SATTIME_UTC, &u);
  if (status != SATTIME_OK) return status;
  const int32_t inserted = u.second > 59 ? u.second - 59 : 0;
  u.second -= inserted;
  sattime_instant reading{};  // the fields as a TAI count: the plain calendar
  status = instant_from_fields(u, SATTIME_TAI, 0, &reading);
  if (status != SATTIME_OK) return status;
  reading.sec += kGlonassAheadSec;
  status = instant_to_fields(reading, SATTIME_TAI, out);
  if (status != SATTIME_OK) return status;
  out->second += inserted;
  return SATTIME_OK;
}

}  // namespace sattime::detail

SATTIME_API int sattime_to_gnss_week(int scale, sattime_instant t, int32_t* week, int32_t* second,
                                     int64_t* asec) {
  if (week == nullptr || second == nullptr || asec == nullptr) return SATTIME_ESIZE;
  int64_t zero = 0;
  if (!week_zero(scale, &zero) || t.asec < 0 || t.asec >= kAttoPerSecond) return SATTIME_EARG;
  int32_t w = 0, s = 0;
  const int status = week_of(zero, t, &w, &s);
  if (status != SATTIME_OK) return status;
  *week = w;
  *second = s;
  *asec = t.asec;
  return SATTIME_OK;
}

SATTIME_API int sattime_from_gnss_week(int scale, int32_t week, int32_t second, int64_t asec,
                                       sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  int64_t zero = 0;
  if (!week_zero(scale, &zero)) return SATTIME_EARG;
  if (second < 0 || second >= kSecondsPerWeek || asec < 0 || asec >= kAttoPerSecond) {
    return SATTIME_EFIELD;
  }
  *out = {zero + int64_t{week} * kSecondsPerWeek + second, asec};
  return SATTIME_OK;
}

SATTIME_API int sattime_to_gps_week(sattime_instant t, int32_t* week, int32_t* second,
                                    int64_t* asec) {
  return sattime_to_gnss_week(SATTIME_GPS, t, week, second, asec);
}

SATTIME_API int sattime_from_gps_week(int32_t week, int32_t second, int64_t asec,
                                      sattime_instant* out) {
  return sattime_from_gnss_week(SATTIME_GPS, week, second, asec, out);
}

// The week W = W_near + d with d = (broadcast - W_near) mod 2^bits moved into
// (-2^(bits-1), 2^(bits-1)]: the nearest week that ends in those bits.
SATTIME_API int sattime_gnss_week_resolve(int scale, int32_t broadcast_week, int bits,
                                          sattime_instant near, int32_t* week) {
  if (week == nullptr) return SATTIME_ESIZE;
  int64_t zero = 0;
  if (!week_zero(scale, &zero) || bits < 1 || bits > 16) return SATTIME_EARG;
  const int64_t modulus = int64_t{1} << bits;
  if (broadcast_week < 0 || broadcast_week >= modulus) return SATTIME_EFIELD;
  if (near.asec < 0 || near.asec >= kAttoPerSecond) return SATTIME_EARG;
  int32_t near_week = 0, second = 0;
  const int status = week_of(zero, near, &near_week, &second);
  if (status != SATTIME_OK) return status;
  int64_t d = floor_mod(int64_t{broadcast_week} - near_week, modulus);
  if (d > modulus / 2) d -= modulus;
  const int64_t w = near_week + d;
  if (w < INT32_MIN || w > INT32_MAX) return SATTIME_ERANGE;
  *week = static_cast<int32_t>(w);
  return SATTIME_OK;
}

SATTIME_API int sattime_to_glonass_day(sattime_instant t, int32_t* n4, int32_t* nt, int32_t* second,
                                       int64_t* asec) {
  if (n4 == nullptr || nt == nullptr || second == nullptr || asec == nullptr) {
    return SATTIME_ESIZE;
  }
  sattime_civil g;
  int status = glonass_to_fields(t, &g);
  if (status != SATTIME_OK) return status;
  const int64_t interval = floor_div(g.year - kGlonassFirstIntervalYear, 4) + 1;
  const int64_t first_year = kGlonassFirstIntervalYear + 4 * (interval - 1);
  const int64_t day = days_from_civil(g.year, g.month, g.day) - days_from_civil(first_year, 1, 1);
  int64_t elapsed = (g.hour * 60 + g.minute) * 60 + g.second;
  if (g.hour >= 3) {
    int64_t lead = 0;
    sattime_instant base{};
    status = lead_to_utc_midnight(g, &lead, &base);
    if (status != SATTIME_OK) return status;
    elapsed = lead + (t.sec - base.sec);
  }
  *n4 = static_cast<int32_t>(interval);
  *nt = static_cast<int32_t>(day + 1);
  *second = static_cast<int32_t>(elapsed);
  *asec = t.asec;
  return SATTIME_OK;
}

SATTIME_API int sattime_from_glonass_day(int32_t n4, int32_t nt, int32_t second, int64_t asec,
                                         sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  if (second < 0 || second > kSecondsPerDay || asec < 0 || asec >= kAttoPerSecond) {
    return SATTIME_EFIELD;
  }
  int64_t first_year = 0;
  if (!interval_year(n4, &first_year)) return SATTIME_ERANGE;
  const int64_t first_day = days_from_civil(first_year, 1, 1);
  if (nt < 1 || nt > days_from_civil(first_year + 4, 1, 1) - first_day) return SATTIME_EFIELD;
  const CivilDate d = civil_from_days(first_day + nt - 1);
  if (d.year > 9999) return SATTIME_ERANGE;
  sattime_civil date{};
  date.year = static_cast<int32_t>(d.year);
  date.month = d.month;
  date.day = d.day;
  sattime_instant t{};
  int status = SATTIME_OK;
  if (second < kGlonassUtcMidnight) {
    status = glonass_from_fields(clock_on(date, second / 3600, second / 60 % 60, second % 60), &t);
  } else {
    int64_t lead = 0;
    sattime_instant base{};
    status = lead_to_utc_midnight(date, &lead, &base);
    if (status == SATTIME_OK && second < lead) {  // the inserted 02:59:60
      status = glonass_from_fields(clock_on(date, 2, 59, 60), &t);
    } else if (status == SATTIME_OK) {
      t = {base.sec + (second - lead), 0};
    }
  }
  if (status != SATTIME_OK) return status;
  t.asec = asec;
  // A second past the day's length reads on the next day.
  int32_t n4_back = 0, nt_back = 0, second_back = 0;
  int64_t asec_back = 0;
  status = sattime_to_glonass_day(t, &n4_back, &nt_back, &second_back, &asec_back);
  if (status != SATTIME_OK) return status;
  if (n4_back != n4 || nt_back != nt || second_back != second) return SATTIME_EFIELD;
  *out = t;
  return SATTIME_OK;
}
