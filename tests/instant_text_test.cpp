// Exact instants as text: every accepted shape of sattime_parse with its
// value, every refused one with its status, zone offsets (second 60 through
// an offset), sattime_format's forms, digits, truncation and sizes, and
// round trips of random instants in every scale, form and digit count, under
// several host zones (the text never depends on them). Civil fields as text
// on the proleptic calendar (sattime_civil_*) against glibc's gmtime_r over
// years 1 to 9999, their checks, zones and errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "sattime.h"
#include "scoped_env.hpp"

namespace {

// Feeds the text routines mostly from tables: a row holds a label for SCOPED_TRACE, an input and
// the value or status wanted, and one loop per table makes the calls. Small helpers wrap calls
// that have to succeed and hand back plain values; calls due to fail go straight to the library,
// often with preset outputs, so that a stray write or a missing terminator shows. Instants are
// whole seconds counted from 1958-01-01 in TAI plus a fraction in attoseconds, kAtto to the
// second. Larger tests send written text back through the parser, or take their expected fields
// from gmtime_r instead of a table.
constexpr int64_t kAtto = 1000000000000000000;
// 2016-12-31T23:59:60Z, the last leap second of the bundled table.
constexpr int64_t kLeap2016 = 1861920036;

// For texts that must be accepted. The check is an EXPECT, so a failure is reported with the text
// and the caller still gets a value; the preset of -1 in both members makes an unwritten result
// easy to recognise.
sattime_instant parse(const char* text, int scale = SATTIME_UTC) {
  sattime_instant t{-1, -1};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, scale, &t)) << text;
  return t;
}

// Counterpart of parse for instants that must format. The result is a std::string, so comparing it
// with a literal compares characters and not pointers; 64 bytes leave ample room for the longest
// form, 39 characters with 18 digits and Z.
std::string format(sattime_instant t, int scale, char form, int digits) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, sattime_format(t, scale, form, digits, buf, sizeof buf));
  return buf;
}

