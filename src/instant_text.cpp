// Exact instants as text: the strict reader of the ISO 8601 / CCSDS ASCII
// forms (calendar A and ordinal B, extended and basic, time cut after the
// hours or minutes or left out, 1..18 fraction digits, UTC zone designators)
// and the writer of forms A and B with 0..18 truncated fraction digits and
// second 60 inside an inserted second.
#include "instant.hpp"

using namespace sattime::detail;

namespace {

constexpr int kMaxDigits = 18;

// 10^k for k in 0..18.
constexpr int64_t pow10(int k) noexcept {
  int64_t p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

// A left-to-right reader over [p, end).
struct Cursor {
  const char* p;
  const char* end;

  bool at_end() const noexcept { return p == end; }
  bool is(char c) const noexcept { return p != end && *p == c; }
  bool take(char c) noexcept {
    if (!is(c)) return false;
    ++p;
    return true;
  }
  // Length of the run of ASCII digits at p.
  size_t digit_run() const noexcept {
    const char* q = p;
    while (q != end && *q >= '0' && *q <= '9') ++q;
    return static_cast<size_t>(q - p);
  }
  // Exactly n digits as a number (the caller has checked that they are there).
  int32_t number(size_t n) noexcept {
    int32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (*p++ - '0');
    return v;
  }
  // The first n digits of the run at p, if it has n.
  bool digits(size_t n, int32_t* v) noexcept {
    if (digit_run() < n) return false;
    *v = number(n);
    return true;
  }
};

// The time of day after 'T': hh[:mm[:ss[.f]]] extended, hh[mm[ss[.f]]] basic,
// the fraction (1..18 digits after '.' or ',') only after the seconds.
bool read_clock(Cursor& in, bool extended, sattime_civil* c) noexcept {
  size_t fields = 0;
  if (extended) {
    if (in.digit_run() != 2) return false;
    c->hour = in.number(2);
    fields = 1;
    while (fields < 3 && in.take(':')) {
      if (in.digit_run() != 2) return false;
      (fields == 1 ? c->minute : c->second) = in.number(2);
      ++fields;
    }
  } else {
    const size_t run = in.digit_run();
    if (run != 2 && run != 4 && run != 6) return false;
    fields = run / 2;
    c->hour = in.number(2);
    if (fields > 1) c->minute = in.number(2);
    if (fields > 2) c->second = in.number(2);
  }
  if (fields == 3 && (in.take('.') || in.take(','))) {
    const size_t n = in.digit_run();
    if (n < 1 || n > kMaxDigits) return false;
    int64_t f = 0;
    for (size_t i = 0; i < n; ++i) f = f * 10 + (*in.p++ - '0');
    c->asec = f * pow10(kMaxDigits - static_cast<int>(n));
  }
  return true;
}

// Z, or +hh, +hh:mm, +hhmm (or '-') as minutes east of UTC. False for any
// other shape; an hour above 23 or a minute above 59 sets *field_bad.
bool read_zone(Cursor& in, int32_t* offset_min, bool* field_bad) noexcept {
  if (in.take('Z')) return true;
  const bool minus = in.is('-');
  if (!in.take('+') && !in.take('-')) return false;
  int32_t h = 0, m = 0;
  if (in.digit_run() != 2 && in.digit_run() != 4) return false;
  h = in.number(2);
  if (in.digit_run() == 2) {
    m = in.number(2);
  } else if (in.take(':')) {
    if (in.digit_run() != 2) return false;
    m = in.number(2);
  }
  if (h > 23 || m > 59) *field_bad = true;
  *offset_min = (minus ? -1 : 1) * (h * 60 + m);
  return true;
}

// Writes form 'A' or 'B' of c with `digits` fraction digits and the UTC 'Z';
// returns the length. buf holds at least 38 bytes.
size_t write_text(const sattime_civil& c, char form, int digits, bool utc, char* buf) noexcept {
  char* p = put2(put2(buf, c.year / 100), c.year % 100);
  *p++ = '-';
  if (form == 'A') {
    p = put2(p, c.month);
    *p++ = '-';
    p = put2(p, c.day);
  } else {
    p = put3(p, c.yday);
  }
  *p++ = 'T';
  p = put2(p, c.hour);
  *p++ = ':';
  p = put2(p, c.minute);
  *p++ = ':';
  p = put2(p, c.second);
  if (digits > 0) {
    *p++ = '.';
    // Truncated toward the earlier instant: the leading digits of asec.
    int64_t f = c.asec / pow10(kMaxDigits - digits);
    for (int i = digits - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + f % 10);
      f /= 10;
    }
    p += digits;
  }
  if (utc) *p++ = 'Z';
  return static_cast<size_t>(p - buf);
}

constexpr size_t kTextMax = 4 + 1 + 5 + 1 + 8 + 1 + kMaxDigits + 1;  // form A, 18 digits, Z

bool scale_known(int scale) noexcept {
  return scale == SATTIME_TAI || scale == SATTIME_UTC || scale == SATTIME_GPS ||
         scale == SATTIME_TT;
}

int format_one(sattime_instant t, int scale, char form, int digits, char* buf, size_t size) noexcept {
  if ((form != 'A' && form != 'B') || digits < 0 || digits > kMaxDigits || !scale_known(scale)) {
    return fail_text(SATTIME_EARG, buf, size);
  }
  sattime_civil c{};
  const int status = instant_to_fields(t, scale, &c);
  if (status != SATTIME_OK) return fail_text(status, buf, size);
  char text[kTextMax];
  const size_t len = write_text(c, form, digits, scale == SATTIME_UTC, text);
  return put_result(text, len, buf, size);
}

// Length of a fixed-width record: up to its first zero byte, trailing blanks
// dropped (the padding of fixed-width fields).
size_t record_length(const char* rec, size_t width) noexcept {
  size_t len = 0;
  while (len < width && rec[len] != '\0') ++len;
  while (len > 0 && rec[len - 1] == ' ') --len;
  return len;
}

}  // namespace

