// Exact instants: calendar fields in the four scales, doubles taken and given
// exactly, GPS weeks, and arithmetic on seconds plus attoseconds. Every path
// is integer arithmetic (128-bit where a product needs it); doubles enter and
// leave only through the exact conversions at the bottom of this file.
#include "instant.hpp"

#include <cmath>
#include <cstring>

using namespace sattime::detail;

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr int32_t kFirstYear = 1;
constexpr int32_t kLastYear = 9999;

// GPS weeks count from 1980-01-06T00:00:00 GPS, which is 19 s after the same
// TAI reading.
constexpr int64_t kSecondsPerWeek = 7 * kSecondsPerDay;
constexpr int64_t kGpsEpochTai58 =
    (days_from_civil(1980, 1, 6) + kDays1958To1970) * kSecondsPerDay - kGpsOffset.sec;
static_assert(kGpsEpochTai58 == 694656019);

// Instant plus or minus a scale offset; |t.sec| < kMaxAbsInstantSec, so no
// overflow.
constexpr sattime_instant shifted(sattime_instant t, ScaleOffset o, int sign) noexcept {
  int64_t s = t.sec + sign * o.sec;
  int64_t a = t.asec + sign * o.asec;
  if (a >= kAttoPerSecond) {
    a -= kAttoPerSecond;
    ++s;
  } else if (a < 0) {
    a += kAttoPerSecond;
    --s;
  }
  return {s, a};
}

const ScaleOffset* fixed_offset(int scale) noexcept {
  static constexpr ScaleOffset kTai = {0, 0};
  switch (scale) {
    case SATTIME_TAI: return &kTai;
    case SATTIME_GPS: return &kGpsOffset;
    case SATTIME_TT: return &kTtOffset;
    default: return nullptr;
  }
}

// Nearest double to whole + asec / 10^18 (0 <= asec < 10^18, |whole| < 2^64),
// ties to even: the quotient of the exact attosecond count by 10^18, scaled
// so that it has 53 bits, with the remainder deciding the last bit.
double nearest_double(i128 whole, int64_t asec) noexcept {
  const i128 n = whole * kAttoPerSecond + asec;
  if (n == 0) return 0.0;
  const bool negative = n < 0;
  const u128 a = negative ? -static_cast<u128>(n) : static_cast<u128>(n);
  const auto hi = static_cast<uint64_t>(a >> 64);
  const int bits = hi != 0 ? 128 - __builtin_clzll(hi) : 64 - __builtin_clzll(static_cast<uint64_t>(a));
  // 10^18 has 60 bits: a * 2^k / 10^18 lies in (2^52, 2^54) for k = 113 - bits.
  for (int k = 113 - bits;; --k) {
    u128 num = a, den = kAttoPerSecond;
    if (k >= 0) {
      num <<= k;
    } else {
      den <<= -k;
    }
    u128 q = num / den;
    const u128 r = num % den;
    if (q >= (u128{1} << 53)) continue;
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
    const double m = static_cast<double>(static_cast<uint64_t>(q));
    const double v = std::ldexp(m, -k);
    return negative ? -v : v;
  }
}

// Largest |x| a double may have to become an instant: far beyond every year
// of the calendar, and room to add the TAI93 epoch without overflow.
constexpr double kMaxAbsDouble = 0x1p62;

// The exact value of a finite double x, |x| < 2^62, as a whole second (floor)
// and attoseconds rounded to nearest, ties to even. The fraction x - floor(x)
// is exact; it is m * 2^-sh with a 53-bit m, so m * 10^18 (below 2^113) fits
// 128 bits and the shift gives the attoseconds with the remainder.
bool split_double(double x, int64_t* sec, int64_t* asec) noexcept {
  if (!(std::fabs(x) < kMaxAbsDouble)) return false;
  const double whole = std::floor(x);
  int64_t s = static_cast<int64_t>(whole);
  const double frac = x - whole;
  int64_t as = 0;
  if (frac != 0.0) {
    int ex = 0;
    const double m = std::frexp(frac, &ex);  // frac = m * 2^ex, 0.5 <= m < 1, ex <= 0
    const auto mant = static_cast<uint64_t>(std::ldexp(m, 53));
    const int sh = 53 - ex;
    // Below 2^-114 of a second the product is under half an attosecond.
    if (sh < 114) {
      const u128 p = static_cast<u128>(mant) * static_cast<u128>(kAttoPerSecond);
      u128 q = p >> sh;
      const u128 r = p & ((u128{1} << sh) - 1);
      const u128 half = u128{1} << (sh - 1);
      if (r > half || (r == half && (q & 1) != 0)) ++q;
      as = static_cast<int64_t>(q);
      if (as == kAttoPerSecond) {
        as = 0;
        ++s;
      }
    }
  }
  *sec = s;
  *asec = as;
  return true;
}

