// Calendar <-> Unix seconds, day of year to month and day, Julian days and
// millisecond arithmetic on triples.
#include <date/date.h>
#include <erfa.h>
#include <sattime.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "inputs.hpp"
#include "reference.hpp"

namespace sattime::bench {
namespace {

namespace chr = std::chrono;

// ---- calendar -> Unix seconds ---------------------------------------------

void yds_ours(std::size_t i) { keep(yds2unix(in.year[i], in.doy[i], in.sod[i])); }
// Day of year as the day of January, normalised by the host.
void yds_host(std::size_t i) { keep(host_ymds2unix(in.year[i], 1, in.doy[i], in.sod[i])); }
// As above, timegm carries an overlong January into later months: day 60 becomes February 29 in a
// leap year and March 1 otherwise.
void yds_timegm(std::size_t i) { keep(timegm_ymds2unix(in.year[i], 1, in.doy[i], in.sod[i])); }
// January 1 is day 1, so doy - 1 days are added: day 32 of 1970 is 31 days on, or 2678400 s. The
// date part is counted in whole seconds and the seconds of day are added last as a double, which
// keeps their fraction.
void yds_chrono(std::size_t i) {
  const chr::sys_days d =
      chr::sys_days{chr::year{in.year[i]} / chr::January / 1} + chr::days{in.doy[i] - 1};
  keep(static_cast<double>(chr::sys_seconds{d}.time_since_epoch().count()) + in.sod[i]);
}
// The same steps with the date library's own calendar types, which do not mix with those of
// std::chrono.
void yds_date(std::size_t i) {
  const date::sys_days d =
      date::sys_days{date::year{in.year[i]} / date::January / 1} + date::days{in.doy[i] - 1};
  keep(static_cast<double>(date::sys_seconds{d}.time_since_epoch().count()) + in.sod[i]);
}
// eraCal2jd splits the date into the constant 2400000.5 and the Modified Julian Date, so only the
// second part is used. 40587 is the MJD of 1970-01-01; day 2 of 1970 gives (40587 - 40587 + 1) *
// 86400 = 86400 s.
void yds_erfa(std::size_t i) {
  double mjd0 = 0, mjd = 0;
  eraCal2jd(in.year[i], 1, 1, &mjd0, &mjd);
  keep((mjd - 40587.0 + (in.doy[i] - 1)) * 86400.0 + in.sod[i]);
}

void ymds_ours(std::size_t i) { keep(ymds2unix(in.year[i], in.month[i], in.mday[i], in.sod[i])); }
void ymds_host(std::size_t i) {
  keep(host_ymds2unix(in.year[i], in.month[i], in.mday[i], in.sod[i]));
}
void ymds_timegm(std::size_t i) {
  keep(timegm_ymds2unix(in.year[i], in.month[i], in.mday[i], in.sod[i]));
}
// month and day are built from unsigned values, hence the casts. Converting the triple to sys_days
// does the calendar work: 2000-03-01 is day 11017, or 951868800 s, before the seconds of day are
// added.
void ymds_chrono(std::size_t i) {
  const chr::year_month_day ymd{chr::year{in.year[i]},
                                chr::month{static_cast<unsigned>(in.month[i])},
                                chr::day{static_cast<unsigned>(in.mday[i])}};
  keep(static_cast<double>(chr::sys_seconds{chr::sys_days{ymd}}.time_since_epoch().count()) +
       in.sod[i]);
}
void ymds_date(std::size_t i) {
  const date::year_month_day ymd{date::year{in.year[i]},
                                 date::month{static_cast<unsigned>(in.month[i])},
                                 date::day{static_cast<unsigned>(in.mday[i])}};
  keep(static_cast<double>(date::sys_seconds{date::sys_days{ymd}}.time_since_epoch().count()) +
       in.sod[i]);
}
// The month and day go straight into eraCal2jd, so no day offset is added as in yds_erfa.
void ymds_erfa(std::size_t i) {
  double mjd0 = 0, mjd = 0;
  eraCal2jd(in.year[i], in.month[i], in.mday[i], &mjd0, &mjd);
  keep((mjd - 40587.0) * 86400.0 + in.sod[i]);
}

// The buffer is static because kCount doubles take 32 KiB, and so that the passes reuse the same
// memory instead of fresh stack.
void yds_n_ours() {
  static double out[kCount];
  yds2unix_n(kCount, in.year.data(), in.doy.data(), in.sod.data(), out);
  keep(out[kCount - 1]);
}
// The loop stores into an array of its own as the bulk form does, so both sides pay for kCount
// stores.
void yds_n_loop() {
  static double out[kCount];
  for (std::size_t i = 0; i < kCount; ++i) out[i] = yds2unix(in.year[i], in.doy[i], in.sod[i]);
  keep(out[kCount - 1]);
}

// ---- Unix seconds -> calendar ---------------------------------------------

struct Parts {
  // One record for all the breakdowns. The fields an operation does not return stay zero, except
  // in the chrono and date cases, which fill all of them. The 16-bit members match the pointers
  // that the library's calls write through.
  int16_t year, month, mday, yday, hour, minute;
  double secs;
};

// The straightforward design: gmtime of the truncated second, fmod for the
// fraction.
inline std::tm host_tm(double t) {
  // The cast drops the fraction towards zero, as fmod does in the callers, so the two parts add up
  // to t: 100.75 gives 100 here and 0.75 there. gmtime_r fills the caller's own tm rather than a
  // shared static one.
  const std::time_t whole = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&whole, &tm);
  return tm;
}

void yds_of_ours(std::size_t i) {
  Parts p{};
  unix2yds(in.unix[i], &p.year, &p.yday, &p.secs);
  keep(p);
}
void yds_of_host(std::size_t i) {
  const std::tm tm = host_tm(in.unix[i]);
  const double f = std::fmod(in.unix[i], 1.0);
  keep(Parts{static_cast<int16_t>(tm.tm_year + 1900), 0, 0, static_cast<int16_t>(tm.tm_yday + 1), 0,
             0, f + ((tm.tm_hour * 3600.0 + tm.tm_min * 60.0) + tm.tm_sec)});
}

// <chrono> and the date library: the same truncation, the fraction as
// t - trunc(t).
template <class Days, class Seconds, class Ymd, class Year, class Jan>
inline Parts calendar_parts(double t, Jan january) {
  // The template serves both libraries. January comes in as an argument because each library has
  // its own constant of its own type, and the month type must match the year type in the division
  // below.
  const auto whole = static_cast<int64_t>(t);
  const Seconds s{std::chrono::seconds{whole}};
  // floor goes to the midnight at or before s even for negative times, where a plain duration_cast
  // would go towards zero: -1 s belongs to day -1 with 86399 s of day, so sod stays in 0..86399.
  const Days day = std::chrono::floor<std::chrono::days>(s);
  const Ymd ymd{day};
  const auto sod = (s - day).count();
  // The distance from January 1 counts from 0, so one is added: February 1 is 31 days on and
  // becomes day 32.
  const auto yday = (day - Days{ymd.year() / january / 1}).count() + 1;
  const double frac = t - std::trunc(t);
  // The calendar fields convert only explicitly, year to int and month and day to unsigned, so
  // each needs two casts to reach 16 bits. For sod = 3723 the hour is 1 and the minute is 62 % 60
  // = 2.
  return {static_cast<int16_t>(static_cast<int>(ymd.year())),
          static_cast<int16_t>(static_cast<unsigned>(ymd.month())),
          static_cast<int16_t>(static_cast<unsigned>(ymd.day())),
          static_cast<int16_t>(yday),
          static_cast<int16_t>(sod / 3600),
          static_cast<int16_t>(sod / 60 % 60),
          frac + static_cast<double>(sod)};
}
inline Parts chrono_parts(double t) {
  return calendar_parts<chr::sys_days, chr::sys_seconds, chr::year_month_day, chr::year>(
      t, chr::January);
}
// The date library's sys_days and sys_seconds are time points of std::chrono::system_clock, so the
// std::chrono::floor in the template works for them as well.
inline Parts date_parts(double t) {
  return calendar_parts<date::sys_days, date::sys_seconds, date::year_month_day, date::year>(
      t, date::January);
}

// Plain <chrono> breakdowns computing only the fields each function returns:
// floor<days>, year_month_day, the day of year from January 1, and the
// seconds of day as the fraction plus the whole seconds since midnight.
struct PlainDay {
  // The day count is kept beside the calendar date so that a caller needing the day of year can
  // subtract January 1 without converting the date back.
  chr::sys_days day;
  chr::year_month_day ymd;
  double secs;
};
// Splits t once for both plain cases: whole seconds to a day by floor, and the rest of the day
// plus the fraction into secs. For t = 86401.5 the day is 1 and secs is 0.5 + 1 = 1.5.
inline PlainDay plain_day(double t) {
  const chr::sys_seconds s{chr::seconds{static_cast<int64_t>(t)}};
  const chr::sys_days day = chr::floor<chr::days>(s);
  return {day, chr::year_month_day{day},
          (t - std::trunc(t)) + static_cast<double>((s - day).count())};
}
// Only the day of year is worked out beyond plain_day; month, day and clock fields stay zero.
void yds_of_plain(std::size_t i) {
  const PlainDay p = plain_day(in.unix[i]);
  const chr::year y = p.ymd.year();
  Parts out{};
  out.year = static_cast<int16_t>(static_cast<int>(y));
  out.yday = static_cast<int16_t>((p.day - chr::sys_days{y / chr::January / 1}).count() + 1);
  out.secs = p.secs;
  keep(out);
}
// Takes month and day straight from the date, with no conversion of January 1 back to a day count.
void ymds_of_plain(std::size_t i) {
  const PlainDay p = plain_day(in.unix[i]);
  Parts out{};
  out.year = static_cast<int16_t>(static_cast<int>(p.ymd.year()));
  out.month = static_cast<int16_t>(static_cast<unsigned>(p.ymd.month()));
  out.mday = static_cast<int16_t>(static_cast<unsigned>(p.ymd.day()));
  out.secs = p.secs;
  keep(out);
}

// chrono_parts fills the whole record, including the month and clock fields that unix2yds does not
// return; the plain case above is the one limited to the needed fields.
void yds_of_chrono(std::size_t i) { keep(chrono_parts(in.unix[i])); }
void yds_of_date(std::size_t i) { keep(date_parts(in.unix[i])); }
// 2440587.5 is the Julian Date of 1970-01-01 0h, and the second argument is the days since then.
// ERFA gives no day of year, so it is the difference of two MJDs plus one: for 1970-02-01, 40618 -
// 40587 + 1 = 32. Both eraCal2jd calls store the same constant in jd0, so the MJDs subtract
// directly.
void yds_of_erfa(std::size_t i) {
  int y = 0, m = 0, d = 0;
  double fd = 0, jd0 = 0, mjd = 0, mjd1 = 0;
  eraJd2cal(2440587.5, in.unix[i] / 86400.0, &y, &m, &d, &fd);
  eraCal2jd(y, m, d, &jd0, &mjd);
  eraCal2jd(y, 1, 1, &jd0, &mjd1);
  keep(Parts{static_cast<int16_t>(y), 0, 0, static_cast<int16_t>(mjd - mjd1 + 1), 0, 0,
             fd * 86400.0});
}

void ymds_of_ours(std::size_t i) {
  Parts p{};
  unix2ymds(in.unix[i], &p.year, &p.month, &p.mday, &p.secs);
  keep(p);
}
// tm_mon counts from 0 and needs one added, while tm_mday already counts from 1.
void ymds_of_host(std::size_t i) {
  const std::tm tm = host_tm(in.unix[i]);
  const double f = std::fmod(in.unix[i], 1.0);
  keep(Parts{static_cast<int16_t>(tm.tm_year + 1900), static_cast<int16_t>(tm.tm_mon + 1),
             static_cast<int16_t>(tm.tm_mday), 0, 0, 0,
             f + ((tm.tm_hour * 3600.0 + tm.tm_min * 60.0) + tm.tm_sec)});
}
// The same work as yds_of_chrono, registered again so that unix2ymds has its own row; likewise the
// date case below.
void ymds_of_chrono(std::size_t i) { keep(chrono_parts(in.unix[i])); }
void ymds_of_date(std::size_t i) { keep(date_parts(in.unix[i])); }
// Month and day come directly from eraJd2cal, so this needs none of the eraCal2jd calls of
// yds_of_erfa. The seconds are the fraction of the day scaled back by 86400.
void ymds_of_erfa(std::size_t i) {
  int y = 0, m = 0, d = 0;
  double fd = 0;
  eraJd2cal(2440587.5, in.unix[i] / 86400.0, &y, &m, &d, &fd);
  keep(Parts{static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d), 0, 0, 0,
             fd * 86400.0});
}

