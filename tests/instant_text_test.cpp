// Exact instants as text: every accepted shape of sattime_parse with its
// value, every refused one with its status, zone offsets (second 60 through
// an offset), sattime_format's forms, digits, truncation and sizes, and
// round trips of random instants in every scale, form and digit count, under
// several host zones (the text never depends on them).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sattime.h"
#include "scoped_env.hpp"

namespace {

constexpr int64_t kAtto = 1000000000000000000;
// 2016-12-31T23:59:60Z, the last leap second of the bundled table.
constexpr int64_t kLeap2016 = 1861920036;

sattime_instant parse(const char* text, int scale = SATTIME_UTC) {
  sattime_instant t{-1, -1};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, scale, &t)) << text;
  return t;
}

std::string format(sattime_instant t, int scale, char form, int digits) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, sattime_format(t, scale, form, digits, buf, sizeof buf));
  return buf;
}

TEST(InstantParse, AcceptedShapes) {
  struct Case {
    const char* what;
    const char* text;
    int scale;
    sattime_instant want;
  };
  const sattime_instant noon2005 = parse("2005-01-01T12:00:00Z");
  const int64_t s = noon2005.sec;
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
      {"second 60 through +05:45", "2017-01-01T05:44:60.5+05:45", SATTIME_UTC,
       {kLeap2016, kAtto / 2}},
      {"ordinal second 60", "2016-366T23:59:60.999Z", SATTIME_UTC,
       {kLeap2016, kAtto / 1000 * 999}},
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
  struct Case {
    const char* what;
    const char* text;
    int scale;
    int want;
  };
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
      {"UTC before 1972 through an offset", "1972-01-01T00:30+01:00", SATTIME_UTC,
       SATTIME_ERANGE},
      {"unknown scale", "2005-01-01", 10, SATTIME_EARG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sattime_instant t{5, 6};
    EXPECT_EQ(c.want, sattime_parse(c.text, c.scale, &t)) << c.text;
    EXPECT_EQ(5, t.sec);
    EXPECT_EQ(6, t.asec);
  }
  sattime_instant t{};
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_parse(nullptr, SATTIME_UTC, &t));
  EXPECT_EQ(SATTIME_ESIZE, sattime_parse("2005-01-01", SATTIME_UTC, nullptr));
  // A zero byte ends the text: what follows it is not read.
  const char embedded[] = "2005-01-01\0T12";
  EXPECT_EQ(SATTIME_OK, sattime_parse(embedded, SATTIME_UTC, &t));
}

