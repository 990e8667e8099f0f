// Reading and writing the command's time forms. Every reader checks the
// shape of its text before a library call sees it and uses only the library's
// non-fatal entry points, so no input can end the process.
#include "forms.hpp"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.hpp"
#include "leapdata.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

namespace d = sattime::detail;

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

// Days from 1958-01-01 (day 0 of the CCSDS code) to 1970-01-01.
constexpr int64_t kCcsdsDaysTo1970 = d::kJulianDay1970 - d::kJulianDay1958;
static_assert(kCcsdsDaysTo1970 == -d::days_from_civil(1958, 1, 1));
constexpr int64_t kCcsdsMaxDay = 0xFFFF;
// Julian date of 1970-01-01T00:00:00Z.
constexpr double kJulianDateAt1970 = d::kJulianDay1970 - 0.5;
static_assert(d::days_from_civil(1, 1, 1) * d::kSecondsPerDay == kMinUnix);
static_assert(d::days_from_civil(10000, 1, 1) * d::kSecondsPerDay == kMaxUnix);

// A bound on the magnitudes accepted before a number is converted, so no
// arithmetic on it can leave the range of the integer types involved.
constexpr double kMaxAbsInput = 1e12;

// TAI58 = (TAI93 + 1104537600) + 27, as the library adds them: the 12784 days
// from 1958 to 1993 and TAI-UTC on 1993-01-01.
constexpr double kTai58DaysTo1993 = 12784.0 * d::kSecondsPerDay;
static_assert(kTai58DaysTo1993 == 1104537600.0);
constexpr double kTaiMinusUtcAt1993 = 27.0;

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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Parsed { kOk, kBad, kRange };

// A decimal number as strtod would write it (sign, digits, fraction,
// exponent), consumed whole; kRange when its magnitude is kMaxAbsInput or
// more. NaN and infinities are not numbers here.
Parsed parse_double(std::string_view s, double* out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !(is_digit(s.front()) || s.front() == '.' || s.front() == '-'))
    return Parsed::kBad;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return Parsed::kBad;
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: strtod tells which.
    char buf[kFieldMax];
    if (s.size() >= sizeof buf) return Parsed::kRange;
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = '\0';
    v = std::strtod(buf, nullptr);
  } else if (ec != std::errc()) {
    return Parsed::kBad;
  }
  if (!std::isfinite(v) || std::fabs(v) >= kMaxAbsInput) return Parsed::kRange;
  *out = v;
  return Parsed::kOk;
}

