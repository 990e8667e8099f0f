// The inputs callers actually get wrong, each with its documented outcome:
// the fill value, "Undefined time", a status code, or the documented stop
// with its message (checked in a child process). None may crash, hang or
// draw a sanitizer report.
#include <erfa.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <latch>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "host_text.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"

using sattime::test::ChildResult;
using sattime::test::host_text;
using sattime::test::HostForm;
using sattime::test::HostMs;
using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;
using sattime::test::TempTree;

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
  struct Case {
    const char* what;
    int16_t year, month, day;
  };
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

// jdate names a proleptic Gregorian date from 0001-01-01 on; the hostile
// ends of its input are checked against ERFA and, past ERFA's range, against
// a naive day counter: one whole year at a time from 0001-01-01 (JDN
// 1721426), then one day at a time.
struct YearDay {
  int64_t year, day;
};
YearDay naive_year_day(int64_t julian) {
  YearDay yd{1, julian - 1721426 + 1};
  while (yd.day > 365 + isleap(static_cast<int32_t>(yd.year))) {
    yd.day -= 365 + isleap(static_cast<int32_t>(yd.year));
    ++yd.year;
  }
  return yd;
}
void next_day(YearDay* yd) {
  if (++yd->day > 365 + isleap(static_cast<int32_t>(yd->year))) {
    yd->day = 1;
    ++yd->year;
  }
}

// Year and day of year of a Julian day number as ERFA has them.
YearDay erfa_year_day(int64_t julian) {
  int y = 0, m = 0, d = 0;
  double fd = 0, jd0 = 0, mjd = 0, mjd1 = 0;
  EXPECT_EQ(0, eraJd2cal(static_cast<double>(julian), 0.0, &y, &m, &d, &fd)) << julian;
  eraCal2jd(y, m, d, &jd0, &mjd);
  eraCal2jd(y, 1, 1, &jd0, &mjd1);
  return {y, static_cast<int64_t>(mjd - mjd1) + 1};
}

void expect_jdate(int64_t julian, YearDay want) {
  int32_t y = 0, d = 0;
  jdate(static_cast<int32_t>(julian), &y, &d);
  ASSERT_EQ(want.year, y) << "julian " << julian;
  ASSERT_EQ(want.day, d) << "julian " << julian;
}