TEST(InstantParse, AcceptedShapes) {
  // want holds both parts of the instant, so a row pins the fraction exactly, down to one
  // attosecond, with no tolerance.
  struct Case {
    const char* what;
    const char* text;
    int scale;
    sattime_instant want;
  };
  // The reference for the many spellings of one moment: rows built on s prove that the shapes
  // agree with each other. Absolute values are pinned by the rows with literal seconds, such as
  // the two epochs and second 60. Date-only rows expect s - 43200, twelve hours before noon.
  const sattime_instant noon2005 = parse("2005-01-01T12:00:00Z");
  const int64_t s = noon2005.sec;
  // An offset is subtracted to reach UTC: 17:30 at +05:30 is 12:00, and 23:00 on December 31 at
  // -13:00 is noon on January 1. Second 60 is judged after that step, so 05:44:60.5 at +05:45 is
  // 23:59:60.5 the day before. The GPS epoch lies 8040 days after 1958-01-01 and GPS runs 19 s
  // behind TAI: 8040 * 86400 + 19 = 694656019. For year 1, 4383 is the number of days from 1958 to
  // 1970; the int64_t factor keeps the product from overflowing a 32-bit int.
  const Case kCases[] = {
      {"calendar with Z", "2005-01-01T12:00:00Z", SATTIME_UTC, {s, 0}},
      {"no zone is UTC", "2005-01-01T12:00:00", SATTIME_UTC, {s, 0}},
      {"ordinal", "2005-001T12:00:00Z", SATTIME_UTC, {s, 0}},
      {"cut after minutes", "2005-001T12:00", SATTIME_UTC, {s, 0}},
      {"cut after hours", "2005-01-01T12", SATTIME_UTC, {s, 0}},
      {"date only is midnight", "2005-01-01", SATTIME_UTC, {s - 43200, 0}},
      {"ordinal date only", "2005-001", SATTIME_UTC, {s - 43200, 0}},
      {"basic calendar", "20050101T120000Z", SATTIME_UTC, {s, 0}},
      {"basic ordinal", "2005001T120000", SATTIME_UTC, {s, 0}},
      {"basic cut", "20050101T1200", SATTIME_UTC, {s, 0}},
      {"basic date only", "20050101", SATTIME_UTC, {s - 43200, 0}},
      {"one fraction digit", "2005-01-01T12:00:00.5Z", SATTIME_UTC, {s, kAtto / 2}},
      {"comma fraction", "2005-01-01T12:00:00,25Z", SATTIME_UTC, {s, kAtto / 4}},
      {"18 fraction digits", "2005-01-01T12:00:00.000000000000000001Z", SATTIME_UTC, {s, 1}},
      {"basic fraction", "20050101T120000.75", SATTIME_UTC, {s, kAtto / 4 * 3}},
      {"offset +hh:mm", "2005-01-01T17:30:00+05:30", SATTIME_UTC, {s, 0}},
      {"offset +hhmm", "2005-01-01T17:30:00+0530", SATTIME_UTC, {s, 0}},
      {"offset +hh", "2005-01-01T17:00:00+05", SATTIME_UTC, {s, 0}},
      {"offset -hh:mm over midnight", "2004-12-31T23:00:00-13:00", SATTIME_UTC, {s, 0}},
      {"offset -00:00", "2005-01-01T12:00:00-00:00", SATTIME_UTC, {s, 0}},
      {"hours then an offset", "2005-01-01T12-00:00", SATTIME_UTC, {s, 0}},
      {"second 60", "2016-12-31T23:59:60Z", SATTIME_UTC, {kLeap2016, 0}},
      {"second 60 through -05:00", "2016-12-31T18:59:60-05:00", SATTIME_UTC, {kLeap2016, 0}},
      {"second 60 through +05:45",
       "2017-01-01T05:44:60.5+05:45",
       SATTIME_UTC,
       {kLeap2016, kAtto / 2}},
      {"ordinal second 60", "2016-366T23:59:60.999Z", SATTIME_UTC, {kLeap2016, kAtto / 1000 * 999}},
      {"TAI epoch", "1958-01-01T00:00:00", SATTIME_TAI, {0, 0}},
      {"TT", "1958-001T00:00:32.184", SATTIME_TT, {0, 0}},
      {"GPS epoch", "1980-01-06", SATTIME_GPS, {694656019, 0}},
      {"year 1", "0001-01-01", SATTIME_TAI, {(-719162 + 4383) * int64_t{86400}, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_instant t = parse(c.text, c.scale);
    EXPECT_EQ(c.want.sec, t.sec);
    EXPECT_EQ(c.want.asec, t.asec);
  }
}

TEST(InstantParse, RefusedTexts) {
  // Only a status is wanted here; the loop separately demands that the output stay as it was.
  struct Case {
    const char* what;
    const char* text;
    int scale;
    int want;
  };
  // The status tells how far a text got. A wrong shape is EBADTEXT, a well-shaped field outside
  // its limits is EFIELD, and a valid date that UTC does not cover is ERANGE. Some rows need the
  // offset applied first: 23:59:60-05:00 is 04:59:60 UTC, no leap second, and
  // 1972-01-01T00:30+01:00 is 23:30 UTC in 1971. The odd bytes sit at the edges of a digit test:
  // slash and colon are the neighbours of 0 and 9 in ASCII, and 0xb0 is the digit 0 with its top
  // bit set.
  const Case kCases[] = {
      {"empty", "", SATTIME_UTC, SATTIME_EBADTEXT},
      {"leading blank", " 2005-01-01", SATTIME_UTC, SATTIME_EBADTEXT},
      {"trailing blank", "2005-01-01 ", SATTIME_UTC, SATTIME_EBADTEXT},
      {"three-digit year", "205-01-01", SATTIME_UTC, SATTIME_EBADTEXT},
      {"five-digit year", "20051-01-01", SATTIME_UTC, SATTIME_EBADTEXT},
      {"one-digit month", "2005-1-01", SATTIME_UTC, SATTIME_EBADTEXT},
      {"T without time", "2005-01-01T", SATTIME_UTC, SATTIME_EBADTEXT},
      {"space for T", "2005-01-01 12:00:00", SATTIME_UTC, SATTIME_EBADTEXT},
      {"mixed basic time", "2005-01-01T120000", SATTIME_UTC, SATTIME_EBADTEXT},
      {"mixed extended time", "20050101T12:00:00", SATTIME_UTC, SATTIME_EBADTEXT},
      {"fraction after minutes", "2005-01-01T12:00.5", SATTIME_UTC, SATTIME_EBADTEXT},
      {"empty fraction", "2005-01-01T12:00:00.", SATTIME_UTC, SATTIME_EBADTEXT},
      {"19 fraction digits", "2005-01-01T12:00:00.0000000000000000001", SATTIME_UTC,
       SATTIME_EBADTEXT},
      {"zone after a date", "2005-01-01Z", SATTIME_UTC, SATTIME_EBADTEXT},
      {"zone in TAI", "2005-01-01T12:00:00Z", SATTIME_TAI, SATTIME_EBADTEXT},
      {"offset in TT", "2005-01-01T12:00:00+01:00", SATTIME_TT, SATTIME_EBADTEXT},
      {"lower-case z", "2005-01-01T12:00:00z", SATTIME_UTC, SATTIME_EBADTEXT},
      {"one-digit offset", "2005-01-01T12:00:00+5", SATTIME_UTC, SATTIME_EBADTEXT},
      {"offset with seconds", "2005-01-01T12:00:00+05:30:00", SATTIME_UTC, SATTIME_EBADTEXT},
      {"text after Z", "2005-01-01T12:00:00Zx", SATTIME_UTC, SATTIME_EBADTEXT},
      {"sign in a field", "2005-01-+1", SATTIME_UTC, SATTIME_EBADTEXT},
      {"colon in a digit column", "2005-01-01T12:00:0:", SATTIME_UTC, SATTIME_EBADTEXT},
      {"byte above ASCII in a digit column", "2005-01-01T12:0\xb0:00", SATTIME_UTC,
       SATTIME_EBADTEXT},
      {"slash in a digit column", "2005-01-01T12:00:/0", SATTIME_UTC, SATTIME_EBADTEXT},
      {"fraction after the hours", "2005-01-01T12.00:00", SATTIME_UTC, SATTIME_EBADTEXT},
      {"month 13", "2005-13-01", SATTIME_UTC, SATTIME_EFIELD},
      {"month 00", "2005-00-01", SATTIME_UTC, SATTIME_EFIELD},
      {"day 32", "2005-01-32", SATTIME_UTC, SATTIME_EFIELD},
      {"February 29 of 2005", "2005-02-29", SATTIME_UTC, SATTIME_EFIELD},
      {"day 366 of 2005", "2005-366", SATTIME_UTC, SATTIME_EFIELD},
      {"day 000", "2005-000", SATTIME_UTC, SATTIME_EFIELD},
      {"hour 24", "2005-01-01T24:00:00", SATTIME_UTC, SATTIME_EFIELD},
      {"minute 60", "2005-01-01T12:60", SATTIME_UTC, SATTIME_EFIELD},
      {"second 60 on a plain day", "2005-01-01T23:59:60Z", SATTIME_UTC, SATTIME_EFIELD},
      {"second 60 at the wrong UTC minute", "2016-12-31T23:59:60-05:00", SATTIME_UTC,
       SATTIME_EFIELD},
      {"second 60 in TAI", "2016-12-31T23:59:60", SATTIME_TAI, SATTIME_EFIELD},
      {"offset hour 24", "2005-01-01T12:00:00+24:00", SATTIME_UTC, SATTIME_EFIELD},
      {"offset minute 60", "2005-01-01T12:00:00+01:60", SATTIME_UTC, SATTIME_EFIELD},
      {"year 0000", "0000-01-01", SATTIME_TAI, SATTIME_EFIELD},
      {"UTC before 1972", "1971-12-31T23:59:59Z", SATTIME_UTC, SATTIME_ERANGE},
      {"UTC before 1972 through an offset", "1972-01-01T00:30+01:00", SATTIME_UTC, SATTIME_ERANGE},
      {"unknown scale", "2005-01-01", 10, SATTIME_EARG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Values that no row could leave by chance, so the two checks below show that a refused text
    // does not touch the output.
    sattime_instant t{5, 6};
    EXPECT_EQ(c.want, sattime_parse(c.text, c.scale, &t)) << c.text;
    EXPECT_EQ(5, t.sec);
    EXPECT_EQ(6, t.asec);
  }
  sattime_instant t{};
  // A null text counts as bad text, while a null output is reported as a size error.
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_parse(nullptr, SATTIME_UTC, &t));
  EXPECT_EQ(SATTIME_ESIZE, sattime_parse("2005-01-01", SATTIME_UTC, nullptr));
  // A zero byte ends the text: what follows it is not read.
  const char embedded[] = "2005-01-01\0T12";
  // With the tail read, this would be a date with an hour; the call must succeed on the date
  // alone.
  EXPECT_EQ(SATTIME_OK, sattime_parse(embedded, SATTIME_UTC, &t));
}

TEST(InstantFormat, FormsDigitsAndTruncation) {
  // want is the full text, so a row also pins the padding, the separator and whether a Z is
  // present.
  struct Case {
    const char* what;
    sattime_instant t;
    int scale;
    char form;
    int digits;
    const char* want;
  };
  // The last attosecond of the leap second, where rounding up at any digit count would carry into
  // 2017. The second itself is 21550 days of 86400 s after 1958-01-01 plus the 36 s by which TAI
  // was then ahead of UTC.
  const sattime_instant last = {kLeap2016, kAtto - 1};
  // One instant reads differently per scale. The start of the leap second is 00:00:36 on January 1
  // in TAI and, 19 s less, 00:00:17 in GPS; zero TAI seconds read as 32.184 s in TT. Truncation
  // means cutting digits off the reading: 60.999... with one digit stays 60.9.
  const Case kCases[] = {
      {"A, 3 digits", last, SATTIME_UTC, 'A', 3, "2016-12-31T23:59:60.999Z"},
      {"B, 0 digits", last, SATTIME_UTC, 'B', 0, "2016-366T23:59:60Z"},
      {"18 digits", last, SATTIME_UTC, 'A', 18, "2016-12-31T23:59:60.999999999999999999Z"},
      {"truncated, not rounded into the next day", last, SATTIME_UTC, 'A', 1,
       "2016-12-31T23:59:60.9Z"},
      {"TAI has no Z", {kLeap2016, 0}, SATTIME_TAI, 'A', 0, "2017-01-01T00:00:36"},
      {"GPS", {kLeap2016, 0}, SATTIME_GPS, 'B', 2, "2017-001T00:00:17.00"},
      {"TT", {0, 0}, SATTIME_TT, 'A', 3, "1958-01-01T00:00:32.184"},
      {"year 1",
       {(-719162 + 4383) * int64_t{86400}, 1},
       SATTIME_TAI,
       'A',
       18,
       "0001-01-01T00:00:00.000000000000000001"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, format(c.t, c.scale, c.form, c.digits));
  }
}

TEST(InstantFormat, Errors) {
  char buf[64];
  const sattime_instant t = {kLeap2016, 0};
  // Forms are matched by exact letter, so lower-case a is refused just as C is.
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'C', 3, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'a', 3, buf, sizeof buf));
  // 19 and -1 are the nearest values outside the accepted range of 0 to 18 digits.
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'A', 19, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'A', -1, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, 4, 'A', 3, buf, sizeof buf));
  // A negative attosecond part is an invalid argument even in TAI, where the second 0 is a valid
  // one.
  EXPECT_EQ(SATTIME_EARG, sattime_format({0, -1}, SATTIME_TAI, 'A', 3, buf, sizeof buf));
  // The same second 0 is a proper instant but falls in 1958, before UTC starts here, hence a range
  // error and not an argument error.
  EXPECT_EQ(SATTIME_ERANGE, sattime_format({0, 0}, SATTIME_UTC, 'A', 3, buf, sizeof buf));
  // buf was never initialised, so this relies on the failing call having stored a terminator.
  EXPECT_STREQ("", buf);
  // "2016-12-31T23:59:60.999Z" is 24 characters: 25 bytes fit, 24 do not.
  EXPECT_EQ(SATTIME_OK, sattime_format(t, SATTIME_UTC, 'A', 3, buf, 25));
  // One byte short must fail as a whole: the buffer ends up empty and not with a shortened text
  // that could pass for a coarser time.
  EXPECT_EQ(SATTIME_ESIZE, sattime_format(t, SATTIME_UTC, 'A', 3, buf, 24));
  EXPECT_STREQ("", buf);
  // A null buffer of size 0 and a real buffer of size 0 get the same status; there is no room even
  // for the terminator.
  EXPECT_EQ(SATTIME_ESIZE, sattime_format(t, SATTIME_UTC, 'A', 3, nullptr, 0));
  EXPECT_EQ(SATTIME_ESIZE, sattime_format(t, SATTIME_UTC, 'A', 3, buf, 0));
}

