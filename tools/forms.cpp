// Reading and writing the command's time forms. Every reader checks the
// shape and fields of its text and then computes the instant from the fields
// it read, with the library's non-fatal conversions, so no input can end the
// process and no text is read twice.
#include "forms.hpp"

#include <time.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gaps.hpp"
#include "leapdata.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

constexpr FormInfo kForms[] = {
    {Form::kUnix, "unix", true, true, false,
     "seconds since 1970-01-01T00:00:00Z, leap seconds not counted", "1104580800.5"},
    {Form::kIso, "iso", true, true, false,
     "ISO 8601 in UTC; read with a zone Z, +hh, +hhmm, +hh:mm or\n"
     "+hh:mm:ss, or none",
     "2005-01-01T12:00:00.500Z"},
    {Form::kIsoLocal, "iso-local", false, true, false,
     "ISO 8601 in the host's local time (TZ), offset +hh, or +hh:mm\n"
     "where it has minutes (2005-01-01T17:30:00.500+05:30 in\n"
     "Asia/Kolkata; +hh:mm:ss with seconds); reads back as iso",
     "2005-01-01T07:00:00.500-05 (TZ=EST5EDT)"},
    {Form::kYdhmsf, "ydhmsf", true, true, false,
     "year, day of year, hhmmss, milliseconds; read: a zulu string\n"
     "of 7, 9, 11, 13, 15, 16 or 19 digits",
     "2005001120000500"},
    {Form::kYmd, "ymd", true, false, false,
     "year, month, day, hhmmss and hundredths as 16 digits", "2005010112000050"},
    {Form::kYds, "yds", true, true, false, "year, day of year, seconds of day (UTC)",
     "2005 1 43200.5"},
    {Form::kYmdhms, "ymdhms", true, true, false, "year-month-day hh:mm:ss.sss (UTC)",
     "2005-01-01 12:00:00.500"},
    {Form::kYdmsec, "ydmsec", true, true, false,
     "year, day of year, milliseconds of day (UTC)", "2005 1 43200500"},
    {Form::kJd, "jd", true, true, false,
     "Julian date with fraction: days since noon UTC of 4713 BC Jan 1\n"
     "(Julian calendar), right in every year",
     "2453372.0000057872"},
    {Form::kJdn, "jdn", false, true, false,
     "Julian day number of the UTC calendar date (the jd of its noon)",
     "2453372"},
    {Form::kTai93, "tai93", true, true, true,
     "TAI seconds since 1993-01-01T00:00:00Z, leap seconds counted", "378734405.5"},
    {Form::kTai58, "tai58", true, true, true,
     "TAI seconds since 1958-01-01T00:00:00 TAI (TAI93 + 1104537627)", "1483272032.5"},
    {Form::kLeap, "leap", false, true, true,
     "leap seconds inserted after 1992", "5"},
    {Form::kCcsds, "ccsds", true, true, false,
     "CCSDS day-segmented code, 8 bytes in hex: 16-bit days since\n"
     "1958, 32-bit ms of day, 16-bit us of ms (1958 to 2137)",
     "430F02932FF40000"},
};
constexpr FormInfo kAutoInfo = {
    Form::kAuto, "auto", true, false, false,
    "ISO 8601, a zulu string or now, told apart by the text",
    "2005-01-01T12:00:00.5Z"};

// A bound on the magnitudes accepted before a number is converted, so no
// arithmetic on it can leave the range of the integer types involved.
constexpr double kMaxAbsInput = 1e12;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) {
  for (const char c : s) {
    if (!is_digit(c)) return false;
  }
  return !s.empty();
}

// The decimal value of the n digits at s[at] (checked to be digits).
int32_t digits_at(std::string_view s, size_t at, size_t n) {
  int32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
  return v;
}

enum class Parsed { kOk, kBad, kRange };

