// Unix seconds to ISO 8601 text and to year-day digit strings.
#include <fmt/compile.h>
#include <fmt/format.h>
#include <sattime.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "inputs.hpp"
#include "reference.hpp"

namespace sattime::bench {
namespace {

// Shared scratch text for the scalar cases, overwritten at each call. It is larger than the limits
// given to snprintf, which leaves room for the zone suffix appended afterwards.
char buf[64];

// The straightforward design: the host's broken-down time of the truncated
// second, the milliseconds (rounded and carried, or floored), snprintf.
struct HostFields {
  // The whole tm is kept because the local-time text also needs tm_gmtoff from it.
  std::tm tm;
  // A whole number held as a double, since the callers print it with %03.0f.
  double ms;
};
inline HostFields host_fields(double t, char zone, bool round) {
  std::time_t whole = static_cast<std::time_t>(t);
  std::tm tm{};
  // Captures by reference, so a second call after ++whole breaks down the new second.
  auto breakdown = [&] { zone == 'G' ? gmtime_r(&whole, &tm) : localtime_r(&whole, &tm); };
  breakdown();
  const double frac_ms = (t - static_cast<double>(whole)) * 1000.0;
  // The floored form cannot reach 1000 ms, so it needs no carry.
  if (!round) return {tm, std::floor(frac_ms)};
  // The added 0.0005 ms is half a microsecond. A fraction of 0.9996 s gives 999, while 0.9999996 s
  // gives 1000 and carries.
  int ms = static_cast<int>(std::floor(frac_ms + 0.0005));
  if (ms == 1000) {
    ++whole;
    // The extra second may turn the minute, the day or even the year, so the fields are broken
    // down again instead of adding one to tm_sec.
    breakdown();
    ms = 0;
  }
  return {tm, static_cast<double>(ms)};
}

inline void host_isodate(double t, char zone) {
  const HostFields f = host_fields(t, zone, true);
  // snprintf returns the length the full text would have had, so a result at or above the limit
  // means it was cut. The function then returns before a suffix is appended to a shortened text.
  if (std::snprintf(buf, SATTIME_ISODATE_SIZE, "%d-%02d-%02dT%02d:%02d:%02d.%03.0f",
                    f.tm.tm_year + 1900, f.tm.tm_mon + 1, f.tm.tm_mday, f.tm.tm_hour, f.tm.tm_min,
                    f.tm.tm_sec, f.ms) >= SATTIME_ISODATE_SIZE)
    return;
  if (zone == 'G') {
    std::strcat(buf, "Z");
  } else {
    char suffix[16];
    // The + flag takes one of the three columns, so -18000 s gives "-05" and 3600 s gives "+01".
    std::snprintf(suffix, sizeof suffix, "%+03d", static_cast<int>(f.tm.tm_gmtoff) / 3600);
    std::strcat(buf, suffix);
  }
  keep(buf);
}

// round selects which library function is matched: true for ydhmsf, false for unix2ydhmsf.
inline void host_ydhmsf(double t, bool round) {
  const HostFields f = host_fields(t, 'G', round);
  // tm_yday counts from 0 and the text from 001, hence the + 1. The fields carry no separators, so
  // the zero padding is what keeps the columns fixed.
  keep(std::snprintf(buf, SATTIME_YDHMSF_SIZE, "%d%03d%02d%02d%02d%03.0f", f.tm.tm_year + 1900,
                     f.tm.tm_yday + 1, f.tm.tm_hour, f.tm.tm_min, f.tm.tm_sec, f.ms));
  keep(buf);
}

// {fmt} compiled formats over the fast breakdown, straight into the buffer
// (every input's text fits; format_to_n's truncating iterator costs ten times
// more).
inline void fmt_isodate(double t) {
  // The rounding and carry happen here, so the format only ever sees 0 to 999 ms.
  const TextFields f = chrono_text_fields(t, true);
  *fmt::format_to(buf, FMT_COMPILE("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z"), f.year, f.month,
                  f.mday, f.hour, f.minute, f.second, f.ms) = '\0';
  keep(buf);
}
inline void fmt_ydhmsf(double t, bool round) {
  const TextFields f = chrono_text_fields(t, round);
  *fmt::format_to(buf, FMT_COMPILE("{}{:03}{:02}{:02}{:02}{:03}"), f.year, f.yday, f.hour, f.minute,
                  f.second, f.ms) = '\0';
  keep(buf);
}

// The floor: the fast breakdown and a fixed-width digit writer.
inline void digits_isodate(double t) {
  *put_isodate(buf, chrono_text_fields(t, true)) = '\0';
  keep(buf);
}
// put_ydhmsf returns the position after the last digit, and the terminator goes there.
inline void digits_ydhmsf(double t, bool round) {
  *put_ydhmsf(buf, chrono_text_fields(t, round)) = '\0';
  keep(buf);
}

void iso_ours(std::size_t i) { keep(unix2isodate(in.unix[i], 'G')); }
// Writes into buf under the same size limit as the host version, where iso_ours takes the pointer
// the library returns.
void iso_ours_r(std::size_t i) { keep(unix2isodate_r(in.unix[i], 'G', buf, SATTIME_ISODATE_SIZE)); }
void iso_host(std::size_t i) { host_isodate(in.unix[i], 'G'); }
void iso_fmt(std::size_t i) { fmt_isodate(in.unix[i]); }
void iso_digits(std::size_t i) { digits_isodate(in.unix[i]); }

// The local-time pair has no fmt or digits rival, because chrono_text_fields produces UTC fields
// only.
void iso_local_ours(std::size_t i) { keep(unix2isodate(in.unix[i], 'L')); }
void iso_local_host(std::size_t i) { host_isodate(in.unix[i], 'L'); }

void ydhmsf_ours(std::size_t i) { keep(ydhmsf(in.unix[i], 'G')); }
void ydhmsf_ours_r(std::size_t i) { keep(ydhmsf_r(in.unix[i], 'G', buf, SATTIME_YDHMSF_SIZE)); }
// true rounds to the millisecond with a carry, as ydhmsf does.
void ydhmsf_host(std::size_t i) { host_ydhmsf(in.unix[i], true); }
void ydhmsf_fmt(std::size_t i) { fmt_ydhmsf(in.unix[i], true); }
void ydhmsf_digits(std::size_t i) { digits_ydhmsf(in.unix[i], true); }

void u2y_ours(std::size_t i) { keep(unix2ydhmsf(in.unix[i], 'G')); }
void u2y_ours_r(std::size_t i) { keep(unix2ydhmsf_r(in.unix[i], 'G', buf, SATTIME_YDHMSF_SIZE)); }
// false floors: a fraction of 0.9999996 s stays at 999 ms here, where the ydhmsf cases move on to
// the next second.
void u2y_host(std::size_t i) { host_ydhmsf(in.unix[i], false); }
void u2y_fmt(std::size_t i) { fmt_ydhmsf(in.unix[i], false); }
void u2y_digits(std::size_t i) { digits_ydhmsf(in.unix[i], false); }

// Bulk: n fixed-width records, against the loop of _r calls into the same
// records.
char records[kCount * SATTIME_ISODATE_SIZE];

void iso_n_ours() {
  keep(unix2isodate_n(kCount, in.unix.data(), 'G', records, SATTIME_ISODATE_SIZE));
}
// Writes record i at the same offset as the bulk call, so both fill an identical layout and differ
// only in how they are called.
void iso_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    keep(unix2isodate_r(in.unix[i], 'G', records + i * SATTIME_ISODATE_SIZE, SATTIME_ISODATE_SIZE));
}
// Uses the front of records with the shorter stride. The array is sized for SATTIME_ISODATE_SIZE,
// so a stride above that would run past its end.
void ydhmsf_n_ours() { keep(ydhmsf_n(kCount, in.unix.data(), 'G', records, SATTIME_YDHMSF_SIZE)); }
void ydhmsf_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    keep(ydhmsf_r(in.unix[i], 'G', records + i * SATTIME_YDHMSF_SIZE, SATTIME_YDHMSF_SIZE));
}
void u2y_n_ours() {
  keep(unix2ydhmsf_n(kCount, in.unix.data(), 'G', records, SATTIME_YDHMSF_SIZE));
}
void u2y_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    keep(unix2ydhmsf_r(in.unix[i], 'G', records + i * SATTIME_YDHMSF_SIZE, SATTIME_YDHMSF_SIZE));
}

