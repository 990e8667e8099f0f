// Exact instants as text: the strict reader of the ISO 8601 / CCSDS ASCII
// forms (calendar A and ordinal B, extended and basic, time cut after the
// hours or minutes or left out, 1..18 fraction digits, UTC zone designators)
// and the writer of forms A and B with 0..18 truncated fraction digits and
// second 60 inside an inserted second. The same forms read and write civil
// fields on the proleptic calendar, with no scale (sattime_civil_*).
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "bulk.hpp"
#include "instant.hpp"
#include "scan.hpp"
#include "text_lanes.hpp"

using namespace sattime::detail;

namespace {

constexpr int kMaxDigits = 18;

// 10^k for k in 0..18.
constexpr auto kPow10 = [] {
  struct Table {
    int64_t v[kMaxDigits + 1];
  } t{};
  int64_t p = 1;
  for (int k = 0; k <= kMaxDigits; ++k) {
    t.v[k] = p;
    if (k < kMaxDigits) p *= 10;
  }
  return t;
}();

// An optional fraction of the second: '.' or ',' and 1..18 digits. The run
// of digits is read whole, its sum in wrapping unsigned arithmetic, and used
// only when it has at most 18 digits, so the sum is exact (below 10^18).
bool read_fraction(Cursor& in, sattime_civil* c) noexcept {
  if (!in.is('.') && !in.is(',')) return true;
  const char* first = in.p + 1;
  const char* q = first;
  uint64_t f = 0;
  for (; q != in.end; ++q) {
    const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(*q)) - '0';
    if (d > 9) break;
    f = f * 10 + d;
  }
  const auto n = static_cast<size_t>(q - first);
  if (n - 1 >= kMaxDigits) return false;  // no digit, or more than 18
  in.p = q;
  c->asec = static_cast<int64_t>(f) * kPow10.v[kMaxDigits - n];
  return true;
}

// One eight-byte word of a fixed-column text: `digits` has 0xFF at the bytes
// that must be ASCII digits, `fixed` the exact bytes everywhere else. The
// digits are read in parallel: x = byte ^ '0' is 0..9 for a digit, and
// (x & 0x7F) + 0x76 sets bit 7 exactly when x & 0x7F is 10 or more (no carry
// leaves a byte). Gives x * 10 + the next byte's x, so byte i holds the
// two-digit number that starts there; false when the word does not fit.
bool digit_pairs(uint64_t w, uint64_t digits, uint64_t fixed, uint64_t* pairs) noexcept {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const uint64_t x = (w ^ (kOnes * '0')) & digits;
  const uint64_t over = (((x & (kOnes * 0x7F)) + kOnes * 0x76) | x) & (kOnes * 0x80);
  *pairs = x * 10 + (x >> 8);
  return (w & ~digits) == fixed && over == 0;
}

constexpr uint64_t byte_at(int i, uint64_t v) noexcept { return v << (8 * i); }

// The most common shape, YYYY-MM-DDThh:mm:ss, read at fixed columns in three
// overlapping words: "YYYY-MM-", "DDThh:mm" and "hh:mm:ss". False (and
// nothing written) for any other text.
bool read_fixed_columns(Cursor& in, sattime_civil* c) noexcept {
  if (in.end - in.p < 19) return false;
  constexpr uint64_t kPair = 0xFFFF;
  // "YYYY-MM-": digits at 0-3 and 5-6.
  constexpr uint64_t kDateDigits = byte_at(0, 0xFFFFFFFF) | byte_at(5, kPair);
  constexpr uint64_t kDateFixed = byte_at(4, '-') | byte_at(7, '-');
  // "DDThh:mm": digits at 0-1, 3-4 and 6-7.
  constexpr uint64_t kMidDigits = byte_at(0, kPair) | byte_at(3, kPair) | byte_at(6, kPair);
  constexpr uint64_t kMidFixed = byte_at(2, 'T') | byte_at(5, ':');
  // "hh:mm:ss": digits at 0-1, 3-4 and 6-7.
  constexpr uint64_t kClockFixed = byte_at(2, ':') | byte_at(5, ':');
  uint64_t date = 0, mid = 0, clock = 0;
  const bool ok = static_cast<int>(digit_pairs(load8(in.p), kDateDigits, kDateFixed, &date)) &
                  static_cast<int>(digit_pairs(load8(in.p + 8), kMidDigits, kMidFixed, &mid)) &
                  static_cast<int>(digit_pairs(load8(in.p + 11), kMidDigits, kClockFixed, &clock));
  if (!ok) return false;
  const auto pair = [](uint64_t v, int i) { return static_cast<int32_t>((v >> (8 * i)) & 0xFF); };
  c->year = pair(date, 0) * 100 + pair(date, 2);
  c->month = pair(date, 5);
  c->day = pair(mid, 0);
  c->hour = pair(mid, 3);
  c->minute = pair(mid, 6);
  c->second = pair(clock, 6);
  in.p += 19;
  return true;
}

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
  return fields != 3 || read_fraction(in, c);
}

