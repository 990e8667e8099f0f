// Exact instants: calendar fields in every scale, doubles taken and given
// exactly, and arithmetic on seconds plus attoseconds. Every path
// is integer arithmetic (128-bit where a product needs it); doubles enter and
// leave only through the exact conversions at the bottom of this file.
#include "instant.hpp"

#include <cmath>
#include <cstring>

#include "bulk.hpp"

using namespace sattime::detail;

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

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

// The fixed offsets by scale number, SATTIME_TAI..SATTIME_IRNSST; the slots of
// UTC and GLONASS (read through the leap table) and of the numbers that are no
// scale stay unused, left out of kFixedScales.
constexpr int kScales = 10;
constexpr ScaleOffset kScaleOffset[kScales] = {{0, 0},     {0, 0},     kGpsOffset, kTtOffset,
                                               {0, 0},     kGpsOffset, kBdtOffset, {0, 0},
                                               kGpsOffset, kGpsOffset};
static_assert(SATTIME_TAI == 0 && SATTIME_UTC == 1 && SATTIME_GPS == 2 && SATTIME_TT == 3);
static_assert(SATTIME_GST == 5 && SATTIME_BDT == 6 && SATTIME_GLONASS == 7 && SATTIME_QZSST == 8 &&
              SATTIME_IRNSST == 9);
constexpr unsigned kFixedScales = 1u << SATTIME_TAI | 1u << SATTIME_GPS | 1u << SATTIME_TT |
                                  1u << SATTIME_GST | 1u << SATTIME_BDT | 1u << SATTIME_QZSST |
                                  1u << SATTIME_IRNSST;
// A scale read as TAI plus a fixed offset.
constexpr bool fixed_offset_scale(int scale) noexcept {
  return static_cast<unsigned>(scale) < kScales && ((kFixedScales >> scale) & 1u) != 0;
}

// Attoseconds of the fraction f / 2^k of a second (0 < f < 2^53, f < 2^k),
// rounded to nearest, ties to even: f * 10^18 is below 2^113, so one
// 64x64->128 multiply and a shift give the quotient and the remainder (for
// k < 64, as most doubles in use have, the remainder is in the low word and
// the quotient, below 10^18, in 64 bits). 10^18 when the fraction rounds up
// to a whole second; 0 below 2^-114 of a second, where the product is under
// half an attosecond.
inline uint64_t fraction_attoseconds(uint64_t f, int k) noexcept {
  if (k >= 114) return 0;
  const u128 p = static_cast<u128>(f) * static_cast<u128>(kAttoPerSecond);
  if (k < 64) [[likely]] {
    const auto lo = static_cast<uint64_t>(p);
    const uint64_t q = static_cast<uint64_t>(p >> 64) << (64 - k) | lo >> k;  // 1 <= k <= 63
    const uint64_t r = lo & ((uint64_t{1} << k) - 1);
    const uint64_t half = uint64_t{1} << (k - 1);
    return q + (r > half || (r == half && (q & 1) != 0));
  }
  const u128 q = p >> k;
  const u128 r = p & ((u128{1} << k) - 1);
  const u128 half = u128{1} << (k - 1);
  return static_cast<uint64_t>(q) + (r > half || (r == half && (q & 1) != 0));
}

