// Unix seconds to UTC calendar parts, and day of year to month and day.
#include <cmath>
#include <cstring>

#include "civil.hpp"
#include "lanes.hpp"

using namespace sattime::detail;

namespace {

// Beyond 2^40 seconds either way of 1970 every year lies outside int16, so
// such times take the fill values without a breakdown; inside it the whole
// second lies in the core's fast range.
constexpr double kYearSecondsLimit = 0x1p40;
static_assert(days_from_civil(32768, 1, 1) * kSecondsPerDay < kYearSecondsLimit);
static_assert(days_from_civil(-32768, 1, 1) * kSecondsPerDay > -kYearSecondsLimit);
static_assert(kYearSecondsLimit < kFastSecondsLimit);

// Unix seconds -> UTC fields, the whole second truncated toward zero and
// `frac` the signed remainder (t - trunc(t), equal to fmod(t, 1.0)). False
// where unix2yds and friends write fill values: the fill value, NaN, +-inf,
// a year outside int16.
struct UnixFields {
  ShiftedDate date;  // year still shifted by kShiftYears
  int16_t year;
  uint32_t sod;
  double frac;
};
inline bool unix_fields(double t, UnixFields* out) noexcept {
  if (t == kFill || !(std::fabs(t) < kYearSecondsLimit)) return false;
  const int64_t whole = static_cast<int64_t>(t);
  const ShiftedDay s = shifted_day(whole);
  out->date = march_from_days(s.day);
  const int64_t year = static_cast<int64_t>(out->date.year) - kShiftYears;
  if (year < INT16_MIN || year > INT16_MAX) return false;
  out->year = static_cast<int16_t>(year);
  out->sod = s.sod;
  out->frac = t - static_cast<double>(whole);  // exact below 2^53
  return true;
}

// Seconds of day as the classic code sums them: the fraction, then the hour
// and minute products and the second, in doubles. Those three add up to the
// second of the day exactly, so the sum is the fraction plus that second.
inline double seconds_of_day(const UnixFields& f) noexcept {
  return f.frac + static_cast<double>(f.sod);
}

inline void yds_of(double t, int16_t* year, int16_t* day, double* secs) noexcept {
  UnixFields f;
  if (!unix_fields(t, &f)) {
    *year = kFill16;
    *day = kFill16;
    *secs = kFill;
    return;
  }
  *year = f.year;
  *day = static_cast<int16_t>(f.date.yday);
  *secs = seconds_of_day(f);
}

// The bulk form's core, four values at once in vector lanes (SSE2 on x86-64), for values with
// |t| < kLaneLimit (every year fits 16 bits) that are not the fill value. It
// gives yds_of's results to the bit:
// - Days and seconds of |t| first: q = |t| / 86400 rounded, its truncation
//   d, and r = |t| - 86400 d, exact (r and |t| lie within a factor two of
//   each other, or d = 0); one step moves r into [0, 86400) where the
//   rounding of q put it one day off. w = trunc(r) and frac = r - w, exact.
// - With t's sign put back on d, w and frac, trunc(t) = 86400 d + w; a
//   negative w borrows a day (86400 + w seconds).
// - The seconds of day are frac + sod, the sum seconds_of_day makes, for its
//   hour and minute products add up to sod exactly.
// - The day count takes march_from_days's steps in 32-bit lanes.
constexpr double kLaneLimit = 0x1p39;  // about 17,400 years either way of 1970
static_assert(kLaneLimit / kSecondsPerDay / 365.2425 + 1970 < INT16_MAX);
static_assert(kLaneLimit / kSecondsPerDay + kShiftDays < UINT32_MAX / 4);
constexpr size_t kWidth = 4;
using D2 = Lanes;
using M2 = LaneMask;
using I2 = int32_t __attribute__((vector_size(2 * sizeof(int32_t))));
using I4 = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
using U4 = uint32_t __attribute__((vector_size(4 * sizeof(uint32_t))));
using S4 = int16_t __attribute__((vector_size(4 * sizeof(int16_t))));

// Doubles as bits in both lanes, for masking: mask & k is the double where
// the mask is set and +0.0 elsewhere.
constexpr int64_t kOneBits = __builtin_bit_cast(int64_t, 1.0);
constexpr int64_t kDayBits = __builtin_bit_cast(int64_t, static_cast<double>(kSecondsPerDay));
constexpr int64_t kSignBit = __builtin_bit_cast(int64_t, -0.0);

inline D2 masked(M2 mask, M2 bits) noexcept { return __builtin_bit_cast(D2, mask & bits); }

// Days since 1970 (whole, as doubles) and seconds of day of two times.
inline void split_days(D2 v, D2* days, D2* secs) noexcept {
  constexpr double kDay = static_cast<double>(kSecondsPerDay);
  constexpr D2 kDays = {kDay, kDay};
  constexpr D2 kZero = {};
  constexpr M2 kOnes = {kOneBits, kOneBits};
  constexpr M2 kDaysBits = {kDayBits, kDayBits};
  constexpr M2 kSign = {kSignBit, kSignBit};
  const M2 neg = v < kZero;
  const D2 a = __builtin_bit_cast(D2, __builtin_bit_cast(M2, v) & ~kSign);
  const D2 d0 = __builtin_convertvector(__builtin_convertvector(a * (1.0 / kDay), I2), D2);
  const D2 r0 = a - d0 * kDays;
  const M2 low = r0 < kZero;
  const M2 high = r0 >= kDays;
  const D2 d = d0 + masked(high, kOnes) - masked(low, kOnes);
  const D2 r = r0 + masked(low, kDaysBits) - masked(high, kDaysBits);
  const D2 w = __builtin_convertvector(__builtin_convertvector(r, I2), D2);
  // Signed again: the whole second is 86400 ds + ws, then floored.
  const M2 sign = neg & kSign;
  const D2 ds = __builtin_bit_cast(D2, __builtin_bit_cast(M2, d) ^ sign);
  const D2 ws = __builtin_bit_cast(D2, __builtin_bit_cast(M2, w) ^ sign);
  const D2 fs = __builtin_bit_cast(D2, __builtin_bit_cast(M2, r - w) ^ sign);
  const M2 under = ws < kZero;
  *days = ds - masked(under, kOnes);
  *secs = fs + (ws + masked(under, kDaysBits));  // -0.0 + +0.0 is +0.0, as sod is
}

// The lane form of the calendar core agrees with its scalar form on every
// day of an era, in eighths (each within the compilers' constexpr limits).
constexpr uint32_t kEighthEra = (kDaysPerEra + 7) / 8;
static_assert(march_date_agrees(kShiftDays + 0 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 1 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 2 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 3 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 4 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 5 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 6 * kEighthEra, kEighthEra));
static_assert(march_date_agrees(kShiftDays + 7 * kEighthEra, kEighthEra));

inline void yds_lanes(const double* t, int16_t* year, int16_t* day, double* secs) noexcept {
  D2 v[2], days[2], s[2];
  std::memcpy(v, t, sizeof v);
  split_days(v[0], &days[0], &s[0]);
  split_days(v[1], &days[1], &s[1]);
  std::memcpy(secs, s, sizeof s);

  const I4 di = __builtin_shufflevector(__builtin_convertvector(days[0], I2),
                                        __builtin_convertvector(days[1], I2), 0, 1, 2, 3);
  const U4 z = __builtin_convertvector(di + static_cast<int32_t>(kShiftDays), U4);
  const MarchDate<U4> d = march_date(z);
  const I4 y = __builtin_convertvector(d.year, I4) - static_cast<int32_t>(kShiftYears);
  const I4 yd = __builtin_convertvector(d.yday, I4);
  const S4 y16 = __builtin_convertvector(y, S4);
  const S4 yd16 = __builtin_convertvector(yd, S4);
  std::memcpy(year, &y16, sizeof y16);
  std::memcpy(day, &yd16, sizeof yd16);
}

// The UTC day of a converted value, for runs of sorted times: start is its
// first second. trunc(t) lies in that day when start <= t < start + 86400
// for a day after 1970-01-01, and when start - 1 < t <= start + 86399 for a
// day before 1969-12-31 (trunc rounds negative times up). Such a t takes
// the day's year and day, and its seconds of day are t - start: frac + sod
// is exactly t - start, so the two single roundings agree, and t - start is
// +0.0 where it is zero. Two days start no run: 1970-01-01, whose times
// from -1 to -0.0 the scalar path gives +-0.0 seconds, and 1969-12-31,
// which holds the fill value.
struct DayRun {
  double start = 0.0;
  double lo = 0.0, hi = 0.0;  // the bounds on t above
  bool after_1970 = false;
  bool valid = false;
  int16_t year = 0;
  int16_t day = 0;
};

// True when every value of the block lies inside the run's day (false for
// NaN). The block's ends first: a block of random times leaves at once.
inline bool all_in_day(const double* t, size_t n, const DayRun& run) noexcept {
  const Lanes lo = {run.lo, run.lo};
  const Lanes hi = {run.hi, run.hi};
  const Lanes ends = {t[0], t[n - 1]};
  LaneMask ok = run.after_1970 ? (ends >= lo) & (ends < hi) : (ends > lo) & (ends <= hi);
  if ((ok[0] & ok[1]) == 0) return false;
  for (size_t j = 0; j + 2 <= n; j += 2) {
    Lanes v;
    std::memcpy(&v, t + j, sizeof v);
    ok &= run.after_1970 ? (v >= lo) & (v < hi) : (v > lo) & (v <= hi);
  }
  return (ok[0] & ok[1]) != 0;
}

// The day of a value converted by the lane core or yds_of as the next
// blocks' run.
inline void start_run(double t, int16_t year, int16_t day, DayRun* run) noexcept {
  run->valid = false;
  if (!(std::fabs(t) < kLaneLimit)) return;
  const int64_t whole = static_cast<int64_t>(t);
  const int64_t start = whole - floor_mod(whole, kSecondsPerDay);
  constexpr int64_t kFillDay = -kSecondsPerDay;
  static_assert(kFill >= kFillDay && kFill < 0);
  if (start == 0 || start == kFillDay) return;
  const double d = static_cast<double>(kSecondsPerDay);
  run->start = static_cast<double>(start);
  run->after_1970 = start > 0;
  run->lo = start > 0 ? run->start : run->start - 1.0;
  run->hi = start > 0 ? run->start + d : run->start + (d - 1.0);
  run->valid = true;
  run->year = year;
  run->day = day;
}

// Blocks inside the day of the block before take its year and day; other
// blocks whose every value takes the lane core run without a branch per
// value; any other block, and the last values, value by value.
void yds_blocks(size_t n, const double* t, int16_t* year, int16_t* day, double* secs) noexcept {
  constexpr size_t kBlock = 16;
  size_t i = 0;
  DayRun run;
  for (; i + kBlock <= n; i += kBlock) {
    if (run.valid && all_in_day(t + i, kBlock, run)) {
      for (size_t j = 0; j < kBlock; ++j) {
        year[i + j] = run.year;
        day[i + j] = run.day;
        secs[i + j] = t[i + j] - run.start;
      }
      continue;
    }
    if (all_within(t + i, kBlock, kLaneLimit, kFill)) {
      for (size_t j = 0; j < kBlock; j += kWidth)
        yds_lanes(t + i + j, year + i + j, day + i + j, secs + i + j);
    } else {
      for (size_t j = 0; j < kBlock; ++j) yds_of(t[i + j], &year[i + j], &day[i + j], &secs[i + j]);
    }
    const size_t last = i + kBlock - 1;
    start_run(t[last], year[last], day[last], &run);
  }
  for (; i < n; ++i) yds_of(t[i], &year[i], &day[i], &secs[i]);
}

}  // namespace

