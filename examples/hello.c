#include <sattime.h>
#include <stdio.h>

int main(void) {
  /* The freshest leap-second table on the machine, or the one SATTIME_LEAP_FILE
     or QXVARROOT names: no variable needs to be set. */
  int status = sattime_leap_load(NULL);
  if (status != SATTIME_OK) {
    fprintf(stderr, "no leap-second table: %s\n", sattime_strerror(status));
    return 1;
  }
  double t = yds2unix(2005, 1, 43200.5); /* 2005-01-01 12:00:00.5 UTC */
  char text[40];
  status = unix2isodate_r(t, 'G', text, sizeof text);
  if (status != SATTIME_OK) {
    fprintf(stderr, "%s\n", sattime_strerror(status));
    return 1;
  }
  printf("%s\n", text);               /* 2005-01-01T12:00:00.500Z */
  printf("%.3f\n", unix_to_tai93(t)); /* 378734405.500 */
  return 0;
}