// The exact value of a finite double x, |x| < 2^62, as a whole second (floor)
// and attoseconds rounded to nearest, ties to even, read from the bits: x is
// m * 2^-k with a 53-bit m, whose top bits are the whole seconds and whose
// low k bits the fraction. A negative x with a fraction is -(w + 1) plus
// 1 - fraction, and 10^18 being even, rounding 10^18 - y is 10^18 less the
// rounding of y. False for NaN, infinities and |x| >= 2^62: far beyond every
// year of the calendar, with room to add the TAI93 epoch without overflow.
inline bool split_double(double x, int64_t* sec, int64_t* asec) noexcept {
  const auto bits = __builtin_bit_cast(uint64_t, x);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  constexpr int kBias = 1023 + 52;  // x = m * 2^(biased - kBias) for normal x
  if (biased >= 1023 + 62) return false;
  const uint64_t fraction_bits = bits & ((uint64_t{1} << 52) - 1);
  // Subnormals have the exponent of the smallest normal and no hidden bit.
  const uint64_t m = biased != 0 ? fraction_bits | (uint64_t{1} << 52) : fraction_bits;
  const int k = biased != 0 ? kBias - biased : kBias - 1;
  const bool negative = (bits >> 63) != 0;
  uint64_t whole = 0, f = 0;
  if (k <= 0) {
    whole = m << -k;  // below 2^62
  } else if (k < 64) {
    whole = m >> k;
    f = m & ((uint64_t{1} << k) - 1);
  } else {
    f = m;
  }
  int64_t s = static_cast<int64_t>(whole);
  uint64_t as = 0;
  if (f != 0) {
    const uint64_t a = fraction_attoseconds(f, k);
    if (negative) {
      s = -s - 1;
      as = kAttoPerSecond - a;
    } else {
      as = a;
    }
    if (as == static_cast<uint64_t>(kAttoPerSecond)) {
      as = 0;
      ++s;
    }
  } else if (negative) {
    s = -s;
  }
  *sec = s;
  *asec = static_cast<int64_t>(as);
  return true;
}

// Days since 1970-01-01 of 0001-01-01 and of 10000-01-01: the calendar's range.
constexpr int64_t kFirstDay = days_from_civil(kFirstYear, 1, 1);
constexpr int64_t kEndDay = days_from_civil(kLastYear + 1, 1, 1);
static_assert(-kFirstDay < kFastDayLimit && kEndDay < kFastDayLimit);

constexpr uint64_t u64(int64_t v) noexcept { return static_cast<uint64_t>(v); }
constexpr uint32_t u32(int32_t v) noexcept { return static_cast<uint32_t>(v); }

// A day before kFirstDay: fields out of range.
constexpr int64_t kBadDay = INT64_MIN;

// The day of the dates the common check leaves: February 29, the day of year
// (month 0), and every date out of range (kBadDay).
[[gnu::noinline]] int64_t other_date_day(const sattime_civil& c) noexcept {
  if (u32(c.year) - 1 >= u32(kLastYear)) return kBadDay;
  if (c.month == 0) {
    if (u32(c.yday) - 1 >= u32(365 + is_leap_year(c.year))) return kBadDay;
    return days_from_civil_fast(c.year, 1, 1) + c.yday - 1;
  }
  if (c.month != 2 || c.day != 29 || !is_leap_year(c.year)) return kBadDay;
  return days_from_civil_fast(c.year, 2, 29);
}

// Days since 1970-01-01 of the date fields, kBadDay when one is out of range.
// Each range is one unsigned compare; the year's length matters only for
// February 29 and the day of year, which take the other path.
inline int64_t date_day(const sattime_civil& c) noexcept {
  const uint32_t month0 = u32(c.month) - 1;
  if (u32(c.year) - 1 < u32(kLastYear) && month0 < 12 &&
      u32(c.day) - 1 < u32(kDaysInMonth[0][month0])) [[likely]] {
    return days_from_civil_fast(c.year, c.month, c.day);
  }
  return other_date_day(c);
}

// The clock fields in range: second below `seconds` (61 in UTC, else 60).
inline bool clock_valid(const sattime_civil& c, uint32_t seconds) noexcept {
  return u32(c.hour) < 24 && u32(c.minute) < 60 && u32(c.second) < seconds &&
         u64(c.asec) < u64(kAttoPerSecond);
}

// Unix-style seconds (days since 1970-01-01 times 86400 plus the second of
// day) on the count shifted by kShiftDays days, so that the day is one
// unsigned division. Any wrapped sum lands outside the calendar's days.
constexpr uint64_t kShiftedUnixZero = u64(int64_t{kShiftDays} * kSecondsPerDay);

