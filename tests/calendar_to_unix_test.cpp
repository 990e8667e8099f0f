/*
 * Checks the conversions from a year with a day of year, or a year, month and day, plus seconds,
 * to Unix seconds. Two tables carry literal answers; the roll-over, edge and bulk tests take
 * theirs from timegm_plus. Each finite case is repeated for every zone in kZones while a ScopedTz
 * is alive, because the results are UTC and must not move with the local zone. Finite results are
 * compared exactly, so the functions must round as the oracle does: a whole-second midnight first,
 * then a single addition in double.
 */
#include <gtest/gtest.h>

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

// The oracle: glibc's timegm of a UTC midnight, month and day rolled over by
// its own normalisation, with the seconds added afterwards in a double.
double timegm_plus(int year, int month, int day, double secs) {
  // Zeroed hour, minute and second fields make timegm return midnight, a whole number of days from
  // the epoch.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  const std::time_t t = timegm(&tm);
  // Every midnight the 16-bit fields can reach is near 1e12 seconds or less, which a double holds
  // exactly, so only this addition can round.
  return static_cast<double>(t) + secs;
}

// The wanted values are literals that do not pass through timegm_plus, so this table would still
// catch an error shared by the oracle and the functions. Day 60 of 2001, for example, is 978307200
// + 59 * 86400 = 983404800.
struct YdsCase {
  const char* what;
  int16_t year, day;
  double secs, want;
};
constexpr YdsCase kYdsCases[] = {
    {"Unix epoch", 1970, 1, 0.0, 0.0},
    {"TAI93 epoch", 1993, 1, 0.0, 725846400.0},
    {"leap day 2000-02-29", 2000, 60, 0.0, 951782400.0},
    {"day 60 of 2001 is Mar 1", 2001, 60, 0.0, 983404800.0},
    {"day 0 is Dec 31 before", 2001, 0, 0.0, 978220800.0},
    {"day 366 of 2001 is Jan 1 2002", 2001, 366, 0.0, 1009843200.0},
    {"86400 s lands on next midnight", 2001, 1, 86400.0, 978393600.0},
    {"negative seconds", 1970, 1, -0.25, -0.25},
    {"half a second into 2005", 2005, 1, 0.5, 1104537600.5},
};

TEST(Yds2Unix, TableInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const YdsCase& c : kYdsCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      // The two entry points must agree: yds2unix takes values, while yds2unix_ takes the address
      // of each argument.
      EXPECT_EQ(c.want, yds2unix(c.year, c.day, c.secs));
      EXPECT_EQ(c.want, yds2unix_(&c.year, &c.day, &c.secs));
    }
  }
}

TEST(Ymds2Unix, TableInEveryZone) {
  struct Case {
    const char* what;
    int16_t year, month, day;
    double secs, want;
  };
  constexpr Case kCases[] = {
      {"noon and a half second on 2000-02-29", 2000, 2, 29, 43200.5, 951825600.5},
      {"Unix epoch", 1970, 1, 1, 0.0, 0.0},
      {"TAI93 epoch", 1993, 1, 1, 0.0, 725846400.0},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      EXPECT_EQ(c.want, ymds2unix(c.year, c.month, c.day, c.secs));
    }
  }
}

// Each row names the date the out-of-range fields must land on; the oracle
// converts that date.
struct Landing {
  // These are plain ints passed on to timegm_plus, which normalises them, so a row may itself name
  // an out-of-range day such as {1970, 1, -32767}.
  int year, month, day;
};

