/* A program of another team: plain C (it also builds as C++) that includes
 * only the installed sattime.h and links the installed library. It checks a
 * few conversions with values fixed by the calendar and prints one line. */
#include <stdio.h>
#include <string.h>

#include "sattime.h"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "consumer: wrong result: %s\n", what);
    ++failures;
  }
}

int main(void) {
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, doy = 0;
  int16_t two_thousand = 2000, sixty = 60;
  double secs = 0.0, noon = 43200.5;
  int32_t jy = 0, jd = 0;

  check(yds2unix(2000, 60, 0.0) == 951782400.0, "yds2unix(2000, 60, 0.0)");
  check(yds2unix_(&two_thousand, &sixty, &noon) == 951825600.5, "yds2unix_");
  check(ymds2unix(2000, 2, 29, 43200.5) == 951825600.5, "ymds2unix(2000, 2, 29, 43200.5)");

  unix2ymdhms(951825600.5, &year, &month, &day, &hour, &minute, &secs);
  check(year == 2000 && month == 2 && day == 29 && hour == 12 && minute == 0 && secs == 0.5,
        "unix2ymdhms(951825600.5)");
  unix2yds(-1.0, &year, &doy, &secs);
  check(year == 1969 && doy == 365 && secs == 86399.0, "unix2yds(-1.0)");
  unix2ymds(TIME_UNDEFINED, &year, &month, &day, &secs);
  check(year == TIME_UNDEFINED && month == TIME_UNDEFINED && day == TIME_UNDEFINED &&
            secs == TIME_UNDEFINED,
        "unix2ymds(TIME_UNDEFINED)");
  yd2md(2001, 60, &month, &day);
  check(month == 3 && day == 1, "yd2md(2001, 60)");

  check(isleap(2000) == 1 && isleap(1900) == 0, "isleap");
  check(jday(2000, 1, 1) == 2451545, "jday(2000, 1, 1)");
  check(jdate(2451604, &jy, &jd) == 0 && jy == 2000 && jd == 60, "jdate(2451604)");
  check(now() > 0.0, "now()");

  if (failures != 0) return 1;
  printf("sattime %s: conversions agree\n", sattime_version());
  return 0;
}