// Fields of the shifted Unix-style seconds; `extra` seconds past 23:59:59
// name an inserted second (UTC only). SATTIME_ERANGE outside years 1..9999.
[[gnu::always_inline]] inline int put_fields(uint64_t shifted, int32_t extra, int64_t asec,
                                             sattime_civil* out) noexcept {
  const uint64_t day = shifted / kSecondsPerDay;
  constexpr uint64_t kShiftedFirstDay = u64(kShiftDays + kFirstDay);
  if (day - kShiftedFirstDay >= u64(kEndDay - kFirstDay)) return SATTIME_ERANGE;
  const TimeOfDay clock = clock_of(static_cast<uint32_t>(shifted - day * kSecondsPerDay));
  out->hour = clock.hour;
  out->minute = clock.minute;
  out->second = clock.second + extra;
  out->asec = asec;
  const ShiftedDate d = march_from_days(static_cast<uint32_t>(day));
  out->year = static_cast<int32_t>(d.year - kShiftYears);
  out->month = static_cast<int32_t>(d.month);
  out->day = static_cast<int32_t>(d.day);
  out->yday = static_cast<int32_t>(d.yday);
  return SATTIME_OK;
}

// Fields of Unix-style seconds and `extra` seconds past them: 23:59:60 (and
// on) of an inserted second, the 23:59:59 before it being secs.
[[gnu::noinline]] int put_inserted_second(int64_t secs, int64_t extra, int64_t asec,
                                          sattime_civil* out) noexcept {
  return put_fields(u64(secs) + kShiftedUnixZero, static_cast<int32_t>(extra), asec, out);
}

// UTC fields with a zone offset or a second past 59, from their checked day:
// move the minute by the zone offset, then place the second in it; only the
// last minute of a day that ends with an inserted second has a second 60 (or
// more seconds, for a longer step).
[[gnu::noinline]] int utc_from_moved_fields(const sattime_civil& c, int64_t day, int32_t offset_min,
                                            sattime_instant* out) noexcept {
  const int64_t minute = day * 1440 + c.hour * 60 + c.minute - offset_min;
  const int64_t utc_day = floor_div(minute, 1440);
  const int64_t utc_minute = minute - utc_day * 1440;
  if (c.second > 59 && utc_minute != 1439) return SATTIME_EFIELD;
  const int64_t sod = utc_minute * 60 + c.second;
  if (utc_day < kDay1972) return SATTIME_ERANGE;
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  // Only a second 60, or 23:59:59 on a day whose last second is removed, can
  // lie past the day's end; other seconds need no length.
  if (sod >= kSecondsPerDay - 1 && sod >= cursor.day_length(utc_day)) return SATTIME_EFIELD;
  int64_t tai58 = 0;
  if (!cursor.to_tai58(utc_day, sod, &tai58)) return SATTIME_ERANGE;
  *out = {tai58, c.asec};
  return SATTIME_OK;
}

// UTC fields of instant t (asec checked) over the steps s. TAI58 seconds
// before the first step are SATTIME_ERANGE; on and after it put_fields checks
// the years. The regular seconds end in the one put_fields below, inlined
// once; inserted ones, and instants the index does not reach, go out of line.
[[gnu::noinline]] int utc_to_fields_searching(const UtcSteps& s, int64_t sec, int64_t asec,
                                              sattime_civil* out) noexcept {
  int64_t secs = 0, extra = 0;
  if (!UtcCursor(s).to_unix_seconds(sec, &secs, &extra)) return SATTIME_ERANGE;
  return put_inserted_second(secs, extra, asec, out);
}
inline int utc_to_fields(const UtcSteps& s, sattime_instant t, sattime_civil* out) noexcept {
  int64_t secs = 0, extra = 0;
  if (!UtcCursor(s).try_to_unix_seconds(t.sec, &secs, &extra) || extra != 0) [[unlikely]] {
    return utc_to_fields_searching(s, t.sec, t.asec, out);
  }
  return put_fields(u64(secs) + kShiftedUnixZero, 0, t.asec, out);
}

