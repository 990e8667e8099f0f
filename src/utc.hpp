// UTC of the whole-second era (1972-01-01 on) against TAI, over the TAI-UTC
// steps of the table in use: the one mapping between a UTC day and second of
// day and the TAI58 count, used by the exact instants and the CCSDS day codes.
#ifndef SATTIME_UTC_HPP
#define SATTIME_UTC_HPP

#include <cstdint>

#include "civil.hpp"
#include "leap.hpp"

namespace sattime::detail {

static_assert(kDays1958To1970 == -days_from_civil(1958, 1, 1));
// TAI58 seconds of 1970-01-01T00:00:00 on a UTC day count without its
// TAI-UTC: the midnight that starts UTC day d (days since 1970-01-01) is TAI58
// (d + 4383) * 86400 + TAI-UTC(d).
inline constexpr int64_t kTai58DayZero = int64_t{kDays1958To1970} * kSecondsPerDay;
static_assert(kTai58DayZero + 8401 * kSecondsPerDay + 27 == 1104537627,
              "1993-01-01T00:00:00Z is TAI58 1104537627");

// Largest |UTC day| and |TAI58 second| the mapping takes: past years
// 1..9999 on either side, and far from int64 overflow in its products.
inline constexpr int64_t kUtcMaxAbsDay = int64_t{1} << 32;
inline constexpr int64_t kUtcMaxAbsTai58 = kUtcMaxAbsDay * kSecondsPerDay;

// Index of the step in effect on UTC day `day`: the last i with
// s.day[i] <= day, or -1 before the first step (UTC before 1972).
inline int32_t utc_step_on_day(const UtcSteps& s, int64_t day) noexcept {
  if (s.count <= 0 || day < s.day[0]) return -1;
  if (day >= s.day[s.count - 1]) return s.count - 1;
  int32_t lo = 0, hi = s.count - 1;  // s.day[lo] <= day < s.day[hi]
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (s.day[mid] <= day) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Seconds in UTC day `day` (86401 where a second is inserted at its end,
// 86399 where one is removed); 0 before 1972, where UTC is not counted in
// whole seconds. |day| < kUtcMaxAbsDay.
inline int64_t utc_day_length(const UtcSteps& s, int64_t day) noexcept {
  const int32_t i = utc_step_on_day(s, day);
  if (i < 0) return 0;
  if (i + 1 < s.count && s.day[i + 1] == day + 1) {
    return kSecondsPerDay + s.tai_utc[i + 1] - s.tai_utc[i];
  }
  return kSecondsPerDay;
}

// TAI58 second of second `sod` of UTC day `day` (sod may run past 86399 into
// an inserted second; callers check it against utc_day_length). False before
// 1972-01-01. |day| < kUtcMaxAbsDay, 0 <= sod < 2 * 86400.
inline bool utc_to_tai58(const UtcSteps& s, int64_t day, int64_t sod, int64_t* tai58) noexcept {
  const int32_t i = utc_step_on_day(s, day);
  if (i < 0) return false;
  *tai58 = kTai58DayZero + day * kSecondsPerDay + sod + s.tai_utc[i];
  return true;
}

// UTC day and second of day of whole TAI58 second x; inside an inserted
// second sod is 86400 (or more, for a step of several seconds). False before
// 1972-01-01T00:00:00Z. |x| < kUtcMaxAbsTai58.
inline bool tai58_to_utc(const UtcSteps& s, int64_t x, int64_t* day, int64_t* sod) noexcept {
  if (s.count <= 0) return false;
  // Start of step i on the TAI58 count.
  const auto start = [&s](int32_t i) {
    return kTai58DayZero + s.day[i] * kSecondsPerDay + s.tai_utc[i];
  };
  if (x < start(0)) return false;
  int32_t i = s.count - 1;
  if (x < start(i)) {
    int32_t lo = 0, hi = i;  // start(lo) <= x < start(hi)
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (start(mid) <= x) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    i = lo;
  }
  // The seconds a positive step inserts sit at the end of the day before it.
  if (i + 1 < s.count) {
    const int64_t inserted = s.tai_utc[i + 1] - s.tai_utc[i];
    const int64_t first_inserted = start(i + 1) - inserted;
    if (inserted > 0 && x >= first_inserted) {
      *day = s.day[i + 1] - 1;
      *sod = kSecondsPerDay + (x - first_inserted);
      return true;
    }
  }
  const int64_t u = x - kTai58DayZero - s.tai_utc[i];  // Unix-style seconds of UTC
  *day = floor_div(u, kSecondsPerDay);
  *sod = u - *day * kSecondsPerDay;
  return true;
}

}  // namespace sattime::detail

#endif  // SATTIME_UTC_HPP