namespace sattime::detail {

int parse_instant(const char* text, size_t len, int scale, sattime_instant* out) noexcept {
  if (!scale_known(scale)) return SATTIME_EARG;
  Cursor in{text, text + len};
  sattime_civil c{};
  if (!in.digits(4, &c.year)) return SATTIME_EBADTEXT;
  const bool extended = in.take('-');
  const size_t run = in.digit_run();
  if (run == 3) {
    c.yday = in.number(3);
  } else if (extended && run == 2) {
    c.month = in.number(2);
    if (!in.take('-') || in.digit_run() != 2) return SATTIME_EBADTEXT;
    c.day = in.number(2);
  } else if (!extended && run == 4) {
    c.month = in.number(2);
    c.day = in.number(2);
  } else {
    return SATTIME_EBADTEXT;
  }
  // Month 00 in the text leaves yday 0, which the field check refuses.
  int32_t offset_min = 0;
  bool field_bad = false;
  if (in.take('T')) {
    if (!read_clock(in, extended, &c)) return SATTIME_EBADTEXT;
    if (!in.at_end()) {
      if (scale != SATTIME_UTC) return SATTIME_EBADTEXT;
      if (!read_zone(in, &offset_min, &field_bad)) return SATTIME_EBADTEXT;
    }
  }
  if (!in.at_end()) return SATTIME_EBADTEXT;
  if (field_bad) return SATTIME_EFIELD;
  if (out == nullptr) return SATTIME_ESIZE;
  return instant_from_fields(c, scale, offset_min, out);
}

}  // namespace sattime::detail

SATTIME_API int sattime_parse(const char* text, int scale, sattime_instant* out) {
  if (text == nullptr) return scale_known(scale) ? SATTIME_EBADTEXT : SATTIME_EARG;
  return parse_instant(text, std::strlen(text), scale, out);
}

SATTIME_API int sattime_format(sattime_instant t, int scale, char form, int digits, char* buf,
                               size_t size) {
  return format_one(t, scale, form, digits, buf, size);
}

SATTIME_API int sattime_parse_n(size_t n, const char* text, size_t width, int scale,
                                sattime_instant* out, int* status) {
  if (n == 0) return SATTIME_OK;
  if (!scale_known(scale)) return SATTIME_EARG;
  int first = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const char* rec = text + i * width;
    const int s = parse_instant(rec, record_length(rec, width), scale, &out[i]);
    if (status != nullptr) status[i] = s;
    if (first == SATTIME_OK) first = s;
  }
  return first;
}

SATTIME_API int sattime_format_n(size_t n, const sattime_instant* t, int scale, char form,
                                 int digits, char* out, size_t width, int* status) {
  if (n == 0) return SATTIME_OK;
  if ((form != 'A' && form != 'B') || digits < 0 || digits > kMaxDigits || !scale_known(scale)) {
    return SATTIME_EARG;
  }
  int first = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const int s = format_one(t[i], scale, form, digits, out + i * width, width);
    if (status != nullptr) status[i] = s;
    if (first == SATTIME_OK) first = s;
  }
  return first;
}
