// Exact instants: a whole TAI58 second and its attoseconds, read in the TAI,
// UTC, GPS and TT scales. Shared by the scale conversions (instant.cpp) and
// the text forms (instant_text.cpp).
#ifndef SATTIME_INSTANT_HPP
#define SATTIME_INSTANT_HPP

#include <cstdint>

#include "civil.hpp"
#include "leap.hpp"
#include "seconds.hpp"
#include "text.hpp"
#include "utc.hpp"

namespace sattime::detail {

// The years of the calendar fields, in every scale and on the plain calendar.
inline constexpr int32_t kFirstYear = 1;
inline constexpr int32_t kLastYear = 9999;

// Largest |sec| an instant may carry into a calendar or a scale reading: the
// UTC mapping's own limit, well past years 1..9999 and far from overflow.
inline constexpr int64_t kMaxAbsInstantSec = kUtcMaxAbsTai58;

// A scale's clock reading is TAI plus a fixed offset of whole seconds and
// attoseconds (0 <= asec < 10^18): GPS is TAI - 19 s, TT is TAI + 32.184 s.
// UTC has no fixed offset; it goes through utc.hpp.
struct ScaleOffset {
  int64_t sec;
  int64_t asec;
};
inline constexpr ScaleOffset kGpsOffset = {-19, 0};
inline constexpr ScaleOffset kTtOffset = {32, 184'000'000'000'000'000};
// BeiDou Time is TAI - 33 s (GPS - 14 s); GST, QZSST and IRNSST read as GPS.
inline constexpr ScaleOffset kBdtOffset = {-33, 0};

// TAI58 second of 1980-01-06T00:00:00 GPS, where GPS weeks and seconds count
// from: 19 s after the same TAI reading.
inline constexpr int64_t kGpsEpochTai58 =
    (days_from_civil(1980, 1, 6) + kDays1958To1970) * kSecondsPerDay - kGpsOffset.sec;
static_assert(kGpsEpochTai58 == 694656019);
inline constexpr int64_t kSecondsPerWeek = 7 * kSecondsPerDay;
// Week 0 of Galileo and NavIC: 1999-08-22T00:00:00 of their GPS-aligned time,
// GPS week 1024.
inline constexpr int64_t kGstEpochTai58 = kGpsEpochTai58 + 1024 * kSecondsPerWeek;
static_assert(kGstEpochTai58 ==
              (days_from_civil(1999, 8, 22) + kDays1958To1970) * kSecondsPerDay - kGpsOffset.sec);
// Week 0 of BeiDou: 2006-01-01T00:00:00 BDT, 14 s into GPS week 1356.
inline constexpr int64_t kBdtEpochTai58 =
    (days_from_civil(2006, 1, 1) + kDays1958To1970) * kSecondsPerDay - kBdtOffset.sec;
static_assert(kBdtEpochTai58 == kGpsEpochTai58 + 1356 * kSecondsPerWeek + 14);

// 0 <= asec < 10^18 and |sec| within kMaxAbsInstantSec.
constexpr bool instant_in_range(const sattime_instant& t) noexcept {
  return t.asec >= 0 && t.asec < kAttoPerSecond && t.sec > -kMaxAbsInstantSec &&
         t.sec < kMaxAbsInstantSec;
}

// Calendar fields to an instant in `scale`. offset_min is the zone offset of
// the fields east of UTC in minutes, only for SATTIME_UTC (|offset| < 1440).
// SATTIME_OK, SATTIME_EARG (scale), SATTIME_EFIELD, SATTIME_ERANGE (UTC before
// 1972) or the leap table's load status; *out written only on SATTIME_OK.
int instant_from_fields(const sattime_civil& c, int scale, int32_t offset_min,
                        sattime_instant* out) noexcept;

// An instant to calendar fields in `scale`, yday and month/day both filled.
// SATTIME_OK, SATTIME_EARG (scale or asec), SATTIME_ERANGE (outside years
// 1..9999, or UTC before 1972) or the load status.
int instant_to_fields(sattime_instant t, int scale, sattime_civil* out) noexcept;

// GLONASS fields (UTC + 3 h, second 60 at 02:59:60) to an instant and back,
// with instant_from_fields' and instant_to_fields' outcomes (gnss.cpp).
int glonass_from_fields(const sattime_civil& c, sattime_instant* out) noexcept;
int glonass_to_fields(sattime_instant t, sattime_civil* out) noexcept;

// sattime_parse over text[0, len) (the text need not be zero-terminated).
int parse_instant(const char* text, size_t len, int scale, sattime_instant* out) noexcept;

}  // namespace sattime::detail

#endif  // SATTIME_INSTANT_HPP