// utc_to_fields when this thread holds no published table yet: takes (or
// loads) it first, except for an instant out of every calendar's range,
// which is SATTIME_ERANGE whatever a load would give.
[[gnu::noinline]] int utc_to_fields_loading(sattime_instant t, sattime_civil* out) noexcept {
  if (!instant_in_range(t)) return SATTIME_ERANGE;
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  return utc_to_fields(*steps, t, out);
}

// Every field set the fast path below leaves: a zone offset, second 60, a
// date it does not check, UTC before the published table or with no table yet.
// The arguments in sattime_from_civil's order, which its jumps here keep.
[[gnu::noinline]] int from_fields_general(const sattime_civil& c, int scale, sattime_instant* out,
                                          int32_t offset_min) noexcept {
  if (scale == SATTIME_GLONASS) return glonass_from_fields(c, out);
  if (scale != SATTIME_UTC && !fixed_offset_scale(scale)) return SATTIME_EARG;
  const bool utc = scale == SATTIME_UTC;
  const int64_t day = date_day(c);
  if (day == kBadDay || !clock_valid(c, utc ? 61 : 60)) return SATTIME_EFIELD;
  const int64_t second_of_day = (c.hour * 60 + c.minute) * 60 + c.second;
  if (!utc) {
    const int64_t reading = (day + kDays1958To1970) * kSecondsPerDay + second_of_day;
    *out = shifted({reading, c.asec}, kScaleOffset[scale], -1);
    return SATTIME_OK;
  }
  if (offset_min != 0 || c.second > 59) return utc_from_moved_fields(c, day, offset_min, out);
  if (day < kDay1972) return SATTIME_ERANGE;
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  int64_t tai58 = 0;
  if (!cursor.to_tai58(day, second_of_day, &tai58)) return SATTIME_ERANGE;
  if (second_of_day == kSecondsPerDay - 1 && second_of_day >= cursor.day_length(day)) {
    return SATTIME_EFIELD;  // a removed second
  }
  *out = {tai58, c.asec};
  return SATTIME_OK;
}

}  // namespace

