// RINEX observation epoch records: the RINEX 2.11 EPOCH/SAT record
// (1X,I2.2,4(1X,I2),F11.7,2X,I1,I3) and the RINEX 3/4 EPOCH record
// (A1,1X,I4,4(1X,I2.2),F11.7,2X,I1,I3), read and written through the
// satellite count. Epochs are in the file's time system; GLONASS epochs are UTC.
#include <initializer_list>

#include "instant.hpp"
#include "scan.hpp"

using namespace sattime::detail;

namespace {

// The columns of one record layout, 0-based; the seconds field is 11 wide.
struct Layout {
  size_t length;                    // columns through the satellite count
  size_t year, year_width;          // the year field
  size_t month, day, hour, minute;  // two-column fields
  size_t seconds;                   // F11.7
  size_t flag, count;               // I1, I3
  size_t blanks[6];                 // separator columns that must be blank
  size_t blank_count;
};
constexpr size_t kSecondsWidth = 11;
constexpr size_t kSecondsDecimals = 7;
constexpr Layout kRinex2 = {32, 1, 2, 4, 7, 10, 13, 15, 28, 29, {0, 3, 6, 9, 12, 26}, 6};
constexpr Layout kRinex3 = {35, 2, 4, 7, 10, 13, 16, 18, 31, 32, {1, 6, 9, 12, 15, 29}, 6};
// Columns 27-28 (RINEX 2) and 30-31 (RINEX 3) before the flag are blank.
static_assert(kRinex2.flag - 2 == kRinex2.seconds + kSecondsWidth);
static_assert(kRinex3.flag - 2 == kRinex3.seconds + kSecondsWidth);

constexpr int kLastFlag = 6;
constexpr int kMaxCount = 999;

// Two-digit RINEX 2 years: 80..99 are 1980..1999, 00..79 2000..2079.
constexpr int32_t kTwoDigitPivot = 80;

// A right-justified unsigned integer in line[at, at + width): blanks, then
// at least one digit up to the field's end.
bool read_int(const char* line, size_t at, size_t width, int32_t* v) noexcept {
  size_t i = at;
  const size_t end = at + width;
  while (i < end && line[i] == ' ') ++i;
  if (i == end) return false;
  int32_t x = 0;
  for (; i < end; ++i) {
    if (!is_digit(line[i])) return false;
    x = x * 10 + (line[i] - '0');
  }
  *v = x;
  return true;
}

// F11.7 seconds: blanks, whole digits, '.', fraction digits to the field's
// end (1..10 of them, read exactly).
bool read_seconds(const char* line, size_t at, int32_t* second, int64_t* asec) noexcept {
  size_t i = at;
  const size_t end = at + kSecondsWidth;
  while (i < end && line[i] == ' ') ++i;
  int32_t whole = 0;
  constexpr int32_t kTooMany = 1000;  // any second from here on is out of range
  for (; i < end && is_digit(line[i]); ++i) {
    whole = whole < kTooMany ? whole * 10 + (line[i] - '0') : kTooMany;
  }
  if (i == end || line[i] != '.') return false;
  ++i;
  const size_t decimals = end - i;
  if (decimals == 0) return false;
  int64_t fraction = 0;
  for (; i < end; ++i) {
    if (!is_digit(line[i])) return false;
    fraction = fraction * 10 + (line[i] - '0');
  }
  int64_t scale = 1;
  for (size_t k = decimals; k < 18; ++k) scale *= 10;
  *second = whole;
  *asec = fraction * scale;
  return true;
}

bool all_blank(const char* line, size_t from, size_t to) noexcept {
  for (size_t i = from; i < to; ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

// The scale the epoch's fields are read in: the file's system, UTC for GLONASS.
bool fields_scale(int scale, int* fields) noexcept {
  switch (scale) {
    case SATTIME_GPS:
    case SATTIME_GST:
    case SATTIME_BDT:
    case SATTIME_QZSST:
    case SATTIME_IRNSST:
      *fields = scale;
      return true;
    case SATTIME_GLONASS:
      *fields = SATTIME_UTC;
      return true;
    default:
      return false;
  }
}

// v right-justified in width columns (v >= 0 and of at most width digits).
char* put_right(char* p, int64_t v, size_t width) noexcept {
  for (size_t i = width; i-- > 0;) {
    p[i] = (v != 0 || i == width - 1) ? static_cast<char>('0' + v % 10) : ' ';
    v /= 10;
  }
  return p + width;
}

// v zero-padded to width digits.
char* put_zero_padded(char* p, int64_t v, size_t width) noexcept {
  for (size_t i = width; i-- > 0;) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p + width;
}

}  // namespace

SATTIME_API int sattime_rinex_epoch_parse(const char* line, size_t n, int scale,
                                          sattime_instant* out, int* flag, int* count) {
  int fields = 0;
  if (!fields_scale(scale, &fields)) return SATTIME_EARG;
  if (out == nullptr || flag == nullptr || count == nullptr) return SATTIME_ESIZE;
  if (line == nullptr || n == 0) return SATTIME_EBADTEXT;
  const Layout& l = line[0] == '>' ? kRinex3 : kRinex2;
  if (n < l.length) return SATTIME_EBADTEXT;
  for (size_t k = 0; k < l.blank_count; ++k) {
    if (line[l.blanks[k]] != ' ') return SATTIME_EBADTEXT;
  }
  if (line[l.flag - 1] != ' ' || !is_digit(line[l.flag]) || line[l.flag] - '0' > kLastFlag) {
    return SATTIME_EBADTEXT;
  }
  const int f = line[l.flag] - '0';
  int32_t nsat = 0;
  if (!read_int(line, l.count, 3, &nsat)) return SATTIME_EBADTEXT;
  // An event record (flags 2-5) may leave its epoch blank.
  if (f >= 2 && f <= 5 && all_blank(line, l.year, l.seconds + kSecondsWidth)) {
    *flag = f;
    *count = nsat;
    return SATTIME_NOEPOCH;
  }
  sattime_civil c{};
  if (!read_int(line, l.year, l.year_width, &c.year) || !read_int(line, l.month, 2, &c.month) ||
      !read_int(line, l.day, 2, &c.day) || !read_int(line, l.hour, 2, &c.hour) ||
      !read_int(line, l.minute, 2, &c.minute) ||
      !read_seconds(line, l.seconds, &c.second, &c.asec)) {
    return SATTIME_EBADTEXT;
  }
  if (&l == &kRinex2) c.year += c.year < kTwoDigitPivot ? 2000 : 1900;
  if (c.month == 0) return SATTIME_EFIELD;  // month 0 would select the day of year
  sattime_instant t{};
  const int status = instant_from_fields(c, fields, 0, &t);
  if (status != SATTIME_OK) return status;
  *out = t;
  *flag = f;
  *count = nsat;
  return SATTIME_OK;
}

SATTIME_API int sattime_rinex_epoch_format(int version, sattime_instant t, int scale, int flag,
                                           int count, char* buf, size_t size) {
  int fields = 0;
  if ((version != 2 && version != 3 && version != 4) || flag < 0 || flag > kLastFlag || count < 0 ||
      count > kMaxCount || !fields_scale(scale, &fields)) {
    return fail_text(SATTIME_EARG, buf, size);
  }
  sattime_civil c;
  const int status = instant_to_fields(t, fields, &c);
  if (status != SATTIME_OK) return fail_text(status, buf, size);
  const bool two_digit_year = version == 2;
  if (two_digit_year && (c.year < 1900 + kTwoDigitPivot || c.year >= 2000 + kTwoDigitPivot)) {
    return fail_text(SATTIME_ERANGE, buf, size);
  }
  const Layout& l = two_digit_year ? kRinex2 : kRinex3;
  if (buf == nullptr || size <= l.length) return fail_text(SATTIME_ESIZE, buf, size);
  char* p = buf;
  if (two_digit_year) {
    *p++ = ' ';
    p = put_zero_padded(p, c.year % 100, 2);
    for (const int32_t v : {c.month, c.day, c.hour, c.minute}) {
      *p++ = ' ';
      p = put_right(p, v, 2);
    }
  } else {
    *p++ = '>';
    *p++ = ' ';
    p = put_zero_padded(p, c.year, 4);
    for (const int32_t v : {c.month, c.day, c.hour, c.minute}) {
      *p++ = ' ';
      p = put_zero_padded(p, v, 2);
    }
  }
  // F11.7, truncated toward the earlier instant.
  int64_t below = 1;
  for (size_t k = kSecondsDecimals; k < 18; ++k) below *= 10;
  p = put_right(p, c.second, kSecondsWidth - 1 - kSecondsDecimals);
  *p++ = '.';
  p = put_zero_padded(p, c.asec / below, kSecondsDecimals);
  *p++ = ' ';
  *p++ = ' ';
  *p++ = static_cast<char>('0' + flag);
  p = put_right(p, count, 3);
  *p = '\0';
  return SATTIME_OK;
}
