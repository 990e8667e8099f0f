// UTC of the whole-second era (1972-01-01 on) against TAI, over the TAI-UTC
// steps of the table in use: the one mapping between a UTC day and second of
// day and the TAI58 count, used by the exact instants and the CCSDS day codes.
#ifndef SATTIME_UTC_HPP
#define SATTIME_UTC_HPP

#include <algorithm>
#include <cstdint>

#include "civil.hpp"
#include "leap.hpp"

namespace sattime::detail {

static_assert(kDays1958To1970 == -days_from_civil(1958, 1, 1));
// TAI58 seconds of 1970-01-01T00:00:00 on a UTC day count without its
// TAI-UTC: the midnight that starts UTC day d (days since 1970-01-01) is TAI58
// (d + 4383) * 86400 + TAI-UTC(d).
inline constexpr int64_t kTai58DayZero = int64_t{kDays1958To1970} * kSecondsPerDay;
static_assert(kTai58DayZero + kUnixAt1993 + kTaiUtc1993 == kTai58At1993);

// Largest |UTC day| and |TAI58 second| the mapping takes: past years
// 1..9999 on either side, and far from int64 overflow in its products.
inline constexpr int64_t kUtcMaxAbsDay = int64_t{1} << 32;
inline constexpr int64_t kUtcMaxAbsTai58 = kUtcMaxAbsDay * kSecondsPerDay;

// ---- The cursor: a position on the mapping, the one walk over the steps.
//
// A cursor holds a step index for each direction; the step's run, the UTC
// days it covers and its regular TAI58 seconds (those a positive step after
// it inserts excluded), is the table's day_span and tai_span. A lookup inside
// the run costs a subtraction and a compare; one outside finds the step and
// keeps it, so sorted records (bulk forms) look the steps up once per step,
// and a fresh cursor starts on the last step, where most instants in use lie.
// Finding a step takes the last step first, then for an indexed table the
// step of the day's or second's bucket, moved on by one without a branch (a
// compare added in) where the steps lie a bucket or more apart, as real ones
// do; a closer file's steps are walked on from the bucket; days and seconds
// out of the buckets' reach, and tables without buckets, search. The try_
// forms leave the search out (false where it would be needed), for scalar
// paths that keep it out of line; they take a fresh cursor, whose run is the
// last step's. The table has been through index_utc_steps.
class UtcCursor {
 public:
  // On the last step of s, an indexed table of at least one step.
  [[gnu::always_inline]] explicit UtcCursor(const UtcSteps& s) noexcept : s_(&s) {
    if (s.count < 1) __builtin_unreachable();
    move_to(s.count - 1);
  }

  const UtcSteps& steps() const noexcept { return *s_; }

  // Index of the step in effect on UTC day `day`: the last i with
  // s.day[i] <= day, or -1 before the first step (UTC before 1972).
  [[gnu::always_inline]] int32_t step_on_day(int64_t day) noexcept {
    return step_on_day_impl<true>(day);
  }

  // TAI58 second of second `sod` of UTC day `day` (sod may run past 86399
  // into an inserted second; callers check it against day_length). False
  // before 1972-01-01. |day| * 86400 < 2^62, 0 <= sod < 2 * 86400.
  [[gnu::always_inline]] bool to_tai58(int64_t day, int64_t sod, int64_t* tai58) noexcept {
    return to_tai58_impl<true>(day, sod, tai58);
  }
  [[gnu::always_inline]] bool try_to_tai58(int64_t day, int64_t sod, int64_t* tai58) noexcept {
    return to_tai58_impl<false>(day, sod, tai58);
  }

  // Seconds in UTC day `day` (86401 where a second is inserted at its end,
  // 86399 where one is removed); 0 before 1972, where UTC is not counted in
  // whole seconds. |day| * 86400 < 2^62.
  [[gnu::always_inline]] int64_t day_length(int64_t day) noexcept {
    const int32_t i = step_on_day(day);
    if (i < 0) return 0;
    if (i + 1 < s_->count && s_->day[i + 1] == day + 1) {
      return kSecondsPerDay + s_->tai_utc[i + 1] - s_->tai_utc[i];
    }
    return kSecondsPerDay;
  }

