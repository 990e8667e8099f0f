// The command's forms and their readers. ISO text, second 60 and the exact
// instants are the library's (sattime_parse, sattime_from_civil, ...); the
// readers of the classic digit and number forms check their fields and keep
// the exact Unix parts they name, so no input can end the process. The
// writers are in write.cpp.
#include "forms.hpp"

#include <time.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "leapdata.hpp"
#include "moment.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

constexpr FormInfo kForms[] = {
    {Form::kUnix, "unix", true, true, false,
     "seconds since 1970-01-01T00:00:00Z, leap seconds not counted", "1104580800.5"},
    {Form::kIso, "iso", true, true, false,
     "ISO 8601 in UTC; read as YYYY-MM-DDThh:mm:ss.f, ordinal\n"
     "YYYY-DDDThh:mm:ss, basic YYYYMMDDThhmmss or YYYYDDDThhmmss,\n"
     "the time cut after the minutes or hours or left out, with a\n"
     "zone Z, +hh, +hhmm or +hh:mm (+hh:mm:ss before 1972), or none",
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
    {Form::kYmd, "ymd", true, false, false, "year, month, day, hhmmss and hundredths as 16 digits",
     "2005010112000050"},
    {Form::kYds, "yds", true, true, false, "year, day of year, seconds of day (UTC)",
     "2005 1 43200.5"},
    {Form::kYmdhms, "ymdhms", true, true, false, "year-month-day hh:mm:ss.sss (UTC)",
     "2005-01-01 12:00:00.500"},
    {Form::kYdmsec, "ydmsec", true, true, false, "year, day of year, milliseconds of day (UTC)",
     "2005 1 43200500"},
    {Form::kJd, "jd", true, true, false,
     "Julian date with fraction: days since noon UTC of 4713 BC Jan 1\n"
     "(Julian calendar), right in every year",
     "2453372.0000057872"},
    {Form::kJdn, "jdn", false, true, false,
     "Julian day number of the UTC calendar date (the jd of its noon)", "2453372"},
    {Form::kTai93, "tai93", true, true, true,
     "TAI seconds since 1993-01-01T00:00:00Z, leap seconds counted", "378734405.5"},
    {Form::kTai58, "tai58", true, true, true,
     "TAI seconds since 1958-01-01T00:00:00 TAI (TAI93 + 1104537627)", "1483272032.5"},
    {Form::kLeap, "leap", false, true, true, "leap seconds inserted after 1992", "5"},
    {Form::kCcsds, "ccsds", true, true, false,
     "CCSDS day-segmented code, 8 bytes in hex: 16-bit days since\n"
     "1958, 32-bit ms of day, 16-bit us of ms (1958 to 2137)",
     "430F02932FF40000"},
    {Form::kTai, "tai", true, true, true,
     "ISO 8601 text in TAI (no zone), read in the forms of iso", "2005-01-01T12:00:32.500"},
    {Form::kTt, "tt", true, true, true, "ISO 8601 text in TT = TAI + 32.184 s (no zone)",
     "2005-01-01T12:01:04.684"},
    {Form::kGps, "gps", true, true, true,
     "GPS week since 1980-01-06 (no roll-over) and second of week", "1303 561613.5"},
    {Form::kCuc, "cuc", true, true, true,
     "CCSDS unsegmented code in hex, TAI seconds since 1958 and a\n"
     "binary fraction; layout from --ccsds-format (cuc:4.2)",
     "5868EF608000"},
    {Form::kCds, "cds", true, true, true,
     "CCSDS day-segmented code in hex, UTC days since 1958, ms of\n"
     "day and sub-ms; layout from --ccsds-format (cds:2.2)",
     "430F02932FF40000"},
    {Form::kGst, "gst", true, true, true,
     "Galileo week since 1999-08-22 (GPS week 1024) and second of\n"
     "week, GST = TAI - 19 s",
     "279 561613.5"},
    {Form::kBdt, "bdt", true, true, true,
     "BeiDou week since 2006-01-01 and second of week, BDT = TAI - 33 s\n"
     "(no week before 2006: negative)",
     "-53 561599.5"},
    {Form::kGlonass, "glonass", true, true, true,
     "ISO 8601 text in GLONASS time, UTC + 3 h with its second 60 at\n"
     "02:59:60 (no zone), read in the forms of iso",
     "2005-01-01T15:00:00.500"},
    {Form::kRinex, "rinex", true, false, true,
     "RINEX observation epoch record, 2.11 or 3/4 (its satellite\n"
     "count and what follows are not shown), in GPS time unless\n"
     "--rinex-system names the file's; the line as it stands",
     "> 2005 01 01 12 00 13.5000000  0 12"},
    {Form::kCount, "count", true, true, true,
     "ticks since --epoch: a name (unix, ptp, ntp, gps, gst, bdt, tai58,\n"
     "tai93, j2000, tt2000, mjd, jd, cdf_epoch) or CF units with --calendar;\n"
     "integers read exactly, others as doubles",
     "157852864684000000 (--epoch tt2000)", false},
    {Form::kMjd, "mjd", true, true, false,
     "modified Julian date: days of 86400 s since 1858-11-17T00:00Z;\n"
     "read to the microsecond unless a whole number",
     "53371.500005787035"},
    {Form::kGpsSec, "gpssec", true, true, true,
     "GPS seconds since 1980-01-06T00:00:00 GPS, continuous (gps is\n"
     "the week form)",
     "788616013.5"},
};
constexpr FormInfo kAutoInfo = {Form::kAuto,
                                "auto",
                                true,
                                false,
                                false,
                                "ISO 8601, a zulu string or now, told apart by the text",
                                "2005-01-01T12:00:00.5Z"};

// A bound on the magnitudes accepted before a number is converted,
// so no arithmetic on it can leave the range of the integer types involved.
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

// A number written [sign]digits[.digits] (no exponent) below kMaxAbsInput,
// exactly, by sattime_decimal_parse: its floor and the attoseconds after it,
// digits past the 18th of the fraction dropped. False for any other text.
bool exact_decimal(std::string_view s, int64_t* whole, int64_t* asec) {
  int64_t w = 0;
  int64_t f = 0;
  if (sattime_decimal_parse(s.data(), s.size(), &w, &f) != SATTIME_OK) return false;
  const int64_t magnitude = w >= 0 ? w : f != 0 ? -(w + 1) : -w;
  if (magnitude >= static_cast<int64_t>(kMaxAbsInput)) return false;
  *whole = w;
  *asec = f;
  return true;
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
// The library rolls impossible fields of the classic forms over into the
// next month, day or hour; a person typing 2005-02-29 has made a mistake, so
// the readers of those forms refuse them with the library's words for the
// field (sattime_civil_check). Second 60 passes here and is the library's
// UTC to check.
ReadStatus check_fields(const sattime_civil& c, std::string* why) {
  char text[128];
  const int st = sattime_civil_check(&c, text, sizeof text);
  if (st == SATTIME_OK) return ReadStatus::kOk;
  if (st == SATTIME_ERANGE) return ReadStatus::kOutOfRange;
  *why = text;
  return ReadStatus::kBadField;
}

constexpr const char* kNoLeapHere = "second 60 where no leap second was inserted";
constexpr const char* kOutsideExact =
    "outside 1972-01-01 UTC to the year 9999, where the leap-second table and these scales hold";

// UTC fields checked by the readers above (year 1..9999, second 0..60) to m:
// the library's instant, or before 1972 (and with no table) the classic
// calendar, whose whole Unix second of the fields the caller gives.
ReadStatus from_fields(const sattime_civil& c, double whole, Moment* m, std::string* why) {
  if (c.second != 60) {
    // An ordinary second: its Unix seconds are the calendar's, exactly.
    set_unix(static_cast<int64_t>(whole), c.asec, whole + fraction_of(c.asec), m);
    return ReadStatus::kOk;
  }
  if (exact_instants()) {
    sattime_instant t{};
    const int st = sattime_from_civil(&c, SATTIME_UTC, &t);
    if (st == SATTIME_OK && set_exact(t, m)) return ReadStatus::kOk;
    if (st == SATTIME_EFIELD) {
      *why = kNoLeapHere;
      return ReadStatus::kBadField;
    }
  }
  if (c.second == 60) {
    *why = exact_instants() ? "second 60 before 1972: the leap-second table starts there"
                            : "second 60 needs the leap-second table";
    return ReadStatus::kBadField;
  }
  set_unix(static_cast<int64_t>(whole), c.asec, whole + fraction_of(c.asec), m);
  return ReadStatus::kOk;
}

// ---- readers ---------------------------------------------------------------

constexpr const char* kIsoField =
    "a date, time or zone field out of range (second 60 only in an inserted leap second)";

// An ISO text before 1972 (or with no table): its fields on the proleptic
// calendar, less its zone's offset (to the second, as local mean time has
// them). No second 60 here: the leap-second table starts in 1972.
ReadStatus read_iso_calendar(const char* s, Moment* m, std::string* why) {
  sattime_civil c{};
  int32_t east = 0;
  const int st = sattime_civil_parse(s, &c, &east);
  if (st == SATTIME_EFIELD || st == SATTIME_ERANGE) {
    *why = kIsoField;
    return ReadStatus::kBadField;
  }
  if (st != SATTIME_OK) return ReadStatus::kBadText;
  const int32_t sod = (c.hour * 60 + c.minute) * 60 + c.second;
  const int64_t unix_whole =
      static_cast<int64_t>(ymds2unix(static_cast<int16_t>(c.year), static_cast<int16_t>(c.month),
                                     static_cast<int16_t>(c.day), sod)) -
      east;
  if (c.second == 60) {
    // After 1972-01-01T00:00:00Z (the second 60 before it is 1971's), with
    // a table, second 60 got here only because the library's reading
    // refused the zone's form: an offset written to the second.
    *why = unix_whole > kUnixAt1972 && exact_instants()
               ? "a zone offset written with seconds: a second 60 is read only with an offset "
                 "of hours and minutes (+hh:mm)"
               : kIsoField;
    return ReadStatus::kBadField;
  }
  // From 1972 on, with a table, the library's UTC reading stands; it takes
  // no zone with seconds (local mean time, which Liberia kept into 1972),
  // so such a text is its Unix second, which names no inserted one.
  if (unix_whole >= kUnixAt1972 && exact_instants()) {
    if (east % 60 == 0) return ReadStatus::kBadText;
    sattime_instant t{};
    if (sattime_from_unix(static_cast<double>(unix_whole), &t) != SATTIME_OK) {
      *why = kOutsideExact;
      return ReadStatus::kOutOfRange;
    }
    t.asec = c.asec;
    if (set_exact(t, m)) return ReadStatus::kOk;
    *why = kOutsideExact;
    return ReadStatus::kOutOfRange;
  }
  const double unix = static_cast<double>(unix_whole) + fraction_of(c.asec);
  set_unix(unix_whole, c.asec, unix, m);
  return ReadStatus::kOk;
}

// ISO 8601 in UTC by sattime_parse. A lower-case t or z, or a blank for the
// T (the ymdhms form), is taken as upper case.
ReadStatus read_iso(std::string_view text, Moment* m, std::string* why) {
  constexpr size_t kMaxIso = 64;
  if (text.size() > kMaxIso) return ReadStatus::kBadText;
  char s[kMaxIso + 1];
  std::memcpy(s, text.data(), text.size());
  s[text.size()] = '\0';
  const std::string_view v(s, text.size());
  // The separator is the first of T, t or a blank.
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == 'T') break;
    if (v[i] == 't' || v[i] == ' ') {
      s[i] = 'T';
      break;
    }
  }
  if (!v.empty() && v.back() == 'z') s[v.size() - 1] = 'Z';
  if (exact_instants()) {
    sattime_instant t{};
    const int st = sattime_parse(s, SATTIME_UTC, &t);
    if (st == SATTIME_OK && set_exact(t, m)) return ReadStatus::kOk;
    if (st == SATTIME_EFIELD) {
      *why = kIsoField;
      return ReadStatus::kBadField;
    }
  }
  // Before 1972 (ERANGE), a zone with seconds (EBADTEXT) or with no table.
  return read_iso_calendar(s, m, why);
}