// Random instants 1972..9999 in every scale, form and digit count: the text
// reads back as the instant truncated to those digits, whatever the host zone.
TEST(InstantText, RoundTrips) {
  // The lower bound is read in UTC because that scale starts latest. The upper one stops a minute
  // short of the end of 9999 in TAI: TT runs 32.184 s ahead, so a later limit could give a TT text
  // in year 10000, which four year digits cannot hold.
  sattime_instant lo{}, hi{};
  ASSERT_EQ(SATTIME_OK, sattime_parse("1972-01-01", SATTIME_UTC, &lo));
  ASSERT_EQ(SATTIME_OK, sattime_parse("9999-12-31T23:59", SATTIME_TAI, &hi));
  // A fixed seed makes a failing run repeatable.
  std::mt19937_64 rng(2);
  std::uniform_int_distribution<int64_t> sec(lo.sec, hi.sec);
  std::uniform_int_distribution<int64_t> asec(0, kAtto - 1);
  std::vector<sattime_instant> ts;
  for (int i = 0; i < 2000; ++i) ts.push_back({sec(rng), asec(rng)});
  // Random draws would hardly hit a leap second, so the seconds 23:59:58, 23:59:59, 23:59:60 and
  // 00:00:00 are added by hand, each at its last attosecond, where a rounding error would show.
  for (int64_t s = kLeap2016 - 2; s <= kLeap2016 + 1; ++s) ts.push_back({s, kAtto - 1});
  for (const char* zone : sattime::test::kZones) {
    // The zone lasts for one pass of the loop; the texts are made and read while it is in force.
    sattime::test::ScopedTz tz(zone);
    SCOPED_TRACE(zone);
    for (const sattime_instant& t : ts) {
      for (int scale : {SATTIME_TAI, SATTIME_UTC, SATTIME_GPS, SATTIME_TT}) {
        for (char form : {'A', 'B'}) {
          // Gives 0 to 18, the whole accepted range. Drawing a count per combination keeps the run
          // short compared with trying all 19 each time.
          const int digits = static_cast<int>(rng() % 19);
          const std::string text = format(t, scale, form, digits);
          sattime_instant back{};
          // The text goes back in with the scale it was written in, since TAI, GPS and TT texts
          // carry no mark of their scale.
          ASSERT_EQ(SATTIME_OK, sattime_parse(text.c_str(), scale, &back)) << text;
          // Size of the last written digit in attoseconds, 10 to the power 18 - digits: 3 digits
          // give 10^15, and 0 digits give a whole second.
          int64_t unit = 1;
          for (int k = digits; k < 18; ++k) unit *= 10;
          // Truncated in the scale's own reading: back <= t < back + unit.
          int64_t s = 0, a = 0;
          // The difference is needed because cutting t.asec directly would be wrong for TT. An
          // instant of 0.5 s in TAI reads 32.684 in TT; with no digits the text says 32, which is
          // -0.184 s in TAI, and t - back is 0.684 s, still under one unit.
          ASSERT_EQ(SATTIME_OK, sattime_diff(t, back, &s, &a));
          ASSERT_TRUE(s == 0 && a < unit) << text << " " << s << " " << a;
        }
      }
    }
  }
}

