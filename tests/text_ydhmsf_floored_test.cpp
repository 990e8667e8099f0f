/*
 * Checks the year, day-of-year and time text whose fraction of a second is cut downward instead of
 * rounded. A table pins the edges, then many varied times are compared with host_text for the same
 * zone letter and buffer size. The _r form is held to the classic call, and the bulk form to a
 * loop over _r. Local results depend on TZ, so a ScopedTz comes before them, and calls that may
 * end the process run in a child.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "child.hpp"
#include "host_text.hpp"
#include "sattime.h"
#include "scan_times.hpp"
#include "scoped_env.hpp"
#include "text.hpp"

using sattime::test::host_text;
using sattime::test::HostForm;
using sattime::test::HostMs;
using sattime::test::jan1;
using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedTz;
using sattime::test::varied_times;

namespace {

std::string floored(double t, char zone) { return unix2ydhmsf(t, zone); }

std::string host_floored(double t, char zone, size_t size = SATTIME_YDHMSF_SIZE) {
  return host_text(t, zone, HostForm::kYearDay, HostMs::kFloored, size);
}

}  // namespace

struct Case {
  const char* what;
  double t;
  const char* want;
};
// The second is taken downward first: -0.25 lies in second -1 with .75 left, hence 23:59:59.750.
// For -1e-300, t - floor(t) rounds to 1.0 in double, yet the milliseconds must stay at 999 and not
// reach 1000. A year has room for four characters, sign included, before the 12 digits that follow
// it.
const Case kCases[] = {
    {"Unix epoch", 0.0, "1970001000000000"},
    {"half second", 1104537600.5, "2005001000000500"},
    {".001 held just below floors to .000", 1104537600.001, "2005001000000000"},
    {"59.9999996 s does not carry", 59.9999996, "1970001000059999"},
    {"just below a year end stays", 1104537599.9999998, "2004366235959999"},
    {"before 1970: second taken downward", -0.25, "1969365235959750"},
    {"a nanosecond before 1970", -1e-9, "1969365235959999"},
    {"far below a millisecond before 1970", -1e-300, "1969365235959999"},
    {"four-character negative year", jan1(-999), "-999001000000000"},
    {"five-character year does not fit", jan1(10000), "Undefined time"},
    {"fill value", -32767.0, "Undefined time"},
    {"NaN", std::nan(""), "Undefined time"},
    {"+infinity", HUGE_VAL, "Undefined time"},
};

// The letter 'G' must ignore TZ, so the wanted texts stay the same under each zone of kZones.
TEST(Unix2Ydhmsf, UtcTableInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      EXPECT_EQ(c.want, floored(c.t, 'G'));
    }
  }
}

TEST(Unix2Ydhmsf, Local) {
  {
    ScopedTz tz("EST5EDT");
    EXPECT_EQ("1969365190000000", floored(0.0, 'L'));
    // 1120219200 is noon UTC on day 182, which is 08:00 in daylight time; .2499997 is cut to 249,
    // where rounding to the microsecond first would give 250.
    EXPECT_EQ("2005182080000249", floored(1120219200.2499997, 'L'));
  }
  ScopedTz tz("Asia/Kolkata");
  EXPECT_EQ("2004366235959999", floored(1104517799.9999998, 'L'));
}

TEST(Unix2Ydhmsf, MatchesHostFormatting) {
  const std::vector<double> times = varied_times(100000, 31);
  for (const double t : times) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << t);
    ASSERT_EQ(host_floored(t, 'G'), floored(t, 'G'));
  }
  const std::vector<double> some(times.begin(), times.begin() + 10000);
  for (const char* zone : {"EST5EDT", "Asia/Kolkata", "Pacific/Apia"}) {
    ScopedTz tz(zone);
    for (const double t : some) {
      SCOPED_TRACE(testing::Message() << zone << " " << std::hexfloat << t);
      ASSERT_EQ(host_floored(t, 'L'), floored(t, 'L'));
    }
  }
}

TEST(Unix2Ydhmsf, FillValueBeforeZone) {
  // The fill value is tested before the zone letter, so 'X' gives text and exit status 0 here.
  // With an ordinary time the same letter ends the process, hence the child.
  const sattime::test::ChildResult r =
      run_in_child([] { std::fputs(unix2ydhmsf(-32767.0, 'X'), stdout); });
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ("Undefined time", r.out);
  EXPECT_EQ("", r.err);
}

TEST(Unix2Ydhmsf, BadZoneStopsWithError) {
  const sattime::test::ChildResult r = run_in_child([] { unix2ydhmsf(0.0, 'X'); });
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("", r.out);
  EXPECT_TRUE(
      std::regex_match(r.err, std::regex("-E- [^\n]+ line [0-9]+: Bad timezone argument passed to "
                                         "ydhmsf\\(\\)\\.\n")))
      << r.err;
}

TEST(Unix2YdhmsfR, AgreesWithClassicAndHost) {
  ScopedTz tz("EST5EDT");
  for (const char sel : {'G', 'L'}) {
    for (const double t : varied_times(20000, 37)) {
      SCOPED_TRACE(testing::Message() << sel << " " << std::hexfloat << t);
      char buf[SATTIME_YDHMSF_SIZE];
      const int rc = unix2ydhmsf_r(t, sel, buf, sizeof buf);
      if (rc == SATTIME_OK) {
        ASSERT_EQ(floored(t, sel), buf);
      } else {
        ASSERT_EQ("Undefined time", floored(t, sel));
        ASSERT_STREQ("", buf);
      }
      // Years of five or more characters fit in 64 bytes, so they are compared as text here; the
      // host side must get the same size.
      char wide[64];
      const std::string want = host_floored(t, sel, sizeof wide);
      if (unix2ydhmsf_r(t, sel, wide, sizeof wide) == SATTIME_OK) {
        ASSERT_EQ(want, wide);
      } else {
        ASSERT_EQ("Undefined time", want);
      }
    }
  }
  char buf[SATTIME_YDHMSF_SIZE];
  // The epoch text has 16 characters and a zero byte, so 17 bytes are just enough; one less fails
  // and leaves an empty string.
  EXPECT_EQ(SATTIME_ESIZE, unix2ydhmsf_r(0.0, 'G', buf, SATTIME_YDHMSF_SIZE - 1));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(SATTIME_OK, unix2ydhmsf_r(0.0, 'G', buf, SATTIME_YDHMSF_SIZE));
  EXPECT_EQ(SATTIME_EBADZONE, unix2ydhmsf_r(0.0, 'X', buf, sizeof buf));
}

TEST(Unix2YdhmsfN, AgreesWithScalarLoop) {
  const std::vector<double> times = varied_times(5000, 41);
  sattime::test::expect_bulk_matches_loop(times, unix2ydhmsf_n, unix2ydhmsf_r, SATTIME_YDHMSF_SIZE,
                                          20, {"UTC", "Asia/Kolkata"});
  // A refused bulk call leaves the block as it was, whereas the _r form empties its buffer.
  char block[SATTIME_YDHMSF_SIZE] = "untouched";
  EXPECT_EQ(SATTIME_ESIZE, unix2ydhmsf_n(1, times.data(), 'G', block, SATTIME_YDHMSF_SIZE - 1));
  EXPECT_EQ(SATTIME_EBADZONE, unix2ydhmsf_n(1, times.data(), 'L' + 1, block, sizeof block));
  EXPECT_STREQ("untouched", block);
  // A count of zero succeeds before the bad letter, the null pointers or the size can matter.
  EXPECT_EQ(SATTIME_OK, unix2ydhmsf_n(0, nullptr, 'X', nullptr, 0));
}

// Sorted scans, forwards and backwards across day, year and leap-day
// boundaries, byte for byte as the _r loop writes them.
TEST(Unix2YdhmsfN, FollowsSortedScans) {
  sattime::test::expect_bulk_matches_loop(sattime::test::scan_times(), unix2ydhmsf_n, unix2ydhmsf_r,
                                          SATTIME_YDHMSF_SIZE, 20, {"UTC", "Asia/Kolkata"});
}