// Each range as one unsigned comparison; a year's length matters only for
// February and for the day of year.
bool fields_valid(const sattime_civil& c, int scale) noexcept {
  const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
  const uint64_t seconds = scale == SATTIME_UTC ? 61 : 60;
  const bool ok = static_cast<int>(u(int64_t{c.year} - kFirstYear) < u(kLastYear)) &
                  (u(c.hour) < 24) &
                  (u(c.minute) < 60) & (u(c.second) < seconds) &
                  (u(c.asec) < u(kAttoPerSecond));
  if (!ok) return false;
  if (c.month == 0) return u(int64_t{c.yday} - 1) < u(365 + is_leap_year(c.year));
  if (u(int64_t{c.month} - 1) >= 12) return false;
  const int32_t days = kDaysInMonth[0][c.month - 1] + (c.month == 2 && is_leap_year(c.year));
  return u(int64_t{c.day} - 1) < u(days);
}

// Days since 1970-01-01 of valid fields.
int64_t fields_day(const sattime_civil& c) noexcept {
  return c.month == 0 ? days_from_civil(c.year, 1, 1) + c.yday - 1
                      : days_from_civil(c.year, c.month, c.day);
}

// Day (since 1970-01-01) and second of day 0..86399 to fields; `extra`
// seconds past 23:59:59 name an inserted second (UTC only).
int put_fields(int64_t day, int64_t sod, int64_t extra, int64_t asec, sattime_civil* out) noexcept {
  const CivilDate d = civil_from_days(day);
  if (d.year < kFirstYear || d.year > kLastYear) return SATTIME_ERANGE;
  const auto year = static_cast<int32_t>(d.year);
  const auto s = static_cast<uint32_t>(sod);  // 0..86399: unsigned steps are shorter
  out->year = year;
  out->month = d.month;
  out->day = d.day;
  out->yday = kStartOfMonth[is_leap_year(year) ? 1 : 0][d.month - 1] + d.day;
  out->hour = static_cast<int32_t>(s / 3600);
  out->minute = static_cast<int32_t>(s / 60 % 60);
  out->second = static_cast<int32_t>(s % 60) + static_cast<int32_t>(extra);
  out->asec = asec;
  return SATTIME_OK;
}

}  // namespace

namespace sattime::detail {

int instant_from_fields(const sattime_civil& c, int scale, int32_t offset_min,
                        sattime_instant* out) noexcept {
  const ScaleOffset* offset = fixed_offset(scale);
  if (offset == nullptr && scale != SATTIME_UTC) return SATTIME_EARG;
  if (!fields_valid(c, scale)) return SATTIME_EFIELD;
  const int64_t day = fields_day(c);
  if (offset != nullptr) {
    const int64_t reading =
        (day + kDays1958To1970) * kSecondsPerDay + c.hour * 3600 + c.minute * 60 + c.second;
    *out = shifted({reading, c.asec}, *offset, -1);
    return SATTIME_OK;
  }
  // UTC: move the minute by the zone offset, then place the second in it;
  // only the last minute of a day that ends with an inserted second has a
  // second 60 (or more seconds, for a longer step).
  int64_t utc_day = day;
  int64_t minute_of_day = c.hour * 60 + c.minute;
  if (offset_min != 0) {
    const int64_t minute = day * 1440 + minute_of_day - offset_min;
    utc_day = floor_div(minute, 1440);
    minute_of_day = minute - utc_day * 1440;
  }
  if (c.second > 59 && minute_of_day != 1439) return SATTIME_EFIELD;
  const int64_t sod = minute_of_day * 60 + c.second;
  if (utc_day < kDay1972) return SATTIME_ERANGE;
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  // Only a second 60 can run past the day's end; other days need no length.
  if (c.second > 59 && sod >= utc_day_length(*steps, utc_day)) return SATTIME_EFIELD;
  int64_t tai58 = 0;
  if (!utc_to_tai58(*steps, utc_day, sod, &tai58)) return SATTIME_ERANGE;
  *out = {tai58, c.asec};
  return SATTIME_OK;
}

int instant_to_fields(sattime_instant t, int scale, sattime_civil* out) noexcept {
  const ScaleOffset* offset = fixed_offset(scale);
  if (offset == nullptr && scale != SATTIME_UTC) return SATTIME_EARG;
  if (t.asec < 0 || t.asec >= kAttoPerSecond) return SATTIME_EARG;
  if (!instant_in_range(t)) return SATTIME_ERANGE;
  if (offset != nullptr) {
    const sattime_instant r = shifted(t, *offset, 1);
    const int64_t day = floor_div(r.sec, kSecondsPerDay);
    return put_fields(day - kDays1958To1970, r.sec - day * kSecondsPerDay, 0, r.asec, out);
  }
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  int64_t day = 0, sod = 0;
  if (!tai58_to_utc(*steps, t.sec, &day, &sod)) return SATTIME_ERANGE;
  const int64_t last = kSecondsPerDay - 1;
  return put_fields(day, sod < last ? sod : last, sod < last ? 0 : sod - last, t.asec, out);
}

}  // namespace sattime::detail

