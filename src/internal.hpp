// What several families of the library share: named constants, civil-day
// arithmetic, the UTC breakdown of whole seconds, the fatal-stop helper and
// the internal cores that report "no result" instead of applying a policy.
#ifndef SATTIME_INTERNAL_HPP
#define SATTIME_INTERNAL_HPP

#include "sattime.h"
#include "zone.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace sattime::detail {

inline constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// Unix seconds of 1993-01-01 00:00:00 UTC, the TAI93 epoch.
inline constexpr int64_t kUnixAt1993 = 8401 * kSecondsPerDay;
static_assert(kUnixAt1993 == 725846400);
// Julian day number of 1958-01-01, day 0 of the CCSDS day-segmented code.
inline constexpr int32_t kJulianDay1958 = 2436205;
// Julian day number of 1970-01-01.
inline constexpr int32_t kJulianDay1970 = 2440588;
inline constexpr double kFill = TIME_UNDEFINED;
inline constexpr int16_t kFill16 = TIME_UNDEFINED;
inline constexpr int32_t kFill32 = TIME_UNDEFINED;

// Days before the first of each month, row isleap(year), column month - 1.
inline constexpr int32_t kStartOfMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// Days in each month, indexed like kStartOfMonth.
inline constexpr int32_t kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr bool is_leap_year(int64_t y) noexcept {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// Floor division and its remainder, for negative dividends.
constexpr int64_t floor_div(int64_t a, int64_t b) noexcept {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int64_t floor_mod(int64_t a, int64_t b) noexcept { return a - floor_div(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date, month 1..12 and day
// 1..31 (other days count on from the month's first), for any |y| < 2^40.
// The era algorithm: shift the year to start in March so the leap day is last,
// split it into 400-year eras, and count days within the era.
constexpr int64_t days_from_civil_wide(int64_t y, int64_t m, int64_t d) noexcept {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;                                  // [0, 399]
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  int64_t year;
  int32_t month;  // 1..12
  int32_t day;    // 1..31
};

// Inverse of days_from_civil_wide.
constexpr CivilDate civil_from_days_wide(int64_t z) noexcept {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;                                   // [0, 146096]
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);            // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                                 // [0, 11]
  const int32_t d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const int32_t m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// The fast forms below work in unsigned 32-bit arithmetic on a calendar whose
// years start in March and are shifted by kShiftYears (a multiple of 400, so
// leap years stay leap years); kShiftDays is 1970-01-01 on that count. Each
// step is a multiply and shift instead of a division (the Euclidean affine
// function method). They cover years within +-1,000,000 and the matching day
// counts; the wide forms take the rest.
inline constexpr uint32_t kShiftYears = 1468000;
inline constexpr uint32_t kShiftDays = 536895458;
inline constexpr int64_t kFastYearLimit = 1000000;
inline constexpr int64_t kFastDayLimit = 500000000;

// Days from March 1 to the first of each month, January and February
// counted at the end of the March year.
inline constexpr uint32_t kMarchMonthStart[12] = {306, 337, 0,   31,  61,  92,
                                                  122, 153, 184, 214, 245, 275};

// days_from_civil for |y| < kFastYearLimit only, as 16-bit years always are.
constexpr int64_t days_from_civil_fast(int32_t y, int32_t m, int32_t d) noexcept {
  const uint32_t mi = static_cast<uint32_t>(m - 1);
  const uint32_t y0 = static_cast<uint32_t>(y) + kShiftYears - (mi < 2);
  const uint32_t q1 = y0 / 100;
  const uint32_t yc = 1461 * y0 / 4 - q1 + q1 / 4;  // days before March 1 of y0
  return static_cast<int64_t>(yc + kMarchMonthStart[mi]) - kShiftDays + (d - 1);
}

constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) noexcept {
  if (y <= -kFastYearLimit || y >= kFastYearLimit) return days_from_civil_wide(y, m, d);
  return days_from_civil_fast(static_cast<int32_t>(y), static_cast<int32_t>(m),
                              static_cast<int32_t>(d));
}

// The March-based breakdown of a day count inside the fast range: year, day
// of the March year (0 = March 1), month 1..12 and day of month.
struct MarchDate {
  uint32_t year;   // shifted by kShiftYears, already moved to January's year
  uint32_t mday0;  // day of the March year, 0..365
  uint32_t month;  // 1..12
  uint32_t day;    // 1..31
};
constexpr MarchDate march_from_days(uint32_t r0) noexcept {
  const uint32_t n1 = 4 * r0 + 3;
  const uint32_t q1 = n1 / 146097;               // 400-year eras
  const uint32_t r1 = n1 % 146097 / 4;           // day of the era
  const uint32_t n2 = 4 * r1 + 3;
  const uint64_t u2 = uint64_t{2939745} * n2;
  const uint32_t q2 = static_cast<uint32_t>(u2 >> 32);              // year of the century
  const uint32_t r2 = static_cast<uint32_t>(u2) / 2939745 / 4;     // day of the March year
  const uint32_t n3 = 2141 * r2 + 197913;
  const uint32_t q3 = n3 >> 16;                  // month, March = 3
  const uint32_t r3 = (n3 & 0xFFFF) / 2141;      // day of month - 1
  const uint32_t j = r2 >= 306;                  // January or February
  return {100 * q1 + q2 + j, r2, j ? q3 - 12 : q3, r3 + 1};
}

// Inverse of days_from_civil.
constexpr CivilDate civil_from_days(int64_t z) noexcept {
  if (z <= -kFastDayLimit || z >= kFastDayLimit) return civil_from_days_wide(z);
  const MarchDate md = march_from_days(static_cast<uint32_t>(z + kShiftDays));
  return {static_cast<int64_t>(md.year) - kShiftYears, static_cast<int32_t>(md.month),
          static_cast<int32_t>(md.day)};
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(days_from_civil(-999999, 1, 1) == days_from_civil_wide(-999999, 1, 1));
static_assert(days_from_civil(999999, 12, 31) == days_from_civil_wide(999999, 12, 31));
static_assert(civil_from_days(11016).month == 2 && civil_from_days(11016).day == 29);
static_assert(civil_from_days(-kFastDayLimit + 1).year ==
              civil_from_days_wide(-kFastDayLimit + 1).year);
static_assert(civil_from_days(kFastDayLimit - 1).day == civil_from_days_wide(kFastDayLimit - 1).day);

// Days since 1970-01-01 of day `day` (1 = January 1, any value) of `year`.
constexpr int64_t days_from_yd(int64_t year, int64_t day) noexcept {
  return days_from_civil(year, 1, 1) + day - 1;
}

// Days since 1970-01-01 of year/month/day with month and day rolled over as
// mktime rolls them (month 13 is January next, day 0 the month's eve).
constexpr int64_t days_from_ymd(int64_t year, int64_t month, int64_t day) noexcept {
  const int64_t m0 = month - 1;
  if (m0 >= 0 && m0 < 12) return days_from_civil(year, month, 1) + day - 1;
  return days_from_civil(year + floor_div(m0, 12), floor_mod(m0, 12) + 1, 1) + day - 1;
}

// UTC breakdown of whole Unix seconds.
struct Breakdown {
  int64_t year;
  int32_t month;   // 1..12
  int32_t mday;    // 1..31
  int32_t yday;    // 1..366
  int32_t hour, minute, second;
};

constexpr Breakdown breakdown_utc_wide(int64_t secs) noexcept {
  const int64_t days = floor_div(secs, kSecondsPerDay);
  const int32_t sod = static_cast<int32_t>(secs - days * kSecondsPerDay);
  const CivilDate c = civil_from_days_wide(days);
  const int32_t yday =
      kStartOfMonth[is_leap_year(c.year) ? 1 : 0][c.month - 1] + c.day;
  return {c.year, c.month, c.day, yday, sod / 3600, sod / 60 % 60, sod % 60};
}

constexpr Breakdown breakdown_utc(int64_t secs) noexcept {
  constexpr int64_t kFastSecondsLimit = kFastDayLimit * kSecondsPerDay;
  if (secs <= -kFastSecondsLimit || secs >= kFastSecondsLimit) return breakdown_utc_wide(secs);
  // Shifted to a positive count, days and seconds of day are one unsigned
  // division by a constant.
  const uint64_t shifted = static_cast<uint64_t>(secs + int64_t{kShiftDays} * kSecondsPerDay);
  const uint32_t r0 = static_cast<uint32_t>(shifted / kSecondsPerDay);
  const uint32_t sod = static_cast<uint32_t>(shifted % kSecondsPerDay);
  const MarchDate md = march_from_days(r0);
  const uint32_t y = md.year;
  const uint32_t leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  const uint32_t yday = md.mday0 >= 306 ? md.mday0 - 305 : md.mday0 + 60 + leap;
  return {static_cast<int64_t>(y) - kShiftYears, static_cast<int32_t>(md.month),
          static_cast<int32_t>(md.day), static_cast<int32_t>(yday),
          static_cast<int32_t>(sod / 3600), static_cast<int32_t>(sod / 60 % 60),
          static_cast<int32_t>(sod % 60)};
}

// Largest |Unix seconds| the breakdown accepts: far past every 16-bit year,
// far inside int64 and exact in a double.
inline constexpr double kMaxAbsSeconds = 1e15;

// The whole second of a Unix time by truncation toward zero; false for NaN,
// +-infinity and |t| >= kMaxAbsSeconds.
inline bool trunc_seconds(double t, int64_t* whole) noexcept {
  if (!(std::fabs(t) < kMaxAbsSeconds)) return false;
  *whole = static_cast<int64_t>(t);
  return true;
}

// Calendar -> Unix seconds: whole days in integers first, seconds added last.
inline double yds_to_unix(int64_t year, int64_t day, double secs) noexcept {
  return static_cast<double>(days_from_yd(year, day) * kSecondsPerDay) + secs;
}
inline double ymds_to_unix(int64_t year, int64_t month, int64_t day, double secs) noexcept {
  return static_cast<double>(days_from_ymd(year, month, day) * kSecondsPerDay) + secs;
}

// Unix seconds -> UTC fields, the whole second truncated toward zero and
// `frac` the signed remainder (t - trunc(t), equal to fmod(t, 1.0)). False
// where unix2yds and friends write fill values: NaN, +-inf, a year outside
// int16.
struct UnixFields {
  Breakdown b;
  double frac;
};
inline bool unix_to_fields(double t, UnixFields* out) noexcept {
  int64_t whole = 0;
  if (!trunc_seconds(t, &whole)) return false;
  const Breakdown b = breakdown_utc(whole);
  if (b.year < INT16_MIN || b.year > INT16_MAX) return false;
  out->b = b;
  out->frac = t - static_cast<double>(whole);  // t - trunc(t), exact below 2^53
  return true;
}

// Prints one message on `stream` and ends the process with exit status 1.
[[noreturn]] void fatal_stop(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// ---- Text formatting: unix2isodate, ydhmsf, unix2ydhmsf, get_time, the readers
// isodate2unix and zulu2unix. The cores report a status; the exported functions
// apply the documented policy ("Undefined time", the fatal stops).

inline constexpr char kUndefinedText[] = "Undefined time";

// Largest |Unix seconds| the formatters take: beyond the host's own limit of
// broken-down time (a year whose tm_year overflows int) and exact in int64.
inline constexpr double kMaxTextSeconds = 1e17;

// Broken-down time of whole Unix seconds in zone 'G' (UTC, by the civil-day
// arithmetic) or 'L' (host local time, localtime_r).
struct ZoneFields {
  int64_t year;
  int32_t month;  // 1..12
  int32_t mday;   // 1..31
  int32_t yday;   // 1..366
  int32_t hour, minute, second;
  int64_t gmtoff;  // seconds east of UTC; 0 for 'G'
};

// UTC fields of whole Unix seconds, |whole| < kMaxTextSeconds. Days within
// about 32,000 years before and 2.9 million after 1970 take the 32-bit
// Euclidean-affine form of the civil-from-days steps: shift the count by
// whole 400-year eras so it is non-negative, split centuries and years of a
// March-based year by multiplications and shifts, then move January and
// February to the next year. Other days take civil_from_days.
inline void utc_fields(int64_t whole, ZoneFields* out) noexcept {
  // A multiple of a day larger than any |whole| makes the division unsigned.
  constexpr int64_t kDayShift = int64_t{1} << 41;
  static_assert(kDayShift * kSecondsPerDay > kMaxTextSeconds);
  const uint64_t shifted = static_cast<uint64_t>(whole + kDayShift * kSecondsPerDay);
  const int64_t days = static_cast<int64_t>(shifted / kSecondsPerDay) - kDayShift;
  const uint32_t sod = static_cast<uint32_t>(shifted % kSecondsPerDay);
  const uint32_t hour = sod / 3600;
  const uint32_t rest = sod - hour * 3600;
  const uint32_t minute = rest / 60;
  out->hour = static_cast<int32_t>(hour);
  out->minute = static_cast<int32_t>(minute);
  out->second = static_cast<int32_t>(rest - minute * 60);
  out->gmtoff = 0;
  constexpr uint32_t kEras = 82;  // 400-year eras added to the day count
  constexpr int64_t kShift = 719468 + 146097 * int64_t{kEras};  // days 0000-03-01 .. 1970-01-01, plus the eras
  if (days >= -kShift && days < (int64_t{1} << 30) - kShift) {
    const uint32_t n = static_cast<uint32_t>(days + kShift);
    const uint32_t n1 = 4 * n + 3;
    const uint32_t century = n1 / 146097;
    const uint32_t n2 = (n1 % 146097) | 3;
    const uint64_t p2 = uint64_t{2939745} * n2;
    const uint32_t year_of_century = static_cast<uint32_t>(p2 >> 32);
    const uint32_t day_of_year = static_cast<uint32_t>(p2) / 2939745 / 4;  // 0 = March 1
    const uint32_t n3 = 2141 * day_of_year + 197913;
    const uint32_t month = n3 >> 16;  // 3..14
    const bool jan_feb = day_of_year >= 306;
    const int64_t year = int64_t{100} * century + year_of_century - 400 * int64_t{kEras} + jan_feb;
    out->year = year;
    out->month = static_cast<int32_t>(jan_feb ? month - 12 : month);
    out->mday = static_cast<int32_t>((n3 & 0xFFFF) / 2141 + 1);
    out->yday = static_cast<int32_t>(jan_feb ? day_of_year - 305
                                             : day_of_year + 60 + (is_leap_year(year) ? 1 : 0));
    return;
  }
  const CivilDate c = civil_from_days(days);
  out->year = c.year;
  out->month = c.month;
  out->mday = c.day;
  out->yday = kStartOfMonth[is_leap_year(c.year) ? 1 : 0][c.month - 1] + c.day;
}

// False where the host gives no broken-down time (localtime_r fails, or for
// 'G' the year is one gmtime_r rejects: tm_year outside int). Any zone other
// than 'L' is taken as 'G'; callers check the selector first.
inline bool zone_fields(int64_t whole, char zone, ZoneFields* out) noexcept {
  if (zone != 'L') {
    utc_fields(whole, out);
    return out->year - 1900 >= INT32_MIN && out->year - 1900 <= INT32_MAX;
  }
  const std::time_t secs = static_cast<std::time_t>(whole);
  std::tm tm{};
  // localtime_r, unlike localtime, need not look at TZ again: a changed TZ
  // counts at once, a changed /etc/localtime within a second (zone.hpp).
  refresh_zone();
  if (localtime_r(&secs, &tm) == nullptr) return false;
  *out = {int64_t{tm.tm_year} + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_yday + 1,
          tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int64_t>(tm.tm_gmtoff)};
  return true;
}

// How the milliseconds are taken from the fraction of a second:
//   kRounded  floor(frac * 1000 + 0.0005): within half a microsecond below a
//             millisecond counts as that millisecond; 1000 carries into the
//             next second (unix2isodate, ydhmsf);
//   kFloored  floor(frac * 1000), no carry (unix2ydhmsf).
enum class MsRule { kRounded, kFloored };

// Splits a Unix time into the whole second taken downward and milliseconds
// 0..999. The fraction is t - trunc(t), which is exact; a negative fraction
// gives negative milliseconds that then borrow a second. (t - floor(t) would
// round to 1.0 for tiny negative t.) False for NaN, +-inf and
// |t| >= kMaxTextSeconds.
inline bool split_ms(double t, MsRule rule, int64_t* whole, int32_t* ms) noexcept {
  if (!(std::fabs(t) < kMaxTextSeconds)) return false;
  int64_t w = static_cast<int64_t>(t);
  double scaled = (t - static_cast<double>(w)) * 1000.0;
  if (rule == MsRule::kRounded) scaled += 0.0005;
  // floor(scaled), which lies in (-1000, 1000.0005): truncate, then step down
  // where truncation went up.
  int32_t m = static_cast<int32_t>(scaled);
  if (static_cast<double>(m) > scaled) --m;
  if (m < 0) {
    m += 1000;
    --w;
  }
  if (m == 1000) {
    m = 0;
    ++w;
  }
  *whole = w;
  *ms = m;
  return true;
}

// Fixed-width decimal writers; each returns the position after its digits.
struct DigitPairs {
  char d[200];
  constexpr DigitPairs() : d() {
    for (int i = 0; i < 100; ++i) {
      d[2 * i] = static_cast<char>('0' + i / 10);
      d[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs{};

// v in 0..99, two digits.
inline char* put2(char* p, int32_t v) noexcept {
  std::memcpy(p, &kDigitPairs.d[2 * v], 2);
  return p + 2;
}
// v in 0..999, three digits.
inline char* put3(char* p, int32_t v) noexcept {
  *p = static_cast<char>('0' + v / 100);
  return put2(p + 1, v % 100);
}
// Characters printf's %lld prints for v.
inline size_t int_length(int64_t v) noexcept {
  if (v >= 1000 && v <= 9999) return 4;
  size_t n = v < 0 ? 2 : 1;
  for (uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); u >= 10;
       u /= 10) {
    ++n;
  }
  return n;
}
// Any v as printf's %lld prints it: minimal digits, '-' for negatives.
inline char* put_int(char* p, int64_t v) noexcept {
  if (v >= 1000 && v <= 9999) return put2(put2(p, static_cast<int32_t>(v / 100)),
                                          static_cast<int32_t>(v % 100));
  uint64_t u = static_cast<uint64_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0 - u;
  }
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

// Copies text of length len plus a terminating zero into buf of size bytes:
// SATTIME_OK, or SATTIME_ESIZE (buf "" when size > 0) if it does not fit.
inline int put_result(const char* text, size_t len, char* buf, size_t size) noexcept {
  if (buf == nullptr || len >= size) {
    if (buf != nullptr && size > 0) buf[0] = '\0';
    return SATTIME_ESIZE;
  }
  for (size_t i = 0; i < len; ++i) buf[i] = text[i];
  buf[len] = '\0';
  return SATTIME_OK;
}

// Writes "" into buf when it has room and returns code.
inline int fail_text(int code, char* buf, size_t size) noexcept {
  if (buf != nullptr && size > 0) buf[0] = '\0';
  return code;
}

// The formatting cores: SATTIME_OK with the text in buf (TIME_UNDEFINED gives
// "Undefined time", tested before the zone), or SATTIME_EBADZONE,
// SATTIME_ERANGE, SATTIME_ESIZE with buf "" when size > 0.
int format_isodate(double t, char zone, char* buf, size_t size) noexcept;           // unix2isodate.cpp
int format_ydhmsf(double t, char zone, MsRule rule, char* buf, size_t size) noexcept;  // ydhmsf.cpp

// isodate2unix's reading: *out always gets the classic result; SATTIME_OK when
// all six date-time fields were read, else SATTIME_EBADTEXT. NULL reads as "".
int read_isodate(const char* text, double* out) noexcept;  // unix2isodate.cpp

// zulu2unix's reading: *out is written only for kOk. NULL has a bad length.
enum class ZuluRead { kOk, kBadLength, kTooFewValues };
ZuluRead read_zulu(const char* text, double* out) noexcept;  // zulu2unix.cpp

// ---- Bulk conversions: values in lanes (GCC and clang vector types; one SSE
// register each on x86-64). Comparisons give -1 where true, 0 where false.

using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
using LaneMask = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));

// True when every one of t[0, n), n a multiple of 2, satisfies |t| < limit
// and t != fill (false for NaN), in lane steps without a branch per value.
inline bool all_within(const double* t, size_t n, double limit, double fill) noexcept {
  constexpr LaneMask kMagnitude = {INT64_MAX, INT64_MAX};
  const Lanes lim = {limit, limit};
  const Lanes fil = {fill, fill};
  LaneMask ok = {-1, -1};
  for (size_t j = 0; j + 2 <= n; j += 2) {
    Lanes v;
    std::memcpy(&v, t + j, sizeof v);
    const Lanes a = __builtin_bit_cast(Lanes, __builtin_bit_cast(LaneMask, v) & kMagnitude);
    ok &= (a < lim) & (v != fil);
  }
  return (ok[0] & ok[1]) != 0;
}

// ---- Bulk text (unix2isodate_n, ydhmsf_n, unix2ydhmsf_n): n fixed-width
// records, the date text reused across runs of times in one UTC day.

// The records of n times, each as format(t, rec) writes it into record_size
// bytes, "Undefined time" where it fails. For zone 'G' and a four-digit
// year the text is the date, kDate characters that date(p, fields) writes,
// the clock, kClock characters that clock(p, sod) writes for the second of
// the day, then what rest(p, ms) writes: the milliseconds, any suffix and
// the terminating zero. The date is written once per UTC day of the whole
// second (after the millisecond split), the clock once per second, and both
// are copied while later values stay in that day or second, as sorted scan
// times do. Other values format in full.
template <size_t kDate, size_t kClock, class Format, class Date, class Clock, class Rest>
int format_text_n(size_t n, const double* t, char zone, MsRule rule, char* out, size_t width,
                  size_t record_size, Format format, Date date, Clock clock, Rest rest) noexcept {
  if (n == 0) return SATTIME_OK;
  if (width < record_size) return SATTIME_ESIZE;
  if (zone != 'G' && zone != 'L') return SATTIME_EBADZONE;
  char head[kDate + kClock];  // the date and the clock of `second`
  int64_t day_start = 0;
  int64_t second = 0;
  bool have_day = false;
  for (size_t i = 0; i < n; ++i) {
    char* rec = out + i * width;
    const double x = t[i];
    int64_t whole = 0;
    int32_t ms = 0;
    if (zone == 'G' && x != kFill && split_ms(x, rule, &whole, &ms)) {
      if (!have_day || whole != second) {
        // |whole| and |day_start| stay below 1e17: no overflow.
        uint64_t sod = static_cast<uint64_t>(whole - day_start);
        if (!have_day || sod >= static_cast<uint64_t>(kSecondsPerDay)) {
          ZoneFields f{};
          utc_fields(whole, &f);
          have_day = f.year >= 1000 && f.year <= 9999;
          if (have_day) {
            date(head, f);
            sod = static_cast<uint64_t>(f.hour * 3600 + f.minute * 60 + f.second);
            day_start = whole - static_cast<int64_t>(sod);
          }
        }
        if (have_day) {
          clock(head + kDate, static_cast<uint32_t>(sod));
          second = whole;
        }
      }
      if (have_day) {
        std::memcpy(rec, head, sizeof head);
        rest(rec + sizeof head, ms);
        continue;
      }
    }
    if (format(x, rec) != SATTIME_OK) std::memcpy(rec, kUndefinedText, sizeof kUndefinedText);
  }
  return SATTIME_OK;
}

// The year-day records of ydhmsf_n (kRounded) and unix2ydhmsf_n (kFloored).
int format_ydhmsf_n(size_t n, const double* t, char zone, MsRule rule, char* out,
                    size_t width) noexcept;  // ydhmsf.cpp

}  // namespace sattime::detail

// The leap-second table and the TAI scale constants.
#include "leap.hpp"

#endif  // SATTIME_INTERNAL_HPP
