// Exact instants: calendar fields in TAI, UTC, GPS and TT against ERFA
// (eraDtf2d, eraUtctai, eraTaitt, eraD2dtf) over every leap second and random
// instants; doubles taken and given exactly; GPS weeks; arithmetic; the leap
// table failing to load in a fresh process.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "child.hpp"
#include "civil_fields.hpp"
#include "sattime.h"
#include "scoped_env.hpp"

namespace {

// Attoseconds in one second. An instant's asec runs from 0 to kAtto - 1 and counts forward from
// sec, also below zero: a quarter second before the TAI58 epoch is {-1, kAtto / 4 * 3}. An int64
// holds nine times this value, so two asec values can be added without overflow.
constexpr int64_t kAtto = 1000000000000000000;

using sattime::test::civil;

// The helpers that return a value use EXPECT_, because gtest's ASSERT_ macros need a void
// function; after a failure the caller goes on with whatever the output holds. Here that starts as
// {-1, -1}, whose asec lies outside the valid range, so it cannot pass for a real result.
sattime_instant from_civil(const sattime_civil& c, int scale) {
  sattime_instant t{-1, -1};
  EXPECT_EQ(SATTIME_OK, sattime_from_civil(&c, scale, &t));
  return t;
}

sattime_civil to_civil(sattime_instant t, int scale) {
  sattime_civil c{};
  EXPECT_EQ(SATTIME_OK, sattime_to_civil(t, scale, &c));
  return c;
}

// Serves as the label in SCOPED_TRACE, so a failed check inside a loop names the moment it was
// made for.
std::string format(sattime_instant t, int scale, char form = 'A', int digits = 3) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, sattime_format(t, scale, form, digits, buf, sizeof buf));
  return buf;
}

// ERFA's reading of UTC fields in another scale ("TAI" or "TT"), to ndp
// fraction digits: Y, M, D, h, m, s and the fraction.
struct ErfaFields {
  int ymd[3];
  // The fourth element is the fraction as a whole number of 10^-ndp seconds: with ndp 3, 0.184 s
  // is 184.
  int hmsf[4];
};
ErfaFields erfa_reading(const sattime_civil& utc, const char* scale, int ndp) {
  double u1 = 0, u2 = 0, a1 = 0, a2 = 0;
  // Near 60 a double's steps are about 7e-15 s, far finer than the 3 or 6 digits at which the
  // readings are compared.
  const double sec = utc.second + static_cast<double>(utc.asec) / 1e18;
  // ERFA returns a positive status for a mere warning, such as a year too far from its leap second
  // table, and a negative one for an error. Checking for at least 0 lets the later years of the
  // random test through.
  EXPECT_LE(0, eraDtf2d("UTC", utc.year, utc.month, utc.day, utc.hour, utc.minute, sec, &u1, &u2));
  EXPECT_LE(0, eraUtctai(u1, u2, &a1, &a2));
  // UTC reaches TT by way of TAI: the leap seconds are undone first, then the fixed 32.184 s
  // added. The two-part dates are passed on as pairs, since one double for a whole Julian Date
  // would lose the microseconds.
  if (std::strcmp(scale, "TT") == 0) {
    double t1 = 0, t2 = 0;
    EXPECT_LE(0, eraTaitt(a1, a2, &t1, &t2));
    a1 = t1;
    a2 = t2;
  }
  ErfaFields f{};
  EXPECT_LE(0, eraD2dtf(scale, ndp, a1, a2, &f.ymd[0], &f.ymd[1], &f.ymd[2], f.hmsf));
  return f;
}

// The whole fields must be equal, so the reading may have no more than ndp fraction digits: at 3
// digits ERFA would round 0.9996 s up into the next second, and the second fields would differ.
// The callers keep to this with whole milliseconds for 3 and whole microseconds for 6.
void expect_matches(const ErfaFields& want, const sattime_civil& got, int ndp) {
  EXPECT_EQ(want.ymd[0], got.year);
  EXPECT_EQ(want.ymd[1], got.month);
  EXPECT_EQ(want.ymd[2], got.day);
  EXPECT_EQ(want.hmsf[0], got.hour);
  EXPECT_EQ(want.hmsf[1], got.minute);
  EXPECT_EQ(want.hmsf[2], got.second);
  // Attoseconds in one step of the last digit: for ndp 3 this is 10^15, so the fractions may
  // differ by 5 * 10^14 + 1.
  int64_t unit = kAtto;
  for (int i = 0; i < ndp; ++i) unit /= 10;
  // ERFA rounds to ndp digits; the exact value is within half a unit of it.
  const int64_t diff = got.asec - int64_t{want.hmsf[3]} * unit;
  EXPECT_LE(std::llabs(diff), unit / 2 + 1) << got.asec << " vs " << want.hmsf[3];
}

// The days (as y, m, d of the day after) where ERFA's TAI-UTC steps, 1972 on.
struct Ymd {
  int y, m, d;
};
std::vector<Ymd> erfa_leap_days() {
  std::vector<Ymd> days;
  // TAI-UTC was already 10 s on 1972-01-01, so that day does not count as a step. The first entry
  // is 1972-07-01, where the offset becomes 11.
  double prev = 10.0;
  for (int y = 1972; y <= 2017; ++y) {
    // Leap seconds up to 2017 fell at the end of June or December, so a look at the first of
    // January and of July finds each of them.
    for (int m : {1, 7}) {
      double dat = 0;
      EXPECT_LE(0, eraDat(y, m, 1, 0.0, &dat));
      if (dat != prev) days.push_back({y, m, 1});
      prev = dat;
    }
  }
  return days;
}