// Text in the TAI or TT scale, by sattime_parse.
ReadStatus read_scale_text(std::string_view text, int scale, Moment* m, std::string* why) {
  constexpr size_t kMaxIso = 64;
  if (text.size() > kMaxIso) return ReadStatus::kBadText;
  sattime_instant t{};
  const int st = sattime_parse(std::string(text).c_str(), scale, &t);
  if (st == SATTIME_EFIELD) {
    *why = kIsoField;
    return ReadStatus::kBadField;
  }
  if (st == SATTIME_ERANGE) {  // GLONASS before 1972-01-01T03:00:00
    *why = kOutsideExact;
    return ReadStatus::kOutOfRange;
  }
  if (st != SATTIME_OK) return ReadStatus::kBadText;
  if (set_exact(t, m)) return ReadStatus::kOk;
  *why = kOutsideExact;
  return ReadStatus::kOutOfRange;
}

// YYYYDDD[hh[mm[ss[cc | mmm | mmm...]]]]: 7, 9, 11, 13, 15, 16 or 19
// digits, the seconds of day summed as zulu2unix sums them.
ReadStatus read_zulu(std::string_view s, Moment* m, std::string* why) {
  switch (s.size()) {
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
    case 16:
    case 19:
      break;
    default:
      return ReadStatus::kBadText;
  }
  if (!all_digits(s)) return ReadStatus::kBadText;
  const size_t n = s.size();
  const int32_t year = digits_at(s, 0, 4);
  const int32_t yday = digits_at(s, 4, 3);
  const int32_t hour = n >= 9 ? digits_at(s, 7, 2) : 0;
  const int32_t minute = n >= 11 ? digits_at(s, 9, 2) : 0;
  const int32_t second = n >= 13 ? digits_at(s, 11, 2) : 0;
  const int32_t hundredths = n == 15 ? digits_at(s, 13, 2) : 0;
  const int32_t msec = n >= 16 ? digits_at(s, 13, 3) : 0;
  const sattime_civil c{year, 0,      0,      yday,
                        hour, minute, second, (hundredths * 10 + msec) * kAttosPerMs};
  if (const ReadStatus st = check_fields(c, why); st != ReadStatus::kOk) return st;
  const int32_t sod = (hour * 60 + minute) * 60 + second;
  const double classic = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(yday), sod);
  return from_fields(c, classic, m, why);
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
  constexpr int64_t kAttosPerCc = kAttosPerSecond / 100;
  // Month 00 has no day of year: the library names the month when a day
  // goes with it, and day 00 of month 00 is refused for its month first.
  const sattime_civil c{year,   month,           month == 0 && day == 0 ? 1 : day, 0, hour, minute,
                        second, cc * kAttosPerCc};
  if (const ReadStatus st = check_fields(c, why); st != ReadStatus::kOk) return st;
  const int32_t sod = (hour * 60 + minute) * 60 + second;
  const double classic = ymds2unix(static_cast<int16_t>(year), static_cast<int16_t>(month),
                                   static_cast<int16_t>(day), sod);
  return from_fields(c, classic, m, why);
}