TEST(Yds2Unix, RollOverLandsOnTheNamedDate) {
  struct Case {
    const char* what;
    int16_t year, day;
    double secs;
    Landing want;
  };
  // Days count from 1, so day 0 is the eve of the year. Day -365 of 2001 lies 365 days before
  // 2000-12-31, which is day 366 of a leap year, and so lands on 2000-01-01. The TIME_UNDEFINED
  // rows require the fill value to be converted like any other number, not refused or passed
  // through.
  constexpr Case kCases[] = {
      {"day 0 is Dec 31 of the year before", 2001, 0, 0.0, {2000, 12, 31}},
      {"day 366 of a common year is Jan 1 next", 2001, 366, 0.0, {2002, 1, 1}},
      {"day 366 of a leap year is Dec 31", 2000, 366, 0.0, {2000, 12, 31}},
      {"day 367 of a leap year is Jan 1 next", 2000, 367, 0.0, {2001, 1, 1}},
      {"day -365 of 2001 is Jan 1 2000", 2001, -365, 0.0, {2000, 1, 1}},
      {"day 60 of 1900 (not leap) is Mar 1", 1900, 60, 0.0, {1900, 3, 1}},
      {"day 0 of year 1 is Dec 31 of year 0", 1, 0, 0.0, {0, 12, 31}},
      {"TIME_UNDEFINED is an ordinary year", TIME_UNDEFINED, 1, 0.0, {-32767, 1, 1}},
      {"TIME_UNDEFINED is an ordinary day", 1970, TIME_UNDEFINED, 0.0, {1970, 1, -32767}},
      {"86400 s lands on the next midnight", 2001, 1, 86400.0, {2001, 1, 1}},
      {"negative seconds fall before midnight", 2001, 1, -0.5, {2001, 1, 1}},
      {"a year of seconds", 2001, 1, 365.0 * 86400.0 + 0.25, {2001, 1, 1}},
      {"seconds far past any day", 1970, 1, 1e12 + 0.5, {1970, 1, 1}},
      {"seconds far before any day", 1970, 1, -1e12 - 0.5, {1970, 1, 1}},
      {"seconds equal to the fill value", 1970, 1, -32767.0, {1970, 1, 1}},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      // The row's seconds go to the oracle too, so a landing names the midnight they are added to,
      // not the day they end in. The 86400 s row therefore lands on January 1, not January 2.
      const double want = timegm_plus(c.want.year, c.want.month, c.want.day, c.secs);
      EXPECT_EQ(want, yds2unix(c.year, c.day, c.secs));
      EXPECT_EQ(want, yds2unix_(&c.year, &c.day, &c.secs));
    }
  }
}

TEST(Ymds2Unix, RollOverLandsOnTheNamedDate) {
  struct Case {
    const char* what;
    int16_t year, month, day;
    double secs;
    Landing want;
  };
  // The month is carried into the year before the day is counted. Month 0 of 2001 is December
  // 2000, and day 0 of that is 2000-11-30.
  constexpr Case kCases[] = {
      {"month 13 is January next", 2000, 13, 1, 0.0, {2001, 1, 1}},
      {"month 0 is December before", 2000, 0, 1, 0.0, {1999, 12, 1}},
      {"month -11 is January of the year before", 2000, -11, 1, 0.0, {1999, 1, 1}},
      {"month -12 is December two years before", 2000, -12, 1, 0.0, {1998, 12, 1}},
      {"month 25 is January two years on", 2000, 25, 1, 0.0, {2002, 1, 1}},
      {"day 0 is the month's eve (leap)", 2000, 3, 0, 0.0, {2000, 2, 29}},
      {"day 0 is the month's eve (common)", 2001, 3, 0, 0.0, {2001, 2, 28}},
      {"Feb 29 of a common year is Mar 1", 2001, 2, 29, 0.0, {2001, 3, 1}},
      {"Jan 32 is Feb 1", 2001, 1, 32, 0.0, {2001, 2, 1}},
      {"day -1 of January is Dec 30", 2001, 1, -1, 0.0, {2000, 12, 30}},
      {"month 0 and day 0 together", 2001, 0, 0, 0.0, {2000, 11, 30}},
      {"seconds past the day", 2000, 2, 29, 2 * 86400.0 + 0.75, {2000, 2, 29}},
      {"negative seconds", 2000, 3, 1, -0.75, {2000, 3, 1}},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      const double want = timegm_plus(c.want.year, c.want.month, c.want.day, c.secs);
      EXPECT_EQ(want, ymds2unix(c.year, c.month, c.day, c.secs));
    }
  }
}

// The corners of the 16-bit fields, each against timegm.
TEST(CalendarToUnix, SixteenBitEdgesInEveryZone) {
  constexpr int16_t kMin = std::numeric_limits<int16_t>::min();
  constexpr int16_t kMax = std::numeric_limits<int16_t>::max();
  struct Case {
    const char* what;
    int16_t year, month, day;
    double secs;
  };
  // The month carry can leave the 16-bit year range: month -32768 of year -32768 is April of year
  // -35499. The sums therefore need a type wider than the fields.
  constexpr Case kCases[] = {
      {"first day of the lowest year", kMin, 1, 1, 0.0},
      {"last second of the highest year", kMax, 12, 31, 86399.0},
      {"lowest year, lowest day", kMin, 1, kMin, 0.0},
      {"lowest year, highest day", kMin, 1, kMax, 0.5},
      {"highest year, lowest day", kMax, 1, kMin, -0.5},
      {"highest year, highest day", kMax, 1, kMax, 86399.75},
      {"lowest year, lowest month, lowest day", kMin, kMin, kMin, 0.0},
      {"lowest year, highest month", kMin, kMax, 1, 0.0},
      {"highest year, lowest month", kMax, kMin, 1, 0.0},
      {"highest year, highest month, highest day", kMax, kMax, kMax, 0.0},
      {"year 0", 0, 1, 1, 0.0},
      {"year -1", -1, 12, 31, 0.0},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      // A day counted from January 1 is a day of the year, even when it is far out of range, so
      // the January rows can also be given to the day-of-year functions.
      if (c.month == 1) {
        const double want = timegm_plus(c.year, 1, c.day, c.secs);
        EXPECT_EQ(want, yds2unix(c.year, c.day, c.secs));
        EXPECT_EQ(want, yds2unix_(&c.year, &c.day, &c.secs));
      }
      EXPECT_EQ(timegm_plus(c.year, c.month, c.day, c.secs),
                ymds2unix(c.year, c.month, c.day, c.secs));
    }
  }
}

