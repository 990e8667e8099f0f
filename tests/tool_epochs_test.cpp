// The sattime command's tests of tools/epochs.hpp: the command's epochs, against the library's
// conversions.
#include <erfa.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "epochs.hpp"
#include "glibc_time.hpp"
#include "options.hpp"
#include "output.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"
#include "tool_cli.hpp"

namespace {

using namespace sattime::test::cli;
using sattime::test::cli::sattime;

// The command's epochs, checked against the library's own conversions.
TEST(ToolEpochs, AgreeWithTheLibrary) {
  namespace t = sattime::tool;
  // Whole seconds of this size are exact in a double, so these equalities need no tolerance.
  EXPECT_EQ(static_cast<double>(t::kUnixAt1993), yds2unix(1993, 1, 0.0));
  EXPECT_EQ(static_cast<double>(-t::kCcsdsDaysTo1970 * t::kSecondsPerDay), yds2unix(1958, 1, 0.0));
  EXPECT_EQ(t::kMinUnix, yds2unix(1, 1, 0.0));
  // The upper limit is the first second of the year 10000, 253402300800, a value just past the
  // last one in range.
  EXPECT_EQ(t::kMaxUnix, yds2unix(10000, 1, 0.0));
  // The integer division drops the half day: 946728000 / 86400 is 10957.5, taken as 10957, and
  // 2440588 + 10957 is 2451545.
  EXPECT_EQ(2451545, t::kJulianDay1970 + (946728000 / t::kSecondsPerDay));  // 2000-01-01 noon
  EXPECT_EQ(jday(1970, 1, 1), t::kJulianDay1970);
  EXPECT_EQ(unix_to_tai58(1e9),
            (unix_to_tai93(1e9) + t::kSecondsFrom1958To1993) + t::kTaiMinusUtcAt1993);
  // Only the day number is compared here, the first two bytes: 0x430F is 17167 days after
  // 1958-01-01, and less 4383 that is 12784 days after 1970-01-01, which is 2005-01-01.
  uint8_t code[8] = {0x43, 0x0F, 0x02, 0x93, 0x2F, 0xF4, 0x00, 0x00};
  int32_t y = 0;
  int32_t d = 0;
  double secs = 0.0;
  ccsds_to_yds(code, &y, &d, &secs);
  EXPECT_EQ(static_cast<int64_t>(0x430F) - t::kCcsdsDaysTo1970,
            static_cast<int64_t>(yds2unix(static_cast<int16_t>(y), static_cast<int16_t>(d), 0.0)) /
                t::kSecondsPerDay);
}

}  // namespace