void ymdhms_of_ours(std::size_t i) {
  Parts p{};
  unix2ymdhms(in.unix[i], &p.year, &p.month, &p.mday, &p.hour, &p.minute, &p.secs);
  keep(p);
}
// Hour and minute are returned on their own here, so the seconds are only those within the minute:
// the fraction plus tm_sec.
void ymdhms_of_host(std::size_t i) {
  const std::tm tm = host_tm(in.unix[i]);
  const double f = std::fmod(in.unix[i], 1.0);
  keep(Parts{static_cast<int16_t>(tm.tm_year + 1900), static_cast<int16_t>(tm.tm_mon + 1),
             static_cast<int16_t>(tm.tm_mday), 0, static_cast<int16_t>(tm.tm_hour),
             static_cast<int16_t>(tm.tm_min), f + tm.tm_sec});
}
void ymdhms_of_chrono(std::size_t i) { keep(chrono_parts(in.unix[i])); }
void ymdhms_of_date(std::size_t i) { keep(date_parts(in.unix[i])); }

// Three output arrays are filled but only the last seconds value is kept, the same in the loop
// version, so both sides end alike.
void yds_of_n_ours() {
  static int16_t year[kCount], day[kCount];
  static double secs[kCount];
  unix2yds_n(kCount, in.unix.data(), year, day, secs);
  keep(secs[kCount - 1]);
}
void yds_of_n_loop() {
  static int16_t year[kCount], day[kCount];
  static double secs[kCount];
  for (std::size_t i = 0; i < kCount; ++i) unix2yds(in.unix[i], &year[i], &day[i], &secs[i]);
  keep(secs[kCount - 1]);
}