TEST(InstantText, BulkMatchesScalar) {
  // Good and bad records are mixed, with two kinds of failure, so the results after a bad record
  // show that the call carries on past it.
  const std::vector<std::string> texts = {"2016-12-31T23:59:60.5Z",    "2005-001",   "bad",
                                          "2016-12-31T18:59:60-05:00", "2005-02-29", ""};
  // Wide enough for the longest text here, 25 characters, with padding left over.
  constexpr size_t kWidth = 32;
  // Records padded with blanks, one with a zero byte, as fixed-width fields are.
  std::vector<char> block(texts.size() * kWidth, ' ');
  // Only the characters are copied, without a terminator, so the blanks that follow are what ends
  // a record.
  for (size_t i = 0; i < texts.size(); ++i)
    std::memcpy(&block[i * kWidth], texts[i].data(), texts[i].size());
  // This record ends at a zero byte with blanks still behind it; both endings must be accepted.
  block[kWidth + texts[1].size()] = '\0';
  std::vector<sattime_instant> out(texts.size());
  std::vector<int> st(texts.size());
  // The single return value reports that something failed; which records did is told by st alone.
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_parse_n(texts.size(), block.data(), kWidth, SATTIME_UTC,
                                              out.data(), st.data()));
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    sattime_instant one{};
    // The scalar parser sets the expected status per record. It sees the text without padding, as
    // it refuses a trailing blank itself.
    ASSERT_EQ(sattime_parse(texts[i].c_str(), SATTIME_UTC, &one), st[i]);
    // A failed record has no value worth comparing.
    if (st[i] != SATTIME_OK) continue;
    EXPECT_EQ(one.sec, out[i].sec);
    EXPECT_EQ(one.asec, out[i].asec);
  }
  // The filler is neither a blank nor a zero, so any byte left unwritten can be told apart below.
  std::vector<char> text(out.size() * kWidth, 'x');
  std::vector<int> st2(out.size());
  // Replaces the slot of the text that did not parse, so that the third of the three records
  // formatted next fails on its range.
  out[2] = {0, 0};  // before 1972 in UTC
  // The count is 3 although text has room for six records: the rest serves as a guard area. The
  // two good records must still be written.
  EXPECT_EQ(SATTIME_ERANGE,
            sattime_format_n(3, out.data(), SATTIME_UTC, 'B', 6, text.data(), kWidth, st2.data()));
  EXPECT_STREQ("2016-366T23:59:60.500000Z", &text[0]);
  EXPECT_STREQ("2005-001T00:00:00.000000Z", &text[kWidth]);
  EXPECT_STREQ("", &text[2 * kWidth]);
  EXPECT_EQ(SATTIME_ERANGE, st2[2]);
  // Every byte of the three records is written: zeros after each text.
  for (size_t i = 0; i < 3; ++i) {
    // For the failed record the length is 0, so the loop asks for all 32 bytes to be zero.
    const size_t len = std::strlen(&text[i * kWidth]);
    for (size_t j = len; j < kWidth; ++j) ASSERT_EQ('\0', text[i * kWidth + j]) << i << " " << j;
  }
  // First byte past the three records, still the filler, so the call stayed within the count times
  // the width.
  EXPECT_EQ('x', text[3 * kWidth]);
  // Arguments common to all records, such as digits or scale, are refused for the whole call, and
  // the status array may be null.
  EXPECT_EQ(SATTIME_EARG,
            sattime_format_n(3, out.data(), SATTIME_UTC, 'B', 19, text.data(), kWidth, nullptr));
  EXPECT_EQ(SATTIME_EARG, sattime_parse_n(1, block.data(), kWidth, 10, out.data(), nullptr));
  // With no records, null pointers and a width of 0 are accepted.
  EXPECT_EQ(SATTIME_OK, sattime_parse_n(0, nullptr, 0, SATTIME_UTC, nullptr, nullptr));
}

