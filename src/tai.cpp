// The TAI93 and TAI58 scales: Unix seconds plus the leap seconds counted since
// 1993. Each formula is evaluated left to right as written, in doubles, so the
// results are the same to the bit as the classic definitions.
#include "internal.hpp"

using namespace sattime::detail;

namespace {

double to_tai93(const LeapKeys& keys, double t) noexcept {
  const double n = leap_count(keys.unix_secs, keys.count, t);
  return (t - kTai93EpochUnix) + n;
}

double from_tai93(const LeapKeys& keys, double tai93) noexcept {
  const double n = leap_count(keys.tai93, keys.count, tai93);
  return (tai93 - n) + kTai93EpochUnix;
}

double to_tai58(const LeapKeys& keys, double t) noexcept {
  const double n = leap_count(keys.unix_secs, keys.count, t);
  return (((t - kTai93EpochUnix) + n) + kTai58To93) + kTaiMinusUtc1993;
}

double from_tai58(const LeapKeys& keys, double tai58) noexcept {
  const double x = (tai58 - kTai58To93) - kTaiMinusUtc1993;
  const double n = leap_count(keys.tai93, keys.count, x);
  return (x - n) + kTai93EpochUnix;
}

// Applies one conversion to n values once the table is loaded.
template <double (*Convert)(const LeapKeys&, double) noexcept>
int convert_n(size_t n, const double* in, double* out) noexcept {
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  const LeapKeys& keys = leap_keys();
  for (size_t i = 0; i < n; ++i) out[i] = Convert(keys, in[i]);
  return SATTIME_OK;
}

}  // namespace

extern "C" {

SATTIME_API double unix_to_tai93(double t) { return to_tai93(leap_keys_or_stop(), t); }

SATTIME_API double tai93_to_unix(double tai93) { return from_tai93(leap_keys_or_stop(), tai93); }

SATTIME_API double unix_to_tai58(double t) { return to_tai58(leap_keys_or_stop(), t); }

SATTIME_API double tai58_to_unix(double tai58) { return from_tai58(leap_keys_or_stop(), tai58); }

// The count is taken at the day's midnight and the seconds of day are added
// after it, so seconds 86400..86401 of an insertion day name the inserted
// second.
SATTIME_API double yds2tai93(int16_t year, int16_t day, double secs) {
  const double midnight = yds_to_unix(year, day, 0.0);
  const LeapKeys& keys = leap_keys_or_stop();
  const double n = leap_count(keys.unix_secs, keys.count, midnight);
  return ((midnight - kTai93EpochUnix) + n) + secs;
}

SATTIME_API int unix_to_tai93_n(size_t n, const double* t, double* out) {
  return convert_n<to_tai93>(n, t, out);
}

SATTIME_API int tai93_to_unix_n(size_t n, const double* tai93, double* out) {
  return convert_n<from_tai93>(n, tai93, out);
}

SATTIME_API int unix_to_tai58_n(size_t n, const double* t, double* out) {
  return convert_n<to_tai58>(n, t, out);
}

SATTIME_API int tai58_to_unix_n(size_t n, const double* tai58, double* out) {
  return convert_n<from_tai58>(n, tai58, out);
}

}  // extern "C"