// The scan is a template parameter because Case::pass takes no arguments: each scan becomes a
// plain function with its own static arrays.
template <Scan S>
void yds_of_scan_ours() {
  static int16_t year[kCount], day[kCount];
  static double secs[kCount];
  unix2yds_n(kCount, scan_times(S).data(), year, day, secs);
  keep(secs[kCount - 1]);
}
// scan_times is called for each index here, but once per pass in the bulk form.
template <Scan S>
void yds_of_scan_loop() {
  static int16_t year[kCount], day[kCount];
  static double secs[kCount];
  for (std::size_t i = 0; i < kCount; ++i) unix2yds(scan_times(S)[i], &year[i], &day[i], &secs[i]);
  keep(secs[kCount - 1]);
}

// ---- day of year -> month and day -----------------------------------------

struct MonthDay {
  int16_t month, day;
};

void yd2md_ours(std::size_t i) {
  MonthDay md{};
  yd2md(in.year[i], in.doy[i], &md.month, &md.day);
  keep(md);
}
// The straightforward road: the host's yds2unix, then gmtime.
void yd2md_host(std::size_t i) {
  const std::tm tm = host_tm(host_ymds2unix(in.year[i], 1, in.doy[i], 0.0));
  keep(MonthDay{static_cast<int16_t>(tm.tm_mon + 1), static_cast<int16_t>(tm.tm_mday)});
}
// Adding doy - 1 days to January 1 and converting back lets the calendar settle the leap day: day
// 60 is March 1 in 2023 and February 29 in 2024.
void yd2md_chrono(std::size_t i) {
  const chr::year_month_day ymd{chr::sys_days{chr::year{in.year[i]} / chr::January / 1} +
                                chr::days{in.doy[i] - 1}};
  keep(MonthDay{static_cast<int16_t>(static_cast<unsigned>(ymd.month())),
                static_cast<int16_t>(static_cast<unsigned>(ymd.day()))});
}
void yd2md_date(std::size_t i) {
  const date::year_month_day ymd{date::sys_days{date::year{in.year[i]} / date::January / 1} +
                                 date::days{in.doy[i] - 1}};
  keep(MonthDay{static_cast<int16_t>(static_cast<unsigned>(ymd.month())),
                static_cast<int16_t>(static_cast<unsigned>(ymd.day()))});
}
// Both parts from eraCal2jd go back into eraJd2cal, which takes a date as the sum of two numbers,
// so jd0 matters here. The offset is added to the smaller part to keep precision; the year and day
// fraction are dropped.
void yd2md_erfa(std::size_t i) {
  int y = 0, m = 0, d = 0;
  double jd0 = 0, mjd = 0, fd = 0;
  eraCal2jd(in.year[i], 1, 1, &jd0, &mjd);
  eraJd2cal(jd0, mjd + (in.doy[i] - 1), &y, &m, &d, &fd);
  keep(MonthDay{static_cast<int16_t>(m), static_cast<int16_t>(d)});
}

