// Exact seconds: whole seconds plus attoseconds (0 <= asec < 10^18), as the
// exact instants and the CCSDS codes carry them, and the one way such a value
// becomes a double: the nearest one, ties to even.
#ifndef SATTIME_SECONDS_HPP
#define SATTIME_SECONDS_HPP

#include <cmath>
#include <cstdint>

#include "sattime.h"

namespace sattime::detail {

inline constexpr int64_t kAttoPerSecond = 1'000'000'000'000'000'000;
inline constexpr int64_t kAttoPerMilli = kAttoPerSecond / 1000;

// Nearest double to whole + asec / 10^18 (0 <= asec < 10^18, |whole| < 2^64),
// ties to even: the quotient of the exact attosecond count by 10^18, scaled
// so that it has 53 bits, with the remainder deciding the last bit. Any value;
// nearest_double below takes the common ones faster.
[[gnu::noinline]] inline double nearest_double_wide(__int128 whole, int64_t asec) noexcept {
  using u128 = unsigned __int128;
  const __int128 n = whole * kAttoPerSecond + asec;
  if (n == 0) return 0.0;
  const bool negative = n < 0;
  const u128 a = negative ? -static_cast<u128>(n) : static_cast<u128>(n);
  const auto hi = static_cast<uint64_t>(a >> 64);
  const int bits =
      hi != 0 ? 128 - __builtin_clzll(hi) : 64 - __builtin_clzll(static_cast<uint64_t>(a));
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

// 2^e as a double, for -1022 <= e <= 1023.
constexpr double power_of_two(int e) noexcept {
  return __builtin_bit_cast(double, static_cast<uint64_t>(1023 + e) << 52);
}

// The nearest double to w + a / 10^18 for 1 <= w < 2^53 and 0 <= a < 10^18,
// ties to even. The sum in doubles, s = w + f with f the double nearest
// a / 10^18 give or take 2^-51, has its rounding error e = f - (s - w)
// exactly (w >= 1 > f); s is the nearest double unless w + a / 10^18 may lie
// within 2^-50 of a midpoint between s and a neighbour, half an ulp of the
// double below s away. Then the digits decide: w * 2^k + a * 2^k / 10^18 has
// 53 bits before the point for k = clz(w) - 11, its quotient and remainder
// (no division: a double estimate, corrected) round to even.
inline double nearest_double_positive(uint64_t w, uint64_t a) noexcept {
  const double f = static_cast<double>(a) * 1e-18;
  const double wd = static_cast<double>(w);
  const double s = wd + f;
  const double e = f - (s - wd);
  const uint64_t below = __builtin_bit_cast(uint64_t, s) - 1;
  const double half_ulp =
      __builtin_bit_cast(double, below & 0x7FF0000000000000u) * power_of_two(-53);
  if (std::fabs(e) < half_ulp - power_of_two(-50)) [[likely]]
    return s;
  using u128 = unsigned __int128;
  const int k = __builtin_clzll(w) - 11;  // w * 2^k in [2^52, 2^53)
  const u128 p = static_cast<u128>(a) << k;
  auto q = static_cast<uint64_t>(static_cast<int64_t>(f * power_of_two(k)));
  __int128 r =
      static_cast<__int128>(p) - static_cast<__int128>(static_cast<u128>(q) * kAttoPerSecond);
  while (r < 0) {
    --q;
    r += kAttoPerSecond;
  }
  while (r >= kAttoPerSecond) {
    ++q;
    r -= kAttoPerSecond;
  }
  uint64_t m = (w << k) + q;
  if (2 * r > kAttoPerSecond || (2 * r == kAttoPerSecond && (m & 1) != 0)) ++m;
  return static_cast<double>(m) * power_of_two(-k);
}

// Nearest double to whole + asec / 10^18 (0 <= asec < 10^18, |whole| < 2^64),
// ties to even: the one way an exact value becomes a double.
inline double nearest_double(__int128 whole, int64_t asec) noexcept {
  constexpr __int128 kExact = __int128{1} << 53;
  if (whole > 0 && whole < kExact) [[likely]] {
    return nearest_double_positive(static_cast<uint64_t>(whole), static_cast<uint64_t>(asec));
  }
  // -(w + a / 10^18) with w = -whole - 1 and a = 10^18 - asec for a fraction.
  const __int128 w = asec == 0 ? -whole : -whole - 1;
  if (whole < 0 && w > 0 && w < kExact) {
    const auto a = static_cast<uint64_t>(asec == 0 ? 0 : kAttoPerSecond - asec);
    return -nearest_double_positive(static_cast<uint64_t>(w), a);
  }
  return nearest_double_wide(whole, asec);
}
inline double nearest_double(int64_t whole, int64_t asec) noexcept {
  if (static_cast<uint64_t>(whole) - 1 < (uint64_t{1} << 53) - 1) [[likely]] {
    return nearest_double_positive(static_cast<uint64_t>(whole), static_cast<uint64_t>(asec));
  }
  return nearest_double(static_cast<__int128>(whole), asec);
}

// The double of instant t's seconds counted from TAI58 second `epoch`; NaN
// for attoseconds out of range.
inline double nearest_double(const sattime_instant& t, int64_t epoch) noexcept {
  if (t.asec < 0 || t.asec >= kAttoPerSecond) return NAN;
  int64_t whole = 0;
  if (__builtin_sub_overflow(t.sec, epoch, &whole)) [[unlikely]] {
    return nearest_double(static_cast<__int128>(t.sec) - epoch, t.asec);
  }
  return nearest_double(whole, t.asec);
}

// Binary fractions: 10^18 = 2^18 * 5^18, so a fraction of up to 18 bits
// (a CUC fraction of up to two fine octets) is a whole number of
// attoseconds, kAttoPer2Pow18 per unit of 2^-18 s.
inline constexpr uint64_t kAttoPer2Pow18 = 3'814'697'265'625;  // 5^18
static_assert(kAttoPer2Pow18 << 18 == static_cast<uint64_t>(kAttoPerSecond));

// nearest_double(whole, units / 2^18 s) for 0 <= units < 2^19 (a sum of two
// such fractions): for |whole| < 2^53 both terms are exact as doubles, so
// their sum in doubles is rounded once, to the nearest, ties to even.
inline double nearest_double_units(int64_t whole, int64_t units) noexcept {
  constexpr int64_t kExact = int64_t{1} << 53;
  if (whole <= -kExact || whole >= kExact) [[unlikely]] {
    const int64_t carry = units >> 18;
    return nearest_double(__int128{whole} + carry,
                          (units - (carry << 18)) * static_cast<int64_t>(kAttoPer2Pow18));
  }
  return static_cast<double>(whole) + static_cast<double>(units) * 0x1p-18;
}

}  // namespace sattime::detail

#endif  // SATTIME_SECONDS_HPP