// A decimal number as strtod would write it (one sign, digits, fraction,
// exponent), consumed whole, of any length; kRange when its magnitude is
// kMaxAbsInput or more. NaN and infinities are not numbers here.
Parsed parse_double(std::string_view s, double* out) {
  const size_t body = !s.empty() && (s.front() == '+' || s.front() == '-') ? 1 : 0;
  if (s.size() <= body || !(is_digit(s[body]) || s[body] == '.')) return Parsed::kBad;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return Parsed::kBad;
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: strtod tells which (inf or 0).
    v = std::strtod(std::string(s).c_str(), nullptr);
  } else if (ec != std::errc()) {
    return Parsed::kBad;
  }
  if (!(std::fabs(v) < kMaxAbsInput)) return Parsed::kRange;
  *out = v;
  return Parsed::kOk;
}

Parsed parse_int(std::string_view s, int64_t lo, int64_t hi, int64_t* out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return Parsed::kBad;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return Parsed::kBad;
  if (ec == std::errc::result_out_of_range || v < lo || v > hi) return Parsed::kRange;
  *out = v;
  return Parsed::kOk;
}

// Splits s at runs of blanks into exactly n fields.
bool split_fields(std::string_view s, std::string_view* fields, size_t n) {
  size_t k = 0;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == s.size()) break;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (k == n) return false;
    fields[k++] = s.substr(start, i - start);
  }
  return k == n;
}

// ---- field checks -------------------------------------------------------
// The library rolls impossible fields over into the next month, day or hour;
// a person typing 2005-02-29 has made a mistake, so the readers refuse them
// and name the field. Second 60 passes here and is checked against the
// leap-second table.

// Years 0 to 9999 (four digits) fit the library's 16-bit fields.
int16_t short_year(int32_t year) { return static_cast<int16_t>(year); }

int32_t days_in_year(int32_t year) { return 365 + isleap(year); }

// The month's days: from its first to the next month's first (month 13 is
// January of the next year).
int32_t days_in_month(int32_t year, int32_t month) {
  const int16_t y = short_year(year);
  const int16_t m = static_cast<int16_t>(month);
  return static_cast<int32_t>(
      (ymds2unix(y, static_cast<int16_t>(m + 1), 1, 0.0) - ymds2unix(y, m, 1, 0.0)) /
      static_cast<double>(kSecondsPerDay));
}