// Runs each row both ways: the fields must give the stated instant, and the instant must give back
// the fields in the same scale.
TEST(Instant, KnownValues) {
  struct Case {
    const char* what;
    sattime_civil c;
    int scale;
    sattime_instant want;
  };
  // The constants come from day counts: 1958 to 1970 is 4383 days, 1970 to 1972 is 730, and year 1
  // to 1970 is 719162. The GPS epoch is 8040 days after 1958, 694656000 s, plus the 19 s by which
  // TAI leads GPS. For 1993, 1104537600 s of days plus a TAI-UTC of 27 s give 1104537627.
  const Case kCases[] = {
      {"TAI58 epoch", civil(1958, 1, 1, 0, 0, 0), SATTIME_TAI, {0, 0}},
      {"1993-01-01 UTC is TAI58 1104537627",
       civil(1993, 1, 1, 0, 0, 0),
       SATTIME_UTC,
       {1104537627, 0}},
      {"the 2016 leap second", civil(2016, 12, 31, 23, 59, 60), SATTIME_UTC, {1861920036, 0}},
      {"2017-01-01 after it", civil(2017, 1, 1, 0, 0, 0), SATTIME_UTC, {1861920037, 0}},
      {"first UTC second", civil(1972, 1, 1, 0, 0, 0), SATTIME_UTC, {(4383 + 730) * 86400 + 10, 0}},
      {"GPS epoch", civil(1980, 1, 6, 0, 0, 0), SATTIME_GPS, {694656019, 0}},
      {"TT is TAI + 32.184 s", civil(1958, 1, 1, 0, 0, 32, kAtto / 1000 * 184), SATTIME_TT, {0, 0}},
      {"TT just before",
       civil(1958, 1, 1, 0, 0, 32, kAtto / 1000 * 184 - 1),
       SATTIME_TT,
       {-1, kAtto - 1}},
      {"year 1", civil(1, 1, 1, 0, 0, 0), SATTIME_TAI, {(-719162 + 4383) * int64_t{86400}, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_instant t = from_civil(c.c, c.scale);
    EXPECT_EQ(c.want.sec, t.sec);
    EXPECT_EQ(c.want.asec, t.asec);
    const sattime_civil back = to_civil(t, c.scale);
    EXPECT_EQ(c.c.year, back.year);
    EXPECT_EQ(c.c.month, back.month);
    EXPECT_EQ(c.c.day, back.day);
    EXPECT_EQ(c.c.second, back.second);
    EXPECT_EQ(c.c.asec, back.asec);
  }
  // With month 0 the date is taken from yday instead of month and day. Day 366 of the leap year
  // 2016 is 31 December, so this names the same leap second as the table row above.
  sattime_civil ordinal = civil(2016, 0, 0, 23, 59, 60);
  ordinal.yday = 366;
  EXPECT_EQ(1861920036, from_civil(ordinal, SATTIME_UTC).sec);
  EXPECT_EQ(366, to_civil({1861920036, 0}, SATTIME_UTC).yday);
}

// Six readings straddle each step. For the one at the start of 2017 their seconds are 1861920034,
// 35, 36, 36, 37 and 38: second 60 has a count of its own, shared by its half, and midnight comes
// one later.
TEST(Instant, EveryLeapSecondAgainstErfa) {
  const std::vector<Ymd> days = erfa_leap_days();
  // 27 steps take the offset from 10 s to 37 s. With another count the loop below would cover
  // other days than intended, or none, so the test stops here.
  ASSERT_EQ(27u, days.size());
  for (const Ymd& d : days) {
    // The last seconds of the day before the step and the first after it.
    const int32_t py = d.m == 1 ? d.y - 1 : d.y;
    const int32_t pm = d.m == 1 ? 12 : 6;
    const int32_t pd = d.m == 1 ? 31 : 30;
    const sattime_civil around[] = {civil(py, pm, pd, 23, 59, 58, kAtto / 1000 * 999),
                                    civil(py, pm, pd, 23, 59, 59),
                                    civil(py, pm, pd, 23, 59, 60),
                                    civil(py, pm, pd, 23, 59, 60, kAtto / 10 * 5),
                                    civil(d.y, d.m, d.d, 0, 0, 0),
                                    civil(d.y, d.m, d.d, 0, 0, 1, kAtto / 1000)};
    int64_t prev = 0;
    for (const sattime_civil& c : around) {
      SCOPED_TRACE(format(from_civil(c, SATTIME_UTC), SATTIME_UTC));
      const sattime_instant t = from_civil(c, SATTIME_UTC);
      expect_matches(erfa_reading(c, "TAI", 3), to_civil(t, SATTIME_TAI), 3);
      expect_matches(erfa_reading(c, "TT", 3), to_civil(t, SATTIME_TT), 3);
      // Day and second together tell 23:59:60 from both neighbours. A step applied one second
      // early would read as second 0 of the next day, one applied late as a second 59.
      const sattime_civil back = to_civil(t, SATTIME_UTC);
      EXPECT_EQ(c.second, back.second);
      EXPECT_EQ(c.day, back.day);
      EXPECT_EQ(c.asec, back.asec);
      // Zero marks the first reading, which has nothing before it; all instants here are after
      // 1972 and so have a positive sec. Equal seconds are allowed because 60 and 60.5 share one.
      if (prev != 0) {
        EXPECT_GE(t.sec - prev, 0);
      }
      prev = t.sec;
    }
    // Second 60 exists only at the end of that day, and no other 23:59:60.
    sattime_civil bad = civil(py, pm, pd, 23, 58, 60);
    sattime_instant t{};
    EXPECT_EQ(SATTIME_EFIELD, sattime_from_civil(&bad, SATTIME_UTC, &t));
    bad = civil(py, pm, pd - 1, 23, 59, 60);
    EXPECT_EQ(SATTIME_EFIELD, sattime_from_civil(&bad, SATTIME_UTC, &t));
    bad = civil(py, pm, pd, 23, 59, 60);
    EXPECT_EQ(SATTIME_EFIELD, sattime_from_civil(&bad, SATTIME_TAI, &t));
  }
}

TEST(Instant, RandomInstantsAgainstErfa) {
  // A fixed seed gives the same generator sequence on each run, so a failure can be repeated.
  std::mt19937_64 rng(15);
  for (int i = 0; i < 3000; ++i) {
    // Years 1972 to 2031. After the step of 2017 both sides have to carry on with an offset of 37
    // s.
    const int32_t y = 1972 + static_cast<int32_t>(rng() % 60);
    // Days stop at 28 so that each month accepts them, and seconds at 59 so that no draw asks for
    // a leap second that may not exist. The fraction is a whole number of microseconds, each 10^12
    // as, which keeps it within the 6 digits compared below.
    sattime_civil c = civil(y, 1 + static_cast<int32_t>(rng() % 12),
                            1 + static_cast<int32_t>(rng() % 28), static_cast<int32_t>(rng() % 24),
                            static_cast<int32_t>(rng() % 60), static_cast<int32_t>(rng() % 60),
                            static_cast<int64_t>(rng() % 1000000) * 1000000000000);
    const sattime_instant t = from_civil(c, SATTIME_UTC);
    SCOPED_TRACE(format(t, SATTIME_UTC, 'A', 6));
    expect_matches(erfa_reading(c, "TAI", 6), to_civil(t, SATTIME_TAI), 6);
    expect_matches(erfa_reading(c, "TT", 6), to_civil(t, SATTIME_TT), 6);
    // GPS reads TAI - 19 s.
    sattime_instant g{};
    // GPS time at t + 19 s has to read the same as TAI at t, so the known offset is tested without
    // a GPS reading from ERFA.
    ASSERT_EQ(SATTIME_OK, sattime_add(t, 19, 0, &g));
    const sattime_civil tai = to_civil(g, SATTIME_GPS), tai0 = to_civil(t, SATTIME_TAI);
    // Compares the whole struct at once, yday included, which the ERFA comparison does not look
    // at.
    EXPECT_EQ(std::memcmp(&tai, &tai0, sizeof tai), 0);
  }
}

TEST(Instant, FieldChecks) {
  struct Case {
    const char* what;
    sattime_civil c;
    int scale;
    int want;
  };
  // Month 0 selects the day of the year, and day then plays no part: it is 1 here and 0 in
  // KnownValues, and both are accepted.
  sattime_civil yday0 = civil(2001, 0, 1, 0, 0, 0);
  sattime_civil yday366 = civil(2001, 0, 1, 0, 0, 0);
  yday366.yday = 366;
  sattime_civil yday366leap = civil(2000, 0, 1, 0, 0, 0);
  yday366leap.yday = 366;
  // The statuses separate three causes. Fields that name no date or time give SATTIME_EFIELD; a
  // proper date the scale cannot express, such as 1971 in UTC, gives SATTIME_ERANGE; an unknown
  // scale number gives SATTIME_EARG. Second 60 passes the field check only in UTC and only on a
  // day that has a leap second.
  const Case kCases[] = {
      {"year 0", civil(0, 1, 1, 0, 0, 0), SATTIME_TAI, SATTIME_EFIELD},
      {"year 10000", civil(10000, 1, 1, 0, 0, 0), SATTIME_TAI, SATTIME_EFIELD},
      {"month 13", civil(2001, 13, 1, 0, 0, 0), SATTIME_TAI, SATTIME_EFIELD},
      {"Feb 29 of a common year", civil(2001, 2, 29, 0, 0, 0), SATTIME_TAI, SATTIME_EFIELD},
      {"Feb 29 of 2000", civil(2000, 2, 29, 0, 0, 0), SATTIME_TAI, SATTIME_OK},
      {"April 31", civil(2001, 4, 31, 0, 0, 0), SATTIME_UTC, SATTIME_EFIELD},
      {"yday 0", yday0, SATTIME_TAI, SATTIME_EFIELD},
      {"yday 366 of a common year", yday366, SATTIME_TAI, SATTIME_EFIELD},
      {"yday 366 of 2000", yday366leap, SATTIME_TAI, SATTIME_OK},
      {"hour 24", civil(2001, 1, 1, 24, 0, 0), SATTIME_TAI, SATTIME_EFIELD},
      {"minute 60", civil(2001, 1, 1, 0, 60, 0), SATTIME_TAI, SATTIME_EFIELD},
      {"second 60 in TAI", civil(2016, 12, 31, 23, 59, 60), SATTIME_TT, SATTIME_EFIELD},
      {"second 60 without a leap", civil(2015, 12, 31, 23, 59, 60), SATTIME_UTC, SATTIME_EFIELD},
      {"second 61", civil(2016, 12, 31, 23, 59, 61), SATTIME_UTC, SATTIME_EFIELD},
      {"negative asec", civil(2001, 1, 1, 0, 0, 0, -1), SATTIME_TAI, SATTIME_EFIELD},
      {"asec of a whole second", civil(2001, 1, 1, 0, 0, 0, kAtto), SATTIME_TAI, SATTIME_EFIELD},
      {"UTC before 1972", civil(1971, 12, 31, 23, 59, 59), SATTIME_UTC, SATTIME_ERANGE},
      {"TAI before 1972", civil(1971, 12, 31, 23, 59, 59), SATTIME_TAI, SATTIME_OK},
      {"scale 4", civil(2001, 1, 1, 0, 0, 0), 4, SATTIME_EARG},
      {"scale -1", civil(2001, 1, 1, 0, 0, 0), -1, SATTIME_EARG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Marker values: a refused conversion must leave the output as it was, which the checks below
    // confirm.
    sattime_instant t{123, 456};
    EXPECT_EQ(c.want, sattime_from_civil(&c.c, c.scale, &t));
    if (c.want != SATTIME_OK) {
      EXPECT_EQ(123, t.sec);
      EXPECT_EQ(456, t.asec);
    }
  }
  sattime_instant t{};
  // A null input and a null output are told apart: the first is SATTIME_EARG, the second
  // SATTIME_ESIZE.
  EXPECT_EQ(SATTIME_EARG, sattime_from_civil(nullptr, SATTIME_TAI, &t));
  EXPECT_EQ(SATTIME_ESIZE, sattime_from_civil(&yday366leap, SATTIME_TAI, nullptr));
}

TEST(Instant, ToCivilRanges) {
  sattime_civil c{};
  // The start of year 1 in TAI58 seconds: -714779 days, or -61756905600 s. The other scales reach
  // their own year 1 at an instant shifted by their offset from TAI.
  const int64_t year1 = (-719162 + 4383) * int64_t{86400};
  EXPECT_EQ(SATTIME_OK, sattime_to_civil({year1, 0}, SATTIME_TAI, &c));
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({year1 - 1, kAtto - 1}, SATTIME_TAI, &c));
  // TT is 32.184 s ahead, so 33 s before year 1 in TAI it still reads 0.816 s short of year 1, and
  // 32 s before it already reads 0.184 s into it.
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({year1 - 33, 0}, SATTIME_TT, &c));
  EXPECT_EQ(SATTIME_OK, sattime_to_civil({year1 - 32, 0}, SATTIME_TT, &c));
  // GPS is 19 s behind TAI, so its year 1 begins exactly 19 s later and the second before that is
  // refused.
  EXPECT_EQ(SATTIME_OK, sattime_to_civil({year1 + 19, 0}, SATTIME_GPS, &c));
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({year1 + 18, 0}, SATTIME_GPS, &c));
  const sattime_instant last = from_civil(civil(9999, 12, 31, 23, 59, 59, kAtto - 1), SATTIME_TAI);
  EXPECT_EQ(SATTIME_OK, sattime_to_civil(last, SATTIME_TAI, &c));
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({last.sec + 1, 0}, SATTIME_TAI, &c));
  // The upper end mirrors the lower: 31 s before the last TAI second TT reads 0.184 s into year
  // 10000, while 32 s before it reads 23:59:59.184 of the last day.
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({last.sec - 31, 0}, SATTIME_TT, &c));
  EXPECT_EQ(SATTIME_OK, sattime_to_civil({last.sec - 32, 0}, SATTIME_TT, &c));
  EXPECT_EQ(SATTIME_OK, sattime_to_civil({last.sec - 1000, 0}, SATTIME_UTC, &c));
  // UTC has a lower limit of its own: its first instant is the start of 1972, and one attosecond
  // earlier is refused.
  const sattime_instant utc0 = from_civil(civil(1972, 1, 1, 0, 0, 0), SATTIME_UTC);
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({utc0.sec - 1, kAtto - 1}, SATTIME_UTC, &c));
  // Adding the 32 s of TT to INT64_MAX does not fit an int64, so these ends must be refused
  // without a wrapped sum passing for a valid date.
  for (int64_t sec : {INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({sec, 0}, SATTIME_UTC, &c));
    EXPECT_EQ(SATTIME_ERANGE, sattime_to_civil({sec, 0}, SATTIME_TT, &c));
  }
  EXPECT_EQ(SATTIME_EARG, sattime_to_civil({0, -1}, SATTIME_TAI, &c));
  EXPECT_EQ(SATTIME_EARG, sattime_to_civil({0, kAtto}, SATTIME_TAI, &c));
  EXPECT_EQ(SATTIME_EARG, sattime_to_civil({0, 0}, 10, &c));
  EXPECT_EQ(SATTIME_ESIZE, sattime_to_civil({0, 0}, SATTIME_TAI, nullptr));
}