// Year and day of year (16-bit) and seconds of day (whole and attoseconds,
// with the double the classic conversion takes). Seconds 86400 up to 86401
// of a day that ends in an inserted second are that second, as yds2tai93
// reads them; out-of-range days and seconds roll over as yds2unix rolls them.
ReadStatus from_yds(int64_t year, int64_t day, int64_t whole, int64_t asec, double secs, Moment* m,
                    std::string* why) {
  const double classic = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(day), secs);
  const sattime_civil date{static_cast<int32_t>(year), 0, 0, static_cast<int32_t>(day), 0, 0, 0, 0};
  const bool plain =
      sattime_civil_check(&date, nullptr, 0) == SATTIME_OK && whole >= 0 && whole <= kSecondsPerDay;
  if (plain && exact_instants()) {
    const int32_t sod = static_cast<int32_t>(whole < kSecondsPerDay ? whole : kSecondsPerDay - 1);
    const sattime_civil c{static_cast<int32_t>(year),
                          0,
                          0,
                          static_cast<int32_t>(day),
                          sod / 3600,
                          sod / 60 % 60,
                          whole < kSecondsPerDay ? sod % 60 : 60,
                          asec};
    sattime_instant t{};
    if (sattime_from_civil(&c, SATTIME_UTC, &t) == SATTIME_OK && set_exact(t, m))
      return ReadStatus::kOk;
  }
  if (plain && whole == kSecondsPerDay && !exact_instants() &&
      classic >= static_cast<double>(kUnixAt1972)) {
    *why = "seconds of day 86400 and more need the leap-second table";
    return ReadStatus::kBadField;
  }
  if (whole >= 0 && std::fabs(classic) < kMaxAbsInput) {
    // The day's midnight is whole; the seconds came exactly from the text.
    const double midnight = yds2unix(static_cast<int16_t>(year), static_cast<int16_t>(day), 0.0);
    set_unix(static_cast<int64_t>(midnight) + whole, asec, classic, m);
  } else {
    set_unix_double(classic, m);
  }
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
  int64_t whole = -1;
  int64_t asec = 0;
  Parsed ps = Parsed::kOk;
  if (msec) {
    int64_t ms = 0;
    ps = parse_int(f[2], INT32_MIN, INT32_MAX, &ms);
    secs = static_cast<double>(ms) / 1000.0;
    whole = floor_div(ms, 1000);
    asec = floor_mod(ms, 1000) * (kAttosPerSecond / 1000);
  } else {
    ps = parse_double(f[2], &secs);
    if (ps == Parsed::kOk && !exact_decimal(f[2], &whole, &asec)) whole = -1;
  }
  if (py == Parsed::kBad || pd == Parsed::kBad || ps == Parsed::kBad) return ReadStatus::kBadText;
  if (py == Parsed::kRange || pd == Parsed::kRange) {
    *why = "year and day of year are 16-bit (-32768 to 32767)";
    return ReadStatus::kOutOfRange;
  }
  if (ps == Parsed::kRange) return ReadStatus::kOutOfRange;
  return from_yds(year, day, whole, asec, secs, m, why);
}