std::string why_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string why_text(const char* format, ...) {
  char buf[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

bool date_ok(int32_t year, int32_t month, int32_t day, std::string* why) {
  if (month < 1 || month > 12) {
    *why = why_text("month %02d is not 01 to 12", month);
    return false;
  }
  // Every month has 28 days; only later days need the month's length.
  constexpr int32_t kShortestMonth = 28;
  const int32_t last = day >= 1 && day <= kShortestMonth ? kShortestMonth : days_in_month(year, month);
  if (day < 1 || day > last) {
    *why = why_text("day %02d is not 01 to %02d in %04d-%02d", day, last, year, month);
    return false;
  }
  return true;
}

bool yday_ok(int32_t year, int32_t yday, std::string* why) {
  if (yday < 1 || yday > days_in_year(year)) {
    *why = why_text("day of year %03d is not 001 to %03d in %04d", yday, days_in_year(year), year);
    return false;
  }
  return true;
}

bool time_ok(int32_t hour, int32_t minute, int32_t second, std::string* why) {
  if (hour > 23) {
    *why = why_text("hour %02d is not 00 to 23", hour);
  } else if (minute > 59) {
    *why = why_text("minute %02d is not 00 to 59", minute);
  } else if (second > 60) {
    *why = why_text("second %02d is not 00 to 59 (60 in a leap second)", second);
  } else {
    return true;
  }
  return false;
}

// ---- leap seconds ---------------------------------------------------------

// A typed second 60: the leap second after w59, or a bad field.
ReadStatus second_60(double w59, double frac, Moment* m, std::string* why) {
  double start = 0.0;
  if (w59 + 1.0 <= static_cast<double>(kUnixAt1993)) {
    *why = "second 60 before 1993: the leap-second table holds those after 1992 only";
    return ReadStatus::kBadField;
  }
  switch (leap_after(w59, &start)) {
    case Leap::kInserted: set_leap(w59, frac, start, m); return ReadStatus::kOk;
    case Leap::kNone: *why = "second 60 where no leap second was inserted"; break;
    case Leap::kNoTable: *why = "second 60 needs the leap-second table"; break;
  }
  return ReadStatus::kBadField;
}

// Seconds of day 86400 up to 86401 of a year-day form (yds, ydmsec, ccsds)
// name the leap second inserted at that day's end, as yds2tai93 reads them;
// elsewhere they roll into the next day (kBadText: read as usual). w59 is
// the day's 23:59:59.
ReadStatus day_end(double w59, double frac, Moment* m, std::string* why) {
  double start = 0.0;
  switch (leap_after(w59, &start)) {
    case Leap::kInserted: set_leap(w59, frac, start, m); return ReadStatus::kOk;
    case Leap::kNone: return ReadStatus::kBadText;
    case Leap::kNoTable: break;
  }
  *why = "seconds of day 86400 and more need the leap-second table";
  return ReadStatus::kBadField;
}

// ---- readers ---------------------------------------------------------------

// The parts of an ISO 8601 text, as read from it once.
struct IsoText {
  int32_t year, month, day, hour, minute, second;
  std::string_view fraction;  // ".f..." or empty
  int64_t offset;             // seconds east of UTC
};

// Z, +hh, +hhmm, +hh:mm or +hh:mm:ss (or - for west) as seconds east of UTC.
bool read_zone(std::string_view z, int64_t* east) {
  if (z == "Z" || z == "z") {
    *east = 0;
    return true;
  }
  if (z.empty() || (z.front() != '+' && z.front() != '-')) return false;
  const int64_t sign = z.front() == '-' ? -1 : 1;
  z.remove_prefix(1);
  int32_t hh = 0;
  int32_t mm = 0;
  int32_t ss = 0;
  if (z.size() == 8 && z[2] == ':' && z[5] == ':' && all_digits(z.substr(0, 2)) &&
      all_digits(z.substr(3, 2)) && all_digits(z.substr(6))) {
    hh = digits_at(z, 0, 2);
    mm = digits_at(z, 3, 2);
    ss = digits_at(z, 6, 2);
  } else if (z.size() == 5 && z[2] == ':' && all_digits(z.substr(0, 2)) &&
             all_digits(z.substr(3))) {
    hh = digits_at(z, 0, 2);
    mm = digits_at(z, 3, 2);
  } else if ((z.size() == 4 || z.size() == 2) && all_digits(z)) {
    hh = digits_at(z, 0, 2);
    if (z.size() == 4) mm = digits_at(z, 2, 2);
  } else {
    return false;
  }
  if (hh > 23 || mm > 59 || ss > 59) return false;
  *east = sign * ((hh * 60 + mm) * 60 + ss);
  return true;
}

// YYYY-MM-DDThh:mm:ss[.f...][zone], a blank allowed for the T.
bool parse_iso(std::string_view s, IsoText* out) {
  constexpr size_t kMaxIso = 64;
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (s.size() < kShape.size() || s.size() > kMaxIso) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char want = kShape[i];
    const char c = s[i];
    const bool ok = want == 'd'   ? is_digit(c)
                    : want == 'T' ? (c == 'T' || c == 't' || c == ' ')
                                  : c == want;
    if (!ok) return false;
  }
  size_t i = kShape.size();
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == kShape.size() + 1) return false;
  }
  out->fraction = s.substr(kShape.size(), i - kShape.size());
  out->offset = 0;
  if (i < s.size() && !read_zone(s.substr(i), &out->offset)) return false;
  out->year = digits_at(s, 0, 4);
  out->month = digits_at(s, 5, 2);
  out->day = digits_at(s, 8, 2);
  out->hour = digits_at(s, 11, 2);
  out->minute = digits_at(s, 14, 2);
  out->second = digits_at(s, 17, 2);
  return true;
}

