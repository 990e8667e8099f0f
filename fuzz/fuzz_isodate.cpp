// ISO 8601 text. Any bytes: isodate2unix gives glibc's strptime + timegm +
// atof reading of the same zero-terminated text, and isodate2unix_r succeeds
// exactly when strptime reads all six fields and the sum is finite. Any time: the text that
// unix2isodate_r prints in UTC parses back to the same time to the
// millisecond. The host zone is set far from UTC, since no 'G' result may
// depend on it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "check.hpp"
#include "sattime.h"
#include "text_oracle.hpp"

using namespace sattime::fuzz;

namespace {

void check_reading(const std::string& text) {
  std::tm tm{};
  const bool complete = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm) != nullptr;
  double want = static_cast<double>(timegm(&tm));
  if (const char* dot = std::strchr(text.c_str(), '.')) want += std::atof(dot);

  const double got = isodate2unix(text.c_str());
  require(got == want || (std::isnan(got) && std::isnan(want)),
          "isodate2unix(\"%s\") = %.17g, strptime/timegm/atof give %.17g", text.c_str(), got, want);
  double out = 1.5;
  const int status = isodate2unix_r(text.c_str(), &out);
  if (complete && std::isfinite(want)) {
    require(status == SATTIME_OK && out == want, "isodate2unix_r(\"%s\") = %d, %.17g", text.c_str(),
            status, out);
  } else if (complete) {
    require(status == SATTIME_ERANGE && out == 1.5,
            "isodate2unix_r(\"%s\") = %d, %.17g, want SATTIME_ERANGE and no write", text.c_str(),
            status, out);
  } else {
    require(status == SATTIME_EBADTEXT && out == 1.5,
            "isodate2unix_r(\"%s\") = %d, %.17g, want SATTIME_EBADTEXT and no write", text.c_str(),
            status, out);
  }
}

// Unix seconds of 0000-01-01 and of 9999-12-31 23:59:59, the years that
// "%Y" reads back.
constexpr double kFirstReadable = -62167219200.0;
constexpr double kLastReadable = 253402300799.0;

void check_round_trip(double t) {
  char text[SATTIME_ISODATE_SIZE];
  const int status = unix2isodate_r(t, 'G', text, sizeof text);
  if (t == TIME_UNDEFINED) {
    require(status == SATTIME_OK && std::strcmp(text, "Undefined time") == 0,
            "the fill value gives \"%s\"", text);
    return;
  }
  if (!std::isfinite(t)) {
    require(status == SATTIME_ERANGE && text[0] == '\0', "%.17g gives status %d", t, status);
    return;
  }
  if (status != SATTIME_OK) {
    require(status == SATTIME_ERANGE || status == SATTIME_ESIZE, "%.17g gives status %d", t,
            status);
    require(!(t >= kFirstReadable && t < kLastReadable), "%.17g not printed", t);
    return;
  }
  const char* classic = unix2isodate(t, 'G');
  require(std::strcmp(classic, text) == 0, "unix2isodate \"%s\", unix2isodate_r \"%s\"", classic,
          text);
  if (!(t >= kFirstReadable && t < kLastReadable)) return;
  double back = 0.0;
  require(isodate2unix_r(text, &back) == SATTIME_OK, "\"%s\" does not read back", text);
  // The text holds t's millisecond, taken downward and rounded half a
  // microsecond up; its value as a double is exact to half an ulp.
  const double slack = 2 * std::fabs(std::nextafter(t, INFINITY) - t);
  require(back <= t + 0.0005e-3 + slack && back > t - 1e-3 - slack,
          "%.17g prints as \"%s\", which reads back as %.17g", t, text, back);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Pacific/Apia", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_reading(as_text(data, size));
  FuzzedDataProvider in(data, size);
  const int64_t whole = in.ConsumeIntegralInRange<int64_t>(-70000000000, 260000000000);
  const double frac = in.ConsumeFloatingPointInRange<double>(-1.0, 1.0);
  check_round_trip(static_cast<double>(whole) + frac);
  check_round_trip(in.ConsumeFloatingPoint<double>());
  return 0;
}
