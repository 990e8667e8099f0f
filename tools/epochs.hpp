// The epochs and day counts the command works with, each written as the
// calendar arithmetic that produces it. The library keeps its own copies
// private; tests/tool_epochs_test.cpp checks every one against the library's
// public conversions.
#ifndef SATTIME_TOOL_EPOCHS_HPP
#define SATTIME_TOOL_EPOCHS_HPP

#include <cstdint>

namespace sattime::tool {

inline constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// Julian day number of 1970-01-01 (the Julian date of its noon).
inline constexpr int64_t kJulianDay1970 = 2440588;
// Julian date of 1970-01-01T00:00:00Z, half a day before that noon.
inline constexpr double kJulianDateAt1970 = static_cast<double>(kJulianDay1970) - 0.5;

// Days from 1958-01-01, day 0 of the CCSDS day-segmented code, to 1970-01-01:
// twelve years holding three leap days (1960, 1964, 1968).
inline constexpr int64_t kCcsdsDaysTo1970 = 12 * 365 + 3;
static_assert(kCcsdsDaysTo1970 == 4383);

// Unix seconds of 1993-01-01T00:00:00Z, the TAI93 epoch: 23 years holding six
// leap days.
inline constexpr int64_t kUnixAt1993 = (23 * 365 + 6) * kSecondsPerDay;
static_assert(kUnixAt1993 == 725846400);

// TAI58 = (TAI93 + the 12784 days from 1958 to 1993) + TAI-UTC on 1993-01-01,
// added in that order as the library adds them.
inline constexpr double kSecondsFrom1958To1993 = (35 * 365 + 9) * 86400.0;
static_assert(kSecondsFrom1958To1993 == 1104537600.0);
inline constexpr int32_t kTaiMinusUtcAt1993 = 27;

// The range of instants the command accepts: years 1 to 9999 (UTC),
// 0001-01-01T00:00:00Z included and 10000-01-01T00:00:00Z excluded
// (719162 and 2932897 days from 1970).
inline constexpr double kMinUnix = -719162.0 * kSecondsPerDay;
inline constexpr double kMaxUnix = 2932897.0 * kSecondsPerDay;

// Division rounding toward negative infinity, and its remainder (0..d-1).
constexpr int64_t floor_div(int64_t n, int64_t d) { return n / d - (n % d < 0 ? 1 : 0); }
constexpr int64_t floor_mod(int64_t n, int64_t d) { return n - floor_div(n, d) * d; }

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_EPOCHS_HPP
