#include <gtest/gtest.h>

#include "sattime.h"

TEST(Unix2Yds, Table) {
  struct Case { const char* what; double t; int16_t year, day; double secs; };
  constexpr Case kCases[] = {
      {"epoch", 0.0, 1970, 1, 0.0},
      {"last half second of day 1", 86399.5, 1970, 1, 86399.5},
      {"one second before the epoch", -1.0, 1969, 365, 86399.0},
      {"negative fraction stays with the truncated second", -0.25, 1970, 1, -0.25},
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

TEST(Yd2md, LeapAndCommonYears) {
  int16_t m, d;
  yd2md(2000, 60, &m, &d);
  EXPECT_EQ(2, m);
  EXPECT_EQ(29, d);
  yd2md(2001, 60, &m, &d);
  EXPECT_EQ(3, m);
  EXPECT_EQ(1, d);
}
