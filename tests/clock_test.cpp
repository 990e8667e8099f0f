#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::kZones;
using sattime::test::ScopedTz;

// Offsets read off tzdata for 1970-01-01: the zone's standard time then,
// whatever it is today. Asked zone after zone, so a cached answer would show.
TEST(GmtOffset, StandardOffsetOf1970) {
  struct Case {
    const char* what;
    const char* zone;
    int64_t want;
  };
  constexpr Case kCases[] = {
      {"UTC", "UTC", 0},
      {"five hours west with daylight saving", "EST5EDT", 18000},
      {"one hour east, POSIX rule", "CET-1", -3600},
      {"New York", "America/New_York", 18000},
      {"Moscow was +03 in 1970", "Europe/Moscow", -10800},
      {"Kathmandu was +05:30 until 1986", "Asia/Kathmandu", -19800},
      {"Apia was -11 before 2011", "Pacific/Apia", 39600},
      {"Caracas was -04 in 1970", "America/Caracas", 14400},
      {"London kept +01 as standard time 1968-1971", "Europe/London", -3600},
      {"southern POSIX zone in summer time on Jan 1 still reads standard time",
       "AEST-10AEDT,M10.1.0,M4.1.0/3", -36000},
      {"back to UTC", "UTC", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScopedTz tz(c.zone);
    EXPECT_EQ(c.want, gmt_offset());
  }
}

// The host's own view of 1970-01-01 00:00 UTC (localtime_r's offset east)
// agrees in every zone of the suite, none of which kept summer time then.
TEST(GmtOffset, AgreesWithLocaltimeAtTheEpoch) {
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const std::time_t epoch = 0;
    std::tm local{};
    ASSERT_NE(nullptr, localtime_r(&epoch, &local));
    ASSERT_EQ(0, local.tm_isdst);
    EXPECT_EQ(-static_cast<int64_t>(local.tm_gmtoff), gmt_offset());
  }
}

TEST(Now, WholeSecondsWithinTheHostClock) {
  const std::time_t before = std::time(nullptr);
  const double t = now();
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(t, std::trunc(t));
  EXPECT_LE(static_cast<double>(before), t);
  EXPECT_GE(static_cast<double>(after), t);
}
