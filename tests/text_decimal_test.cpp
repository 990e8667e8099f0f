// sattime_decimal_parse: decimal seconds read exactly, against exact integer
// arithmetic on the digits (the value in attoseconds as a 128-bit integer,
// floored by division); texts that are not plain decimals against a regular
// expression of the form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <regex>
#include <string>

#include "sattime.h"

namespace {

// Attoseconds in one second, 10^18. It fits int64_t, whose largest value is about 9.22 * 10^18,
// and the oracle uses it as the divisor of its 128-bit count.
constexpr int64_t kAtto = 1000000000000000000;

// The zero defaults let the oracle return a bare status for a refused text. The times of a refusal
// therefore say nothing, and the random test compares the status alone in that case.
struct Exact {
  int status;
  int64_t sec = 0;
  int64_t asec = 0;
};

// The oracle: the digits as one 128-bit count of attoseconds (fraction
// digits past the 18th dropped, the sign applied after), floored.
Exact oracle(const std::string& s) {
  // regex_match needs the whole text to fit, so a blank, an exponent or a second point refuses it.
  // Both digit groups may be empty here, so the next test refuses texts with no digit at all, such
  // as "-" or ".", while "5." and ".5" pass.
  static const std::regex kForm(R"([+-]?([0-9]{0,18})(\.([0-9]*))?)");
  std::smatch m;
  if (!std::regex_match(s, m, kForm) || (m[1].length() == 0 && m[3].length() == 0))
    return {SATTIME_EBADTEXT};
  // At most 18 whole and 18 fraction digits go in, so v stays below 10^36, well inside a signed
  // 128-bit integer (about 1.7 * 10^38).
  __int128 v = 0;
  for (const char c : m[1].str()) v = v * 10 + (c - '0');
  std::string frac = m[3].str().substr(0, 18);
  // Short fractions are padded on the right so that the digits count attoseconds: "1.25" gives
  // "250000000000000000" and v = 1250000000000000000.
  frac.resize(18, '0');
  for (const char c : frac) v = v * 10 + (c - '0');
  if (s[0] == '-') v = -v;
  __int128 sec = v / kAtto;
  __int128 asec = v % kAtto;
  // Integer division truncates toward zero, so a negative v can leave a negative remainder. For
  // "-1.25" the division gives -1 and -250000000000000000; the step down makes it -2 and
  // 750000000000000000.
  if (asec < 0) {
    sec -= 1;
    asec += kAtto;
  }
  return {SATTIME_OK, static_cast<int64_t>(sec), static_cast<int64_t>(asec)};
}

Exact parsed(const std::string& s) {
  Exact e{};
  // Values that no successful row of the table expects, set before the call so that a refusal
  // which writes to its outputs shows up.
  e.sec = -7;
  e.asec = -7;
  e.status = sattime_decimal_parse(s.data(), s.size(), &e.sec, &e.asec);
  return e;
}

struct Case {
  const char* what;
  const char* text;
  int status;
  int64_t sec, asec;
};
// Must equal the value that parsed() puts in both outputs before the call.
constexpr int64_t kUntouched = -7;
constexpr Case kCases[] = {
    {"a Unix second", "1104580800", SATTIME_OK, 1104580800, 0},
    {"milliseconds", "1104580800.5", SATTIME_OK, 1104580800, 500000000000000000},
    {"negative: the floor", "-1.25", SATTIME_OK, -2, 750000000000000000},
    {"negative whole", "-86400", SATTIME_OK, -86400, 0},
    {"a sign", "+5", SATTIME_OK, 5, 0},
    {"no whole digits", ".5", SATTIME_OK, 0, 500000000000000000},
    {"no fraction digits", "5.", SATTIME_OK, 5, 0},
    {"minus zero", "-0.0", SATTIME_OK, 0, 0},
    {"the 18th digit counts", "0.000000000000000001", SATTIME_OK, 0, 1},
    {"the 19th is dropped", "0.0000000000000000019", SATTIME_OK, 0, 1},
    {"dropped before the floor", "-0.0000000000000000009", SATTIME_OK, 0, 0},
    {"18 whole digits", "999999999999999999.999999999999999999", SATTIME_OK, 999999999999999999,
     999999999999999999},
    {"18 negative", "-999999999999999999.5", SATTIME_OK, -1000000000000000000, 500000000000000000},
    {"19 whole digits", "1000000000000000000", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"19 with leading zeros", "0000000000000000001", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"empty", "", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"a sign alone", "-", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"a point alone", ".", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"two signs", "+-1", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"an exponent", "1e5", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"a blank before", " 1", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"a blank after", "1 ", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"two points", "1.2.3", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"a comma", "1,5", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"eight digits then a letter", "12345678x", SATTIME_EBADTEXT, kUntouched, kUntouched},
    {"nan", "nan", SATTIME_EBADTEXT, kUntouched, kUntouched},
};

TEST(DecimalParse, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Exact got = parsed(c.text);
    EXPECT_EQ(c.status, got.status);
    EXPECT_EQ(c.sec, got.sec);
    EXPECT_EQ(c.asec, got.asec);
    // The oracle is held to the same hand-written rows, so a mistake in it shows here and not as a
    // puzzling failure of the random test.
    if (c.status == SATTIME_OK) {
      const Exact want = oracle(c.text);
      EXPECT_EQ(want.sec, got.sec);
      EXPECT_EQ(want.asec, got.asec);
    }
  }
}