// An ISO 8601 text in UTC, or with its offset taken off (+05 is five hours
// ahead of UTC): the whole second of the fields plus the fraction, added as
// isodate2unix adds them.
ReadStatus read_iso(std::string_view s, Moment* m, std::string* why) {
  IsoText t{};
  if (!parse_iso(s, &t)) return ReadStatus::kBadText;
  if (!date_ok(t.year, t.month, t.day, why) || !time_ok(t.hour, t.minute, t.second, why))
    return ReadStatus::kBadField;
  double frac = 0.0;
  if (!t.fraction.empty() && parse_double(t.fraction, &frac) != Parsed::kOk)
    return ReadStatus::kBadText;
  const bool leap = t.second == 60;
  const int32_t sod = (t.hour * 60 + t.minute) * 60 + (leap ? 59 : t.second);
  const double clock = ymds2unix(short_year(t.year), static_cast<int16_t>(t.month),
                                 static_cast<int16_t>(t.day), sod);
  const double offset = static_cast<double>(t.offset);
  if (leap) return second_60(clock - offset, frac, m, why);
  m->unix = (clock + frac) - offset;
  return ReadStatus::kOk;
}

// YYYYDDD[hh[mm[ss[cc | mmm | mmm...]]]]: 7, 9, 11, 13, 15, 16 or 19
// digits, the seconds of day summed as zulu2unix sums them.
ReadStatus read_zulu(std::string_view s, Moment* m, std::string* why) {
  switch (s.size()) {
    case 7: case 9: case 11: case 13: case 15: case 16: case 19: break;
    default: return ReadStatus::kBadText;
  }
  if (!all_digits(s)) return ReadStatus::kBadText;
  const size_t n = s.size();
  const int32_t year = digits_at(s, 0, 4);
  const int32_t yday = digits_at(s, 4, 3);
  const int32_t hour = n >= 9 ? digits_at(s, 7, 2) : 0;
  const int32_t minute = n >= 11 ? digits_at(s, 9, 2) : 0;
  const int32_t second = n >= 13 ? digits_at(s, 11, 2) : 0;
  const double hundredths = n == 15 ? digits_at(s, 13, 2) : 0;
  const double msec = n >= 16 ? digits_at(s, 13, 3) : 0;
  if (!yday_ok(year, yday, why) || !time_ok(hour, minute, second, why))
    return ReadStatus::kBadField;
  const bool leap = second == 60;
  const int32_t sod = (hour * 60 + minute) * 60 + (leap ? 59 : second);
  const int16_t y = short_year(year);
  const int16_t d = static_cast<int16_t>(yday);
  if (leap) return second_60(yds2unix(y, d, sod), hundredths / 100.0 + msec / 1000.0, m, why);
  m->unix = yds2unix(y, d, static_cast<double>(sod) + hundredths / 100.0 + msec / 1000.0);
  return ReadStatus::kOk;
}

// YYYYMMDDhhmmsscc, the milliseconds of day as date2ydmsec gives them.
ReadStatus read_ymd(std::string_view s, Moment* m, std::string* why) {
  if (s.size() != 16 || !all_digits(s)) return ReadStatus::kBadText;
  const int32_t year = digits_at(s, 0, 4);
  const int32_t month = digits_at(s, 4, 2);
  const int32_t day = digits_at(s, 6, 2);
  const int32_t hour = digits_at(s, 8, 2);
  const int32_t minute = digits_at(s, 10, 2);
  const int32_t second = digits_at(s, 12, 2);
  const int32_t cc = digits_at(s, 14, 2);
  if (!date_ok(year, month, day, why) || !time_ok(hour, minute, second, why))
    return ReadStatus::kBadField;
  const bool leap = second == 60;
  const int32_t sod = (hour * 60 + minute) * 60 + (leap ? 59 : second);
  const int32_t msec = sod * 1000 + (leap ? 0 : cc * 10);
  const double v = ymds2unix(short_year(year), static_cast<int16_t>(month),
                             static_cast<int16_t>(day), msec / 1000.0);
  if (leap) return second_60(v, cc / 100.0, m, why);
  m->unix = v;
  return ReadStatus::kOk;
}