// ---- Julian day number -> year and day of year ----------------------------

struct YearDay {
  int32_t year, day;
};

// The call's return value is kept as well as the two fields it writes.
void jdate_ours(std::size_t i) {
  YearDay yd{};
  keep(jdate(in.julian[i], &yd.year, &yd.day));
  keep(yd);
}
// 2440588 is the Julian day number of 1970-01-01, so subtracting it gives days since the Unix
// epoch: 2440588 itself becomes year 1970, day 1.
void jdate_chrono(std::size_t i) {
  const chr::sys_days day{chr::days{in.julian[i] - 2440588}};
  const chr::year_month_day ymd{day};
  keep(YearDay{
      static_cast<int>(ymd.year()),
      static_cast<int32_t>((day - chr::sys_days{ymd.year() / chr::January / 1}).count()) + 1});
}
// A Julian day number refers to noon, so -0.5 moves it back to the midnight that begins the civil
// day: 2440588 - 0.5 is 1970-01-01 0h. The day of year is again a difference of MJDs plus one.
void jdate_erfa(std::size_t i) {
  int y = 0, m = 0, d = 0;
  double fd = 0, jd0 = 0, mjd = 0, mjd1 = 0;
  eraJd2cal(in.julian[i], -0.5, &y, &m, &d, &fd);
  eraCal2jd(y, m, d, &jd0, &mjd);
  eraCal2jd(y, 1, 1, &jd0, &mjd1);
  keep(YearDay{y, static_cast<int32_t>(mjd - mjd1) + 1});
}

