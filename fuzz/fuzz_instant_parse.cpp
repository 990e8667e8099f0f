// Strict instant text. Any bytes in any scale: sattime_parse gives what a
// naive reference reader gives, status and instant. The reference tries
// every accepted shape as a character template, counts days from 0001-01-01
// year by year in 400-year blocks, and takes TAI-UTC from the list of
// inserted seconds written out below. Every text that parses formats back
// (forms A and B, 18 digits) to a text that parses to the same instant.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.hpp"
#include "instant.hpp"

using namespace sattime::fuzz;

namespace {

// On success sec counts TAI seconds from 1958-01-01 and asec is the attoseconds within the second,
// from 0 up to but excluding 10^18. On failure both are zero and just the status is compared.
struct Result {
  int status;
  int64_t sec, asec;
};

// The first UTC day after each inserted second, 1972-07-01 through
// 2017-01-01 (TAI-UTC 10 s from 1972-01-01, one more after each).
struct Ymd {
  int y, m, d;
};
// These 27 entries take TAI-UTC from 10 s to 37 s. A new inserted second needs an entry here as
// well as in the library's table, or the two readers disagree from that day on.
constexpr Ymd kAfterLeap[] = {{1972, 7, 1}, {1973, 1, 1}, {1974, 1, 1}, {1975, 1, 1}, {1976, 1, 1},
                              {1977, 1, 1}, {1978, 1, 1}, {1979, 1, 1}, {1980, 1, 1}, {1981, 7, 1},
                              {1982, 7, 1}, {1983, 7, 1}, {1985, 7, 1}, {1988, 1, 1}, {1990, 1, 1},
                              {1991, 1, 1}, {1992, 7, 1}, {1993, 7, 1}, {1994, 7, 1}, {1996, 1, 1},
                              {1997, 7, 1}, {1999, 1, 1}, {2006, 1, 1}, {2009, 1, 1}, {2012, 7, 1},
                              {2015, 7, 1}, {2017, 1, 1}};

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t days_in_month(int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

// Days from 0001-01-01 to y-01-01 (y >= 1), counted year by year.
int64_t days_before_year(int64_t y) {
  int64_t days = 0;
  int64_t year = 1;
  // Any 400 consecutive Gregorian years hold 97 leap years, so 400 * 365 + 97 = 146097 days.
  // Skipping whole blocks leaves fewer than 400 years for the loop below.
  for (; year + 400 <= y; year += 400) days += 146097;
  for (; year < y; ++year) days += leap(year) ? 366 : 365;
  return days;
}

// Counts 0001-01-01 as day 0. The month must be 1 to 12 and the year at least 1, so callers check
// the fields first.
int64_t day_number(int64_t y, int m, int64_t d) {
  int64_t n = days_before_year(y);
  for (int k = 1; k < m; ++k) n += days_in_month(y, k);
  return n + d - 1;
}

const int64_t kDay1958 = day_number(1958, 1, 1);
const int64_t kDay1972 = day_number(1972, 1, 1);

constexpr size_t kLeaps = sizeof kAfterLeap / sizeof kAfterLeap[0];
// Computed once at start-up, since tai_minus_utc and inserted_after search these days for UTC
// texts on each input.
const std::array<int64_t, kLeaps> kAfterLeapDay = [] {
  std::array<int64_t, kLeaps> days{};
  for (size_t i = 0; i < kLeaps; ++i) {
    days[i] = day_number(kAfterLeap[i].y, kAfterLeap[i].m, kAfterLeap[i].d);
  }
  return days;
}();

// Valid from 1972-01-01 on: 10 s plus one for each listed day already reached. The caller refuses
// earlier days before asking.
int64_t tai_minus_utc(int64_t day) {
  int64_t n = 10;
  for (int64_t l : kAfterLeapDay) n += day >= l;
  return n;
}

// Tells whether the given UTC day ends in 23:59:60, that is, whether the next day is in the list:
// true for 2016-12-31, because 2017-01-01 is an entry.
bool inserted_after(int64_t day) {
  for (int64_t l : kAfterLeapDay) {
    if (day + 1 == l) return true;
  }
  return false;
}

// Matches template tpl at text[pos]: '#' is any ASCII digit, other characters
// stand for themselves. Gives the digits in order through `digits`.
bool match(const std::string& text, size_t& pos, const char* tpl, std::string& digits) {
  // Works on a copy, so pos moves only when the whole template fits. Digits gathered before a
  // mismatch do stay in the string, which is why the caller starts each attempt with a new one.
  size_t p = pos;
  for (const char* c = tpl; *c != '\0'; ++c, ++p) {
    if (p >= text.size()) return false;
    if (*c == '#') {
      if (text[p] < '0' || text[p] > '9') return false;
      digits += text[p];
    } else if (text[p] != *c) {
      return false;
    }
  }
  pos = p;
  return true;
}

// Reads the next n digits and moves at past them, so fields must be taken in the order they stand
// in the text. The longest run is the 18 fraction digits, which fit in int64_t.
int64_t take(const std::string& digits, size_t& at, size_t n) {
  int64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v * 10 + (digits[at++] - '0');
  return v;
}

struct Shape {
  bool ordinal;
  int time_fields;  // 0..3
  size_t fraction_digits;
  int zone;  // 0 none, 1 'Z', 2 offset
};

// The reference reading: every combination of date, time, fraction and zone
// templates that covers the whole text.
Result reference(const std::string& text, int scale) {
  // A scale outside 0 to 3 is refused before the text is looked at, so even unreadable text gives
  // SATTIME_EARG.
  if (scale < 0 || scale > 3) return {SATTIME_EARG, 0, 0};
  // The first index picks the form with separators or the one without, and date and time share it,
  // so the two cannot be mixed. A zone may take either form. The order of zones matters below: 2
  // to 4 are positive offsets, 5 to 7 negative, and 2 and 5 have no minutes.
  const char* dates[2][2] = {{"####-##-##", "####-###"}, {"########", "#######"}};
  const char* times[2][4] = {{"", "T##", "T##:##", "T##:##:##"}, {"", "T##", "T####", "T######"}};
  const char* zones[] = {"", "Z", "+##", "+##:##", "+####", "-##", "-##:##", "-####"};
  for (int basic = 0; basic < 2; ++basic) {
    for (int ord = 0; ord < 2; ++ord) {
      for (int tf = 0; tf < 4; ++tf) {
        for (int z = 0; z < 8; ++z) {
          // A zone needs a time of day and is accepted for UTC alone; in another scale the text
          // then fits no shape and ends as SATTIME_EBADTEXT.
          if (z != 0 && (tf == 0 || scale != SATTIME_UTC)) continue;
          for (int fd = 0; fd <= 18; ++fd) {
            if (fd > 0 && tf != 3) continue;
            for (char sep : {'.', ','}) {
              if (fd == 0 && sep == ',') continue;
              size_t pos = 0;
              std::string dg;
              if (!match(text, pos, dates[basic][ord], dg)) continue;
              if (!match(text, pos, times[basic][tf], dg)) continue;
              if (fd > 0) {
                // Twenty characters hold the separator, up to 18 digit marks and the terminating
                // zero left by the initialiser.
                char frac[20] = {sep};
                std::memset(frac + 1, '#', static_cast<size_t>(fd));
                if (!match(text, pos, frac, dg)) continue;
              }
              if (!match(text, pos, zones[z], dg)) continue;
              // Text left over means the shape does not fit. Once one covers the whole text the
              // search ends, because each path below returns.
              if (pos != text.size()) continue;
              // The shape fits: now the fields.
              size_t at = 0;
              const int64_t y = take(dg, at, 4);
              int64_t mo = 0, d = 0, yd = 0;
              if (ord) {
                yd = take(dg, at, 3);
              } else {
                mo = take(dg, at, 2);
                d = take(dg, at, 2);
              }
              int64_t h = 0, mi = 0, s = 0, as = 0;
              if (tf >= 1) h = take(dg, at, 2);
              if (tf >= 2) mi = take(dg, at, 2);
              if (tf >= 3) s = take(dg, at, 2);
              if (fd > 0) {
                as = take(dg, at, static_cast<size_t>(fd));
                // Pads the fraction to 18 digits, so .5 becomes 5 * 10^17 attoseconds.
                for (int k = fd; k < 18; ++k) as *= 10;
              }
              int64_t off = 0;
              bool zone_bad = false;
              if (z >= 2) {
                const int64_t oh = take(dg, at, 2);
                const int64_t om = (z == 2 || z == 5) ? 0 : take(dg, at, 2);
                zone_bad = oh > 23 || om > 59;
                // The offset in minutes is what local time is ahead of UTC: +01:30 gives 90 and
                // -0100 gives -60.
                off = (z >= 5 ? -1 : 1) * (oh * 60 + om);
              }
              // Second 60 passes for UTC at this stage, because whether it exists can be decided
              // only after the offset has been removed.
              bool bad =
                  zone_bad || y < 1 || h > 23 || mi > 59 || s > (scale == SATTIME_UTC ? 60 : 59);
              // The order of the tests matters: days_in_month indexes a table by month, so it may
              // run only after the month is known to be 1 to 12.
              if (!bad && ord) bad = yd < 1 || yd > (leap(y) ? 366 : 365);
              if (!bad && !ord)
                bad = mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, static_cast<int>(mo));
              if (bad) return {SATTIME_EFIELD, 0, 0};
              const int64_t day =
                  ord ? day_number(y, 1, 1) + yd - 1 : day_number(y, static_cast<int>(mo), d);
              if (scale != SATTIME_UTC) {
                // Scales other than UTC have no inserted seconds, so plain day arithmetic is
                // enough. GPS time runs 19 s behind TAI, hence the addition.
                int64_t sec = (day - kDay1958) * 86400 + h * 3600 + mi * 60 + s;
                if (scale == SATTIME_GPS) sec += 19;
                if (scale == SATTIME_TT) {
                  // TT is 32.184 s ahead of TAI, taken off as 32 s and 0.184 s with a borrow. A
                  // fraction of .100 becomes -.084, then .916 with one second less.
                  sec -= 32;
                  as -= 184000000000000000;
                  if (as < 0) {
                    as += 1000000000000000000;
                    sec -= 1;
                  }
                }
                return {SATTIME_OK, sec, as};
              }
              // Removing the offset can move the day, even to before day 0. The division therefore
              // rounds down: 0001-01-01T00:00+01:00 gives -60 minutes, which is day -1 at minute
              // 1380.
              const int64_t minutes = day * 1440 + h * 60 + mi - off;
              const int64_t uday = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
              const int64_t umin = minutes - uday * 1440;
              // The order of these three tests decides the status. Second 60 must fall at 23:59
              // UTC, so 2017-01-01T00:59:60+01:00 passes; a day before 1972 is then out of range;
              // last, the day must really end in an inserted second.
              if (s == 60 && umin != 1439) return {SATTIME_EFIELD, 0, 0};
              if (uday < kDay1972) return {SATTIME_ERANGE, 0, 0};
              if (s == 60 && !inserted_after(uday)) return {SATTIME_EFIELD, 0, 0};
              // Second 60 makes the time of day 86400 s with the old TAI-UTC. The next midnight
              // has the same sum plus the new, larger TAI-UTC, so the two instants stay one second
              // apart.
              return {SATTIME_OK, (uday - kDay1958) * 86400 + umin * 60 + s + tai_minus_utc(uday),
                      as};
            }
          }
        }
      }
    }
  }
  return {SATTIME_EBADTEXT, 0, 0};
}

void check(const std::string& text, int scale) {
  const Result want = reference(text, scale);
  sattime_instant got{7, 7};
  // The length is passed explicitly, so zero bytes inside the text count as characters and must be
  // refused like other stray ones. The 7s show whether a failing call wrote to its output.
  const int status = sattime::detail::parse_instant(text.data(), text.size(), scale, &got);
  require(status == want.status, "parse(\"%s\", %d) = %d, reference %d", text.c_str(), scale,
          status, want.status);
  if (status != SATTIME_OK) {
    require(got.sec == 7 && got.asec == 7, "parse(\"%s\") wrote on failure", text.c_str());
    return;
  }
  require(got.sec == want.sec && got.asec == want.asec,
          "parse(\"%s\", %d) = {%lld, %lld}, reference {%lld, %lld}", text.c_str(), scale,
          static_cast<long long>(got.sec), static_cast<long long>(got.asec),
          static_cast<long long>(want.sec), static_cast<long long>(want.asec));
  // Eighteen digits show each attosecond, so reading the text back must restore the instant
  // exactly in both forms.
  for (char form : {'A', 'B'}) {
    char buf[64];
    const int f = sattime_format(got, scale, form, 18, buf, sizeof buf);
    // A UTC offset may carry a year-1 or year-9999 text out of the calendar.
    if (f == SATTIME_ERANGE) continue;
    require(f == SATTIME_OK, "format of \"%s\" = %d", text.c_str(), f);
    sattime_instant back{};
    require(sattime_parse(buf, scale, &back) == SATTIME_OK && back.sec == got.sec &&
                back.asec == got.asec,
            "\"%s\" formats as \"%s\", which does not read back", text.c_str(), buf);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The final 1 overrides a QXVARROOT already set, since the list above has to agree with the
  // table the library loads. Loading it here makes a missing table stop the run before the first
  // input.
  setenv("QXVARROOT", SATTIME_DATA_DIR, 1);
  require(init_leapsecond_arrays_r() == SATTIME_OK, "leap table under %s", SATTIME_DATA_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // The values -1 and 4 lie just outside the valid scales and exercise the argument check.
  const int scale = in.ConsumeIntegralInRange<int>(-1, 4);
  const std::string text = in.ConsumeRemainingBytesAsString();
  check(text, scale);
  // The public entry reads up to the first zero byte.
  sattime_instant a{}, b{};
  // Built from the C string, so it ends at the first zero byte, just where sattime_parse stops
  // reading. Both calls then see the same characters, and the instants are compared when parsing
  // succeeds.
  const std::string head(text.c_str());
  const int s1 = sattime_parse(text.c_str(), scale, &a);
  const int s2 = sattime::detail::parse_instant(head.data(), head.size(), scale, &b);
  require(s1 == s2 && (s1 != SATTIME_OK || (a.sec == b.sec && a.asec == b.asec)),
          "sattime_parse and the length-bounded reader differ on \"%s\"", head.c_str());
  return 0;
}