// The classic 8-byte day-segmented code (16-bit days, ms, us), decoded by
// sattime_cds_decode; codes it refuses (before 1972, a millisecond past the
// day's end, 1000 us and more) by ccsds_to_unix_n, which rolls them over.
ReadStatus read_ccsds(std::string_view s, Moment* m) {
  if (s.size() != 16) return ReadStatus::kBadText;
  uint8_t code[8];
  for (size_t i = 0; i < 8; ++i) {
    const int hi = hex_value(s[2 * i]);
    const int lo = hex_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return ReadStatus::kBadText;
    code[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  constexpr sattime_cds_format kClassic{2, 2, 0};
  sattime_instant t{};
  if (exact_instants() && sattime_cds_decode(code, sizeof code, &kClassic, &t) == SATTIME_OK &&
      set_exact(t, m)) {
    return ReadStatus::kOk;
  }
  double u = 0.0;
  ccsds_to_unix_n(1, code, sizeof code, &u);
  set_unix_double(u, m);
  return ReadStatus::kOk;
}

ReadStatus read_code(std::string_view s, bool cds, const CodeLayouts& l, Moment* m,
                     std::string* why) {
  sattime_instant t{};
  const char* epoch_why = nullptr;
  const int st = decode_hex(s, l, cds, &t, &epoch_why);
  if (epoch_why != nullptr) {
    *why = epoch_why;
    return ReadStatus::kBadField;
  }
  if (st == SATTIME_ERANGE) {
    *why = kOutsideExact;
    return ReadStatus::kOutOfRange;
  }
  if (st != SATTIME_OK) {
    std::string fault = cds ? cds_field_fault(s, l) : "";
    if (fault.empty()) return ReadStatus::kBadText;
    *why = std::move(fault);
    return ReadStatus::kBadField;
  }
  if (set_exact(t, m)) return ReadStatus::kOk;
  *why = kOutsideExact;
  return ReadStatus::kOutOfRange;
}

ReadStatus read_number(std::string_view s, double* x) {
  switch (parse_double(s, x)) {
    case Parsed::kOk:
      return ReadStatus::kOk;
    case Parsed::kRange:
      return ReadStatus::kOutOfRange;
    case Parsed::kBad:
      break;
  }
  return ReadStatus::kBadText;
}

// Unix seconds, exactly as written when the text is a plain decimal.
ReadStatus read_unix(std::string_view s, Moment* m) {
  int64_t whole = 0;
  int64_t asec = 0;
  if (exact_decimal(s, &whole, &asec)) {
    // The double is for the forms that compute in doubles (jd); the unix
    // form itself is written from the exact parts.
    set_unix(whole, asec, static_cast<double>(whole) + fraction_of(asec), m);
    return ReadStatus::kOk;
  }
  double x = 0.0;
  const ReadStatus st = read_number(s, &x);
  if (st == ReadStatus::kOk) set_unix_double(x, m);
  return st;
}

// TAI93 or TAI58 as the classic scales define them, exactly as written:
// TAI93 = (Unix - 725846400) + the table's leap seconds after 1992, TAI58 =
// TAI93 + 1104537627. A value inside an inserted second is that second, one
// past the 23:59:59 that the classic functions map it onto.
ReadStatus read_tai(std::string_view s, bool tai58, Moment* m) {
  double x = 0.0;
  int64_t whole = 0;
  int64_t asec = 0;
  if (exact_decimal(s, &whole, &asec)) {
    x = static_cast<double>(whole) + fraction_of(asec);
  } else {
    const ReadStatus st = read_number(s, &x);
    if (st != ReadStatus::kOk) return st;
    const double w = std::floor(x);
    sattime_instant frac{};
    if (sattime_from_tai58(x - w, &frac) != SATTIME_OK) return ReadStatus::kBadText;
    whole = static_cast<int64_t>(w) + frac.sec;
    asec = frac.asec;
  }
  const double tai93 = tai58 ? (x - kSecondsFrom1958To1993) - kTaiMinusUtcAt1993 : x;
  const int64_t whole93 = tai58 ? whole - kTai58At1993 : whole;
  const int32_t n = leapseconds_since_1993(tai93);
  const int64_t unix_whole = whole93 - n + kUnixAt1993;
  const double classic = static_cast<double>(unix_whole) + fraction_of(asec);
  sattime_instant u{};
  sattime_instant t{};
  if (n != leapseconds_since_1993_unix(static_cast<double>(unix_whole)) && exact_instants() &&
      sattime_from_unix(static_cast<double>(unix_whole), &u) == SATTIME_OK &&
      sattime_add(u, 1, asec, &t) == SATTIME_OK && set_exact(t, m)) {
    return ReadStatus::kOk;
  }
  set_unix(unix_whole, asec, classic, m);
  return ReadStatus::kOk;
}

// A week and second of week in scale's numbering, the second exactly as
// written; with --week-bits the week is a broadcast one, resolved near --near.
ReadStatus read_week(std::string_view s, int scale, const ReadOptions& opt, Moment* m,
                     std::string* why) {
  std::string_view f[2];
  if (!split_fields(s, f, 2)) return ReadStatus::kBadText;
  int64_t week = 0;
  int64_t whole = 0;
  int64_t asec = 0;
  const Parsed pw = parse_int(f[0], INT32_MIN, INT32_MAX, &week);
  if (pw == Parsed::kBad || !exact_decimal(f[1], &whole, &asec)) return ReadStatus::kBadText;
  constexpr int64_t kSecondsPerWeek = 7 * kSecondsPerDay;
  if (pw == Parsed::kRange) {
    *why = "week " + std::string(f[0]) + " is not a 32-bit number";
    return ReadStatus::kOutOfRange;
  }
  if (whole < 0 || whole >= kSecondsPerWeek) {
    *why = "second of week " + std::string(f[1]) + " is not 0 to 604799";
    return ReadStatus::kOutOfRange;
  }
  if (opt.week_bits > 0) {
    int32_t full = 0;
    const int st = sattime_gnss_week_resolve(scale, static_cast<int32_t>(week), opt.week_bits,
                                             opt.near, &full);
    if (st == SATTIME_EFIELD) {
      *why = "a broadcast week of " + std::to_string(opt.week_bits) + " bits is 0 to " +
             std::to_string((1 << opt.week_bits) - 1);
      return ReadStatus::kOutOfRange;
    }
    if (st != SATTIME_OK) {
      *why = kOutsideExact;
      return ReadStatus::kOutOfRange;
    }
    week = full;
  }
  sattime_instant t{};
  if (sattime_from_gnss_week(scale, static_cast<int32_t>(week), static_cast<int32_t>(whole), asec,
                             &t) == SATTIME_OK &&
      set_exact(t, m)) {
    return ReadStatus::kOk;
  }
  *why = kOutsideExact;
  return ReadStatus::kOutOfRange;
}

// A RINEX epoch record, read by the library in the file's time system.
ReadStatus read_rinex(std::string_view s, const ReadOptions& opt, Moment* m, std::string* why) {
  sattime_instant t{};
  int flag = 0;
  int count = 0;
  const int st = sattime_rinex_epoch_parse(s.data(), s.size(), opt.rinex_scale, &t, &flag, &count);
  if (st == SATTIME_NOEPOCH) {
    *why = "an event record (flag " + std::to_string(flag) + ", " + std::to_string(count) +
           " records follow) without an epoch";
    return ReadStatus::kNoEpoch;
  }
  if (st == SATTIME_EFIELD) {
    *why = "a date or time field out of range in a RINEX epoch record";
    return ReadStatus::kBadField;
  }
  if (st == SATTIME_ERANGE) {
    *why = kOutsideExact;
    return ReadStatus::kOutOfRange;
  }
  if (st != SATTIME_OK) return ReadStatus::kBadText;
  if (set_exact(t, m)) return ReadStatus::kOk;
  *why = kOutsideExact;
  return ReadStatus::kOutOfRange;
}

// A count of e's ticks: an integer exactly, a decimal of whole-second ticks
// exactly to the attosecond, anything else as the double it reads as
// (to_micro: rounded to the microsecond, as Julian dates are). POSIX counts
// are calendar arithmetic in every year (calendar_epoch); elapsed ones need
// the exact instants.
ReadStatus read_count(std::string_view s, const sattime_epoch& e, bool to_micro, Moment* m,
                      std::string* why) {
  const sattime_epoch ce = calendar_epoch(e);
  sattime_instant t{};
  int st = SATTIME_OK;
  int64_t n = 0;
  const Parsed pi = parse_int(s, INT64_MIN, INT64_MAX, &n);
  int64_t whole = 0;
  int64_t asec = 0;
  if (pi == Parsed::kOk) {
    st = sattime_from_count(&ce, n, &t);
  } else if (pi == Parsed::kRange) {
    *why = "an integer count outside 64 bits";
    return ReadStatus::kOutOfRange;
  } else if (e.unit_num == e.unit_den && exact_decimal(s, &whole, &asec)) {
    st = sattime_from_count(&ce, whole, &t);
    if (st == SATTIME_OK) st = sattime_add(t, 0, asec, &t);
  } else {
    std::string_view body = s;
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    if (body.empty() || !(is_digit(body.front()) || body.front() == '.' || body.front() == '-'))
      return ReadStatus::kBadText;
    double x = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), x);
    if (end != body.data() + body.size() || ec != std::errc()) return ReadStatus::kBadText;
    st = sattime_from_countf(&ce, x, &t);
    if (st == SATTIME_OK && to_micro) {
      constexpr int64_t kAttosPerMicro = kAttosPerSecond / 1000000;
      const int64_t micro = (t.asec + kAttosPerMicro / 2) / kAttosPerMicro * kAttosPerMicro;
      st = sattime_add({t.sec, 0}, 0, micro == kAttosPerSecond ? 0 : micro, &t);
      if (st == SATTIME_OK && micro == kAttosPerSecond) st = sattime_add(t, 1, 0, &t);
    }
  }
  if (st != SATTIME_OK) {
    if (st != SATTIME_ERANGE) return ReadStatus::kBadText;
    *why = e.scale == SATTIME_POSIX ? "outside the range of times" : kOutsideExact;
    return ReadStatus::kOutOfRange;
  }
  if (e.scale == SATTIME_POSIX) {
    const int64_t unix_whole = t.sec - kCalendarAt1970;
    set_unix(unix_whole, t.asec, static_cast<double>(unix_whole) + fraction_of(t.asec), m);
    return ReadStatus::kOk;
  }
  if (set_exact(t, m)) return ReadStatus::kOk;
  *why = kOutsideExact;
  return ReadStatus::kOutOfRange;
}