SATTIME_API int sattime_from_civil(const sattime_civil* c, int scale, sattime_instant* out) {
  if (c == nullptr) return SATTIME_EARG;
  if (out == nullptr) return SATTIME_ESIZE;
  return instant_from_fields(*c, scale, 0, out);
}

SATTIME_API int sattime_to_civil(sattime_instant t, int scale, sattime_civil* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  return instant_to_fields(t, scale, out);
}

// ---- Doubles, taken and given exactly.

namespace {

int from_unix(const UtcSteps& steps, double t, sattime_instant* out) noexcept {
  int64_t s = 0, as = 0;
  if (!split_double(t, &s, &as)) return SATTIME_ERANGE;
  const int64_t day = floor_div(s, kSecondsPerDay);
  if (day <= -kUtcMaxAbsDay || day >= kUtcMaxAbsDay) return SATTIME_ERANGE;
  int64_t tai58 = 0;
  if (!utc_to_tai58(steps, day, s - day * kSecondsPerDay, &tai58)) return SATTIME_ERANGE;
  *out = {tai58, as};
  return SATTIME_OK;
}

// Unix seconds of an instant; an inserted second reads as the 23:59:59 before
// it, with its fraction. NaN and false outside the instant range and before
// 1972.
bool to_unix(const UtcSteps& steps, sattime_instant t, double* out) noexcept {
  int64_t day = 0, sod = 0;
  if (!instant_in_range(t) || !tai58_to_utc(steps, t.sec, &day, &sod)) {
    *out = NAN;
    return false;
  }
  const int64_t last = kSecondsPerDay - 1;
  *out = nearest_double(day * kSecondsPerDay + (sod < last ? sod : last), t.asec);
  return true;
}

int from_double(double x, int64_t epoch, sattime_instant* out) noexcept {
  if (out == nullptr) return SATTIME_ESIZE;
  int64_t s = 0, as = 0;
  if (!split_double(x, &s, &as)) return SATTIME_ERANGE;
  *out = {s + epoch, as};
  return SATTIME_OK;
}

double to_double(sattime_instant t, int64_t epoch) noexcept {
  if (t.asec < 0 || t.asec >= kAttoPerSecond) return NAN;
  return nearest_double(static_cast<i128>(t.sec) - epoch, t.asec);
}

}  // namespace

SATTIME_API int sattime_from_unix(double t, sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  return from_unix(*steps, t, out);
}

SATTIME_API double sattime_to_unix(sattime_instant t) {
  const UtcSteps* steps = nullptr;
  double u = NAN;
  if (utc_steps(&steps) == SATTIME_OK) to_unix(*steps, t, &u);
  return u;
}

