// CF time coordinates: the epoch of a variable's units, calendar and
// units_metadata attributes. The units are read as UDUNITS reads time units
// (names any case and plural, symbols as written, SI-prefixed seconds, the
// shift words) and the reference datetime as CF and UDUNITS write it; the
// calendar picks the arithmetic: POSIX days for standard and
// proleptic_gregorian, elapsed seconds for utc and tai.
#include <cstring>
#include <string_view>

#include "instant.hpp"
#include "scan.hpp"

using namespace sattime::detail;

namespace {

constexpr char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equal_fold(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view s) noexcept {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// ---- The unit.

struct Unit {
  int64_t num, den;
};

// Powers of ten by exponent -18..12.
constexpr Unit power_of_ten(int e) noexcept {
  int64_t p = 1;
  for (int i = 0; i < (e < 0 ? -e : e); ++i) p *= 10;
  return e < 0 ? Unit{1, p} : Unit{p, 1};
}

struct Prefix {
  const char* name;
  const char* symbol;
  int exponent;
};
// The SI prefixes a time unit may carry, atto to tera ("\xc2\xb5" is the
// micro sign, "\xce\xbc" Greek mu).
constexpr Prefix kPrefixes[] = {
    {"atto", "a", -18}, {"femto", "f", -15},       {"pico", "p", -12},        {"nano", "n", -9},
    {"micro", "u", -6}, {"micro", "\xc2\xb5", -6}, {"micro", "\xce\xbc", -6}, {"milli", "m", -3},
    {"centi", "c", -2}, {"deci", "d", -1},         {"deca", "da", 1},         {"deka", "da", 1},
    {"hecto", "h", 2},  {"kilo", "k", 3},          {"mega", "M", 6},          {"giga", "G", 9},
    {"tera", "T", 12},
};

struct NamedUnit {
  const char* name;  // compared in any case, with or without a plural 's'
  Unit unit;
};
constexpr NamedUnit kNamedUnits[] = {
    {"second", {1, 1}},
    {"sec", {1, 1}},
    {"minute", {60, 1}},
    {"min", {60, 1}},  // "mins" as cftime reads it
    {"hour", {3600, 1}},
    {"hr", {3600, 1}},  // "hrs" as cftime reads it
    {"day", {kSecondsPerDay, 1}},
    {"week", {7 * kSecondsPerDay, 1}},
    {"fortnight", {14 * kSecondsPerDay, 1}},
};
struct SymbolUnit {
  const char* symbol;  // exact case, no plural
  Unit unit;
};
constexpr SymbolUnit kSymbolUnits[] = {
    {"s", {1, 1}},     {"min", {60, 1}},           {"h", {3600, 1}},
    {"hr", {3600, 1}}, {"d", {kSecondsPerDay, 1}},
};
// UDUNITS' year is the tropical year and month its twelfth: neither is a
// calendar year or month, and CF advises against both.
constexpr const char* kYearUnits[] = {
    "year",         "yr",          "month",          "common_year",
    "leap_year",    "julian_year", "gregorian_year", "tropical_year",
    "sidereal_year"};

bool name_matches(std::string_view word, std::string_view name) noexcept {
  if (equal_fold(word, name)) return true;
  return word.size() == name.size() + 1 && lower(word.back()) == 's' &&
         equal_fold(word.substr(0, name.size()), name);
}

enum class UnitResult { kOk, kYear, kUnknown };

UnitResult read_unit(std::string_view w, Unit* out) noexcept {
  for (const SymbolUnit& u : kSymbolUnits) {
    if (w == u.symbol) {
      *out = u.unit;
      return UnitResult::kOk;
    }
  }
  for (const NamedUnit& u : kNamedUnits) {
    if (name_matches(w, u.name)) {
      *out = u.unit;
      return UnitResult::kOk;
    }
  }
  for (const char* y : kYearUnits) {
    if (name_matches(w, y)) return UnitResult::kYear;
  }
  // A prefixed second: prefix name + second(s)/sec(s), or prefix symbol + s
  // (or + sec(s), as msec and usec are commonly written).
  for (const Prefix& p : kPrefixes) {
    const std::string_view name = p.name, symbol = p.symbol;
    if (w.size() > name.size() && equal_fold(w.substr(0, name.size()), name)) {
      const std::string_view rest = w.substr(name.size());
      if (name_matches(rest, "second") || name_matches(rest, "sec")) {
        *out = power_of_ten(p.exponent);
        return UnitResult::kOk;
      }
    }
    if (w.size() > symbol.size() && w.substr(0, symbol.size()) == symbol) {
      const std::string_view rest = w.substr(symbol.size());
      if (rest == "s" || rest == "sec" || rest == "secs") {
        *out = power_of_ten(p.exponent);
        return UnitResult::kOk;
      }
    }
  }
  return UnitResult::kUnknown;
}

// ---- The reference datetime.

struct Reference {
  int64_t year;
  int32_t month, day, hour, minute, second;
  int64_t asec;
  int32_t offset_min;  // east of UTC
};

// 1..9 digits at *p: their value. False when there are none or more.
bool take_number(std::string_view s, size_t* p, int64_t* v, size_t max_digits = 9) noexcept {
  size_t i = *p;
  int64_t x = 0;
  while (i < s.size() && is_digit(s[i])) {
    if (i - *p == max_digits) return false;
    x = x * 10 + (s[i] - '0');
    ++i;
  }
  if (i == *p) return false;
  *v = x;
  *p = i;
  return true;
}

// The zone at s[p..]: Z, UTC, GMT, or +-h, +-hh, +-hmm, +-hhmm, +-h:mm,
// +-hh:mm (at most 14:00). The whole rest of s.
bool read_zone(std::string_view s, size_t p, int32_t* offset_min) noexcept {
  const std::string_view z = s.substr(p);
  if (equal_fold(z, "z") || equal_fold(z, "utc") || equal_fold(z, "gmt")) {
    *offset_min = 0;
    return true;
  }
  if (z.size() < 2 || (z[0] != '+' && z[0] != '-')) return false;
  size_t i = 1;
  const size_t start = i;
  while (i < z.size() && is_digit(z[i])) ++i;
  const size_t digits = i - start;
  int64_t hours = 0, minutes = 0;
  const auto value = [&z](size_t from, size_t n) {
    int64_t v = 0;
    for (size_t k = from; k < from + n; ++k) v = v * 10 + (z[k] - '0');
    return v;
  };
  if (i < z.size() && z[i] == ':') {
    if (digits < 1 || digits > 2 || z.size() - i != 3 || !is_digit(z[i + 1]) ||
        !is_digit(z[i + 2])) {
      return false;
    }
    hours = value(start, digits);
    minutes = value(i + 1, 2);
  } else {
    if (i != z.size() || digits < 1 || digits > 4) return false;
    hours = digits <= 2 ? value(start, digits) : value(start, digits - 2);
    minutes = digits <= 2 ? 0 : value(start + digits - 2, 2);
  }
  if (minutes > 59 || hours * 60 + minutes > 14 * 60) return false;
  const int32_t m = static_cast<int32_t>(hours * 60 + minutes);
  *offset_min = z[0] == '-' ? -m : m;
  return true;
}

// [+-]Y-M-D[(T|blanks)H:M[:S[.f]]][blanks][zone], the whole of s. Ranges are
// checked by the caller.
bool read_reference(std::string_view s, Reference* r) noexcept {
  size_t p = 0;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  int64_t y = 0, mo = 0, d = 0;
  if (!take_number(s, &p, &y, 7) || p >= s.size() || s[p++] != '-') return false;
  if (!take_number(s, &p, &mo, 2) || p >= s.size() || s[p++] != '-') return false;
  if (!take_number(s, &p, &d, 2)) return false;
  *r = {negative ? -y : y, static_cast<int32_t>(mo), static_cast<int32_t>(d), 0, 0, 0, 0, 0};
  if (p == s.size()) return true;
  // The time, after a 'T' or blanks.
  size_t q = p;
  if (s[q] == 'T' || s[q] == 't') {
    ++q;
  } else {
    while (q < s.size() && is_space(s[q])) ++q;
  }
  int64_t h = 0, mi = 0, sec = 0;
  size_t t = q;
  if (take_number(s, &t, &h, 2) && t < s.size() && s[t] == ':') {
    ++t;
    if (!take_number(s, &t, &mi, 2)) return false;
    if (t < s.size() && s[t] == ':') {
      ++t;
      if (!take_number(s, &t, &sec, 2)) return false;
      if (t < s.size() && s[t] == '.') {
        ++t;
        int64_t scale = kAttoPerSecond;
        while (t < s.size() && is_digit(s[t])) {
          if (scale > 1) {
            scale /= 10;
            r->asec += (s[t] - '0') * scale;
          } else if (s[t] != '0') {
            return false;  // finer than an attosecond
          }
          ++t;
        }
      }
    }
    r->hour = static_cast<int32_t>(h);
    r->minute = static_cast<int32_t>(mi);
    r->second = static_cast<int32_t>(sec);
    p = t;
    if (p == s.size()) return true;
    while (p < s.size() && is_space(s[p])) ++p;
    return p < s.size() && read_zone(s, p, &r->offset_min);
  }
  // No time: only a zone name may follow the date (an offset there would
  // read as an hour).
  int32_t ignored = 0;
  const std::string_view rest = s.substr(q);
  return (equal_fold(rest, "z") || equal_fold(rest, "utc") || equal_fold(rest, "gmt")) &&
         read_zone(s, q, &ignored);
}

// ---- The calendar and units_metadata.

enum class Calendar { kStandard, kProleptic, kUtc, kTai, kOther };

Calendar read_calendar(const char* text) noexcept {
  const std::string_view c = trimmed(text == nullptr ? "" : text);
  if (c.empty() || equal_fold(c, "standard") || equal_fold(c, "gregorian")) {
    return Calendar::kStandard;
  }
  if (equal_fold(c, "proleptic_gregorian")) return Calendar::kProleptic;
  if (equal_fold(c, "utc")) return Calendar::kUtc;
  if (equal_fold(c, "tai")) return Calendar::kTai;
  return Calendar::kOther;
}

// "" or "leap_seconds: none|utc|unknown"; false for anything else.
bool read_units_metadata(const char* text, bool* leap_seconds) noexcept {
  std::string_view m = trimmed(text == nullptr ? "" : text);
  *leap_seconds = false;
  if (m.empty()) return true;
  constexpr std::string_view kKey = "leap_seconds:";
  if (m.size() < kKey.size() || !equal_fold(m.substr(0, kKey.size()), kKey)) return false;
  m = trimmed(m.substr(kKey.size()));
  *leap_seconds = true;
  return equal_fold(m, "none") || equal_fold(m, "utc") || equal_fold(m, "unknown");
}

// Years a POSIX reference may have: far inside the origin's range.
constexpr int64_t kMaxAbsYear = 1000000;
// 1582-10-15, the first day of the Gregorian calendar in the standard one.
constexpr int64_t kGregorianStart = days_from_civil(1582, 10, 15);

int make_epoch(const Unit& unit, Calendar cal, const Reference& r, sattime_epoch* out) noexcept {
  if (r.month < 1 || r.month > 12 || r.day < 1 ||
      r.day > kDaysInMonth[is_leap_year(r.year)][r.month - 1] || r.hour > 23 || r.minute > 59 ||
      r.second > 60) {
    return SATTIME_EFIELD;
  }
  if (cal == Calendar::kUtc || cal == Calendar::kTai) {
    if (r.offset_min != 0) return SATTIME_EARG;  // CF: utc and tai references carry no offset
    if (r.year < 1 || r.year > 9999) return SATTIME_ERANGE;
    if (cal == Calendar::kTai && r.year < 1958) return SATTIME_ERANGE;  // TAI starts in 1958
    sattime_civil c{};
    c.year = static_cast<int32_t>(r.year);
    c.month = r.month;
    c.day = r.day;
    c.hour = r.hour;
    c.minute = r.minute;
    c.second = r.second;
    c.asec = r.asec;
    const int scale = cal == Calendar::kUtc ? SATTIME_UTC : SATTIME_TAI;
    sattime_instant origin{};
    const int status = instant_from_fields(c, scale, 0, &origin);
    if (status != SATTIME_OK) return status;
    *out = {scale, origin, unit.num, unit.den};
    return SATTIME_OK;
  }
  // POSIX: every minute has 60 s.
  if (r.second > 59) return SATTIME_EFIELD;
  if (r.year <= -kMaxAbsYear || r.year >= kMaxAbsYear) return SATTIME_ERANGE;
  const int64_t day = days_from_civil(r.year, r.month, r.day);
  if (cal == Calendar::kStandard && day < kGregorianStart) return SATTIME_ERANGE;
  const int64_t sec =
      day * kSecondsPerDay + (r.hour * 60 + r.minute - r.offset_min) * 60 + r.second;
  *out = {SATTIME_POSIX, {sec, r.asec}, unit.num, unit.den};
  return SATTIME_OK;
}

}  // namespace

SATTIME_API int sattime_epoch_cf(const char* units, const char* calendar,
                                 const char* units_metadata, sattime_epoch* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  if (units == nullptr) return SATTIME_EBADTEXT;
  const Calendar cal = read_calendar(calendar);
  if (cal == Calendar::kOther) return SATTIME_EARG;
  bool leap_seconds = false;
  if (!read_units_metadata(units_metadata, &leap_seconds)) return SATTIME_EARG;
  if (leap_seconds && cal != Calendar::kStandard && cal != Calendar::kProleptic) {
    return SATTIME_EARG;
  }
  // "<unit> <shift> <reference>"; '@' needs no blanks around it.
  const std::string_view u = trimmed(units);
  size_t p = 0;
  while (p < u.size() && !is_space(u[p]) && u[p] != '@') ++p;
  const std::string_view word = u.substr(0, p);
  while (p < u.size() && is_space(u[p])) ++p;
  size_t q = p;
  if (q < u.size() && u[q] == '@') {
    ++q;
  } else {
    while (q < u.size() && !is_space(u[q])) ++q;
    const std::string_view shift = u.substr(p, q - p);
    if (q == p || q == u.size() ||
        !(equal_fold(shift, "since") || equal_fold(shift, "after") || equal_fold(shift, "from") ||
          equal_fold(shift, "ref"))) {
      return SATTIME_EBADTEXT;
    }
  }
  Unit unit{};
  switch (read_unit(word, &unit)) {
    case UnitResult::kOk:
      break;
    case UnitResult::kYear:
      return SATTIME_EARG;
    case UnitResult::kUnknown:
      return SATTIME_EBADTEXT;
  }
  Reference r{};
  if (!read_reference(trimmed(u.substr(q)), &r)) return SATTIME_EBADTEXT;
  return make_epoch(unit, cal, r, out);
}
