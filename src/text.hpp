// Text output shared by the formatters (unix2isodate, ydhmsf, unix2ydhmsf,
// get_time): the zone fields, the millisecond rules, the digit writers, the
// result buffer, the classic forms. The cores report a status; the
// exported functions apply the documented policy ("Undefined time", the
// fatal stops).
#ifndef SATTIME_TEXT_HPP
#define SATTIME_TEXT_HPP

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "civil.hpp"
#include "stop.hpp"
#include "zone.hpp"

namespace sattime::detail {

inline constexpr char kUndefinedText[] = "Undefined time";

// Largest |Unix seconds| the formatters take: beyond the host's own limit of
// broken-down time (a year whose tm_year overflows int) and exact in int64.
inline constexpr double kMaxTextSeconds = 1e17;

// Broken-down time of whole Unix seconds in zone 'G' (UTC, by the civil-day
// arithmetic) or 'L' (host local time, localtime_r). False where the host
// gives no broken-down time (localtime_r fails, or for 'G' the year is one
// gmtime_r rejects: tm_year outside int). Any zone other than 'L' is taken as
// 'G'; callers check the selector first.
inline bool zone_fields(int64_t whole, char zone, BrokenDownTime* out) noexcept {
  if (zone != 'L') {
    utc_fields(whole, out);
    return out->year - 1900 >= INT32_MIN && out->year - 1900 <= INT32_MAX;
  }
  const std::time_t secs = static_cast<std::time_t>(whole);
  std::tm tm{};
  // localtime_r, unlike localtime, need not look at TZ again: a changed TZ
  // counts at once, a changed /etc/localtime within a second (zone.hpp).
  refresh_zone();
  if (localtime_r(&secs, &tm) == nullptr) return false;
  *out = {int64_t{tm.tm_year} + 1900,
          tm.tm_mon + 1,
          tm.tm_mday,
          tm.tm_yday + 1,
          tm.tm_hour,
          tm.tm_min,
          tm.tm_sec,
          static_cast<int64_t>(tm.tm_gmtoff)};
  return true;
}

// How the milliseconds are taken from the fraction of a second:
//   kRounded  floor(frac * 1000 + 0.0005): within half a microsecond below a
//             millisecond counts as that millisecond; 1000 carries into the
//             next second (unix2isodate, ydhmsf);
//   kFloored  floor(frac * 1000), no carry (unix2ydhmsf).
enum class MsRule { kRounded, kFloored };

// Splits a Unix time into the whole second taken downward and milliseconds
// 0..999. The fraction is t - trunc(t), which is exact; a negative fraction
// gives negative milliseconds that then borrow a second. (t - floor(t) would
// round to 1.0 for tiny negative t.) False for NaN, +-inf and
// |t| >= kMaxTextSeconds.
// split_ms_within takes |t| < kMaxTextSeconds as given (the bulk writers'
// blocks check a narrower range first).
inline void split_ms_within(double t, MsRule rule, int64_t* whole, int32_t* ms) noexcept {
  int64_t w = static_cast<int64_t>(t);
  double scaled = (t - static_cast<double>(w)) * 1000.0;
  if (rule == MsRule::kRounded) scaled += 0.0005;
  // floor(scaled), which lies in (-1000, 1000.0005): truncate, then step down
  // where truncation went up.
  int32_t m = static_cast<int32_t>(scaled);
  if (static_cast<double>(m) > scaled) --m;
  if (m < 0) {
    m += 1000;
    --w;
  }
  if (m == 1000) {
    m = 0;
    ++w;
  }
  *whole = w;
  *ms = m;
}
inline bool split_ms(double t, MsRule rule, int64_t* whole, int32_t* ms) noexcept {
  if (!(std::fabs(t) < kMaxTextSeconds)) return false;
  split_ms_within(t, rule, whole, ms);
  return true;
}

// Fixed-width decimal writers; each returns the position after its digits.
struct DigitPairs {
  char d[200];
  constexpr DigitPairs() : d() {
    for (int i = 0; i < 100; ++i) {
      d[2 * i] = static_cast<char>('0' + i / 10);
      d[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs{};

// v in 0..99, two digits.
inline char* put2(char* p, int32_t v) noexcept {
  std::memcpy(p, &kDigitPairs.d[2 * v], 2);
  return p + 2;
}
// v in 0..999, three digits.
inline char* put3(char* p, int32_t v) noexcept {
  *p = static_cast<char>('0' + v / 100);
  return put2(p + 1, v % 100);
}
// y in 1000..9999, four digits.
inline char* put_year4(char* p, int64_t y) noexcept {
  const uint32_t u = static_cast<uint32_t>(y);
  return put2(put2(p, static_cast<int32_t>(u / 100)), static_cast<int32_t>(u % 100));
}
// Characters printf's %lld prints for v.
inline size_t int_length(int64_t v) noexcept {
  if (v >= 1000 && v <= 9999) return 4;
  size_t n = v < 0 ? 2 : 1;
  for (uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); u >= 10;
       u /= 10) {
    ++n;
  }
  return n;
}
// Any v as printf's %lld prints it: minimal digits, '-' for negatives.
inline char* put_int(char* p, int64_t v) noexcept {
  if (v >= 1000 && v <= 9999) return put_year4(p, v);
  uint64_t u = static_cast<uint64_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0 - u;
  }
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}
// The clock of a second of the day as "hh<sep>mm<sep>ss" (sep '\0' for none).
template <char Sep>
inline char* put_clock(char* p, uint32_t sod) noexcept {
  const TimeOfDay c = clock_of(sod);
  p = put2(p, c.hour);
  if constexpr (Sep != '\0') *p++ = Sep;
  p = put2(p, c.minute);
  if constexpr (Sep != '\0') *p++ = Sep;
  return put2(p, c.second);
}

// Copies text of length len plus a terminating zero into buf of size bytes:
// SATTIME_OK, or SATTIME_ESIZE (buf "" when size > 0) if it does not fit.
inline int put_result(const char* text, size_t len, char* buf, size_t size) noexcept {
  if (buf == nullptr || len >= size) {
    if (buf != nullptr && size > 0) buf[0] = '\0';
    return SATTIME_ESIZE;
  }
  for (size_t i = 0; i < len; ++i) buf[i] = text[i];
  buf[len] = '\0';
  return SATTIME_OK;
}

// Writes "" into buf when it has room and returns code.
inline int fail_text(int code, char* buf, size_t size) noexcept {
  if (buf != nullptr && size > 0) buf[0] = '\0';
  return code;
}

// The classic form of a formatter: "Undefined time" for the fill value, a
// zone other than 'G' or 'L' stops the process ("-<level>- <file> line
// <line>: Bad timezone argument passed to <name>()."), otherwise the text
// format(t, zone, text, kSize) writes into the formatter's per-thread
// buffer `text`, "Undefined time" where it fails. The core is inlined, as a
// direct call would be.
template <size_t kSize, class Format>
[[gnu::flatten]] const char* classic_text(double t, char zone, Format format, char (&text)[kSize],
                                          char level, const char* name, const char* file,
                                          int line) noexcept {
  if (t == kFill) return kUndefinedText;
  if (zone != 'G' && zone != 'L') {
    fatal_stop(stderr, "-%c- %s line %d: Bad timezone argument passed to %s().\n", level, file,
               line, name);
  }
  return format(t, zone, text, kSize) == SATTIME_OK ? text : kUndefinedText;
}

// The year-day core (text_ydhmsf.cpp): SATTIME_OK with the text in buf
// (TIME_UNDEFINED gives "Undefined time", tested before the zone), or
// SATTIME_EBADZONE, SATTIME_ERANGE, SATTIME_ESIZE with buf "" when size > 0.
int format_ydhmsf(double t, char zone, MsRule rule, char* buf, size_t size) noexcept;

// The ISO 8601 core (text_iso.cpp), with format_ydhmsf's outcomes:
// "YYYY-MM-DDThh:mm:ss.sssZ" in zone 'G', a "+hh" suffix in zone 'L'.
int format_isodate(double t, char zone, char* buf, size_t size) noexcept;

// The bulk text forms write their records in lanes (text_lanes.hpp), each
// value outside the records' layout through the cores above.

}  // namespace sattime::detail

#endif  // SATTIME_TEXT_HPP