// The cases' attosecond counts are the doubles' exact decimal expansions,
// rounded to nearest with ties to even.
TEST(Instant, DoublesAreExact) {
  struct Case {
    const char* what;
    double x;
    sattime_instant want;
  };
  // The two tie rows round in opposite directions: 1907348632812.5 goes down to ...812, while
  // 5722045898437.5 goes up to ...438. Plain half-up or half-down rounding would fail one of them.
  const Case kCases[] = {
      {"zero", 0.0, {0, 0}},
      {"quarter", 0.25, {0, kAtto / 4}},
      {"minus a quarter", -0.25, {-1, kAtto / 4 * 3}},
      // 0.1 is 0.1000000000000000055511151231257827...: 5.55 as above 1e17.
      {"0.1 as the double holds it", 0.1, {0, 100000000000000006}},
      // 2^-61 = 0.43368...e-18 rounds to 0 as; 2^-60 = 0.867e-18 to 1 as.
      {"2^-61", 0x1p-61, {0, 0}},
      {"2^-60", 0x1p-60, {0, 1}},
      // 2^-19 is 1907348632812.5 as: ties go to even.
      {"2^-19 tie to even", 0x1p-19, {0, 1907348632812}},
      {"3 * 2^-19 tie to even", 3 * 0x1p-19, {0, 5722045898438}},
      // 1 - 2^-53 is 0.99999999999999988898 s; -1 + 2^-53 is 1.11e-16 s past -1.
      {"just below 1", std::nextafter(1.0, 0.0), {0, 999999999999999889}},
      {"just above -1", std::nextafter(-1.0, 0.0), {-1, 111}},
      {"large", 0x1p61, {int64_t{1} << 61, 0}},
      {"subnormal", 4.9e-324, {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_tai58(c.x, &t));
    EXPECT_EQ(c.want.sec, t.sec);
    EXPECT_EQ(c.want.asec, t.asec);
  }
  sattime_instant t{};
  // The limit of 2^62 is exclusive on both sides and applies to the double before it is moved to
  // the TAI58 epoch. Below it, adding 1104537627 s cannot overflow an int64.
  for (double bad : {double{NAN}, double{INFINITY}, -double{INFINITY}, 0x1p62, -0x1p62}) {
    EXPECT_EQ(SATTIME_ERANGE, sattime_from_tai58(bad, &t));
    EXPECT_EQ(SATTIME_ERANGE, sattime_from_tai93(bad, &t));
    EXPECT_EQ(SATTIME_ERANGE, sattime_from_unix(bad, &t));
  }
  // These functions return the double itself and so have no status to give; an asec out of range
  // is reported as NaN.
  EXPECT_TRUE(std::isnan(sattime_to_tai58({0, -1})));
  EXPECT_TRUE(std::isnan(sattime_to_tai93({0, kAtto})));
  // The exact decimal 0.1 is not a double, but its nearest double is the literal 0.1. The instant
  // made from that double, with 6 more attoseconds, reads back as the same value.
  EXPECT_EQ(0.1, sattime_to_tai58({0, 100000000000000000}));
  EXPECT_EQ(-0.25, sattime_to_tai58({-1, kAtto / 4 * 3}));
  EXPECT_EQ(0.0, sattime_to_tai93({1104537627, 0}));
  EXPECT_EQ(1e-18, sattime_to_tai58({0, 1}));
  // The nearest double to the very last instant is 2^63, one past INT64_MAX, so the result is
  // right only as a double and cannot be cast back.
  EXPECT_EQ(9.223372036854775807e18, sattime_to_tai58({INT64_MAX, kAtto - 1}));
  EXPECT_EQ(-9.223372036854775808e18, sattime_to_tai58({INT64_MIN, 0}));
  // Every double round-trips: the attosecond is far below half an ulp above 2^-8.
  std::mt19937_64 rng(58);
  std::uniform_real_distribution<double> span(-3e9, 3e9);
  for (int i = 0; i < 20000; ++i) {
    const double x = span(rng);
    ASSERT_EQ(SATTIME_OK, sattime_from_tai58(x, &t));
    ASSERT_EQ(x, sattime_to_tai58(t));
    // The epoch shift is a whole number of seconds and is made on the integer sec, so TAI93
    // doubles come back unchanged just as TAI58 ones do.
    ASSERT_EQ(SATTIME_OK, sattime_from_tai93(x, &t));
    ASSERT_EQ(x, sattime_to_tai93(t));
    // The nearest attosecond: within half of one of the long double value.
    const long double exact = static_cast<long double>(x);
    const long double got =
        static_cast<long double>(t.sec - 1104537627) + static_cast<long double>(t.asec) * 1e-18L;
    ASSERT_LE(std::fabs(static_cast<double>(got - exact)), 1e-9);
  }
}

// The exact attoseconds of a double by integer arithmetic alone: x is
// m * 2^e (frexp), so x * 10^18 is m * 10^18 * 2^e, rounded to nearest with
// ties to even as one signed count, then cut into seconds (floor) and
// attoseconds.
sattime_instant exact_split(double x) {
  using i128 = __int128;
  int e = 0;
  const double fr = std::frexp(x, &e);  // x = fr * 2^e, 0.5 <= |fr| < 1
  // A double has 53 significant bits, so the fraction times 2^53 is a whole number and the cast
  // loses nothing. For 0.25, frexp gives 0.5 and e = -1; m becomes 2^52 and e becomes -54, and
  // 2^52 * 2^-54 is 0.25 again.
  const auto m = static_cast<int64_t>(std::ldexp(fr, 53));
  e -= 53;
  i128 total = 0;
  // The product stays below 2^113, since 10^18 is less than 2^60.
  const i128 n = i128{m} * kAtto;
  // Callers pass values below 2^62, so e is at most 9 here and the shifted product stays below
  // 2^122, within 128 bits.
  if (e >= 0) {
    total = n << e;
  } else if (e > -127) {
    // With e above -127 the divisor is at most 2^126, and 2 * r below still fits. For a smaller e
    // the value is under 2^-14 as, and total rightly stays 0.
    const i128 d = i128{1} << -e;
    i128 q = n / d, r = n % d;  // truncated toward zero
    // Turns the truncated division into a floor, so that r is the distance up from q for either
    // sign. For x = -2^-19 the count -1907348632812.5 gives q = -...813 with r exactly half of d;
    // q is odd, so the tie moves it up to the even -...812.
    if (r < 0) {
      q -= 1;
      r += d;
    }
    if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
    total = q;
  }
  i128 sec = total / kAtto, asec = total % kAtto;
  // Division truncates toward zero, so -0.25 first gives second 0 and -2.5 * 10^17 as. The borrow
  // makes that {-1, 7.5 * 10^17}, the form an instant must have.
  if (asec < 0) {
    sec -= 1;
    asec += kAtto;
  }
  return {static_cast<int64_t>(sec), static_cast<int64_t>(asec)};
}

// The split of a double as it was made through frexp and ldexp from
// x - floor(x), exact wherever that difference is (x >= 0 or x <= -1/2).
sattime_instant frexp_split(double x) {
  const double whole = std::floor(x);
  int64_t s = static_cast<int64_t>(whole);
  // For x >= 0 the fraction's bits are the tail of x's own, so the subtraction is exact. Just
  // below zero it may not be: for x = -2^-60 the true 1 - 2^-60 needs more than 53 bits and rounds
  // to 1.0. The test therefore leaves out values between -1/2 and 0.
  const double frac = x - whole;
  int64_t as = 0;
  if (frac != 0.0) {
    int ex = 0;
    const double m = std::frexp(frac, &ex);
    const auto mant = static_cast<uint64_t>(std::ldexp(m, 53));
    const int sh = 53 - ex;
    // The product is below 2^113, so from a shift of 114 on the result is less than half an
    // attosecond and rounds to 0. The check also keeps the shift inside the 128-bit width.
    if (sh < 114) {
      using u128 = unsigned __int128;
      const u128 p = static_cast<u128>(mant) * static_cast<u128>(kAtto);
      u128 q = p >> sh;
      const u128 r = p & ((u128{1} << sh) - 1);
      const u128 half = u128{1} << (sh - 1);
      if (r > half || (r == half && (q & 1) != 0)) ++q;
      as = static_cast<int64_t>(q);
      // Reached when the difference itself rounded to 1.0; the largest double below 1 gives just
      // 999999999999999889. The carry keeps asec below kAtto.
      if (as == kAtto) {
        as = 0;
        ++s;
      }
    }
  }
  return {s, as};
}

// Doubles from random bits over every exponent that reaches an instant, the
// ties (odd multiples of 2^-19 and below), the neighbours of whole seconds
// and subnormals, each read as TAI58, TAI93 and (in bulk and alone) Unix.
TEST(Instant, DoublesSplitAsTheExactValue) {
  // The small negative values check the borrow: -2^-60 s is -0.867 as, rounds to -1 as and becomes
  // {-1, kAtto - 1}, whereas -2^-61 s rounds to 0 and must give {0, 0}.
  std::vector<double> xs = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1.0,
                            -1.0,
                            4.9e-324,
                            -4.9e-324,
                            0x1p-1022,
                            -0x1p-1022,
                            std::nextafter(0x1p62, 0.0),
                            -std::nextafter(0x1p62, 0.0),
                            1e-17,
                            -1e-17,
                            -0x1p-60,
                            -0x1p-61};
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 4000; ++i) {
    // Exponents from -1074 to 61: the whole range below 2^62.
    const uint64_t biased = rng() % (1023 + 62);
    // Builds a double from its three fields, which do not overlap: 52 random bits of mantissa, the
    // exponent, and a random sign in the top bit. A biased exponent of 0 gives the subnormals.
    const uint64_t bits = (rng() >> 12) | (biased << 52) | (rng() & (uint64_t{1} << 63));
    xs.push_back(__builtin_bit_cast(double, bits));
    // 10^18 is 2^18 times an odd number, so an odd multiple of 2^-19 s lies exactly midway between
    // two attoseconds. Smaller powers of two land on quarters, eighths and so on, near or far from
    // a tie.
    const double tie = static_cast<double>(static_cast<int64_t>(rng() % 4000000) * 2 + 1) *
                       std::ldexp(1.0, -19 - static_cast<int>(rng() % 40));
    const double base = static_cast<double>(static_cast<int64_t>(rng() % 4000000000) - 2000000000);
    xs.push_back(base + tie);
    xs.push_back(-tie);
    xs.push_back(std::nextafter(base, INFINITY));
    xs.push_back(std::nextafter(base, -INFINITY));
  }
  std::vector<sattime_instant> bulk(xs.size());
  std::vector<int> status(xs.size());
  // The return value is not looked at here: many of the values lie before 1972 and fail, and the
  // status of each element is compared with the scalar call below.
  sattime_from_unix_n(xs.size(), xs.data(), bulk.data(), status.data());
  for (size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    SCOPED_TRACE(testing::Message() << std::hexfloat << x);
    const sattime_instant want = exact_split(x);
    sattime_instant t{-1, -1};
    ASSERT_EQ(SATTIME_OK, sattime_from_tai58(x, &t));
    ASSERT_EQ(want.sec, t.sec);
    ASSERT_EQ(want.asec, t.asec);
    if (x >= 0.0 || x <= -0.5) {
      const sattime_instant old = frexp_split(x);
      ASSERT_EQ(old.sec, t.sec);
      ASSERT_EQ(old.asec, t.asec);
    }
    ASSERT_EQ(SATTIME_OK, sattime_from_tai93(x, &t));
    ASSERT_EQ(want.sec + 1104537627, t.sec);
    ASSERT_EQ(want.asec, t.asec);
    // Unix: the same seconds of day over the table's offset, before 1972 none.
    sattime_instant u{-1, -1};
    const int s = sattime_from_unix(x, &u);
    ASSERT_EQ(s, status[i]);
    // UTC differs from TAI by whole seconds after 1972, so the attoseconds must be those of the
    // exact split whatever the date.
    if (s == SATTIME_OK) {
      ASSERT_EQ(want.asec, u.asec);
      ASSERT_EQ(u.sec, bulk[i].sec);
      ASSERT_EQ(u.asec, bulk[i].asec);
    }
  }
}

