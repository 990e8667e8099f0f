/* A few conversions, printed: a calendar date to Unix seconds and back, a
 * Julian day number, and the 2016 leap second as CCSDS codes with their
 * P-fields. */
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
  printf("unix2ymdhms                = %04d-%02d-%02d %02d:%02d:%06.3f\n", year, month, day, hour,
         minute, secs);
  printf("jday(2005, 1, 1)           = %d\n", (int)jday(year, month, day));
  printf("jdate of that              = %d, day %d\n", (int)jy, (int)jd);
  printf("2000 is a leap year        = %d\n", (int)isleap(2000));

  /* 2016-12-31T23:59:60.5Z as CUC 4+2 at the 1958 epoch (P-field 1E) and as
   * CCS, month and day with two sub-second octets (P-field 52). */
  sattime_instant leap;
  const sattime_cuc_format cuc = {4, 2, {0, 0}};
  const sattime_ccs_format ccs = {0, 2};
  uint8_t code[2 + 16];
  size_t p = 0, i;
  if (sattime_parse("2016-12-31T23:59:60.5Z", SATTIME_UTC, &leap) != SATTIME_OK) return 1;
  if (sattime_pfield_write(SATTIME_PFIELD_CUC, &cuc, NULL, code, sizeof code, &p) != SATTIME_OK ||
      sattime_cuc_encode(leap, &cuc, code + p, sizeof code - p) != SATTIME_OK) {
    return 1;
  }
  printf("CUC 4+2 with its P-field   = ");
  for (i = 0; i < p + 6; ++i) printf("%02X", code[i]);
  if (sattime_pfield_write_ccs(&ccs, code, sizeof code, &p) != SATTIME_OK ||
      sattime_ccs_encode(leap, &ccs, code + p, sizeof code - p) != SATTIME_OK) {
    return 1;
  }
  printf("\nCCS with its P-field       = ");
  for (i = 0; i < p + 9; ++i) printf("%02X", code[i]);
  printf("\n");
  return 0;
}
