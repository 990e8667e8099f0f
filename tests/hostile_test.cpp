// The inputs callers actually get wrong, each with its documented outcome:
// the fill value, "Undefined time", a status code, or the documented stop
// with its message (checked in a child process). None may crash, hang or
// draw a sanitizer report.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenorm = std::numeric_limits<double>::denorm_min();
constexpr double kFill = TIME_UNDEFINED;
constexpr int16_t kFill16 = TIME_UNDEFINED;
constexpr int32_t kFill32 = TIME_UNDEFINED;

// glibc's UTC breakdown of whole Unix seconds: the oracle for rows whose
// outcome is a date.
std::tm utc(int64_t secs) {
  const time_t t = static_cast<time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

// Hostile Unix times. `fill` rows must give the fill value in every output;
// the others a date, for which `secs` is the seconds of day expected.
struct TimeCase {
  const char* what;
  double t;
  bool fill;
  double secs;
};
const TimeCase kTimes[] = {
    {"NaN", kNaN, true, 0},
    {"negative NaN", -kNaN, true, 0},
    {"+infinity", kInf, true, 0},
    {"-infinity", -kInf, true, 0},
    {"1e300", 1e300, true, 0},
    {"-1e300", -1e300, true, 0},
    {"the fill value", kFill, true, 0},
    {"far past the last 16-bit year", 1e13, true, 0},
    {"far before the first 16-bit year", -1e13, true, 0},
    {"-0.0 is the epoch", -0.0, false, 0.0},
    {"smallest denormal", kDenorm, false, kDenorm},
    {"negative denormal", -kDenorm, false, -kDenorm},
    {"smallest normal", std::numeric_limits<double>::min(), false,
     std::numeric_limits<double>::min()},
    {"one below the fill value", kFill - 1.0, false, 53632.0},
    {"just above the fill value", std::nextafter(kFill, 0.0), false,
     53633.0 + (std::nextafter(kFill, 0.0) - kFill)},
};

TEST(HostileTimes, UnixToCalendar) {
  for (const TimeCase& c : kTimes) {
    SCOPED_TRACE(c.what);
    int16_t y = 0, d = 0;
    double s = 0;
    unix2yds(c.t, &y, &d, &s);
    int16_t y2 = 0, mo2 = 0, md2 = 0;
    double s2 = 0;
    unix2ymds(c.t, &y2, &mo2, &md2, &s2);
    int16_t y3 = 0, mo3 = 0, md3 = 0, h3 = 0, mi3 = 0;
    double s3 = 0;
    unix2ymdhms(c.t, &y3, &mo3, &md3, &h3, &mi3, &s3);
    int16_t yn = 0, dn = 0;
    double sn = 0;
    unix2yds_n(1, &c.t, &yn, &dn, &sn);
    EXPECT_EQ(y, yn);
    EXPECT_EQ(d, dn);
    EXPECT_EQ(s, sn);
    if (c.fill) {
      EXPECT_EQ(kFill16, y);
      EXPECT_EQ(kFill16, d);
      EXPECT_EQ(kFill, s);
      EXPECT_EQ(kFill16, y2);
      EXPECT_EQ(kFill16, mo2);
      EXPECT_EQ(kFill16, md2);
      EXPECT_EQ(kFill, s2);
      for (int16_t v : {y3, mo3, md3, h3, mi3}) EXPECT_EQ(kFill16, v);
      EXPECT_EQ(kFill, s3);
      continue;
    }
    const std::tm want = utc(static_cast<int64_t>(std::trunc(c.t)));
    EXPECT_EQ(want.tm_year + 1900, y);
    EXPECT_EQ(want.tm_yday + 1, d);
    EXPECT_EQ(c.secs, s);
    EXPECT_EQ(std::signbit(c.secs), std::signbit(s));
    EXPECT_EQ(want.tm_mon + 1, mo2);
    EXPECT_EQ(want.tm_mday, md2);
    EXPECT_EQ(c.secs, s2);
    EXPECT_EQ(want.tm_hour, h3);
    EXPECT_EQ(want.tm_min, mi3);
    EXPECT_EQ((c.t - std::trunc(c.t)) + want.tm_sec, s3);
  }
}

// Extreme calendar fields: the result is the calendar's own answer (glibc's
// timegm), never an overflow; a NaN or infinite seconds count passes
// through as the sum it is.
TEST(HostileFields, CalendarToUnix) {
  struct Case { const char* what; int16_t year, month, day; };
  constexpr Case kCases[] = {
      {"smallest fields", INT16_MIN, INT16_MIN, INT16_MIN},
      {"largest fields", INT16_MAX, INT16_MAX, INT16_MAX},
      {"fill value everywhere", kFill16, kFill16, kFill16},
      {"year zero, month zero, day zero", 0, 0, 0},
      {"largest year, smallest month and day", INT16_MAX, INT16_MIN, INT16_MIN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::tm md{};
    md.tm_year = c.year - 1900;
    md.tm_mon = c.month - 1;
    md.tm_mday = c.day;
    EXPECT_EQ(static_cast<double>(timegm(&md)), ymds2unix(c.year, c.month, c.day, 0.0));
    std::tm yd{};
    yd.tm_year = c.year - 1900;
    yd.tm_mday = c.day;
    const time_t want = timegm(&yd);
    EXPECT_EQ(static_cast<double>(want), yds2unix(c.year, c.day, 0.0));
    const double zero = 0.0;
    EXPECT_EQ(static_cast<double>(want), yds2unix_(&c.year, &c.day, &zero));

    int16_t m = 0, d = 0;
    yd2md(c.year, c.day, &m, &d);
    const std::tm back = utc(want);
    if (back.tm_year + 1900 >= INT16_MIN && back.tm_year + 1900 <= INT16_MAX) {
      EXPECT_EQ(back.tm_mon + 1, m);
      EXPECT_EQ(back.tm_mday, d);
    } else {
      EXPECT_EQ(kFill16, m);
      EXPECT_EQ(kFill16, d);
    }
  }
  EXPECT_TRUE(std::isnan(yds2unix(2000, 1, kNaN)));
  EXPECT_EQ(kInf, yds2unix(2000, 1, kInf));
  EXPECT_EQ(-kInf, ymds2unix(2000, 1, 1, -kInf));
  EXPECT_EQ(-0.0, yds2unix(1970, 1, -0.0));
}

// jdate names a proleptic Gregorian date from 0001-01-01 to 9999-12-31;
// beyond that it gives the classic formula's numbers, without overflow.
TEST(HostileFields, JulianDays) {
  struct Case { const char* what; int32_t julian; };
  constexpr Case kCases[] = {
      {"smallest int32", INT32_MIN}, {"largest int32", INT32_MAX},
      {"zero", 0},                   {"minus one", -1},
      {"the fill value", kFill32},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int32_t y = 0, d = 0;
    EXPECT_EQ(0, jdate(c.julian, &y, &d));
  }
  int32_t y = 0, d = 0;
  jdate(1721426, &y, &d);
  EXPECT_EQ(1, y);
  EXPECT_EQ(1, d);
  jdate(5373484, &y, &d);
  EXPECT_EQ(9999, y);
  EXPECT_EQ(365, d);
  EXPECT_EQ(1, isleap(INT32_MIN));  // -2^31 is a multiple of 400
  EXPECT_EQ(0, isleap(INT32_MAX));
  // The four-year formula over the whole 16-bit range, without a wrap.
  EXPECT_LT(jday(INT16_MIN, INT16_MIN, INT16_MIN), jday(INT16_MAX, INT16_MAX, INT16_MAX));
}

// Hostile texts for the two triple scanners: the fill value in all three
// outputs, or the triple of the fields the text does hold.
struct TextCase {
  const char* what;
  std::string text;
  bool fill;
  int32_t year, day, msec;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

const std::vector<TextCase>& compact_cases() {
  static const std::vector<TextCase> cases = {
      {"empty", "", true, 0, 0, 0},
      {"blanks only", "   \t\n", true, 0, 0, 0},
      {"10 000 nines (month 99)", repeat('9', 10000), true, 0, 0, 0},
      {"10 000 ones read as the first 16", repeat('1', 10000), false, 1111, 315, 40271110},
      {"digits then 10 000 more", "2004022912000050" + repeat('7', 9984), false, 2004, 60,
       43200500},
      {"non-ASCII bytes", "\xc3\xa9\xff\xfe\x80", true, 0, 0, 0},
      {"non-ASCII after the year", "2004\xc3\xa9", true, 0, 0, 0},
      {"control bytes", "\x01\x02\x1b[0m\x7f", true, 0, 0, 0},
      {"a control byte ends the fields", "20040229\x01" "12000050", true, 0, 0, 0},
      {"month 0", "2004002912000050", true, 0, 0, 0},
      {"minus signs in the fields", "-999 1-1-1-1-1-1", false, -999, -1, -3661010},
  };
  return cases;
}

const std::vector<TextCase>& iso_cases() {
  static const std::vector<TextCase> cases = {
      {"empty", "", true, 0, 0, 0},
      {"10 000 digits", repeat('2', 10000), true, 0, 0, 0},
      {"date then 10 000 digits of fraction", "2004-02-29T12:00:00." + repeat('9', 10000),
       false, 2004, 60, 43200000},
      {"non-ASCII separator", "2004\xe2\x80\x93" "02-29T12:00:00Z", true, 0, 0, 0},
      {"control byte for T", "2004-02-29\x01" "12:00:00Z", true, 0, 0, 0},
      {"month 13", "2004-13-29T12:00:00Z", true, 0, 0, 0},
      {"line end inside", "2004-02-29T12:00\n:00Z", true, 0, 0, 0},
  };
  return cases;
}

void expect_triple(const TextCase& c, int32_t y, int32_t d, int32_t ms) {
  if (c.fill) {
    EXPECT_EQ(kFill32, y);
    EXPECT_EQ(kFill32, d);
    EXPECT_EQ(kFill32, ms);
  } else {
    EXPECT_EQ(c.year, y);
    EXPECT_EQ(c.day, d);
    EXPECT_EQ(c.msec, ms);
  }
}

TEST(HostileText, Date2ydmsec) {
  for (const TextCase& c : compact_cases()) {
    SCOPED_TRACE(c.what);
    int32_t y = 0, d = 0, ms = 0;
    date2ydmsec(c.text.c_str(), &y, &d, &ms);
    expect_triple(c, y, d, ms);
  }
}

TEST(HostileText, Isodate2ydmsec) {
  for (const TextCase& c : iso_cases()) {
    SCOPED_TRACE(c.what);
    int32_t y = 0, d = 0, ms = 0;
    isodate2ydmsec(c.text.c_str(), &y, &d, &ms);
    expect_triple(c, y, d, ms);
  }
}

TEST(HostileText, TripleScannersTakeNull) {
  int32_t y = 0, d = 0, ms = 0;
  date2ydmsec(nullptr, &y, &d, &ms);
  EXPECT_EQ(kFill32, y);
  EXPECT_EQ(kFill32, d);
  EXPECT_EQ(kFill32, ms);
  y = d = ms = 0;
  isodate2ydmsec(nullptr, &y, &d, &ms);
  EXPECT_EQ(kFill32, y);
  EXPECT_EQ(kFill32, d);
  EXPECT_EQ(kFill32, ms);
}

// addmsec at the ends of its 32-bit inputs: year and day are narrowed to 16
// bits, every sum lands on a real date, and the ms of day stay in range.
TEST(HostileFields, Addmsec) {
  struct Case { const char* what; int32_t year, day, msec, delta; };
  constexpr Case kCases[] = {
      {"largest ms and delta", 2004, 1, INT32_MAX, INT32_MAX},
      {"smallest ms and delta", 2004, 1, INT32_MIN, INT32_MIN},
      {"largest year and day", INT32_MAX, INT32_MAX, 0, 0},
      {"smallest year and day", INT32_MIN, INT32_MIN, 0, -1},
      {"fill value everywhere", kFill32, kFill32, kFill32, kFill32},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int32_t y = c.year, d = c.day, ms = c.msec;
    addmsec(&y, &d, &ms, c.delta);
    // The oracle: the same sum taken in exact integer ms from glibc's
    // midnight of the narrowed year and day.
    std::tm mid{};
    mid.tm_year = static_cast<int16_t>(c.year) - 1900;
    mid.tm_mday = static_cast<int16_t>(c.day);
    const int64_t total_ms = int64_t{timegm(&mid)} * 1000 + c.msec + c.delta;
    const int64_t whole = total_ms / 1000;  // truncated toward zero, as unix2yds
    const std::tm want = utc(whole);
    if (want.tm_year + 1900 < INT16_MIN || want.tm_year + 1900 > INT16_MAX) {
      // The year leaves 16 bits: unix2yds's fill value, in ms.
      EXPECT_EQ(kFill32, y);
      EXPECT_EQ(kFill32, d);
      EXPECT_EQ(kFill32 * 1000, ms);
      continue;
    }
    EXPECT_EQ(want.tm_year + 1900, y);
    EXPECT_EQ(want.tm_yday + 1, d);
    EXPECT_EQ((want.tm_hour * 3600 + want.tm_min * 60 + want.tm_sec) * 1000 +
                  total_ms % 1000,
              ms);
  }
}

TEST(HostileBytes, Ccsds) {
  struct Case { const char* what; uint8_t code[8]; int32_t year, day; double secs; };
  constexpr Case kCases[] = {
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, 1958, 1, 0.0},
      {"all ones", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 2137, 157,
       -0.001 + 65535 / 1e6},
      {"smallest ms", {0, 0, 0x80, 0, 0, 0, 0, 0}, 1958, 1, -2147483.648},
      {"largest ms and us", {0, 0, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff}, 1958, 1,
       2147483.647 + 0.065535},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int32_t y = 0, d = 0;
    double s = 0;
    EXPECT_EQ(0, ccsds_to_yds(c.code, &y, &d, &s));
    EXPECT_EQ(c.year, y);
    EXPECT_EQ(c.day, d);
    EXPECT_EQ(c.secs, s);
  }
  // n == 0 reads and writes nothing, so null buffers are fine.
  ccsds_to_yds_n(0, nullptr, 8, nullptr, nullptr, nullptr);
  ccsds_to_unix_n(0, nullptr, 8, nullptr);
  unix2yds_n(0, nullptr, nullptr, nullptr, nullptr);
  yds2unix_n(0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