// Any accepted date, then 'T' and a time of day or nothing (midnight).
bool read_date_and_clock(Cursor& in, sattime_civil* c, bool* has_time) noexcept {
  if (!in.digits(4, &c->year)) return false;
  const bool extended = in.take('-');
  const size_t run = in.digit_run();
  if (run == 3) {
    c->yday = in.number(3);
  } else if (extended && run == 2) {
    c->month = in.number(2);
    if (!in.take('-') || in.digit_run() != 2) return false;
    c->day = in.number(2);
  } else if (!extended && run == 4) {
    c->month = in.number(2);
    c->day = in.number(2);
  } else {
    return false;
  }
  // Month 00 in the text leaves yday 0, which the field check refuses.
  *has_time = in.take('T');
  return !*has_time || read_clock(in, extended, c);
}

// Z, or +hh, +hh:mm, +hhmm (or '-'), and +hh:mm:ss when with_seconds, as
// seconds east of UTC. False for any other shape; an hour above 23 or a
// minute or second above 59 sets *field_bad.
bool read_zone(Cursor& in, bool with_seconds, int32_t* offset_sec, bool* field_bad) noexcept {
  if (in.take('Z')) return true;
  const bool minus = in.is('-');
  if (!in.take('+') && !in.take('-')) return false;
  int32_t h = 0, m = 0, sec = 0;
  if (in.digit_run() != 2 && in.digit_run() != 4) return false;
  h = in.number(2);
  if (in.digit_run() == 2) {
    m = in.number(2);
  } else if (in.take(':')) {
    if (in.digit_run() != 2) return false;
    m = in.number(2);
    if (with_seconds && in.take(':')) {
      if (in.digit_run() != 2) return false;
      sec = in.number(2);
    }
  }
  if (h > 23 || m > 59 || sec > 59) *field_bad = true;
  *offset_sec = (minus ? -1 : 1) * ((h * 60 + m) * 60 + sec);
  return true;
}

// The zone designators a text may end with: none, or those of read_zone
// without or with seconds.
enum class Zone { kNone, kMinutes, kSeconds };

// A whole text: an accepted date and time of day, then a zone designator (as
// `zone` allows, and only after a time of day). False for any other text.
bool read_text(Cursor in, Zone zone, sattime_civil* c, int32_t* offset_sec,
               bool* field_bad) noexcept {
  bool has_time = true;
  const bool shaped =
      read_fixed_columns(in, c) ? read_fraction(in, c) : read_date_and_clock(in, c, &has_time);
  if (!shaped) return false;
  return in.at_end() ||
         (zone != Zone::kNone && has_time &&
          read_zone(in, zone == Zone::kSeconds, offset_sec, field_bad) && in.at_end());
}

// Length of form 'A' or 'B' with `digits` fraction digits and the UTC 'Z'.
constexpr size_t text_length(char form, int digits, bool utc) noexcept {
  return (form == 'A' ? 19 : 17) + (digits > 0 ? 1 + static_cast<size_t>(digits) : 0) +
         (utc ? 1 : 0);
}

// Writes form 'A' or 'B' of c, text_length(form, digits, utc) characters.
void write_text(const sattime_civil& c, char form, int digits, bool utc, char* p) noexcept {
  p = put2(put2(p, c.year / 100), c.year % 100);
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
    int64_t f = c.asec / kPow10.v[kMaxDigits - digits];
    int i = digits;
    for (; i >= 2; i -= 2, f /= 100) put2(p + i - 2, static_cast<int32_t>(f % 100));
    if (i == 1) *p = static_cast<char>('0' + f);
    p += digits;
  }
  if (utc) *p = 'Z';
}

bool scale_known(int scale) noexcept {
  return scale == SATTIME_TAI || scale == SATTIME_UTC || scale == SATTIME_GPS ||
         scale == SATTIME_TT || (scale >= SATTIME_GST && scale <= SATTIME_IRNSST);
}

