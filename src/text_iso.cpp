// ISO 8601 text: Unix seconds to "YYYY-MM-DDThh:mm:ss.sssZ" (or a local-time
// "+hh" suffix) and back.
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "civil.hpp"
#include "records.hpp"
#include "scan.hpp"
#include "text.hpp"
#include "text_lanes.hpp"

using namespace sattime::detail;

// The formatting core: SATTIME_OK with the text in buf (TIME_UNDEFINED gives
// "Undefined time", tested before the zone), or SATTIME_EBADZONE,
// SATTIME_ERANGE, SATTIME_ESIZE with buf "" when size > 0.
int sattime::detail::format_isodate(double t, char zone, char* buf, size_t size) noexcept {
  if (t == kFill) return put_result(kUndefinedText, sizeof kUndefinedText - 1, buf, size);
  if (zone != 'G' && zone != 'L') return fail_text(SATTIME_EBADZONE, buf, size);
  int64_t whole = 0;
  int32_t ms = 0;
  BrokenDownTime f{};
  if (!split_ms(t, MsRule::kRounded, &whole, &ms) || !zone_fields(whole, zone, &f)) {
    return fail_text(SATTIME_ERANGE, buf, size);
  }
  // Whole hours east, truncated toward zero, as "%+03d" prints them: +05 for
  // Asia/Kolkata, -03 for three and a half hours west.
  const int32_t hours = static_cast<int32_t>(f.gmtoff) / 3600;
  const int32_t hours_mag = hours < 0 ? -hours : hours;
  const size_t year_len = int_length(f.year);
  const size_t suffix_len = zone == 'G' ? 1 : 1 + (hours_mag < 100 ? 2 : int_length(hours_mag));
  const size_t len = year_len + 19 + suffix_len;
  if (buf == nullptr || len >= size) return fail_text(SATTIME_ESIZE, buf, size);
  char* p = put_int(buf, f.year);
  *p++ = '-';
  p = put2(p, f.month);
  *p++ = '-';
  p = put2(p, f.mday);
  *p++ = 'T';
  p = put2(p, f.hour);
  *p++ = ':';
  p = put2(p, f.minute);
  *p++ = ':';
  p = put2(p, f.second);
  *p++ = '.';
  p = put3(p, ms);
  if (zone == 'G') {
    *p++ = 'Z';
  } else {
    *p++ = hours < 0 ? '-' : '+';
    p = hours_mag < 100 ? put2(p, hours_mag) : put_int(p, hours_mag);
  }
  *p = '\0';
  return SATTIME_OK;
}