TEST(HostileFields, JulianDaysAtTheEndsOfYears1To9999AgreeWithErfa) {
  for (const int64_t centre : {int64_t{1721426}, int64_t{5373484}}) {
    for (int64_t j = centre - 2000; j <= centre + 2000; ++j) {
      if (j < 1721426) continue;  // no year 0 before it: not ERFA's numbering
      expect_jdate(j, erfa_year_day(j));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(HostileFields, JulianDaysUpToTheLargest32BitNumberAgreeWithANaiveCounter) {
  // The counter is checked against ERFA where both reach.
  for (const int64_t j :
       {int64_t{1721426}, int64_t{2451604}, int64_t{5373484}, int64_t{999999999}}) {
    const YearDay n = naive_year_day(j), e = erfa_year_day(j);
    ASSERT_EQ(e.year, n.year) << j;
    ASSERT_EQ(e.day, n.day) << j;
  }
  constexpr int64_t kFirst = int64_t{INT32_MAX} - 200000;
  YearDay want = naive_year_day(kFirst);
  for (int64_t j = kFirst; j <= INT32_MAX; ++j, next_day(&want)) {
    expect_jdate(j, want);
    if (HasFatalFailure()) return;
  }
}

// Below 0 the day numbers name no meaningful date, but every one of them is
// defined behaviour (the sanitizer build runs these windows) and lands in a
// year no later than that of day 0 (written -4714).
TEST(HostileFields, JulianDaysBelowZeroLandBeforeDayZerosYear) {
  int32_t y0 = 0, d0 = 0;
  jdate(0, &y0, &d0);
  ASSERT_EQ(-4714, y0);
  const auto check = [y0](int64_t j) {
    int32_t y = 0, d = 0;
    jdate(static_cast<int32_t>(j), &y, &d);
    ASSERT_LE(y, y0) << "julian " << j;
  };
  for (const int64_t start : {int64_t{INT32_MIN}, int64_t{kFill32} - 1000, int64_t{-2000}}) {
    for (int64_t j = start; j < start + 2000; ++j) {
      check(j);
      if (HasFatalFailure()) return;
    }
  }
  for (int64_t j = INT32_MIN; j < 0; j += 65521) {
    check(j);
    if (HasFatalFailure()) return;
  }
}

TEST(HostileFields, JdayOverTheWhole16BitRangeFollowsItsFormula) {
  // The documented formula in 64 bits, for every 16-bit year at hostile
  // months and days: no term wraps in 32 bits.
  const auto formula = [](int64_t y, int64_t m, int64_t d) {
    return 367 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + d + 1721014;
  };
  for (int32_t y = INT16_MIN; y <= INT16_MAX; ++y) {
    for (const int16_t m : {int16_t{INT16_MIN}, int16_t{0}, int16_t{1}, int16_t{2}, int16_t{3},
                            int16_t{12}, int16_t{13}, int16_t{INT16_MAX}}) {
      for (const int16_t d : {int16_t{INT16_MIN}, int16_t{0}, int16_t{1}, int16_t{INT16_MAX}}) {
        const int16_t y16 = static_cast<int16_t>(y);
        ASSERT_EQ(formula(y, m, d), jday(y16, m, d)) << y << "-" << m << "-" << d;
      }
    }
  }
  EXPECT_EQ(1, isleap(INT32_MIN));  // -2^31 is a multiple of 400
  EXPECT_EQ(0, isleap(INT32_MAX));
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
      {"a control byte ends the fields",
       "20040229\x01"
       "12000050",
       true, 0, 0, 0},
      {"month 0", "2004002912000050", true, 0, 0, 0},
      {"minus signs in the fields", "-999 1-1-1-1-1-1", false, -999, -1, -3661010},
  };
  return cases;
}

const std::vector<TextCase>& iso_cases() {
  static const std::vector<TextCase> cases = {
      {"empty", "", true, 0, 0, 0},
      {"10 000 digits", repeat('2', 10000), true, 0, 0, 0},
      {"date then 10 000 digits of fraction", "2004-02-29T12:00:00." + repeat('9', 10000), false,
       2004, 60, 43200000},
      {"non-ASCII separator",
       "2004\xe2\x80\x93"
       "02-29T12:00:00Z",
       true, 0, 0, 0},
      {"control byte for T",
       "2004-02-29\x01"
       "12:00:00Z",
       true, 0, 0, 0},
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
  struct Case {
    const char* what;
    int32_t year, day, msec, delta;
  };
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
    EXPECT_EQ((want.tm_hour * 3600 + want.tm_min * 60 + want.tm_sec) * 1000 + total_ms % 1000, ms);
  }
}

TEST(HostileBytes, Ccsds) {
  struct Case {
    const char* what;
    uint8_t code[8];
    int32_t year, day;
    double secs;
  };
  constexpr Case kCases[] = {
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, 1958, 1, 0.0},
      {"all ones",
       {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       2137,
       157,
       -0.001 + 65535 / 1e6},
      {"smallest ms", {0, 0, 0x80, 0, 0, 0, 0, 0}, 1958, 1, -2147483.648},
      {"largest ms and us",
       {0, 0, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff},
       1958,
       1,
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

// ---- Formatters ------------------------------------------------------------

struct Formatter {
  const char* name;
  const char* (*classic)(double, char);
  int (*reentrant)(double, char, char*, size_t);
  HostForm form;
  HostMs rule;
  size_t size;
};
const Formatter kFormatters[] = {
    {"unix2isodate", unix2isodate, unix2isodate_r, HostForm::kIso, HostMs::kRounded,
     SATTIME_ISODATE_SIZE},
    {"ydhmsf", ydhmsf, ydhmsf_r, HostForm::kYearDay, HostMs::kRounded, SATTIME_YDHMSF_SIZE},
    {"unix2ydhmsf", unix2ydhmsf, unix2ydhmsf_r, HostForm::kYearDay, HostMs::kFloored,
     SATTIME_YDHMSF_SIZE},
};

// Every hostile time in every formatter, zone letter and test zone: the
// classic text is the host's own formatting (or "Undefined time" where the
// host cannot break the time down or the text does not fit); the _r form
// gives the same text, or for those cases a status and "".
TEST(HostileTimes, Formatters) {
  std::vector<double> times;
  for (const TimeCase& c : kTimes) times.push_back(c.t);
  for (double t : {1e15, -1e15, 1e17, 0x1p62, -0x1p63, 253402300799.9999999, -62135596800.0005})
    times.push_back(t);
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Formatter& f : kFormatters) {
      for (const char sel : {'G', 'L'}) {
        for (double t : times) {
          SCOPED_TRACE(std::string(zone) + " " + f.name + " " + sel + " " + std::to_string(t));
          const std::string want = host_text(t, sel, f.form, f.rule, f.size);
          EXPECT_EQ(want, f.classic(t, sel));
          char buf[SATTIME_ISODATE_SIZE] = "junk";
          const int status = f.reentrant(t, sel, buf, f.size);
          if (t == kFill || want != "Undefined time") {
            EXPECT_EQ(SATTIME_OK, status);
            EXPECT_EQ(want, buf);
          } else {
            EXPECT_EQ(std::isfinite(t) && std::fabs(t) < 1e17 ? SATTIME_ESIZE : SATTIME_ERANGE,
                      status);
            EXPECT_STREQ("", buf);
          }
        }
      }
    }
  }
}

TEST(HostileBuffers, ReentrantFormatters) {
  for (const Formatter& f : kFormatters) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(SATTIME_ESIZE, f.reentrant(0.0, 'G', nullptr, 0));
    EXPECT_EQ(SATTIME_ESIZE, f.reentrant(0.0, 'G', nullptr, 64));
    char one[1] = {'x'};
    EXPECT_EQ(SATTIME_ESIZE, f.reentrant(0.0, 'G', one, sizeof one));
    EXPECT_EQ('\0', one[0]);
    char exact[SATTIME_ISODATE_SIZE];
    const std::string text = f.classic(0.0, 'G');
    EXPECT_EQ(SATTIME_OK, f.reentrant(0.0, 'G', exact, text.size() + 1));
    EXPECT_EQ(text, exact);
    EXPECT_EQ(SATTIME_ESIZE, f.reentrant(0.0, 'G', exact, text.size()));
    EXPECT_STREQ("", exact);
    EXPECT_EQ(SATTIME_ESIZE, f.reentrant(kFill, 'G', exact, 5));
  }
  for (auto bulk : {unix2isodate_n, ydhmsf_n, unix2ydhmsf_n}) {
    EXPECT_EQ(SATTIME_OK, bulk(0, nullptr, 'G', nullptr, 0));
    const double t[2] = {kNaN, 0.0};
    char out[2][SATTIME_YDHMSF_SIZE - 1];
    EXPECT_EQ(SATTIME_ESIZE, bulk(2, t, 'G', out[0], sizeof out[0]));
    char big[2][SATTIME_ISODATE_SIZE];
    EXPECT_EQ(SATTIME_EBADZONE, bulk(2, t, 'X', big[0], sizeof big[0]));
    EXPECT_EQ(SATTIME_OK, bulk(2, t, 'G', big[0], sizeof big[0]));
    EXPECT_STREQ("Undefined time", big[0]);
  }
  get_time(nullptr);  // writes nothing
}

// Zone letters other than 'G' and 'L': the classic formatters stop with
// their message (the fill value excepted, which is tested first), the _r
// forms report SATTIME_EBADZONE.
TEST(HostileZones, Formatters) {
  struct Stop {
    const char* (*fn)(double, char);
    const char* pattern;
  };
  const Stop kStops[] = {
      {unix2isodate,
       "-W- [^\n]+ line [0-9]+: Bad timezone argument passed to unix2isodate\\(\\)\\.\n"},
      {ydhmsf, "-W- [^\n]+ line [0-9]+: Bad timezone argument passed to ydhmsf\\(\\)\\.\n"},
      {unix2ydhmsf, "-E- [^\n]+ line [0-9]+: Bad timezone argument passed to ydhmsf\\(\\)\\.\n"},
  };
  for (const char sel : {'\0', 'g', 'l', 'Z', '\x7f', '\xff'}) {
    for (size_t i = 0; i < std::size(kStops); ++i) {
      SCOPED_TRACE(std::string(kFormatters[i].name) + " zone " + std::to_string(sel));
      EXPECT_EQ("Undefined time", std::string(kStops[i].fn(kFill, sel)));
      for (double t : {0.0, kNaN}) {
        const ChildResult r = run_in_child([&] { kStops[i].fn(t, sel); });
        EXPECT_EQ(1, r.exit_status);
        EXPECT_EQ("", r.out);
        EXPECT_TRUE(std::regex_match(r.err, std::regex(kStops[i].pattern))) << r.err;
      }
      char buf[SATTIME_ISODATE_SIZE] = "junk";
      EXPECT_EQ(SATTIME_EBADZONE, kFormatters[i].reentrant(0.0, sel, buf, sizeof buf));
      EXPECT_STREQ("", buf);
    }
  }
}

// ---- Text readers -------------------------------------------------------------

// isodate2unix against glibc: strptime into a cleared record, timegm, and
// atof of the text from its first '.'.
double iso_oracle(const std::string& text, bool* complete) {
  std::tm tm{};
  *complete = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm) != nullptr;
  double r = static_cast<double>(timegm(&tm));
  if (const char* dot = std::strchr(text.c_str(), '.')) r += std::atof(dot);
  return r;
}

TEST(HostileText, Isodate2unix) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case kCases[] = {
      {"empty", ""},
      {"10 000 digits", repeat('9', 10000)},
      {"10 000 digits of fraction", "2005-01-01T00:00:00." + repeat('9', 10000)},
      {"fraction beyond the double range", "2005-01-01T00:00:00.5e400Z"},
      {"fraction below the double range", "2005-01-01T00:00:00.5e-400Z"},
      {"fullwidth digits", "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x90\xef\xbc\x95"},
      {"non-ASCII after the date", "2005-01-01\xc3\x89T00:00:00Z"},
      {"control byte for T",
       "2005-01-01\x01"
       "00:00:00Z"},
      {"escape sequence", "\x1b[2J2005-01-01T00:00:00Z"},
      {"fields out of range", "2005-13-40T25:61:62Z"},
      {"lone dot", "."},
  };
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      bool complete = false;
      const double want = iso_oracle(c.text, &complete);
      EXPECT_EQ(want, isodate2unix(c.text.c_str()));
      double out = 0.5;
      const bool finite = std::isfinite(want);
      EXPECT_EQ(!complete ? SATTIME_EBADTEXT
                : finite  ? SATTIME_OK
                          : SATTIME_ERANGE,
                isodate2unix_r(c.text.c_str(), &out));
      EXPECT_EQ(complete && finite ? want : 0.5, out);
    }
  }
  EXPECT_EQ(-2209075200.0, isodate2unix(nullptr));  // read as ""
  double out = 0.5;
  EXPECT_EQ(SATTIME_EBADTEXT, isodate2unix_r(nullptr, &out));
  EXPECT_EQ(0.5, out);
  EXPECT_EQ(SATTIME_ESIZE, isodate2unix_r("2005-01-01T00:00:00Z", nullptr));
}

