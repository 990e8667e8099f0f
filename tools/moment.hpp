// The instant a Moment carries, and the constants of its parts: shared by the
// readers (forms.cpp) and the writers (write.cpp).
#ifndef SATTIME_TOOL_MOMENT_HPP
#define SATTIME_TOOL_MOMENT_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "epochs.hpp"
#include "forms.hpp"
#include "sattime.h"

namespace sattime::tool {

inline constexpr int64_t kAttosPerSecond = 1000000000000000000;
inline constexpr double kAttos = 1e18;

// Unix seconds of 1972-01-01T00:00:00Z, where the library's UTC starts: two
// years holding no leap day.
inline constexpr int64_t kUnixAt1972 = 2 * 365 * kSecondsPerDay;
// TAI58 at TAI93 0, as the classic scales add them.
inline constexpr int64_t kTai58At1993 =
    static_cast<int64_t>(kSecondsFrom1958To1993) + kTaiMinusUtcAt1993;

inline constexpr int64_t kAttosPerMs = kAttosPerSecond / 1000;

// Each millisecond's fraction of a second i / 1000 as the nearest double.
inline constexpr auto kMsFractions = [] {
  std::array<double, 1000> f{};
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<double>(i) / 1000.0;
  return f;
}();

// asec (0 up to 10^18) / 10^18 as the nearest double. Whole milliseconds,
// the usual input, come from kMsFractions: both are the nearest double to
// the same quotient (asec and 10^18 are exact doubles), and the table spares
// each line a division on its critical path.
inline double fraction_of(int64_t asec) {
  if (asec >= 0 && asec < kAttosPerSecond && asec % kAttosPerMs == 0)
    return kMsFractions[static_cast<size_t>(asec / kAttosPerMs)];
  return static_cast<double>(asec) / kAttos;
}

// Whether exact instants may be made (use_exact_instants).
bool exact_instants();

// m as the exact instant t; false (m untouched) when t has no Unix reading,
// before 1972-01-01 UTC.
bool set_exact(const sattime_instant& t, Moment* m);
// The same with sattime_to_unix(t) given (sattime_to_unix_n's element).
bool set_exact(const sattime_instant& t, double unix, Moment* m);

// m from Unix seconds whole + asec (attoseconds) and the double of them; the
// instant is made when a writer needs it (instant_of).
void set_unix(int64_t whole, int64_t asec, double unix, Moment* m);

// m from a Unix double that no decimal text gave: its exact value.
void set_unix_double(double unix, Moment* m);

// The exact instant of m, made from its Unix parts when a reader did not
// make it; false before 1972 and without the table.
bool instant_of(const Moment& m, sattime_instant* t);

// The exact UTC fields of m; false for one the reader did not make exact.
bool utc_fields(const Moment& m, sattime_civil* c);

// The whole Unix second and attoseconds of m, on the second before an
// inserted one for an instant inside it (*sixty set).
bool unix_parts(const Moment& m, int64_t* whole, int64_t* asec, bool* sixty);

// The TAI58 count whose TAI calendar reading is 1970-01-01T00:00:00: the
// days from 1958 to 1970 times a day.
inline constexpr int64_t kCalendarAt1970 = kCcsdsDaysTo1970 * kSecondsPerDay;

// A POSIX epoch as an elapsed TAI one whose instants read, on the TAI
// calendar, as the POSIX times themselves: its counts convert in every year
// without the leap table, and an instant t of it is Unix seconds t.sec -
// kCalendarAt1970 plus t.asec. Other epochs are returned as they are.
inline sattime_epoch calendar_epoch(const sattime_epoch& e) {
  if (e.scale != SATTIME_POSIX) return e;
  return {SATTIME_TAI, {e.origin.sec + kCalendarAt1970, e.origin.asec}, e.unit_num, e.unit_den};
}

// Unix seconds of 1582-10-15T00:00:00Z, where CF's standard calendar turns
// from Julian to Gregorian.
inline constexpr int64_t kUnixAtGregorianStart = -141427 * kSecondsPerDay;

// The fixed epochs of the mjd and gpssec forms.
const sattime_epoch& mjd_epoch();
const sattime_epoch& gps_seconds_epoch();

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_MOMENT_HPP