TEST(Instant, UnixAgreesWithClassicScales) {
  std::mt19937_64 rng(93);
  // The range starts at 1993-01-01 in Unix seconds, from which date the classic functions do count
  // leap seconds.
  std::uniform_real_distribution<double> span(725846400.0, 2e9);
  for (int i = 0; i < 20000; ++i) {
    // Even rounds give whole seconds, odd rounds milliseconds, because the two kinds are held to
    // different tolerances below.
    const double u = i % 2 == 0 ? std::floor(span(rng)) : std::floor(span(rng) * 1000) / 1000;
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_unix(u, &t));
    ASSERT_EQ(u, sattime_to_unix(t));
    // Whole seconds agree exactly; with a fraction the classic sums round
    // at each step, within an ulp of the nearest double given here.
    const double tai93 = sattime_to_tai93(t), tai58 = sattime_to_tai58(t);
    if (i % 2 == 0) {
      ASSERT_EQ(unix_to_tai93(u), tai93) << u;
      ASSERT_EQ(unix_to_tai58(u), tai58) << u;
      ASSERT_EQ(tai93_to_unix(tai93), sattime_to_unix(t));
    } else {
      // The distance from a value to the next double above it is one ulp, so the allowance grows
      // with the size of the number.
      ASSERT_LE(std::fabs(unix_to_tai93(u) - tai93), std::nextafter(tai93, INFINITY) - tai93) << u;
      ASSERT_LE(std::fabs(unix_to_tai58(u) - tai58), std::nextafter(tai58, INFINITY) - tai58) << u;
    }
  }
  // Inside the 2016 leap second Unix time reads 23:59:59 and its fraction.
  EXPECT_EQ(1483228799.5, sattime_to_unix({1861920036, kAtto / 2}));
  EXPECT_EQ(tai93_to_unix(1861920036.5 - 1104537627), sattime_to_unix({1861920036, kAtto / 2}));
  // Before 1993 the classic scales count no leap seconds; these count all.
  sattime_instant t{};
  ASSERT_EQ(SATTIME_OK, sattime_from_unix(63072000.0, &t));  // 1972-01-01
  // The sum is the 10 s of TAI-UTC in 1972, the 730 days from 1970 and the 4383 days from 1958 to
  // 1970.
  EXPECT_EQ(10.0 + 63072000.0 + 4383 * 86400.0, sattime_to_tai58(t));
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_unix(63071999.5, &t));
  EXPECT_TRUE(std::isnan(sattime_to_unix({0, 0})));
}