Parsed parse_int(std::string_view s, int64_t lo, int64_t hi, int64_t* out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return Parsed::kBad;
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

// Copies s into buf (size > s.size()) with a terminating zero, for the
// library's zero-terminated readers.
const char* terminated(std::string_view s, char* buf) {
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = '\0';
  return buf;
}

// ---- field checks -------------------------------------------------------
// The library rolls impossible fields over into the next month, day or hour;
// a person typing 2005-02-29 has made a mistake, so the readers refuse them
// and name the field. Second 60 passes here and is checked against the
// leap-second table.

int32_t days_in_year(int64_t year) { return d::is_leap_year(year) ? 366 : 365; }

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
  const int32_t last = d::kDaysInMonth[d::is_leap_year(year) ? 1 : 0][month - 1];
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

enum class Leap { kInserted, kNone, kNoTable };

// Whether a leap second was inserted right after the whole Unix second w59
// (23:59:59 UTC of its day), and then the TAI93 seconds at its start.
Leap leap_after(double w59, double* tai93_start) {
  if (!(std::fabs(w59) < kMaxAbsInput)) return Leap::kNone;
  const int64_t w = static_cast<int64_t>(w59);
  if (static_cast<double>(w) != w59 || d::floor_mod(w + 1, d::kSecondsPerDay) != 0)
    return Leap::kNone;
  if (!load_leap_table()) return Leap::kNoTable;
  const double midnight = w59 + 1.0;
  const int32_t before = leapseconds_since_1993_unix(w59);
  if (leapseconds_since_1993_unix(midnight) != before + 1) return Leap::kNone;
  *tai93_start = unix_to_tai93(w59) + 1.0;
  return Leap::kInserted;
}

// The instant frac (0 <= frac <= 1) into the leap second after w59.
void set_leap(double w59, double frac, double tai93_start, Moment* m) {
  m->unix = w59 + frac;
  m->leap = true;
  m->leap59 = static_cast<int64_t>(w59);
  m->tai = true;
  m->tai93 = tai93_start + frac;
  m->tai58 = (m->tai93 + kTai58DaysTo1993) + kTaiMinusUtcAt1993;
}

// A typed second 60: the leap second after w59, or a bad field.
ReadStatus second_60(double w59, double frac, Moment* m, std::string* why) {
  double start = 0.0;
  if (w59 + 1.0 <= static_cast<double>(d::kUnixAt1993)) {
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
// elsewhere they roll into the next day. w59 is the day's 23:59:59.
ReadStatus day_end(double w59, double frac, Moment* m, std::string* why) {
  double start = 0.0;
  switch (leap_after(w59, &start)) {
    case Leap::kInserted: set_leap(w59, frac, start, m); return ReadStatus::kOk;
    case Leap::kNone: return ReadStatus::kBadText;  // not a leap second: read as usual
    case Leap::kNoTable: break;
  }
  *why = "seconds of day 86400 and more need the leap-second table";
  return ReadStatus::kBadField;
}

// ---- readers ---------------------------------------------------------------

// YYYY-MM-DDThh:mm:ss[.f...][Z | +hh | +hhmm | +hh:mm | +hh:mm:ss], a blank
// allowed for the T. The library reads the date, time and fraction and ignores
// a zone, so the offset is taken off here: +05 is five hours ahead of UTC.
ReadStatus read_iso(std::string_view s, Moment* m, std::string* why) {
  constexpr size_t kMaxIso = 64;
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (s.size() < kShape.size() || s.size() > kMaxIso) return ReadStatus::kBadText;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char want = kShape[i];
    const char c = s[i];
    const bool ok = want == 'd'   ? is_digit(c)
                    : want == 'T' ? (c == 'T' || c == 't' || c == ' ')
                                  : c == want;
    if (!ok) return ReadStatus::kBadText;
  }
  size_t i = kShape.size();
  if (i < s.size() && s[i] == '.') {
    const size_t first = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == first) return ReadStatus::kBadText;
  }
  const size_t end_of_time = i;
  int64_t offset = 0;
  if (i < s.size()) {
    if (s[i] == 'Z' || s[i] == 'z') {
      ++i;
    } else if (s[i] == '+' || s[i] == '-') {
      const int64_t sign = s[i] == '-' ? -1 : 1;
      const std::string_view z = s.substr(i + 1);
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
        return ReadStatus::kBadText;
      }
      if (hh > 23 || mm > 59 || ss > 59) return ReadStatus::kBadText;
      offset = sign * ((hh * 60 + mm) * 60 + ss);
      i = s.size();
    }
    if (i != s.size()) return ReadStatus::kBadText;
  }
  const int32_t year = digits_at(s, 0, 4);
  const int32_t second = digits_at(s, 17, 2);
  if (!date_ok(year, digits_at(s, 5, 2), digits_at(s, 8, 2), why) ||
      !time_ok(digits_at(s, 11, 2), digits_at(s, 14, 2), second, why))
    return ReadStatus::kBadField;
  char buf[kMaxIso + 1];
  terminated(s.substr(0, end_of_time), buf);
  buf[10] = 'T';
  double v = 0.0;
  if (second == 60) {
    // The second before, whole, and the fraction into the leap second.
    buf[17] = '5';
    buf[18] = '9';
    buf[kShape.size()] = '\0';
    double frac = 0.0;
    if (end_of_time > kShape.size() &&
        parse_double(s.substr(kShape.size(), end_of_time - kShape.size()), &frac) !=
            Parsed::kOk)
      return ReadStatus::kBadText;
    if (isodate2unix_r(buf, &v) != SATTIME_OK) return ReadStatus::kBadText;
    return second_60(v - static_cast<double>(offset), frac, m, why);
  }
  if (isodate2unix_r(buf, &v) != SATTIME_OK) return ReadStatus::kBadText;
  m->unix = v - static_cast<double>(offset);
  return ReadStatus::kOk;
}

