#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "civil.hpp"
#include "sattime.h"

namespace {

constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();

// ERFA's Julian day number (the Julian date at noon) of a proleptic
// Gregorian date with astronomical year numbering.
int64_t erfa_jdn(int year, int month, int day) {
  double djm0 = 0, djm = 0;
  EXPECT_EQ(0, eraCal2jd(year, month, day, &djm0, &djm)) << year << "-" << month << "-" << day;
  return static_cast<int64_t>(djm0 + djm + 0.5);
}

struct ErfaDate {
  int year, month, day;
};

ErfaDate erfa_date(int64_t jdn) {
  ErfaDate d{};
  double fd = 0;
  EXPECT_EQ(0, eraJd2cal(static_cast<double>(jdn), 0.0, &d.year, &d.month, &d.day, &fd)) << jdn;
  return d;
}

// Whether February 29 of the year exists, as glibc's calendar sees it.
bool has_feb_29(int year) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = 1;
  tm.tm_mday = 29;
  const std::time_t t = timegm(&tm);
  std::tm out{};
  gmtime_r(&t, &out);
  return out.tm_mon == 1;
}

TEST(Isleap, Table) {
  struct Case {
    const char* what;
    int32_t year, want;
  };
  constexpr Case kCases[] = {
      {"divisible by 400", 2000, 1},
      {"century", 1900, 0},
      {"divisible by 4", 2004, 1},
      {"common", 2001, 0},
      {"year 0 (400 divides it)", 0, 1},
      {"-4", -4, 1},
      {"-100", -100, 0},
      {"-400", -400, 1},
      {"-1", -1, 0},
      {"lowest 32-bit year (4 divides, 100 does not)", kI32Min, 1},
      {"highest 32-bit year (odd)", kI32Max, 0},
      {"highest multiple of 400 in 32 bits", 2147483600, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, isleap(c.year));
  }
}

TEST(Isleap, AgreesWithGlibcFebruary29) {
  for (int y = -20000; y <= 20000; ++y) {
    ASSERT_EQ(has_feb_29(y) ? 1 : 0, isleap(y)) << "year " << y;
  }
}

// The month tables every family shares, against glibc's day of year of each
// month's first day in a common and a leap year.
TEST(MonthTables, AgreeWithGmtime) {
  for (const int year : {2001, 2000}) {
    SCOPED_TRACE(year);
    const int leap = isleap(year);
    for (int m = 0; m < 12; ++m) {
      SCOPED_TRACE(m + 1);
      std::tm tm{};
      tm.tm_year = year - 1900;
      tm.tm_mon = m;
      tm.tm_mday = 1;
      const std::time_t first = timegm(&tm);
      std::tm out{};
      ASSERT_NE(nullptr, gmtime_r(&first, &out));
      EXPECT_EQ(out.tm_yday, sattime::detail::kStartOfMonth[leap][m]);
      tm = std::tm{};
      tm.tm_year = year - 1900;
      tm.tm_mon = m + 1;
      tm.tm_mday = 0;  // the month's last day
      const std::time_t last = timegm(&tm);
      ASSERT_NE(nullptr, gmtime_r(&last, &out));
      EXPECT_EQ(out.tm_mday, sattime::detail::kDaysInMonth[leap][m]);
    }
  }
}

TEST(Jday, Table) {
  struct Case {
    const char* what;
    int16_t year, month, day;
    int32_t want;
  };
  constexpr Case kCases[] = {
      {"J2000 day", 2000, 1, 1, 2451545},
      {"CCSDS epoch", 1958, 1, 1, 2436205},
      {"TAI93 epoch", 1993, 1, 1, 2448989},
      {"first day it agrees", 1900, 3, 1, 2415080},
      {"last day it agrees", 2100, 2, 28, 2488128},
      {"1900-02-28 is one short of the true 2415079", 1900, 2, 28, 2415078},
      {"2100-03-01 is one past the true 2488129", 2100, 3, 1, 2488130},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, jday(c.year, c.month, c.day));
  }
}

TEST(Jday, AgreesWithErfaFrom1900March1To2100February28) {
  const int64_t first = erfa_jdn(1900, 3, 1), last = erfa_jdn(2100, 2, 28);
  for (int64_t j = first; j <= last; ++j) {
    const ErfaDate d = erfa_date(j);
    ASSERT_EQ(j, jday(static_cast<int16_t>(d.year), static_cast<int16_t>(d.month),
                      static_cast<int16_t>(d.day)))
        << d.year << "-" << d.month << "-" << d.day;
  }
}