SATTIME_API int sattime_from_tai58(double s, sattime_instant* out) { return from_double(s, 0, out); }
SATTIME_API double sattime_to_tai58(sattime_instant t) { return to_double(t, 0); }
SATTIME_API int sattime_from_tai93(double s, sattime_instant* out) {
  return from_double(s, kTai58At1993, out);
}
SATTIME_API double sattime_to_tai93(sattime_instant t) { return to_double(t, kTai58At1993); }

SATTIME_API int sattime_from_unix_n(size_t n, const double* t, sattime_instant* out, int* status) {
  if (n == 0) return SATTIME_OK;
  const UtcSteps* steps = nullptr;
  const int load = utc_steps(&steps);
  if (load != SATTIME_OK) return load;
  int first = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const int s = from_unix(*steps, t[i], &out[i]);
    if (status != nullptr) status[i] = s;
    if (first == SATTIME_OK) first = s;
  }
  return first;
}

SATTIME_API int sattime_to_unix_n(size_t n, const sattime_instant* t, double* out, int* status) {
  if (n == 0) return SATTIME_OK;
  const UtcSteps* steps = nullptr;
  const int load = utc_steps(&steps);
  if (load != SATTIME_OK) return load;
  int first = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const int s = to_unix(*steps, t[i], &out[i]) ? SATTIME_OK : SATTIME_ERANGE;
    if (status != nullptr) status[i] = s;
    if (first == SATTIME_OK) first = s;
  }
  return first;
}

// ---- GPS weeks.

SATTIME_API int sattime_to_gps_week(sattime_instant t, int32_t* week, int32_t* second,
                                    int64_t* asec) {
  if (week == nullptr || second == nullptr || asec == nullptr) return SATTIME_ESIZE;
  if (t.asec < 0 || t.asec >= kAttoPerSecond) return SATTIME_EARG;
  if (!instant_in_range(t)) return SATTIME_ERANGE;
  const int64_t since = t.sec - kGpsEpochTai58;
  const int64_t w = floor_div(since, kSecondsPerWeek);
  if (w < INT32_MIN || w > INT32_MAX) return SATTIME_ERANGE;
  *week = static_cast<int32_t>(w);
  *second = static_cast<int32_t>(since - w * kSecondsPerWeek);
  *asec = t.asec;
  return SATTIME_OK;
}

SATTIME_API int sattime_from_gps_week(int32_t week, int32_t second, int64_t asec,
                                      sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  if (second < 0 || second >= kSecondsPerWeek || asec < 0 || asec >= kAttoPerSecond) {
    return SATTIME_EFIELD;
  }
  *out = {kGpsEpochTai58 + int64_t{week} * kSecondsPerWeek + second, asec};
  return SATTIME_OK;
}

// ---- Arithmetic.

SATTIME_API int sattime_add(sattime_instant t, int64_t sec, int64_t asec, sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  if (t.asec < 0 || t.asec >= kAttoPerSecond || asec <= -kAttoPerSecond ||
      asec >= kAttoPerSecond) {
    return SATTIME_EARG;
  }
  int64_t s = 0;
  if (__builtin_add_overflow(t.sec, sec, &s)) return SATTIME_ERANGE;
  int64_t a = t.asec + asec;  // in (-10^18, 2 * 10^18)
  int64_t carry = 0;
  if (a >= kAttoPerSecond) {
    a -= kAttoPerSecond;
    carry = 1;
  } else if (a < 0) {
    a += kAttoPerSecond;
    carry = -1;
  }
  if (__builtin_add_overflow(s, carry, &s)) return SATTIME_ERANGE;
  *out = {s, a};
  return SATTIME_OK;
}

SATTIME_API int sattime_diff(sattime_instant a, sattime_instant b, int64_t* sec, int64_t* asec) {
  if (sec == nullptr || asec == nullptr) return SATTIME_ESIZE;
  if (a.asec < 0 || a.asec >= kAttoPerSecond || b.asec < 0 || b.asec >= kAttoPerSecond) {
    return SATTIME_EARG;
  }
  int64_t s = 0;
  if (__builtin_sub_overflow(a.sec, b.sec, &s)) return SATTIME_ERANGE;
  int64_t as = a.asec - b.asec;
  if (as < 0) {
    as += kAttoPerSecond;
    if (__builtin_sub_overflow(s, 1, &s)) return SATTIME_ERANGE;
  }
  *sec = s;
  *asec = as;
  return SATTIME_OK;
}
