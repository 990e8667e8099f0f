// The fixed-layout record readers on every target this machine runs, against
// the per-byte reference loop and against the scalar readers one record at a
// time: random instants printed by glibc, every end of June and December
// with its second 60, each byte of a record replaced in turn, fields out of
// range, and records padded, cut or followed by other bytes.
#include "text_lanes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "lane_targets.hpp"
#include "sattime.h"

namespace {

using sattime::detail::LaneTarget;

std::string iso_record(int year, int month, int day, int hour, int minute, int second, int ms) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day, hour,
                minute, second, ms);
  return buf;
}

// Records of the fixed layout and every near miss of it.
std::vector<std::string> records() {
  std::vector<std::string> v;
  std::mt19937_64 rng(24);
  for (int i = 0; i < 3000; ++i) {
    // 1958 to 2040, and any year of 1..9999.
    const time_t t = i % 4 == 3 ? static_cast<time_t>(rng() % 315537897600) - 62135596800
                                : static_cast<time_t>(rng() % 2608000000) - 378691200;
    std::tm tm{};
    gmtime_r(&t, &tm);
    v.push_back(iso_record(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec, static_cast<int>(rng() % 1000)));
  }
  for (int year = 1971; year <= 2030; ++year) {
    for (const int month : {6, 12}) {
      const int day = month == 6 ? 30 : 31;
      for (const int second : {58, 59, 60, 61})
        v.push_back(iso_record(year, month, day, 23, 59, second, 500));
    }
  }
  // Fields out of range, February 29 and day 31 in every month.
  for (const int month : {0, 1, 2, 4, 12, 13, 99}) {
    for (const int day : {0, 1, 28, 29, 30, 31, 32})
      v.push_back(iso_record(2000 + month % 3, month, day, 12, 0, 0, 0));
  }
  for (const auto& [h, m, s] : {std::tuple{24, 0, 0}, {23, 60, 0}, {23, 59, 62}, {99, 99, 99}}) {
    v.push_back(iso_record(2016, 1, 1, h, m, s, 1));
  }
  v.push_back(iso_record(0, 1, 1, 0, 0, 0, 0));
  v.push_back(iso_record(9999, 12, 31, 23, 59, 59, 999));
  v.push_back(iso_record(1, 1, 1, 0, 0, 0, 0));
  // Each byte of a record replaced by bytes of every kind.
  const std::string base = iso_record(2016, 12, 31, 23, 59, 59, 123);
  for (size_t at = 0; at < base.size(); ++at) {
    for (const char c : {'\0', ' ', '/', ':', '-', '0', '9', 'z', '.', '\x80', 'T', 'e'}) {
      std::string r = base;
      r[at] = c;
      v.push_back(r);
    }
  }
  // Other lengths and shapes the scalar readers take.
  for (const char* s :
       {"2016-12-31T23:59:59.5Z", "2016-12-31T23:59:59.1234Z", "2016-12-31T23:59:59Z",
        "2016-12-31T23:59:59.123", "2016-366T23:59:59.123Z", "2016-12-31T23:59:59.123+01",
        "2016-12-31T23:59:59.123e5Z", "", " 2016-12-31T23:59:59.123Z"}) {
    v.push_back(s);
  }
  return v;
}

// A block of records of `width` bytes; the bytes after each text are
// `after` (zero, blank, another character) then zeros.
std::string block_of(const std::vector<std::string>& texts, size_t width, char after) {
  std::string block(texts.size() * width, '\0');
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t len = std::min(texts[i].size(), width);
    std::memcpy(&block[i * width], texts[i].data(), len);
    if (len < width) block[i * width + len] = after;
  }
  return block;
}

// The text a record holds: up to its first zero byte or its width.
std::string text_of(const char* rec, size_t width) { return std::string(rec, strnlen(rec, width)); }

struct Layout {
  size_t width;
  char after;
};
constexpr Layout kLayouts[] = {{24, '\0'}, {25, '\0'}, {32, '\0'},
                               {32, ' '},  {32, 'x'},  {23, '\0'}};

TEST(TextLanes, EveryTargetReadsIsodatesAsTheScalarReader) {
  const std::vector<std::string> texts = records();
  ASSERT_GE(running_lane_targets().size(), 2u);  // the reference and the baseline at least
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(testing::Message() << "width " << l.width << " after " << int{l.after});
    const std::string block = block_of(texts, l.width, l.after);
    std::vector<double> want(texts.size());
    int want_status = SATTIME_OK;
    for (size_t i = 0; i < texts.size(); ++i) {
      const int s = isodate2unix_r(text_of(&block[i * l.width], l.width).c_str(), &want[i]);
      if (s != SATTIME_OK) want[i] = __builtin_nan("");
      if (s != SATTIME_OK && want_status == SATTIME_OK) want_status = s;
    }
    for (const LaneTarget t : running_lane_targets()) {
      SCOPED_TRACE(static_cast<int>(t));
      std::vector<double> got(texts.size(), -1.0);
      EXPECT_EQ(want_status, sattime::detail::isodate2unix_lanes(t, texts.size(), block.data(),
                                                                 l.width, got.data()));
      for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(__builtin_bit_cast(uint64_t, want[i]), __builtin_bit_cast(uint64_t, got[i]))
            << texts[i];
      }
    }
  }
}

TEST(TextLanes, EveryTargetParsesAsTheScalarReader) {
  const std::vector<std::string> texts = records();
  for (const int scale : {SATTIME_UTC, SATTIME_TAI}) {
    for (const Layout& l : kLayouts) {
      SCOPED_TRACE(testing::Message()
                   << "scale " << scale << " width " << l.width << " after " << int{l.after});
      const std::string block = block_of(texts, l.width, l.after);
      std::vector<sattime_instant> want(texts.size(), sattime_instant{-7, -7});
      std::vector<int> want_status(texts.size());
      int want_first = SATTIME_OK;
      for (size_t i = 0; i < texts.size(); ++i) {
        std::string text = text_of(&block[i * l.width], l.width);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        want_status[i] = sattime_parse(text.c_str(), scale, &want[i]);
        if (want_first == SATTIME_OK) want_first = want_status[i];
      }
      for (const LaneTarget t : running_lane_targets()) {
        SCOPED_TRACE(static_cast<int>(t));
        std::vector<sattime_instant> got(texts.size(), sattime_instant{-7, -7});
        std::vector<int> status(texts.size(), 99);
        EXPECT_EQ(want_first, sattime::detail::parse_lanes(t, texts.size(), block.data(), l.width,
                                                           scale, got.data(), status.data()));
        for (size_t i = 0; i < texts.size(); ++i) {
          ASSERT_EQ(want_status[i], status[i]) << texts[i];
          ASSERT_EQ(want[i].sec, got[i].sec) << texts[i];
          ASSERT_EQ(want[i].asec, got[i].asec) << texts[i];
        }
        // Without a status array the same instants and the same first status.
        std::vector<sattime_instant> again(texts.size(), sattime_instant{-7, -7});
        EXPECT_EQ(want_first, sattime::detail::parse_lanes(t, texts.size(), block.data(), l.width,
                                                           scale, again.data(), nullptr));
        EXPECT_EQ(0, std::memcmp(again.data(), got.data(), got.size() * sizeof got[0]));
      }
    }
  }
}

// The bulk forms use the best target, which runs here.
TEST(TextLanes, BestTargetRuns) {
  EXPECT_TRUE(sattime::detail::lane_target_runs(sattime::detail::best_lane_target()));
  EXPECT_NE(LaneTarget::kReference, sattime::detail::best_lane_target());
}

}  // namespace
