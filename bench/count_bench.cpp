// Counts since an epoch: sattime_from_count_n against the scalar call in a
// loop and against sattime_from_unix_n on the same times, for a POSIX epoch
// (unix, the same work as from_unix plus the count), an elapsed one in whole
// seconds (tai93) and one in nanoseconds (tt2000); sattime_to_count_n
// likewise. The shared inputs' times before 1972 are moved on by 28 years,
// as the instant cases move them.
#include <sattime.h>

#include <array>
#include <cmath>

#include "inputs.hpp"

namespace sattime::bench {
namespace {

constexpr double kUnix1972 = 63072000.0;
// Seven leap days fall in any 28 years from 1958 to 1971, so the shift keeps month, day and
// weekday. The earliest shared input, 1958-01-01, becomes 1986-01-01, past the 1972 bound.
constexpr double k28Years = (28 * 365 + 7) * 86400.0;

struct CountInputs {
  std::array<double, kCount> unix;  // whole seconds from 1972 on
  std::array<int64_t, kCount> unix_count, tai93_count, tt2000_count;
  std::array<sattime_instant, kCount> instant;
  sattime_epoch unix_epoch, tai93, tt2000;
};

// Built on the first call and shared by the cases after it. A namespace-scope object would read
// `in`, which another source file defines, while the order of dynamic initialization between files
// is unspecified.
const CountInputs& count_inputs() {
  static const CountInputs v = [] {
    CountInputs x{};
    sattime_epoch_named("unix", &x.unix_epoch);
    sattime_epoch_named("tai93", &x.tai93);
    sattime_epoch_named("tt2000", &x.tt2000);
    for (std::size_t i = 0; i < kCount; ++i) {
      // Dropping the fraction makes the double and the integer count name exactly the same time,
      // so the cast below loses nothing. floor goes down for negative times too: -1.5 becomes -2,
      // which then moves into 1986-1999.
      double u = std::floor(in.unix[i]);
      if (u < kUnix1972) u += k28Years;
      x.unix[i] = u;
      x.unix_count[i] = static_cast<int64_t>(u);
      sattime_from_unix(u, &x.instant[i]);
      sattime_to_count(&x.tai93, x.instant[i], &x.tai93_count[i]);
      // Nanoseconds fit in int64_t here: the times end before 2041, about 1.3e18 ns from 2000,
      // against a limit near 9.2e18.
      sattime_to_count(&x.tt2000, x.instant[i], &x.tt2000_count[i]);
    }
    return x;
  }();
  return v;
}

// Output blocks shared by the bulk cases; each run overwrites them from the start, so nothing may
// rely on their contents between cases.
sattime_instant g_out[kCount];
int64_t g_counts[kCount];

void from_count_n(const sattime_epoch& e, const std::array<int64_t, kCount>& c) {
  keep(sattime_from_count_n(kCount, &e, c.data(), g_out, nullptr));
  keep(g_out[kCount - 1]);
}
// Each result goes to one local and is kept there, so unlike the bulk form this loop doesn't fill
// g_out.
void from_count_loop(const sattime_epoch& e, const std::array<int64_t, kCount>& c) {
  for (std::size_t i = 0; i < kCount; ++i) {
    sattime_instant t;
    keep(sattime_from_count(&e, c[i], &t));
    keep(t);
  }
}
void to_count_n(const sattime_epoch& e) {
  const CountInputs& x = count_inputs();
  keep(sattime_to_count_n(kCount, &e, x.instant.data(), g_counts, nullptr));
  keep(g_counts[kCount - 1]);
}
void to_count_loop(const sattime_epoch& e) {
  const CountInputs& x = count_inputs();
  for (std::size_t i = 0; i < kCount; ++i) {
    int64_t n;
    keep(sattime_to_count(&e, x.instant[i], &n));
    keep(n);
  }
}

void unix_n() { from_count_n(count_inputs().unix_epoch, count_inputs().unix_count); }
void unix_loop() { from_count_loop(count_inputs().unix_epoch, count_inputs().unix_count); }
void tai93_n() { from_count_n(count_inputs().tai93, count_inputs().tai93_count); }
void tai93_loop() { from_count_loop(count_inputs().tai93, count_inputs().tai93_count); }
void tt2000_n() { from_count_n(count_inputs().tt2000, count_inputs().tt2000_count); }
void tt2000_loop() { from_count_loop(count_inputs().tt2000, count_inputs().tt2000_count); }
// Reads the doubles that unix_count was cast from, so its row in the unix group converts the same
// times as the other two.
void from_unix_n() {
  keep(sattime_from_unix_n(kCount, count_inputs().unix.data(), g_out, nullptr));
  keep(g_out[kCount - 1]);
}
void to_unix_count_n() { to_count_n(count_inputs().unix_epoch); }
void to_unix_count_loop() { to_count_loop(count_inputs().unix_epoch); }
void to_tt2000_n() { to_count_n(count_inputs().tt2000); }
void to_tt2000_loop() { to_count_loop(count_inputs().tt2000); }

// Rows with the same first string form one comparison; the second string tells the implementations
// apart.
const Register kCases{
    {"sattime_from_count_n_unix", "sattime", unix_n},
    {"sattime_from_count_n_unix", "loop", unix_loop},
    {"sattime_from_count_n_unix", "sattime_from_unix_n", from_unix_n},
    {"sattime_from_count_n_tai93", "sattime", tai93_n},
    {"sattime_from_count_n_tai93", "loop", tai93_loop},
    {"sattime_from_count_n_tt2000", "sattime", tt2000_n},
    {"sattime_from_count_n_tt2000", "loop", tt2000_loop},
    {"sattime_to_count_n_unix", "sattime", to_unix_count_n},
    {"sattime_to_count_n_unix", "loop", to_unix_count_loop},
    {"sattime_to_count_n_tt2000", "sattime", to_tt2000_n},
    {"sattime_to_count_n_tt2000", "loop", to_tt2000_loop},
};

}  // namespace
}  // namespace sattime::bench