// Outside its span the formula misses the century years that are not leap:
// it runs ahead by one day for each 100th year not divisible by 400 since
// the one it is anchored to, counted in years that start in March.
TEST(Jday, MissesOnlyTheCenturyDaysOutsideItsSpan) {
  const auto floor_div = [](int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
  for (int64_t j = erfa_jdn(1, 1, 1), last = erfa_jdn(9999, 12, 31); j <= last; ++j) {
    const ErfaDate d = erfa_date(j);
    const int64_t march_year = d.year - (d.month <= 2 ? 1 : 0);
    const int64_t miss = floor_div(march_year, 100) - floor_div(march_year, 400) - 15;
    ASSERT_EQ(j + miss, jday(static_cast<int16_t>(d.year), static_cast<int16_t>(d.month),
                             static_cast<int16_t>(d.day)))
        << d.year << "-" << d.month << "-" << d.day;
  }
}

// The 16-bit corners, against the documented formula evaluated in 64 bits:
// no term overflows 32 bits.
TEST(Jday, SixteenBitCornersDoNotOverflow) {
  constexpr int16_t kMin = std::numeric_limits<int16_t>::min();
  constexpr int16_t kMax = std::numeric_limits<int16_t>::max();
  const auto formula = [](int64_t y, int64_t m, int64_t d) {
    return 367 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + d + 1721014;
  };
  for (const int16_t y : {kMin, int16_t{-1}, int16_t{0}, kMax}) {
    for (const int16_t m : {kMin, int16_t{-9}, int16_t{1}, int16_t{12}, kMax}) {
      for (const int16_t d : {kMin, int16_t{1}, kMax}) {
        SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
        EXPECT_EQ(formula(y, m, d), jday(y, m, d));
      }
    }
  }
}

TEST(Jdate, Table) {
  struct Case {
    const char* what;
    int32_t julian, year, day;
  };
  const Case kCases[] = {
      {"CCSDS epoch", 2436205, 1958, 1},
      {"leap day 2000", 2451604, 2000, 60},
      {"day after", 2451605, 2000, 61},
      {"no ten-day jump in 1582", 2299160, 1582, 287},
      {"no ten-day jump in 1582, next", 2299161, 1582, 288},
      {"no year 0", 1721425, -1, 365},
      {"year 1 begins", 1721426, 1, 1},
      {"jday's 2100-03-01 is really March 2", jday(2100, 3, 1), 2100, 61},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int32_t y = 0, d = 0;
    EXPECT_EQ(0, jdate(c.julian, &y, &d));
    EXPECT_EQ(c.year, y);
    EXPECT_EQ(c.day, d);
  }
}

// Year and day of year as ERFA has them, the day of year from the day
// numbers of the date and of January 1.
void expect_erfa_date(int64_t j) {
  const ErfaDate e = erfa_date(j);
  const int64_t doy = j - erfa_jdn(e.year, 1, 1) + 1;
  int32_t y = 0, d = 0;
  ASSERT_EQ(0, jdate(static_cast<int32_t>(j), &y, &d));
  ASSERT_EQ(e.year, y) << "julian " << j;
  ASSERT_EQ(doy, d) << "julian " << j;
}

TEST(Jdate, AgreesWithErfaForEveryDayOfYears1To9999) {
  for (int64_t j = erfa_jdn(1, 1, 1), last = erfa_jdn(9999, 12, 31); j <= last; ++j) {
    expect_erfa_date(j);
    if (HasFatalFailure()) return;
  }
}

TEST(Jdate, AgreesWithErfaBeyondYear9999) {
  for (int64_t j = erfa_jdn(10000, 1, 1); j <= 1000000000; j += 7919) {
    expect_erfa_date(j);
    if (HasFatalFailure()) return;
  }
}

// Before year 1 the year written skips 0 and the leap rule is applied to
// that written year: the months before the date count as in a year of the
// same leap status (ERFA's Feb 29 of a year written as common is day 60).
TEST(Jdate, BeforeYear1FollowsTheWrittenYearsLeapRule) {
  for (int64_t j = 0; j < erfa_jdn(1, 1, 1); ++j) {
    const ErfaDate e = erfa_date(j);
    const int written = e.year - 1;
    const int model = isleap(written) ? 2000 : 2001;
    const int64_t doy = erfa_jdn(model, e.month, 1) - erfa_jdn(model, 1, 1) + e.day;
    int32_t y = 0, d = 0;
    ASSERT_EQ(0, jdate(static_cast<int32_t>(j), &y, &d));
    ASSERT_EQ(written, y) << "julian " << j;
    ASSERT_EQ(doy, d) << "julian " << j;
  }
}

// Past ERFA's range the days still follow one another: the next day number
// is the next day of the year, or day 1 of the next year.
TEST(Jdate, ConsecutiveDaysUpToTheLargest32BitNumber) {
  const auto check_step = [](int32_t j) {
    int32_t y0 = 0, d0 = 0, y1 = 0, d1 = 0;
    jdate(j, &y0, &d0);
    jdate(j + 1, &y1, &d1);
    const bool next_day = y1 == y0 && d1 == d0 + 1;
    const bool next_year = y1 == y0 + 1 && d1 == 1 && d0 == 365 + isleap(y0);
    ASSERT_TRUE(next_day || next_year)
        << "julian " << j << ": " << y0 << "/" << d0 << " then " << y1 << "/" << d1;
  };
  for (int64_t j = 1000000000; j < kI32Max; j += 4999) {
    check_step(static_cast<int32_t>(j));
    if (HasFatalFailure()) return;
  }
  check_step(kI32Max - 1);
}

// Day numbers before 0 give no meaningful date, but every 32-bit input is
// defined behaviour (the sanitizer build runs this) and returns 0.
TEST(Jdate, EveryThirtyTwoBitInputReturnsZero) {
  for (const int32_t j : {kI32Min, kI32Min + 1, -1, 0, 1, kI32Max - 1, kI32Max}) {
    SCOPED_TRACE(j);
    int32_t y = 0, d = 0;
    EXPECT_EQ(0, jdate(j, &y, &d));
  }
  for (int64_t j = kI32Min; j <= kI32Max; j += 65521) {
    int32_t y = 0, d = 0;
    ASSERT_EQ(0, jdate(static_cast<int32_t>(j), &y, &d)) << "julian " << j;
  }
}

// ---- The calendar core under the conversions: its fast and wide forms agree
// on both sides of every border between them, and the UTC breakdown agrees
// with glibc's gmtime_r.

namespace civil = sattime::detail;

void expect_civil_round_trip(int64_t z) {
  const civil::CivilDate fast = civil::civil_from_days(z);
  const civil::CivilDate wide = civil::civil_from_days_wide(z);
  ASSERT_EQ(wide.year, fast.year) << "day " << z;
  ASSERT_EQ(wide.month, fast.month) << "day " << z;
  ASSERT_EQ(wide.day, fast.day) << "day " << z;
  ASSERT_EQ(z, civil::days_from_civil(fast.year, fast.month, fast.day)) << "day " << z;
  ASSERT_EQ(z, civil::days_from_civil_wide(fast.year, fast.month, fast.day)) << "day " << z;
}

TEST(CivilCore, FastAndWideFormsAgreeAcrossTheirBorders) {
  for (const int64_t centre : {-civil::kFastDayLimit, int64_t{0}, civil::kFastDayLimit,
                               civil::days_from_civil_wide(-civil::kFastYearLimit, 1, 1),
                               civil::days_from_civil_wide(civil::kFastYearLimit, 1, 1)}) {
    for (int64_t z = centre - 800; z <= centre + 800; ++z) {
      expect_civil_round_trip(z);
      if (HasFatalFailure()) return;
    }
  }
  for (int64_t z = -(int64_t{1} << 40); z < (int64_t{1} << 40); z += 10000019) {
    expect_civil_round_trip(z);
    if (HasFatalFailure()) return;
  }
}

void expect_utc_fields_match_gmtime(int64_t secs) {
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  ASSERT_NE(nullptr, gmtime_r(&t, &tm)) << secs;
  const civil::BrokenDownTime f = civil::utc_fields(secs);
  ASSERT_EQ(int64_t{tm.tm_year} + 1900, f.year) << secs;
  ASSERT_EQ(tm.tm_mon + 1, f.month) << secs;
  ASSERT_EQ(tm.tm_mday, f.mday) << secs;
  ASSERT_EQ(tm.tm_yday + 1, f.yday) << secs;
  ASSERT_EQ(tm.tm_hour, f.hour) << secs;
  ASSERT_EQ(tm.tm_min, f.minute) << secs;
  ASSERT_EQ(tm.tm_sec, f.second) << secs;
  ASSERT_EQ(0, f.gmtoff) << secs;
}

TEST(CivilCore, UtcFieldsAgreeWithGmtime) {
  constexpr int64_t kBorder = civil::kFastSecondsLimit;
  for (const int64_t centre : {-kBorder, int64_t{0}, kBorder}) {
    for (int64_t s = centre - 3 * civil::kSecondsPerDay; s <= centre + 3 * civil::kSecondsPerDay;
         s += 997) {
      expect_utc_fields_match_gmtime(s);
      if (HasFatalFailure()) return;
    }
    for (int64_t s = centre - 100; s <= centre + 100; ++s) {
      expect_utc_fields_match_gmtime(s);
      if (HasFatalFailure()) return;
    }
  }
  // gmtime_r reaches years within int: about 6.7e16 seconds either way.
  constexpr int64_t kFar = int64_t{1} << 55;
  for (int64_t s = -kFar; s < kFar; s += kFar / 50000 + 7) {
    expect_utc_fields_match_gmtime(s);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
