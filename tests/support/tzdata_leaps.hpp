// tzdata's leap-seconds.list as a test oracle: its steps in Unix seconds.
#ifndef SATTIME_TEST_TZDATA_LEAPS_HPP
#define SATTIME_TEST_TZDATA_LEAPS_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace sattime::test {

struct TzdataStep {
  int64_t unix_secs;  // the midnight (UTC) from which the step holds
  int32_t tai_utc;    // TAI - UTC in seconds from then on
  bool inserted;      // one second more than the step before: a second 60 precedes it
};

// Every data line of /usr/share/zoneinfo/leap-seconds.list, in order; a missing
// list fails the calling test.
inline std::vector<TzdataStep> tzdata_leap_steps() {
  constexpr int64_t kNtpToUnix = 2208988800;  // 1900-01-01 to 1970-01-01
  std::vector<TzdataStep> steps;
  std::ifstream in("/usr/share/zoneinfo/leap-seconds.list");
  EXPECT_TRUE(in) << "tzdata's leap-seconds.list is missing";
  int previous = 0;
  for (std::string line; std::getline(in, line);) {
    long long ntp = 0;
    int offset = 0;
    if (line.empty() || line[0] == '#' ||
        std::sscanf(line.c_str(), "%lld %d", &ntp, &offset) != 2) {
      continue;
    }
    steps.push_back({ntp - kNtpToUnix, offset, previous != 0 && offset == previous + 1});
    previous = offset;
  }
  return steps;
}

}  // namespace sattime::test

#endif  // SATTIME_TEST_TZDATA_LEAPS_HPP
