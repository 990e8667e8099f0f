// Fixed-layout ISO 8601 records read in lanes (text_lanes.hpp): the record
// check and the digit pairs on 16-byte vectors, the day through the calendar
// core, a day kept while the dates repeat (sorted input), and every other
// record through the scalar reader. The loops are compiled for each target
// below and picked once at run time.
#include "text_lanes.hpp"

#include <cstring>

#include "bulk.hpp"
#include "civil.hpp"
#include "instant.hpp"
#include "lanes.hpp"
#include "scan.hpp"
#include "utc.hpp"

namespace sattime::detail {
namespace {

constexpr char kLayout[] = "9999-99-99T99:99:99.999Z";
static_assert(sizeof kLayout - 1 == kIsoRecordSize);

// The reference: the layout checked and the fields read a byte at a time.
inline bool fields_by_byte(const char* rec, IsoFields* f) noexcept {
  if (!has_shape(rec, kLayout)) return false;
  *f = {read_digits<4>(rec),      read_digits<2>(rec + 5),  read_digits<2>(rec + 8),
        read_digits<2>(rec + 11), read_digits<2>(rec + 14), read_digits<2>(rec + 17),
        read_digits<3>(rec + 20)};
  return true;
}

// The layout's bytes 0..15 and 8..23 as a range per byte: '0'..'9' at each
// digit place, the separator alone elsewhere. A byte is right when its
// distance above the range's low end is at most the range's width.
constexpr uint8_t Z = '0', N = 9;
constexpr Bytes kLowFrom = {Z, Z, Z, Z, '-', Z, Z, '-', Z, Z, 'T', Z, Z, ':', Z, Z};
constexpr Bytes kLowWidth = {N, N, N, N, 0, N, N, 0, N, N, 0, N, N, 0, N, N};
constexpr Bytes kHighFrom = {Z, Z, 'T', Z, Z, ':', Z, Z, ':', Z, Z, '.', Z, Z, Z, 'Z'};
constexpr Bytes kHighWidth = {N, N, 0, N, N, 0, N, N, 0, N, N, 0, N, N, N, 0};

inline Bytes load16(const char* p) noexcept {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// -1 in each byte of v within its range, 0 elsewhere.
inline Bytes places_right(Bytes v, Bytes from, Bytes width) noexcept {
  return __builtin_bit_cast(Bytes, static_cast<Bytes>(v - from) <= width);
}

// The two-digit values of the byte pairs of v (2k, 2k + 1), digits or not:
// one multiply-add per pair of lanes.
inline Words digit_pairs(Bytes v) noexcept {
  const Words w = __builtin_bit_cast(Words, static_cast<Bytes>(v - '0'));
  return (w & 0xFF) * 10 + (w >> 8);
}

// The lanes: the whole record checked by two compare masks over bytes 0..15
// and 8..23, then every field from the pairs of four loads (at 0, 1, 7 and
// 8, so that each field's digits start a pair).
[[gnu::always_inline]] inline bool fields_in_lanes(const char* rec, IsoFields* f) noexcept {
  const Bytes low = load16(rec), high = load16(rec + 8);
  const Bytes right =
      places_right(low, kLowFrom, kLowWidth) & places_right(high, kHighFrom, kHighWidth);
  uint64_t halves[2];
  std::memcpy(halves, &right, sizeof halves);
  if ((halves[0] & halves[1]) != ~uint64_t{0}) return false;
  const Words at0 = digit_pairs(low);              // YY YY -M M- DD T h h: mm
  const Words at1 = digit_pairs(load16(rec + 1));  // MM at pair 2, hh at pair 5
  const Words at7 = digit_pairs(load16(rec + 7));  // ss at pair 5
  const Words at8 = digit_pairs(high);             // the milliseconds' first two at pair 6
  *f = {at0[0] * 100 + at0[1],         at1[2], at0[4], at1[5], at0[7], at7[5],
        at8[6] * 10 + (high[14] - '0')};
  return true;
}

template <bool kLanes>
[[gnu::always_inline]] inline bool read_fields(const char* rec, IsoFields* f) noexcept {
  if constexpr (kLanes) {
    return fields_in_lanes(rec, f);
  } else {
    return fields_by_byte(rec, f);
  }
}

// The ranges isodate2unix reads at fixed columns (day 31 of any month rolls
// over, second 60 and 61 count on).
inline bool isodate_ranges(const IsoFields& f) noexcept {
  return static_cast<uint32_t>(f.month - 1) < 12 && static_cast<uint32_t>(f.day - 1) < 31 &&
         f.hour < 24 && f.minute < 60 && f.second < 62;
}

// The day count of the last date read, kept while the dates repeat, under
// the date's three fields as the key.
struct DateKey {
  int32_t year, month, day;
  constexpr bool operator!=(const DateKey& o) const noexcept {
    return day != o.day || month != o.month || year != o.year;
  }
};
struct DayCache {
  LastDay<DateKey, int64_t> last{DateKey{-1, 0, 0}};
  [[gnu::always_inline]] int64_t operator()(const IsoFields& f) noexcept {
    return last({f.year, f.month, f.day},
                [](DateKey k) { return days_from_civil_fast(k.year, k.month, k.day); });
  }
};

template <bool kLanes>
[[gnu::always_inline]] inline int isodate_loop(size_t n, const char* text, size_t width,
                                               double* out) noexcept {
  int status = SATTIME_OK;
  DayCache days;
  const bool fixed = width >= kIsoRecordSize;
  for (size_t i = 0; i < n; ++i) {
    const char* rec = text + i * width;
    IsoFields f;
    // As read_isodate: the seconds as a double, plus the fraction's digits
    // over 10^3 (bytes after the 'Z' are never read).
    if (fixed && read_fields<kLanes>(rec, &f) && isodate_ranges(f)) [[likely]] {
      const int64_t secs =
          days(f) * kSecondsPerDay + int64_t{f.hour} * 3600 + int64_t{f.minute} * 60 + f.second;
      out[i] = static_cast<double>(secs) + static_cast<double>(f.ms) / 1e3;
      continue;
    }
    const int s = isodate2unix_record(rec, width, &out[i]);
    if (s != SATTIME_OK && status == SATTIME_OK) status = s;
  }
  return status;
}

// The record is the 24 bytes alone (a zero byte or the width ends it), its
// date a real one of years 1..9999 and its second not a leap second, which
// the scalar reader checks against the table.
inline bool parse_ranges(const IsoFields& f) noexcept {
  const uint32_t month0 = static_cast<uint32_t>(f.month - 1);
  return f.year >= 1 && month0 < 12 && f.day >= 1 &&
         f.day <= kDaysInMonth[is_leap_year(f.year)][month0] && f.hour < 24 && f.minute < 60 &&
         f.second < 60;
}

template <bool kLanes>
[[gnu::always_inline]] inline int parse_loop(size_t n, const char* text, size_t width, int scale,
                                             sattime_instant* out, int* status) noexcept {
  DayCache days;
  const UtcSteps* steps = scale == SATTIME_UTC ? published_utc_steps() : nullptr;
  const bool fixed = steps != nullptr && width >= kIsoRecordSize;
  return each_with_status(n, status, [&](size_t i) {
    const char* rec = text + i * width;
    IsoFields f;
    int64_t tai58 = 0;
    if (fixed && (width == kIsoRecordSize || rec[kIsoRecordSize] == '\0') &&
        read_fields<kLanes>(rec, &f) && parse_ranges(f) &&
        utc_to_tai58(*steps, days(f), int64_t{f.hour} * 3600 + int64_t{f.minute} * 60 + f.second,
                     &tai58)) [[likely]] {
      out[i] = {tai58, f.ms * kAttoPerMilli};
      return SATTIME_OK;
    }
    return parse_record(rec, width, scale, &out[i]);
  });
}

// The loops per target. The lane code is written once with vector types; the
// target attribute lets the compiler use each instruction set for it.
int isodate_reference(size_t n, const char* text, size_t width, double* out) noexcept {
  return isodate_loop<false>(n, text, width, out);
}
int isodate_baseline(size_t n, const char* text, size_t width, double* out) noexcept {
  return isodate_loop<true>(n, text, width, out);
}
int parse_reference(size_t n, const char* text, size_t width, int scale, sattime_instant* out,
                    int* status) noexcept {
  return parse_loop<false>(n, text, width, scale, out, status);
}
int parse_baseline(size_t n, const char* text, size_t width, int scale, sattime_instant* out,
                   int* status) noexcept {
  return parse_loop<true>(n, text, width, scale, out, status);
}

#if defined(__x86_64__)
#define SATTIME_AVX2 gnu::target("avx2,bmi2")
#define SATTIME_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx2,bmi2")
[[SATTIME_AVX2]] int isodate_avx2(size_t n, const char* text, size_t width, double* out) noexcept {
  return isodate_loop<true>(n, text, width, out);
}
[[SATTIME_AVX512]] int isodate_avx512(size_t n, const char* text, size_t width,
                                      double* out) noexcept {
  return isodate_loop<true>(n, text, width, out);
}
[[SATTIME_AVX2]] int parse_avx2(size_t n, const char* text, size_t width, int scale,
                                sattime_instant* out, int* status) noexcept {
  return parse_loop<true>(n, text, width, scale, out, status);
}
[[SATTIME_AVX512]] int parse_avx512(size_t n, const char* text, size_t width, int scale,
                                    sattime_instant* out, int* status) noexcept {
  return parse_loop<true>(n, text, width, scale, out, status);
}
#undef SATTIME_AVX2
#undef SATTIME_AVX512
#else
constexpr auto isodate_avx2 = isodate_baseline;
constexpr auto isodate_avx512 = isodate_baseline;
constexpr auto parse_avx2 = parse_baseline;
constexpr auto parse_avx512 = parse_baseline;
#endif

using IsodateLoop = int (*)(size_t, const char*, size_t, double*) noexcept;
using ParseLoop = int (*)(size_t, const char*, size_t, int, sattime_instant*, int*) noexcept;
constexpr IsodateLoop kIsodateLoops[kLaneTargets] = {isodate_reference, isodate_baseline,
                                                     isodate_avx2, isodate_avx512};
constexpr ParseLoop kParseLoops[kLaneTargets] = {parse_reference, parse_baseline, parse_avx2,
                                                 parse_avx512};

}  // namespace

bool lane_target_runs(LaneTarget target) noexcept {
  switch (target) {
    case LaneTarget::kReference:
    case LaneTarget::kBaseline:
      return true;
#if defined(__x86_64__)
    case LaneTarget::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    case LaneTarget::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
#endif
    default:
      return false;
  }
}

LaneTarget best_lane_target() noexcept {
  static const LaneTarget best = [] {
    for (int t = kLaneTargets - 1; t > static_cast<int>(LaneTarget::kBaseline); --t) {
      if (lane_target_runs(static_cast<LaneTarget>(t))) return static_cast<LaneTarget>(t);
    }
    return LaneTarget::kBaseline;
  }();
  return best;
}

int isodate2unix_lanes(LaneTarget target, size_t n, const char* text, size_t width,
                       double* out) noexcept {
  return kIsodateLoops[static_cast<int>(target)](n, text, width, out);
}

int parse_lanes(LaneTarget target, size_t n, const char* text, size_t width, int scale,
                sattime_instant* out, int* status) noexcept {
  return kParseLoops[static_cast<int>(target)](n, text, width, scale, out, status);
}

}  // namespace sattime::detail
