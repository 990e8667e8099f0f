#include <cmath>

#include <gtest/gtest.h>

#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::ScopedTz;

TEST(GmtOffset, StandardOffsetOf1970) {
  struct Case { const char* zone; int64_t want; };
  constexpr Case kCases[] = {
      {"UTC", 0}, {"EST5EDT", 18000}, {"CET-1", -3600}, {"America/New_York", 18000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zone);
    ScopedTz tz(c.zone);
    EXPECT_EQ(c.want, gmt_offset());
  }
}

TEST(Now, WholeSecondsNearTheHostClock) {
  const double t = now();
  EXPECT_EQ(t, std::trunc(t));
  EXPECT_NEAR(static_cast<double>(std::time(nullptr)), t, 2.0);
}