int format_one(sattime_instant t, int scale, char form, int digits, char* buf,
               size_t size) noexcept {
  if ((form != 'A' && form != 'B') || digits < 0 || digits > kMaxDigits || !scale_known(scale)) {
    return fail_text(SATTIME_EARG, buf, size);
  }
  sattime_civil c;
  const int status = instant_to_fields(t, scale, &c);
  if (status != SATTIME_OK) return fail_text(status, buf, size);
  // Two digits of seconds: a table that made more (loaded tables cannot)
  // is no text.
  if (static_cast<uint32_t>(c.second) > 60) return fail_text(SATTIME_ERANGE, buf, size);
  const bool utc = scale == SATTIME_UTC;
  const size_t len = text_length(form, digits, utc);
  if (buf == nullptr || len >= size) return fail_text(SATTIME_ESIZE, buf, size);
  write_text(c, form, digits, utc, buf);
  buf[len] = '\0';
  return SATTIME_OK;
}

// Length of a fixed-width record: up to its first zero byte, trailing blanks
// dropped (the padding of fixed-width fields).
size_t record_length(const char* rec, size_t width) noexcept {
  const void* zero = std::memchr(rec, '\0', width);
  size_t len = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - rec) : width;
  while (len > 0 && rec[len - 1] == ' ') --len;
  return len;
}

// The leap table's load status for a bulk call in `scale` (UTC needs it),
// so that a table that does not load fails the call before any write.
int utc_table_for(int scale) noexcept {
  if (scale != SATTIME_UTC) return SATTIME_OK;
  const UtcSteps* steps = nullptr;
  return utc_steps(&steps);
}

}  // namespace