// ---- milliseconds added to a year/day/ms triple ---------------------------

struct Triple {
  int32_t year, day, msec;
};

// addmsec changes the triple in place, so each call works on a fresh copy; otherwise the shared
// inputs would drift from pass to pass.
void addmsec_ours(std::size_t i) {
  Triple x{in.year[i], in.doy[i], in.msec[i]};
  addmsec(&x.year, &x.day, &x.msec, in.delta_ms[i]);
  keep(x);
}
// The straightforward road: the host's yds2unix, the sum, then gmtime.
void addmsec_host(std::size_t i) {
  // Everything is summed in seconds, and gmtime does the carry: day 1 with 86399000 ms plus 2000
  // ms is 86401 s into the year, so day 2 with 1000 ms.
  const double u =
      in.delta_ms[i] / 1000.0 + host_ymds2unix(in.year[i], 1, in.doy[i], in.msec[i] / 1000.0);
  const std::tm tm = host_tm(u);
  // The fraction of a double this large is seldom an exact number of milliseconds, so lround below
  // takes the nearest one; a cast could lose a millisecond.
  const double secs = std::fmod(u, 1.0) + ((tm.tm_hour * 3600.0 + tm.tm_min * 60.0) + tm.tm_sec);
  keep(Triple{tm.tm_year + 1900, tm.tm_yday + 1, static_cast<int32_t>(std::lround(secs * 1000))});
}
// Integer milliseconds throughout, so nothing is rounded. The int64_t makes the sum of msec and
// delta 64 bits wide before it joins the date.
void addmsec_chrono(std::size_t i) {
  const chr::sys_time<chr::milliseconds> t =
      chr::sys_days{chr::year{in.year[i]} / chr::January / 1} + chr::days{in.doy[i] - 1} +
      chr::milliseconds{int64_t{in.msec[i]} + in.delta_ms[i]};
  // floor carries a negative sum into the day before: 500 ms less 1000 ms is -500, which gives the
  // previous day with 86399500 ms. The year is read after this step, as the carry may cross
  // January 1.
  const chr::sys_days day = chr::floor<chr::days>(t);
  const chr::year y = chr::year_month_day{day}.year();
  keep(Triple{static_cast<int>(y),
              static_cast<int32_t>((day - chr::sys_days{y / chr::January / 1}).count()) + 1,
              static_cast<int32_t>((t - day).count())});
}