// Year and day of year (16-bit) and seconds of day, as yds2unix takes them;
// seconds 86400 up to 86401 may name a leap second.
ReadStatus from_yds(int64_t year, int64_t day, double secs, Moment* m, std::string* why) {
  const int16_t y = static_cast<int16_t>(year);
  const int16_t dd = static_cast<int16_t>(day);
  if (secs >= 86400.0 && secs < 86401.0) {
    const ReadStatus st = day_end(yds2unix(y, dd, 86399.0), secs - 86400.0, m, why);
    if (st != ReadStatus::kBadText) return st;
  }
  m->unix = yds2unix(y, dd, secs);
  return ReadStatus::kOk;
}

ReadStatus read_yds(std::string_view s, bool msec, Moment* m, std::string* why) {
  std::string_view f[3];
  int64_t year = 0;
  int64_t day = 0;
  if (!split_fields(s, f, 3)) return ReadStatus::kBadText;
  const Parsed py = parse_int(f[0], INT16_MIN, INT16_MAX, &year);
  const Parsed pd = parse_int(f[1], INT16_MIN, INT16_MAX, &day);
  double secs = 0.0;
  Parsed ps = Parsed::kOk;
  if (msec) {
    int64_t ms = 0;
    ps = parse_int(f[2], INT32_MIN, INT32_MAX, &ms);
    secs = static_cast<double>(ms) / 1000.0;
  } else {
    ps = parse_double(f[2], &secs);
  }
  if (py == Parsed::kBad || pd == Parsed::kBad || ps == Parsed::kBad) return ReadStatus::kBadText;
  if (py == Parsed::kRange || pd == Parsed::kRange) {
    *why = "year and day of year are 16-bit (-32768 to 32767)";
    return ReadStatus::kOutOfRange;
  }
  if (ps == Parsed::kRange) return ReadStatus::kOutOfRange;
  return from_yds(year, day, secs, m, why);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 16 hex digits, decoded by ccsds_to_unix_n. Seconds of day 86400 up to
// 86401 may name a leap second; they land in the first second of the next
// day, so only codes landing there are split by ccsds_to_yds to tell.
ReadStatus read_ccsds(std::string_view s, Moment* m, std::string* why) {
  if (s.size() != 16) return ReadStatus::kBadText;
  uint8_t code[8];
  for (size_t i = 0; i < 8; ++i) {
    const int hi = hex_value(s[2 * i]);
    const int lo = hex_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return ReadStatus::kBadText;
    code[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  double u = 0.0;
  ccsds_to_unix_n(1, code, sizeof code, &u);
  // 16-bit days and 32-bit milliseconds keep |u| far below 2^63.
  if (floor_mod(static_cast<int64_t>(std::floor(u)), kSecondsPerDay) == 0) {
    int32_t year = 0;
    int32_t day = 0;
    double secs = 0.0;
    ccsds_to_yds(code, &year, &day, &secs);
    return from_yds(year, day, secs, m, why);
  }
  m->unix = u;
  return ReadStatus::kOk;
}

ReadStatus read_number(std::string_view s, double* x) {
  switch (parse_double(s, x)) {
    case Parsed::kOk: return ReadStatus::kOk;
    case Parsed::kRange: return ReadStatus::kOutOfRange;
    case Parsed::kBad: break;
  }
  return ReadStatus::kBadText;
}

// A TAI93 or TAI58 reading keeps its value exactly; the library maps an
// inserted second onto the Unix second before it, which is marked as a leap.
ReadStatus read_tai(std::string_view s, bool tai58, Moment* m) {
  double x = 0.0;
  const ReadStatus st = read_number(s, &x);
  if (st != ReadStatus::kOk) return st;
  m->tai = true;
  if (tai58) {
    m->tai58 = x;
    m->tai93 = tai93_of_tai58(x);
    m->unix = tai58_to_unix(x);
  } else {
    m->tai93 = x;
    m->tai58 = tai58_of_tai93(x);
    m->unix = tai93_to_unix(x);
  }
  const double w59 = std::floor(m->unix);
  double start = 0.0;
  if (leap_after(w59, &start) == Leap::kInserted && m->tai93 >= start) {
    m->leap = true;
    m->leap59 = static_cast<int64_t>(w59);
  }
  return ReadStatus::kOk;
}

// The host clock to its full resolution (the library's now() gives whole
// seconds).
ReadStatus read_now(Moment* m) {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return ReadStatus::kBadText;
  m->unix = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  return ReadStatus::kOk;
}

ReadStatus read_jd(std::string_view s, Moment* m) {
  double x = 0.0;
  const ReadStatus st = read_number(s, &x);
  if (st == ReadStatus::kOk) m->unix = (x - kJulianDateAt1970) * static_cast<double>(kSecondsPerDay);
  return st;
}

ReadStatus read_form(Form form, std::string_view s, Moment* m, std::string* why) {
  switch (form) {
    case Form::kAuto:
      switch (recognised(s)) {
        case Form::kIso: return read_iso(s, m, why);
        case Form::kYdhmsf: return read_zulu(s, m, why);
        default: return read_now(m);
      }
    case Form::kUnix: return read_number(s, &m->unix);
    case Form::kIso:
    case Form::kYmdhms: return read_iso(s, m, why);
    case Form::kYdhmsf: return read_zulu(s, m, why);
    case Form::kYmd: return read_ymd(s, m, why);
    case Form::kYds: return read_yds(s, false, m, why);
    case Form::kYdmsec: return read_yds(s, true, m, why);
    case Form::kJd: return read_jd(s, m);
    case Form::kTai93: return read_tai(s, false, m);
    case Form::kTai58: return read_tai(s, true, m);
    case Form::kCcsds: return read_ccsds(s, m, why);
    case Form::kIsoLocal:
    case Form::kJdn:
    case Form::kLeap: return ReadStatus::kBadText;
  }
  return ReadStatus::kBadText;
}

// ---- writers ----------------------------------------------------------

// Shortest fixed-point text that reads back as the same double.
int put_double(double v, char* dst) {
  const auto [end, ec] = std::to_chars(dst, dst + kFieldMax - 1, v + 0.0, std::chars_format::fixed);
  if (ec != std::errc()) return -1;
  *end = '\0';
  return static_cast<int>(end - dst);
}

int put_int(int64_t v, char* dst) {
  const auto [end, ec] = std::to_chars(dst, dst + kFieldMax - 1, v);
  if (ec != std::errc()) return -1;
  *end = '\0';
  return static_cast<int>(end - dst);
}

// Three numbers, blank-separated or as a JSON array.
int put_triple(int64_t a, int64_t b, const char* c, bool json, char* dst) {
  const int n = std::snprintf(dst, kFieldMax, json ? "[%lld,%lld,%s]" : "%lld %lld %s",
                              static_cast<long long>(a), static_cast<long long>(b), c);
  return n < 0 || static_cast<size_t>(n) >= kFieldMax ? -1 : n;
}

// The UTC year, day of year and whole seconds of day of whole second w, the
// inserted leap second of m counted as second 86400 of its day.
struct DaySplit {
  int64_t year, yday, sod;
};
DaySplit day_split(const Moment& m, int64_t w) {
  int16_t year = 0;
  int16_t yday = 0;
  double secs = 0.0;
  unix2yds(static_cast<double>(w), &year, &yday, &secs);
  const bool leap = m.leap && w == m.leap59;
  return {year, yday, static_cast<int64_t>(secs) + (leap ? 1 : 0)};
}

int write_yds(const Moment& m, bool json, char* dst) {
  const double w = std::floor(m.unix);
  const DaySplit d = day_split(m, static_cast<int64_t>(w));
  char secs[kFieldMax];
  if (put_double(static_cast<double>(d.sod) + (m.unix - w), secs) < 0) return -1;
  return put_triple(d.year, d.yday, secs, json, dst);
}

// The milliseconds rounded as the library's formatters round them (half a
// microsecond up, carrying into the seconds), so ydmsec and the texts agree
// on the second shown.
int write_ydmsec(const Moment& m, bool json, char* dst) {
  const double w = std::floor(m.unix);
  int64_t whole = static_cast<int64_t>(w);
  int64_t ms = static_cast<int64_t>(std::floor((m.unix - w) * 1000.0 + 0.0005));
  if (ms >= 1000) {
    ++whole;
    ms = 0;
  }
  const DaySplit d = day_split(m, whole);
  char msec[32];
  std::snprintf(msec, sizeof msec, "%lld", static_cast<long long>(d.sod * 1000 + ms));
  return put_triple(d.year, d.yday, msec, json, dst);
}

}  // namespace

std::span<const FormInfo> all_forms() { return kForms; }

Form recognised(std::string_view text) {
  if (text == "now") return Form::kAuto;
  return text.size() > 4 && text[4] == '-' ? Form::kIso : Form::kYdhmsf;
}

const FormInfo& info(Form form) {
  for (const FormInfo& f : kForms) {
    if (f.form == form) return f;
  }
  return kAutoInfo;
}

const FormInfo* find_form(std::string_view name) {
  if (name == kAutoInfo.name) return &kAutoInfo;
  for (const FormInfo& f : kForms) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

ReadStatus read_time(Form form, std::string_view text, Moment* m, std::string* why) {
  Moment v;
  const ReadStatus st = read_form(form, text, &v, why);
  if (st != ReadStatus::kOk) return st;
  if (!(v.unix >= kMinUnix && v.unix < kMaxUnix)) return ReadStatus::kOutOfRange;
  *m = v;
  return ReadStatus::kOk;
}

int write_time(Form form, const Moment& m, const WriteOptions& opt, char* dst) {
  const double t = m.unix;
  switch (form) {
    case Form::kUnix: return put_double(t, dst);
    case Form::kIso: return write_text(Text::kIso, m, opt.local, opt.json, dst);
    case Form::kIsoLocal: return write_text(Text::kIsoLocal, m, opt.local, opt.json, dst);
    case Form::kYdhmsf: return write_text(Text::kYdhmsf, m, opt.local, opt.json, dst);
    case Form::kYmdhms: return write_text(Text::kYmdhms, m, opt.local, opt.json, dst);
    case Form::kYds: return write_yds(m, opt.json, dst);
    case Form::kYdmsec: return write_ydmsec(m, opt.json, dst);
    case Form::kJd: return put_double(kJulianDateAt1970 + t / static_cast<double>(kSecondsPerDay), dst);
    case Form::kJdn:
      return put_int(floor_div(static_cast<int64_t>(std::floor(t)), kSecondsPerDay) + kJulianDay1970,
                     dst);
    case Form::kTai93: return put_double(m.tai ? m.tai93 : unix_to_tai93(t), dst);
    case Form::kTai58: return put_double(m.tai ? m.tai58 : unix_to_tai58(t), dst);
    case Form::kLeap:
      return put_int(m.tai ? leapseconds_since_1993(m.tai93) : leapseconds_since_1993_unix(t), dst);
    case Form::kCcsds: return write_ccsds(m, opt.json, dst);
    case Form::kAuto:
    case Form::kYmd: return -1;
  }
  return -1;
}

}  // namespace sattime::tool
