// The calendar core: epochs and scale offsets, the proleptic Gregorian
// day count both ways (one fast form, one wide form, tied together by
// static_asserts), and the UTC fields of whole Unix seconds.
#ifndef SATTIME_CIVIL_HPP
#define SATTIME_CIVIL_HPP

#include <cstdint>

#include "sattime.h"

namespace sattime::detail {

inline constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// Unix seconds of 1993-01-01 00:00:00 UTC, the TAI93 epoch.
inline constexpr int64_t kUnixAt1993 = 8401 * kSecondsPerDay;
static_assert(kUnixAt1993 == 725846400);
// Julian day number of 1958-01-01, day 0 of the CCSDS day-segmented code.
inline constexpr int32_t kJulianDay1958 = 2436205;
// Julian day number of 1970-01-01.
inline constexpr int32_t kJulianDay1970 = 2440588;
// Days from 1958-01-01 to 1970-01-01 (12 years, 3 of them leap).
inline constexpr int32_t kDays1958To1970 = kJulianDay1970 - kJulianDay1958;
static_assert(kDays1958To1970 == 12 * 365 + 3);

// TAI-UTC on 1993-01-01, and the whole TAI58 seconds of 1993-01-01T00:00:00
// UTC, the TAI93 epoch: the 12784 days from 1958-01-01 plus that TAI-UTC.
// TAI93 = TAI58 - kTai58At1993.
inline constexpr int64_t kTaiUtc1993 = 27;
inline constexpr int64_t kTai58At1993 =
    (kDays1958To1970 + kUnixAt1993 / kSecondsPerDay) * kSecondsPerDay + kTaiUtc1993;
static_assert(kTai58At1993 == 12784 * 86400 + 27 && kTai58At1993 == 1104537627);

// The same offsets as doubles, for the classic scales: the Unix seconds of the
// TAI93 epoch, the seconds from 1958-01-01 to 1993-01-01 (without TAI-UTC),
// and TAI-UTC on 1993-01-01.
inline constexpr double kTai93EpochUnix = static_cast<double>(kUnixAt1993);
inline constexpr double kTai58To93 = static_cast<double>(kTai58At1993 - kTaiUtc1993);
inline constexpr double kTaiMinusUtc1993 = static_cast<double>(kTaiUtc1993);

// The values written where a conversion has no result.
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
// The remainder from a % b, so that no product can overflow at the int64 ends.
constexpr int64_t floor_mod(int64_t a, int64_t b) noexcept {
  const int64_t r = a % b;
  return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}
static_assert(floor_mod(INT64_MIN, 1000000000) == 145224192 && floor_div(-7, 2) == -4 &&
              floor_mod(-7, 2) == 1 && floor_mod(7, -2) == -1);

// ---- The March-based calendar. Counting years from March 1 puts the leap
// day last, so a year's days before each month follow one affine rule.

// Days in a 400-year era: 400 * 365 days plus 97 leap days.
inline constexpr int64_t kDaysPerEra = 400 * 365 + 97;
static_assert(kDaysPerEra == 146097);
// Days from 0000-03-01 to 1970-01-01: 1969 whole March years plus March 1 to
// December 31 1969 (306 days); 1969 years hold 1969/4 - 19 + 4 leap days.
inline constexpr int64_t kDaysFromMarch0To1970 = 1969 * 365 + (1969 / 4 - 19 + 4) + 306;
static_assert(kDaysFromMarch0To1970 == 719468);

// ---- The wide forms: any |year| < 2^40, by 400-year eras.

// Days since 1970-01-01 of a proleptic Gregorian date, month 1..12 and day
// 1..31 (other days count on from the month's first). Steps: the year moved
// to start in March, split into eras, the day counted within the era.
constexpr int64_t days_from_civil_wide(int64_t y, int64_t m, int64_t d) noexcept {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;                                    // [0, 399]
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
  return era * kDaysPerEra + doe - kDaysFromMarch0To1970;
}

struct CivilDate {
  int64_t year;
  int32_t month;  // 1..12
  int32_t day;    // 1..31
};

// Inverse of days_from_civil_wide.
constexpr CivilDate civil_from_days_wide(int64_t z) noexcept {
  z += kDaysFromMarch0To1970;
  const int64_t era = floor_div(z, kDaysPerEra);
  const int64_t doe = z - era * kDaysPerEra;                                  // [0, 146096]
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const int32_t d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const int32_t m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// ---- The fast forms: unsigned 32-bit arithmetic on March years shifted by
// kShiftYears (whole eras, so leap years stay leap years), each division a
// multiplication and a shift (the Euclidean affine function method of Neri
// and Schneider, Software: Practice and Experience 53(4), 2023). They
// cover years within +-kFastYearLimit and days within +-kFastDayLimit.
inline constexpr uint32_t kShiftYears = 1468000;
static_assert(kShiftYears % 400 == 0);
// 1970-01-01 on the shifted count.
inline constexpr uint32_t kShiftDays =
    static_cast<uint32_t>(kShiftYears / 400 * kDaysPerEra + kDaysFromMarch0To1970);
static_assert(kShiftDays == 536895458);
inline constexpr int64_t kFastYearLimit = 1000000;
inline constexpr int64_t kFastDayLimit = 500000000;
// 4 * day + 3 must fit 32 bits over the whole fast range.
static_assert((kShiftDays + kFastDayLimit) * 4 + 3 <= UINT32_MAX);
static_assert(1461 * (kShiftYears + kFastYearLimit) <= UINT32_MAX);

// Year of the century and day of the March year from n = 4 * day of the century
// + 3: n / 1461 is the high word of n * ceil(2^32 / 1461), and the low word
// divided back by that multiplier is n % 1461 / 4.
inline constexpr uint32_t kYearMul = 2939745;
static_assert(kYearMul == (uint64_t{1} << 32) / 1461 + 1);
// Month and day from the day of the March year r: n = kMonthMul * r +
// kMonthAdd, month (3 = March .. 14 = February) is n >> 16, day - 1 is
// (n & 0xFFFF) / kMonthMul. kMonthMul / 2^16 is about 5 / 153, the months
// per day of the 153-day five-month cycle; kMonthAdd puts March 1 at month 3.
inline constexpr uint32_t kMonthMul = 2141;
inline constexpr uint32_t kMonthAdd = 3 * (1u << 16) + 1305;
static_assert(kMonthAdd == 197913);

// Days from March 1 to the first of each month, January and February
// counted at the end of the March year.
inline constexpr uint32_t kMarchMonthStart[12] = {306, 337, 0,   31,  61,  92,
                                                  122, 153, 184, 214, 245, 275};

// Days from shifted March 1 of year 0 to March 1 of shifted March year y0.
constexpr uint32_t march_year_start(uint32_t y0) noexcept {
  const uint32_t q1 = y0 / 100;
  return 1461 * y0 / 4 - q1 + q1 / 4;
}

// days_from_civil for |y| < kFastYearLimit only, as 16-bit years always are.
constexpr int64_t days_from_civil_fast(int32_t y, int32_t m, int32_t d) noexcept {
  const uint32_t mi = static_cast<uint32_t>(m - 1);
  const uint32_t y0 = static_cast<uint32_t>(y) + kShiftYears - (mi < 2);
  return static_cast<int64_t>(march_year_start(y0) + kMarchMonthStart[mi]) - kShiftDays + (d - 1);
}

// Days since 1970-01-01 of day `day` (1 = January 1, any 16-bit value) of a
// 16-bit year, in unsigned 32-bit steps read back as two's complement, so
// that loops over arrays of years vectorise.
constexpr int32_t days_from_yd16(int32_t y, int32_t day) noexcept {
  constexpr uint32_t kJanuaryEve = kMarchMonthStart[0] - 1 - kShiftDays;
  return static_cast<int32_t>(march_year_start(static_cast<uint32_t>(y) + kShiftYears - 1) +
                              kJanuaryEve + static_cast<uint32_t>(day));
}

// Per month (index month - 1): its days in a common year, whether it lies
// before March (its March year began the year before) and its first day
// counted from March 1, in one table, so that the common path holds one base
// address for all three.
struct MonthColumns {
  uint32_t days[12];
  uint32_t before_march[12];
  uint32_t march_start[12];
};
constexpr MonthColumns kMonthColumns = [] {
  MonthColumns t{};
  for (uint32_t i = 0; i < 12; ++i) {
    t.days[i] = static_cast<uint32_t>(kDaysInMonth[0][i]);
    t.before_march[i] = i < 2;
    t.march_start[i] = kMarchMonthStart[i];
  }
  return t;
}();

// days_from_civil_fast for years 1..9999, month0 = month - 1 and d 1..31,
// through kMonthColumns: those years' March years are 0..9999, so they need no
// shift by whole eras (exact instants' fields).
constexpr int64_t days_from_civil_years_1_9999(int32_t y, uint32_t month0, int32_t d) noexcept {
  const uint32_t y0 = static_cast<uint32_t>(y) - kMonthColumns.before_march[month0];
  return static_cast<int64_t>(march_year_start(y0) + kMonthColumns.march_start[month0] +
                              (static_cast<uint32_t>(d) - 1)) -
         kDaysFromMarch0To1970;
}
constexpr bool months_agree() {
  // Two 400-year cycles hold every pattern of leap years.
  for (int32_t y = 1; y <= 800; ++y) {
    for (uint32_t i = 0; i < 12; ++i) {
      const int32_t last = kDaysInMonth[is_leap_year(y)][i];
      const int32_t m = static_cast<int32_t>(i) + 1;
      if (days_from_civil_years_1_9999(y, i, 1) != days_from_civil_fast(y, m, 1) ||
          days_from_civil_years_1_9999(y, i, last) != days_from_civil_fast(y, m, last)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(months_agree());

constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) noexcept {
  if (y <= -kFastYearLimit || y >= kFastYearLimit) return days_from_civil_wide(y, m, d);
  return days_from_civil_fast(static_cast<int32_t>(y), static_cast<int32_t>(m),
                              static_cast<int32_t>(d));
}

// Month (3 = March .. 14 = February) and day of month of day r of the March
// year (0 = March 1).
struct MarchMonthDay {
  uint32_t month;
  uint32_t day;
};
constexpr MarchMonthDay march_month_day(uint32_t r) noexcept {
  const uint32_t n3 = kMonthMul * r + kMonthAdd;
  return {n3 >> 16, (n3 & 0xFFFF) / kMonthMul + 1};
}

// A day of the fast range broken down: the January-based year (still
// shifted by kShiftYears), month 1..12, day of month, day of year 1..366.
struct ShiftedDate {
  uint32_t year;
  uint32_t month;
  uint32_t day;
  uint32_t yday;
};
// From the shifted day count r0 (1970-01-01 is kShiftDays): the century (4 r0
// + 3 over the days of four centuries), the year of the century with the day
// of the March year, the month with the day, then January and February moved
// to the next year. A year is leap when its year
// of the century is a multiple of 4 or, for the century year itself, when the
// century is (kShiftYears keeps both). Fields a caller leaves unread cost
// nothing once inlined.
constexpr ShiftedDate march_from_days(uint32_t r0) noexcept {
  constexpr uint32_t kFourCenturies = kDaysPerEra;
  const uint32_t n1 = 4 * r0 + 3;
  const uint32_t century = n1 / kFourCenturies;
  const uint32_t n2 = (n1 % kFourCenturies) | 3;  // 4 * day of the century + 3
  const uint64_t p2 = uint64_t{kYearMul} * n2;
  const uint32_t year_of_century = static_cast<uint32_t>(p2 >> 32);
  const uint32_t march_day = static_cast<uint32_t>(p2) / kYearMul / 4;  // 0 = March 1
  const MarchMonthDay md = march_month_day(march_day);
  const uint32_t jan_feb = march_day >= kMarchMonthStart[0];
  const uint32_t leap = ((year_of_century != 0 ? year_of_century : century) & 3) == 0;
  return {100 * century + year_of_century + jan_feb, jan_feb ? md.month - 12 : md.month, md.day,
          jan_feb ? march_day - (kMarchMonthStart[0] - 1) : march_day + 60 + leap};
}

// march_from_days's steps written once for a lane type U: uint32_t, or a
// GCC/clang vector of them, where a compare gives a mask that selects 1 or
// 0 (the lane forms of unix_to_calendar.cpp and text_lanes_out.cpp; vectors
// are passed by reference, as a by-value vector argument would depend on
// the instruction set). The divisions by constants are what march_from_days
// multiplies out; the scalar form is checked against it on every day of an
// era below. The year is still shifted by kShiftYears.
template <class U>
struct MarchDate {
  U year, month, day, yday;
};
template <class U>
constexpr MarchDate<U> march_date(const U& z) noexcept {
  constexpr uint32_t kFourCenturies = kDaysPerEra;
  const U n1 = 4 * z + 3;
  const U century = n1 / kFourCenturies;
  const U n2 = (n1 - century * kFourCenturies) | 3;
  const U year_of_century = n2 / 1461;
  const U march_day = (n2 - year_of_century * 1461) / 4;  // 0 = March 1
  const U one = U{} + 1, zero = U{};
  const U jan_feb = march_day >= kMarchMonthStart[0] ? one : zero;
  const U leap = ((year_of_century != 0 ? year_of_century : century) & 3) == 0 ? one : zero;
  const U n3 = kMonthMul * march_day + kMonthAdd;  // march_month_day's steps
  return {100 * century + year_of_century + jan_feb, (n3 >> 16) - 12 * jan_feb,
          (n3 & 0xFFFF) / kMonthMul + 1, march_day + 60 + leap - jan_feb * (365 + leap)};
}
// Days [first, first + count) of the era from 1970-01-01 on the shifted count
// (checked over a whole era in unix_to_calendar.cpp, once for the build).
constexpr bool march_date_agrees(uint32_t first, uint32_t count) {
  for (uint32_t z = first; z < first + count; ++z) {
    const MarchDate<uint32_t> m = march_date(z);
    const ShiftedDate d = march_from_days(z);
    if (m.year != d.year || m.month != d.month || m.day != d.day || m.yday != d.yday) return false;
  }
  return true;
}
// Inverse of days_from_civil.
constexpr CivilDate civil_from_days(int64_t z) noexcept {
  if (z <= -kFastDayLimit || z >= kFastDayLimit) return civil_from_days_wide(z);
  const ShiftedDate md = march_from_days(static_cast<uint32_t>(z + kShiftDays));
  return {static_cast<int64_t>(md.year) - kShiftYears, static_cast<int32_t>(md.month),
          static_cast<int32_t>(md.day)};
}

// The multiplications agree with the divisions they replace on every day of
// an era, and the month step with the month table on every day of a year.
constexpr bool affine_steps_agree() {
  for (uint32_t r1 = 0; r1 < kDaysPerEra; ++r1) {
    const uint32_t n2 = 4 * r1 + 3;
    const uint64_t p2 = uint64_t{kYearMul} * n2;
    if (static_cast<uint32_t>(p2 >> 32) != n2 / 1461) return false;
    if (static_cast<uint32_t>(p2) / kYearMul / 4 != n2 % 1461 / 4) return false;
  }
  for (uint32_t r = 0; r < 366; ++r) {
    const MarchMonthDay md = march_month_day(r);
    const uint32_t mi = md.month > 12 ? md.month - 13 : md.month - 1;
    if (md.month < 3 || md.month > 14 || kMarchMonthStart[mi] + md.day - 1 != r) return false;
  }
  return true;
}
static_assert(affine_steps_agree());

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(days_from_civil(-999999, 1, 1) == days_from_civil_wide(-999999, 1, 1));
static_assert(days_from_civil(999999, 12, 31) == days_from_civil_wide(999999, 12, 31));
static_assert(days_from_yd16(-32768, 1) == days_from_civil_wide(-32768, 1, 1));
static_assert(days_from_yd16(32767, -32768) == days_from_civil_wide(32767, 1, 1) - 32769);
static_assert(civil_from_days(11016).month == 2 && civil_from_days(11016).day == 29);
static_assert(civil_from_days(-kFastDayLimit + 1).year ==
              civil_from_days_wide(-kFastDayLimit + 1).year);
static_assert(civil_from_days(kFastDayLimit - 1).day ==
              civil_from_days_wide(kFastDayLimit - 1).day);
static_assert(march_from_days(kShiftDays + 365).yday == 1);      // 1971-01-01
static_assert(march_from_days(kShiftDays + 11016).yday == 60);   // 2000-02-29
static_assert(march_from_days(kShiftDays + 11322).yday == 366);  // 2000-12-31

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

// Calendar -> Unix seconds: whole days in integers first, seconds added last.
inline double yds_to_unix(int64_t year, int64_t day, double secs) noexcept {
  return static_cast<double>(days_from_yd(year, day) * kSecondsPerDay) + secs;
}
inline double ymds_to_unix(int64_t year, int64_t month, int64_t day, double secs) noexcept {
  return static_cast<double>(days_from_ymd(year, month, day) * kSecondsPerDay) + secs;
}

// ---- Whole Unix seconds -> UTC fields.

// Broken-down time of whole seconds: UTC, or a host zone (gmtoff seconds
// east of it).
struct BrokenDownTime {
  int64_t year;
  int32_t month;  // 1..12
  int32_t mday;   // 1..31
  int32_t yday;   // 1..366
  int32_t hour, minute, second;
  int64_t gmtoff;  // 0 for UTC
};

// Seconds within +-kFastSecondsLimit, shifted to a positive count: the
// shifted day (for march_from_days) and the second of the day are one
// unsigned division by a constant.
inline constexpr int64_t kFastSecondsLimit = kFastDayLimit * kSecondsPerDay;
struct ShiftedDay {
  uint32_t day;  // 1970-01-01 is kShiftDays
  uint32_t sod;  // 0..86399
};
constexpr ShiftedDay shifted_day(int64_t secs) noexcept {
  const uint64_t shifted = static_cast<uint64_t>(secs + int64_t{kShiftDays} * kSecondsPerDay);
  return {static_cast<uint32_t>(shifted / kSecondsPerDay),
          static_cast<uint32_t>(shifted % kSecondsPerDay)};
}

// Hour, minute and second of a second of the day.
struct TimeOfDay {
  int32_t hour, minute, second;
};
constexpr TimeOfDay clock_of(uint32_t sod) noexcept {
  const uint32_t hour = sod / 3600;
  const uint32_t rest = sod - hour * 3600;
  const uint32_t minute = rest / 60;
  return {static_cast<int32_t>(hour), static_cast<int32_t>(minute),
          static_cast<int32_t>(rest - minute * 60)};
}
constexpr void clock_fields(uint32_t sod, BrokenDownTime* out) noexcept {
  const TimeOfDay c = clock_of(sod);
  out->hour = c.hour;
  out->minute = c.minute;
  out->second = c.second;
}

// Year, month, mday and yday of a shifted day of the fast range (1970-01-01
// is kShiftDays); the clock fields and gmtoff zero.
constexpr BrokenDownTime march_fields(uint32_t shifted_day) noexcept {
  const ShiftedDate md = march_from_days(shifted_day);
  BrokenDownTime f{};
  f.year = static_cast<int64_t>(md.year) - kShiftYears;
  f.month = static_cast<int32_t>(md.month);
  f.mday = static_cast<int32_t>(md.day);
  f.yday = static_cast<int32_t>(md.yday);
  return f;
}

// UTC fields of any whole Unix seconds with |secs| < 2^62.
constexpr BrokenDownTime utc_fields(int64_t secs) noexcept {
  if (secs > -kFastSecondsLimit && secs < kFastSecondsLimit) {
    const ShiftedDay s = shifted_day(secs);
    BrokenDownTime f = march_fields(s.day);
    clock_fields(s.sod, &f);
    return f;
  }
  const int64_t days = floor_div(secs, kSecondsPerDay);
  const CivilDate c = civil_from_days_wide(days);
  BrokenDownTime f{};
  f.year = c.year;
  f.month = c.month;
  f.mday = c.day;
  f.yday = kStartOfMonth[is_leap_year(c.year) ? 1 : 0][c.month - 1] + c.day;
  clock_fields(static_cast<uint32_t>(secs - days * kSecondsPerDay), &f);
  return f;
}
inline void utc_fields(int64_t secs, BrokenDownTime* out) noexcept { *out = utc_fields(secs); }

static_assert(utc_fields(951782400).yday == 60);  // 2000-02-29
static_assert(utc_fields(-1).year == 1969 && utc_fields(-1).second == 59);
static_assert(utc_fields(kFastSecondsLimit - 1).mday ==
              civil_from_days_wide(kFastDayLimit - 1).day);
static_assert(utc_fields(-kFastSecondsLimit).mday == civil_from_days_wide(-kFastDayLimit).day);

// ---- The last day, kept: sorted times and records repeat their day, so
// the bulk forms keep what they worked out for the last day they met (its
// day count, its date text) under a key that names the day, and work it out
// again only when the key changes. The key starts as no day's.
template <class Key, class Value>
struct LastDay {
  constexpr explicit LastDay(Key none = static_cast<Key>(~Key{0})) noexcept : key(none) {}
  Key key;
  Value value{};
  // The value of day `k`, from make(k) when k is not the last day's key.
  template <class Make>
  [[gnu::always_inline]] const Value& operator()(Key k, Make make) noexcept {
    if (k != key) [[unlikely]] {
      key = k;
      value = make(k);
    }
    return value;
  }
};

}  // namespace sattime::detail

#endif  // SATTIME_CIVIL_HPP