// YYYYDDD[hh[mm[ss[cc | mmm | mmm...]]]]: 7, 9, 11, 13, 15, 16 or 19 digits.
ReadStatus read_zulu(std::string_view s, Moment* m, std::string* why) {
  switch (s.size()) {
    case 7: case 9: case 11: case 13: case 15: case 16: case 19: break;
    default: return ReadStatus::kBadText;
  }
  if (!all_digits(s)) return ReadStatus::kBadText;
  const int32_t year = digits_at(s, 0, 4);
  const int32_t second = s.size() >= 13 ? digits_at(s, 11, 2) : 0;
  if (!yday_ok(year, digits_at(s, 4, 3), why) ||
      !time_ok(s.size() >= 9 ? digits_at(s, 7, 2) : 0, s.size() >= 11 ? digits_at(s, 9, 2) : 0,
               second, why))
    return ReadStatus::kBadField;
  char buf[20];
  if (second == 60) {
    double frac = 0.0;
    if (s.size() == 15) frac = digits_at(s, 13, 2) / 100.0;
    if (s.size() >= 16) frac = digits_at(s, 13, 3) / 1000.0;
    terminated(s.substr(0, 13), buf);
    buf[11] = '5';
    buf[12] = '9';
    double w59 = 0.0;
    if (zulu2unix_r(buf, &w59) != SATTIME_OK) return ReadStatus::kBadText;
    return second_60(w59, frac, m, why);
  }
  return zulu2unix_r(terminated(s, buf), &m->unix) == SATTIME_OK ? ReadStatus::kOk
                                                                 : ReadStatus::kBadText;
}

// YYYYMMDDhhmmsscc, read by date2ydmsec.
ReadStatus read_ymd(std::string_view s, Moment* m, std::string* why) {
  if (s.size() != 16 || !all_digits(s)) return ReadStatus::kBadText;
  const int32_t second = digits_at(s, 12, 2);
  if (!date_ok(digits_at(s, 0, 4), digits_at(s, 4, 2), digits_at(s, 6, 2), why) ||
      !time_ok(digits_at(s, 8, 2), digits_at(s, 10, 2), second, why))
    return ReadStatus::kBadField;
  char buf[17];
  terminated(s, buf);
  if (second == 60) std::memcpy(buf + 12, "5900", 4);
  int32_t year = 0;
  int32_t day = 0;
  int32_t msec = 0;
  date2ydmsec(buf, &year, &day, &msec);
  if (year == TIME_UNDEFINED && day == TIME_UNDEFINED && msec == TIME_UNDEFINED)
    return ReadStatus::kBadText;
  // Four digits of year and a day of year fit 16 bits.
  const double v = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(day), msec / 1000.0);
  if (second == 60) return second_60(v, digits_at(s, 14, 2) / 100.0, m, why);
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

