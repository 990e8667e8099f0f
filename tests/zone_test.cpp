// When the 'L' formatters re-read the host zone: tzset() is counted by
// interposing it (the executable's definition wins over libc's for the
// library's calls), so each limit is a count, not a timing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "sattime.h"
#include "scoped_env.hpp"

namespace {
std::atomic<long> tzset_calls{0};
}  // namespace

extern "C" void tzset() noexcept {
  using Fn = void (*)();
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "tzset"));
  tzset_calls.fetch_add(1, std::memory_order_relaxed);
  real();
}

namespace {

using sattime::test::ScopedEnv;

constexpr double kT = 1104580800.5;  // 2005-01-01T12:00:00.5Z

long coarse_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<long>(ts.tv_sec);
}

std::string iso(double t, char zone) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, unix2isodate_r(t, zone, buf, sizeof buf));
  return buf;
}

// With TZ unset, many scalar local conversions re-read the zone at most once
// per second of their run (once per value before), in every formatter.
TEST(ZoneRefresh, ScalarCallsAtMostOncePerSecond) {
  ScopedEnv unset("TZ", nullptr);
  char buf[64];
  const long start = coarse_seconds();
  const long before = tzset_calls.load();
  constexpr int kCalls = 3000;
  for (int i = 0; i < kCalls; ++i) {
    unix2isodate_r(kT + i, 'L', buf, sizeof buf);
    ydhmsf_r(kT + i, 'L', buf, sizeof buf);
    unix2ydhmsf_r(kT + i, 'L', buf, sizeof buf);
    unix2isodate(kT + i, 'L');
  }
  const long calls = tzset_calls.load() - before;
  EXPECT_LE(calls, coarse_seconds() - start + 1);
  EXPECT_GE(calls, 1);  // the changed TZ is read at once
}

// A bulk call re-reads the zone exactly once for 'L', never for 'G'.
TEST(ZoneRefresh, BulkCallsOncePerCall) {
  ScopedEnv unset("TZ", nullptr);
  std::vector<double> t(1000);
  for (size_t i = 0; i < t.size(); ++i) t[i] = kT + static_cast<double>(i) * 3600.0;
  std::vector<char> out(t.size() * SATTIME_ISODATE_SIZE);
  using Bulk = int (*)(size_t, const double*, char, char*, size_t);
  const Bulk forms[] = {unix2isodate_n, ydhmsf_n, unix2ydhmsf_n};
  for (const Bulk f : forms) {
    long before = tzset_calls.load();
    EXPECT_EQ(SATTIME_OK, f(t.size(), t.data(), 'L', out.data(), SATTIME_ISODATE_SIZE));
    EXPECT_EQ(1, tzset_calls.load() - before);
    before = tzset_calls.load();
    EXPECT_EQ(SATTIME_OK, f(t.size(), t.data(), 'G', out.data(), SATTIME_ISODATE_SIZE));
    EXPECT_EQ(0, tzset_calls.load() - before);
  }
}

// A changed TZ counts at the very next call, scalar and bulk, and in
// several zones one after the other.
TEST(ZoneRefresh, FollowsAChangedTzAtOnce) {
  struct Case {
    const char* tz;
    const char* text;
  };
  const Case cases[] = {
      {"UTC", "2005-01-01T12:00:00.500+00"},
      {"EST5EDT", "2005-01-01T07:00:00.500-05"},
      {"Asia/Tokyo", "2005-01-01T21:00:00.500+09"},
      {"UTC", "2005-01-01T12:00:00.500+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    ScopedEnv tz("TZ", c.tz);
    EXPECT_EQ(c.text, iso(kT, 'L'));
    char rec[SATTIME_ISODATE_SIZE];
    EXPECT_EQ(SATTIME_OK, unix2isodate_n(1, &kT, 'L', rec, sizeof rec));
    EXPECT_STREQ(c.text, rec);
  }
}

// Each thread keeps its own record of the zone it saw: threads converting
// at once all follow the zone and stay clean under ThreadSanitizer.
TEST(ZoneRefresh, ThreadsEachFollowTheZone) {
  ScopedEnv tz("TZ", "EST5EDT");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int k = 0; k < 8; ++k) {
    threads.emplace_back([&wrong] {
      char buf[64];
      for (int i = 0; i < 2000; ++i) {
        unix2isodate_r(kT, 'L', buf, sizeof buf);
        if (std::strcmp(buf, "2005-01-01T07:00:00.500-05") != 0) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, wrong.load());
}

}  // namespace
