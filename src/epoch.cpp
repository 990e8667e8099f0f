// Counts since an epoch: the named epochs, and counts of a rational tick to
// instants and back. Every conversion is integer arithmetic, 128-bit where a
// product needs it and four 64-bit words where a count times its tick in
// attoseconds does not fit 128 bits. One plan per epoch (checked once, tick
// reduced, its fast form chosen) serves the scalar calls and the _n loops.
#include <cmath>
#include <cstring>

#include "bulk.hpp"
#include "instant.hpp"

using namespace sattime::detail;

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr uint64_t u64(int64_t v) noexcept { return static_cast<uint64_t>(v); }

// ---- The named epochs.

// TAI58 seconds of 1970-01-01T00:00:00 TAI (PTP's origin).
constexpr int64_t kTai58At1970 = int64_t{kDays1958To1970} * kSecondsPerDay;
// 2000-01-01T12:00:00 TT, J2000: its TAI reading is 32.184 s earlier.
constexpr int64_t kTtAtJ2000 =
    (days_from_civil(2000, 1, 1) + kDays1958To1970) * kSecondsPerDay + kSecondsPerDay / 2;
constexpr sattime_instant kJ2000 = {kTtAtJ2000 - kTtOffset.sec - 1,
                                    kAttoPerSecond - kTtOffset.asec};
