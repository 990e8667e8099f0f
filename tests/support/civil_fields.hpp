// Calendar fields for tests, the day of year left to the library.
#ifndef SATTIME_TEST_CIVIL_FIELDS_HPP
#define SATTIME_TEST_CIVIL_FIELDS_HPP

#include <cstdint>

#include "sattime.h"

namespace sattime::test {

inline sattime_civil civil(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s,
                           int64_t asec = 0) {
  sattime_civil c{};
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  c.asec = asec;
  return c;
}

}  // namespace sattime::test

#endif  // SATTIME_TEST_CIVIL_FIELDS_HPP