TEST(Instant, GpsWeeks) {
  struct Case {
    const char* what;
    sattime_civil utc;
    int32_t week, second;
  };
  // The week is the floor of the seconds since the GPS epoch over 604800, and the second is the
  // rest. For 2017-01-01, 1861920037 - 694656019 = 1167264018 s, which is 1930 weeks and 18 s. A
  // second before the epoch is week -1, second 604799, not week 0 with a negative second.
  const Case kCases[] = {
      {"GPS epoch", civil(1980, 1, 6, 0, 0, 0), 0, 0},
      {"first roll-over, 13 s ahead", civil(1999, 8, 21, 23, 59, 47), 1024, 0},
      {"second roll-over, 18 s ahead", civil(2019, 4, 6, 23, 59, 42), 2048, 0},
      {"2017-01-01", civil(2017, 1, 1, 0, 0, 0), 1930, 18},
      {"the 2016 leap second", civil(2016, 12, 31, 23, 59, 60), 1930, 17},
      {"before the epoch", civil(1980, 1, 5, 23, 59, 59), -1, 604799},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_instant t = from_civil(c.utc, SATTIME_UTC);
    int32_t week = 0, second = 0;
    int64_t asec = -1;
    ASSERT_EQ(SATTIME_OK, sattime_to_gps_week(t, &week, &second, &asec));
    EXPECT_EQ(c.week, week);
    EXPECT_EQ(c.second, second);
    EXPECT_EQ(0, asec);
    sattime_instant back{};
    // Sends 7 as on the way back, though the reading gave 0, to show that the fraction passes into
    // the instant unchanged.
    ASSERT_EQ(SATTIME_OK, sattime_from_gps_week(week, second, 7, &back));
    EXPECT_EQ(t.sec, back.sec);
    EXPECT_EQ(7, back.asec);
  }
  sattime_instant t{};
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_gps_week(0, 604800, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_gps_week(0, -1, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_gps_week(0, 0, kAtto, &t));
  // Any int32 week is within reach: 2^31 weeks are about 1.3 * 10^15 s, far inside an int64. The
  // reverse does not hold, since INT64_MAX seconds are some 1.5 * 10^13 weeks, too many for the
  // int32 output, hence the range error below.
  ASSERT_EQ(SATTIME_OK, sattime_from_gps_week(INT32_MIN, 0, 0, &t));
  ASSERT_EQ(SATTIME_OK, sattime_from_gps_week(INT32_MAX, 604799, kAtto - 1, &t));
  int32_t w = 0, s = 0;
  int64_t a = 0;
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_gps_week({INT64_MAX, 0}, &w, &s, &a));
  EXPECT_EQ(SATTIME_EARG, sattime_to_gps_week({0, -1}, &w, &s, &a));
}

