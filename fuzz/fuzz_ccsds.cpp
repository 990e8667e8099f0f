// The CCSDS day-segmented decoder on arbitrary bytes. For every 8-byte code:
// secs = ms / 1000 + us / 1e6 with ms the signed 32-bit field; year and day
// are jdate's of the day count's Julian day number, which glibc's calendar
// confirms; the bulk decoders give the scalar results record by record. The
// records sit in an exact-size heap block so that AddressSanitizer sees any
// read past the last one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "check.hpp"
#include "sattime.h"

using namespace sattime::fuzz;

namespace {

constexpr size_t kCodeSize = 8;
constexpr int64_t kDays1958To1970 = 4383;
constexpr int32_t kJulianDay1958 = 2436205;

void check_one(const uint8_t* code, int32_t year, int32_t day, double secs, double unix) {
  const int64_t n = code[0] * 256 + code[1];
  uint32_t raw = 0;
  for (int i = 2; i < 6; ++i) raw = raw << 8 | code[i];
  int32_t ms = 0;
  std::memcpy(&ms, &raw, sizeof ms);
  const int32_t us = code[6] * 256 + code[7];
  const double want_secs = ms / 1000.0 + us / 1000000.0;

  int32_t jy = 0, jd = 0;
  jdate(static_cast<int32_t>(n + kJulianDay1958), &jy, &jd);
  const std::tm tm = oracle_gmtime((n - kDays1958To1970) * 86400);
  require(jy == tm.tm_year + 1900 && jd == tm.tm_yday + 1, "jdate of day count %lld",
          static_cast<long long>(n));

  require(year == jy && day == jd && secs == want_secs,
          "day count %lld, ms %d, us %d: %d, %d, %.17g, want %d, %d, %.17g",
          static_cast<long long>(n), ms, us, year, day, secs, jy, jd, want_secs);
  const double want_unix = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(day), secs);
  require(unix == want_unix, "ccsds_to_unix_n %.17g, yds2unix gives %.17g", unix, want_unix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t stride = in.ConsumeIntegralInRange<size_t>(kCodeSize, 3 * kCodeSize);
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  if (bytes.size() < kCodeSize) return 0;
  const size_t n = (bytes.size() - kCodeSize) / stride + 1;
  const size_t used = (n - 1) * stride + kCodeSize;
  const std::vector<uint8_t> block(bytes.begin(), bytes.begin() + static_cast<long>(used));

  std::vector<int32_t> years(n), days(n);
  std::vector<double> secs(n), unix(n);
  ccsds_to_yds_n(n, block.data(), stride, years.data(), days.data(), secs.data());
  ccsds_to_unix_n(n, block.data(), stride, unix.data());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* code = block.data() + i * stride;
    int32_t year = 0, day = 0;
    double s = 0;
    require(ccsds_to_yds(code, &year, &day, &s) == 0, "ccsds_to_yds returned non-zero");
    require(years[i] == year && days[i] == day && secs[i] == s,
            "ccsds_to_yds_n record %zu differs from ccsds_to_yds", i);
    check_one(code, year, day, s, unix[i]);
  }
  return 0;
}
