// Reading and writing the command's time forms. Every reader checks the
// shape of its text before a library call sees it and uses only the library's
// non-fatal entry points, so no input can end the process.
#include "forms.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "internal.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

namespace d = sattime::detail;

constexpr FormInfo kForms[] = {
    {Form::kUnix, "unix", true, true, false,
     "seconds since 1970-01-01T00:00:00Z, leap seconds not counted", "1104580800.5"},
    {Form::kIso, "iso", true, true, false,
     "ISO 8601 in UTC; read with a zone Z, +hh, +hhmm or +hh:mm or none",
     "2005-01-01T12:00:00.500Z"},
    {Form::kIsoLocal, "iso-local", false, true, false,
     "ISO 8601 in the host's local time (TZ), offset in whole hours",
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) {
  for (const char c : s) {
    if (!is_digit(c)) return false;
  }
  return !s.empty();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number as strtod would write it (sign, digits, fraction,
// exponent), finite and consumed whole.
bool parse_double(std::string_view s, double* out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !(is_digit(s.front()) || s.front() == '.' || s.front() == '-')) return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_int(std::string_view s, int64_t lo, int64_t hi, int64_t* out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v < lo || v > hi)
    return false;
  *out = v;
  return true;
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

// YYYY-MM-DDThh:mm:ss[.f...][Z | +hh | +hhmm | +hh:mm], a blank allowed for
// the T. The library reads the date, time and fraction and ignores a zone, so
// the offset is taken off here: +05 is five hours ahead of UTC.
bool read_iso(std::string_view s, double* t) {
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
    const size_t first = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == first) return false;
  }
  const size_t end_of_time = i;
  int64_t offset = 0;
  if (i < s.size()) {
    if (s[i] == 'Z' || s[i] == 'z') {
      ++i;
    } else if (s[i] == '+' || s[i] == '-') {
      const int64_t sign = s[i] == '-' ? -1 : 1;
      std::string_view z = s.substr(i + 1);
      int64_t hh = 0;
      int64_t mm = 0;
      if (z.size() == 5 && z[2] == ':') {
        if (!parse_int(z.substr(0, 2), 0, 23, &hh) || !parse_int(z.substr(3), 0, 59, &mm))
          return false;
      } else if (z.size() == 4 && all_digits(z)) {
        if (!parse_int(z.substr(0, 2), 0, 23, &hh) || !parse_int(z.substr(2), 0, 59, &mm))
          return false;
      } else if (!(z.size() == 2 && all_digits(z) && parse_int(z, 0, 23, &hh))) {
        return false;
      }
      offset = sign * (hh * 3600 + mm * 60);
      i = s.size();
    }
    if (i != s.size()) return false;
  }
  char buf[kMaxIso + 1];
  terminated(s.substr(0, end_of_time), buf);
  buf[10] = 'T';
  double v = 0.0;
  if (isodate2unix_r(buf, &v) != SATTIME_OK) return false;
  *t = v - static_cast<double>(offset);
  return true;
}

bool read_zulu(std::string_view s, double* t) {
  switch (s.size()) {
    case 7: case 9: case 11: case 13: case 15: case 16: case 19: break;
    default: return false;
  }
  if (!all_digits(s)) return false;
  char buf[20];
  return zulu2unix_r(terminated(s, buf), t) == SATTIME_OK;
}

bool read_ymd(std::string_view s, double* t) {
  if (s.size() != 16 || !all_digits(s)) return false;
  char buf[17];
  int32_t year = 0;
  int32_t day = 0;
  int32_t msec = 0;
  date2ydmsec(terminated(s, buf), &year, &day, &msec);
  if (year == TIME_UNDEFINED && day == TIME_UNDEFINED && msec == TIME_UNDEFINED) return false;
  // Four digits of year and a day of at most 335 + 99 fit 16 bits.
  *t = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(day), msec / 1000.0);
  return true;
}

bool read_yds(std::string_view s, bool msec, double* t) {
  std::string_view f[3];
  int64_t year = 0;
  int64_t day = 0;
  if (!split_fields(s, f, 3) || !parse_int(f[0], INT16_MIN, INT16_MAX, &year) ||
      !parse_int(f[1], INT16_MIN, INT16_MAX, &day))
    return false;
  double secs = 0.0;
  if (msec) {
    int64_t ms = 0;
    if (!parse_int(f[2], INT32_MIN, INT32_MAX, &ms)) return false;
    secs = static_cast<double>(ms) / 1000.0;
  } else if (!parse_double(f[2], &secs) || !(std::fabs(secs) < kMaxAbsInput)) {
    return false;
  }
  *t = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(day), secs);
  return true;
}