// The same over sorted scan times.
template <auto Bulk, auto Scalar, std::size_t Size, Scan S>
void scan_n_ours() {
  // Takes the same template arguments as scan_n_loop, so SCAN_CASES can pass one list to both.
  keep(Bulk(kCount, scan_times(S).data(), 'G', records, Size));
}
template <auto Bulk, auto Scalar, std::size_t Size, Scan S>
void scan_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    keep(Scalar(scan_times(S)[i], 'G', records + i * Size, Size));
}
// Expands to four table rows, two input spacings times bulk and loop. op must be a string literal,
// because the suffix is joined to it by literal concatenation: "ydhmsf_n" becomes
// "ydhmsf_n:scan_1ms".
#define SCAN_CASES(op, bulk, scalar, size)                                          \
  {op ":scan_1ms", "sattime", scan_n_ours<bulk, scalar, size, Scan::k1ms>},         \
      {op ":scan_1ms", "loop", scan_n_loop<bulk, scalar, size, Scan::k1ms>},        \
      {op ":scan_10hz", "sattime", scan_n_ours<bulk, scalar, size, Scan::k10hz>}, { \
    op ":scan_10hz", "loop", scan_n_loop<bulk, scalar, size, Scan::k10hz>           \
  }

// The first string groups the rivals. SCAN_CASES rows need a bulk and a scalar function of the
// same operation together with its record size, since that size is both stride and limit.
const Register kCases{
    {"unix2isodate", "sattime", each<iso_ours>},
    {"unix2isodate", "sattime_r", each<iso_ours_r>},
    {"unix2isodate", "host", each<iso_host>},
    {"unix2isodate", "fmt", each<iso_fmt>},
    {"unix2isodate", "digits", each<iso_digits>},
    {"unix2isodate_L", "sattime", each<iso_local_ours>},
    {"unix2isodate_L", "host", each<iso_local_host>},
    {"ydhmsf", "sattime", each<ydhmsf_ours>},
    {"ydhmsf", "sattime_r", each<ydhmsf_ours_r>},
    {"ydhmsf", "host", each<ydhmsf_host>},
    {"ydhmsf", "fmt", each<ydhmsf_fmt>},
    {"ydhmsf", "digits", each<ydhmsf_digits>},
    {"unix2ydhmsf", "sattime", each<u2y_ours>},
    {"unix2ydhmsf", "sattime_r", each<u2y_ours_r>},
    {"unix2ydhmsf", "host", each<u2y_host>},
    {"unix2ydhmsf", "fmt", each<u2y_fmt>},
    {"unix2ydhmsf", "digits", each<u2y_digits>},
    {"unix2isodate_n", "sattime", iso_n_ours},
    {"unix2isodate_n", "loop", iso_n_loop},
    {"ydhmsf_n", "sattime", ydhmsf_n_ours},
    {"ydhmsf_n", "loop", ydhmsf_n_loop},
    {"unix2ydhmsf_n", "sattime", u2y_n_ours},
    {"unix2ydhmsf_n", "loop", u2y_n_loop},
    SCAN_CASES("unix2isodate_n", unix2isodate_n, unix2isodate_r, SATTIME_ISODATE_SIZE),
    SCAN_CASES("ydhmsf_n", ydhmsf_n, ydhmsf_r, SATTIME_YDHMSF_SIZE),
    SCAN_CASES("unix2ydhmsf_n", unix2ydhmsf_n, unix2ydhmsf_r, SATTIME_YDHMSF_SIZE),
};
#undef SCAN_CASES

}  // namespace
}  // namespace sattime::bench
