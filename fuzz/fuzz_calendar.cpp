// Calendar -> Unix seconds -> calendar: the identity on normalised fields,
// with glibc's timegm/gmtime_r as the oracle for every conversion, and the
// Julian day functions against the same oracle.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>

#include "check.hpp"
#include "sattime.h"

using sattime::fuzz::oracle_gmtime;
using sattime::fuzz::oracle_timegm;
using sattime::fuzz::require;

namespace {

// The 64-bit type matters: day counts multiplied by this, such as those in check_julian, would
// overflow 32 bits after about 68 years.
constexpr int64_t kSecondsPerDay = 86400;
// Julian day number of 1970-01-01, and the span over which jdate gives the
// proleptic Gregorian date (0001-01-01 to 9999-12-31).
constexpr int64_t kJulian1970 = 2440588;
constexpr int32_t kJulianFirst = 1721426;
constexpr int32_t kJulianLast = 5373484;
// jday follows the Gregorian calendar from 1900-03-01 to 2100-02-28.
constexpr int32_t kJdayFirst = 2415080;
constexpr int32_t kJdayLast = 2488128;

// Calendar fields in the numbering the library uses: full year, month and day of year counted from
// 1, where std::tm counts years from 1900 and months and days of the year from 0.
struct Expected {
  int64_t year;
  int32_t month, mday, yday, hour, minute, second;
};

// Undoes std::tm's offsets, so 0 gives year 1970, month 1, mday 1, yday 1, 00:00:00.
Expected expected_fields(int64_t whole) {
  const std::tm tm = oracle_gmtime(whole);
  return {tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, tm.tm_yday + 1,
          tm.tm_hour,          tm.tm_min,     tm.tm_sec};
}

// A normalised date and time: every field in range, the fraction a multiple
// of 1/1024 so that the Unix seconds of every 16-bit year hold it exactly.
void check_normalised(FuzzedDataProvider& in) {
  const int16_t year = in.ConsumeIntegral<int16_t>();
  // The length of the year is the distance between two January firsts, 365 or 366 days, so the
  // drawn yday is valid without using the library's own leap-year rule.
  const int64_t days_in_year =
      (oracle_timegm(year + 1LL, 1, 1) - oracle_timegm(year, 1, 1)) / kSecondsPerDay;
  const int16_t yday = static_cast<int16_t>(in.ConsumeIntegralInRange<int64_t>(1, days_in_year));
  const int32_t sod = in.ConsumeIntegralInRange<int32_t>(0, kSecondsPerDay - 1);
  const int32_t k = in.ConsumeIntegralInRange<int32_t>(0, 1023);
  // A 16-bit year keeps Unix seconds below 2^41 in magnitude. Ten fraction bits more make 51,
  // within a double's 53, which is why the checks below can compare with == instead of a
  // tolerance.
  const double secs = sod + k / 1024.0;

  // The day of the year goes in as a day of January and timegm rolls it over: January 60 becomes
  // February 29 in a leap year and March 1 otherwise. expected_fields then reads back the month
  // and day.
  const int64_t midnight = oracle_timegm(year, 1, yday);
  const Expected date = expected_fields(midnight);
  const double want = static_cast<double>(midnight) + secs;

  const double t = yds2unix(year, yday, secs);
  require(t == want, "yds2unix(%d, %d, %.17g) = %.17g, timegm gives %.17g", year, yday, secs, t,
          want);
  // The variant that takes its arguments by pointer must give the identical double.
  require(yds2unix_(&year, &yday, &secs) == want, "yds2unix_ differs from yds2unix");
  const double tm =
      ymds2unix(year, static_cast<int16_t>(date.month), static_cast<int16_t>(date.mday), secs);
  require(tm == want, "ymds2unix(%d, %d, %d, %.17g) = %.17g, want %.17g", year, date.month,
          date.mday, secs, tm, want);

  int16_t m = 0, d = 0;
  yd2md(year, yday, &m, &d);
  require(m == date.month && d == date.mday, "yd2md(%d, %d) = %d, %d, want %d, %d", year, yday, m,
          d, date.month, date.mday);

  // A real time can coincide with the fill value. The unix2 functions then return fill instead of
  // fields, as check_any_double requires, so the inverse checks below do not apply.
  if (t == TIME_UNDEFINED) return;
  // The whole second is t truncated toward zero; before 1970 a fraction
  // therefore moves the date fields to the next second and goes negative.
  const int64_t whole = static_cast<int64_t>(std::trunc(t));
  const Expected e = expected_fields(whole);
  const double frac = t - static_cast<double>(whole);
  // Example before 1970: 1969-12-31 at 86399.75 s is t = -0.25. Truncation gives whole = 0 and
  // frac = -0.25, so the expected fields are 1970-01-01 with -0.25 seconds.
  const double want_sod = frac + (e.hour * 3600 + e.minute * 60 + e.second);
  // From 1970 on, or without a fraction, truncation equals rounding down, so the fields must be
  // the ones drawn above. This tests the expectation itself before the library is held to it.
  if (t >= 0 || k == 0) require(want_sod == secs && e.yday == yday, "normalised fields moved");

  int16_t y1 = 0, d1 = 0;
  double s1 = 0;
  unix2yds(t, &y1, &d1, &s1);
  require(y1 == e.year && d1 == e.yday && s1 == want_sod,
          "unix2yds(%.17g) = %d, %d, %.17g, want %lld, %d, %.17g", t, y1, d1, s1,
          static_cast<long long>(e.year), e.yday, want_sod);
  int16_t y2 = 0, m2 = 0, md2 = 0;
  double s2 = 0;
  unix2ymds(t, &y2, &m2, &md2, &s2);
  require(y2 == e.year && m2 == e.month && md2 == e.mday && s2 == want_sod,
          "unix2ymds(%.17g) = %d-%d-%d %.17g", t, y2, m2, md2, s2);
  int16_t y3 = 0, m3 = 0, md3 = 0, h3 = 0, mi3 = 0;
  double s3 = 0;
  // Hour and minute are split off here, so the seconds are just e.second plus the fraction and can
  // be negative before 1970.
  unix2ymdhms(t, &y3, &m3, &md3, &h3, &mi3, &s3);
  require(y3 == e.year && m3 == e.month && md3 == e.mday && h3 == e.hour && mi3 == e.minute &&
              s3 == frac + e.second,
          "unix2ymdhms(%.17g) = %d-%d-%d %d:%d %.17g", t, y3, m3, md3, h3, mi3, s3);
}

// Fields outside their ranges roll over exactly as timegm rolls them.
void check_rollover(FuzzedDataProvider& in) {
  const int16_t year = in.ConsumeIntegral<int16_t>();
  const int16_t month = in.ConsumeIntegral<int16_t>();
  const int16_t day = in.ConsumeIntegral<int16_t>();
  // Month and day may be zero, negative or far too large; month 0, for instance, is December of
  // the year before. With whole days and zero seconds the result is an exact double.
  const double want_md = static_cast<double>(oracle_timegm(year, month, day));
  require(ymds2unix(year, month, day, 0.0) == want_md, "ymds2unix(%d, %d, %d, 0)", year, month,
          day);
  const int64_t yd_secs = oracle_timegm(year, 1, day);
  require(yds2unix(year, day, 0.0) == static_cast<double>(yd_secs), "yds2unix(%d, %d, 0)", year,
          day);

  int16_t m = 0, d = 0;
  yd2md(year, day, &m, &d);
  const Expected e = expected_fields(yd_secs);
  // The rolled date can leave the 16-bit years: day 32767 of year 32767 lies about 89 years later.
  // yd2md does not return a year, yet it must then fill both outputs.
  if (e.year >= INT16_MIN && e.year <= INT16_MAX) {
    require(m == e.month && d == e.mday, "yd2md(%d, %d) = %d, %d", year, day, m, d);
  } else {
    require(m == TIME_UNDEFINED && d == TIME_UNDEFINED, "yd2md(%d, %d) outside 16 bits", year, day);
  }
}

// Any double: either every output is the fill value, or the fields name the
// same instant again.
void check_any_double(FuzzedDataProvider& in) {
  const double t = in.ConsumeFloatingPoint<double>();
  int16_t year = 0, day = 0;
  double secs = 0;
  unix2yds(t, &year, &day, &secs);
  // The three outputs must be filled together. A partly filled result counts as ordinary fields
  // and has to survive the round trip below.
  const bool fill = year == TIME_UNDEFINED && day == TIME_UNDEFINED && secs == TIME_UNDEFINED;
  if (!std::isfinite(t) || t == TIME_UNDEFINED) {
    require(fill, "unix2yds(%.17g) is not the fill value", t);
    return;
  }
  if (fill) {
    // Clamping to 1e15 seconds, about 31.7 million years, keeps the cast to int64_t defined while
    // the year still lies far outside 16 bits, so the verdict is unchanged.
    const Expected e =
        expected_fields(static_cast<int64_t>(std::trunc(std::fmax(std::fmin(t, 1e15), -1e15))));
    require(e.year < INT16_MIN || e.year > INT16_MAX, "unix2yds(%.17g) filled a 16-bit year", t);
    return;
  }
  // Exact equality is required even where secs is negative, since yds2unix must undo the
  // truncation toward zero in unix2yds.
  const double back = yds2unix(year, day, secs);
  require(back == t, "yds2unix(unix2yds(%.17g)) = %.17g", t, back);
}

void check_julian(FuzzedDataProvider& in) {
  const int32_t julian = in.ConsumeIntegral<int32_t>();
  int32_t year = 0, day = 0;
  // Any 32-bit day number must be accepted with status 0, but the date is compared just inside the
  // span given by kJulianFirst and kJulianLast.
  require(jdate(julian, &year, &day) == 0, "jdate returned non-zero");
  if (julian >= kJulianFirst && julian <= kJulianLast) {
    const Expected e = expected_fields((julian - kJulian1970) * kSecondsPerDay);
    require(year == e.year && day == e.yday, "jdate(%d) = %d, %d, want %lld, %d", julian, year, day,
            static_cast<long long>(e.year), e.yday);
  }

  // The opposite direction starts from a day number, takes its date from glibc and asks jday for
  // the number back, within the narrower span where jday is Gregorian.
  const int32_t j = in.ConsumeIntegralInRange<int32_t>(kJdayFirst, kJdayLast);
  const Expected e = expected_fields((j - kJulian1970) * kSecondsPerDay);
  const int32_t got = jday(static_cast<int16_t>(e.year), static_cast<int16_t>(e.month),
                           static_cast<int16_t>(e.mday));
  require(got == j, "jday(%lld, %d, %d) = %d, want %d", static_cast<long long>(e.year), e.month,
          e.mday, got, j);

  // Staying within 2^30 either way keeps year - 1900 inside the int that std::tm stores. Zero and
  // negative years are covered as well.
  const int32_t y = in.ConsumeIntegralInRange<int32_t>(-(1 << 30), 1 << 30);
  const bool leap = oracle_timegm(y + 1LL, 1, 1) - oracle_timegm(y, 1, 1) == 366 * kSecondsPerDay;
  require(isleap(y) == (leap ? 1 : 0), "isleap(%d)", y);
}

}  // namespace

// The checks draw from one provider in turn, so reordering them or changing what one consumes
// gives saved corpus inputs a different meaning. When the data runs out the provider still returns
// values in range, so short inputs reach all four.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  check_normalised(in);
  check_rollover(in);
  check_any_double(in);
  check_julian(in);
  return 0;
}
