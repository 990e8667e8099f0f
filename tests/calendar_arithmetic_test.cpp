#include <gtest/gtest.h>

#include "sattime.h"

TEST(Isleap, GregorianRule) {
  EXPECT_EQ(1, isleap(2000));
  EXPECT_EQ(0, isleap(1900));
  EXPECT_EQ(1, isleap(2004));
  EXPECT_EQ(0, isleap(2001));
}

TEST(Jday, KnownDays) {
  EXPECT_EQ(2451545, jday(2000, 1, 1));
  EXPECT_EQ(2436205, jday(1958, 1, 1));
  EXPECT_EQ(2448989, jday(1993, 1, 1));
}

TEST(Jdate, KnownDays) {
  struct Case { const char* what; int32_t julian, year, day; };
  constexpr Case kCases[] = {
      {"CCSDS epoch", 2436205, 1958, 1},
      {"leap day 2000", 2451604, 2000, 60},
      {"day after", 2451605, 2000, 61},
      {"no ten-day jump in 1582", 2299160, 1582, 287},
      {"no ten-day jump in 1582, next", 2299161, 1582, 288},
      {"no year 0", 1721425, -1, 365},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int32_t y = 0, d = 0;
    EXPECT_EQ(0, jdate(c.julian, &y, &d));
    EXPECT_EQ(c.year, y);
    EXPECT_EQ(c.day, d);
  }
}
