// The leap-second table (leapsecond.cpp): its types, the process-wide load
// and the count of leap seconds at an instant.
#ifndef SATTIME_LEAP_HPP
#define SATTIME_LEAP_HPP

#include "sattime.h"

#include <cstddef>
#include <cstdint>

namespace sattime::detail {

// ---- Leap-second table (leapsecond.cpp) and the TAI scales built on it (tai.cpp)

inline constexpr int kLeapSlots = 32;
struct LeapTable {
  double unix_secs[kLeapSlots];  // Unix seconds of the midnight after each inserted second
  double tai93[kLeapSlots];      // TAI93 seconds of each inserted second
  int32_t count;                 // entries in use, 0..31
};
// Reads the records of a whole leap-second file held in data[0, size) (first line
// included, and skipped as the loader skips it) into *table. Returns SATTIME_OK, or
// SATTIME_EFULL when a 32nd entry after 1992 is met. Never reads outside [data, data+size).
int parse_leap_records(const char* data, size_t size, LeapTable* table) noexcept;

// Search keys of the loaded table. Slot i holds the largest of entries 0..i
// (NaN entries passed over) and the slots from count on hold +inf, so the keys
// ascend and the first key above an instant sits at the index of the first
// entry above it in file order, whatever that order is.
struct LeapKeys {
  double unix_secs[kLeapSlots];
  double tai93[kLeapSlots];
  int32_t count;
};

// Loads the table once per process, safe with threads: SATTIME_OK (at once
// when loaded), or SATTIME_ENOROOT, SATTIME_ENOFILE, SATTIME_EFULL with the
// table left unloaded so that a later call tries again.
int load_leap_table() noexcept;

// The loaded keys; only after load_leap_table() gave SATTIME_OK.
const LeapKeys& leap_keys() noexcept;

// The loaded keys, loading them first if needed; a failed load stops the
// process with the leap-second loader's message.
const LeapKeys& leap_keys_or_stop() noexcept;

// Leap seconds counted at instant x against one key row: the index of the
// first entry above x, or count when none is (an entry equal to x is
// counted). Five halvings over slots 0..30, then capped at count, which also
// covers x = +inf and NaN.
inline int32_t leap_count(const double (&key)[kLeapSlots], int32_t count, double x) noexcept {
  int32_t lo = 0;
  for (int32_t step = kLeapSlots / 2; step > 0; step /= 2) {
    if (!(key[lo + step - 1] > x)) lo += step;
  }
  return lo < count ? lo : count;
}

// TAI-UTC from 1972-01-01 on, the whole-second era of UTC: step i holds from
// the UTC midnight that starts day[i] (days since 1970-01-01) with TAI-UTC
// tai_utc[i] seconds. Days ascend. An inserted second ends the day before a
// step up by one. A published table never changes (hot reload publishes a
// new one), so a reader may keep the pointer for the life of the process.
inline constexpr int kUtcSlots = 128;
struct UtcSteps {
  int32_t count;  // 1..kUtcSlots; day[0] is 1972-01-01 with 10 s
  int64_t day[kUtcSlots];
  int32_t tai_utc[kUtcSlots];
};

// The steps of the table in use, loading it first as init_leapsecond_arrays_r
// does. SATTIME_OK with *out set, or the load status with *out untouched.
// Takes no lock once loaded.
int utc_steps(const UtcSteps** out) noexcept;

}  // namespace sattime::detail

#endif  // SATTIME_LEAP_HPP
