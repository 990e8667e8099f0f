// Exact instants from many threads at once, starting before the leap table
// is loaded: every thread's first UTC call races for the load, and all get
// the same results as one thread does afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "sattime.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 200;

// Parse, format, Unix seconds and GPS week of one text, as one string.
std::string work(int i) {
  char text[40];
  std::snprintf(text, sizeof text, "2016-12-31T23:59:%02d.%03dZ", 58 + i % 3, i % 1000);
  sattime_instant t{};
  if (sattime_parse(text, SATTIME_UTC, &t) != SATTIME_OK) return "parse failed";
  char out[40];
  if (sattime_format(t, SATTIME_TAI, 'B', 3, out, sizeof out) != SATTIME_OK) return "format failed";
  int32_t week = 0, second = 0;
  int64_t asec = 0;
  sattime_to_gps_week(t, &week, &second, &asec);
  return std::string(out) + " " + std::to_string(sattime_to_unix(t)) + " " + std::to_string(week) +
         ":" + std::to_string(second);
}

TEST(InstantThreads, FirstUseRacesAgree) {
  std::atomic<bool> go{false};
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k) {
    threads.emplace_back([&, k] {
      while (!go.load()) {
      }
      for (int i = 0; i < kRounds; ++i) got[k].push_back(work(k + i));
    });
  }
  go.store(true);
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kThreads; ++k) {
    for (int i = 0; i < kRounds; ++i) ASSERT_EQ(work(k + i), got[k][i]);
  }
  // 2016-12-31T23:59:60.002Z: the inserted second, 36 s behind TAI.
  EXPECT_EQ("2017-001T00:00:36.002 1483228799.002000 1930:17", work(2));
}

}  // namespace
