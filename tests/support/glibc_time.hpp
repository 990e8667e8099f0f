// glibc's timegm as a test oracle: the Unix seconds of a UTC date and time.
#ifndef SATTIME_TEST_GLIBC_TIME_HPP
#define SATTIME_TEST_GLIBC_TIME_HPP

#include <ctime>

namespace sattime::test {

inline double timegm_of(int year, int month, int day, int hour = 0, int minute = 0,
                        int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<double>(timegm(&tm));
}

}  // namespace sattime::test

#endif  // SATTIME_TEST_GLIBC_TIME_HPP
