// The one scanf-style integer reader of the text readers (fixed widths for
// the classic date texts, no width for the tai-utc.dat records) against
// glibc's sscanf of the same text: the same success, value and characters
// taken, for every width.
#include "scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

using sattime::detail::Cursor;
using sattime::detail::kAnyWidth;
using sattime::detail::scan_int;

struct Read {
  bool ok;
  int32_t value;
  size_t taken;  // characters taken on success
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& r, std::ostream* os) {
  *os << "{ok " << r.ok << ", value " << r.value << ", taken " << r.taken << "}";
}

Read with_cursor(const std::string& text, int32_t width) {
  Cursor in{text.data(), text.data() + text.size()};
  int32_t v = 0;
  const bool ok = scan_int(in, width, &v);
  if (!ok) {
    EXPECT_EQ(in.p, text.data()) << "a failed read moved the cursor";
    return {false, 0, 0};
  }
  return {true, v, static_cast<size_t>(in.p - text.data())};
}

Read with_sscanf(const std::string& text, int32_t width) {
  const std::string format =
      (width == kAnyWidth ? std::string("%d") : "%" + std::to_string(width) + "d") + "%n";
  int v = 0, n = 0;
  if (std::sscanf(text.c_str(), format.c_str(), &v, &n) != 1) return {false, 0, 0};
  return {true, v, static_cast<size_t>(n)};
}

constexpr int32_t kWidths[] = {1, 2, 3, 4, 9, 12, 25, kAnyWidth};

struct Case {
  const char* label;
  const char* text;
};
constexpr Case kCases[] = {
    {"plain digits", "2024"},
    {"digits then a letter", "12a"},
    {"leading white space of every kind", " \t\n\v\f\r 7"},
    {"plus sign", "+15"},
    {"minus sign", "-15"},
    {"sign alone", "-"},
    {"sign then white space", "- 5"},
    {"sign then a letter", "+x"},
    {"two signs", "+-3"},
    {"nothing", ""},
    {"white space alone", "   "},
    {"a letter", "x1"},
    {"leading zeros", "0000000000000000000000000042"},
    {"int32 maximum", "2147483647"},
    {"int32 maximum plus one (narrowed)", "2147483648"},
    {"int32 minimum", "-2147483648"},
    {"2^32 (narrowed to 0)", "4294967296"},
    {"long maximum", "9223372036854775807"},
    {"long maximum plus one (saturated)", "9223372036854775808"},
    {"long minimum", "-9223372036854775808"},
    {"long minimum minus one (saturated)", "-9223372036854775809"},
    {"far past the long range", "99999999999999999999999999"},
    {"far below the long range", "-99999999999999999999999999"},
    {"saturated, then smaller digits", "92233720368547758090"},
    {"digits then a point", "31.5"},
    {"a byte above 0x7F",
     "\xa0"
     "5"},
};

TEST(ScanInt, AgreesWithSscanfOnLabelledTexts) {
  for (const Case& c : kCases) {
    for (const int32_t width : kWidths) {
      EXPECT_EQ(with_cursor(c.text, width), with_sscanf(c.text, width))
          << c.label << " \"" << c.text << "\", width "
          << (width == kAnyWidth ? std::string("none") : std::to_string(width));
    }
  }
}

// The cursor's end bounds the read as a string's end does: the text cut
// anywhere reads as sscanf reads the cut copy.
TEST(ScanInt, StopsAtTheCursorsEnd) {
  const std::string text = "  -123456789012345678901";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string head = text.substr(0, cut);
    const std::string padded = head + "99";  // bytes past the end not read
    for (const int32_t width : kWidths) {
      Cursor in{padded.data(), padded.data() + cut};
      int32_t v = 0;
      const bool ok = scan_int(in, width, &v);
      const Read got =
          ok ? Read{true, v, static_cast<size_t>(in.p - padded.data())} : Read{false, 0, 0};
      EXPECT_EQ(got, with_sscanf(head, width)) << "cut " << cut << ", width " << width;
    }
  }
}

// Random texts of signs, digits, white space and other bytes.
TEST(ScanInt, AgreesWithSscanfOnRandomTexts) {
  std::mt19937_64 rng(20261221);
  constexpr char kAlphabet[] = "0123456789999999+- \t\nx.";
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::uniform_int_distribution<size_t> length(0, 30);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (size_t n = length(rng); n > 0; --n) text += kAlphabet[pick(rng)];
    for (const int32_t width : kWidths) {
      ASSERT_EQ(with_cursor(text, width), with_sscanf(text, width))
          << "\"" << text << "\", width " << width;
    }
  }
}

}  // namespace

// Eight bytes as one word: all_digit_bytes against the per-byte test for
// every byte value at every place (the other seven digits), and
// digits_value against the digits' decimal value for random digit words and
// each digit alone.
TEST(EightDigits, AgreeWithThePerByteReading) {
  using sattime::detail::all_digit_bytes;
  using sattime::detail::digits_value;
  using sattime::detail::load8;
  char text[9] = "12345678";
  ASSERT_EQ(12345678u, digits_value(load8(text)));
  for (int place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      char t[8];
      std::memcpy(t, "31415926", 8);
      t[place] = static_cast<char>(byte);
      EXPECT_EQ(byte >= '0' && byte <= '9', all_digit_bytes(load8(t)))
          << "byte " << byte << " at " << place;
    }
  }
  std::mt19937_64 rng(8);
  for (int i = 0; i < 100000; ++i) {
    const uint32_t v = static_cast<uint32_t>(rng() % 100000000);
    std::snprintf(text, sizeof text, "%08u", v);
    const uint64_t w = load8(text);
    ASSERT_TRUE(all_digit_bytes(w)) << text;
    EXPECT_EQ(v, digits_value(w)) << text;
  }
  for (int place = 0; place < 8; ++place) {
    for (char d = '0'; d <= '9'; ++d) {
      std::memcpy(text, "00000000", 8);
      text[place] = d;
      EXPECT_EQ(std::stoul(text), digits_value(load8(text))) << text;
    }
  }
}