  // UTC of whole TAI58 second x as Unix-style seconds (days since 1970 times
  // 86400 plus the second of the day) into *secs, with *extra 0; a second a
  // step inserts reads as the 23:59:59 before it with *extra 1 for the first
  // (2 for the next, for a longer step). Any x: false before
  // 1972-01-01T00:00:00Z, and no overflow after it (callers bound x as they
  // need).
  [[gnu::always_inline]] bool to_unix_seconds(int64_t x, int64_t* secs, int64_t* extra) noexcept {
    return to_unix_seconds_impl<true>(x, secs, extra);
  }
  [[gnu::always_inline]] bool try_to_unix_seconds(int64_t x, int64_t* secs,
                                                  int64_t* extra) noexcept {
    return to_unix_seconds_impl<false>(x, secs, extra);
  }

  // UTC day and second of day of whole TAI58 second x; inside an inserted
  // second sod is 86400 (or more, for a step of several seconds). False as
  // for to_unix_seconds.
  [[gnu::always_inline]] bool to_utc(int64_t x, int64_t* day, int64_t* sod) noexcept {
    int64_t u = 0, extra = 0;
    if (!to_unix_seconds(x, &u, &extra)) return false;
    *day = floor_div(u, kSecondsPerDay);
    *sod = u - *day * kSecondsPerDay + extra;
    return true;
  }

  // The step on day `day` and at TAI58 second x, without the run (-1 before
  // the first step).
  int32_t find_day(int64_t day) const noexcept {
    return static_cast<int32_t>(find_day_impl<true>(day));
  }
  int32_t find_tai58(int64_t x) const noexcept {
    return static_cast<int32_t>(find_tai58_impl<true>(x));
  }

 private:
  // What a lookup without the search gives where it would be needed.
  static constexpr int64_t kSearch = -2;

  // The runs of step i (0 <= i < count): its days, and its regular seconds.
  // A lookup moves only the run of its own direction.
  [[gnu::always_inline]] void move_to(int64_t i) noexcept {
    day_step_ = i;
    tai_step_ = i;
  }

  template <bool kMaySearch>
  [[gnu::always_inline]] int32_t step_on_day_impl(int64_t day) noexcept {
    const UtcSteps& s = *s_;
    if (static_cast<uint64_t>(day) - static_cast<uint64_t>(s.day[day_step_]) <
        s.day_span[day_step_]) [[likely]] {
      return static_cast<int32_t>(day_step_);
    }
    const int64_t i = find_day_impl<kMaySearch>(day);
    if (i >= 0) day_step_ = i;
    return static_cast<int32_t>(i);
  }

  template <bool kMaySearch>
  [[gnu::always_inline]] bool to_tai58_impl(int64_t day, int64_t sod, int64_t* tai58) noexcept {
    if (step_on_day_impl<kMaySearch>(day) < 0) return false;
    *tai58 = kTai58DayZero + day * kSecondsPerDay + sod + s_->tai_utc[day_step_];
    return true;
  }

  template <bool kMaySearch>
  [[gnu::always_inline]] bool to_unix_seconds_impl(int64_t x, int64_t* secs,
                                                   int64_t* extra) noexcept {
    const UtcSteps& s = *s_;
    if (static_cast<uint64_t>(x) - static_cast<uint64_t>(s.start[tai_step_]) >=
        s.tai_span[tai_step_]) {
      const int64_t i = find_tai58_impl<kMaySearch>(x);
      if (i < 0) return false;
      // The seconds a positive step inserts follow 23:59:59 of the day before it.
      const int64_t from = s.inserted_from[i + 1];  // INT64_MAX after the last step
      if (x >= from) {
        *secs = s.day[i + 1] * kSecondsPerDay - 1;
        *extra = x - from + 1;
        return true;
      }
      tai_step_ = i;
    }
    *secs = x - kTai58DayZero - s.tai_utc[tai_step_];
    *extra = 0;
    return true;
  }