// The host clock to its full resolution (the library's now() gives whole
// seconds).
ReadStatus read_now(Moment* m) {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return ReadStatus::kBadText;
  constexpr int64_t kAttosPerNano = 1000000000;
  set_unix(ts.tv_sec, ts.tv_nsec * kAttosPerNano,
           static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9, m);
  return ReadStatus::kOk;
}

// A Julian date's days are good to some tens of microseconds; the instant
// is its Unix seconds to the nearest microsecond, so that texts show the
// millisecond it names rather than one a rounding error below.
ReadStatus read_jd(std::string_view s, Moment* m) {
  double x = 0.0;
  const ReadStatus st = read_number(s, &x);
  if (st != ReadStatus::kOk) return st;
  const double u = (x - kJulianDateAt1970) * static_cast<double>(kSecondsPerDay);
  if (!(std::fabs(u) < kMaxAbsInput)) return ReadStatus::kOutOfRange;
  constexpr int64_t kMicrosPerSecond = 1000000;
  const int64_t micros = std::llround(u * static_cast<double>(kMicrosPerSecond));
  set_unix(floor_div(micros, kMicrosPerSecond),
           floor_mod(micros, kMicrosPerSecond) * (kAttosPerSecond / kMicrosPerSecond), u, m);
  return ReadStatus::kOk;
}

