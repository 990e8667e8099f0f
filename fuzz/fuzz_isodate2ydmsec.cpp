// The ISO-to-triple scanner against glibc's sscanf on the same
// zero-terminated bytes: the fill value exactly when sscanf reads fewer than
// six fields or a month outside 1..12, otherwise the triple of those fields.
#include <cstdint>
#include <cstdio>
#include <string>

#include "check.hpp"
#include "sattime.h"
#include "text_oracle.hpp"

using namespace sattime::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = as_text(data, size);
  int32_t year = 0, day = 0, msec = 0;
  isodate2ydmsec(text.c_str(), &year, &day, &msec);

  int f[6];
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &f[0], &f[1], &f[2], &f[3],
                            &f[4], &f[5]);
  if (n != 6 || f[1] < 1 || f[1] > 12) {
    require(year == TIME_UNDEFINED && day == TIME_UNDEFINED && msec == TIME_UNDEFINED,
            "isodate2ydmsec(\"%s\") = %d, %d, %d, want the fill value (sscanf read %d)",
            text.c_str(), year, day, msec, n);
    return 0;
  }
  const Triple want = oracle_triple(f[0], f[1], f[2], f[3], f[4], f[5], 0);
  require(year == want.year && day == want.day && msec == want.msec,
          "isodate2ydmsec(\"%s\") = %d, %d, %d, want %d, %d, %d", text.c_str(), year, day, msec,
          want.year, want.day, want.msec);
  return 0;
}
