// Text output shared by the formatters (unix2isodate, ydhmsf, unix2ydhmsf,
// get_time): the zone fields, the millisecond rules, the digit writers, the
// result buffer, the classic and bulk forms. The cores report a status; the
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
inline bool split_ms(double t, MsRule rule, int64_t* whole, int32_t* ms) noexcept {
  if (!(std::fabs(t) < kMaxTextSeconds)) return false;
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

// ---- Bulk text (unix2isodate_n, ydhmsf_n, unix2ydhmsf_n): n fixed-width
// records, the date text reused across runs of times in one UTC day.

// Writes the date text of the UTC day of `whole` into head, as a Date
// (a captureless callable) writes it, and returns the second of the day; -1
// outside four-digit years, which lie well inside the calendar core's fast
// range. Out of line: sorted times call it once a day, and the per-value path
// keeps its registers.
template <class Date>
[[gnu::noinline]] int64_t start_day(int64_t whole, char* head) noexcept {
  if (!(whole > -kFastSecondsLimit && whole < kFastSecondsLimit)) return -1;
  const ShiftedDay s = shifted_day(whole);
  const BrokenDownTime f = march_fields(s.day);
  if (f.year < 1000 || f.year > 9999) return -1;
  Date{}(head, f);
  return s.sod;
}

// The records of n times, each as format(t, rec) writes it into record_size
// bytes, "Undefined time" where it fails. For zone 'G' and a four-digit
// year the text is the date, kDate characters that Date{}(p, fields) writes
// (a captureless Date: only its type is used), the clock, kClock characters
// that clock(p, sod) writes for the second of the day, then what rest(p, ms)
// writes: the milliseconds, any suffix and the terminating zero. The date is written once per UTC
// day of the whole second (after the millisecond split), the clock once per second, and both are
// copied while later values stay in that day or second, as sorted scan times do. Other values
// format in full.
template <size_t kDate, size_t kClock, class Format, class Date, class Clock, class Rest>
int format_text_n(size_t n, const double* t, char zone, MsRule rule, char* out, size_t width,
                  size_t record_size, Format format, Date, Clock clock, Rest rest) noexcept {
  if (n == 0) return SATTIME_OK;
  if (width < record_size) return SATTIME_ESIZE;
  if (zone != 'G' && zone != 'L') return SATTIME_EBADZONE;
  char head[kDate + kClock];  // the date and the clock of `second`
  int64_t day_start = 0;
  int64_t second = 0;
  bool have_day = false;
  for (size_t i = 0; i < n; ++i) {
    char* rec = out + i * width;
    // Every byte of the record is written, the text then zeros, so a caller
    // may hand uninitialised memory and read whole records back.
    std::memset(rec, 0, record_size);
    if (width > record_size) [[unlikely]]
      std::memset(rec + record_size, 0, width - record_size);
    const double x = t[i];
    int64_t whole = 0;
    int32_t ms = 0;
    if (zone == 'G' && x != kFill && split_ms(x, rule, &whole, &ms)) {
      if (!have_day || whole != second) {
        // |whole| and |day_start| stay below 1e17: no overflow.
        uint64_t sod = static_cast<uint64_t>(whole - day_start);
        if (!have_day || sod >= static_cast<uint64_t>(kSecondsPerDay)) {
          const int64_t start = start_day<Date>(whole, head);
          have_day = start >= 0;
          if (have_day) {
            sod = static_cast<uint64_t>(start);
            day_start = whole - start;
          }
        }
        if (have_day) {
          clock(head + kDate, static_cast<uint32_t>(sod));
          second = whole;
        }
      }
      if (have_day) {
        std::memcpy(rec, head, sizeof head);
        rest(rec + sizeof head, ms);
        continue;
      }
    }
    if (format(x, rec) != SATTIME_OK) std::memcpy(rec, kUndefinedText, sizeof kUndefinedText);
  }
  return SATTIME_OK;
}

// The year-day records of ydhmsf_n (kRounded) and unix2ydhmsf_n (kFloored)
// (text_ydhmsf.cpp).
int format_ydhmsf_n(size_t n, const double* t, char zone, MsRule rule, char* out,
                    size_t width) noexcept;

}  // namespace sattime::detail

#endif  // SATTIME_TEXT_HPP