// Zulu strings: a length without a pattern, or fewer than two fields,
// stops zulu2unix with its message on stdout and gives SATTIME_EBADTEXT from
// zulu2unix_r; anything else is read.
TEST(HostileText, Zulu2unix) {
  enum Outcome { kRead, kUnrecognized, kProblem };
  struct Case {
    const char* what;
    std::string text;
    Outcome outcome;
    double want;
  };
  const Case kCases[] = {
      {"empty", "", kUnrecognized, 0},
      {"10 000 digits", repeat('2', 10000), kUnrecognized, 0},
      {"16 bytes of non-ASCII", repeat('\xc3', 16), kProblem, 0},
      {"7 control bytes", "\x01\x02\x03\x04\x05\x06\x07", kProblem, 0},
      {"year and day, then DEL bytes", "2005001" + repeat('\x7f', 9), kRead, 1104537600.0},
      {"blanks count in the length", "  2005001", kRead, 1104537600.0},
      {"fill value as text", "-32767", kUnrecognized, 0},
      {"19 characters, last three non-ASCII", "2005001000000500\xe2\x82\xac", kRead, 1104537600.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    double out = 0.5;
    const int status = zulu2unix_r(c.text.c_str(), &out);
    if (c.outcome == kRead) {
      EXPECT_EQ(SATTIME_OK, status);
      EXPECT_EQ(c.want, out);
      EXPECT_EQ(c.want, zulu2unix(c.text.c_str()));
      continue;
    }
    EXPECT_EQ(SATTIME_EBADTEXT, status);
    EXPECT_EQ(0.5, out);
    const ChildResult r = run_in_child([&] { zulu2unix(c.text.c_str()); });
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.err);
    const char* pattern = c.outcome == kUnrecognized
                              ? "[^\n]+ : unrecognized zulu time format\n"
                              : "[^\n]+ : problem interpreting zulu time format\n";
    EXPECT_TRUE(std::regex_match(r.out, std::regex(pattern))) << r.out;
  }
  double out = 0.5;
  EXPECT_EQ(SATTIME_EBADTEXT, zulu2unix_r(nullptr, &out));
  EXPECT_EQ(SATTIME_ESIZE, zulu2unix_r("2005001", nullptr));
  const ChildResult r = run_in_child([] { zulu2unix(nullptr); });
  EXPECT_EQ(1, r.exit_status);
  EXPECT_TRUE(std::regex_match(r.out, std::regex("[^\n]+ : unrecognized zulu time format\n")))
      << r.out;
}