  // The last step first (a fresh cursor's run has checked it when not
  // kMaySearch), then a spaced table's bucket, then (kMaySearch) the walk
  // from another bucket or the search.
  template <bool kMaySearch>
  [[gnu::always_inline]] int64_t find_day_impl(int64_t day) const noexcept {
    const UtcSteps& s = *s_;
    const int64_t last = s.count - 1;
    if (kMaySearch && day >= s.day[last]) return last;  // else the fresh cursor's run
    const auto bucket = static_cast<uint64_t>(day - kDay1972) >> kUtcDayShift;
    if (bucket < kUtcDayBuckets && s.indexed == kUtcIndexedSpaced) [[likely]] {
      const int64_t i = s.day_bucket[bucket];  // below last: the bucket starts before it
      return i + (s.day[i + 1] <= day);
    }
    return kMaySearch ? search_day(s, day) : kSearch;
  }
  template <bool kMaySearch>
  [[gnu::always_inline]] int64_t find_tai58_impl(int64_t x) const noexcept {
    const UtcSteps& s = *s_;
    const int64_t last = s.count - 1;
    if (kMaySearch && x >= s.start[last]) return last;  // else the fresh cursor's run
    const uint64_t bucket =
        (static_cast<uint64_t>(x) - static_cast<uint64_t>(s.start[0])) >> kUtcTaiShift;
    if (bucket < kUtcTaiBuckets && s.indexed == kUtcIndexedSpaced) [[likely]] {
      const int64_t i = s.tai_bucket[bucket];  // below last: x lies before its start
      return i + (s.start[i + 1] <= x);
    }
    return kMaySearch ? search_tai58(s, x) : kSearch;
  }

  // The other lookups, out of line: from a bucket of a table with closer
  // steps, walking on; without one (days and seconds out of the buckets'
  // reach, tables without buckets), a binary search. Static, so that a
  // cursor stays in registers.
  [[gnu::noinline]] static int32_t search_day(const UtcSteps& s, int64_t day) noexcept {
    const uint64_t bucket =
        (static_cast<uint64_t>(day) - static_cast<uint64_t>(kDay1972)) >> kUtcDayShift;
    const bool walk = bucket < kUtcDayBuckets && s.indexed != kUtcUnindexed;
    return search(s, s.day, day, walk ? s.day_bucket[bucket] : -1);
  }
  [[gnu::noinline]] static int32_t search_tai58(const UtcSteps& s, int64_t x) noexcept {
    const uint64_t bucket =
        (static_cast<uint64_t>(x) - static_cast<uint64_t>(s.start[0])) >> kUtcTaiShift;
    const bool walk = bucket < kUtcTaiBuckets && s.indexed != kUtcUnindexed;
    return search(s, s.start, x, walk ? s.tai_bucket[bucket] : -1);
  }
  // The last i with keys[i] <= x, keys being the steps' days or starts (-1
  // before the first): the last step, else from `first`, the first step of
  // x's bucket (first >= 0), walking on, else a binary search.
  static int32_t search(const UtcSteps& s, const int64_t* keys, int64_t x, int32_t first) noexcept {
    const int32_t last = s.count - 1;
    if (last < 0 || x < keys[0]) return -1;
    if (x >= keys[last]) return last;
    if (first >= 0) {
      while (keys[first + 1] <= x) ++first;  // stops by the last step, which lies after x
      return first;
    }
    // keys[0] <= x < keys[last]: the first key above x is in (0, last].
    return static_cast<int32_t>(std::upper_bound(keys, keys + last, x) - keys) - 1;
  }

