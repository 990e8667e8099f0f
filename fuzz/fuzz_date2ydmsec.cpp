// The 16-digit year/month/day scanner against glibc's sscanf on the same
// zero-terminated bytes: all three outputs are the fill value exactly when
// sscanf reads fewer than seven fields or a month outside 1..12, and
// otherwise the triple of the fields sscanf read.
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
  date2ydmsec(text.c_str(), &year, &day, &msec);

  int f[7];
  const int n = std::sscanf(text.c_str(), "%4d%2d%2d%2d%2d%2d%2d", &f[0], &f[1], &f[2], &f[3],
                            &f[4], &f[5], &f[6]);
  if (n != 7 || f[1] < 1 || f[1] > 12) {
    require(year == TIME_UNDEFINED && day == TIME_UNDEFINED && msec == TIME_UNDEFINED,
            "date2ydmsec(\"%s\") = %d, %d, %d, want the fill value (sscanf read %d)", text.c_str(),
            year, day, msec, n);
    return 0;
  }
  const Triple want = oracle_triple(f[0], f[1], f[2], f[3], f[4], f[5], f[6] * 10LL);
  require(year == want.year && day == want.day && msec == want.msec,
          "date2ydmsec(\"%s\") = %d, %d, %d, want %d, %d, %d", text.c_str(), year, day, msec,
          want.year, want.day, want.msec);
  return 0;
}