// ---- Leap-second files -----------------------------------------------------------
// Each scenario runs in a child process: the table is loaded once per process.

// The entries after 1992 that glibc's fscanf reads from the bytes, capped
// at 32: the oracle for what the loader must take from a hostile file.
int fscanf_count(const std::string& bytes) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
  }
  int count = 0, year = 0;
  float jd = 0;
  while (count < 32 && std::fscanf(f, " %d %*s %*d =JD %f%*[^\n]", &year, &jd) == 2) {
    if (year > 1992) ++count;
  }
  std::fclose(f);
  return count;
}

const char kNotFound[] =
    "-E- [^\n]+:[0-9]+ - leap second file \\(%s/common/tai-utc\\.dat\\) not found\\.\n";

// The classic stop's message for a root, as a pattern.
std::regex not_found(const std::string& root) {
  std::string quoted;
  for (char c : root) {
    if (std::strchr(".[]{}()\\*+?^$|", c)) quoted += '\\';
    quoted += c;
  }
  char buf[16384];
  std::snprintf(buf, sizeof buf, kNotFound, quoted.c_str());
  return std::regex(buf);
}

// In a child: the _r load's status, then the classic load's outcome.
struct LoadOutcome {
  int status;
  ChildResult classic;
};
LoadOutcome load_both() {
  LoadOutcome o{};
  const ChildResult r = run_in_child([] { std::printf("%d", init_leapsecond_arrays_r()); });
  o.status = std::atoi(r.out.c_str());
  o.classic = run_in_child([] { init_leapsecond_arrays(); });
  return o;
}

