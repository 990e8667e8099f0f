/*
 * Checks unix2yds, unix2ymds, unix2ymdhms and yd2md against worked tables and against the C
 * library's UTC calendar. For the Unix conversions, convert gathers the outputs of one input in an
 * Outputs, and the expected Outputs comes from oracle, or from fill where no 16-bit year exists.
 * Doubles are compared by bit pattern in those checks, so the order of the additions in oracle
 * matters. The yd2md tests take their answers from a table or from timegm followed by gmtime_r.
 * The larger tests repeat under each zone of kZones with the same expected values, since TZ must
 * not move a UTC result.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::kZones;
using sattime::test::ScopedTz;

namespace {

constexpr int16_t kSentinel = 12345;  // never a fill value nor a field in these tests
constexpr double kSentinelSecs = 12345.678;

// Every output of the three conversions for one input.
struct Outputs {
  // The sentinels show up an output that a conversion leaves unwritten, because it then differs
  // from the expected value. A new field here also has to be handled in convert, oracle, fill,
  // expect_same and same.
  int16_t yds_year = kSentinel, yds_day = kSentinel;
  double yds_secs = kSentinelSecs;
  int16_t ymds_year = kSentinel, ymds_month = kSentinel, ymds_day = kSentinel;
  double ymds_secs = kSentinelSecs;
  int16_t hms_year = kSentinel, hms_month = kSentinel, hms_day = kSentinel;
  int16_t hms_hour = kSentinel, hms_minute = kSentinel;
  double hms_secs = kSentinelSecs;
};

Outputs convert(double t) {
  Outputs o;
  unix2yds(t, &o.yds_year, &o.yds_day, &o.yds_secs);
  unix2ymds(t, &o.ymds_year, &o.ymds_month, &o.ymds_day, &o.ymds_secs);
  unix2ymdhms(t, &o.hms_year, &o.hms_month, &o.hms_day, &o.hms_hour, &o.hms_minute, &o.hms_secs);
  return o;
}

// Equality of bits tells -0.0 from 0.0, which == does not, and lets a NaN match an identical NaN.
uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// The oracle: gmtime_r of the input truncated toward zero for the fields,
// fmod for the signed fraction, summed in the documented order. Returns
// false where the year leaves 16 bits (the fill-value case).
bool oracle(double t, Outputs* o) {
  // The comparison is negated so that NaN, for which it is false, is turned away too. The bound
  // keeps the cast below within a 64-bit time_t, where an out-of-range cast would be undefined.
  if (!(std::fabs(t) < 1e18)) return false;  // no time_t, so no breakdown
  // Truncation toward zero picks the second: -1.25 gives -1, which is 23:59:59 on 1969-12-31, and
  // the fraction -0.25 then makes the seconds of day 86398.75.
  const auto whole = static_cast<std::time_t>(std::trunc(t));
  std::tm tm{};
  // Within the bound the year can still overflow the int in tm, as near 1e18 s, and gmtime_r then
  // returns null.
  if (gmtime_r(&whole, &tm) == nullptr) return false;
  const long year = tm.tm_year + 1900L;
  // The check is made on the long, before the casts to int16_t could wrap the year into a
  // plausible one.
  if (year < std::numeric_limits<int16_t>::min() || year > std::numeric_limits<int16_t>::max()) {
    return false;
  }
  // fmod is exact and keeps the sign of t. For -0.0 it gives -0.0, and adding the zero seconds of
  // midnight turns that into +0.0, so the bitwise checks demand +0.0.
  const double f = std::fmod(t, 1.0);
  // The whole seconds are summed first and exactly, leaving one rounding when f is added. Adding f
  // to the hours first could round more than once and change the last bit.
  const double sod = f + ((tm.tm_hour * 3600.0 + tm.tm_min * 60.0) + tm.tm_sec);
  const auto y = static_cast<int16_t>(year);
  o->yds_year = o->ymds_year = o->hms_year = y;
  o->yds_day = static_cast<int16_t>(tm.tm_yday + 1);
  o->ymds_month = o->hms_month = static_cast<int16_t>(tm.tm_mon + 1);
  o->ymds_day = o->hms_day = static_cast<int16_t>(tm.tm_mday);
  o->hms_hour = static_cast<int16_t>(tm.tm_hour);
  o->hms_minute = static_cast<int16_t>(tm.tm_min);
  o->yds_secs = o->ymds_secs = sod;
  // Added to the seconds of the minute alone, not derived from sod, whose larger size may already
  // have rounded away low bits of f.
  o->hms_secs = f + tm.tm_sec;
  return true;
}

Outputs fill() {
  Outputs o;
  o.yds_year = o.yds_day = TIME_UNDEFINED;
  o.ymds_year = o.ymds_month = o.ymds_day = TIME_UNDEFINED;
  o.hms_year = o.hms_month = o.hms_day = o.hms_hour = o.hms_minute = TIME_UNDEFINED;
  o.yds_secs = o.ymds_secs = o.hms_secs = TIME_UNDEFINED;
  return o;
}

// Integers equal, doubles bit for bit.
void expect_same(const Outputs& want, const Outputs& got) {
  EXPECT_EQ(want.yds_year, got.yds_year);
  EXPECT_EQ(want.yds_day, got.yds_day);
  EXPECT_EQ(bits(want.yds_secs), bits(got.yds_secs)) << want.yds_secs << " vs " << got.yds_secs;
  EXPECT_EQ(want.ymds_year, got.ymds_year);
  EXPECT_EQ(want.ymds_month, got.ymds_month);
  EXPECT_EQ(want.ymds_day, got.ymds_day);
  EXPECT_EQ(bits(want.ymds_secs), bits(got.ymds_secs)) << want.ymds_secs << " vs " << got.ymds_secs;
  EXPECT_EQ(want.hms_year, got.hms_year);
  EXPECT_EQ(want.hms_month, got.hms_month);
  EXPECT_EQ(want.hms_day, got.hms_day);
  EXPECT_EQ(want.hms_hour, got.hms_hour);
  EXPECT_EQ(want.hms_minute, got.hms_minute);
  EXPECT_EQ(bits(want.hms_secs), bits(got.hms_secs)) << want.hms_secs << " vs " << got.hms_secs;
}

// A comparison without assertions for the bulk loop, which calls expect_same only after a
// mismatch. Both must cover the same fields, or a difference would go unreported.
bool same(const Outputs& a, const Outputs& b) {
  return a.yds_year == b.yds_year && a.yds_day == b.yds_day &&
         bits(a.yds_secs) == bits(b.yds_secs) && a.ymds_year == b.ymds_year &&
         a.ymds_month == b.ymds_month && a.ymds_day == b.ymds_day &&
         bits(a.ymds_secs) == bits(b.ymds_secs) && a.hms_year == b.hms_year &&
         a.hms_month == b.hms_month && a.hms_day == b.hms_day && a.hms_hour == b.hms_hour &&
         a.hms_minute == b.hms_minute && bits(a.hms_secs) == bits(b.hms_secs);
}

// Unix seconds of the first instant of 32768 and of -32768 (timegm).
double first_second_of(int year) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  // Day 1 must be set, since a zero tm_mday means the last day of the month before. The zero
  // tm_mon is already January.
  tm.tm_mday = 1;
  return static_cast<double>(timegm(&tm));
}

TEST(Unix2Yds, Table) {
  struct Case {
    const char* what;
    double t;
    int16_t year, day;
    double secs;
  };
  // The fractions are binary ones, so exact equality is fair. 951825600.5 is 11016.5 days and half
  // a second after the epoch; 2000 starts at day 10957, so this is day 60 at 43200.5 s.
  constexpr Case kCases[] = {
      {"epoch", 0.0, 1970, 1, 0.0},
      {"last half second of day 1", 86399.5, 1970, 1, 86399.5},
      {"one second before the epoch", -1.0, 1969, 365, 86399.0},
      {"negative fraction stays with the truncated second", -0.25, 1970, 1, -0.25},
      {"1.25 s before the epoch", -1.25, 1969, 365, 86398.75},
      {"leap day 2000", 951825600.5, 2000, 60, 43200.5},
      {"last second of a leap year", 978307199.0, 2000, 366, 86399.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int16_t y = 0, d = 0;
    double s = 0;
    unix2yds(c.t, &y, &d, &s);
    EXPECT_EQ(c.year, y);
    EXPECT_EQ(c.day, d);
    EXPECT_EQ(c.secs, s);
  }
}

TEST(Unix2Ymdhms, LeapDayNoon) {
  int16_t y, mo, d, h, mi;
  double s;
  unix2ymdhms(951825600.5, &y, &mo, &d, &h, &mi, &s);
  EXPECT_EQ(2000, y);
  EXPECT_EQ(2, mo);
  EXPECT_EQ(29, d);
  EXPECT_EQ(12, h);
  EXPECT_EQ(0, mi);
  EXPECT_EQ(0.5, s);
}

// Inputs with no 16-bit breakdown write the fill values to every output;
// their neighbours that have one convert normally.
TEST(UnixToCalendar, FillValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double year_32768 = first_second_of(32768);
  const double year_minus_32768 = first_second_of(-32768);
  struct Case {
    const char* what;
    double t;
    // Set by hand, not by oracle, because oracle would give -32767.0 an ordinary date while the
    // conversions must treat it as the fill value.
    bool filled;
  };
  // The edges follow from truncation: half a second before year -32768 moves up into it, while a
  // whole second before stays in -32769. At the top, half a second before 32768 truncates to the
  // last second of 32767.
  const Case kCases[] = {
      {"TIME_UNDEFINED", -32767.0, true},
      {"quiet NaN", nan, true},
      {"negative NaN", -nan, true},
      {"+infinity", inf, true},
      {"-infinity", -inf, true},
      {"largest double", std::numeric_limits<double>::max(), true},
      {"lowest double", std::numeric_limits<double>::lowest(), true},
      {"1e15 s", 1e15, true},
      {"-1e15 s", -1e15, true},
      {"first second of year 32768", year_32768, true},
      {"last second of year 32767", year_32768 - 1.0, false},
      {"last half second of year 32767", year_32768 - 0.5, false},
      {"first second of year -32768", year_minus_32768, false},
      {"half a second before year -32768 truncates into it", year_minus_32768 - 0.5, false},
      {"a second before year -32768", year_minus_32768 - 1.0, true},
      {"just above TIME_UNDEFINED", -32766.999, false},
      {"just below TIME_UNDEFINED", -32767.5, false},
      {"-0.0", -0.0, false},
      {"smallest negative subnormal", -std::numeric_limits<double>::denorm_min(), false},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      Outputs want;
      if (c.filled) {
        want = fill();
      } else {
        ASSERT_TRUE(oracle(c.t, &want));
      }
      expect_same(want, convert(c.t));
    }
  }
}

// Random doubles with fractions, negative ones included, over years 1..9999
// and over the whole 16-bit year range and past it.
std::vector<double> random_times() {
  std::mt19937_64 rng(19700101);
  const double year1 = first_second_of(1), year10000 = first_second_of(10000);
  std::uniform_real_distribution<double> common_era(year1, year10000);
  // About 38,000 years either side of 1970, so some samples pass each 16-bit limit and expect fill
  // values.
  std::uniform_real_distribution<double> wide(-1.2e12, 1.2e12);
  std::uniform_real_distribution<double> near_epoch(-4e9, 4e9);
  // Inputs between -1 and 0 truncate to second 0 and must give negative seconds on 1970-01-01, a
  // case the wide ranges rarely draw.
  std::uniform_real_distribution<double> tiny(-2.0, 2.0);
  std::vector<double> out;
  for (int i = 0; i < 60000; ++i) {
    out.push_back(common_era(rng));
    out.push_back(wide(rng));
    out.push_back(near_epoch(rng));
  }
  for (int i = 0; i < 2000; ++i) out.push_back(tiny(rng));
  return out;
}

TEST(UnixToCalendar, AgreesWithGmtimeInEveryZone) {
  const std::vector<double> times = random_times();
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    for (double t : times) {
      Outputs want;
      if (!oracle(t, &want)) want = fill();
      const Outputs got = convert(t);
      // The first mismatch is reported field by field and ends the whole test, rather than
      // flooding the log from 182,000 times per zone. Hexfloat prints t exactly, so it can be
      // replayed.
      if (!same(want, got)) {
        SCOPED_TRACE(testing::Message() << "t = " << std::hexfloat << t);
        expect_same(want, got);
        return;
      }
    }
  }
}

TEST(Yd2md, Table) {
  struct Case {
    const char* what;
    int16_t year, doy, month, day;
  };
  // A day outside the year rolls into its neighbour, but yd2md returns no year, so 2001 day 366
  // reads as plain Jan 1. Fill values depend on the rolled year: 32767 day 366 falls in 32768.
  constexpr Case kCases[] = {
      {"day 60 of a leap year is Feb 29", 2000, 60, 2, 29},
      {"day 60 of a common year is Mar 1", 2001, 60, 3, 1},
      {"day 0 is Dec 31", 2001, 0, 12, 31},
      {"day 366 of a common year is Jan 1", 2001, 366, 1, 1},
      {"day 366 of a leap year is Dec 31", 2004, 366, 12, 31},
      {"day 60 of 1900 is Mar 1", 1900, 60, 3, 1},
      {"a year that ends past 16 bits", 32767, 366, TIME_UNDEFINED, TIME_UNDEFINED},
      {"a year that starts before 16 bits", -32768, 0, TIME_UNDEFINED, TIME_UNDEFINED},
      {"the last day of 16-bit years", 32767, 365, 12, 31},
      {"the first day of 16-bit years", -32768, 1, 1, 1},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      int16_t m = kSentinel, d = kSentinel;
      yd2md(c.year, c.doy, &m, &d);
      EXPECT_EQ(c.month, m);
      EXPECT_EQ(c.day, d);
    }
  }
}

// Days around the roll-overs in every year 1..9999 (every day -1..367 in some
// years) and random 16-bit pairs, against timegm then gmtime_r; a result
// year outside 16 bits means fill values.
TEST(Yd2md, AgreesWithGmtimeInEveryZone) {
  struct Sample {
    int16_t year, doy, month, day;
  };
  std::vector<Sample> samples;
  const auto add = [&samples](int16_t year, int16_t doy) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    // The day of year goes in as a day of January, and timegm normalises it: January 60 of 2001
    // becomes Mar 1. Zero, negative and very large days work the same way.
    tm.tm_mday = doy;
    const std::time_t t = timegm(&tm);
    std::tm out{};
    ASSERT_NE(nullptr, gmtime_r(&t, &out));
    // The range test is on the year after rolling, as a random day can move the date by almost 90
    // years.
    const long y = out.tm_year + 1900L;
    if (y < std::numeric_limits<int16_t>::min() || y > std::numeric_limits<int16_t>::max()) {
      samples.push_back({year, doy, TIME_UNDEFINED, TIME_UNDEFINED});
    } else {
      samples.push_back(
          {year, doy, static_cast<int16_t>(out.tm_mon + 1), static_cast<int16_t>(out.tm_mday)});
    }
  };
  // Both sides of the ends of January, February and the year, where an off-by-one or a missed leap
  // day would show.
  constexpr int16_t kDays[] = {-1, 0, 1, 31, 32, 59, 60, 61, 182, 365, 366, 367};
  for (int y = 1; y <= 9999; ++y) {
    const auto year = static_cast<int16_t>(y);
    // 97 shares no factor with 4 or 100, so the 103 years tried in full include both leap and
    // common ones.
    if (y % 97 == 0) {
      for (int16_t d = -1; d <= 367; ++d) add(year, d);
    } else {
      for (int16_t d : kDays) add(year, d);
    }
  }
  std::mt19937_64 rng(366);
  std::uniform_int_distribution<int> field(std::numeric_limits<int16_t>::min(),
                                           std::numeric_limits<int16_t>::max());
  for (int i = 0; i < 50000; ++i) {
    add(static_cast<int16_t>(field(rng)), static_cast<int16_t>(field(rng)));
  }
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    // The expected values were computed once, before TZ was changed, by functions that ignore it.
    // ASSERT stops at the first wrong sample.
    for (const Sample& s : samples) {
      int16_t m = kSentinel, d = kSentinel;
      yd2md(s.year, s.doy, &m, &d);
      ASSERT_EQ(s.month, m) << "year " << s.year << " day " << s.doy;
      ASSERT_EQ(s.day, d) << "year " << s.year << " day " << s.doy;
    }
  }
}

}  // namespace
