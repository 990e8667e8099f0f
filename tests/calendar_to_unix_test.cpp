#include <gtest/gtest.h>

#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::kZones;
using sattime::test::ScopedTz;

struct YdsCase { const char* what; int16_t year, day; double secs, want; };
constexpr YdsCase kYdsCases[] = {
    {"Unix epoch", 1970, 1, 0.0, 0.0},
    {"TAI93 epoch", 1993, 1, 0.0, 725846400.0},
    {"leap day 2000-02-29", 2000, 60, 0.0, 951782400.0},
    {"day 60 of 2001 is Mar 1", 2001, 60, 0.0, 983404800.0},
    {"day 0 is Dec 31 before", 2001, 0, 0.0, 978220800.0},
    {"day 366 of 2001 is Jan 1 2002", 2001, 366, 0.0, 1009843200.0},
    {"86400 s lands on next midnight", 2001, 1, 86400.0, 978393600.0},
    {"negative seconds", 1970, 1, -0.25, -0.25},
};

TEST(Yds2Unix, TableInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const YdsCase& c : kYdsCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      EXPECT_EQ(c.want, yds2unix(c.year, c.day, c.secs));
      EXPECT_EQ(c.want, yds2unix_(&c.year, &c.day, &c.secs));
    }
  }
}

TEST(Ymds2Unix, Table) {
  EXPECT_EQ(951825600.5, ymds2unix(2000, 2, 29, 43200.5));
  EXPECT_EQ(ymds2unix(2001, 1, 1, 0.0), ymds2unix(2000, 13, 1, 0.0));
  EXPECT_EQ(ymds2unix(1999, 12, 1, 0.0), ymds2unix(2000, 0, 1, 0.0));
}