ReadStatus read_form(Form form, std::string_view s, const ReadOptions& opt, Moment* m,
                     std::string* why) {
  switch (form) {
    case Form::kAuto:
      switch (recognised(s)) {
        case Form::kIso:
          return read_iso(s, m, why);
        case Form::kYdhmsf:
          return read_zulu(s, m, why);
        case Form::kUnix:
          return read_unix(s.substr(1), m);
        default:
          return read_now(m);
      }
    // "@N" is Unix seconds too, as GNU date writes them.
    case Form::kUnix:
      return read_unix(s.starts_with('@') ? s.substr(1) : s, m);
    case Form::kIso:
    case Form::kYmdhms:
      return read_iso(s, m, why);
    case Form::kYdhmsf:
      return read_zulu(s, m, why);
    case Form::kYmd:
      return read_ymd(s, m, why);
    case Form::kYds:
      return read_yds(s, false, m, why);
    case Form::kYdmsec:
      return read_yds(s, true, m, why);
    case Form::kJd:
      return read_jd(s, m);
    case Form::kTai93:
      return read_tai(s, false, m);
    case Form::kTai58:
      return read_tai(s, true, m);
    case Form::kCcsds:
      return read_ccsds(s, m);
    case Form::kTai:
      return read_scale_text(s, SATTIME_TAI, m, why);
    case Form::kTt:
      return read_scale_text(s, SATTIME_TT, m, why);
    case Form::kGps:
      return read_week(s, SATTIME_GPS, opt, m, why);
    case Form::kGst:
      return read_week(s, SATTIME_GST, opt, m, why);
    case Form::kBdt:
      return read_week(s, SATTIME_BDT, opt, m, why);
    case Form::kGlonass:
      return read_scale_text(s, SATTIME_GLONASS, m, why);
    case Form::kRinex:
      return read_rinex(s, opt, m, why);
    case Form::kCuc:
      return read_code(s, false, opt.codes, m, why);
    case Form::kCds:
      return read_code(s, true, opt.codes, m, why);
    case Form::kCount:
      if (!opt.count.given) return ReadStatus::kBadText;
      if (const ReadStatus st = read_count(s, opt.count.epoch, false, m, why);
          st != ReadStatus::kOk || !opt.count.julian_before_1582 ||
          m->whole >= kUnixAtGregorianStart) {
        return st;
      }
      *why = "before 1582-10-15, where the standard calendar is Julian";
      return ReadStatus::kOutOfRange;
    case Form::kMjd:
      return read_count(s, mjd_epoch(), true, m, why);
    case Form::kGpsSec:
      return read_count(s, gps_seconds_epoch(), false, m, why);
    case Form::kIsoLocal:
    case Form::kJdn:
    case Form::kLeap:
      return ReadStatus::kBadText;
  }
  return ReadStatus::kBadText;
}