namespace sattime::detail {

// The common fields take a straight path: the clock fields first (their
// second of day then holds one register), a date of the common check, no
// second 60, no zone offset, and in UTC a day on or after the last step or of
// the published table's index, once this thread holds that table (so that
// the path makes no call). Everything else, errors included, goes to
// from_fields_general by a jump with the arguments where they arrived.
int instant_from_fields(const sattime_civil& c, int scale, int32_t offset_min,
                        sattime_instant* out) noexcept {
  if (offset_min != 0 || u32(c.hour) >= 24 || u32(c.minute) >= 60 || u32(c.second) >= 60 ||
      u64(c.asec) >= u64(kAttoPerSecond)) {
    return from_fields_general(c, scale, out, offset_min);
  }
  // Unsigned: the fields are checked. The empty asm makes the sum here, in
  // one register, before the date fields load, so that the path needs no
  // saved registers (g++ otherwise keeps the three fields live).
  int64_t second_of_day = (u32(c.hour) * 60 + u32(c.minute)) * 60 + u32(c.second);
  asm("" : "+r"(second_of_day));
  const uint32_t month0 = u32(c.month) - 1;
  if (u32(c.year) - 1 >= u32(kLastYear) || month0 >= 12) {
    return from_fields_general(c, scale, out, offset_min);
  }
  if (u32(c.day) - 1 >= kMonthColumns.days[month0]) {
    return from_fields_general(c, scale, out, offset_min);
  }
  const int64_t day = days_from_civil_years_1_9999(c.year, month0, c.day);
  if (scale == SATTIME_UTC) {
    const UtcSteps* steps = held_utc_steps();
    if (steps == nullptr) return from_fields_general(c, scale, out, offset_min);
    // Days before 1972 or past the index, and 23:59:59 (a removed second on
    // the day before a step back), take the general path.
    int64_t tai58 = 0;
    if (second_of_day == kSecondsPerDay - 1 ||
        !UtcCursor(*steps).try_to_tai58(day, second_of_day, &tai58)) {
      return from_fields_general(c, scale, out, offset_min);
    }
    *out = {tai58, c.asec};
    return SATTIME_OK;
  }
  if (!fixed_offset_scale(scale)) return from_fields_general(c, scale, out, offset_min);
  const int64_t reading = (day + kDays1958To1970) * kSecondsPerDay + second_of_day;
  *out = shifted({reading, c.asec}, kScaleOffset[scale], -1);
  return SATTIME_OK;
}

int instant_to_fields(sattime_instant t, int scale, sattime_civil* out) noexcept {
  if (u64(t.asec) >= u64(kAttoPerSecond)) return SATTIME_EARG;
  if (scale == SATTIME_UTC) {
    const UtcSteps* steps = held_utc_steps();
    if (steps == nullptr) return utc_to_fields_loading(t, out);
    return utc_to_fields(*steps, t, out);
  }
  if (scale == SATTIME_GLONASS) return glonass_to_fields(t, out);
  if (!fixed_offset_scale(scale)) return SATTIME_EARG;
  // The reading's Unix-style seconds, in wrapping arithmetic: a sum that
  // wraps lies near -2^63 or 2^63, far outside put_fields' range.
  const ScaleOffset& o = kScaleOffset[scale];
  int64_t asec = t.asec + o.asec;
  const bool carry = asec >= kAttoPerSecond;
  if (carry) asec -= kAttoPerSecond;
  const uint64_t u = u64(t.sec) + u64(o.sec) + carry - u64(kTai58DayZero);
  return put_fields(u + kShiftedUnixZero, 0, asec, out);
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

int from_unix(UtcCursor& cursor, double t, sattime_instant* out) noexcept {
  int64_t s = 0, as = 0;
  if (!split_double(t, &s, &as)) return SATTIME_ERANGE;
  // |s| < 2^62: the day and the TAI58 sum below stay far from overflow.
  const int64_t day = floor_div(s, kSecondsPerDay);
  int64_t tai58 = 0;
  if (!cursor.to_tai58(day, s - day * kSecondsPerDay, &tai58)) return SATTIME_ERANGE;
  *out = {tai58, as};
  return SATTIME_OK;
}

// Unix seconds of an instant; an inserted second reads as the 23:59:59 before
// it, with its fraction. Any sec from 1972 on; NaN and false for a bad asec
// and before 1972.
bool to_unix(UtcCursor& cursor, sattime_instant t, double* out) noexcept {
  int64_t secs = 0, extra = 0;
  if (u64(t.asec) >= u64(kAttoPerSecond) || !cursor.to_unix_seconds(t.sec, &secs, &extra)) {
    *out = NAN;
    return false;
  }
  *out = nearest_double(secs, t.asec);
  return true;
}

// Seconds x counted from TAI58 second `epoch` to the instant; out untouched
// on SATTIME_ERANGE.
inline int from_double(double x, int64_t epoch, sattime_instant* out) noexcept {
  int64_t s = 0, as = 0;
  if (!split_double(x, &s, &as)) return SATTIME_ERANGE;
  *out = {s + epoch, as};
  return SATTIME_OK;
}

// The instant's seconds counted from TAI58 second `epoch`: NaN (from
// nearest_double) and SATTIME_ERANGE for a bad asec.
inline int to_double(sattime_instant t, int64_t epoch, double* out) noexcept {
  *out = nearest_double(t, epoch);
  return u64(t.asec) < u64(kAttoPerSecond) ? SATTIME_OK : SATTIME_ERANGE;
}

// fn(cursor, i) for each element with its status (each_with_status), on one
// UTC cursor; a table that does not load fails the call before any write.
template <class Fn>
int each_on_utc(size_t n, int* status, Fn fn) noexcept {
  if (n == 0) return SATTIME_OK;
  const UtcSteps* steps = nullptr;
  const int load = utc_steps(&steps);
  if (load != SATTIME_OK) return load;
  UtcCursor cursor(*steps);
  return each_with_status(n, status, [&](size_t i) { return fn(cursor, i); });
}

}  // namespace

SATTIME_API int sattime_from_unix(double t, sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  const UtcSteps* steps = nullptr;
  const int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  return from_unix(cursor, t, out);
}

SATTIME_API double sattime_to_unix(sattime_instant t) {
  const UtcSteps* steps = nullptr;
  double u = NAN;
  if (utc_steps(&steps) == SATTIME_OK) {
    UtcCursor cursor(*steps);
    to_unix(cursor, t, &u);
  }
  return u;
}

SATTIME_API int sattime_from_tai58(double s, sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  return from_double(s, 0, out);
}
SATTIME_API double sattime_to_tai58(sattime_instant t) { return nearest_double(t, 0); }
SATTIME_API int sattime_from_tai93(double s, sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  return from_double(s, kTai58At1993, out);
}
SATTIME_API double sattime_to_tai93(sattime_instant t) { return nearest_double(t, kTai58At1993); }

SATTIME_API int sattime_from_unix_n(size_t n, const double* t, sattime_instant* out, int* status) {
  return each_on_utc(n, status,
                     [&](UtcCursor& cursor, size_t i) { return from_unix(cursor, t[i], &out[i]); });
}

SATTIME_API int sattime_to_unix_n(size_t n, const sattime_instant* t, double* out, int* status) {
  return each_on_utc(n, status, [&](UtcCursor& cursor, size_t i) {
    return to_unix(cursor, t[i], &out[i]) ? SATTIME_OK : SATTIME_ERANGE;
  });
}

SATTIME_API int sattime_from_tai58_n(size_t n, const double* s, sattime_instant* out, int* status) {
  return each_with_status(n, status, [&](size_t i) { return from_double(s[i], 0, &out[i]); });
}
SATTIME_API int sattime_to_tai58_n(size_t n, const sattime_instant* t, double* out, int* status) {
  return each_with_status(n, status, [&](size_t i) { return to_double(t[i], 0, &out[i]); });
}
SATTIME_API int sattime_from_tai93_n(size_t n, const double* s, sattime_instant* out, int* status) {
  return each_with_status(n, status,
                          [&](size_t i) { return from_double(s[i], kTai58At1993, &out[i]); });
}
SATTIME_API int sattime_to_tai93_n(size_t n, const sattime_instant* t, double* out, int* status) {
  return each_with_status(n, status,
                          [&](size_t i) { return to_double(t[i], kTai58At1993, &out[i]); });
}

// ---- Arithmetic.

SATTIME_API int sattime_add(sattime_instant t, int64_t sec, int64_t asec, sattime_instant* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  if (t.asec < 0 || t.asec >= kAttoPerSecond || asec <= -kAttoPerSecond || asec >= kAttoPerSecond) {
    return SATTIME_EARG;
  }
  int64_t a = t.asec + asec;  // in (-10^18, 2 * 10^18)
  int64_t carry = 0;
  if (a >= kAttoPerSecond) {
    a -= kAttoPerSecond;
    carry = 1;
  } else if (a < 0) {
    a += kAttoPerSecond;
    carry = -1;
  }
  // The whole sum at once: only the result has to fit.
  const i128 s = i128{t.sec} + sec + carry;
  if (s < INT64_MIN || s > INT64_MAX) return SATTIME_ERANGE;
  *out = {static_cast<int64_t>(s), a};
  return SATTIME_OK;
}

SATTIME_API int sattime_diff(sattime_instant a, sattime_instant b, int64_t* sec, int64_t* asec) {
  if (sec == nullptr || asec == nullptr) return SATTIME_ESIZE;
  if (a.asec < 0 || a.asec >= kAttoPerSecond || b.asec < 0 || b.asec >= kAttoPerSecond) {
    return SATTIME_EARG;
  }
  int64_t as = a.asec - b.asec;
  const int64_t borrow = as < 0 ? 1 : 0;
  if (borrow != 0) as += kAttoPerSecond;
  // The whole difference at once: only the result has to fit.
  const i128 s = i128{a.sec} - b.sec - borrow;
  if (s < INT64_MIN || s > INT64_MAX) return SATTIME_ERANGE;
  *sec = static_cast<int64_t>(s);
  *asec = as;
  return SATTIME_OK;
}
