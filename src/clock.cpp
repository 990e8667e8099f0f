// The host clock and the host zone's 1970 standard offset.
#include <ctime>

#include "sattime.h"

extern "C" {

SATTIME_API double now(void) { return static_cast<double>(std::time(nullptr)); }

SATTIME_API int64_t gmt_offset(void) {
  // 1970-01-01 00:00:00 read as local standard time (tm_isdst 0): the result
  // is the zone's standard offset west of UTC on that date.
  std::tm epoch{};
  epoch.tm_year = 70;
  epoch.tm_mday = 1;
  epoch.tm_isdst = 0;
  return static_cast<int64_t>(std::mktime(&epoch));
}

}  // extern "C"