// read_time's last check: a moment read is inside the accepted range.
ReadStatus in_range(ReadStatus st, const Moment& m) {
  if (st != ReadStatus::kOk) return st;
  if (!(m.unix >= kMinUnix && m.unix < kMaxUnix)) return ReadStatus::kOutOfRange;
  return ReadStatus::kOk;
}

}  // namespace

std::span<const FormInfo> all_forms() { return kForms; }

Form recognised(std::string_view text) {
  if (text == "now") return Form::kAuto;
  if (text.starts_with('@')) return Form::kUnix;
  return all_digits(text) ? Form::kYdhmsf : Form::kIso;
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

ReadStatus read_time(Form form, std::string_view text, const ReadOptions& opt, Moment* m,
                     std::string* why) {
  // Read in place: a copy of the moment, loaded right after the readers'
  // stores, cost a bulk conversion a tenth of its time.
  *m = Moment{};
  return in_range(read_form(form, text, opt, m, why), *m);
}

ReadStatus read_iso_before_utc(std::string_view text, Moment* m, std::string* why) {
  constexpr size_t kMaxIso = 64;
  if (text.size() > kMaxIso) return ReadStatus::kBadText;
  char s[kMaxIso + 1];
  std::memcpy(s, text.data(), text.size());
  s[text.size()] = '\0';
  *m = Moment{};
  return in_range(read_iso_calendar(s, m, why), *m);
}

}  // namespace sattime::tool
