/*
 * Checks the ISO date text of Unix seconds in both directions: formatting, reading back, and the
 * variants that fill a caller's buffer or many records at once. Small tables fix the edge cases by
 * hand; large generated sets are then compared with the host C library, and the buffer and bulk
 * variants with the simpler calls. The TZ setting is shared by the whole process, so tests that
 * depend on it set it through a scoped object before they format. Calls that may end the process
 * run in a child, where exit status and output can be inspected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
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

// Copies the text out of the returned buffer at once, so that a later call in the same thread
// cannot change a result still being compared.
std::string iso(double t, char zone) { return unix2isodate(t, zone); }

// The reference text for the same time and zone letter. The size matters because a text that does
// not fit is expected as "Undefined time"; the default is the classic buffer, and the wide-buffer
// test passes its own.
std::string host_iso(double t, char zone, size_t size = SATTIME_ISODATE_SIZE) {
  return host_text(t, zone, HostForm::kIso, HostMs::kRounded, size);
}

}  // namespace

// ---- unix2isodate -------------------------------------------------------

struct IsoCase {
  const char* what;
  double t;
  const char* want;
};
// Milliseconds are cut off, not rounded to nearest, except within half a microsecond of the next
// one. 59.9999996 gives 999.9996 + 0.0005, which reaches 1000 and carries; 59.9999994 gives
// 999.9999 and stays at 999. The year limits follow from the 30-byte buffer: 20 characters follow
// the year, so nine digits need 29 plus the terminating zero, and ten digits need one byte too
// many.
const IsoCase kIsoCases[] = {
    {"Unix epoch", 0.0, "1970-01-01T00:00:00.000Z"},
    {"half second", 1104537600.5, "2005-01-01T00:00:00.500Z"},
    {".001 held just below", 1104537600.001, "2005-01-01T00:00:00.001Z"},
    {"rounds up into the next second", 1104537600.9999998, "2005-01-01T00:00:01.000Z"},
    {"carry through year end", 1104537599.9999998, "2005-01-01T00:00:00.000Z"},
    {"carry at 59.9999996 s", 59.9999996, "1970-01-01T00:01:00.000Z"},
    {"no carry at 59.9999994 s", 59.9999994, "1970-01-01T00:00:59.999Z"},
    {"before 1970: second taken downward", -0.25, "1969-12-31T23:59:59.750Z"},
    {"before 1970, whole", -1.0, "1969-12-31T23:59:59.000Z"},
    {"a microsecond before 1970", -1e-6, "1969-12-31T23:59:59.999Z"},
    {"a nanosecond before 1970 rounds up", -1e-9, "1970-01-01T00:00:00.000Z"},
    {"leap day", 951825600.5, "2000-02-29T12:00:00.500Z"},
    {"year 1", jan1(1), "1-01-01T00:00:00.000Z"},
    {"year before 1", jan1(-1) + 0.5, "-1-01-01T00:00:00.500Z"},
    {"nine-digit year fits", jan1(999999999), "999999999-01-01T00:00:00.000Z"},
    {"ten-digit year does not fit", jan1(1000000000), "Undefined time"},
    {"fill value", -32767.0, "Undefined time"},
    {"NaN", std::nan(""), "Undefined time"},
    {"+infinity", HUGE_VAL, "Undefined time"},
    {"-infinity", -HUGE_VAL, "Undefined time"},
    {"beyond every year", 1e300, "Undefined time"},
};

TEST(Unix2Isodate, UtcTableInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const IsoCase& c : kIsoCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      // The letter 'G' asks for UTC, so the same expected text must come out whatever TZ says.
      EXPECT_EQ(c.want, iso(c.t, 'G'));
    }
  }
}

struct LocalCase {
  const char* what;
  const char* zone;
  double t;
  const char* want;
};
// The suffix is the offset cut toward zero to whole hours, while the clock fields use the full
// offset: Kolkata at +5:30 shows 05:30 with "+05", and St. John's at -3:30 shows "-03". With 22
// characters after the year, two more than in UTC, a seven-character year is the longest that fits
// in 30 bytes.
const LocalCase kLocalCases[] = {
    {"EST winter", "EST5EDT", 0.0, "1969-12-31T19:00:00.000-05"},
    {"EDT summer", "EST5EDT", 1120219200.25, "2005-07-01T08:00:00.250-04"},
    {"EST5EDT carry into local midnight", "EST5EDT", 1104555599.9999998,
     "2005-01-01T00:00:00.000-05"},
    {"Kolkata, whole hours truncated", "Asia/Kolkata", 0.0, "1970-01-01T05:30:00.000+05"},
    {"Kolkata 2005", "Asia/Kolkata", 1104537600.5, "2005-01-01T05:30:00.500+05"},
    {"St. John's, three and a half west", "America/St_Johns", 1104537600.0,
     "2004-12-31T20:30:00.000-03"},
    {"UTC", "UTC", 0.0, "1970-01-01T00:00:00.000+00"},
    {"seven-character year fits", "UTC", jan1(-999999), "-999999-01-01T00:00:00.000+00"},
    {"eight-character year does not fit", "UTC", jan1(-1000000), "Undefined time"},
};

TEST(Unix2Isodate, LocalTable) {
  for (const LocalCase& c : kLocalCases) {
    SCOPED_TRACE(c.what);
    ScopedTz tz(c.zone);
    EXPECT_EQ(c.want, iso(c.t, 'L'));
  }
}

// A TZ set without tzset() counts at the next call, as with localtime().
TEST(Unix2Isodate, LocalFollowsTzChange) {
  ScopedTz tz("UTC");
  EXPECT_EQ("1970-01-01T00:00:00.000+00", iso(0.0, 'L'));
  // Changes the variable alone, without tzset(). Being declared after tz it is also destroyed
  // first, so the outer object has the last word on the zone.
  sattime::test::ScopedEnv raw("TZ", "Asia/Kolkata");
  EXPECT_EQ("1970-01-01T05:30:00.000+05", iso(0.0, 'L'));
}

// The host's breakdown and snprintf with the documented format give the same
// text, byte for byte, for every kind of time, in both zones.
TEST(Unix2Isodate, MatchesHostFormatting) {
  const std::vector<double> times = varied_times(100000, 1);
  for (const double t : times) {
    // Hexadecimal floating point prints the exact double, so a failing time can be put back into a
    // test without rounding.
    SCOPED_TRACE(testing::Message() << std::hexfloat << t);
    ASSERT_EQ(host_iso(t, 'G'), iso(t, 'G'));
  }
  std::vector<const char*> zones(std::begin(kZones), std::end(kZones));
  zones.push_back("Asia/Kolkata");
  // The local pass repeats for each zone, so it takes the first 10000 times instead of the whole
  // set.
  const std::vector<double> some(times.begin(), times.begin() + 10000);
  for (const char* zone : zones) {
    ScopedTz tz(zone);
    for (const double t : some) {
      SCOPED_TRACE(testing::Message() << zone << " " << std::hexfloat << t);
      ASSERT_EQ(host_iso(t, 'L'), iso(t, 'L'));
    }
  }
}

namespace {

// The formatters' UTC fields of whole seconds beside gmtime_r's.
testing::AssertionResult same_as_gmtime(int64_t whole) {
  const std::time_t secs = static_cast<std::time_t>(whole);
  std::tm tm{};
  sattime::detail::BrokenDownTime f{};
  const bool host = gmtime_r(&secs, &tm) != nullptr;
  const bool ours = sattime::detail::zone_fields(whole, 'G', &f);
  // Both sides must agree on whether the time has a breakdown at all. If both refuse it, that
  // counts as a match and the fields are not looked at.
  if (host != ours) return testing::AssertionFailure() << whole << ": host " << host;
  if (!host) return testing::AssertionSuccess();
  // struct tm counts years from 1900 and months and days of the year from 0, so these are shifted
  // to the library's numbering. The year is widened before the addition because tm_year can be
  // near the top of int, where adding 1900 would overflow.
  const int64_t want[] = {int64_t{tm.tm_year} + 1900,
                          tm.tm_mon + 1,
                          tm.tm_mday,
                          tm.tm_yday + 1,
                          tm.tm_hour,
                          tm.tm_min,
                          tm.tm_sec};
  const int64_t got[] = {f.year, f.month, f.mday, f.yday, f.hour, f.minute, f.second};
  if (std::equal(std::begin(want), std::end(want), std::begin(got))) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << whole << ": year " << f.year << " month " << f.month
                                     << " day " << f.mday << " yday " << f.yday;
}

}  // namespace

// Every day of 6,000 years around 1970 (a different second of each), the
// ends of the calendar core's fast day range, those of an earlier 32-bit
// range, and the ends of the host's year range.
TEST(Unix2Isodate, UtcFieldsMatchGmtimeEveryDay) {
  for (int64_t day = -1100000; day < 1100000; ++day) {
    // The second term moves the time of day from one day to the next, so the sweep does not test
    // midnights alone. Day 11 gives 87109 % 86400 = 709, which is 00:11:49.
    ASSERT_TRUE(same_as_gmtime(day * 86400 + (day * 7919) % 86400));
  }
  // This works out to day -12699422. The range is 2^30 days long, so kFastEnd, the first day past
  // it, is 1061042402. Both are 64-bit because they are multiplied by 86400 below.
  constexpr int64_t kFastFirst = -(719468 + 146097 * 82);
  constexpr int64_t kFastEnd = (int64_t{1} << 30) + kFastFirst;
  // The host's tm_year is a 32-bit int, so this is the start of the first year it cannot hold, and
  // `first` is the start of the earliest year it can. Sweeping across both checks that the two
  // sides begin to refuse at the same second.
  const int64_t last = static_cast<int64_t>(jan1(int64_t{INT32_MAX} + 1900 + 1));
  const int64_t first = static_cast<int64_t>(jan1(int64_t{INT32_MIN} + 1900));
  constexpr int64_t kCoreBorder = sattime::detail::kFastDayLimit;
  for (const int64_t edge : {kFastFirst * 86400, kFastEnd * 86400, -kCoreBorder * 86400,
                             kCoreBorder * 86400, last, first}) {
    // Hourly steps over three days on either side, 145 times per edge, so that the edge is crossed
    // and not just touched.
    for (int64_t d = -3 * 86400; d <= 3 * 86400; d += 3600) ASSERT_TRUE(same_as_gmtime(edge + d));
  }
}

// strftime's own date and time fields, with the rounded milliseconds.
TEST(Unix2Isodate, MatchesStrftime) {
  std::mt19937_64 rng(7);
  // Years in this span have four digits, so strftime's %Y and the library's unpadded year agree.
  std::uniform_real_distribution<double> span(jan1(1958), jan1(2100));
  for (int i = 0; i < 20000; ++i) {
    const double t = span(rng);
    const double whole = std::floor(t);
    // The rounding rule written out again: cut to whole milliseconds after adding half a
    // microsecond. A fraction of 0.9999996 gives 1000.0001 and so 1000.
    double ms = std::floor((t - whole) * 1000.0 + 0.0005);
    double second = whole;
    // The carry has to happen before gmtime_r, because it can change the minute, the day or even
    // the year. Left alone, 1000 would print as four digits.
    if (ms == 1000.0) {
      ms = 0.0;
      second += 1.0;
    }
    const std::time_t secs = static_cast<std::time_t>(second);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char want[64];
    const size_t n = std::strftime(want, sizeof want, "%Y-%m-%dT%H:%M:%S", &tm);
    // n is the length strftime wrote, so the milliseconds start on its terminating zero and make
    // one string.
    std::snprintf(want + n, sizeof want - n, ".%03dZ", static_cast<int>(ms));
    SCOPED_TRACE(testing::Message() << std::hexfloat << t);
    ASSERT_EQ(std::string(want), iso(t, 'G'));
  }
}

TEST(Unix2Isodate, FillValueBeforeZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    // Two of these letters are not valid zones. The fill value must be recognised before the
    // letter is looked at, so even they give the text, a zero exit status and nothing on the error
    // stream.
    for (const char sel : {'G', 'L', 'X', '\0'}) {
      SCOPED_TRACE(std::string(zone) + " zone letter " + std::to_string(sel));
      const sattime::test::ChildResult r =
          run_in_child([sel] { std::fputs(unix2isodate(-32767.0, sel), stdout); });
      EXPECT_EQ(0, r.exit_status);
      EXPECT_EQ("Undefined time", r.out);
      EXPECT_EQ("", r.err);
    }
  }
}

TEST(Unix2Isodate, BadZoneStops) {
  for (const char sel : {'X', 'g', 'l', '\0'}) {
    SCOPED_TRACE(std::string("zone letter ") + std::to_string(sel));
    // A bad zone letter with an ordinary time ends the process with status 1, so the call cannot
    // be made in the test process itself. The pattern below pins the message but leaves open the
    // text before "line" and the line number.
    const sattime::test::ChildResult r = run_in_child([sel] { unix2isodate(0.0, sel); });
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("-W- [^\n]+ line [0-9]+: Bad timezone argument passed to "
                          "unix2isodate\\(\\)\\.\n")))
        << r.err;
  }
}

// Each thread has its own buffer: a text returned in one thread survives
// any number of calls in another.
TEST(Unix2Isodate, BufferPerThread) {
  const char* mine = unix2isodate(0.0, 'G');
  const char* theirs = nullptr;
  std::thread other([&theirs] {
    for (int i = 0; i < 1000; ++i) theirs = unix2isodate(1104537600.5 + i, 'G');
    // The last call has i = 999, which is 16 minutes 39 seconds past midnight. The text is read
    // inside the thread, while the thread's buffer still exists.
    EXPECT_STREQ("2005-01-01T00:16:39.500Z", theirs);
  });
  other.join();
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ("1970-01-01T00:00:00.000Z", mine);
}

// ---- isodate2unix -------------------------------------------------------

struct ReadCase {
  const char* what;
  const char* text;
  double want;
  // True when the text was read through to its seconds field. isodate2unix returns `want` either
  // way; isodate2unix_r accepts the text only if this is true and the value is finite.
  bool complete;
};
// Fields that were not reached stay zero, and day 0 means the day before the first. So "2005" is
// 2004-12-31, "2005-03" is 2005-02-28, and the empty text, with year 1900 and January, is
// 1899-12-31. The fraction is added separately, from the first '.', with its exponent: ".5e1" adds
// 5 seconds.
const ReadCase kReadCases[] = {
    {"fraction and Z", "2005-01-01T00:00:00.5Z", 1104537600.5, true},
    {"zone designator ignored", "2005-01-01T00:00:00+05", 1104537600.0, true},
    {"negative zone ignored", "2005-01-01T00:00:00-0330", 1104537600.0, true},
    {"no designator", "2005-01-01T12:30:15", 1104582615.0, true},
    {"empty text is 1899-12-31", "", -2209075200.0, false},
    {"year only: January, day 0", "2005", 1104451200.0, false},
    {"stops at the month", "2005-03", 1109548800.0, false},
    {"date only", "2005-01-02", 1104624000.0, false},
    {"second 61 rolls on", "2005-01-01T23:59:61", 1104624001.0, true},
    {"short fields and white space", " 2005- 1-\t2T 3: 4: 5", 1104635045.0, true},
    {"month 13 rejected, year kept", "2005-13-01T00:00:00", 1104451200.0, false},
    {"fraction before the date counts", ".25", -2209075200.0 + 0.25, false},
    {"fraction read from the first '.'", "2005-01-01T00:00:00.5.7", 1104537600.5, true},
    {"fraction with exponent", "2005-01-01T00:00:00.5e1Z", 1104537605.0, true},
    {"a '.' alone adds nothing", "2005-01-01T00:00:00.Z", 1104537600.0, true},
    {"fraction overflowing to infinity", "2005-01-01T00:00:00.5e999", HUGE_VAL, true},
    {"fraction underflowing to zero", "2005-01-01T00:00:00.1e-400", 1104537600.0, true},
    {"lower-case t is no separator", "2005-01-01t12:00:00", 1104537600.0, false},
};

TEST(Isodate2Unix, TableInEveryZone) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const ReadCase& c : kReadCases) {
      SCOPED_TRACE(std::string(zone) + ": " + c.what);
      EXPECT_EQ(c.want, isodate2unix(c.text));
      double out = 42.0;
      const bool finite = std::isfinite(c.want);
      // An incomplete text is reported before an infinite value is considered. ERANGE is left for
      // complete texts whose fraction overflows, such as ".5e999".
      EXPECT_EQ(!c.complete ? SATTIME_EBADTEXT
                : finite    ? SATTIME_OK
                            : SATTIME_ERANGE,
                isodate2unix_r(c.text, &out));
      // The output may change on success alone; after either failure it must still hold the 42.0
      // set above.
      EXPECT_EQ(c.complete && finite ? c.want : 42.0, out);
    }
  }
}

TEST(Isodate2Unix, NullArguments) {
  // A null text reads as an empty one: the classic call returns 1899-12-31, and the _r form calls
  // it a bad text and leaves the output alone. A missing output is a size error even when the text
  // is good.
  EXPECT_EQ(-2209075200.0, isodate2unix(nullptr));
  double out = 42.0;
  EXPECT_EQ(SATTIME_EBADTEXT, isodate2unix_r(nullptr, &out));
  EXPECT_EQ(42.0, out);
  EXPECT_EQ(SATTIME_ESIZE, isodate2unix_r("2005-01-01T00:00:00", nullptr));
}

namespace {

// ISO-like texts that exercise the reading: valid ones, short fields, white
// space, signs, out-of-range and over-long fields, wrong separators, cut-off
// texts and every kind of tail after the seconds.
std::vector<std::string> varied_iso_texts(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&rng](std::initializer_list<const char*> options) {
    return std::string(*(options.begin() + rng() % options.size()));
  };
  // Writes a value from lo to hi, both included. Two times in twelve it is preceded by white space
  // or a sign, and one time in four it is not padded with zeros, so number(1, 12, 2) may give
  // "03", "3", " 3" or "-03".
  auto number = [&rng, &pick](int lo, int hi, int width) {
    std::string s;
    switch (rng() % 12) {
      case 0:
        s = pick({" ", "\t", "  ", "\n\v\f\r"});
        break;
      case 1:
        s = pick({"+", "-"});
        break;
      default:
        break;
    }
    const int v = lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    char buf[16];
    std::snprintf(buf, sizeof buf, rng() % 4 ? "%0*d" : "%d", width, v);
    return s + buf;
  };
  // About one separator in 25 is drawn from the list instead, which may still happen to hold the
  // right one.
  auto sep = [&rng, &pick](const char* want) {
    return rng() % 25 ? std::string(want) : pick({"", " ", "/", "t", "-", ":", "T", "."});
  };
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // A quarter of the texts draw their fields from wider ranges, so months up to 99 and
    // five-digit years turn up; the rest stay within the normal limits.
    const bool wild = rng() % 4 == 0;
    // The calls in this sum may be evaluated in any order, so the same seed can give different
    // texts with another compiler. Nothing may rely on a particular text being at a particular
    // place.
    std::string s = number(0, wild ? 99999 : 9999, 4) + sep("-") +
                    number(wild ? 0 : 1, wild ? 99 : 12, 2) + sep("-") +
                    number(wild ? 0 : 1, wild ? 99 : 31, 2) + sep("T") +
                    number(0, wild ? 99 : 23, 2) + sep(":") + number(0, wild ? 99 : 59, 2) +
                    sep(":") + number(0, wild ? 99 : 61, 2);
    // Fractions whose digits alone underflow, with and without a positive exponent.
    static const std::string kDeep = "." + std::string(400, '0') + "1";
    // The digits alone are worth 1e-401 and with the exponent 1e-396. Both lie below the smallest
    // double, so the fraction must come out as zero.
    static const std::string kDeepUp = kDeep + "e+5";
    // The tails after the seconds. Several put the fraction where conversion is hardest: overflow,
    // underflow, subnormal results, an exponent without digits, and a value close to half the
    // smallest double, where rounding decides between zero and that double.
    s += pick({"",
               "Z",
               kDeep.c_str(),
               kDeepUp.c_str(),
               "+05",
               "-0330",
               ".5Z",
               ".123",
               ".",
               ".e5",
               ".5e-3",
               ".5E+2Z",
               ".5e",
               ".000000000000000000001",
               ".99999999999999999999",
               ".5e999",
               ".1e-400",
               ".5e-320",
               ".2470328229206232720882e-323",
               ".1e-307",
               "..5",
               ".5.5",
               "Z.25",
               "  .75",
               ".0000000000000000000000000000000000000000000000000001e-290",
               ".00000000000000000000000000000000000000000000000000000000000001e370"});
    if (rng() % 8 == 0) {
      // A well-formed text with one field just outside its range, or at its edge.
      constexpr const char* kEdges[][2] = {{"00", "01"}, {"13", "12"}, {"00", "01"}, {"32", "31"},
                                           {"24", "23"}, {"60", "59"}, {"62", "61"}, {"99", "60"}};
      // Where the two digits of each kEdges pair go in "YYYY-MM-DDTHH:MM:SS": month at 5, day at
      // 8, hour at 11, minute at 14, second at 17. The two arrays run in parallel, so a pair added
      // to one needs its offset in the other.
      constexpr size_t kAt[] = {5, 5, 8, 8, 11, 14, 17, 17};
      const size_t k = rng() % std::size(kAt);
      char good[32];
      auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
      // Days stop at 28, so the date exists in each month and the field replaced below is the one
      // thing that can put the text out of range.
      std::snprintf(good, sizeof good, "%04u-%02u-%02uT%02u:%02u:%02u", below(10000), 1 + below(12),
                    1 + below(28), below(24), below(60), below(60));
      // Copies two characters without a terminating zero, which keeps the length. With k = 4 the
      // hour becomes "24", just outside, or "23", the last one inside.
      std::memcpy(good + kAt[k], kEdges[k][rng() % 2], 2);
      s = good;
    }
    // Cuts the text at a random length, from nothing up to the whole of it.
    if (rng() % 6 == 0) s.resize(rng() % (s.size() + 1));
    // The literal holds ten characters, so the index never reaches its terminating zero.
    if (rng() % 10 == 0 && !s.empty()) s[rng() % s.size()] = "0 .-+:Tx9\t"[rng() % 10];
    out.push_back(std::move(s));
  }
  return out;
}

// isodate2unix the host's way: strptime into a cleared record, timegm, and
// atof of the text from its first '.'.
double host_isodate(const std::string& text, bool* complete) {
  // Starting from zeros matters: strptime may stop early, and the fields it did not reach then
  // stay at zero. timegm turns the resulting day 0 into the last day of the month before.
  std::tm tm{};
  *complete = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm) != nullptr;
  double r = static_cast<double>(timegm(&tm));
  // The fraction is added even if strptime failed, which is why ".25" on its own still counts a
  // quarter of a second.
  if (const char* dot = std::strchr(text.c_str(), '.')) r += std::atof(dot);
  return r;
}

}  // namespace

TEST(Isodate2Unix, MatchesStrptimeTimegmAtof) {
  for (const std::string& text : varied_iso_texts(200000, 3)) {
    SCOPED_TRACE(testing::Message() << '"' << text << '"');
    bool complete = false;
    const double want = host_isodate(text, &complete);
    const double got = isodate2unix(text.c_str());
    // Compares the bits of the two doubles, which is stricter than ==: zeros of different sign
    // would differ here.
    ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << want << " vs " << got;
    double out = 0.0;
    ASSERT_EQ(!complete             ? SATTIME_EBADTEXT
              : std::isfinite(want) ? SATTIME_OK
                                    : SATTIME_ERANGE,
              isodate2unix_r(text.c_str(), &out));
  }
}

// ISO text -> Unix -> ISO text, to the millisecond, in every zone.
TEST(Isodate2Unix, RoundTripsInEveryZone) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int64_t> span(0, static_cast<int64_t>(jan1(2100)) - 1);
  std::uniform_int_distribution<int> ms(0, 999);
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (int i = 0; i < 5000; ++i) {
      // Dividing whole milliseconds by 1000.0 gives the double nearest to the decimal fraction,
      // which is also what reading ".001" gives. Adding it to the same whole second rounds the
      // same way, so the comparison below can ask for exact equality.
      const double t = static_cast<double>(span(rng)) + ms(rng) / 1000.0;
      const std::string text = iso(t, 'G');
      SCOPED_TRACE(std::string(zone) + ": " + text);
      const double back = isodate2unix(text.c_str());
      ASSERT_EQ(t, back);
      ASSERT_EQ(text, iso(back, 'G'));
    }
  }
}

// ---- unix2isodate_r and unix2isodate_n ----------------------------------

TEST(Unix2IsodateR, AgreesWithClassic) {
  for (const double t : varied_times(20000, 5)) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << t);
    char buf[SATTIME_ISODATE_SIZE];
    const int rc = unix2isodate_r(t, 'G', buf, sizeof buf);
    const std::string classic = iso(t, 'G');
    if (rc == SATTIME_OK) {
      ASSERT_EQ(classic, buf);
    } else {
      // The classic call has one text for all failures; the _r form tells a time without a
      // breakdown from a text too long for the buffer, and leaves an empty string for both.
      ASSERT_EQ("Undefined time", classic);
      ASSERT_TRUE(rc == SATTIME_ERANGE || rc == SATTIME_ESIZE) << rc;
      ASSERT_STREQ("", buf);
    }
  }
}

// A large buffer holds texts the classic 30 bytes cannot; the only times
// refused are those gmtime_r and localtime_r refuse.
TEST(Unix2IsodateR, WideBufferAgreesWithHost) {
  const double last = jan1(int64_t{INT32_MAX} + 1900 + 1);
  const double first = jan1(int64_t{INT32_MIN} + 1900);
  std::vector<double> times = varied_times(20000, 9);
  // Adds times around both ends of the host's year range, and the two years the classic tables
  // refuse purely for length.
  times.insert(times.end(), {last - 1.0, last - 0.25, last, first, first - 1.0, first + 0.5,
                             jan1(-1000000), jan1(1000000000)});
  for (const char* zone : {"UTC", "EST5EDT", "Asia/Kolkata"}) {
    ScopedTz tz(zone);
    for (const char sel : {'G', 'L'}) {
      for (const double t : times) {
        SCOPED_TRACE(testing::Message() << zone << " " << sel << " " << std::hexfloat << t);
        char buf[64];
        const int rc = unix2isodate_r(t, sel, buf, sizeof buf);
        const std::string want = host_iso(t, sel, sizeof buf);
        if (rc == SATTIME_OK) {
          ASSERT_EQ(want, buf);
        } else {
          // The longest year here has eleven characters, sign included, and 22 follow it in local
          // form, so 64 bytes are ample. A size error would therefore be wrong, and a refusal has
          // to mean the range.
          ASSERT_EQ(SATTIME_ERANGE, rc);
          ASSERT_EQ("Undefined time", want);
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
// The fill value counts as a success: given enough room, the _r form writes "Undefined time" and
// returns SATTIME_OK, even with a bad zone letter.
constexpr SizeCase kSizeCases[] = {
    {"UTC text", 1104537600.5, 'G'},
    {"local text", 0.0, 'L'},
    {"fill value", -32767.0, 'G'},
    {"fill value, bad zone", -32767.0, 'X'},
};

TEST(Unix2IsodateR, BufferSizes) {
  ScopedTz tz("EST5EDT");
  for (const SizeCase& c : kSizeCases) {
    const std::string want = iso(c.t, c.zone);
    // The last two sizes sit on either side of the limit. The UTC text has 24 characters, so 24
    // bytes are refused for want of the terminating zero and 25 are enough.
    for (const size_t size : {size_t{0}, size_t{1}, want.size(), want.size() + 1}) {
      SCOPED_TRACE(std::string(c.what) + ", size " + std::to_string(size));
      char buf[40];
      std::memset(buf, '#', sizeof buf);
      const int rc = unix2isodate_r(c.t, c.zone, buf, size);
      if (size > want.size()) {
        EXPECT_EQ(SATTIME_OK, rc);
        EXPECT_EQ(want, buf);
      } else {
        EXPECT_EQ(SATTIME_ESIZE, rc);
        // A refusal leaves an empty string, which takes one byte. With size 0 there is no room
        // even for that, so the filler must survive.
        EXPECT_EQ(size > 0 ? '\0' : '#', buf[0]);
      }
      EXPECT_EQ('#', buf[size]) << "wrote past the buffer";
    }
  }
  EXPECT_EQ(SATTIME_ESIZE, unix2isodate_r(0.0, 'G', nullptr, 64));
}

TEST(Unix2IsodateR, Failures) {
  char buf[64] = "x";
  EXPECT_EQ(SATTIME_EBADZONE, unix2isodate_r(0.0, 'X', buf, sizeof buf));
  EXPECT_STREQ("", buf);
  for (const double t : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
    // The call before left buf empty, so it is filled again; otherwise the check for an empty
    // string would prove nothing on later passes.
    std::strcpy(buf, "x");
    EXPECT_EQ(SATTIME_ERANGE, unix2isodate_r(t, 'G', buf, sizeof buf));
    EXPECT_STREQ("", buf);
  }
}

TEST(Unix2IsodateN, AgreesWithScalarLoop) {
  sattime::test::expect_bulk_matches_loop(varied_times(5000, 13), unix2isodate_n, unix2isodate_r,
                                          SATTIME_ISODATE_SIZE, 41, {"UTC", "EST5EDT"});
}

// Sorted scans, forwards and backwards across day, year and leap-day
// boundaries, byte for byte as the _r loop writes them.
TEST(Unix2IsodateN, FollowsSortedScans) {
  sattime::test::expect_bulk_matches_loop(sattime::test::scan_times(), unix2isodate_n,
                                          unix2isodate_r, SATTIME_ISODATE_SIZE, 41,
                                          {"UTC", "EST5EDT"});
}

TEST(Unix2IsodateN, RefusesWithoutWriting) {
  const double times[] = {0.0, -32767.0};
  char block[2 * SATTIME_ISODATE_SIZE];
  std::memset(block, '#', sizeof block);
  // One byte too few per record is refused for the whole block, and so is a bad zone letter. Both
  // must be found before the first record is written, as the check for untouched filler below
  // shows.
  EXPECT_EQ(SATTIME_ESIZE, unix2isodate_n(2, times, 'G', block, SATTIME_ISODATE_SIZE - 1));
  EXPECT_EQ(SATTIME_EBADZONE, unix2isodate_n(2, times, 'X', block, SATTIME_ISODATE_SIZE));
  EXPECT_EQ(std::string(sizeof block, '#'), std::string(block, sizeof block));
  // With no values there is nothing to read or write, so null pointers and a zero record size are
  // accepted.
  EXPECT_EQ(SATTIME_OK, unix2isodate_n(0, nullptr, 'G', nullptr, 0));
}