// day_of_year selects the function to call. When it is set, month is 1 for the oracle's sake and
// is not passed to yds2unix.
struct Sample {
  bool day_of_year;
  int16_t year, month, day;
  double secs, want;
};

// Dates of every year 1..9999 at the days around each roll-over, and random
// fields over the whole 16-bit range with unbounded seconds, all against
// timegm.
std::vector<Sample> oracle_samples() {
  std::vector<Sample> out;
  // These days straddle the start of the year, the end of January, the end of February and the end
  // of both year lengths.
  constexpr int16_t kDays[] = {-1, 0, 1, 31, 59, 60, 61, 365, 366, 367};
  constexpr int16_t kMonths[] = {0, 1, 2, 3, 12, 13};
  constexpr int16_t kMonthDays[] = {0, 1, 28, 29, 30, 31, 32};
  constexpr double kSecs[] = {0.0, 0.5, 86399.875, 86400.0, -0.125};
  for (int y = 1; y <= 9999; ++y) {
    const auto year = static_cast<int16_t>(y);
    // The seconds rotate with the year instead of multiplying the number of cases: 2000 gets 0.0
    // and 2004 gets -0.125. Each year adds 10 day-of-year and 42 month samples.
    const double secs = kSecs[y % 5];
    for (int16_t d : kDays) out.push_back({true, year, 1, d, secs, timegm_plus(y, 1, d, secs)});
    for (int16_t m : kMonths) {
      for (int16_t d : kMonthDays) {
        out.push_back({false, year, m, d, secs, timegm_plus(y, m, d, secs)});
      }
    }
  }
  // The fixed seed makes a failing sample come back on the next run with the same library.
  std::mt19937_64 rng(20240229);
  std::uniform_int_distribution<int> field(std::numeric_limits<int16_t>::min(),
                                           std::numeric_limits<int16_t>::max());
  // This reaches about 126 years either way, so the seconds usually outweigh a single day by far.
  std::uniform_real_distribution<double> secs(-4e9, 4e9);
  for (int i = 0; i < 50000; ++i) {
    const auto year = static_cast<int16_t>(field(rng));
    const auto month = static_cast<int16_t>(field(rng));
    const auto day = static_cast<int16_t>(field(rng));
    const double s = secs(rng);
    out.push_back({true, year, 1, day, s, timegm_plus(year, 1, day, s)});
    out.push_back({false, year, month, day, s, timegm_plus(year, month, day, s)});
  }
  return out;
}

TEST(CalendarToUnix, AgreesWithTimegmInEveryZone) {
  // The samples and their answers are computed once, before any zone is set, and every zone is
  // then held to the same numbers.
  const std::vector<Sample> samples = oracle_samples();
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    for (const Sample& s : samples) {
      if (s.day_of_year) {
        // ASSERT ends the test at the first mismatch; with over 600000 samples per zone, a
        // systematic error would otherwise flood the log.
        ASSERT_EQ(s.want, yds2unix(s.year, s.day, s.secs))
            << "year " << s.year << " day " << s.day << " secs " << s.secs;
        ASSERT_EQ(s.want, yds2unix_(&s.year, &s.day, &s.secs))
            << "year " << s.year << " day " << s.day << " secs " << s.secs;
      } else {
        ASSERT_EQ(s.want, ymds2unix(s.year, s.month, s.day, s.secs))
            << s.year << "-" << s.month << "-" << s.day << " secs " << s.secs;
      }
    }
  }
}

TEST(CalendarToUnix, NonFiniteSecondsPassThrough) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN compares unequal even to itself, so it needs isnan. The infinities must keep their sign,
  // which they would not survive if the seconds went through an integer.
  EXPECT_TRUE(std::isnan(yds2unix(2000, 1, nan)));
  EXPECT_TRUE(std::isnan(ymds2unix(2000, 1, 1, nan)));
  EXPECT_EQ(inf, yds2unix(2000, 1, inf));
  EXPECT_EQ(-inf, ymds2unix(2000, 1, 1, -inf));
}

}  // namespace
