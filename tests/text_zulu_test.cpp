/*
 * Checks that zulu2unix and zulu2unix_r turn packed year, day-of-year and time digits into the
 * same Unix seconds whatever the time zone. Expected values come from three sources: timegm for a
 * fixed table, ydhmsf for a round trip, and the host's sscanf for random texts. On bad text
 * zulu2unix prints a message and exits with 1, so those calls run in a child process, while
 * zulu2unix_r returns a status and leaves its output alone. The random tests use fixed seeds, so a
 * failing text comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedTz;

namespace {

// Unix seconds of a UTC calendar time by timegm, the oracle here.
double utc(int year, int yday, int hour = 0, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  // tm_mon stays 0, so the day of the year is passed as a day of January and timegm carries it on:
  // January 60 of 2005 is March 1, and January 0 is December 31 of 2004.
  tm.tm_mday = yday;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<double>(timegm(&tm));
}

}  // namespace

struct Case {
  const char* what;
  const char* text;
  double want;
};
// The fractions are halves and quarters, which a double holds exactly, so the results can be
// compared with ==. In the blanks case the field widths do not count skipped blanks: "2005 1  2"
// gives day 1 and hour 2.
const Case kCases[] = {
    {"7: year and day", "2005001", utc(2005, 1)},
    {"9: + hour", "200500112", utc(2005, 1, 12)},
    {"11: + minute", "20050011234", utc(2005, 1, 12, 34)},
    {"13: + second", "2005060123456", utc(2005, 60, 12, 34, 56)},
    {"15: + hundredths", "200500100000050", utc(2005, 1) + 0.5},
    {"16: + milliseconds", "2005001000000500", utc(2005, 1) + 0.5},
    {"19: last three ignored", "2005001000000500123", utc(2005, 1) + 0.5},
    {"leap day", "2000060120000250", utc(2000, 60, 12) + 0.25},
    {"day 400 rolls into the next year", "2005400", utc(2005, 400)},
    {"hour 99 rolls on", "200500199", utc(2005, 1, 99)},
    {"day 0 is the eve", "2005000", utc(2005, 0)},
    {"scan stops before the hour", "2005001xx", utc(2005, 1)},
    {"blanks skipped, short fields", "2005 1  2", utc(2005, 1, 2)},
    {"signed day", "2005-01", utc(2005, -1)},
    {"before 1970 with milliseconds", "1969365235959750", -0.25},
};

TEST(Zulu2Unix, EveryLengthInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      EXPECT_EQ(c.want, zulu2unix(c.text));
      // 42.0 marks an output not written: success must replace it, and the failure tests below
      // expect it back.
      double out = 42.0;
      EXPECT_EQ(SATTIME_OK, zulu2unix_r(c.text, &out));
      EXPECT_EQ(c.want, out);
    }
  }
}

struct StopCase {
  const char* what;
  const char* text;
  const char* message;
};
// The first four have lengths that no pattern takes. The others have 7 characters, a good length,
// but give fewer than the two values needed: in "2005+ab" the sign is taken and no digit follows,
// so the year alone is read.
const StopCase kStops[] = {
    {"8 characters", "20050010", "unrecognized zulu time format"},
    {"empty", "", "unrecognized zulu time format"},
    {"20 characters", "20050010000005001234", "unrecognized zulu time format"},
    {"long text", "2005001000000500123456789", "unrecognized zulu time format"},
    {"one value read", "2005xyz", "problem interpreting zulu time format"},
    {"no value read", "xxxxxxx", "problem interpreting zulu time format"},
    {"blank text", "       ", "problem interpreting zulu time format"},
    {"sign without digit", "2005+ab", "problem interpreting zulu time format"},
};

TEST(Zulu2Unix, StopsOnStandardOutput) {
  for (const StopCase& c : kStops) {
    SCOPED_TRACE(c.what);
    const sattime::test::ChildResult r = run_in_child([&c] { zulu2unix(c.text); });
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.err);
    // The path is the library's source file, never the text passed.
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("[^\n]*text_zulu[^\n]* : " + std::string(c.message) + "\n")))
        << r.out;
    double out = 42.0;
    EXPECT_EQ(SATTIME_EBADTEXT, zulu2unix_r(c.text, &out));
    EXPECT_EQ(42.0, out);
  }
}

TEST(Zulu2Unix, NullArguments) {
  const sattime::test::ChildResult r = run_in_child([] { zulu2unix(nullptr); });
  EXPECT_EQ(1, r.exit_status);
  EXPECT_TRUE(std::regex_match(r.out, std::regex("[^\n]+ : unrecognized zulu time format\n")))
      << r.out;
  double out = 42.0;
  EXPECT_EQ(SATTIME_EBADTEXT, zulu2unix_r(nullptr, &out));
  EXPECT_EQ(42.0, out);
  EXPECT_EQ(SATTIME_ESIZE, zulu2unix_r("2005001", nullptr));
}

// ydhmsf's text read back names the same millisecond, over the years where
// a double holds a millisecond to within ydhmsf's half microsecond.
TEST(Zulu2Unix, ReadsWhatYdhmsfWrites) {
  std::mt19937_64 rng(43);
  std::uniform_real_distribution<double> span(utc(1900, 1), utc(2200, 1));
  for (const char* zone : {"UTC", "EST5EDT"}) {
    ScopedTz tz(zone);
    for (int i = 0; i < 20000; ++i) {
      const double t = span(rng);
      const std::string text = ydhmsf(t, 'G');
      SCOPED_TRACE(std::string(zone) + ": " + text);
      const double back = zulu2unix(text.c_str());
      // The texts are compared because t itself carries digits below the millisecond, which the
      // text drops.
      ASSERT_EQ(text, ydhmsf(back, 'G'));
      // ydhmsf floors the milliseconds, taking half a microsecond below as the next.
      ASSERT_LT(t - back, 0.001);
      ASSERT_GT(t - back, -1e-6);
    }
  }
}

namespace {

// zulu2unix the host's way: sscanf with the pattern of the text's length,
// then the same arithmetic. False where zulu2unix stops.
bool host_zulu(const std::string& text, double* out) {
  int v[6] = {0, 0, 0, 0, 0, 0};
  int n = 0;
  bool millis = false;
  switch (text.size()) {
    case 7:
      n = std::sscanf(text.c_str(), "%4d%3d", &v[0], &v[1]);
      break;
    case 9:
      n = std::sscanf(text.c_str(), "%4d%3d%2d", &v[0], &v[1], &v[2]);
      break;
    case 11:
      n = std::sscanf(text.c_str(), "%4d%3d%2d%2d", &v[0], &v[1], &v[2], &v[3]);
      break;
    case 13:
      n = std::sscanf(text.c_str(), "%4d%3d%2d%2d%2d", &v[0], &v[1], &v[2], &v[3], &v[4]);
      break;
    case 15:
      n = std::sscanf(text.c_str(), "%4d%3d%2d%2d%2d%2d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      break;
    // Both lengths share one pattern, so the last three of 19 characters are never looked at.
    case 16:
    case 19:
      n = std::sscanf(text.c_str(), "%4d%3d%2d%2d%2d%3d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      millis = true;
      break;
    default:
      return false;
  }
  // This also covers sscanf's EOF, which is negative, for blank text.
  if (n < 2) return false;
  const double hundredths = millis ? 0 : v[5];
  const double msec = millis ? v[5] : 0;
  // The whole seconds are summed as integers before the fractions are added. Keep this order:
  // MatchesSscanf compares bits, and another order could round differently.
  const double secs =
      static_cast<double>(v[2] * 3600 + v[3] * 60 + v[4]) + hundredths / 100.0 + msec / 1000.0;
  *out = yds2unix(static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), secs);
  return true;
}

}  // namespace

TEST(Zulu2Unix, MatchesSscanf) {
  std::mt19937 rng(47);
  constexpr size_t kLengths[] = {7, 9, 11, 13, 15, 16, 19, 6, 8, 20};
  constexpr char kOdd[] = " \t\n+-x.";
  for (int i = 0; i < 200000; ++i) {
    // The seven good lengths must come first in kLengths: seven draws in eight take from those
    // alone, and the eighth may also pick 6, 8 or 20.
    const size_t length = kLengths[rng() % (i % 8 == 0 ? std::size(kLengths) : 7)];
    std::string text(length, '0');
    // A rate of 1 makes every character an odd one, and 12 about one in twelve.
    const unsigned odd_rate = 1 + rng() % 12;
    for (char& ch : text) {
      // The - 1 leaves out the closing NUL, which would end the text early for zulu2unix_r while
      // host_zulu still went by text.size().
      ch = rng() % odd_rate == 0 ? kOdd[rng() % (sizeof kOdd - 1)]
                                 : static_cast<char>('0' + rng() % 10);
    }
    SCOPED_TRACE('"' + text + '"');
    double want = 0.0;
    double got = 42.0;
    const bool ok = host_zulu(text, &want);
    ASSERT_EQ(ok ? SATTIME_OK : SATTIME_EBADTEXT, zulu2unix_r(text.c_str(), &got));
    if (ok) {
      // Comparing bytes also tells 0.0 from -0.0, which == would not.
      ASSERT_EQ(0, std::memcmp(&want, &got, sizeof want)) << want << " vs " << got;
    } else {
      ASSERT_EQ(42.0, got);
    }
  }
}