// Scalar bodies take an index and are wrapped in each<> to make a full pass; the _n functions are
// full passes already and are listed bare. A suffix after the colon names the scan used as input.
const Register kCases{
    {"yds2unix", "sattime", each<yds_ours>},
    {"yds2unix", "host", each<yds_host>},
    {"yds2unix", "timegm", each<yds_timegm>},
    {"yds2unix", "chrono", each<yds_chrono>},
    {"yds2unix", "date", each<yds_date>},
    {"yds2unix", "erfa", each<yds_erfa>},
    {"ymds2unix", "sattime", each<ymds_ours>},
    {"ymds2unix", "host", each<ymds_host>},
    {"ymds2unix", "timegm", each<ymds_timegm>},
    {"ymds2unix", "chrono", each<ymds_chrono>},
    {"ymds2unix", "date", each<ymds_date>},
    {"ymds2unix", "erfa", each<ymds_erfa>},
    {"yds2unix_n", "sattime", yds_n_ours},
    {"yds2unix_n", "loop", yds_n_loop},
    {"unix2yds", "sattime", each<yds_of_ours>},
    {"unix2yds", "host", each<yds_of_host>},
    {"unix2yds", "plain", each<yds_of_plain>},
    {"unix2yds", "chrono", each<yds_of_chrono>},
    {"unix2yds", "date", each<yds_of_date>},
    {"unix2yds", "erfa", each<yds_of_erfa>},
    {"unix2ymds", "sattime", each<ymds_of_ours>},
    {"unix2ymds", "host", each<ymds_of_host>},
    {"unix2ymds", "plain", each<ymds_of_plain>},
    {"unix2ymds", "chrono", each<ymds_of_chrono>},
    {"unix2ymds", "date", each<ymds_of_date>},
    {"unix2ymds", "erfa", each<ymds_of_erfa>},
    {"unix2ymdhms", "sattime", each<ymdhms_of_ours>},
    {"unix2ymdhms", "host", each<ymdhms_of_host>},
    {"unix2ymdhms", "chrono", each<ymdhms_of_chrono>},
    {"unix2ymdhms", "date", each<ymdhms_of_date>},
    {"unix2yds_n", "sattime", yds_of_n_ours},
    {"unix2yds_n", "loop", yds_of_n_loop},
    {"unix2yds_n:scan_1ms", "sattime", yds_of_scan_ours<Scan::k1ms>},
    {"unix2yds_n:scan_1ms", "loop", yds_of_scan_loop<Scan::k1ms>},
    {"unix2yds_n:scan_10hz", "sattime", yds_of_scan_ours<Scan::k10hz>},
    {"unix2yds_n:scan_10hz", "loop", yds_of_scan_loop<Scan::k10hz>},
    {"yd2md", "sattime", each<yd2md_ours>},
    {"yd2md", "host", each<yd2md_host>},
    {"yd2md", "chrono", each<yd2md_chrono>},
    {"yd2md", "date", each<yd2md_date>},
    {"yd2md", "erfa", each<yd2md_erfa>},
    {"jdate", "sattime", each<jdate_ours>},
    {"jdate", "chrono", each<jdate_chrono>},
    {"jdate", "erfa", each<jdate_erfa>},
    {"addmsec", "sattime", each<addmsec_ours>},
    {"addmsec", "host", each<addmsec_host>},
    {"addmsec", "chrono", each<addmsec_chrono>},
};

}  // namespace
}  // namespace sattime::bench