static_assert(kJ2000.sec == 1325419167 && kJ2000.asec == 816'000'000'000'000'000);
// Unix seconds of the POSIX origins: NTP era 0, MJD 0, JD 0 (noon of
// -4713-11-24, proleptic Gregorian) and CDF's EPOCH 0000-01-01.
constexpr int64_t kUnixAtNtp = days_from_civil(1900, 1, 1) * kSecondsPerDay;
static_assert(kUnixAtNtp == -2208988800);
constexpr int64_t kUnixAtMjd0 = days_from_civil(1858, 11, 17) * kSecondsPerDay;
static_assert(kUnixAtMjd0 == -40587 * kSecondsPerDay);
constexpr int64_t kUnixAtJd0 = days_from_civil(-4713, 11, 24) * kSecondsPerDay + kSecondsPerDay / 2;
static_assert(kUnixAtJd0 == -210866760000);
constexpr int64_t kUnixAtYear0 = days_from_civil(0, 1, 1) * kSecondsPerDay;
static_assert(kUnixAtYear0 == -62167219200);

constexpr int64_t kNano = 1'000'000'000;

struct NamedEpoch {
  const char* name;
  sattime_epoch epoch;
};
constexpr NamedEpoch kNamedEpochs[] = {
    {"unix", {SATTIME_POSIX, {0, 0}, 1, 1}},
    {"ptp", {SATTIME_TAI, {kTai58At1970, 0}, 1, 1}},
    {"ntp", {SATTIME_POSIX, {kUnixAtNtp, 0}, 1, 1}},
    {"gps", {SATTIME_GPS, {kGpsEpochTai58, 0}, 1, 1}},
    {"gst", {SATTIME_GST, {kGstEpochTai58, 0}, 1, 1}},
    {"bdt", {SATTIME_BDT, {kBdtEpochTai58, 0}, 1, 1}},
    {"tai58", {SATTIME_TAI, {0, 0}, 1, 1}},
    {"tai93", {SATTIME_UTC, {kTai58At1993, 0}, 1, 1}},
    {"j2000", {SATTIME_TT, kJ2000, 1, 1}},
    {"tt2000", {SATTIME_TT, kJ2000, 1, kNano}},
    {"mjd", {SATTIME_POSIX, {kUnixAtMjd0, 0}, kSecondsPerDay, 1}},
    {"jd", {SATTIME_POSIX, {kUnixAtJd0, 0}, kSecondsPerDay, 1}},
    {"cdf_epoch", {SATTIME_POSIX, {kUnixAtYear0, 0}, 1, 1000}},
};

// ---- The plan of an epoch.

// The scales whose counts are elapsed SI seconds: all but POSIX.
constexpr bool elapsed_scale(int scale) noexcept {
  return scale == SATTIME_TAI || scale == SATTIME_UTC || scale == SATTIME_GPS ||
         scale == SATTIME_TT || (scale >= SATTIME_GST && scale <= SATTIME_IRNSST);
}

enum class Tick {
  kWhole,  // den 1: num whole seconds
  kPart,   // num 1 and den divides 10^18: 1/den s, part_asec attoseconds
  kOther,  // any other ratio: the four-word path
};

struct Plan {
  bool posix;
  sattime_instant origin;  // POSIX: Unix seconds and attoseconds
  int64_t num, den;        // the tick in lowest terms
  Tick tick;
  int64_t part_asec;      // kPart: attoseconds per tick
  const UtcSteps* steps;  // POSIX only
};

constexpr int64_t gcd(int64_t a, int64_t b) noexcept {
  while (b != 0) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Checks *e and fills *p, loading the leap table for a POSIX epoch.
int make_plan(const sattime_epoch* e, Plan* p) noexcept {
  if (e == nullptr || e->unit_num <= 0 || e->unit_den <= 0 ||
      u64(e->origin.asec) >= u64(kAttoPerSecond) || e->origin.sec <= -kMaxAbsInstantSec ||
      e->origin.sec >= kMaxAbsInstantSec) {
    return SATTIME_EARG;
  }
  const bool posix = e->scale == SATTIME_POSIX;
  if (!posix && !elapsed_scale(e->scale)) return SATTIME_EARG;
  const int64_t g = gcd(e->unit_num, e->unit_den);
  p->posix = posix;
  p->origin = e->origin;
  p->num = e->unit_num / g;
  p->den = e->unit_den / g;
  p->part_asec = 0;
  if (p->den == 1) {
    p->tick = Tick::kWhole;
  } else if (p->num == 1 && kAttoPerSecond % p->den == 0) {
    p->tick = Tick::kPart;
    p->part_asec = kAttoPerSecond / p->den;
  } else {
    p->tick = Tick::kOther;
  }
  p->steps = nullptr;
  if (posix) return utc_steps(&p->steps);
  return SATTIME_OK;
}

// ---- Ticks to seconds.

// A 256-bit unsigned number in four 64-bit words, least significant first.
struct Wide {
  uint64_t w[4];
};

// v * 10^18, v < 2^128.
Wide times_atto(u128 v) noexcept {
  const u128 lo = static_cast<u128>(static_cast<uint64_t>(v)) * u64(kAttoPerSecond);
  const u128 hi = static_cast<u128>(static_cast<uint64_t>(v >> 64)) * u64(kAttoPerSecond);
  const u128 mid = (lo >> 64) + static_cast<uint64_t>(hi);
  const u128 top = (hi >> 64) + (mid >> 64);
  return {{static_cast<uint64_t>(lo), static_cast<uint64_t>(mid), static_cast<uint64_t>(top),
           static_cast<uint64_t>(top >> 64)}};
}

// x / d in place, giving the remainder; d > 0.
uint64_t divide(Wide* x, uint64_t d) noexcept {
  u128 rem = 0;
  for (int i = 3; i >= 0; --i) {
    const u128 cur = (rem << 64) | x->w[i];
    x->w[i] = static_cast<uint64_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<uint64_t>(rem);
}

bool wide_bit(const Wide& x, int k) noexcept {
  return k < 256 && ((x.w[k / 64] >> (k % 64)) & 1) != 0;
}
// Any bit below bit k set.
bool wide_any_below(const Wide& x, int k) noexcept {
  for (int i = 0; i < 4 && k > 0; ++i, k -= 64) {
    const uint64_t mask = k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
    if ((x.w[i] & mask) != 0) return true;
  }
  return false;
}
// Bits k and up as a number, false when it is 2^120 or more.
bool wide_shifted(const Wide& x, int k, u128* out) noexcept {
  if (k >= 256) {
    *out = 0;
    return true;
  }
  uint64_t r[4] = {0, 0, 0, 0};
  const int words = k / 64, bits = k % 64;
  for (int i = 0; i + words < 4; ++i) {
    r[i] = x.w[i + words] >> bits;
    if (bits != 0 && i + words + 1 < 4) r[i] |= x.w[i + words + 1] << (64 - bits);
  }
  if (r[2] != 0 || r[3] != 0 || (r[1] >> 56) != 0) return false;
  *out = (static_cast<u128>(r[1]) << 64) | r[0];
  return true;
}

enum class Round { kCeil, kNearest };

// Whole seconds (floor) and attoseconds of m * 2^-shift ticks, m = +-mag
// (mag < 2^64): mag * num * 10^18 / (den * 2^shift) attoseconds rounded by
// `round` (toward +inf, or to nearest with ties to even). False when the
// result is 2^120 attoseconds or more.
bool ticks_general(bool negative, uint64_t mag, int shift, const Plan& p, int64_t* sec,
                   int64_t* asec, Round round) noexcept {
  Wide x = times_atto(static_cast<u128>(mag) * u64(p.num));
  const bool inexact_div = divide(&x, u64(p.den)) != 0;
  u128 q = 0;
  if (!wide_shifted(x, shift, &q)) return false;
  const bool half = shift > 0 && wide_bit(x, shift - 1);
  const bool below = inexact_div || (shift > 1 && wide_any_below(x, shift - 1));
  bool up = false;
  if (round == Round::kNearest) {
    up = half && (below || (q & 1) != 0);
  } else {
    up = !negative && (half || below);
  }
  q += up;
  if ((q >> 120) != 0) return false;
  const i128 total = negative ? -static_cast<i128>(q) : static_cast<i128>(q);
  i128 s = total / kAttoPerSecond;
  i128 a = total % kAttoPerSecond;
  if (a < 0) {
    a += kAttoPerSecond;
    --s;
  }
  // |s| < 2^61: the caller's range checks follow.
  *sec = static_cast<int64_t>(s);
  *asec = static_cast<int64_t>(a);
  return true;
}

// count ticks as whole seconds (floor) and attoseconds; false out of range.
inline bool ticks(int64_t count, const Plan& p, int64_t* sec, int64_t* asec) noexcept {
  switch (p.tick) {
    case Tick::kWhole:
      *asec = 0;
      return !__builtin_mul_overflow(count, p.num, sec);
    case Tick::kPart: {
      const int64_t s = floor_div(count, p.den);
      *sec = s;
      *asec = floor_mod(count, p.den) * p.part_asec;
      return true;
    }
    case Tick::kOther:
      break;
  }
  const bool negative = count < 0;
  const uint64_t mag = negative ? 0 - u64(count) : u64(count);
  return ticks_general(negative, mag, 0, p, sec, asec, Round::kCeil);
}

// origin + (sec, asec) as the instant of the epoch; SATTIME_ERANGE outside
// the instant range or, for POSIX, before 1972.
inline int place(const Plan& p, UtcCursor* utc, int64_t sec, int64_t asec,
                 sattime_instant* out) noexcept {
  int64_t a = p.origin.asec + asec;
  int64_t s = 0;
  if (__builtin_add_overflow(p.origin.sec, sec, &s)) return SATTIME_ERANGE;
  if (a >= kAttoPerSecond) {
    a -= kAttoPerSecond;
    ++s;  // s < 2^62 here or the range check below fails anyway
  }
  if (s <= -kMaxAbsInstantSec || s >= kMaxAbsInstantSec) return SATTIME_ERANGE;
  if (!p.posix) {
    *out = {s, a};
    return SATTIME_OK;
  }
  const int64_t day = floor_div(s, kSecondsPerDay);
  int64_t tai58 = 0;
  if (!utc->to_tai58(day, s - day * kSecondsPerDay, &tai58)) return SATTIME_ERANGE;
  *out = {tai58, a};
  return SATTIME_OK;
}

inline int from_count(const Plan& p, UtcCursor* utc, int64_t count, sattime_instant* out) noexcept {
  int64_t sec = 0, asec = 0;
  if (!ticks(count, p, &sec, &asec)) return SATTIME_ERANGE;
  return place(p, utc, sec, asec, out);
}

// Counts of magnitude 2^63 and more are out of every int64 count's range.
constexpr double kMaxAbsCount = 0x1p63;

int from_countf(const Plan& p, UtcCursor* utc, double count, sattime_instant* out) noexcept {
  if (!(std::fabs(count) < kMaxAbsCount)) return SATTIME_ERANGE;
  if (count == 0.0) return place(p, utc, 0, 0, out);
  int ex = 0;
  const double m = std::frexp(std::fabs(count), &ex);  // |count| = m * 2^ex, 0.5 <= m < 1
  auto mag = static_cast<uint64_t>(std::ldexp(m, 53));
  int shift = 53 - ex;
  if (shift < 0) {
    mag <<= -shift;  // |count| < 2^63: fits
    shift = 0;
  }
  int64_t sec = 0, asec = 0;
  if (!ticks_general(count < 0, mag, shift, p, &sec, &asec, Round::kNearest)) {
    return SATTIME_ERANGE;
  }
  return place(p, utc, sec, asec, out);
}

// ---- Seconds to ticks.

// t - origin as whole seconds (any sign) and attoseconds 0..10^18-1, t
// read as Unix time for POSIX (an inserted second as the 23:59:59 before it).
inline int since_origin(const Plan& p, UtcCursor* utc, sattime_instant t, int64_t* sec,
                        int64_t* asec) noexcept {
  if (u64(t.asec) >= u64(kAttoPerSecond)) return SATTIME_EARG;
  if (!instant_in_range(t)) return SATTIME_ERANGE;
  int64_t s = t.sec;
  if (p.posix) {
    int64_t day = 0, sod = 0;
    if (!utc->to_utc(t.sec, &day, &sod)) return SATTIME_ERANGE;
    s = day * kSecondsPerDay + (sod < kSecondsPerDay ? sod : kSecondsPerDay - 1);
  }
  s -= p.origin.sec;  // both within 2^49
  int64_t a = t.asec - p.origin.asec;
  if (a < 0) {
    a += kAttoPerSecond;
    --s;
  }
  *sec = s;
  *asec = a;
  return SATTIME_OK;
}

// The exact count (sec + asec / 10^18) * den / num as whole ticks (floor)
// and the fraction frac_num / (num * 10^18) of a tick. With S = sec * den =
// q1 num + r1 and asec * den = xq 10^18 + xr, the count is q1 + (r1 + xq +
// xr / 10^18) / num, and r1 + xq = q2 num + r2.
struct Ticks {
  i128 whole;
  u128 frac_num;
};
Ticks ticks_of(const Plan& p, int64_t sec, int64_t asec) noexcept {
  const i128 sd = static_cast<i128>(sec) * p.den;
  i128 q1 = sd / p.num;
  i128 r1 = sd % p.num;
  if (r1 < 0) {
    r1 += p.num;
    --q1;
  }
  const u128 x = static_cast<u128>(asec) * u64(p.den);
  const u128 xq = x / u64(kAttoPerSecond);
  const u128 xr = x % u64(kAttoPerSecond);
  const u128 r = static_cast<u128>(r1) + xq;
  const u128 q2 = r / u64(p.num);
  const u128 r2 = r % u64(p.num);
  return {q1 + static_cast<i128>(q2), r2 * u64(kAttoPerSecond) + xr};
}

inline int to_count(const Plan& p, UtcCursor* utc, sattime_instant t, int64_t* count) noexcept {
  int64_t sec = 0, asec = 0;
  const int status = since_origin(p, utc, t, &sec, &asec);
  if (status != SATTIME_OK) return status;
  int64_t c = 0;
  switch (p.tick) {
    case Tick::kWhole:
      c = floor_div(sec, p.num);  // the attoseconds never reach the next tick
      break;
    case Tick::kPart: {
      // In 128 bits: the product alone may pass INT64_MIN when the sum does not.
      const i128 whole = static_cast<i128>(sec) * p.den + asec / p.part_asec;
      if (whole < INT64_MIN || whole > INT64_MAX) return SATTIME_ERANGE;
      c = static_cast<int64_t>(whole);
      break;
    }
    case Tick::kOther: {
      const i128 whole = ticks_of(p, sec, asec).whole;
      if (whole < INT64_MIN || whole > INT64_MAX) return SATTIME_ERANGE;
      c = static_cast<int64_t>(whole);
      break;
    }
  }
  *count = c;
  return SATTIME_OK;
}

int bit_length(u128 v) noexcept {
  const auto hi = static_cast<uint64_t>(v >> 64);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  const auto lo = static_cast<uint64_t>(v);
  return lo != 0 ? 64 - __builtin_clzll(lo) : 0;
}

// The nearest double (ties to even) to whole + n / d, 0 <= n < d < 2^124,
// |whole| < 2^120: 54 bits taken from the whole part and then the fraction
// by long division, the rest kept as a sticky bit, then rounded to 53.
double nearest_double_of(i128 whole, u128 n, u128 d) noexcept {
  const bool negative = whole < 0;
  u128 mag = 0;
  if (negative) {
    mag = static_cast<u128>(-(whole + (n != 0 ? 1 : 0)));
    if (n != 0) n = d - n;
  } else {
    mag = static_cast<u128>(whole);
  }
  if (mag == 0 && n == 0) return 0.0;
  const int bits = bit_length(mag);
  u128 cand = 0;
  int exp = 0;
  bool sticky = false;
  if (bits >= 55) {
    exp = bits - 54;
    cand = mag >> exp;
    sticky = (mag & ((u128{1} << exp) - 1)) != 0 || n != 0;
  } else {
    cand = mag;
    while (cand < (u128{1} << 53)) {
      n <<= 1;
      cand <<= 1;
      if (n >= d) {
        n -= d;
        cand |= 1;
      }
      --exp;
    }
    sticky = n != 0;
  }
  auto m = static_cast<uint64_t>(cand >> 1);
  if ((cand & 1) != 0 && (sticky || (m & 1) != 0)) ++m;
  const double v = std::ldexp(static_cast<double>(m), exp + 1);
  return negative ? -v : v;
}

int to_countf(const Plan& p, UtcCursor* utc, sattime_instant t, double* count) noexcept {
  int64_t sec = 0, asec = 0;
  const int status = since_origin(p, utc, t, &sec, &asec);
  if (status != SATTIME_OK) return status;
  const Ticks k = ticks_of(p, sec, asec);
  *count = nearest_double_of(k.whole, k.frac_num, static_cast<u128>(p.num) * u64(kAttoPerSecond));
  return SATTIME_OK;
}

// to_countf, with NaN for a count that fails (the bulk form's fill).
int to_countf_or_nan(const Plan& p, UtcCursor* utc, sattime_instant t, double* count) noexcept {
  const int s = to_countf(p, utc, t, count);
  if (s != SATTIME_OK) *count = NAN;
  return s;
}

// The plan once, then each element with its status (the bulk driver), on
// one UTC cursor for a POSIX epoch.
template <auto fn, typename In, typename Out>
int each(size_t n, const sattime_epoch* e, const In* in, Out* out, int* status) noexcept {
  if (n == 0) return SATTIME_OK;
  Plan p{};
  const int made = make_plan(e, &p);
  if (made != SATTIME_OK) return made;
  if (in == nullptr || out == nullptr) return SATTIME_ESIZE;
  if (p.posix) {
    UtcCursor utc(*p.steps);
    return each_with_status(n, status, [&](size_t i) { return fn(p, &utc, in[i], &out[i]); });
  }
  return each_with_status(n, status, [&](size_t i) { return fn(p, nullptr, in[i], &out[i]); });
}

// One value: the plan, and a cursor of its own for a POSIX epoch.
template <auto fn, typename In, typename Out>
int one(const sattime_epoch* e, In in, Out* out) noexcept {
  Plan p{};
  const int made = make_plan(e, &p);
  if (made != SATTIME_OK) return made;
  if (out == nullptr) return SATTIME_ESIZE;
  if (p.posix) {
    UtcCursor utc(*p.steps);
    return fn(p, &utc, in, out);
  }
  return fn(p, nullptr, in, out);
}

}  // namespace

SATTIME_API int sattime_epoch_named(const char* name, sattime_epoch* out) {
  if (name == nullptr) return SATTIME_EARG;
  if (out == nullptr) return SATTIME_ESIZE;
  for (const NamedEpoch& n : kNamedEpochs) {
    if (std::strcmp(n.name, name) == 0) {
      *out = n.epoch;
      return SATTIME_OK;
    }
  }
  return SATTIME_EARG;
}

SATTIME_API int sattime_from_count(const sattime_epoch* e, int64_t count, sattime_instant* out) {
  return one<from_count>(e, count, out);
}

SATTIME_API int sattime_from_countf(const sattime_epoch* e, double count, sattime_instant* out) {
  return one<from_countf>(e, count, out);
}

SATTIME_API int sattime_to_count(const sattime_epoch* e, sattime_instant t, int64_t* count) {
  return one<to_count>(e, t, count);
}

SATTIME_API int sattime_to_countf(const sattime_epoch* e, sattime_instant t, double* count) {
  return one<to_countf>(e, t, count);
}

SATTIME_API int sattime_from_count_n(size_t n, const sattime_epoch* e, const int64_t* count,
                                     sattime_instant* out, int* status) {
  return each<from_count>(n, e, count, out, status);
}

SATTIME_API int sattime_from_countf_n(size_t n, const sattime_epoch* e, const double* count,
                                      sattime_instant* out, int* status) {
  return each<from_countf>(n, e, count, out, status);
}

SATTIME_API int sattime_to_count_n(size_t n, const sattime_epoch* e, const sattime_instant* t,
                                   int64_t* count, int* status) {
  return each<to_count>(n, e, t, count, status);
}

SATTIME_API int sattime_to_countf_n(size_t n, const sattime_epoch* e, const sattime_instant* t,
                                    double* count, int* status) {
  return each<to_countf_or_nan>(n, e, t, count, status);
}
