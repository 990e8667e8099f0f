/* A few conversions, printed: a calendar date to Unix seconds and back, and
 * a Julian day number. */
#include <stdio.h>

#include "sattime.h"

int main(void) {
  const double t = yds2unix(2005, 1, 43200.5);
  int16_t year, month, day, hour, minute;
  double secs;
  int32_t jy, jd;

  unix2ymdhms(t, &year, &month, &day, &hour, &minute, &secs);
  jdate(jday(year, month, day), &jy, &jd);
  printf("yds2unix(2005, 1, 43200.5) = %.3f\n", t);
  printf("unix2ymdhms                = %04d-%02d-%02d %02d:%02d:%06.3f\n", year, month, day,
         hour, minute, secs);
  printf("jday(2005, 1, 1)           = %d\n", (int)jday(year, month, day));
  printf("jdate of that              = %d, day %d\n", (int)jy, (int)jd);
  printf("2000 is a leap year        = %d\n", (int)isleap(2000));
  return 0;
}
