// A leap-seconds.list read into steps, and tai-utc.dat records written from them.
#include "leaplist.hpp"

#include <charconv>
#include <cstdio>

#include "epochs.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

// NTP seconds from here on (year 10000) are not a leap-second date.
constexpr int64_t kMaxNtp = static_cast<int64_t>(kMaxUnix) - kUnixAtNtpEpoch;
// The largest TAI-UTC a list may give.
constexpr int64_t kMaxTaiMinusUtc = 999;

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A decimal integer after optional blanks, taken off the front of s.
bool take_int(std::string_view& s, int64_t* v) {
  size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  s.remove_prefix(i);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  if (ec != std::errc() || end == s.data()) return false;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return true;
}

// The NTP seconds after a "#@" or "#$" line's tag.
bool read_tagged(std::string_view line, int64_t* ntp) {
  std::string_view rest = line.substr(2);
  return take_int(rest, ntp) && *ntp >= 0 && *ntp < kMaxNtp;
}

// A step line: NTP seconds of a midnight after prev's, TAI-UTC one more than
// prev's, then nothing or a blank and the rest of the line.
bool read_step(std::string_view line, const LeapStep* prev, LeapStep* out) {
  int64_t ntp = 0;
  int64_t step = 0;
  if (!take_int(line, &ntp) || !take_int(line, &step)) return false;
  if (!line.empty() && !is_blank(line.front())) return false;
  if (ntp < 0 || ntp >= kMaxNtp || ntp % kSecondsPerDay != 0) return false;
  if (step <= 0 || step > kMaxTaiMinusUtc) return false;
  if (prev && (ntp <= prev->ntp || step != prev->tai_utc + 1)) return false;
  *out = {ntp, step};
  return true;
}

struct Ymd {
  int32_t year, month, day;
};
Ymd ymd_of_ntp(int64_t ntp) {
  int16_t y = 0;
  int16_t m = 0;
  int16_t d = 0;
  double secs = 0.0;
  unix2ymds(static_cast<double>(ntp + kUnixAtNtpEpoch), &y, &m, &d, &secs);
  return {y, m, d};
}

}  // namespace

LeapList parse_leap_list(std::string_view text) {
  LeapList list;
  long line_no = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    if (line.ends_with('\r')) line.remove_suffix(1);
    bool ok = true;
    if (line.starts_with("#@")) {
      ok = read_tagged(line, &list.expires);
    } else if (line.starts_with("#$")) {
      ok = read_tagged(line, &list.updated);
    } else if (!line.empty() && line.front() != '#') {
      LeapStep step{};
      ok = read_step(line, list.steps.empty() ? nullptr : &list.steps.back(), &step);
      if (ok) list.steps.push_back(step);
    }
    if (!ok) {
      list.bad_line = line_no;
      list.bad_text = line;
      break;
    }
  }
  return list;
}

std::string leap_record(const LeapStep& step) {
  const Ymd d = ymd_of_ntp(step.ntp);
  const int64_t unix_secs = step.ntp + kUnixAtNtpEpoch;
  const double jd = static_cast<double>(floor_div(unix_secs, kSecondsPerDay)) + kJulianDateAt1970;
  char record[160];
  std::snprintf(record, sizeof record,
                " %4d %3s %2d =JD %9.1f  TAI-UTC=%6.1f       S + (MJD - 41317.) X 0.0      S\n",
                static_cast<int>(d.year), kMonths[d.month - 1], static_cast<int>(d.day), jd,
                static_cast<double>(step.tai_utc));
  return record;
}

std::string ntp_date(int64_t ntp) {
  const Ymd d = ymd_of_ntp(ntp);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(d.year),
                static_cast<int>(d.month), static_cast<int>(d.day));
  return buf;
}

}  // namespace sattime::tool