  const UtcSteps* s_;
  int64_t day_step_ = 0;  // the step of the day run, and of the TAI run
  int64_t tai_step_ = 0;
};

// One lookup each, on a fresh cursor.
inline int32_t utc_step_on_day(const UtcSteps& s, int64_t day) noexcept {
  return UtcCursor(s).step_on_day(day);
}
inline int64_t utc_day_length(const UtcSteps& s, int64_t day) noexcept {
  return UtcCursor(s).day_length(day);
}
inline bool utc_to_tai58(const UtcSteps& s, int64_t day, int64_t sod, int64_t* tai58) noexcept {
  return UtcCursor(s).to_tai58(day, sod, tai58);
}
// False before 1972-01-01T00:00:00Z and for |x| >= kUtcMaxAbsTai58.
inline bool tai58_to_utc(const UtcSteps& s, int64_t x, int64_t* day, int64_t* sod) noexcept {
  return x < kUtcMaxAbsTai58 && UtcCursor(s).to_utc(x, day, sod);
}

// TAI58 second at which step i begins: the UTC midnight of its day.
inline int64_t utc_step_start(const UtcSteps& s, int32_t i) noexcept {
  return kTai58DayZero + s.day[i] * kSecondsPerDay + s.tai_utc[i];
}

// Builds the index of a table, as it is published: the starts and the
// inserted seconds of every step, and the buckets (leap.hpp). A table that
// does not begin with 1972-01-01 or whose starts do not ascend gets no
// buckets (indexed 0) and is searched.
inline void index_utc_steps(UtcSteps* steps) noexcept {
  const int32_t n = steps->count;
  bool buckets = n > 0 && steps->day[0] == kDay1972;
  bool spaced = true;
  for (int32_t i = 0; i < n; ++i) {
    steps->start[i] = kTai58DayZero + steps->day[i] * kSecondsPerDay + steps->tai_utc[i];
    const int64_t inserted = i > 0 ? steps->tai_utc[i] - steps->tai_utc[i - 1] : 0;
    steps->inserted_from[i] = steps->start[i] - (inserted > 0 ? inserted : 0);
    if (i == 0) continue;
    // The TAI buckets need the starts to ascend, as they do unless a step
    // falls back by a day or more.
    if (steps->start[i] <= steps->start[i - 1]) buckets = false;
    if (steps->day[i] - steps->day[i - 1] < (int64_t{1} << kUtcDayShift) ||
        steps->start[i] - steps->start[i - 1] < (int64_t{1} << kUtcTaiShift)) {
      spaced = false;
    }
  }
  steps->inserted_from[n] = INT64_MAX;
  for (int32_t i = 0; i < n; ++i) {
    if (i + 1 < n) {
      steps->day_span[i] = static_cast<uint64_t>(steps->day[i + 1] - steps->day[i]);
      const int64_t end = steps->inserted_from[i + 1];
      steps->tai_span[i] = end > steps->start[i] ? static_cast<uint64_t>(end - steps->start[i]) : 0;
    } else {
      // Every later day (|day| * 86400 < 2^62 as ever) and every later second:
      // x - start taken unsigned is below the span exactly for start <= x <= INT64_MAX.
      steps->day_span[i] = uint64_t{1} << 63;
      steps->tai_span[i] =
          static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(steps->start[i]) + 1;
    }
  }
  steps->indexed = !buckets ? kUtcUnindexed : spaced ? kUtcIndexedSpaced : kUtcIndexed;
  if (steps->indexed == 0) return;
  for (int32_t b = 0, i = 0; b < kUtcDayBuckets; ++b) {
    const int64_t first = kDay1972 + (int64_t{b} << kUtcDayShift);
    while (i + 1 < n && steps->day[i + 1] <= first) ++i;
    steps->day_bucket[b] = static_cast<uint8_t>(i);
  }
  for (int32_t b = 0, i = 0; b < kUtcTaiBuckets; ++b) {
    const int64_t first = steps->start[0] + (int64_t{b} << kUtcTaiShift);
    while (i + 1 < n && steps->start[i + 1] <= first) ++i;
    steps->tai_bucket[b] = static_cast<uint8_t>(i);
  }
}

}  // namespace sattime::detail

#endif  // SATTIME_UTC_HPP