bool read_ccsds(std::string_view s, double* t) {
  if (s.size() != 16) return false;
  uint8_t code[8];
  for (size_t i = 0; i < 8; ++i) {
    const int hi = hex_value(s[2 * i]);
    const int lo = hex_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    code[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  ccsds_to_unix_n(1, code, sizeof code, t);
  return true;
}

bool read_number(std::string_view s, double* x) {
  return parse_double(s, x) && std::fabs(*x) < kMaxAbsInput;
}

bool read_form(Form form, std::string_view s, double* t) {
  double x = 0.0;
  switch (form) {
    case Form::kAuto:
      switch (recognised(s)) {
        case Form::kIso: return read_iso(s, t);
        case Form::kYdhmsf: return read_zulu(s, t);
        default: *t = now(); return *t != -1.0;
      }
    case Form::kUnix: return read_number(s, t);
    case Form::kIso:
    case Form::kYmdhms: return read_iso(s, t);
    case Form::kYdhmsf: return read_zulu(s, t);
    case Form::kYmd: return read_ymd(s, t);
    case Form::kYds: return read_yds(s, false, t);
    case Form::kYdmsec: return read_yds(s, true, t);
    case Form::kJd:
      if (!read_number(s, &x)) return false;
      *t = (x - kJulianDateAt1970) * static_cast<double>(d::kSecondsPerDay);
      return true;
    case Form::kTai93:
      if (!read_number(s, &x)) return false;
      *t = tai93_to_unix(x);
      return true;
    case Form::kTai58:
      if (!read_number(s, &x)) return false;
      *t = tai58_to_unix(x);
      return true;
    case Form::kCcsds: return read_ccsds(s, t);
    case Form::kIsoLocal:
    case Form::kJdn:
    case Form::kLeap: return false;
  }
  return false;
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

// A library text, quoted for JSON. Every text the formatters write is plain
// ASCII without quotes or backslashes.
int put_library_text(int status, const WriteOptions& opt, char* dst) {
  if (status != SATTIME_OK) return -1;
  if (!opt.json) return static_cast<int>(std::strlen(dst));
  const size_t n = std::strlen(dst);
  std::memmove(dst + 1, dst, n);
  dst[0] = '"';
  dst[n + 1] = '"';
  dst[n + 2] = '\0';
  return static_cast<int>(n + 2);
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

int write_ccsds(double t, const WriteOptions& opt, char* dst) {
  constexpr double kMicrosPerSecond = 1e6;
  Split s = split_seconds(t);
  int64_t micros = static_cast<int64_t>(std::floor(s.frac * kMicrosPerSecond + 0.5));
  if (micros >= 1000000) {
    ++s.whole;
    micros -= 1000000;
  }
  const int64_t day = d::floor_div(s.whole, d::kSecondsPerDay) + kCcsdsDaysTo1970;
  if (day < 0 || day > kCcsdsMaxDay) return -1;
  const int64_t ms = d::floor_mod(s.whole, d::kSecondsPerDay) * 1000 + micros / 1000;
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

ReadStatus read_time(Form form, std::string_view text, double* t) {
  // The library reads seconds 60 and 61 as the next minute's 0 and 1: a leap
  // second would become the second after it, a TAI93 one second late.
  const bool iso = form == Form::kIso || form == Form::kYmdhms ||
                   (form == Form::kAuto && recognised(text) == Form::kIso);
  if (iso && text.size() >= 19 && text[16] == ':' && text[17] >= '6' && is_digit(text[17])) {
    return text[17] == '6' && text[18] == '0' ? ReadStatus::kLeapSecond : ReadStatus::kBadText;
  }
  double v = 0.0;
  if (!read_form(form, text, &v)) return ReadStatus::kBadText;
  if (!(v >= kMinUnix && v < kMaxUnix)) return ReadStatus::kOutOfRange;
  *t = v;
  return ReadStatus::kOk;
}

int write_time(Form form, double t, const WriteOptions& opt, char* dst) {
  const char zone = opt.local ? 'L' : 'G';
  switch (form) {
    case Form::kUnix: return put_double(t, dst);
    case Form::kIso: return put_library_text(unix2isodate_r(t, zone, dst, kFieldMax), opt, dst);
    case Form::kIsoLocal:
      return put_library_text(unix2isodate_r(t, 'L', dst, kFieldMax), opt, dst);
    case Form::kYdhmsf: return put_library_text(ydhmsf_r(t, zone, dst, kFieldMax), opt, dst);
    case Form::kYmdhms: {
      // The ISO text with a blank for the T and without the zone suffix.
      if (unix2isodate_r(t, zone, dst, kFieldMax) != SATTIME_OK) return -1;
      char* tee = std::strchr(dst, 'T');
      char* dot = std::strrchr(dst, '.');
      if (tee && dot && std::strlen(dot) >= 4) {
        *tee = ' ';
        dot[4] = '\0';
      }
      return put_library_text(SATTIME_OK, opt, dst);
    }
    case Form::kYds: {
      const Split s = split_seconds(t);
      const d::Breakdown b = d::breakdown_utc(s.whole);
      char secs[kFieldMax];
      const double sod = static_cast<double>((b.hour * 60 + b.minute) * 60 + b.second) + s.frac;
      if (put_double(sod, secs) < 0) return -1;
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
      char msec[32];
      std::snprintf(msec, sizeof msec, "%lld",
                    static_cast<long long>(((b.hour * 60 + b.minute) * 60 + b.second) * 1000LL + ms));
      return put_triple(b.year, b.yday, msec, opt, dst);
    }
    case Form::kJd:
      return put_double(kJulianDateAt1970 + t / static_cast<double>(d::kSecondsPerDay), dst);
    case Form::kJdn:
      return put_int(d::floor_div(split_seconds(t).whole, d::kSecondsPerDay) + d::kJulianDay1970,
                     dst);
    case Form::kTai93: return put_double(unix_to_tai93(t), dst);
    case Form::kTai58: return put_double(unix_to_tai58(t), dst);
    case Form::kLeap: return put_int(leapseconds_since_1993_unix(t), dst);
    case Form::kCcsds: return write_ccsds(t, opt, dst);
    case Form::kAuto:
    case Form::kYmd: return -1;
  }
  return -1;
}

}  // namespace sattime::tool