extern "C" {

SATTIME_API void unix2yds(double t, int16_t* year, int16_t* day, double* secs) {
  yds_of(t, year, day, secs);
}

SATTIME_API void unix2ymds(double t, int16_t* year, int16_t* month, int16_t* day, double* secs) {
  UnixFields f;
  if (!unix_fields(t, &f)) {
    *year = *month = *day = kFill16;
    *secs = kFill;
    return;
  }
  *year = f.year;
  *month = static_cast<int16_t>(f.date.month);
  *day = static_cast<int16_t>(f.date.day);
  *secs = seconds_of_day(f);
}

SATTIME_API void unix2ymdhms(double t, int16_t* year, int16_t* month, int16_t* day, int16_t* hour,
                             int16_t* minute, double* secs) {
  UnixFields f;
  if (!unix_fields(t, &f)) {
    *year = *month = *day = *hour = *minute = kFill16;
    *secs = kFill;
    return;
  }
  BrokenDownTime clock{};
  clock_fields(f.sod, &clock);
  *year = f.year;
  *month = static_cast<int16_t>(f.date.month);
  *day = static_cast<int16_t>(f.date.day);
  *hour = static_cast<int16_t>(clock.hour);
  *minute = static_cast<int16_t>(clock.minute);
  *secs = f.frac + clock.second;
}

SATTIME_API void yd2md(int16_t year, int16_t doy, int16_t* month, int16_t* day) {
  // The same road as yds2unix then unix2ymds, without the round trip through
  // a double: the whole-day count is exact either way. A day of the year
  // itself takes January and February directly and the other months from
  // their day of the March year.
  const int32_t leap = is_leap_year(year) ? 1 : 0;
  const int32_t d0 = doy - 1;  // 0 = January 1
  if (d0 >= 0 && d0 < 365 + leap) {
    const int32_t march_day = d0 - 59 - leap;
    if (march_day >= 0) {
      const MarchMonthDay md = march_month_day(static_cast<uint32_t>(march_day));
      *month = static_cast<int16_t>(md.month);
      *day = static_cast<int16_t>(md.day);
    } else {
      *month = static_cast<int16_t>(d0 < 31 ? 1 : 2);
      *day = static_cast<int16_t>(d0 < 31 ? d0 + 1 : d0 - 30);
    }
    return;
  }
  // Other days roll into the neighbouring years; 16-bit fields keep both
  // steps inside their fast ranges.
  const int32_t days = days_from_yd16(year, doy);
  const ShiftedDate md = march_from_days(static_cast<uint32_t>(days) + kShiftDays);
  const int64_t y = static_cast<int64_t>(md.year) - kShiftYears;
  if (y < INT16_MIN || y > INT16_MAX) {
    *month = *day = kFill16;
    return;
  }
  *month = static_cast<int16_t>(md.month);
  *day = static_cast<int16_t>(md.day);
}

SATTIME_API void unix2yds_n(size_t n, const double* t, int16_t* year, int16_t* day, double* secs) {
  yds_blocks(n, t, year, day, secs);
}

SATTIME_API void unix2ymds_n(size_t n, const double* t, int16_t* year, int16_t* month, int16_t* day,
                             double* secs) {
  for (size_t i = 0; i < n; ++i) unix2ymds(t[i], &year[i], &month[i], &day[i], &secs[i]);
}

SATTIME_API void unix2ymdhms_n(size_t n, const double* t, int16_t* year, int16_t* month,
                               int16_t* day, int16_t* hour, int16_t* minute, double* secs) {
  for (size_t i = 0; i < n; ++i) {
    unix2ymdhms(t[i], &year[i], &month[i], &day[i], &hour[i], &minute[i], &secs[i]);
  }
}

SATTIME_API void yd2md_n(size_t n, const int16_t* year, const int16_t* doy, int16_t* month,
                         int16_t* day) {
  for (size_t i = 0; i < n; ++i) yd2md(year[i], doy[i], &month[i], &day[i]);
}

}  // extern "C"
