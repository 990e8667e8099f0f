// The one vector type of the bulk conversions: two doubles (GCC and clang
// vector types; one SSE register on x86-64) and the mask or count of the same
// width. Comparisons give -1 where true, 0 where false.
#ifndef SATTIME_LANES_HPP
#define SATTIME_LANES_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sattime::detail {

using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
using LaneMask = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));
// The same register as sixteen bytes and as eight 16-bit words, for the text
// records (text_lanes.cpp, text_lanes_out.cpp).
using Bytes = uint8_t __attribute__((vector_size(16)));
using Words = uint16_t __attribute__((vector_size(16)));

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

}  // namespace sattime::detail

#endif  // SATTIME_LANES_HPP
