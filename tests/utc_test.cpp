// The UTC <-> TAI58 mapping over TAI-UTC steps, on a step table built from
// ERFA's eraDat for every day 1972-2035: each second of the days around
// every step maps to TAI58 and back, consecutive seconds stay one apart, and
// whole-second UTC agrees with the classic TAI58 scale from 1993 on. The day
// and TAI indexes a published table carries give what the search gives.
#include "utc.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "leap.hpp"
#include "sattime.h"

namespace {

using namespace sattime::detail;

// A table with its starts but without the buckets: every lookup searches.
UtcSteps searched(UtcSteps s) {
  index_utc_steps(&s);
  s.indexed = kUtcUnindexed;
  return s;
}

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
  return searched(s);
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
    EXPECT_EQ(static_cast<double>(x),
              unix_to_tai58(static_cast<double>(d * kSecondsPerDay + 43200)));
  }
}

// Steps from 1972-01-01 at the given day gaps, each changing TAI-UTC by the
// given seconds in turn (a negative change removes seconds).
UtcSteps spaced_steps(std::vector<int64_t> gaps, std::vector<int32_t> changes) {
  UtcSteps s{};
  s.day[0] = days_from_civil(1972, 1, 1);
  s.tai_utc[0] = 10;
  s.count = 1;
  for (size_t k = 0; k < gaps.size(); ++k) {
    s.day[s.count] = s.day[s.count - 1] + gaps[k];
    s.tai_utc[s.count] = s.tai_utc[s.count - 1] + changes[k % changes.size()];
    ++s.count;
  }
  return searched(s);
}

TEST(Utc, IndexedTablesAgreeWithTheSearch) {
  struct Case {
    const char* name;
    UtcSteps steps;
  };
  std::vector<Case> cases = {
      {"ERFA 1972-2035", erfa_steps()},
      // Steps closer than one bucket, so a lookup moves on by several.
      {"every 20 days", spaced_steps(std::vector<int64_t>(100, 20), {1, 1, -1})},
      // Steps past the buckets' reach (2061 for days, 2108 for TAI).
      {"into the 2200s", spaced_steps(std::vector<int64_t>(30, 3000), {1, 2})},
      {"one step", spaced_steps({}, {1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UtcSteps& plain = c.steps;
    UtcSteps indexed = plain;
    index_utc_steps(&indexed);
    ASSERT_NE(indexed.indexed, kUtcUnindexed);
    const int64_t last_day = plain.day[plain.count - 1];
    for (int64_t day = plain.day[0] - 400; day < last_day + 400; ++day) {
      ASSERT_EQ(utc_step_on_day(indexed, day), utc_step_on_day(plain, day)) << day;
      ASSERT_EQ(utc_day_length(indexed, day), utc_day_length(plain, day)) << day;
    }
    // Every step's start and the seconds around it, and the middle of every day.
    std::vector<int64_t> xs;
    for (int32_t i = 0; i < plain.count; ++i) {
      for (int64_t d = -3; d <= 3; ++d) xs.push_back(utc_step_start(plain, i) + d);
    }
    for (int64_t day = plain.day[0] - 2; day < last_day + 2; ++day) {
      xs.push_back(kTai58DayZero + day * kSecondsPerDay + 43200);
    }
    for (const int64_t x : xs) {
      int64_t day_a = 0, sod_a = 0, day_b = 0, sod_b = 0;
      const bool a = tai58_to_utc(indexed, x, &day_a, &sod_a);
      ASSERT_EQ(a, tai58_to_utc(plain, x, &day_b, &sod_b)) << x;
      if (a) {
        ASSERT_EQ(day_a, day_b) << x;
        ASSERT_EQ(sod_a, sod_b) << x;
      }
      ASSERT_EQ(UtcCursor(indexed).find_tai58(x), UtcCursor(plain).find_tai58(x)) << x;
    }
  }
}

// One cursor kept across lookups (as the bulk forms keep it) answers what a
// fresh one answers, over sorted and shuffled days and seconds, on indexed
// and plain tables with inserted and removed seconds.
TEST(Utc, AKeptCursorAgreesWithFreshOnes) {
  for (UtcSteps s : {erfa_steps(), spaced_steps(std::vector<int64_t>(100, 20), {1, 1, -1})}) {
    for (const bool index : {false, true}) {
      SCOPED_TRACE(index);
      if (index) index_utc_steps(&s);
      const int64_t first = s.day[0] - 30, last = s.day[s.count - 1] + 30;
      std::vector<int64_t> days;
      for (int64_t d = first; d <= last; ++d) days.push_back(d);
      std::vector<int64_t> xs;
      for (int64_t d = first; d <= last; ++d) {
        const int64_t midnight = kTai58DayZero + d * kSecondsPerDay + 10;
        for (const int64_t o : {-2, -1, 0, 1, 43200, 86398}) xs.push_back(midnight + o);
      }
      for (const bool shuffle : {false, true}) {
        if (shuffle) {
          std::mt19937_64 rng(7);
          std::shuffle(days.begin(), days.end(), rng);
          std::shuffle(xs.begin(), xs.end(), rng);
        }
        UtcCursor kept(s);
        for (const int64_t d : days) {
          ASSERT_EQ(kept.step_on_day(d), UtcCursor(s).step_on_day(d)) << d;
          ASSERT_EQ(kept.day_length(d), UtcCursor(s).day_length(d)) << d;
          int64_t a = 0, b = 0;
          ASSERT_EQ(kept.to_tai58(d, 3600, &a), UtcCursor(s).to_tai58(d, 3600, &b)) << d;
          ASSERT_EQ(a, b) << d;
        }
        for (const int64_t x : xs) {
          int64_t day_a = 0, sod_a = 0, day_b = 0, sod_b = 0;
          const bool ok = kept.to_utc(x, &day_a, &sod_a);
          ASSERT_EQ(ok, UtcCursor(s).to_utc(x, &day_b, &sod_b)) << x;
          ASSERT_EQ(day_a, day_b) << x;
          ASSERT_EQ(sod_a, sod_b) << x;
        }
      }
    }
  }
}

TEST(Utc, StartsThatFallBackLeaveTheTableUnindexed) {
  UtcSteps s = spaced_steps({100, 1}, {1, -90000});  // the second start lies before the first
  index_utc_steps(&s);
  EXPECT_EQ(s.indexed, kUtcUnindexed);
  UtcSteps late{};
  late.count = 1;
  late.day[0] = days_from_civil(1973, 1, 1);
  late.tai_utc[0] = 11;
  index_utc_steps(&late);
  EXPECT_EQ(late.indexed, kUtcUnindexed);
  // Neither is searched wrongly: the starts are there all the same.
  for (const UtcSteps& t : {s, late}) {
    int64_t x = 0, day = 0, sod = 0;
    ASSERT_TRUE(utc_to_tai58(t, t.day[0] + 1, 5, &x));
    ASSERT_TRUE(tai58_to_utc(t, x, &day, &sod));
    EXPECT_EQ(day, t.day[0] + 1);
    EXPECT_EQ(sod, 5);
  }
}

}  // namespace