ReadStatus read_ccsds(std::string_view s, Moment* m, std::string* why) {
  if (s.size() != 16) return ReadStatus::kBadText;
  uint8_t code[8];
  for (size_t i = 0; i < 8; ++i) {
    const int hi = hex_value(s[2 * i]);
    const int lo = hex_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return ReadStatus::kBadText;
    code[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  const int64_t day = code[0] * 256 + code[1];
  const int64_t ms = static_cast<int32_t>((uint32_t{code[2]} << 24) | (uint32_t{code[3]} << 16) |
                                          (uint32_t{code[4]} << 8) | code[5]);
  const int64_t us = code[6] * 256 + code[7];
  if (ms >= 86400000 && ms < 86401000 && us < 1000) {
    const double w59 =
        static_cast<double>((day - kCcsdsDaysTo1970) * d::kSecondsPerDay + d::kSecondsPerDay - 1);
    const ReadStatus st =
        day_end(w59, static_cast<double>(ms - 86400000) / 1000.0 + static_cast<double>(us) / 1e6,
                m, why);
    if (st != ReadStatus::kBadText) return st;
  }
  ccsds_to_unix_n(1, code, sizeof code, &m->unix);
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
    m->tai93 = (x - kTai58DaysTo1993) - kTaiMinusUtcAt1993;
    m->unix = tai58_to_unix(x);
  } else {
    m->tai93 = x;
    m->tai58 = (x + kTai58DaysTo1993) + kTaiMinusUtcAt1993;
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

ReadStatus read_form(Form form, std::string_view s, Moment* m, std::string* why) {
  double x = 0.0;
  switch (form) {
    case Form::kAuto:
      switch (recognised(s)) {
        case Form::kIso: return read_iso(s, m, why);
        case Form::kYdhmsf: return read_zulu(s, m, why);
        default: m->unix = now(); return m->unix != -1.0 ? ReadStatus::kOk : ReadStatus::kBadText;
      }
    case Form::kUnix: return read_number(s, &m->unix);
    case Form::kIso:
    case Form::kYmdhms: return read_iso(s, m, why);
    case Form::kYdhmsf: return read_zulu(s, m, why);
    case Form::kYmd: return read_ymd(s, m, why);
    case Form::kYds: return read_yds(s, false, m, why);
    case Form::kYdmsec: return read_yds(s, true, m, why);
    case Form::kJd: {
      const ReadStatus st = read_number(s, &x);
      if (st == ReadStatus::kOk)
        m->unix = (x - kJulianDateAt1970) * static_cast<double>(d::kSecondsPerDay);
      return st;
    }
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

int put_text(std::string_view s, char* dst) {
  std::memcpy(dst, s.data(), s.size());
  dst[s.size()] = '\0';
  return static_cast<int>(s.size());
}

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
int put_triple(int64_t a, int64_t b, const char* c, const WriteOptions& opt, char* dst) {
  char buf[kFieldMax];
  const int n = std::snprintf(buf, sizeof buf, opt.json ? "[%lld,%lld,%s]" : "%lld %lld %s",
                              static_cast<long long>(a), static_cast<long long>(b), c);
  if (n < 0 || static_cast<size_t>(n) >= kFieldMax) return -1;
  return put_text(std::string_view(buf, static_cast<size_t>(n)), dst);
}

// The whole second taken downward and the milliseconds rounded as the
// library's formatters round them (half a microsecond up, carrying into the
// seconds), so yds, ydmsec and the texts agree on the second shown.
struct Split {
  int64_t whole;
  double frac;  // [0, 1)
};
Split split_seconds(double t) {
  const double w = std::floor(t);
  return {static_cast<int64_t>(w), t - w};
}

// Whether whole second w of m is shown as the inserted leap second.
bool in_leap(const Moment& m, int64_t w) { return m.leap && w == m.leap59; }

// The fields a text form shows: milliseconds rounded as the library's
// formatters round them, the second 60 of a leap second.
struct Shown {
  d::ZoneFields f;
  int32_t ms;
};
bool shown_fields(const Moment& m, bool local, Shown* out) {
  int64_t whole = 0;
  if (!d::split_ms(m.unix, d::MsRule::kRounded, &whole, &out->ms)) return false;
  if (!d::zone_fields(whole, local ? 'L' : 'G', &out->f)) return false;
  if (in_leap(m, whole) && out->f.second == 59) out->f.second = 60;
  return true;
}

// Four digits at least, so years before 1000 read back.
char* put_year(char* p, int64_t year) {
  if (year >= 0 && year <= 9999) {
    return d::put2(d::put2(p, static_cast<int32_t>(year / 100)), static_cast<int32_t>(year % 100));
  }
  return d::put_int(p, year);
}

// +hh, +hh:mm where the offset has minutes, +hh:mm:ss where it has seconds
// (local mean time before standard zones); nullptr beyond 99 hours.
char* put_offset(char* p, int64_t east) {
  constexpr int64_t kMaxOffset = 100 * 3600;
  if (east <= -kMaxOffset || east >= kMaxOffset) return nullptr;
  *p++ = east < 0 ? '-' : '+';
  const int32_t a = static_cast<int32_t>(east < 0 ? -east : east);
  p = d::put2(p, a / 3600);
  if (a % 3600 != 0) {
    *p++ = ':';
    p = d::put2(p, a / 60 % 60);
  }
  if (a % 60 != 0) {
    *p++ = ':';
    p = d::put2(p, a % 60);
  }
  return p;
}

enum class Text { kIso, kIsoLocal, kYmdhms, kYdhmsf };

// The text forms, quoted for JSON.
int write_text(Text form, const Moment& m, const WriteOptions& opt, char* dst) {
  Shown s{};
  const bool local = form == Text::kIsoLocal || opt.local;
  if (!shown_fields(m, local, &s)) return -1;
  const d::ZoneFields& f = s.f;
  char* p = dst;
  if (opt.json) *p++ = '"';
  p = put_year(p, f.year);
  if (form == Text::kYdhmsf) {
    p = d::put2(d::put2(d::put2(d::put3(p, f.yday), f.hour), f.minute), f.second);
    p = d::put3(p, s.ms);
  } else {
    *p++ = '-';
    p = d::put2(p, f.month);
    *p++ = '-';
    p = d::put2(p, f.mday);
    *p++ = form == Text::kYmdhms ? ' ' : 'T';
    p = d::put2(p, f.hour);
    *p++ = ':';
    p = d::put2(p, f.minute);
    *p++ = ':';
    p = d::put2(p, f.second);
    *p++ = '.';
    p = d::put3(p, s.ms);
    if (form != Text::kYmdhms) {
      if (local) {
        p = put_offset(p, f.gmtoff);
        if (!p) return -1;
      } else {
        *p++ = 'Z';
      }
    }
  }
  if (opt.json) *p++ = '"';
  *p = '\0';
  return static_cast<int>(p - dst);
}

int write_ccsds(const Moment& m, const WriteOptions& opt, char* dst) {
  constexpr double kMicrosPerSecond = 1e6;
  Split s = split_seconds(m.unix);
  int64_t micros = static_cast<int64_t>(std::floor(s.frac * kMicrosPerSecond + 0.5));
  if (micros >= 1000000) {
    ++s.whole;
    micros -= 1000000;
  }
  const int64_t day = d::floor_div(s.whole, d::kSecondsPerDay) + kCcsdsDaysTo1970;
  if (day < 0 || day > kCcsdsMaxDay) return -1;
  const int64_t sod = d::floor_mod(s.whole, d::kSecondsPerDay) + (in_leap(m, s.whole) ? 1 : 0);
  const int64_t ms = sod * 1000 + micros / 1000;
  const int64_t us = micros % 1000;
  const uint64_t code = (static_cast<uint64_t>(day) << 48) | (static_cast<uint64_t>(ms) << 16) |
                        static_cast<uint64_t>(us);
  const int n = std::snprintf(dst, kFieldMax, opt.json ? "\"%016llX\"" : "%016llX",
                              static_cast<unsigned long long>(code));
  return n;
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
    case Form::kIso: return write_text(Text::kIso, m, opt, dst);
    case Form::kIsoLocal: return write_text(Text::kIsoLocal, m, opt, dst);
    case Form::kYdhmsf: return write_text(Text::kYdhmsf, m, opt, dst);
    case Form::kYmdhms: return write_text(Text::kYmdhms, m, opt, dst);
    case Form::kYds: {
      const Split s = split_seconds(t);
      const d::Breakdown b = d::breakdown_utc(s.whole);
      const int64_t whole_sod = (b.hour * 60 + b.minute) * 60 + b.second + (in_leap(m, s.whole) ? 1 : 0);
      char secs[kFieldMax];
      if (put_double(static_cast<double>(whole_sod) + s.frac, secs) < 0) return -1;
      return put_triple(b.year, b.yday, secs, opt, dst);
    }
    case Form::kYdmsec: {
      Split s = split_seconds(t);
      int64_t ms = static_cast<int64_t>(std::floor(s.frac * 1000.0 + 0.0005));
      if (ms >= 1000) {
        ++s.whole;
        ms = 0;
      }
      const d::Breakdown b = d::breakdown_utc(s.whole);
      const int64_t whole_sod = (b.hour * 60 + b.minute) * 60 + b.second + (in_leap(m, s.whole) ? 1 : 0);
      char msec[32];
      std::snprintf(msec, sizeof msec, "%lld", static_cast<long long>(whole_sod * 1000 + ms));
      return put_triple(b.year, b.yday, msec, opt, dst);
    }
    case Form::kJd:
      return put_double(kJulianDateAt1970 + t / static_cast<double>(d::kSecondsPerDay), dst);
    case Form::kJdn:
      return put_int(d::floor_div(split_seconds(t).whole, d::kSecondsPerDay) + d::kJulianDay1970,
                     dst);
    case Form::kTai93: return put_double(m.tai ? m.tai93 : unix_to_tai93(t), dst);
    case Form::kTai58: return put_double(m.tai ? m.tai58 : unix_to_tai58(t), dst);
    case Form::kLeap:
      return put_int(m.tai ? leapseconds_since_1993(m.tai93) : leapseconds_since_1993_unix(t), dst);
    case Form::kCcsds: return write_ccsds(m, opt, dst);
    case Form::kAuto:
    case Form::kYmd: return -1;
  }
  return -1;
}

}  // namespace sattime::tool
