// The UTC <-> TAI58 mapping over TAI-UTC steps, on a step table built from
// ERFA's eraDat for every day 1972-2035: each second of the days around
// every step maps to TAI58 and back, consecutive seconds stay one apart, and
// whole-second UTC agrees with the classic TAI58 scale from 1993 on.
#include <erfa.h>
#include <gtest/gtest.h>

#include "sattime.h"
#include "utc.hpp"

namespace {

using namespace sattime::detail;

// TAI-UTC on each UTC day 1972-01-01..2035-12-31 from ERFA, as steps.
UtcSteps erfa_steps() {
  UtcSteps s{};
  for (int64_t day = days_from_civil(1972, 1, 1); day <= days_from_civil(2035, 12, 31); ++day) {
    const CivilDate c = civil_from_days(day);
    double dat = 0.0;
    EXPECT_GE(eraDat(static_cast<int>(c.year), c.month, c.day, 0.0, &dat), 0);
    const auto tai_utc = static_cast<int32_t>(dat);
    if (s.count == 0 || s.tai_utc[s.count - 1] != tai_utc) {
      s.day[s.count] = day;
      s.tai_utc[s.count] = tai_utc;
      ++s.count;
    }
  }
  return s;
}

TEST(Utc, EveryStepBothWays) {
  const UtcSteps s = erfa_steps();
  ASSERT_EQ(s.count, 28);
  EXPECT_EQ(s.day[0], days_from_civil(1972, 1, 1));
  EXPECT_EQ(s.tai_utc[0], 10);
  int64_t tai58 = 0;
  EXPECT_FALSE(utc_to_tai58(s, s.day[0] - 1, 86399, &tai58));
  for (int32_t i = 1; i < s.count; ++i) {
    SCOPED_TRACE(i);
    const int64_t eve = s.day[i] - 1;
    ASSERT_EQ(utc_day_length(s, eve), 86401);
    ASSERT_EQ(utc_day_length(s, s.day[i]), 86400);
    int64_t prev = 0;
    ASSERT_TRUE(utc_to_tai58(s, eve, 86390, &prev));
    for (int64_t n = 0; n < 20; ++n) {  // 23:59:50 of the eve .. 00:00:08 after
      const int64_t day = n < 11 ? eve : s.day[i];
      const int64_t sod = n < 11 ? 86390 + n : n - 11;
      int64_t x = 0, back_day = 0, back_sod = 0;
      ASSERT_TRUE(utc_to_tai58(s, day, sod, &x));
      if (n > 0) {
        EXPECT_EQ(x, prev + 1);
      }
      prev = x;
      ASSERT_TRUE(tai58_to_utc(s, x, &back_day, &back_sod));
      EXPECT_EQ(back_day, day);
      EXPECT_EQ(back_sod, sod);
    }
  }
  int64_t day = 0, sod = 0;
  EXPECT_FALSE(tai58_to_utc(s, kTai58DayZero + s.day[0] * kSecondsPerDay + 9, &day, &sod));
  EXPECT_TRUE(tai58_to_utc(s, kTai58DayZero + s.day[0] * kSecondsPerDay + 10, &day, &sod));
  EXPECT_EQ(day, s.day[0]);
  EXPECT_EQ(sod, 0);
}

TEST(Utc, AgreesWithClassicTai58From1993) {
  const UtcSteps s = erfa_steps();
  for (int64_t d = days_from_civil(1993, 1, 1); d < days_from_civil(2030, 1, 1); d += 7) {
    int64_t x = 0;
    ASSERT_TRUE(utc_to_tai58(s, d, 43200, &x));
    EXPECT_EQ(static_cast<double>(x), unix_to_tai58(static_cast<double>(d * kSecondsPerDay + 43200)));
  }
}

}  // namespace