TEST(Instant, Arithmetic) {
  struct Case {
    const char* what;
    sattime_instant t;
    int64_t sec, asec;
    sattime_instant want;
  };
  // The attoseconds to add may be negative, but the result always has asec from 0 up. In the last
  // row 2 * kAtto - 2 as become one second and kAtto - 2.
  const Case kCases[] = {
      {"carry up", {100, kAtto / 10 * 9}, 0, kAtto / 10 * 2, {101, kAtto / 10}},
      {"borrow", {100, kAtto / 10}, 0, -kAtto / 10 * 2, {99, kAtto / 10 * 9}},
      {"negative seconds", {100, 0}, -200, 0, {-100, 0}},
      {"largest asec", {0, kAtto - 1}, 0, kAtto - 1, {1, kAtto - 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sattime_instant out{};
    ASSERT_EQ(SATTIME_OK, sattime_add(c.t, c.sec, c.asec, &out));
    EXPECT_EQ(c.want.sec, out.sec);
    EXPECT_EQ(c.want.asec, out.asec);
    int64_t s = 0, a = 0;
    ASSERT_EQ(SATTIME_OK, sattime_diff(out, c.t, &s, &a));
    // A difference comes back in the same form as an instant, with the sign in the seconds alone.
    // Adding -0.2 s is therefore read back as -1 s and 0.8 s, not as 0 s and -0.2 s.
    const int64_t want_s = c.sec + (c.asec < 0 ? -1 : 0);
    EXPECT_EQ(want_s, s);
    EXPECT_EQ(c.asec < 0 ? c.asec + kAtto : c.asec, a);
  }
  int64_t s = 0, a = 0;
  ASSERT_EQ(SATTIME_OK, sattime_diff({0, 0}, {0, kAtto / 4}, &s, &a));
  EXPECT_EQ(-1, s);
  EXPECT_EQ(kAtto / 4 * 3, a);
  const sattime_instant before = from_civil(civil(2016, 12, 31, 23, 59, 59), SATTIME_UTC);
  const sattime_instant after = from_civil(civil(2017, 1, 1, 0, 0, 0), SATTIME_UTC);
  // One second apart by the clock fields but two in fact, because 23:59:60 lies between them.
  ASSERT_EQ(SATTIME_OK, sattime_diff(after, before, &s, &a));
  EXPECT_EQ(2, s);
  EXPECT_EQ(0, a);
  sattime_instant out{};
  // The seconds may fit and the sum still fail: in the second and third cases it is the carry or
  // borrow of a single attosecond that leaves the int64 range.
  EXPECT_EQ(SATTIME_ERANGE, sattime_add({INT64_MAX, 0}, 1, 0, &out));
  EXPECT_EQ(SATTIME_ERANGE, sattime_add({INT64_MAX, kAtto - 1}, 0, 1, &out));
  EXPECT_EQ(SATTIME_ERANGE, sattime_add({INT64_MIN, 0}, 0, -1, &out));
  // The attoseconds to add must be less than a whole second in size; a full one in either
  // direction is refused rather than carried.
  EXPECT_EQ(SATTIME_EARG, sattime_add({0, 0}, 0, kAtto, &out));
  EXPECT_EQ(SATTIME_EARG, sattime_add({0, 0}, 0, -kAtto, &out));
  EXPECT_EQ(SATTIME_EARG, sattime_add({0, kAtto}, 0, 0, &out));
  EXPECT_EQ(SATTIME_ERANGE, sattime_diff({INT64_MIN, 0}, {1, 0}, &s, &a));
  EXPECT_EQ(SATTIME_ERANGE, sattime_diff({INT64_MIN, 0}, {0, 1}, &s, &a));
  EXPECT_EQ(SATTIME_EARG, sattime_diff({0, -1}, {0, 0}, &s, &a));
  EXPECT_EQ(SATTIME_ESIZE, sattime_diff({0, 0}, {0, 0}, nullptr, &a));
}

TEST(Instant, BulkMatchesScalar) {
  std::mt19937_64 rng(1);
  // The span reaches from before 1970 to well after 2017, so failing and converting elements are
  // mixed within one call.
  std::uniform_real_distribution<double> span(-1e9, 3e9);
  std::vector<double> u(501);
  for (double& x : u) x = span(rng);
  u[7] = NAN;
  std::vector<sattime_instant> t(u.size());
  std::vector<int> st(u.size());
  // The call reports a failure although most of the elements convert, and it still converts those
  // after the failing ones.
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_unix_n(u.size(), u.data(), t.data(), st.data()));
  std::vector<double> back(u.size());
  std::vector<int> st2(u.size());
  sattime_to_unix_n(u.size(), t.data(), back.data(), st2.data());
  for (size_t i = 0; i < u.size(); ++i) {
    sattime_instant one{};
    EXPECT_EQ(sattime_from_unix(u[i], &one), st[i]);
    if (st[i] == SATTIME_OK) {
      EXPECT_EQ(one.sec, t[i].sec);
      EXPECT_EQ(one.asec, t[i].asec);
      EXPECT_EQ(SATTIME_OK, st2[i]);
      EXPECT_EQ(sattime_to_unix(one), back[i]);
    }
  }
  // With a count of 0 the arrays are not needed and may be null; the status array may be null with
  // any count.
  EXPECT_EQ(SATTIME_OK, sattime_from_unix_n(0, nullptr, nullptr, nullptr));
  const double y2000 = 946684800.0;
  EXPECT_EQ(SATTIME_OK, sattime_from_unix_n(1, &y2000, t.data(), nullptr));
  EXPECT_EQ(y2000, sattime_to_unix(t[0]));
}

// The TAI58 and TAI93 bulk forms against their scalar forms, element by
// element and bit for bit: doubles over every exponent (beyond 2^62 too),
// NaN, infinities, the 2^62 limit and its neighbours, subnormals, ties and
// negatives in; instants over the whole int64 range and asec values out of
// range out. Each status and the first failure are the scalar's; a failing
// element keeps its output (from_) or gets NaN (to_); a NULL status array
// gives the same outputs; n = 0 writes nothing.
TEST(Instant, TaiBulkMatchesScalar) {
  constexpr int64_t kMax = INT64_MAX, kMin = INT64_MIN;
  std::vector<double> xs = {0.25,
                            NAN,
                            -NAN,
                            INFINITY,
                            -INFINITY,
                            0x1p62,
                            -0x1p62,
                            std::nextafter(0x1p62, 0.0),
                            -std::nextafter(0x1p62, 0.0),
                            std::nextafter(0x1p62, INFINITY),
                            0.0,
                            -0.0,
                            4.9e-324,
                            -4.9e-324,
                            0x1p-1022,
                            -0x1.fffffffffffffp-1023,
                            0x1p-61,
                            -0x1p-61,
                            0.5,
                            -0.5,
                            1.5e-18,
                            -2.5e-18,
                            -1104537627.0,
                            1e300,
                            -1e300};
  std::mt19937_64 rng(58);
  for (int i = 0; i < 4000; ++i) {
    const uint64_t biased = rng() % 1100;  // up to 2^76, past the limit
    const uint64_t bits = (rng() >> 12) | (biased << 52) | (rng() & (uint64_t{1} << 63));
    xs.push_back(__builtin_bit_cast(double, bits));
    // Ties between attoseconds: odd multiples of 2^-19 and below, signed.
    const double tie = static_cast<double>(static_cast<int64_t>(rng() % 4000000) * 2 + 1) *
                       std::ldexp(1.0, -19 - static_cast<int>(rng() % 40));
    xs.push_back(i % 2 == 0 ? tie : -tie);
    xs.push_back(static_cast<double>(static_cast<int64_t>(rng() % 4000000000) - 2000000000) + tie);
  }
  // Two rows aim at the arithmetic. {kMin + 1104537626, ...} falls one below INT64_MIN when moved
  // to the 1993 epoch, so that step must not wrap. 2^53 + 1.5 s must give 2^53 + 2; rounding the
  // seconds to a double first would give 2^53 and lose the half.
  std::vector<sattime_instant> ts = {{0, 0},
                                     {1, kAtto / 2},
                                     {kMax, 0},
                                     {kMax, kAtto - 1},
                                     {kMin, 0},
                                     {kMin, kAtto - 1},
                                     {kMin + 1104537626, kAtto / 3},
                                     {-1, kAtto - 1},
                                     {1104537627, 0},
                                     {1104537627, 1},
                                     {1104537626, kAtto - 1},
                                     {(int64_t{1} << 53) + 1, kAtto / 2},
                                     {0, -1},
                                     {0, kAtto},
                                     {5, kMin},
                                     {5, kMax}};
  for (int i = 0; i < 4000; ++i) {
    // The random shift spreads the seconds over all sizes; without it nearly all of them would lie
    // close to the ends of the range.
    const auto sec = static_cast<int64_t>(rng() >> (rng() % 64));
    ts.push_back({i % 2 == 0 ? sec : -sec, static_cast<int64_t>(rng() % kAtto)});
    ts.push_back({static_cast<int64_t>(rng() % 4000000000) - 1000000000,
                  static_cast<int64_t>(rng() % 2000) * (kAtto / 2000)});  // ms, with halves
  }
  ts.push_back({2, static_cast<int64_t>(rng())});  // some bad asec
  // Compares bits, so 0.0 and -0.0 count as different, while two NaNs match whatever their sign or
  // payload.
  const auto same_double = [](double a, double b) {
    return __builtin_bit_cast(uint64_t, a) == __builtin_bit_cast(uint64_t, b) ||
           (std::isnan(a) && std::isnan(b));
  };
  // Holds a bulk function and its scalar twin as pointers, so that one loop puts both epochs
  // through the same checks.
  struct FromForm {
    const char* what;
    int (*bulk)(size_t, const double*, sattime_instant*, int*);
    int (*one)(double, sattime_instant*);
  };
  const FromForm from_forms[] = {{"tai58", sattime_from_tai58_n, sattime_from_tai58},
                                 {"tai93", sattime_from_tai93_n, sattime_from_tai93}};
  for (const FromForm& f : from_forms) {
    SCOPED_TRACE(f.what);
    // Marker values: an element that fails must still hold them afterwards, and a status of 12345
    // would show an entry that was not written.
    const sattime_instant kept{-7, -7};
    std::vector<sattime_instant> out(xs.size(), kept), quiet(xs.size(), kept);
    std::vector<int> status(xs.size(), 12345);
    const int first = f.bulk(xs.size(), xs.data(), out.data(), status.data());
    EXPECT_EQ(first, f.bulk(xs.size(), xs.data(), quiet.data(), nullptr));
    int want_first = SATTIME_OK;
    for (size_t i = 0; i < xs.size(); ++i) {
      SCOPED_TRACE(testing::Message() << i << " " << std::hexfloat << xs[i]);
      sattime_instant one = kept;
      const int s = f.one(xs[i], &one);
      ASSERT_EQ(s, status[i]);
      // States when a conversion succeeds without asking the library, so the scalar and bulk forms
      // cannot agree on a wrong answer here.
      ASSERT_EQ(s == SATTIME_OK, std::isfinite(xs[i]) && std::fabs(xs[i]) < 0x1p62);
      if (want_first == SATTIME_OK) want_first = s;
      ASSERT_EQ(one.sec, out[i].sec);
      ASSERT_EQ(one.asec, out[i].asec);
      ASSERT_EQ(one.sec, quiet[i].sec);
      ASSERT_EQ(one.asec, quiet[i].asec);
    }
    // The input holds NaN and infinities, so a failure must have been seen; this keeps the next
    // comparison from passing on two SATTIME_OK values.
    EXPECT_EQ(SATTIME_ERANGE, want_first);
    EXPECT_EQ(want_first, first);
    sattime_instant untouched = kept;
    int st = 12345;
    EXPECT_EQ(SATTIME_OK, f.bulk(0, xs.data(), &untouched, &st));
    EXPECT_EQ(SATTIME_OK, f.bulk(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(kept.sec, untouched.sec);
    EXPECT_EQ(12345, st);
  }
  struct ToForm {
    const char* what;
    int (*bulk)(size_t, const sattime_instant*, double*, int*);
    double (*one)(sattime_instant);
  };
  const ToForm to_forms[] = {{"tai58", sattime_to_tai58_n, sattime_to_tai58},
                             {"tai93", sattime_to_tai93_n, sattime_to_tai93}};
  for (const ToForm& f : to_forms) {
    SCOPED_TRACE(f.what);
    std::vector<double> out(ts.size(), -7.0), quiet(ts.size(), -7.0);
    std::vector<int> status(ts.size(), 12345);
    const int first = f.bulk(ts.size(), ts.data(), out.data(), status.data());
    EXPECT_EQ(first, f.bulk(ts.size(), ts.data(), quiet.data(), nullptr));
    int want_first = SATTIME_OK;
    for (size_t i = 0; i < ts.size(); ++i) {
      SCOPED_TRACE(testing::Message() << i << " {" << ts[i].sec << ", " << ts[i].asec << "}");
      const double one = f.one(ts[i]);
      // The scalar form has no status, so its NaN stands for one. The bulk form reports a bad asec
      // as SATTIME_ERANGE, unlike sattime_to_civil, which gives SATTIME_EARG for it.
      const int s = std::isnan(one) ? SATTIME_ERANGE : SATTIME_OK;
      ASSERT_EQ(s, status[i]);
      ASSERT_EQ(s == SATTIME_OK, ts[i].asec >= 0 && ts[i].asec < kAtto);
      if (want_first == SATTIME_OK) want_first = s;
      ASSERT_TRUE(same_double(one, out[i])) << one << " " << out[i];
      ASSERT_TRUE(same_double(one, quiet[i])) << one << " " << quiet[i];
    }
    EXPECT_EQ(SATTIME_ERANGE, want_first);
    EXPECT_EQ(want_first, first);
    double untouched = -7.0;
    int st = 12345;
    EXPECT_EQ(SATTIME_OK, f.bulk(0, ts.data(), &untouched, &st));
    EXPECT_EQ(SATTIME_OK, f.bulk(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(-7.0, untouched);
    EXPECT_EQ(12345, st);
  }
  // Whole blocks that all convert return SATTIME_OK, and the doubles read
  // back give the instants' nearest doubles: from and to are inverses on
  // values whose ulp exceeds an attosecond.
  std::vector<double> good;
  for (const double x : xs) {
    // From 0.5 up, neighbouring doubles are at least 111 as apart, so rounding to a whole
    // attosecond cannot move a value to another double. Tiny values such as 2^-61 would come back
    // as 0.
    if (std::isfinite(x) && std::fabs(x) >= 0.5 && std::fabs(x) < 0x1p62) good.push_back(x);
  }
  std::vector<sattime_instant> t(good.size());
  std::vector<double> back(good.size());
  ASSERT_EQ(SATTIME_OK, sattime_from_tai93_n(good.size(), good.data(), t.data(), nullptr));
  ASSERT_EQ(SATTIME_OK, sattime_to_tai93_n(t.size(), t.data(), back.data(), nullptr));
  for (size_t i = 0; i < good.size(); ++i) ASSERT_EQ(good[i], back[i]) << std::hexfloat << good[i];
  ASSERT_EQ(SATTIME_OK, sattime_from_tai58_n(good.size(), good.data(), t.data(), nullptr));
  ASSERT_EQ(SATTIME_OK, sattime_to_tai58_n(t.size(), t.data(), back.data(), nullptr));
  for (size_t i = 0; i < good.size(); ++i) ASSERT_EQ(good[i], back[i]) << std::hexfloat << good[i];
  // The header's examples.
  const double two[] = {0.25, NAN};
  sattime_instant pair[2] = {{0, 0}, {-7, -7}};
  int st[2] = {12345, 12345};
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_tai93_n(2, two, pair, st));
  EXPECT_EQ(1104537627, pair[0].sec);
  EXPECT_EQ(kAtto / 4, pair[0].asec);
  EXPECT_EQ(-7, pair[1].sec);
  EXPECT_EQ(SATTIME_OK, st[0]);
  EXPECT_EQ(SATTIME_ERANGE, st[1]);
  const sattime_instant one_and_half{1, kAtto / 2};
  double d = 0;
  EXPECT_EQ(SATTIME_OK, sattime_to_tai58_n(1, &one_and_half, &d, nullptr));
  EXPECT_EQ(1.5, d);
}

// Each data scenario in a process of its own: the table loads once.
TEST(Instant, LeapTableFailureIsReported) {
  const auto r = sattime::test::run_in_child([] {
    // Has to come before the first call that needs UTC, since that call is the one that loads the
    // table in this process.
    sattime::test::ScopedEnv root("QXVARROOT", nullptr);
    sattime_instant t{};
    const sattime_civil c = civil(2001, 1, 1, 0, 0, 0);
    // A gtest failure recorded in the child would not reach the parent's result. The child counts
    // mismatches instead and prints the number, and the parent expects the text "0".
    int bad = 0;
    bad += sattime_from_civil(&c, SATTIME_UTC, &t) != SATTIME_ENOROOT;
    bad += sattime_parse("2001-01-01T00:00:00Z", SATTIME_UTC, &t) != SATTIME_ENOROOT;
    // Unix 0 is also before 1972, but the missing table is reported first.
    bad += sattime_from_unix(0.0, &t) != SATTIME_ENOROOT;
    bad += !std::isnan(sattime_to_unix({1, 0}));
    // Also fills t with a valid date of 2001 for the UTC call below, so that the refusal there is
    // due to the table and not to the instant.
    bad += sattime_from_civil(&c, SATTIME_TAI, &t) != SATTIME_OK;  // needs no table
    sattime_civil out{};
    bad += sattime_to_civil(t, SATTIME_UTC, &out) != SATTIME_ENOROOT;
    // Out of every calendar's range, the instant is refused before any load.
    bad += sattime_to_civil({INT64_MAX, 0}, SATTIME_UTC, &out) != SATTIME_ERANGE;
    bad += sattime_to_civil({INT64_MIN, 0}, SATTIME_UTC, &out) != SATTIME_ERANGE;
    std::printf("%d", bad);
  });
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ("0", r.out);
}

// The stated limits are the real ones: Unix seconds of any instant after
// 1972 (the mapping is linear after the last step), Unix seconds up to 2^62,
// sums and differences whose result fits int64 however the operands do.
TEST(Instant, LimitsAreTheStatedOnes) {
  constexpr int64_t kMax = INT64_MAX, kMin = INT64_MIN;
  constexpr int64_t kAtto = 1000000000000000000;
  // Unix = TAI58 - 378691200 (1958 to 1970) - 37 after 2017.
  const auto unix_of = [](int64_t tai58) {
    return static_cast<double>(static_cast<__int128>(tai58) - 378691237);
  };
  for (const int64_t sec : {int64_t{1} << 48, int64_t{1} << 50, int64_t{1} << 62, kMax}) {
    SCOPED_TRACE(sec);
    EXPECT_EQ(unix_of(sec), sattime_to_unix({sec, 0}));
  }
  EXPECT_TRUE(std::isnan(sattime_to_unix({kMin, 0})));
  // The largest double below 2^62, as doubles just under that value are 512 apart. It must be
  // accepted, 2^62 itself refused, and its negative refused because it lies before 1972.
  const double near_limit = 0x1p62 - 512;
  sattime_instant t{};
  ASSERT_EQ(SATTIME_OK, sattime_from_unix(near_limit, &t));
  EXPECT_EQ((int64_t{1} << 62) - 512 + 378691237, t.sec);
  EXPECT_EQ(near_limit, sattime_to_unix(t));
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_unix(0x1p62, &t));
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_unix(-near_limit, &t));
  // CUC of 7 coarse octets: 2^49 s after 1958, past 2^32 days after 1970.
  const uint8_t cuc[7] = {0x02, 0, 0, 0, 0, 0, 0};
  const sattime_cuc_format f{7, 0, {0, 0}};
  double u = 0;
  ASSERT_EQ(SATTIME_OK, sattime_cuc_to_unix(cuc, sizeof cuc, &f, &u));
  EXPECT_EQ(unix_of(int64_t{1} << 49), u);
  ASSERT_EQ(SATTIME_OK, sattime_cuc_to_unix_n(1, cuc, sizeof cuc, &f, &u));
  EXPECT_EQ(unix_of(int64_t{1} << 49), u);

  struct Sum {
    const char* what;
    sattime_instant t;
    int64_t sec, asec;
    int status;
    sattime_instant want;
  };
  // In the first row the seconds alone would pass INT64_MAX, yet the sum is {kMax, 1}. In the
  // second, splitting -1/2 s into -1 s and +1/2 s would step below INT64_MIN before the carry
  // brings it back. Only the final result decides whether the call fails.
  const Sum sums[] = {
      {"a second up and almost one back", {kMax, 0}, 1, -(kAtto - 1), SATTIME_OK, {kMax, 1}},
      {"a carry back to the bottom", {kMin, kAtto / 2}, 0, -kAtto / 2, SATTIME_OK, {kMin, 0}},
      {"two seconds down, half back", {kMin + 2, 0}, -2, kAtto / 2, SATTIME_OK, {kMin, kAtto / 2}},
      {"past the top", {kMax, 0}, 1, 0, SATTIME_ERANGE, {}},
      {"past the top by the carry", {kMax, kAtto - 1}, 0, 1, SATTIME_ERANGE, {}},
      {"past the bottom", {kMin, 0}, 0, -1, SATTIME_ERANGE, {}},
  };
  for (const Sum& c : sums) {
    SCOPED_TRACE(c.what);
    sattime_instant out{7, 7};
    EXPECT_EQ(c.status, sattime_add(c.t, c.sec, c.asec, &out));
    if (c.status == SATTIME_OK) {
      EXPECT_EQ(c.want.sec, out.sec);
      EXPECT_EQ(c.want.asec, out.asec);
    } else {
      EXPECT_EQ(7, out.sec);
    }
  }
  struct Diff {
    const char* what;
    sattime_instant a, b;
    int status;
    int64_t sec, asec;
  };
  // In the first row kMax - (-1) is one too many, but the borrow for the single attosecond brings
  // it back to kMax with kAtto - 1 left over. Without that attosecond, as in the fourth row, the
  // result is out of range.
  const Diff diffs[] = {
      {"a borrow back into range", {kMax, 0}, {-1, 1}, SATTIME_OK, kMax, kAtto - 1},
      {"the bottom", {kMin, 0}, {0, 0}, SATTIME_OK, kMin, 0},
      {"the bottom by a borrow", {kMin + 1, 0}, {0, 1}, SATTIME_OK, kMin, kAtto - 1},
      {"past the top", {kMax, 0}, {-1, 0}, SATTIME_ERANGE, 0, 0},
      {"past the bottom", {kMin, 0}, {0, 1}, SATTIME_ERANGE, 0, 0},
  };
  for (const Diff& c : diffs) {
    SCOPED_TRACE(c.what);
    int64_t sec = 7, asec = 7;
    EXPECT_EQ(c.status, sattime_diff(c.a, c.b, &sec, &asec));
    if (c.status == SATTIME_OK) {
      EXPECT_EQ(c.sec, sec);
      EXPECT_EQ(c.asec, asec);
    }
  }
}

}  // namespace