namespace {

// Saturation of a decimal exponent: far past the double range, far inside int64.
constexpr int64_t kExponentCap = 1'000'000'000;

// Fractions of up to this many digits are read by one division.
constexpr int kFastDigits = 15;
constexpr double kPowersOf10[kFastDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The usual text, "YYYY-MM-DDThh:mm:ss" with every field in range, read at
// fixed positions; strptime reads such a text the same way. False for any
// other, which the general reading below takes.
constexpr char kShape[] = "9999-99-99T99:99:99";
constexpr size_t kShapeLength = sizeof kShape - 1;

bool read_canonical(const char* s, int32_t fields[6]) noexcept {
  if (!has_shape(s, kShape)) return false;
  fields[0] = read_digits<4>(s);
  fields[1] = read_digits<2>(s + 5);
  fields[2] = read_digits<2>(s + 8);
  fields[3] = read_digits<2>(s + 11);
  fields[4] = read_digits<2>(s + 14);
  fields[5] = read_digits<2>(s + 17);
  return fields[1] >= 1 && fields[1] <= 12 && fields[2] >= 1 && fields[2] <= 31 &&
         fields[3] <= 23 && fields[4] <= 59 && fields[5] <= 61;
}

// One number field read as strptime reads it: white space skipped, at least
// one digit, then more digits while fewer than max_digits are read and the
// value times ten stays within hi. False, leaving *val alone, when no digit
// comes or the value is outside lo..hi.
bool get_number(const char*& p, int32_t lo, int32_t hi, int32_t max_digits, int32_t* val) noexcept {
  while (is_space(*p)) ++p;
  if (!is_digit(*p)) return false;
  int32_t v = 0;
  int32_t n = max_digits;
  do {
    v = v * 10 + (*p++ - '0');
  } while (--n > 0 && v * 10 <= hi && is_digit(*p));
  if (v < lo || v > hi) return false;
  *val = v;
  return true;
}

// The number atof reads from a text starting with '.': digits, then an
// optional exponent; 0.0 where no digit follows the '.'. from_chars rounds
// as strtod does but reports a result beyond the double range instead of
// giving it, so that case is finished here as strtod finishes it: +inf for
// an overflow, 0.0 for an underflow. The two are told apart by the decimal
// exponent of the first nonzero digit, which lies hundreds away from zero.
double read_fraction(const char* dot) noexcept {
  // Up to 15 digits and no exponent, the usual case: digits / 10^n is then
  // the correctly rounded value, as from strtod, for both operands are exact.
  const char* q = dot + 1;
  uint64_t digits = 0;
  int n = 0;
  for (; n <= kFastDigits && is_digit(q[n]); ++n)
    digits = digits * 10 + static_cast<uint64_t>(q[n] - '0');
  if (n == 0) return 0.0;
  if (n <= kFastDigits && q[n] != 'e' && q[n] != 'E') {
    return static_cast<double>(digits) / kPowersOf10[n];
  }
  const char* end = dot + std::strlen(dot);
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(dot, end, v);
  if (r.ec == std::errc::result_out_of_range) {
    const char* q = dot + 1;
    int64_t zeros = 0;
    for (; *q == '0'; ++q) ++zeros;
    while (is_digit(*q)) ++q;
    int64_t exponent = 0;
    bool negative = false;
    if (*q == 'e' || *q == 'E') {
      ++q;
      if (*q == '+' || *q == '-') negative = *q++ == '-';
      for (; is_digit(*q); ++q) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (*q - '0');
      }
    }
    return (negative ? -exponent : exponent) - zeros > 0 ? HUGE_VAL : 0.0;
  }
  return r.ec == std::errc() ? v : 0.0;
}

// isodate2unix's reading: *out always gets the classic result; SATTIME_OK
// when all six date-time fields were read, else SATTIME_EBADTEXT. NULL reads
// as "".
int read_isodate(const char* text, double* out) noexcept {
  if (text == nullptr) text = "";
  // strptime into a cleared record: year 1900, January, day 0 until read.
  int32_t year = 1900, month = 1, mday = 0, hour = 0, minute = 0, second = 0;
  int32_t v = 0;
  const char* p = text;
  bool complete = false;
  int32_t fields[6];
  if (read_canonical(text, fields)) {
    year = fields[0];
    month = fields[1];
    mday = fields[2];
    hour = fields[3];
    minute = fields[4];
    second = fields[5];
    p = text + kShapeLength;
    complete = true;
  } else if (get_number(p, 0, 9999, 4, &v)) {
    year = v;
    if (scan_char(p, '-') && get_number(p, 1, 12, 2, &v)) {
      month = v;
      if (scan_char(p, '-') && get_number(p, 1, 31, 2, &v)) {
        mday = v;
        if (scan_char(p, 'T') && get_number(p, 0, 23, 2, &v)) {
          hour = v;
          if (scan_char(p, ':') && get_number(p, 0, 59, 2, &v)) {
            minute = v;
            if (scan_char(p, ':') && get_number(p, 0, 61, 2, &v)) {
              second = v;
              complete = true;
            }
          }
        }
      }
    }
  }
  // month is 1..12 here: read, or January as cleared.
  const int64_t secs = days_from_civil(year, month, mday) * kSecondsPerDay + int64_t{hour} * 3600 +
                       int64_t{minute} * 60 + second;
  double r = static_cast<double>(secs);
  // The reading consumes no '.', so the text's first '.' is at or after p.
  const char* dot = *p == '.' ? p : std::strchr(p, '.');
  if (dot != nullptr) r += read_fraction(dot);
  *out = r;
  return complete ? SATTIME_OK : SATTIME_EBADTEXT;
}

}  // namespace

extern "C" {

SATTIME_API const char* unix2isodate(double t, char zone) {
  thread_local char text[SATTIME_ISODATE_SIZE];
  return classic_text(t, zone, format_isodate, text, 'W', "unix2isodate", __FILE__, __LINE__);
}

SATTIME_API int unix2isodate_r(double t, char zone, char* buf, size_t size) {
  return format_isodate(t, zone, buf, size);
}

SATTIME_API int unix2isodate_n(size_t n, const double* t, char zone, char* out, size_t width) {
  if (n == 0) return SATTIME_OK;
  if (width < SATTIME_ISODATE_SIZE) return SATTIME_ESIZE;
  if (zone != 'G' && zone != 'L') return SATTIME_EBADZONE;
  const ZoneRefreshOnce zone_once(zone);
  isodate_out_lanes(best_lane_target(), n, t, zone, out, width);
  return SATTIME_OK;
}

SATTIME_API double isodate2unix(const char* text) {
  double r = 0.0;
  read_isodate(text, &r);
  return r;
}

SATTIME_API int isodate2unix_r(const char* text, double* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  double r = 0.0;
  if (text == nullptr || read_isodate(text, &r) != SATTIME_OK) return SATTIME_EBADTEXT;
  // A fraction such as ".5e400" reads as infinity: no time, not a success.
  if (!__builtin_isfinite(r)) return SATTIME_ERANGE;
  *out = r;
  return SATTIME_OK;
}

SATTIME_API int isodate2unix_n(size_t n, const char* text, size_t width, double* out) {
  if (width == 0) return SATTIME_ESIZE;
  return isodate2unix_lanes(best_lane_target(), n, text, width, out);
}

}  // extern "C"

int sattime::detail::isodate2unix_record(const char* rec, size_t width, double* out) noexcept {
  RecordReader record;
  const int s = isodate2unix_r(record(rec, width), out);
  if (s != SATTIME_OK) *out = __builtin_nan("");
  return s;
}
