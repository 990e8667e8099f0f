// ISO 8601 text, zulu strings and 16-digit date strings to Unix seconds and
// to year/day/millisecond triples.
#include <sattime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "inputs.hpp"
#include "reference.hpp"

namespace sattime::bench {
namespace {

// The day-of-year table of the triple functions.
inline constexpr int kStartOfMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// The result is used as the row index of kStartOfMonth: false picks the 365-day row, true the
// 366-day one. 1900 gives false, 2000 true.
inline bool leap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Day is the day of the year from 1, and msec counts from midnight. The braced initialisers below
// rely on this member order.
struct Triple {
  int32_t year, day, msec;
};

// ---- isodate2unix ---------------------------------------------------------

void iso_ours(std::size_t i) { keep(isodate2unix(in.iso[i].data())); }
void iso_ours_r(std::size_t i) {
  double t = 0;
  keep(isodate2unix_r(in.iso[i].data(), &t));
  keep(t);
}
// The straightforward design: strptime, mktime less the 1970 offset, atof of
// the fraction.
void iso_host(std::size_t i) {
  // strptime and strchr need a terminated string, which the 24-character text in a 32-byte record
  // leaves room for.
  const char* text = in.iso[i].data();
  std::tm tm{};
  // The format ends at the seconds, so parsing stops at the dot. The zeroed tm leaves tm_isdst at
  // 0, which makes mktime read the fields as standard time.
  strptime(text, "%Y-%m-%dT%H:%M:%S", &tm);
  // mktime takes the fields as local time. In a zone 5 hours behind UTC both terms are 18000 s too
  // large, and the difference cancels that.
  double r = static_cast<double>(std::mktime(&tm) - host_gmt_offset());
  // atof reads ".250Z" as 0.25 and stops at the Z. A text without a dot adds nothing.
  if (const char* dot = std::strchr(text, '.')) r += std::atof(dot);
  keep(r);
}
void iso_timegm(std::size_t i) {
  const char* text = in.iso[i].data();
  std::tm tm{};
  strptime(text, "%Y-%m-%dT%H:%M:%S", &tm);
  // timegm reads the fields as UTC, so there is no offset to remove.
  double r = static_cast<double>(timegm(&tm));
  if (const char* dot = std::strchr(text, '.')) r += std::atof(dot);
  keep(r);
}
void iso_digits(std::size_t i) { keep(digits_isodate2unix(in.iso[i].data())); }

// ---- zulu2unix (16 digits: YYYYDDDhhmmssmmm) ------------------------------

void zulu_ours(std::size_t i) { keep(zulu2unix(in.zulu[i].data())); }
void zulu_ours_r(std::size_t i) {
  double t = 0;
  keep(zulu2unix_r(in.zulu[i].data(), &t));
  keep(t);
}
template <bool kTimegm>
void zulu_sscanf(std::size_t i) {
  const char* text = in.zulu[i].data();
  int y = 0, d = 0, h = 0, m = 0, s = 0, ms = 0;
  // A text of any other length ends the call with nothing kept.
  if (std::strlen(text) != 16) return;
  // Without separators the widths alone split the digits: "2017195024000123" gives 2017, 195, 2,
  // 40, 0 and 123. Year and day are required; later fields that are not read stay 0.
  if (std::sscanf(text, "%4d%3d%2d%2d%2d%3d", &y, &d, &h, &m, &s, &ms) < 2) return;
  const double secs = static_cast<double>(h * 3600 + m * 60 + s) + ms / 1000.0;
  // The day of the year is passed as a day of January. mktime and timegm normalise it, so January
  // 195 of 2017 becomes 14 July.
  keep(kTimegm ? timegm_ymds2unix(y, 1, d, secs) : host_ymds2unix(y, 1, d, secs));
}
void zulu_digits(std::size_t i) {
  const char* p = in.zulu[i].data();
  // For day 195 of 2017 this is 17167 + 195 - 1 = 17361. The 64-bit type matters below, where days
  // * 86400 would overflow 32 bits from 2038 on.
  const int64_t days = days_of(num(p, 4), 1, 1) + num(p + 4, 3) - 1;
  const int sod = num(p + 7, 2) * 3600 + num(p + 9, 2) * 60 + num(p + 11, 2);
  keep(static_cast<double>(days * 86400 + sod) + num(p + 13, 3) / 1000.0);
}

// ---- date2ydmsec ("YYYYMMDDhhmmsscc") and isodate2ydmsec ------------------

void date_ours(std::size_t i) {
  Triple x{};
  date2ydmsec(in.ymd16[i].data(), &x.year, &x.day, &x.msec);
  keep(x);
}
void date_host(std::size_t i) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, cs = 0;
  Triple x{TIME_UNDEFINED, TIME_UNDEFINED, TIME_UNDEFINED};
  // The month is checked before it indexes the table. If that or any of the seven fields fails, x
  // keeps TIME_UNDEFINED throughout. "2017071402400012" gives day 14 + 181 = 195 and 9600120 ms,
  // the last two digits being hundredths.
  if (std::sscanf(in.ymd16[i].data(), "%4d%2d%2d%2d%2d%2d%2d", &y, &mo, &d, &h, &mi, &s, &cs) ==
          7 &&
      mo >= 1 && mo <= 12)
    x = {y, d + kStartOfMonth[leap(y)][mo - 1], ((h * 60 + mi) * 60 + s) * 1000 + cs * 10};
  keep(x);
}
// Nothing is checked, so the text must have full width and a month from 01 to 12, which indexes
// the table directly.
void date_digits(std::size_t i) {
  const char* p = in.ymd16[i].data();
  const int y = num(p, 4), mo = num(p + 4, 2);
  keep(Triple{
      y, num(p + 6, 2) + kStartOfMonth[leap(y)][mo - 1],
      ((num(p + 8, 2) * 60 + num(p + 10, 2)) * 60 + num(p + 12, 2)) * 1000 + num(p + 14, 2) * 10});
}

void isoyd_ours(std::size_t i) {
  Triple x{};
  isodate2ydmsec(in.iso[i].data(), &x.year, &x.day, &x.msec);
  keep(x);
}
void isoyd_host(std::size_t i) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  Triple x{TIME_UNDEFINED, TIME_UNDEFINED, TIME_UNDEFINED};
  // sscanf counts conversions, not literals, so a dot where the format has Z still returns 6. The
  // fraction is left out: 02:40:00.123 gives 9600000 ms.
  if (std::sscanf(in.iso[i].data(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &y, &mo, &d, &h, &mi, &s) == 6 &&
      mo >= 1 && mo <= 12)
    x = {y, d + kStartOfMonth[leap(y)][mo - 1], ((h * 60 + mi) * 60 + s) * 1000};
  keep(x);
}
// Skips the fraction as isoyd_host does, so the two give the same triple.
void isoyd_digits(std::size_t i) {
  const char* p = in.iso[i].data();
  const int y = num(p, 4), mo = num(p + 5, 2);
  keep(Triple{y, num(p + 8, 2) + kStartOfMonth[leap(y)][mo - 1],
              ((num(p + 11, 2) * 60 + num(p + 14, 2)) * 60 + num(p + 17, 2)) * 1000});
}

// The two zulu_sscanf rows differ only in the flag: false goes through mktime, true through
// timegm.
const Register kCases{
    {"isodate2unix", "sattime", each<iso_ours>},
    {"isodate2unix", "sattime_r", each<iso_ours_r>},
    {"isodate2unix", "host", each<iso_host>},
    {"isodate2unix", "timegm", each<iso_timegm>},
    {"isodate2unix", "digits", each<iso_digits>},
    {"zulu2unix", "sattime", each<zulu_ours>},
    {"zulu2unix", "sattime_r", each<zulu_ours_r>},
    {"zulu2unix", "host", each<zulu_sscanf<false>>},
    {"zulu2unix", "timegm", each<zulu_sscanf<true>>},
    {"zulu2unix", "digits", each<zulu_digits>},
    {"date2ydmsec", "sattime", each<date_ours>},
    {"date2ydmsec", "host", each<date_host>},
    {"date2ydmsec", "digits", each<date_digits>},
    {"isodate2ydmsec", "sattime", each<isoyd_ours>},
    {"isodate2ydmsec", "host", each<isoyd_host>},
    {"isodate2ydmsec", "digits", each<isoyd_digits>},
};

}  // namespace
}  // namespace sattime::bench
