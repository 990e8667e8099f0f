/*
 * Checks the year, day-of-year and time text whose fraction is rounded, so that a time just short
 * of a full second can carry through minute, day and year. The classic call is tested first, by
 * tables and against host_text, and then serves as the measure for get_time and the _r form; the
 * bulk form is compared with a loop over _r. A ScopedTz sets TZ before local results are asked
 * for. Bad zone letters end the process in the classic call, so those cases run in a child and are
 * judged by exit status and output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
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

// Copies the text out of the formatter's own buffer, so the next call cannot change a result still
// being compared.
std::string yd(double t, char zone) { return ydhmsf(t, zone); }

// With the default size a text too long for the classic buffer becomes "Undefined time" on the
// host side too; the _r test passes a wider size to compare longer years.
std::string host_yd(double t, char zone, size_t size = SATTIME_YDHMSF_SIZE) {
  return host_text(t, zone, HostForm::kYearDay, HostMs::kRounded, size);
}

}  // namespace

// ---- ydhmsf -------------------------------------------------------------

struct YdCase {
  const char* what;
  double t;
  const char* want;
};
// The wanted texts follow from rounding to the microsecond and then cutting to milliseconds.
// 59.9999996 s is 59999999.6 microseconds, which rounds to 60000000 and carries to 00:01:00.000;
// 59.9999994 s rounds to 59999999 and stays at 59.999. Rounding straight to milliseconds would
// carry both. Years are not padded: year -1 gives "-1" followed by the 12 digits of day and time.
const YdCase kYdCases[] = {
    {"Unix epoch", 0.0, "1970001000000000"},
    {"half second", 1104537600.5, "2005001000000500"},
    {".001 held just below", 1104537600.001, "2005001000000001"},
    {"carry at 59.9999996 s", 59.9999996, "1970001000100000"},
    {"no carry at 59.9999994 s", 59.9999994, "1970001000059999"},
    {"carry through year end", 1104537599.9999998, "2005001000000000"},
    {"carry into the leap day", 951782399.9999999, "2000060000000000"},
    {"last day of a leap year", 978307199.5, "2000366235959500"},
    {"before 1970: second taken downward", -0.25, "1969365235959750"},
    {"a microsecond before 1970", -1e-6, "1969365235959999"},
    {"three-digit year", jan1(999), "999001000000000"},
    {"year before 1", jan1(-1), "-1001000000000"},
    {"four-character negative year", jan1(-999) + 0.5, "-999001000000500"},
    {"five-character year does not fit", jan1(10000), "Undefined time"},
    {"five-character negative year does not fit", jan1(-1000), "Undefined time"},
    {"fill value", -32767.0, "Undefined time"},
    {"NaN", std::nan(""), "Undefined time"},
    {"+infinity", HUGE_VAL, "Undefined time"},
    {"-infinity", -HUGE_VAL, "Undefined time"},
};

TEST(Ydhmsf, UtcTableInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const YdCase& c : kYdCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      EXPECT_EQ(c.want, yd(c.t, 'G'));
    }
  }
}

struct LocalCase {
  const char* what;
  const char* zone;
  double t;
  const char* want;
};
// The last case is 0.2 microseconds short of local midnight, 19800 seconds ahead of UTC, so the
// carry must reach the local year and day and not just the seconds.
constexpr LocalCase kLocalCases[] = {
    {"five hours west", "EST5EDT", 0.0, "1969365190000000"},
    {"daylight saving", "EST5EDT", 1120219200.25, "2005182080000250"},
    {"five and a half east", "Asia/Kolkata", 0.0, "1970001053000000"},
    {"carry into local midnight", "Asia/Kolkata", 1104517799.9999998, "2005001000000000"},
};

TEST(Ydhmsf, LocalTable) {
  for (const LocalCase& c : kLocalCases) {
    SCOPED_TRACE(c.what);
    ScopedTz tz(c.zone);
    EXPECT_EQ(c.want, yd(c.t, 'L'));
  }
}

TEST(Ydhmsf, MatchesHostFormatting) {
  const std::vector<double> times = varied_times(100000, 21);
  for (const double t : times) {
    // Hexfloat shows the exact double, so a failing time can be repeated bit for bit.
    SCOPED_TRACE(testing::Message() << std::hexfloat << t);
    ASSERT_EQ(host_yd(t, 'G'), yd(t, 'G'));
  }
  std::vector<const char*> zones(std::begin(kZones), std::end(kZones));
  zones.push_back("Asia/Kolkata");
  const std::vector<double> some(times.begin(), times.begin() + 10000);
  for (const char* zone : zones) {
    ScopedTz tz(zone);
    for (const double t : some) {
      SCOPED_TRACE(testing::Message() << zone << " " << std::hexfloat << t);
      ASSERT_EQ(host_yd(t, 'L'), yd(t, 'L'));
    }
  }
}

TEST(Ydhmsf, FillValueBeforeZone) {
  for (const char sel : {'G', 'L', 'X', '\0'}) {
    // The letter is shown as its character code, since '\0' could not be read in the trace.
    SCOPED_TRACE(std::string("zone letter ") + std::to_string(sel));
    const sattime::test::ChildResult r =
        run_in_child([sel] { std::fputs(ydhmsf(-32767.0, sel), stdout); });
    EXPECT_EQ(0, r.exit_status);
    EXPECT_EQ("Undefined time", r.out);
    EXPECT_EQ("", r.err);
  }
}

TEST(Ydhmsf, BadZoneStops) {
  for (const char sel : {'X', 'g', '\0'}) {
    SCOPED_TRACE(std::string("zone letter ") + std::to_string(sel));
    // Letters are case-sensitive, so 'g' is refused like 'X'. The message is marked -W-, but the
    // process still ends with status 1.
    const sattime::test::ChildResult r = run_in_child([sel] { ydhmsf(0.0, sel); });
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("-W- [^\n]+ line [0-9]+: Bad timezone argument passed to "
                          "ydhmsf\\(\\)\\.\n")))
        << r.err;
  }
}

TEST(Ydhmsf, BufferPerThreadAndPerFormatter) {
  // This pointer is kept across 1000 calls in another thread and one call of each of two other
  // formatters here. The last check reads it again: a buffer shared with any of them would now
  // hold a 2005 text instead of the epoch.
  const char* mine = ydhmsf(0.0, 'G');
  const char* theirs = nullptr;
  std::thread other([&theirs] {
    for (int i = 0; i < 1000; ++i) theirs = ydhmsf(1104537600.5 + i, 'G');
  });
  other.join();
  EXPECT_NE(mine, theirs);
  const char* floored = unix2ydhmsf(1104537600.5, 'G');
  const char* iso = unix2isodate(1104537600.5, 'G');
  EXPECT_NE(mine, floored);
  EXPECT_NE(mine, iso);
  EXPECT_STREQ("1970001000000000", mine);
}

// ---- get_time -----------------------------------------------------------

TEST(GetTime, CurrentUtcTimeInSeventeenBytes) {
  for (const char* zone : {"UTC", "EST5EDT", "Asia/Kolkata"}) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    char buf[32];
    // The text takes 16 characters and a zero byte, so the '#' bytes from index 17 on must
    // survive. The clock gives whole seconds, hence the three final zeros, and the second may
    // change during the call, so the text of either reading is accepted.
    std::memset(buf, '#', sizeof buf);
    const std::time_t before = std::time(nullptr);
    get_time(buf);
    const std::time_t after = std::time(nullptr);
    const std::string text(buf);
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]{13}000"))) << text;
    EXPECT_EQ(std::string(sizeof buf - 17, '#'), std::string(buf + 17, sizeof buf - 17));
    // The clock is read once between the two readings here.
    EXPECT_TRUE(text == yd(static_cast<double>(before), 'G') ||
                text == yd(static_cast<double>(after), 'G'))
        << text;
  }
  // A null buffer must be accepted quietly; returning at all is the check.
  get_time(nullptr);
}

// ---- ydhmsf_r and ydhmsf_n ----------------------------------------------

TEST(YdhmsfR, AgreesWithClassicAndHost) {
  for (const char* zone : {"UTC", "EST5EDT"}) {
    ScopedTz tz(zone);
    for (const char sel : {'G', 'L'}) {
      for (const double t : varied_times(20000, 23)) {
        SCOPED_TRACE(testing::Message() << zone << " " << sel << " " << std::hexfloat << t);
        char buf[SATTIME_YDHMSF_SIZE];
        const int rc = ydhmsf_r(t, sel, buf, sizeof buf);
        const std::string classic = yd(t, sel);
        if (rc == SATTIME_OK) {
          ASSERT_EQ(classic, buf);
        } else {
          ASSERT_EQ("Undefined time", classic);
          // A year such as 10000 makes 17 characters, one too many for this buffer, and gives a
          // size error; the wider buffer below takes it.
          ASSERT_TRUE(rc == SATTIME_ERANGE || rc == SATTIME_ESIZE) << rc;
          ASSERT_STREQ("", buf);
        }
        char wide[64];
        if (ydhmsf_r(t, sel, wide, sizeof wide) == SATTIME_OK) {
          ASSERT_EQ(host_yd(t, sel, sizeof wide), wide);
        } else {
          ASSERT_EQ("Undefined time", host_yd(t, sel, sizeof wide));
        }
      }
    }
  }
}

struct SizeCase {
  const char* what;
  double t;
  char zone;
};
// The required size follows the text itself: year 1 gives 13 characters, so 14 bytes are enough
// although SATTIME_YDHMSF_SIZE is larger. For the fill value "Undefined time" counts as success,
// and the bad letter beside it is not reached.
constexpr SizeCase kSizeCases[] = {
    {"UTC text", 1104537600.5, 'G'},
    {"local text", 0.0, 'L'},
    {"short year", -62135596800.0, 'G'},
    {"fill value, bad zone", -32767.0, 'X'},
};

TEST(YdhmsfR, BufferSizes) {
  ScopedTz tz("EST5EDT");
  for (const SizeCase& c : kSizeCases) {
    const std::string want = yd(c.t, c.zone);
    // The last two sizes sit on either side of the limit: for a text of 16 characters, 16 bytes
    // fail for want of the zero byte and 17 succeed.
    for (const size_t size : {size_t{0}, size_t{1}, want.size(), want.size() + 1}) {
      SCOPED_TRACE(std::string(c.what) + ", size " + std::to_string(size));
      char buf[40];
      std::memset(buf, '#', sizeof buf);
      const int rc = ydhmsf_r(c.t, c.zone, buf, size);
      if (size > want.size()) {
        EXPECT_EQ(SATTIME_OK, rc);
        EXPECT_EQ(want, buf);
      } else {
        EXPECT_EQ(SATTIME_ESIZE, rc);
        // A failed call writes an empty string if there is room for one byte; with size 0 even
        // buf[0] must stay untouched.
        EXPECT_EQ(size > 0 ? '\0' : '#', buf[0]);
      }
      EXPECT_EQ('#', buf[size]) << "wrote past the buffer";
    }
  }
  char buf[32] = "x";
  EXPECT_EQ(SATTIME_EBADZONE, ydhmsf_r(0.0, 'X', buf, sizeof buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(SATTIME_ESIZE, ydhmsf_r(0.0, 'G', nullptr, 32));
}

TEST(YdhmsfN, AgreesWithScalarLoop) {
  sattime::test::expect_bulk_matches_loop(varied_times(5000, 29), ydhmsf_n, ydhmsf_r,
                                          SATTIME_YDHMSF_SIZE, 24, {"UTC", "Asia/Kolkata"});
}

// Sorted scans, forwards and backwards across day, year and leap-day
// boundaries, byte for byte as the _r loop writes them.
TEST(YdhmsfN, FollowsSortedScans) {
  sattime::test::expect_bulk_matches_loop(sattime::test::scan_times(), ydhmsf_n, ydhmsf_r,
                                          SATTIME_YDHMSF_SIZE, 24, {"UTC", "Asia/Kolkata"});
}

TEST(YdhmsfN, RefusesWithoutWriting) {
  const double times[] = {0.0, -32767.0};
  // Size and zone are checked before the first record is written, so both refusals must leave the
  // whole block at '#', with no partial result.
  char block[2 * SATTIME_YDHMSF_SIZE];
  std::memset(block, '#', sizeof block);
  EXPECT_EQ(SATTIME_ESIZE, ydhmsf_n(2, times, 'G', block, SATTIME_YDHMSF_SIZE - 1));
  EXPECT_EQ(SATTIME_EBADZONE, ydhmsf_n(2, times, 'X', block, SATTIME_YDHMSF_SIZE));
  EXPECT_EQ(std::string(sizeof block, '#'), std::string(block, sizeof block));
  EXPECT_EQ(SATTIME_OK, ydhmsf_n(0, nullptr, 'G', nullptr, 0));
}