// ---- Civil fields on the proleptic calendar -------------------------------

sattime_civil civil(int32_t y, int32_t mo, int32_t d, int32_t yd, int32_t h, int32_t mi, int32_t s,
                    int64_t asec = 0) {
  // A calendar date passes 0 for yd; a day-of-year date passes 0 for both mo and d, which is how
  // the library tells them apart. Nothing is checked here, so tables can build fields that are out
  // of range.
  return sattime_civil{y, mo, d, yd, h, mi, s, asec};
}

// For fields that must be valid; the value comes back as a std::string, so that it can be compared
// with literals and char arrays by content.
std::string civil_text(const sattime_civil& c, char form, int digits) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, sattime_civil_format(&c, form, digits, buf, sizeof buf));
  return buf;
}

// Every 13th day of years 1 to 9999, at a second of day that moves with the
// day, written and read back against gmtime_r: both forms, a month/day date
// and a day-of-year one, under several host zones.
TEST(CivilText, AgreesWithGmtimeOverTheWholeCalendar) {
  // The range is half open, kFirst included and kEnd not, which keeps the year within four digits.
  constexpr int64_t kFirst = -719162;  // 0001-01-01, days since 1970-01-01
  constexpr int64_t kEnd = 2932897;    // 10000-01-01
  for (const char* zone : {"UTC", "EST5EDT", "Asia/Kathmandu"}) {
    // The C library may hold on to an earlier zone, so tzset has to follow the change of TZ.
    sattime::test::ScopedEnv tz("TZ", zone);
    tzset();
    for (int64_t day = kFirst; day < kEnd; day += 13) {
      // Spreads the time of day over the calendar. The remainder of a negative number is negative
      // in C++, so days before 1970 need 86400 added: day -1 would give -7919, then 78481, which
      // is 21:48:01.
      const int64_t sod = (day * 7919) % 86400 + (day * 7919 % 86400 < 0 ? 86400 : 0);
      const time_t t = static_cast<time_t>(day * 86400 + sod);
      std::tm tm{};
      ASSERT_NE(nullptr, gmtime_r(&t, &tm));
      char want_a[80], want_b[80];
      // struct tm counts years from 1900 and both months and days of the year from 0, hence the
      // added 1900 and 1 here and in the checks below.
      std::snprintf(want_a, sizeof want_a, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                    tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
      std::snprintf(want_b, sizeof want_b, "%04d-%03dT%02d:%02d:%02d", tm.tm_year + 1900,
                    tm.tm_yday + 1, tm.tm_hour, tm.tm_min, tm.tm_sec);
      // The same moment in both kinds of date. Each is written in both forms, so the library must
      // derive the day of year from month and day and the other way round.
      const sattime_civil by_month =
          civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, tm.tm_hour, tm.tm_min, tm.tm_sec);
      const sattime_civil by_yday =
          civil(tm.tm_year + 1900, 0, 0, tm.tm_yday + 1, tm.tm_hour, tm.tm_min, tm.tm_sec);
      ASSERT_EQ(want_a, civil_text(by_month, 'A', 0));
      ASSERT_EQ(want_b, civil_text(by_month, 'B', 0));
      ASSERT_EQ(want_a, civil_text(by_yday, 'A', 0));
      ASSERT_EQ(want_b, civil_text(by_yday, 'B', 0));
      for (const char* text : {want_a, want_b}) {
        sattime_civil c{};
        // A text without a zone must set this to 0; the preset -1 shows whether it was stored at
        // all.
        int32_t east = -1;
        // Whichever form was read, month, day and day of year must all be filled in.
        ASSERT_EQ(SATTIME_OK, sattime_civil_parse(text, &c, &east)) << text;
        ASSERT_EQ(tm.tm_year + 1900, c.year) << text;
        ASSERT_EQ(tm.tm_mon + 1, c.month) << text;
        ASSERT_EQ(tm.tm_mday, c.day) << text;
        ASSERT_EQ(tm.tm_yday + 1, c.yday) << text;
        ASSERT_EQ(tm.tm_hour, c.hour) << text;
        ASSERT_EQ(tm.tm_min, c.minute) << text;
        ASSERT_EQ(tm.tm_sec, c.second) << text;
        ASSERT_EQ(0, c.asec) << text;
        ASSERT_EQ(0, east) << text;
      }
    }
  }
  // The guard has been destroyed by now, so the C library reads TZ again as it then stands.
  tzset();
}

