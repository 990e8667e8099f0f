// sattime_text_check_n against a reading byte by byte, on every target this
// machine runs: the first record that holds a zero before a nonzero unit, or
// a code point above 127, and the narrowed bytes of the records before it.
#include "text_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lane_targets.hpp"
#include "sattime.h"
#include "text_lanes.hpp"

namespace {

using sattime::detail::LaneTarget;

// The reading the bulk forms would make of a record of units: refused when a
// zero comes before a nonzero unit, or (code points) a unit is above 127.
bool refused(const std::vector<uint32_t>& units, size_t first, size_t width, bool points) {
  bool zero_seen = false;
  for (size_t j = first; j < first + width; ++j) {
    if (points && units[j] > 127) return true;
    if (units[j] == 0) {
      zero_seen = true;
    } else if (zero_seen) {
      return true;
    }
  }
  return false;
}

size_t expected_first(const std::vector<uint32_t>& units, size_t n, size_t width, bool points) {
  for (size_t i = 0; i < n; ++i) {
    if (refused(units, i * width, width, points)) return i;
  }
  return n;
}

// Checks the units (n records of width) both as bytes (when they fit) and as
// code points, against the reading above; the narrowed records before the
// first refused one hold the code points as bytes.
void check_block(const std::vector<uint32_t>& units, size_t n, size_t width,
                 const std::string& label) {
  bool bytes_fit = true;
  for (uint32_t u : units) bytes_fit = bytes_fit && u <= 255;
  const size_t first = expected_first(units, n, width, true);
  for (LaneTarget target : running_lane_targets()) {
    const std::string on = label + " on target " + std::to_string(static_cast<int>(target));
    if (bytes_fit) {
      std::vector<unsigned char> bytes(units.begin(), units.end());
      EXPECT_EQ(sattime::detail::text_check(target, n, bytes.data(), width, 1, nullptr),
                expected_first(units, n, width, false))
          << on << " (bytes)";
    }
    std::vector<char> ascii(n * width + 1, '#');
    EXPECT_EQ(sattime::detail::text_check(target, n, units.data(), width, 4, ascii.data()), first)
        << on << " (code points)";
    for (size_t j = 0; j < first * width; ++j) {
      ASSERT_EQ(static_cast<unsigned char>(ascii[j]), units[j]) << on << " byte " << j;
    }
    EXPECT_EQ(ascii[n * width], '#') << on << ": written past the block";
  }
  std::vector<char> ascii(n * width + 1);
  EXPECT_EQ(sattime_text_check_n(n, units.data(), width, 4, ascii.data()), first) << label;
}

std::vector<uint32_t> units_of(const std::vector<std::string>& records, size_t width) {
  std::vector<uint32_t> units(records.size() * width, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    for (size_t j = 0; j < records[i].size() && j < width; ++j) {
      units[i * width + j] = static_cast<unsigned char>(records[i][j]);
    }
  }
  return units;
}

TEST(TextRecords, LabelledBlocks) {
  using namespace std::string_literals;
  struct Case {
    const char* label;
    size_t width;
    std::vector<std::string> records;
    size_t first;
  };
  const Case cases[] = {
      {"the header's example",
       4,
       {"2005", "20\0\0"s,
        "2\0"
        "05"s},
       2},
      {"all clean, zero-padded", 30, {"2005-01-01T00:00:00.000Z", "1999-12-31T23:59:59Z", ""}, 3},
      {"full width, no zero", 24, {"2005-01-01T00:00:00.000Z", "2005-01-01T00:00:00.001Z"}, 2},
      {"zero first, then a digit",
       30,
       {"2005-01-01",
        "\0"
        "2005"s},
       1},
      {"zero before the last byte", 24, {"2005-01-01T00:00:00.00\0Z"s}, 0},
      {"zero at the last byte only", 24, {"2005-01-01T00:00:00.00Z\0"s}, 1},
      {"one-byte records", 1, {"7", "\0"s, "x"}, 3},
      {"two-byte records", 2, {"\0x"s, "ab"}, 0},
      {"empty block", 8, {}, 0},
      {"width 9, zero at 8",
       9,
       {"12345678\0"s,
        "1234567\0"
        "9"s},
       1},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> units = units_of(c.records, c.width);
    EXPECT_EQ(expected_first(units, c.records.size(), c.width, false), c.first) << c.label;
    check_block(units, c.records.size(), c.width, c.label);
  }
}

TEST(TextRecords, CodePointsAboveAsciiAreRefused) {
  const size_t width = 12;
  for (uint32_t point : {0x80u, 0xffu, 0x100u, 0x20acu, 0x10ffffu, 0xffffffffu}) {
    for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{11}}) {
      std::vector<uint32_t> units = units_of({"2005-001", "2005-002", "2005-003"}, width);
      units[width + at] = point;
      check_block(units, 3, width,
                  "code point " + std::to_string(point) + " at " + std::to_string(at));
      EXPECT_EQ(sattime_text_check_n(3, units.data(), width, 4, std::vector<char>(36).data()),
                size_t{1});
    }
  }
}

// Random records of every width up to 70, now and then more than a block of
// 64: texts of printable bytes, zero tails, a zero or a high unit put
// anywhere now and then.
TEST(TextRecords, RandomRecordsOfEveryWidth) {
  std::mt19937_64 rng(1993);
  for (size_t width = 1; width <= 70; ++width) {
    for (int round = 0; round < 40; ++round) {
      const size_t n = 1 + rng() % (round % 4 == 0 ? 150 : 9);
      std::vector<uint32_t> units(n * width, 0);
      for (size_t i = 0; i < n; ++i) {
        const size_t length = rng() % (width + 1);
        for (size_t j = 0; j < length; ++j) units[i * width + j] = 32 + rng() % 95;
      }
      if (rng() % 3 == 0) units[rng() % units.size()] = 0;
      if (rng() % 4 == 0) units[rng() % units.size()] = 1 + rng() % 127;
      if (rng() % 6 == 0) units[rng() % units.size()] = 128 + rng() % 128;
      check_block(units, n, width,
                  "width " + std::to_string(width) + " round " + std::to_string(round));
    }
  }
}

TEST(TextRecords, ArgumentsOutsideTheContract) {
  const char bytes[] = "abcd";
  char ascii[8];
  EXPECT_EQ(sattime_text_check_n(1, bytes, 0, 1, nullptr), size_t{1});  // width 0
  EXPECT_EQ(sattime_text_check_n(1, bytes, 4, 2, ascii), size_t{0});    // unit
  EXPECT_EQ(sattime_text_check_n(1, nullptr, 4, 1, nullptr), size_t{0});
  const uint32_t points[2] = {'a', 'b'};
  EXPECT_EQ(sattime_text_check_n(1, points, 2, 4, nullptr), size_t{0});  // no ascii
  EXPECT_EQ(sattime_text_check_n(0, nullptr, 4, 1, nullptr), size_t{0});
  EXPECT_EQ(sattime_text_check_n(1, points, 2, 4, ascii), size_t{1});
  EXPECT_EQ(std::string(ascii, 2), "ab");
}

}  // namespace
