// Zulu strings. Any bytes: zulu2unix_r succeeds exactly when the length has
// a pattern and glibc's sscanf reads at least two of its fields, and then
// gives timegm's seconds of those fields. Any time with a four-digit year:
// the 16-digit text of ydhmsf_r in UTC reads back to the same time to the
// millisecond.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.hpp"
#include "sattime.h"
#include "text_oracle.hpp"

using namespace sattime::fuzz;

namespace {

const char* pattern_for(size_t length) {
  switch (length) {
    case 7:
      return "%4d%3d";
    case 9:
      return "%4d%3d%2d";
    case 11:
      return "%4d%3d%2d%2d";
    case 13:
      return "%4d%3d%2d%2d%2d";
    case 15:
      return "%4d%3d%2d%2d%2d%2d";
    case 16:
    case 19:
      return "%4d%3d%2d%2d%2d%3d";
    default:
      return nullptr;
  }
}

void check_reading(const std::string& text) {
  double got = 1.5;
  const int status = zulu2unix_r(text.c_str(), &got);
  const char* pattern = pattern_for(text.size());
  int v[6] = {0, 0, 0, 0, 0, 0};
  const int n =
      pattern ? std::sscanf(text.c_str(), pattern, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) : 0;
  if (n < 2) {
    require(status == SATTIME_EBADTEXT && got == 1.5,
            "zulu2unix_r(\"%s\") = %d, %.17g, want SATTIME_EBADTEXT and no write", text.c_str(),
            status, got);
    return;
  }
  const bool millis = text.size() >= 16;
  const double secs = static_cast<double>(v[2] * 3600 + v[3] * 60 + v[4]) +
                      (millis ? 0 : v[5]) / 100.0 + (millis ? v[5] : 0) / 1000.0;
  // Year and day reach the calendar as 16-bit values.
  const double want = static_cast<double>(oracle_timegm(static_cast<int16_t>(v[0]), 1,
                                                        static_cast<int16_t>(v[1]))) +
                      secs;
  require(status == SATTIME_OK && got == want, "zulu2unix_r(\"%s\") = %d, %.17g, want %.17g",
          text.c_str(), status, got, want);
}

// Unix seconds of 1000-01-01 and of 10000-01-01: the four-digit years.
constexpr double kFirstFourDigit = -30610224000.0;
constexpr double kFirstFiveDigit = 253402300800.0;

void check_round_trip(double t) {
  char text[SATTIME_YDHMSF_SIZE];
  if (ydhmsf_r(t, 'G', text, sizeof text) != SATTIME_OK) return;
  require(std::strcmp(ydhmsf(t, 'G'), text) == 0, "ydhmsf and ydhmsf_r differ for %.17g", t);
  if (!(t >= kFirstFourDigit && t < kFirstFiveDigit - 1)) return;
  require(std::strlen(text) == 16, "%.17g prints as \"%s\"", t, text);
  double back = 0.0;
  require(zulu2unix_r(text, &back) == SATTIME_OK, "\"%s\" does not read back", text);
  const double slack = 2 * std::fabs(std::nextafter(t, INFINITY) - t);
  require(back <= t + 0.0005e-3 + slack && back > t - 1e-3 - slack,
          "%.17g prints as \"%s\", which reads back as %.17g", t, text, back);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "America/Caracas", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_reading(as_text(data, size));
  FuzzedDataProvider in(data, size);
  const int64_t whole = in.ConsumeIntegralInRange<int64_t>(-31000000000, 254000000000);
  const double frac = in.ConsumeFloatingPointInRange<double>(-1.0, 1.0);
  check_round_trip(static_cast<double>(whole) + frac);
  check_round_trip(in.ConsumeFloatingPoint<double>());
  return 0;
}
