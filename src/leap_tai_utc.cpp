// The tai-utc.dat reader: records read as glibc's fscanf reads them, the
// classic entries after 1992 kept in file order, and for the status the
// TAI-UTC steps the records carry, the expiry in the skipped first line and
// the line where reading stopped.
#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "leap.hpp"
#include "scan.hpp"

using namespace sattime::detail;

namespace {

// ---- The record reader ----------------------------------------------------
//
// Each record is read as glibc's fscanf reads " %d %*s %*d =JD %f%*[^\n]" in
// the C locale: white space, a year, a word, a day, "=JD", a Julian date read
// as a float, then the rest of the line thrown away. Reading ends at the first
// record that does not yield both the year and the date.

// Julian dates of 1993-01-01 and 1970-01-01, 00:00 UTC.
constexpr double kJulianDate1993 = 2448988.5;
constexpr double kJulianDate1970 = 2440587.5;
static_assert(kJulianDate1993 - kJulianDate1970 == kDay1993);

bool is_xdigit(int c) noexcept {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int to_lower(int c) noexcept { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Past the next '\n' (or to the end).
void skip_line(Cursor& in) noexcept {
  int c = in.get();
  while (c != kEnd && c != '\n') c = in.get();
}

// To the next '\n' (or the end), which is left unread.
void skip_to_line_end(Cursor& in) noexcept {
  while (!in.at_end() && !in.is('\n')) ++in.p;
}

// %s: at least one character that is not white space.
bool scan_word(Cursor& in) noexcept {
  in.skip_space();
  int c = in.get();
  if (c == kEnd) return false;
  while (c != kEnd && !is_space(c)) c = in.get();
  in.unget(c);
  return true;
}

// A literal character of the pattern after white space.
bool scan_literal(Cursor& in, int want) noexcept {
  const int c = in.get();
  if (c != want) {
    in.unget(c);
    return false;
  }
  return true;
}

// strtof in the C locale, whatever the caller's locale is.
float to_float(const char* text) noexcept {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{}) return std::strtof(text, nullptr);
  return strtof_l(text, nullptr, c_locale);
}

int64_t saturating_add(int64_t a, int64_t b) noexcept {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// The number text that scanf collects for %f, kept in a short form that
// strtof rounds exactly as it rounds the whole text: the sign, the first
// kKept significant digits, a 1 standing for any non-zero digit after them,
// and the exponent. (A float's rounding is settled by at most 113 significant
// decimal or 25 significant binary digits, so nothing past kKept matters
// except whether it is zero.)
class NumberText {
 public:
  explicit NumberText(bool negative, bool hex) noexcept : negative_(negative), hex_(hex) {}

  // A mantissa digit, before or after the point.
  void digit(int c, bool after_point) noexcept {
    if (!after_point) ++int_digits_;
    if (kept_ == 0 && c == '0') {
      ++leading_zeros_;
    } else if (kept_ < kKept) {
      digits_[kept_++] = static_cast<char>(c);
    } else if (c != '0') {
      sticky_ = true;
    }
  }
  void exponent_sign(int c) noexcept { exp_negative_ = c == '-'; }
  void exponent_digit(int c) noexcept {
    exp_digits_ = true;
    if (exp_ < kExponentCap) exp_ = exp_ * 10 + (c - '0');
  }

  float value() const noexcept {
    if (kept_ == 0) return negative_ ? -0.0f : 0.0f;
    // 0.DIGITS times the base to the power of the point's place plus the
    // exponent; an exponent without digits is not part of the number.
    int64_t place = int_digits_ - leading_zeros_;
    place = place > kExponentCap ? kExponentCap : place < -kExponentCap ? -kExponentCap : place;
    int64_t power =
        saturating_add(hex_ ? place * 4 : place, exp_digits_ ? (exp_negative_ ? -exp_ : exp_) : 0);
    power = power > kPowerCap ? kPowerCap : power < -kPowerCap ? -kPowerCap : power;
    char text[kKept + 32];
    size_t n = 0;
    if (negative_) text[n++] = '-';
    for (const char* p = hex_ ? "0x0." : "0."; *p != '\0'; ++p) text[n++] = *p;
    for (size_t i = 0; i < kept_; ++i) text[n++] = digits_[i];
    if (sticky_) text[n++] = '1';
    text[n++] = hex_ ? 'p' : 'e';
    if (power < 0) text[n++] = '-';
    char rev[24];
    size_t r = 0;
    for (uint64_t u = static_cast<uint64_t>(power < 0 ? -power : power); r == 0 || u != 0;
         u /= 10) {
      rev[r++] = static_cast<char>('0' + u % 10);
    }
    while (r > 0) text[n++] = rev[--r];
    text[n] = '\0';
    return to_float(text);
  }

 private:
  static constexpr size_t kKept = 128;
  // Past these, every kept mantissa overflows to infinity or underflows to 0.
  static constexpr int64_t kExponentCap = int64_t{1} << 50;
  static constexpr int64_t kPowerCap = 100000;
  bool negative_, hex_;
  char digits_[kKept];
  size_t kept_ = 0;
  bool sticky_ = false;
  int64_t int_digits_ = 0, leading_zeros_ = 0;  // bounded by the data's size
  bool exp_digits_ = false, exp_negative_ = false;
  int64_t exp_ = 0;
};

// Reads the letters of `word` (lower case) in either case.
bool scan_letters(Cursor& in, const char* word) noexcept {
  for (const char* w = word; *w != '\0'; ++w) {
    const int c = in.get();
    if (c == kEnd || to_lower(c) != *w) return false;
  }
  return true;
}

// %f, glibc's way: a sign, then "nan", "inf" or "infinity" in any case, or a
// decimal or 0x-hexadecimal number with at most one point and one exponent,
// the characters taken one by one by glibc's rules; strtof then converts what
// was collected, and the scan fails when it takes no character of it.
bool scan_float(Cursor& in, float* value) noexcept {
  in.skip_space();
  int c = in.get();
  if (c == kEnd) return false;
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = in.get();
    if (c == kEnd) return false;
  }
  constexpr float kInf = __builtin_inff();
  if (to_lower(c) == 'n') {
    if (!scan_letters(in, "an")) return false;
    *value = negative ? -__builtin_nanf("") : __builtin_nanf("");
    return true;
  }
  if (to_lower(c) == 'i') {
    if (!scan_letters(in, "nf")) return false;
    c = in.get();
    if (to_lower(c) == 'i') {
      if (!scan_letters(in, "nity")) return false;
    } else {
      in.unget(c);
    }
    *value = negative ? -kInf : kInf;
    return true;
  }
  bool hex = false, got_digit = false;
  int first_digit = kEnd;  // a leading 0 that is not a 0x prefix
  if (c == '0') {
    c = in.get();
    if (to_lower(c) == 'x') {
      hex = true;
      c = in.get();
    } else {
      first_digit = '0';
      got_digit = true;
    }
  }
  NumberText number(negative, hex);
  if (first_digit != kEnd) number.digit(first_digit, false);
  const int exp_char = hex ? 'p' : 'e';
  bool got_dot = false, got_e = false, after_exp_char = false, collected = got_digit;
  for (;;) {
    const bool was_after_exp_char = after_exp_char;
    after_exp_char = false;
    if (is_digit(c) || (!got_e && hex && is_xdigit(c))) {
      if (got_e) {
        number.exponent_digit(c);
      } else {
        number.digit(c, got_dot);
      }
      got_digit = true;
    } else if (was_after_exp_char && (c == '-' || c == '+')) {
      number.exponent_sign(c);
    } else if (got_digit && !got_e && to_lower(c) == exp_char) {
      got_e = got_dot = after_exp_char = true;
    } else if (!got_dot && c == '.') {
      got_dot = true;
    } else {
      in.unget(c);
      break;
    }
    collected = true;
    c = in.get();
    if (c == kEnd) break;
  }
  // Nothing after the sign (or the 0x), or no digit for strtof to take.
  if (hex ? !collected : !got_digit) return false;
  *value = number.value();
  return true;
}

// One record; false when it does not give both the year and the date.
// *rest gets the rest of the line after the date, which the classic reading
// throws away.
bool scan_record(Cursor& in, int32_t* year, float* julian_date, TextLine* rest) noexcept {
  int32_t day = 0;
  if (!scan_int(in, kAnyWidth, year) || !scan_word(in) || !scan_int(in, kAnyWidth, &day)) {
    return false;
  }
  in.skip_space();
  if (!scan_literal(in, '=') || !scan_literal(in, 'J') || !scan_literal(in, 'D')) return false;
  if (!scan_float(in, julian_date)) return false;
  rest->begin = in.p;
  skip_to_line_end(in);
  rest->end = in.p;
  return true;
}

// The whole seconds after "TAI-UTC=" in the text of a record ("TAI-UTC=
// 28.0 S + ..."); NaN when it is missing or not a whole number.
double tai_utc_value(TextLine rest) noexcept {
  constexpr char kKey[] = "TAI-UTC=";
  constexpr size_t kKeyLength = sizeof kKey - 1;
  const char* at = nullptr;
  for (const char* p = rest.begin; p + kKeyLength <= rest.end; ++p) {
    if (std::memcmp(p, kKey, kKeyLength) == 0) {
      at = p + kKeyLength;
      break;
    }
  }
  if (at == nullptr) return __builtin_nan("");
  TextLine s{at, rest.end};
  skip_blanks(&s);
  int64_t whole = 0;
  const char* p = s.begin;
  for (; p < s.end && *p >= '0' && *p <= '9'; ++p) {
    if (p - s.begin >= 9) return __builtin_nan("");
    whole = whole * 10 + (*p - '0');
  }
  if (p == s.begin) return __builtin_nan("");
  if (p < s.end && *p == '.') {
    for (++p; p < s.end && *p >= '0' && *p <= '9'; ++p) {
      if (*p != '0') return __builtin_nan("");
    }
  }
  return static_cast<double>(whole);
}

// The 1-based line of the first character at or after offset `from` that is
// not white space; 0 when only white space follows.
int32_t line_at(const char* data, size_t size, size_t from) noexcept {
  size_t p = from;
  while (p < size && is_space(static_cast<unsigned char>(data[p]))) ++p;
  if (p >= size) return 0;
  int64_t line = 1;
  for (size_t i = 0; i < p; ++i) line += data[i] == '\n';
  return line > INT32_MAX ? INT32_MAX : static_cast<int32_t>(line);
}

// The expiry that the first line gives as "expires YYYY-MM-DD" (the last
// such text in it), as Unix seconds of that day's 00:00 UTC; NaN without one.
double first_line_expiry(const char* data, size_t size) noexcept {
  constexpr char kKey[] = "expires ";
  constexpr size_t kKeyLength = sizeof kKey - 1;
  size_t end = 0;
  while (end < size && data[end] != '\n') ++end;
  double expiry = __builtin_nan("");
  for (size_t at = 0; at + kKeyLength + 10 <= end; ++at) {
    if (std::memcmp(data + at, kKey, kKeyLength) != 0) continue;
    const char* d = data + at + kKeyLength;  // ten bytes before the line's end
    if (!has_shape(d, "9999-99-99")) continue;
    const int32_t year = read_digits<4>(d);
    const int32_t month = read_digits<2>(d + 5);
    const int32_t day = read_digits<2>(d + 8);
    if (month < 1 || month > 12 || day < 1 ||
        day > kDaysInMonth[is_leap_year(year) ? 1 : 0][month - 1]) {
      continue;
    }
    expiry = static_cast<double>(days_from_civil(year, month, day) * kSecondsPerDay);
  }
  return expiry;
}

// True when the first line holds a carriage return followed by more than
// white space: a file whose lines end in CR alone, which the classic reading
// takes whole as the skipped first line.
bool first_line_hides_lines(const char* data, size_t size) noexcept {
  bool after_cr = false;
  for (size_t i = 0; i < size && data[i] != '\n'; ++i) {
    if (data[i] == '\r') {
      after_cr = true;
    } else if (after_cr && !is_space(static_cast<unsigned char>(data[i]))) {
      return true;
    }
  }
  return false;
}

// The classic reading; with `found`, also each record's TAI-UTC step and
// the line where reading stopped before the end.
int read_records(const char* data, size_t size, LeapTable* table, LeapData* found) noexcept {
  Cursor in{data, data + size};
  skip_line(in);
  int32_t count = 0;
  int32_t year = 0;
  float julian_date = 0.0f;
  for (;;) {
    const auto start = static_cast<size_t>(in.p - data);
    TextLine rest{};
    if (!scan_record(in, &year, &julian_date, &rest)) {
      if (found != nullptr) found->stopped_line = line_at(data, size, start);
      break;
    }
    if (found != nullptr) {
      add_utc_step(found, static_cast<double>(julian_date) - kJulianDate1970, tai_utc_value(rest));
    }
    if (year <= 1992) continue;
    if (count == kLeapSlots - 1) {
      table->count = count;
      return SATTIME_EFULL;
    }
    const double s = (static_cast<double>(julian_date) - kJulianDate1993) * 86400.0;
    table->tai93[count] = count + s;
    table->unix_secs[count] = s + kTai93EpochUnix;
    ++count;
  }
  table->count = count;
  return SATTIME_OK;
}

}  // namespace

namespace sattime::detail {

int parse_leap_records(const char* data, size_t size, LeapTable* table) noexcept {
  return read_records(data, size, table, nullptr);
}

int read_tai_utc(const char* data, size_t size, LeapData* out) noexcept {
  begin_leap_data(out, SATTIME_LEAP_TAIUTC);
  const int status = read_records(data, size, &out->table, out);
  if (status != SATTIME_OK) return status;
  end_leap_data(out);
  out->expiry_unix = first_line_expiry(data, size);
  if (out->stopped_line == 0 && first_line_hides_lines(data, size)) out->stopped_line = 1;
  return SATTIME_OK;
}

}  // namespace sattime::detail
