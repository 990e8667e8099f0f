// The TAI93 and TAI58 scales: Unix seconds plus the leap seconds counted since
// 1993. Each formula is evaluated left to right as written, in doubles, so the
// results are the same to the bit as the classic definitions.
#include <cstring>

#include "civil.hpp"
#include "lanes.hpp"
#include "leap.hpp"

using namespace sattime::detail;

namespace {

// Each conversion as the key row, the instant whose leap seconds are counted
// and the result from the input and that count. The steps are templates so
// that the scalar form and the bulk lanes run the same formula.
using KeyRow = double[kLeapSlots];

// Unix seconds to TAI93, or to TAI58 (kTai58): the count is looked up at the
// Unix instant itself.
template <bool kTai58>
struct FromUnix {
  static const KeyRow& row(const LeapKeys& k) noexcept { return k.unix_secs; }
  template <class T>
  static T lookup(T t) noexcept {
    return t;
  }
  template <class T>
  static T finish(T t, T n) noexcept {
    const T tai93 = (t - kTai93EpochUnix) + n;
    if constexpr (kTai58) {
      return tai93 + kTai58To93 + kTaiMinusUtc1993;
    } else {
      return tai93;
    }
  }
};

// TAI93, or TAI58 (kTai58), to Unix seconds: the count is looked up at the
// instant as TAI93.
template <bool kTai58>
struct ToUnix {
  static const KeyRow& row(const LeapKeys& k) noexcept { return k.tai93; }
  template <class T>
  static T lookup(T x) noexcept {
    if constexpr (kTai58) {
      return (x - kTai58To93) - kTaiMinusUtc1993;
    } else {
      return x;
    }
  }
  template <class T>
  static T finish(T x, T n) noexcept {
    return (lookup(x) - n) + kTai93EpochUnix;
  }
};

using ToTai93 = FromUnix<false>;
using ToTai58 = FromUnix<true>;
using FromTai93 = ToUnix<false>;
using FromTai58 = ToUnix<true>;

template <class Scale>
double convert(const LeapKeys& keys, double x) noexcept {
  const double n = leap_count(Scale::row(keys), keys.count, Scale::lookup(x));
  return Scale::finish(x, n);
}

// A block is kVectors lanes of values, each with its lanes of counts.
using Counts = LaneMask;
constexpr size_t kVectors = 4;
constexpr size_t kBlock = kVectors * sizeof(Lanes) / sizeof(double);

// 2^52 as a double and its bits: a count c in 0..2^31 written into the low
// mantissa bits of 2^52 gives the double 2^52 + c exactly.
constexpr double kTwo52 = 0x1p52;
constexpr int64_t kTwo52Bits = int64_t{0x433} << 52;

// Applies one conversion to n values once the table is loaded, a block at a
// time, the last values through the scalar form. The keys ascend, so the
// first leap_count of them are exactly those not above x: count less the keys
// above x, which is count for NaN as in leap_count. Each key is compared with
// every value of the block.
template <class Scale>
int convert_n(size_t n, const double* in, double* out) noexcept {
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  const LeapKeys& keys = leap_keys();
  const double* key = Scale::row(keys);
  const int32_t count = keys.count;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    Lanes v[kVectors], x[kVectors];
    Counts above[kVectors];
    std::memcpy(v, in + i, sizeof v);
    for (size_t j = 0; j < kVectors; ++j) {
      x[j] = Scale::lookup(v[j]);
      above[j] = Counts{};
    }
    for (int32_t k = 0; k < count; ++k) {
      const Lanes a = {key[k], key[k]};
      for (size_t j = 0; j < kVectors; ++j) above[j] += a > x[j];  // -1 per key above
    }
    Lanes r[kVectors];
    for (size_t j = 0; j < kVectors; ++j) {
      const Counts bits = kTwo52Bits + count + above[j];
      r[j] = Scale::finish(v[j], __builtin_bit_cast(Lanes, bits) - kTwo52);
    }
    std::memcpy(out + i, r, sizeof r);
  }
  for (; i < n; ++i) out[i] = convert<Scale>(keys, in[i]);
  return SATTIME_OK;
}

}  // namespace

extern "C" {

SATTIME_API double unix_to_tai93(double t) { return convert<ToTai93>(leap_keys_or_stop(), t); }

SATTIME_API double tai93_to_unix(double tai93) {
  return convert<FromTai93>(leap_keys_or_stop(), tai93);
}

SATTIME_API double unix_to_tai58(double t) { return convert<ToTai58>(leap_keys_or_stop(), t); }

SATTIME_API double tai58_to_unix(double tai58) {
  return convert<FromTai58>(leap_keys_or_stop(), tai58);
}

// The count is taken at the day's midnight and the seconds of day are added
// after it, so seconds 86400..86401 of an insertion day name the inserted
// second.
SATTIME_API double yds2tai93(int16_t year, int16_t day, double secs) {
  const double midnight = yds_to_unix(year, day, 0.0);
  const LeapKeys& keys = leap_keys_or_stop();
  const double n = leap_count(keys.unix_secs, keys.count, midnight);
  return ToTai93::finish(midnight, n) + secs;
}

SATTIME_API int unix_to_tai93_n(size_t n, const double* t, double* out) {
  return convert_n<ToTai93>(n, t, out);
}

SATTIME_API int tai93_to_unix_n(size_t n, const double* tai93, double* out) {
  return convert_n<FromTai93>(n, tai93, out);
}

SATTIME_API int unix_to_tai58_n(size_t n, const double* t, double* out) {
  return convert_n<ToTai58>(n, t, out);
}

SATTIME_API int tai58_to_unix_n(size_t n, const double* tai58, double* out) {
  return convert_n<FromTai58>(n, tai58, out);
}

SATTIME_API int yds2tai93_n(size_t n, const int16_t* year, const int16_t* day, const double* secs,
                            double* out) {
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  for (size_t i = 0; i < n; ++i) out[i] = yds2tai93(year[i], day[i], secs[i]);
  return SATTIME_OK;
}

}  // extern "C"