TEST(HostileLeapFiles, GarbageOfOneMegabyte) {
  std::mt19937 rng(20261220);
  std::string garbage(1 << 20, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  TempTree root("hostile");
  root.mkdir("common");
  root.write("common/tai-utc.dat", garbage);
  ScopedEnv env("QXVARROOT", root.root().c_str());
  const int want = fscanf_count(garbage);
  const LoadOutcome o = load_both();
  EXPECT_EQ(want < 32 ? SATTIME_OK : SATTIME_EFULL, o.status);
  EXPECT_EQ(0, o.classic.exit_status);
  const ChildResult r = run_in_child([] {
    std::printf("%d %d", leapseconds_since_1993_unix(1e12), leapseconds_since_1993(1e12));
  });
  EXPECT_EQ(std::to_string(want) + " " + std::to_string(want), r.out);
}

TEST(HostileLeapFiles, DirectoryInPlaceOfTheFile) {
  TempTree root("hostile");
  root.mkdir("common");
  root.mkdir("common/tai-utc.dat");
  ScopedEnv env("QXVARROOT", root.root().c_str());
  LoadOutcome o = load_both();
  EXPECT_EQ(SATTIME_ENOFILE, o.status);
  EXPECT_EQ(1, o.classic.exit_status);
  EXPECT_TRUE(std::regex_match(o.classic.out, not_found(root.root()))) << o.classic.out;
  EXPECT_EQ("", o.classic.err);

  // The directory is passed over for the next file that opens.
  root.mkdir("pelta");
  root.write("pelta/leapsec.dat", "header\n 1993 JUL  1 =JD 2449169.5  TAI-UTC=  28.0 S\n");
  const ChildResult r = run_in_child([] {
    const char* path = nullptr;
    int32_t count = -1;
    const int status = sattime_leapsecond_info(&path, &count, nullptr);
    std::printf("%d %d %s", status, count, path);
  });
  EXPECT_EQ("0 1 " + root.root() + "/pelta/leapsec.dat", r.out);
}

TEST(HostileLeapFiles, RootOfFiveThousandCharacters) {
  const std::string root = "/tmp/" + repeat('q', 4995);
  ScopedEnv env("QXVARROOT", root.c_str());
  const LoadOutcome o = load_both();
  EXPECT_EQ(SATTIME_ENOFILE, o.status);
  EXPECT_EQ(1, o.classic.exit_status);
  EXPECT_TRUE(std::regex_match(o.classic.out, not_found(root)));
  EXPECT_EQ("", o.classic.err);
}

TEST(HostileLeapFiles, RootUnsetOrEmpty) {
  {
    ScopedEnv env("QXVARROOT", nullptr);
    const LoadOutcome o = load_both();
    EXPECT_EQ(SATTIME_ENOROOT, o.status);
    EXPECT_EQ(1, o.classic.exit_status);
    EXPECT_EQ("-E- QXVARROOT environment variable is not defined.\n", o.classic.out);
    const ChildResult r = run_in_child([] {
      double out[1];
      const double t[1] = {0.0};
      std::printf("%d", unix_to_tai93_n(1, t, out));
    });
    EXPECT_EQ(std::to_string(SATTIME_ENOROOT), r.out);
  }
  {
    ScopedEnv env("QXVARROOT", "");
    const LoadOutcome o = load_both();
    EXPECT_EQ(SATTIME_ENOFILE, o.status);
    EXPECT_TRUE(std::regex_match(o.classic.out, not_found(""))) << o.classic.out;
  }
}

// Hostile times through the TAI scales (bundled table, ten leap seconds):
// NaN and the infinities pass through as the arithmetic carries them, and the
// fill value is an ordinary time.
TEST(HostileTimes, TaiScales) {
  struct Case {
    const char* what;
    double t, tai93, from93, tai58, from58;
  };
  const Case kCases[] = {
      {"NaN", kNaN, kNaN, kNaN, kNaN, kNaN},
      {"+infinity", kInf, kInf, kInf, kInf, kInf},
      {"-infinity", -kInf, -kInf, -kInf, -kInf, -kInf},
      {"1e300", 1e300, 1e300, 1e300, 1e300, 1e300},
      {"-1e300", -1e300, -1e300, -1e300, -1e300, -1e300},
      {"the fill value", kFill, -725879167.0, 725813633.0, 378658460.0, -378723994.0},
      {"-0.0", -0.0, -725846400.0, 725846400.0, 378691227.0, -378691227.0},
  };
  ScopedEnv root("QXVARROOT", SATTIME_DATA_DIR);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = run_in_child([&c] {
      std::printf("%a %a %a %a %a", unix_to_tai93(c.t), tai93_to_unix(c.t), unix_to_tai58(c.t),
                  tai58_to_unix(c.t), yds2tai93(1993, 1, c.t));
    });
    EXPECT_EQ(0, r.exit_status) << r.out;
    char want[256];
    std::snprintf(want, sizeof want, "%a %a %a %a %a", c.tai93, c.from93, c.tai58, c.from58,
                  0.0 + c.t);
    EXPECT_EQ(want, r.out);
  }
}

// ---- Stops met by many threads at once ---------------------------------------------

// Sixteen threads meet the same stop together: one message, exit status 1.
ChildResult stop_from_threads(void (*call)()) {
  return run_in_child([call] {
    std::latch go(16);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
      threads.emplace_back([&] {
        go.arrive_and_wait();
        call();
      });
    }
    for (std::thread& t : threads) t.join();
  });
}

TEST(HostileThreads, OneMessageWhenThreadsStopTogether) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    {
      ScopedEnv env("QXVARROOT", nullptr);
      const ChildResult r = stop_from_threads([] { leapseconds_since_1993(0.0); });
      EXPECT_EQ(1, r.exit_status);
      EXPECT_EQ("-E- QXVARROOT environment variable is not defined.\n", r.out);
    }
    const ChildResult r = stop_from_threads([] { unix2isodate(0.0, 'X'); });
    EXPECT_EQ(1, r.exit_status);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("-W- [^\n]+ line [0-9]+: Bad timezone argument passed to "
                          "unix2isodate\\(\\)\\.\n")))
        << r.err;
  }
}

}  // namespace