TEST(InstantFormat, FormsDigitsAndTruncation) {
  struct Case {
    const char* what;
    sattime_instant t;
    int scale;
    char form;
    int digits;
    const char* want;
  };
  const sattime_instant last = {kLeap2016, kAtto - 1};
  const Case kCases[] = {
      {"A, 3 digits", last, SATTIME_UTC, 'A', 3, "2016-12-31T23:59:60.999Z"},
      {"B, 0 digits", last, SATTIME_UTC, 'B', 0, "2016-366T23:59:60Z"},
      {"18 digits", last, SATTIME_UTC, 'A', 18, "2016-12-31T23:59:60.999999999999999999Z"},
      {"truncated, not rounded into the next day", last, SATTIME_UTC, 'A', 1,
       "2016-12-31T23:59:60.9Z"},
      {"TAI has no Z", {kLeap2016, 0}, SATTIME_TAI, 'A', 0, "2017-01-01T00:00:36"},
      {"GPS", {kLeap2016, 0}, SATTIME_GPS, 'B', 2, "2017-001T00:00:17.00"},
      {"TT", {0, 0}, SATTIME_TT, 'A', 3, "1958-01-01T00:00:32.184"},
      {"year 1", {(-719162 + 4383) * int64_t{86400}, 1}, SATTIME_TAI, 'A', 18,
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
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'C', 3, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'a', 3, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'A', 19, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, SATTIME_UTC, 'A', -1, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format(t, 4, 'A', 3, buf, sizeof buf));
  EXPECT_EQ(SATTIME_EARG, sattime_format({0, -1}, SATTIME_TAI, 'A', 3, buf, sizeof buf));
  EXPECT_EQ(SATTIME_ERANGE, sattime_format({0, 0}, SATTIME_UTC, 'A', 3, buf, sizeof buf));
  EXPECT_STREQ("", buf);
  // "2016-12-31T23:59:60.999Z" is 24 characters: 25 bytes fit, 24 do not.
  EXPECT_EQ(SATTIME_OK, sattime_format(t, SATTIME_UTC, 'A', 3, buf, 25));
  EXPECT_EQ(SATTIME_ESIZE, sattime_format(t, SATTIME_UTC, 'A', 3, buf, 24));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(SATTIME_ESIZE, sattime_format(t, SATTIME_UTC, 'A', 3, nullptr, 0));
  EXPECT_EQ(SATTIME_ESIZE, sattime_format(t, SATTIME_UTC, 'A', 3, buf, 0));
}

// Random instants 1972..9999 in every scale, form and digit count: the text
// reads back as the instant truncated to those digits, whatever the host zone.
TEST(InstantText, RoundTrips) {
  sattime_instant lo{}, hi{};
  ASSERT_EQ(SATTIME_OK, sattime_parse("1972-01-01", SATTIME_UTC, &lo));
  ASSERT_EQ(SATTIME_OK, sattime_parse("9999-12-31T23:59", SATTIME_TAI, &hi));
  std::mt19937_64 rng(2);
  std::uniform_int_distribution<int64_t> sec(lo.sec, hi.sec);
  std::uniform_int_distribution<int64_t> asec(0, kAtto - 1);
  std::vector<sattime_instant> ts;
  for (int i = 0; i < 2000; ++i) ts.push_back({sec(rng), asec(rng)});
  for (int64_t s = kLeap2016 - 2; s <= kLeap2016 + 1; ++s) ts.push_back({s, kAtto - 1});
  for (const char* zone : sattime::test::kZones) {
    sattime::test::ScopedTz tz(zone);
    SCOPED_TRACE(zone);
    for (const sattime_instant& t : ts) {
      for (int scale : {SATTIME_TAI, SATTIME_UTC, SATTIME_GPS, SATTIME_TT}) {
        for (char form : {'A', 'B'}) {
          const int digits = static_cast<int>(rng() % 19);
          const std::string text = format(t, scale, form, digits);
          sattime_instant back{};
          ASSERT_EQ(SATTIME_OK, sattime_parse(text.c_str(), scale, &back)) << text;
          int64_t unit = 1;
          for (int k = digits; k < 18; ++k) unit *= 10;
          // Truncated in the scale's own reading: back <= t < back + unit.
          int64_t s = 0, a = 0;
          ASSERT_EQ(SATTIME_OK, sattime_diff(t, back, &s, &a));
          ASSERT_TRUE(s == 0 && a < unit) << text << " " << s << " " << a;
        }
      }
    }
  }
}

TEST(InstantText, BulkMatchesScalar) {
  const std::vector<std::string> texts = {"2016-12-31T23:59:60.5Z", "2005-001", "bad",
                                          "2016-12-31T18:59:60-05:00", "2005-02-29", ""};
  constexpr size_t kWidth = 32;
  // Records padded with blanks, one with a zero byte, as fixed-width fields are.
  std::vector<char> block(texts.size() * kWidth, ' ');
  for (size_t i = 0; i < texts.size(); ++i) std::memcpy(&block[i * kWidth], texts[i].data(), texts[i].size());
  block[kWidth + texts[1].size()] = '\0';
  std::vector<sattime_instant> out(texts.size());
  std::vector<int> st(texts.size());
  EXPECT_EQ(SATTIME_EBADTEXT,
            sattime_parse_n(texts.size(), block.data(), kWidth, SATTIME_UTC, out.data(), st.data()));
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    sattime_instant one{};
    ASSERT_EQ(sattime_parse(texts[i].c_str(), SATTIME_UTC, &one), st[i]);
    if (st[i] != SATTIME_OK) continue;
    EXPECT_EQ(one.sec, out[i].sec);
    EXPECT_EQ(one.asec, out[i].asec);
  }
  std::vector<char> text(out.size() * kWidth, 'x');
  std::vector<int> st2(out.size());
  out[2] = {0, 0};  // before 1972 in UTC
  EXPECT_EQ(SATTIME_ERANGE, sattime_format_n(3, out.data(), SATTIME_UTC, 'B', 6, text.data(),
                                             kWidth, st2.data()));
  EXPECT_STREQ("2016-366T23:59:60.500000Z", &text[0]);
  EXPECT_STREQ("2005-001T00:00:00.000000Z", &text[kWidth]);
  EXPECT_STREQ("", &text[2 * kWidth]);
  EXPECT_EQ(SATTIME_ERANGE, st2[2]);
  EXPECT_EQ(SATTIME_EARG, sattime_format_n(3, out.data(), SATTIME_UTC, 'B', 19, text.data(),
                                           kWidth, nullptr));
  EXPECT_EQ(SATTIME_EARG, sattime_parse_n(1, block.data(), kWidth, 10, out.data(), nullptr));
  EXPECT_EQ(SATTIME_OK, sattime_parse_n(0, nullptr, 0, SATTIME_UTC, nullptr, nullptr));
}

}  // namespace