TEST(CivilText, Checks) {
  // why is the exact message wanted, empty for fields that pass.
  struct Case {
    const char* what;
    sattime_civil c;
    int status;
    const char* why;
  };
  // Here second 60 passes at any minute, as civil fields are not held against a leap second table.
  // A year outside 1 to 9999 is ERANGE, other bad fields are EFIELD. The rows with zeros show how
  // the kind of date is chosen: month 0 with day 10 is a calendar date with a bad month, month 0
  // with day 0 is a day-of-year date. The day limit follows the month and year, with 1900 no leap
  // year and 2000 one.
  const Case cases[] = {
      {"an ordinary date", civil(2005, 1, 1, 0, 12, 0, 0), SATTIME_OK, ""},
      {"second 60 at any minute", civil(1965, 3, 1, 0, 7, 30, 60), SATTIME_OK, ""},
      {"February 29 of a leap year", civil(2000, 2, 29, 0, 0, 0, 0), SATTIME_OK, ""},
      {"day of year 366 of a leap year", civil(2004, 0, 0, 366, 0, 0, 0), SATTIME_OK, ""},
      {"the first and last years", civil(1, 1, 1, 0, 0, 0, 0), SATTIME_OK, ""},
      {"year 9999", civil(9999, 12, 31, 0, 23, 59, 60, kAtto - 1), SATTIME_OK, ""},
      {"year 0", civil(0, 1, 1, 0, 0, 0, 0), SATTIME_ERANGE, "year 0 is outside 1 to 9999"},
      {"year 10000", civil(10000, 1, 1, 0, 0, 0, 0), SATTIME_ERANGE,
       "year 10000 is outside 1 to 9999"},
      {"month 13", civil(2005, 13, 1, 0, 0, 0, 0), SATTIME_EFIELD, "month 13 is not 01 to 12"},
      {"February 29 of 2005", civil(2005, 2, 29, 0, 0, 0, 0), SATTIME_EFIELD,
       "day 29 is not 01 to 28 in 2005-02"},
      {"1900 is no leap year", civil(1900, 2, 29, 0, 0, 0, 0), SATTIME_EFIELD,
       "day 29 is not 01 to 28 in 1900-02"},
      {"day 0", civil(2005, 4, 0, 0, 0, 0, 0), SATTIME_EFIELD, "day 00 is not 01 to 30 in 2005-04"},
      {"day of year 366 of 2005", civil(2005, 0, 0, 366, 0, 0, 0), SATTIME_EFIELD,
       "day of year 366 is not 001 to 365 in 2005"},
      {"day of year 0", civil(2004, 0, 0, 0, 0, 0, 0), SATTIME_EFIELD,
       "day of year 000 is not 001 to 366 in 2004"},
      {"month 00 of a calendar date", civil(2005, 0, 10, 0, 0, 0, 0), SATTIME_EFIELD,
       "month 00 is not 01 to 12"},
      {"hour 24", civil(2005, 1, 1, 0, 24, 0, 0), SATTIME_EFIELD, "hour 24 is not 00 to 23"},
      {"minute 60", civil(2005, 1, 1, 0, 0, 60, 0), SATTIME_EFIELD, "minute 60 is not 00 to 59"},
      {"second 61", civil(2005, 1, 1, 0, 0, 0, 61), SATTIME_EFIELD,
       "second 61 is not 00 to 59 (60 in a leap second)"},
      {"negative second", civil(2005, 1, 1, 0, 0, 0, -1), SATTIME_EFIELD,
       "second -1 is not 00 to 59 (60 in a leap second)"},
      {"attoseconds of a whole second", civil(2005, 1, 1, 0, 0, 0, 0, kAtto), SATTIME_EFIELD,
       "attoseconds 1000000000000000000 are not 0 to 999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Preset to a text so that an accepted row has to clear it.
    char why[128] = "x";
    EXPECT_EQ(c.status, sattime_civil_check(&c.c, why, sizeof why));
    EXPECT_STREQ(c.why, why);
    // The message is optional: a null buffer of size 0 must not change the status.
    EXPECT_EQ(c.status, sattime_civil_check(&c.c, nullptr, 0));
    char buf[64] = "x";
    // Formatting has to refuse exactly what the check refuses, with the same status, and leave an
    // empty text behind.
    EXPECT_EQ(c.status, sattime_civil_format(&c.c, 'A', 3, buf, sizeof buf));
    if (c.status != SATTIME_OK) {
      EXPECT_STREQ("", buf);
    }
  }
  // Eight bytes hold seven characters and the zero, so the message is cut to fit and the status
  // still names the bad field; a short message buffer is no size error.
  char cut[8];
  const sattime_civil bad = civil(2005, 13, 1, 0, 0, 0, 0);
  EXPECT_EQ(SATTIME_EFIELD, sattime_civil_check(&bad, cut, sizeof cut));
  EXPECT_STREQ("month 1", cut);
  char why[8] = "x";
  EXPECT_EQ(SATTIME_EARG, sattime_civil_check(nullptr, why, sizeof why));
  // Even without fields to describe, the message buffer is cleared.
  EXPECT_STREQ("", why);
}

TEST(CivilText, FormatDigitsAndErrors) {
  // Half a second into second 60, in a year that sattime_parse would refuse in UTC; civil fields
  // have no such lower limit.
  const sattime_civil leap = civil(1965, 6, 30, 0, 23, 59, 60, 500000000000000000);
  EXPECT_EQ("1965-06-30T23:59:60.5", civil_text(leap, 'A', 1));
  EXPECT_EQ("1965-181T23:59:60.500", civil_text(leap, 'B', 3));
  EXPECT_EQ("1965-06-30T23:59:60", civil_text(leap, 'A', 0));
  const sattime_civil fine = civil(1, 1, 1, 0, 0, 0, 0, 123456789012345678);
  EXPECT_EQ("0001-01-01T00:00:00.123456789012345678", civil_text(fine, 'A', 18));
  // Cut and not rounded: the ninth digit is 9, so rounding would end in 79.
  EXPECT_EQ("0001-001T00:00:00.12345678", civil_text(fine, 'B', 8));
  char buf[64] = "x";
  // The text set just above must be gone after a refused form.
  EXPECT_EQ(SATTIME_EARG, sattime_civil_format(&leap, 'C', 0, buf, sizeof buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(SATTIME_EARG, sattime_civil_format(&leap, 'A', 19, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_civil_format(&leap, 'A', -1, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_civil_format(nullptr, 'A', 0, buf, sizeof buf));
  // 19 characters and the zero.
  EXPECT_EQ(SATTIME_ESIZE, sattime_civil_format(&leap, 'A', 0, buf, 19));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(SATTIME_OK, sattime_civil_format(&leap, 'A', 0, buf, 20));
  EXPECT_EQ(SATTIME_ESIZE, sattime_civil_format(&leap, 'A', 0, nullptr, 0));
}

TEST(CivilText, ParseZonesAndErrors) {
  // want and east matter only in rows with SATTIME_OK; for the others the loop checks the presets
  // instead.
  struct Case {
    const char* what;
    const char* text;
    int status;
    sattime_civil want;
    int32_t east;
  };
  // The zone is reported, not applied: the fields stay as written and east gives seconds east of
  // UTC. +00:30:15 is 30 * 60 + 15 = 1815, -05 is -18000 and +0130 is 5400. Unlike in
  // sattime_parse, a zone may have seconds, second 60 needs no real leap second, and year 0 is
  // ERANGE and not EFIELD. Expected values carry both month and day and the day of year, whichever
  // was in the text.
  const Case cases[] = {
      {"a leap second before 1972 with a zone of seconds", "1965-06-30T23:59:60.5+00:30:15",
       SATTIME_OK, civil(1965, 6, 30, 181, 23, 59, 60, 500000000000000000), 1815},
      {"west, hours only", "1900-01-01T00:00-05", SATTIME_OK, civil(1900, 1, 1, 1, 0, 0, 0),
       -18000},
      {"basic zone", "19000101T000000+0130", SATTIME_OK, civil(1900, 1, 1, 1, 0, 0, 0), 5400},
      {"Z", "0001-001T00:00:00Z", SATTIME_OK, civil(1, 1, 1, 1, 0, 0, 0), 0},
      {"no time", "2004-366", SATTIME_OK, civil(2004, 12, 31, 366, 0, 0, 0), 0},
      {"comma fraction", "2005-01-01T00:00:00,25", SATTIME_OK,
       civil(2005, 1, 1, 1, 0, 0, 0, 250000000000000000), 0},
      {"second 60 at noon", "2005-01-01T12:00:60", SATTIME_OK, civil(2005, 1, 1, 1, 12, 0, 60), 0},
      {"second 61", "2005-01-01T12:00:61", SATTIME_EFIELD, {}, 0},
      {"February 29 of 2005", "2005-02-29T00:00:00", SATTIME_EFIELD, {}, 0},
      {"month 00", "2005-00-10", SATTIME_EFIELD, {}, 0},
      {"year 0", "0000-01-01", SATTIME_ERANGE, {}, 0},
      {"zone hour 24", "2005-01-01T00:00+24:00", SATTIME_EFIELD, {}, 0},
      {"zone second 60", "2005-01-01T00:00+01:00:60", SATTIME_EFIELD, {}, 0},
      {"a zone after a date alone", "2005-01-01Z", SATTIME_EBADTEXT, {}, 0},
      {"zone seconds without minutes", "2005-01-01T00:00+01::00", SATTIME_EBADTEXT, {}, 0},
      {"trailing blank", "2005-01-01T00:00:00Z ", SATTIME_EBADTEXT, {}, 0},
      {"empty", "", SATTIME_EBADTEXT, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Values no accepted text can produce, used below to see that a refused one leaves the fields
    // and the zone alone.
    sattime_civil got = civil(-1, -1, -1, -1, -1, -1, -1, -1);
    int32_t east = -7;
    EXPECT_EQ(c.status, sattime_civil_parse(c.text, &got, &east));
    if (c.status != SATTIME_OK) {
      EXPECT_EQ(-1, got.year);
      EXPECT_EQ(-7, east);
      continue;
    }
    // Field by field: the struct has padding before asec.
    const auto fields = [](const sattime_civil& x) {
      return std::tuple(x.year, x.month, x.day, x.yday, x.hour, x.minute, x.second, x.asec);
    };
    EXPECT_EQ(fields(c.want), fields(got))
        << got.year << "-" << got.month << "-" << got.day << " " << got.yday << " " << got.hour
        << ":" << got.minute << ":" << got.second << " " << got.asec;
    EXPECT_EQ(c.east, east);
  }
  sattime_civil c{};
  int32_t east = 0;
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_civil_parse(nullptr, &c, &east));
  // Both outputs are required: leaving out either one is a size error, even for a text without a
  // zone.
  EXPECT_EQ(SATTIME_ESIZE, sattime_civil_parse("2005-01-01", nullptr, &east));
  EXPECT_EQ(SATTIME_ESIZE, sattime_civil_parse("2005-01-01", &c, nullptr));
}

}  // namespace