namespace sattime::detail {

int parse_instant(const char* text, size_t len, int scale, sattime_instant* out) noexcept {
  if (!scale_known(scale)) return SATTIME_EARG;
  sattime_civil c{};
  int32_t offset_sec = 0;
  bool field_bad = false;
  // A zone designator, in hours and minutes, in UTC only.
  const Zone zone = scale == SATTIME_UTC ? Zone::kMinutes : Zone::kNone;
  if (!read_text({text, text + len}, zone, &c, &offset_sec, &field_bad)) return SATTIME_EBADTEXT;
  if (field_bad) return SATTIME_EFIELD;
  if (out == nullptr) return SATTIME_ESIZE;
  return instant_from_fields(c, scale, offset_sec / 60, out);
}

int parse_record(const char* rec, size_t width, int scale, sattime_instant* out) noexcept {
  return parse_instant(rec, record_length(rec, width), scale, out);
}

// Every byte of the record is written: the text, then zeros (a byte loop,
// for the texts end a byte or two before the width).
int format_record(sattime_instant t, int scale, char form, int digits, char* rec,
                  size_t width) noexcept {
  const int s = format_one(t, scale, form, digits, rec, width);
  if (width > 0) {
    const size_t from = s == SATTIME_OK ? text_length(form, digits, scale == SATTIME_UTC) + 1 : 1;
    for (size_t j = from; j < width; ++j) rec[j] = '\0';
  }
  return s;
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
  const int load = utc_table_for(scale);
  if (load != SATTIME_OK) return load;
  return parse_lanes(best_lane_target(), n, text, width, scale, out, status);
}

SATTIME_API int sattime_format_n(size_t n, const sattime_instant* t, int scale, char form,
                                 int digits, char* out, size_t width, int* status) {
  if (n == 0) return SATTIME_OK;
  if ((form != 'A' && form != 'B') || digits < 0 || digits > kMaxDigits || !scale_known(scale)) {
    return SATTIME_EARG;
  }
  const int load = utc_table_for(scale);
  if (load != SATTIME_OK) return load;
  return format_out_lanes(best_lane_target(), n, t, scale, form, digits, out, width, status);
}

// ---- Civil fields on the proleptic calendar, no scale.

namespace {

// Writes the first field of c out of range into why (when why is given) and
// returns its status: SATTIME_ERANGE for the year, SATTIME_EFIELD for the
// others, SATTIME_OK with "" when none is. Month 0 with a day but no day of
// year is a calendar date's month 00.
int check_civil(const sattime_civil& c, char* why, size_t size) noexcept {
  char text[96] = "";
  int status = SATTIME_EFIELD;
  if (c.year < kFirstYear || c.year > kLastYear) {
    std::snprintf(text, sizeof text, "year %d is outside 1 to 9999", static_cast<int>(c.year));
    status = SATTIME_ERANGE;
  } else if (c.month < 0 || c.month > 12 || (c.month == 0 && c.yday == 0 && c.day != 0)) {
    std::snprintf(text, sizeof text, "month %02d is not 01 to 12", static_cast<int>(c.month));
  } else if (c.month == 0 && (c.yday < 1 || c.yday > 365 + is_leap_year(c.year))) {
    std::snprintf(text, sizeof text, "day of year %03d is not 001 to %03d in %04d",
                  static_cast<int>(c.yday), 365 + static_cast<int>(is_leap_year(c.year)),
                  static_cast<int>(c.year));
  } else if (c.month != 0 &&
             (c.day < 1 || c.day > kDaysInMonth[is_leap_year(c.year)][c.month - 1])) {
    std::snprintf(text, sizeof text, "day %02d is not 01 to %02d in %04d-%02d",
                  static_cast<int>(c.day), kDaysInMonth[is_leap_year(c.year)][c.month - 1],
                  static_cast<int>(c.year), static_cast<int>(c.month));
  } else if (c.hour < 0 || c.hour > 23) {
    std::snprintf(text, sizeof text, "hour %02d is not 00 to 23", static_cast<int>(c.hour));
  } else if (c.minute < 0 || c.minute > 59) {
    std::snprintf(text, sizeof text, "minute %02d is not 00 to 59", static_cast<int>(c.minute));
  } else if (c.second < 0 || c.second > 60) {
    std::snprintf(text, sizeof text, "second %02d is not 00 to 59 (60 in a leap second)",
                  static_cast<int>(c.second));
  } else if (c.asec < 0 || c.asec >= kAttoPerSecond) {
    std::snprintf(text, sizeof text, "attoseconds %lld are not 0 to 999999999999999999",
                  static_cast<long long>(c.asec));
  } else {
    status = SATTIME_OK;
  }
  if (why != nullptr && size > 0) {
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(why, text, n);
    why[n] = '\0';
  }
  return status;
}

// Checked fields with month, day and yday all filled from whichever gives
// the date.
sattime_civil completed(const sattime_civil& c) noexcept {
  const int64_t jan1 = days_from_civil(c.year, 1, 1);
  const int64_t day = c.month == 0 ? jan1 + c.yday - 1 : days_from_civil(c.year, c.month, c.day);
  const CivilDate d = civil_from_days(day);
  sattime_civil out = c;
  out.month = d.month;
  out.day = d.day;
  out.yday = static_cast<int32_t>(day - jan1 + 1);
  return out;
}

}  // namespace

SATTIME_API int sattime_civil_check(const sattime_civil* c, char* why, size_t size) {
  if (c == nullptr) {
    if (why != nullptr && size > 0) *why = '\0';
    return SATTIME_EARG;
  }
  return check_civil(*c, why, size);
}

SATTIME_API int sattime_civil_format(const sattime_civil* c, char form, int digits, char* buf,
                                     size_t size) {
  if (c == nullptr || (form != 'A' && form != 'B') || digits < 0 || digits > kMaxDigits) {
    return fail_text(SATTIME_EARG, buf, size);
  }
  const int status = check_civil(*c, nullptr, 0);
  if (status != SATTIME_OK) return fail_text(status, buf, size);
  const size_t len = text_length(form, digits, false);
  if (buf == nullptr || len >= size) return fail_text(SATTIME_ESIZE, buf, size);
  write_text(completed(*c), form, digits, false, buf);
  buf[len] = '\0';
  return SATTIME_OK;
}

SATTIME_API int sattime_civil_parse(const char* text, sattime_civil* out, int32_t* east) {
  if (text == nullptr) return SATTIME_EBADTEXT;
  sattime_civil c{};
  int32_t offset_sec = 0;
  bool field_bad = false;
  if (!read_text({text, text + std::strlen(text)}, Zone::kSeconds, &c, &offset_sec, &field_bad)) {
    return SATTIME_EBADTEXT;
  }
  // Month 00 leaves yday 0 (read_date_and_clock), which the check refuses.
  const int status = check_civil(c, nullptr, 0);
  if (status != SATTIME_OK) return status;
  if (field_bad) return SATTIME_EFIELD;
  if (out == nullptr || east == nullptr) return SATTIME_ESIZE;
  *out = completed(c);
  *east = offset_sec;
  return SATTIME_OK;
}
