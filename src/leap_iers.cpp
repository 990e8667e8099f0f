// The IERS Leap_Second.dat reader: '#' comment lines, one of them "File
// expires on 28 June 2023", then rows "41317.0    1  1 1972       10": the
// Modified Julian Date of the step, its day, month and year (which must name
// the same day), and TAI-UTC in seconds.
#include <climits>
#include <cstring>

#include "leap.hpp"

using namespace sattime::detail;

namespace {

// Modified Julian Date of 1970-01-01.
constexpr int64_t kMjd1970 = 40587;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// A blank-delimited word at the start of *s, after blanks.
TextLine take_word(TextLine* s) noexcept {
  skip_blanks(s);
  const char* p = s->begin;
  while (p < s->end && !is_blank_char(*p)) ++p;
  const TextLine word{s->begin, p};
  s->begin = p;
  return word;
}

bool word_is(TextLine w, const char* text) noexcept {
  const size_t n = std::strlen(text);
  return static_cast<size_t>(w.end - w.begin) == n && std::memcmp(w.begin, text, n) == 0;
}

bool valid_date(int64_t year, int64_t month, int64_t day) noexcept {
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= kDaysInMonth[is_leap_year(year) ? 1 : 0][month - 1];
}

// "File expires on D Month YYYY" in a comment line: that day's 00:00 UTC as
// Unix seconds, or NaN when the line does not say it.
double expiry_in_comment(TextLine s) noexcept {
  constexpr char kKey[] = "File expires on";
  constexpr size_t kKeyLength = sizeof kKey - 1;
  for (; s.begin + kKeyLength <= s.end; ++s.begin) {
    if (std::memcmp(s.begin, kKey, kKeyLength) != 0) continue;
    s.begin += kKeyLength;
    int64_t day = 0, year = 0;
    if (!take_digits(&s, 2, &day)) break;
    const TextLine name = take_word(&s);
    int64_t month = 0;
    for (int m = 0; m < 12; ++m) {
      if (word_is(name, kMonthNames[m])) month = m + 1;
    }
    if (!take_digits(&s, 4, &year) || !valid_date(year, month, day)) break;
    return static_cast<double>(days_from_civil(year, month, day) * kSecondsPerDay);
  }
  return __builtin_nan("");
}

// The MJD column: digits, optionally followed by ".0" (any number of zeros).
bool take_mjd(TextLine* s, int64_t* mjd) noexcept {
  skip_blanks(s);
  const char* p = s->begin;
  int64_t v = 0;
  while (p < s->end && *p >= '0' && *p <= '9' && p - s->begin < 7) v = v * 10 + (*p++ - '0');
  if (p == s->begin) return false;
  if (p < s->end && *p == '.') {
    for (++p; p < s->end && *p == '0'; ++p) {
    }
  }
  if (p < s->end && !is_blank_char(*p)) return false;
  s->begin = p;
  *mjd = v;
  return true;
}

}  // namespace

namespace sattime::detail {

int read_iers_leap(const char* data, size_t size, LeapData* out) noexcept {
  begin_leap_data(out, SATTIME_LEAP_IERS);
  const char* pos = data;
  const char* const end = data + size;
  TextLine line{};
  // Lines counted from 1; a file of at most 1 MiB has fewer than 2^31.
  for (int32_t number = 1; next_line(pos, end, &line); number += number < INT32_MAX ? 1 : 0) {
    TextLine s = line;
    skip_blanks(&s);
    if (s.begin == s.end) continue;
    if (*s.begin == '#') {
      const double expiry = expiry_in_comment(s);
      if (expiry == expiry) out->expiry_unix = expiry;
      continue;
    }
    int64_t mjd = 0, day = 0, month = 0, year = 0, offset = 0;
    const bool numbers = take_mjd(&s, &mjd) && take_digits(&s, 2, &day) &&
                         take_digits(&s, 2, &month) && take_digits(&s, 4, &year) &&
                         take_digits(&s, 4, &offset);
    skip_blanks(&s);
    if (!numbers || s.begin != s.end) {
      return leap_fault(&out->fault, SATTIME_EREAD, number,
                        "row not in the form \"<MJD> <day> <month> <year> <TAI-UTC>\"");
    }
    if (!valid_date(year, month, day)) {
      return leap_fault(&out->fault, SATTIME_EREAD, number, "day %d of month %d of %d is no date",
                        static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
    }
    const int64_t days = mjd - kMjd1970;
    if (days != days_from_civil(year, month, day)) {
      const CivilDate c = civil_from_days(days);
      return leap_fault(&out->fault, SATTIME_EREAD, number,
                        "MJD %lld is %04lld-%02d-%02d, not the row's date %04d-%02d-%02d",
                        static_cast<long long>(mjd), static_cast<long long>(c.year), c.month, c.day,
                        static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    }
    add_utc_step(out, static_cast<double>(days), static_cast<double>(offset));
    if (days >= kDay1993 &&
        !add_classic_entry(&out->table, static_cast<double>(days * kSecondsPerDay))) {
      return leap_fault(&out->fault, SATTIME_EFULL, number,
                        "a leap second after 1992 past the 31 a table holds");
    }
  }
  end_leap_data(out);
  return SATTIME_OK;
}

}  // namespace sattime::detail