// Random decimals of every length of whole and fraction digits, leading
// zeros and signs included, and each of them with one byte replaced.
TEST(DecimalParse, RandomTextsAgainstExactArithmetic) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937_64 rng(1018);
  const auto digits = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    // Of the four values, 1 gives a minus, 2 a plus, and 0 and 3 no sign.
    const int sign = static_cast<int>(rng() % 4);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    // Up to 19 whole digits, one more than is accepted, and up to 24 fraction digits, six more
    // than count. Zero digits on either side are possible too.
    s += digits(rng() % 20);
    if (rng() % 4 != 0) s += "." + digits(rng() % 25);
    // The new byte can be any value, a zero byte included, which is why the text travels with its
    // length. It may also leave the text valid, so the oracle decides afresh what to expect.
    if (i % 2 == 1 && !s.empty()) s[rng() % s.size()] = static_cast<char>(rng() % 256);
    SCOPED_TRACE(s);
    const Exact want = oracle(s);
    const Exact got = parsed(s);
    ASSERT_EQ(want.status, got.status);
    if (want.status != SATTIME_OK) continue;
    ASSERT_EQ(want.sec, got.sec);
    ASSERT_EQ(want.asec, got.asec);
  }
}

// Only the n bytes given are read: the bytes after them (more digits, no
// zero byte) change nothing.
TEST(DecimalParse, ReadsOnlyItsBytes) {
  const char text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '2', '5', '7'};
  int64_t sec = 0;
  int64_t asec = 0;
  // Nine bytes stop just before the point, twelve take in ".25" but not the final 7, and seven end
  // inside the whole digits.
  EXPECT_EQ(SATTIME_OK, sattime_decimal_parse(text, 9, &sec, &asec));
  EXPECT_EQ(123456789, sec);
  EXPECT_EQ(0, asec);
  EXPECT_EQ(SATTIME_OK, sattime_decimal_parse(text, 12, &sec, &asec));
  EXPECT_EQ(123456789, sec);
  EXPECT_EQ(250000000000000000, asec);
  EXPECT_EQ(SATTIME_OK, sattime_decimal_parse(text, 7, &sec, &asec));
  EXPECT_EQ(1234567, sec);
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_decimal_parse(text, 0, &sec, &asec));
}

TEST(DecimalParse, NullPointers) {
  int64_t sec = 0;
  int64_t asec = 0;
  // A null text counts as a bad text even with a nonzero length, while a missing output is a size
  // error. The text "1" is valid in those two calls, so the null output alone causes the refusal.
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_decimal_parse(nullptr, 3, &sec, &asec));
  EXPECT_EQ(SATTIME_ESIZE, sattime_decimal_parse("1", 1, nullptr, &asec));
  EXPECT_EQ(SATTIME_ESIZE, sattime_decimal_parse("1", 1, &sec, nullptr));
}

}  // namespace
