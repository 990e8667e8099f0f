/*
 * Checks the conversions of calendar fields and date texts to a year, day of year and millisecond
 * of day, and the addition of milliseconds to such a triple. Small wrappers return the three
 * outputs as one value, so a whole result is compared at once. Tables pin the edge cases, then
 * seeded random inputs are compared with a reference: glibc's calendar, sscanf, the library's own
 * Unix-seconds chain or exact integer milliseconds. The sscanf references pass their numbers
 * through the same field conversion as the library call under test, so they check the reading of
 * text and leave the calendar arithmetic to the ymdhms2ydmsec tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "sattime.h"
#include "scoped_env.hpp"

namespace {

using sattime::test::kZones;
using sattime::test::ScopedTz;

// Holds the outputs as int32_t, the width the library writes, so wrapped or negative values can be
// compared as they come. The defaulted comparison covers the three fields together.
struct Triple {
  int32_t year, day, msec;
  bool operator==(const Triple&) const = default;
};
// The result expected for refused input: the fill value in all three fields, not just in one.
constexpr Triple kFillTriple = {TIME_UNDEFINED, TIME_UNDEFINED, TIME_UNDEFINED};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a Triple in
// failure messages, so it must stay in the namespace of Triple.
void PrintTo(const Triple& t, std::ostream* os) {
  *os << "{" << t.year << ", " << t.day << ", " << t.msec << "}";
}

// The outputs start at 1, 2, 3, which is not the fill triple, so a call that refuses its input
// without writing the fill values fails the comparison.
Triple from_fields(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
  Triple t{1, 2, 3};
  ymdhms2ydmsec(y, mo, d, h, mi, s, &t.year, &t.day, &t.msec);
  return t;
}
Triple from_date(const char* text) {
  Triple t{1, 2, 3};
  date2ydmsec(text, &t.year, &t.day, &t.msec);
  return t;
}
Triple from_iso(const char* text) {
  Triple t{1, 2, 3};
  isodate2ydmsec(text, &t.year, &t.day, &t.msec);
  return t;
}
// Works on its own copy of the triple, because addmsec updates its arguments in place and the
// callers still need the input for the trace.
Triple plus(Triple t, int32_t delta) {
  addmsec(&t.year, &t.day, &t.msec, delta);
  return t;
}

// glibc's broken-down UTC time of Unix seconds.
std::tm utc(int64_t secs) {
  const time_t t = static_cast<time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}
// Takes the month as 1 to 12, while tm_mon counts from 0. timegm normalizes a day past the month's
// end, so 2003-02-31 becomes 2003-03-03, and it ignores TZ, unlike mktime.
int64_t timegm_of(int64_t year, int mon1, int mday) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = mon1 - 1;
  tm.tm_mday = mday;
  return timegm(&tm);
}

// ---- ymdhms2ydmsec ----------------------------------------------------------

TEST(Ymdhms2ydmsec, Table) {
  struct Case {
    const char* what;
    int32_t y, mo, d, h, mi, s;
    Triple want;
  };
  // The day is the days before the month plus the day field, and the time fields are summed with
  // their signs: 2001, month 2, day 40 gives 31 + 40 = 71, and 25 h - 1 min + 70 s is 90010 s. In
  // the wrapping row, 2147484 s is 2147484000 ms, less 2^32 is -2147483296. Only the month is
  // checked, since it picks a table row.
  constexpr Case kCases[] = {
      {"March 1 in a leap year", 2004, 3, 1, 0, 0, 1, {2004, 61, 1000}},
      {"March 1 in a common year", 2003, 3, 1, 0, 0, 1, {2003, 60, 1000}},
      {"last millisecond-free second", 2000, 12, 31, 23, 59, 59, {2000, 366, 86399000}},
      {"1900 is common", 1900, 12, 31, 0, 0, 0, {1900, 365, 0}},
      {"fields are not validated", 2001, 2, 40, 25, -1, 70, {2001, 71, 90010000}},
      {"month 0 has no table row", 2004, 0, 1, 0, 0, 0, kFillTriple},
      {"month 13 has no table row", 2004, 13, 1, 0, 0, 0, kFillTriple},
      {"negative month", 2004, -1, 1, 0, 0, 0, kFillTriple},
      {"smallest month", 2004, INT32_MIN, 1, 0, 0, 0, kFillTriple},
      {"largest month", 2004, INT32_MAX, 1, 0, 0, 0, kFillTriple},
      {"day wraps modulo 2^32", 2004, 12, INT32_MAX, 0, 0, 0, {2004, INT32_MIN + 334, 0}},
      {"ms wrap like 32-bit arithmetic", 2004, 1, 1, 0, 0, 2147484, {2004, 1, -2147483296}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, from_fields(c.y, c.mo, c.d, c.h, c.mi, c.s));
  }
}

// Valid fields against glibc: timegm places the date and time, gmtime_r
// names its day of year.
TEST(Ymdhms2ydmsec, AgreesWithGlibcOnValidFields) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<int32_t> year(-4000, 9999), month(1, 12), mday(1, 31), hour(0, 23),
      minute(0, 59), second(0, 59);
  for (int i = 0; i < 100000; ++i) {
    const int32_t y = year(rng), mo = month(rng), d = mday(rng);
    const int32_t h = hour(rng), mi = minute(rng), s = second(rng);
    // Day 31 of a short month is the next month's first days, same day count.
    const int64_t midnight = timegm_of(y, mo, d);
    // tm_yday counts from 0, hence the + 1. The year can be taken from the input because December
    // has 31 days, so a day of 31 or less never runs into the next year.
    const Triple want = {y, utc(midnight).tm_yday + 1, (h * 3600 + mi * 60 + s) * 1000};
    SCOPED_TRACE(testing::Message()
                 << y << "-" << mo << "-" << d << " " << h << ":" << mi << ":" << s);
    ASSERT_EQ(want, from_fields(y, mo, d, h, mi, s));
  }
}

// Any int32 fields: day and ms are what wrapping 32-bit arithmetic gives
// (computed here in unsigned arithmetic). Leap years repeat every 400 years,
// so glibc can name the month's start for any year.
TEST(Ymdhms2ydmsec, WrapsLike32BitArithmeticForAnyInput) {
  std::mt19937_64 rng(55);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), month(1, 12);
  for (int i = 0; i < 100000; ++i) {
    const int32_t y = any(rng), mo = month(rng), d = any(rng);
    const int32_t h = any(rng), mi = any(rng), s = any(rng);
    // Maps the year into 2000..2399 with the same leap rule. The second modulo handles negative
    // remainders: year -1 gives -1, then 399, so 2399 stands for it.
    const int64_t same_leap_year = 2000 + ((int64_t{y} % 400) + 400) % 400;
    const uint32_t month_start =
        static_cast<uint32_t>(utc(timegm_of(same_leap_year, mo, 1)).tm_yday);
    // Unsigned arithmetic wraps modulo 2^32 by definition, while the same overflow in int32_t
    // would be undefined behaviour in the test itself.
    const uint32_t ms = ((static_cast<uint32_t>(h) * 60u + static_cast<uint32_t>(mi)) * 60u +
                         static_cast<uint32_t>(s)) *
                        1000u;
    const Triple want = {y, static_cast<int32_t>(static_cast<uint32_t>(d) + month_start),
                         static_cast<int32_t>(ms)};
    SCOPED_TRACE(testing::Message()
                 << y << " " << mo << " " << d << " " << h << " " << mi << " " << s);
    ASSERT_EQ(want, from_fields(y, mo, d, h, mi, s));
  }
}

// ---- date2ydmsec and isodate2ydmsec -----------------------------------------

TEST(Date2ydmsec, Table) {
  struct Case {
    const char* what;
    const char* text;
    Triple want;
  };
  // The seventh field is hundredths of a second, so 50 adds 500 ms to 43200000. In the signed row
  // a sign uses one of the two characters of its field: +2 and +1 are February 1, day 32, and the
  // four -1 fields give -3661000 - 10 ms.
  constexpr Case kCases[] = {
      {"leap day noon and a half second", "2004022912000050", {2004, 60, 43200500}},
      {"trailing text is ignored", "2004022912000050 UTC", {2004, 60, 43200500}},
      {"blanks before fields are skipped", " 2004 02 29\t12\n00 00 50", {2004, 60, 43200500}},
      {"signed fields count the sign", "2004+2+1-1-1-1-1", {2004, 32, -3661010}},
      {"short fields end at a non-digit", "2004 2 29 12 0 0 5", {2004, 60, 43200050}},
      {"only three values", "20040229", kFillTriple},
      {"six values", "20040229120000", kFillTriple},
      {"empty text", "", kFillTriple},
      {"letters", "abcd022912000050", kFillTriple},
      {"sign without digit", "2004022912000-", kFillTriple},
      {"two signs", "2004022912000+-5", kFillTriple},
      {"month 13 adds no hundredths", "2004132912000050", kFillTriple},
      {"month 00", "2004002912000050", kFillTriple},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, from_date(c.text));
  }
  SCOPED_TRACE("null text");
  EXPECT_EQ(kFillTriple, from_date(nullptr));
}

TEST(Isodate2ydmsec, Table) {
  struct Case {
    const char* what;
    const char* text;
    Triple want;
  };
  // The numbers may have blanks before them, but the literal characters may not. A text counts as
  // read once the seconds are converted, so what follows them cannot refuse it. In "-2004-02" the
  // four-character year is -200, and the 4 then stands where a '-' is needed.
  constexpr Case kCases[] = {
      {"leap day noon", "2004-02-29T12:00:00Z", {2004, 60, 43200000}},
      {"fraction ignored", "2004-02-29T12:00:00.75Z", {2004, 60, 43200000}},
      {"zone letter missing", "2004-02-29T12:00:00", {2004, 60, 43200000}},
      {"other zone", "2004-02-29T12:00:00+05:00", {2004, 60, 43200000}},
      {"blanks before numbers", " 2004-  2-29T 1: 2: 3Z", {2004, 60, 3723000}},
      {"short fields", "4-2-9T1:2:3", {4, 40, 3723000}},
      {"negative fields", "2004-02--1T-1:-1:-1", {2004, 30, -3661000}},
      {"date only", "2004-02-29", kFillTriple},
      {"blank instead of T", "2004-02-29 12:00:00Z", kFillTriple},
      {"seconds missing", "2004-02-29T12:00:Z", kFillTriple},
      {"blank before a literal", "2004 -02-29T12:00:00Z", kFillTriple},
      {"sign eats the year width", "-2004-02-29T12:00:00Z", kFillTriple},
      {"month 13", "2004-13-01T00:00:00Z", kFillTriple},
      {"empty text", "", kFillTriple},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, from_iso(c.text));
  }
  SCOPED_TRACE("null text");
  EXPECT_EQ(kFillTriple, from_iso(nullptr));
}

// Texts for the differential tests: valid texts of the pattern, then edited
// at random with the characters a scanf reading reacts to.
class TextMaker {
 public:
  explicit TextMaker(uint64_t seed) : rng_(seed) {}

  // The ranges run past the real ones on purpose: months 0, 13 and 14 must be refused, while day
  // 35 or minute 70 must be carried through unchecked. The text fits the pattern, but is not
  // necessarily a real date.
  std::string valid(bool iso) {
    char buf[64];
    std::uniform_int_distribution<int> y(0, 9999), mo(0, 14), d(0, 35), h(0, 30), mi(0, 70),
        cc(0, 99);
    if (iso) {
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y(rng_), mo(rng_), d(rng_),
                    h(rng_), mi(rng_), mi(rng_));
    } else {
      std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%02d", y(rng_), mo(rng_), d(rng_),
                    h(rng_), mi(rng_), mi(rng_), cc(rng_));
    }
    return buf;
  }

  std::string edited(bool iso) {
    std::string s = valid(iso);
    const int edits = pick(0, 3);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length, which is right for inserting and cutting but points at
      // no character; the erasing and replacing cases test for that and then leave the text as it
      // is.
      const size_t at = static_cast<size_t>(pick(0, static_cast<int>(s.size())));
      switch (pick(0, 4)) {
        case 0:
          s.insert(at, 1, any_char());
          break;  // extra character
        case 1:
          if (at < s.size()) s.erase(at, 1);
          break;  // short field
        case 2:
          if (at < s.size()) s[at] = any_char();
          break;  // replaced
        case 3:
          s.resize(at);
          break;  // cut short
        case 4:
          // Inserts a run of one to three copies of a single blank character, to test that blanks
          // are skipped before a number and do not count towards its width.
          s.insert(at, std::string(static_cast<size_t>(pick(1, 3)), space()));
          break;
      }
    }
    return s;
  }

 private:
  // Both bounds are inclusive, so callers pass the last valid index and not the size.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  char space() { return " \t\n\v\f\r"[pick(0, 5)]; }
  char any_char() {
    static constexpr char kChars[] = "0123456789 \t\n\v\f\r+-+-TZ:.x";
    // The array's size includes the terminating null, so its last real character is at sizeof - 2.
    // Picking the null would cut the text short where c_str() is read. Both signs stand twice in
    // the list and so come up twice as often as the other characters.
    return kChars[pick(0, sizeof kChars - 2)];
  }
  std::mt19937_64 rng_;
};

// What the classic reading gives: the C library's sscanf, then the fields.
Triple date_by_sscanf(const char* text) {
  int f[7];
  // sscanf returns the number of converted fields, or EOF for an empty text, so one comparison
  // catches both, and the unset entries of f are not read.
  if (std::sscanf(text, "%4d%2d%2d%2d%2d%2d%2d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) !=
      7)
    return kFillTriple;
  Triple t = from_fields(f[0], f[1], f[2], f[3], f[4], f[5]);
  // The hundredths must not be added to a refused month, or the fill value would no longer match.
  // A valid result cannot be mistaken for the fill triple, as four characters cannot spell a year
  // of -32767.
  if (t != kFillTriple) t.msec += f[6] * 10;
  return t;
}
Triple iso_by_sscanf(const char* text) {
  int f[6];
  // The trailing Z has no effect on the count, since sscanf counts conversions and not matched
  // literals.
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2dZ", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) != 6)
    return kFillTriple;
  return from_fields(f[0], f[1], f[2], f[3], f[4], f[5]);
}

TEST(Date2ydmsec, ReadsAsSscanfDoes) {
  TextMaker maker(2004);
  int read = 0, refused = 0;
  // One text in four is left unedited, so 50000 of them fit the pattern; the others get up to
  // three edits.
  for (int i = 0; i < 200000; ++i) {
    const std::string text = i % 4 == 0 ? maker.valid(false) : maker.edited(false);
    SCOPED_TRACE("text \"" + text + "\"");
    const Triple want = date_by_sscanf(text.c_str());
    ASSERT_EQ(want, from_date(text.c_str()));
    (want == kFillTriple ? refused : read) += 1;
  }
  // The edits must exercise both outcomes for the comparison to mean anything.
  EXPECT_GT(read, 50000);
  EXPECT_GT(refused, 50000);
}

TEST(Isodate2ydmsec, ReadsAsSscanfDoes) {
  TextMaker maker(2005);
  int read = 0, refused = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text = i % 4 == 0 ? maker.valid(true) : maker.edited(true);
    SCOPED_TRACE("text \"" + text + "\"");
    const Triple want = iso_by_sscanf(text.c_str());
    ASSERT_EQ(want, from_iso(text.c_str()));
    (want == kFillTriple ? refused : read) += 1;
  }
  EXPECT_GT(read, 50000);
  // As for the plain dates, a low count here would mean that the random texts had become too
  // one-sided to compare the two readings.
  EXPECT_GT(refused, 50000);
}

// ---- addmsec ---------------------------------------------------------------

TEST(Addmsec, Table) {
  struct Case {
    const char* what;
    Triple in;
    int32_t delta;
    Triple want;
  };
  // The largest increment, 2147483647 ms, is 24 days and 73883647 ms, so day 1 becomes day 25. The
  // row for the fill test starts at 53633000 ms on the last day of 1969, which is 53633000 -
  // 86400000 = -32767000 ms from 1970: the instant equals the fill value in seconds, so year and
  // day come back as fill and the ms as -32767 * 1000.
  constexpr Case kCases[] = {
      {"into the next year", {2004, 366, 86399999}, 1, {2005, 1, 0}},
      {"back into the leap year", {2005, 1, 0}, -1, {2004, 366, 86399999}},
      {"ms of day kept exactly (no truncation)", {2005, 100, 1}, 0, {2005, 100, 1}},
      {"a day forward", {2005, 100, 43200123}, 86400000, {2005, 101, 43200123}},
      {"ms past the day's end roll over", {2005, 100, 86400000}, 0, {2005, 101, 0}},
      {"day 0 is the eve", {2005, 0, 0}, 0, {2004, 366, 0}},
      {"landing on -32767.0 s meets the fill test",
       {1969, 365, 53633000},
       0,
       {TIME_UNDEFINED, TIME_UNDEFINED, -32767000}},
      {"before 1970 the fraction stays with the next second", {1970, 1, 0}, -250, {1970, 1, -250}},
      {"whole seconds before 1970", {1970, 1, 0}, -1000, {1969, 365, 86399000}},
      {"a midnight the double sum misses from below", {1970, 2, 66206317}, -66206317, {1970, 2, 0}},
      {"a midnight the double sum misses from below, forward",
       {1970, 3, 69783143},
       16616857,
       {1970, 4, 0}},
      {"a second before 1970 the double sum misses from above",
       {1969, 365, 86399100},
       -100,
       {1969, 365, 86399000}},
      {"largest increment", {2000, 1, 0}, INT32_MAX, {2000, 25, 73883647}},
      {"smallest increment", {2000, 1, 0}, INT32_MIN, {1999, 341, 12516352}},
      {"year narrowed to 16 bits", {2000 + 65536, 1, 0}, 0, {2000, 1, 0}},
      {"day narrowed to 16 bits", {2000, 1 + 65536, 0}, 0, {2000, 1, 0}},
  };
  // The same results are expected under each zone, because the arithmetic is in UTC and must not
  // pick up the host's offset.
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.what << " under TZ=" << zone);
      EXPECT_EQ(c.want, plus(c.in, c.delta));
    }
  }
}

// Away from whole seconds, addmsec is the chain yds2unix, add, unix2yds with
// the ms rounded, for any int32 triple and increment, in every zone.
TEST(Addmsec, IsTheUnixSecondsChain) {
  for (const char* zone : kZones) {
    ScopedTz tz(zone);
    std::mt19937_64 rng(1993);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 50000; ++i) {
      const Triple in = {any(rng), any(rng), any(rng)};
      const int32_t delta = any(rng);
      // The casts repeat the narrowing of year and day to 16 bits that addmsec is expected to do,
      // so random int32 values reach the chain in the same form.
      const double u = delta / 1000.0 + yds2unix(static_cast<int16_t>(in.year),
                                                 static_cast<int16_t>(in.day), in.msec / 1000.0);
      int16_t y, d;
      double s;
      unix2yds(u, &y, &d, &s);
      const Triple want = {y, d, static_cast<int32_t>(std::lround(s * 1000.0))};
      // On a whole second the double sum can fall just below or above it and name the wrong
      // second, so those cases are left to NamesTheExactSum. The fill result is also a multiple of
      // 1000 ms, but it is still compared.
      if (s != TIME_UNDEFINED && want.msec % 1000 == 0) continue;
      SCOPED_TRACE(testing::Message() << "TZ=" << zone << " {" << in.year << ", " << in.day << ", "
                                      << in.msec << "} + " << delta);
      ASSERT_EQ(want, plus(in, delta));
    }
  }
}

// What unix2yds's rules name for the exact instant `ms` (integer ms since
// 1970): the whole second, truncated toward zero, gives glibc's date, and the
// ms count from that date's midnight (negative before 1970 when the instant
// has a fraction). A year outside 16 bits, or the instant -32767 s, is the
// fill value.
Triple named(int64_t ms) {
  // The ms field is the fill value in seconds times 1000, -32767000, unlike kFillTriple, where the
  // fill value itself stands in the ms field.
  constexpr Triple kFillSum = {TIME_UNDEFINED, TIME_UNDEFINED, TIME_UNDEFINED * 1000};
  if (ms == int64_t{TIME_UNDEFINED} * 1000) return kFillSum;
  // Integer division truncates toward zero, so -250 ms gives second 0 and the result {1970, 1,
  // -250}, while -1250 ms gives second -1 and {1969, 365, 86399000 - 250}.
  const int64_t whole = ms / 1000;
  const std::tm tm = utc(whole);
  const int64_t year = tm.tm_year + int64_t{1900};
  if (year < INT16_MIN || year > INT16_MAX) return kFillSum;
  const int64_t sod = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  return {static_cast<int32_t>(year), tm.tm_yday + 1,
          static_cast<int32_t>(sod * 1000 + ms - whole * 1000)};
}

// Against integer milliseconds and glibc's calendar: the result names the
// exact sum. Inputs: any int32 triple and increment (year and day narrowed
// to 16 bits); dates 1900..2100 with increments of every size; and sums
// landing exactly on whole seconds and midnights around 1970, where the
// double sum of the chain falls a hair to either side of them.
TEST(Addmsec, NamesTheExactSum) {
  for (const char* zone : {"UTC", "Europe/Moscow", "America/Caracas"}) {
    ScopedTz tz(zone);
    std::mt19937_64 rng(2005);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), year(1900, 2100),
        near_epoch(1969, 1970), day(1, 366), msec(0, 86399999), mode(0, 3), scale(0, 9),
        seconds(-5000, 5000), days(-3, 3);
    for (int i = 0; i < 100000; ++i) {
      const int m = mode(rng);
      Triple in = {any(rng), any(rng), any(rng)};
      // Mode 0 keeps the arbitrary int32 triple, mode 1 takes a date in 1900..2100, and modes 2
      // and 3 stay in 1969 and 1970, where truncation toward zero changes sides.
      if (m > 0) in = {m == 1 ? year(rng) : near_epoch(rng), day(rng), msec(rng)};
      // The exact start in integer ms: January 1 of the narrowed year, plus the narrowed day less
      // one, plus the ms. Adding days this way lets day 366 of a common year, or a negative day,
      // roll over as it should.
      const int64_t start = (timegm_of(static_cast<int16_t>(in.year), 1, 1) +
                             (static_cast<int16_t>(in.day) - 1) * int64_t{86400}) *
                                1000 +
                            in.msec;
      int64_t dt = any(rng);
      // Divides by a power of 8 from 1 to 2^27, so the increments range from the full int32 size
      // down to a few ms.
      if (m == 1) dt /= int64_t{1} << (3 * scale(rng));
      // Picks the increment backwards from the goal: the sum is a whole second within about 5000 s
      // of the start, whatever ms the start has.
      if (m == 2) dt = (start / 1000 + seconds(rng)) * 1000 - start;
      // The same for a midnight within a few days of the start. The increment stays below four
      // days, 345600000 ms, so the cast to int32_t below loses nothing.
      if (m == 3) dt = (start / 86400000 + days(rng)) * 86400000 - start;
      const Triple got = plus(in, static_cast<int32_t>(dt));
      SCOPED_TRACE(testing::Message() << "TZ=" << zone << " {" << in.year << ", " << in.day << ", "
                                      << in.msec << "} + " << dt);
      ASSERT_EQ(named(start + dt), got);
    }
  }
}

}  // namespace
