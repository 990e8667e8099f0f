// Reading a leap-seconds.list (the IETF/IANA list tzdata ships) and writing
// its steps as tai-utc.dat records: pure functions, no files.
#ifndef SATTIME_TOOL_LEAPLIST_HPP
#define SATTIME_TOOL_LEAPLIST_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sattime::tool {

struct LeapStep {
  int64_t ntp;      // NTP seconds of the midnight the step takes effect
  int64_t tai_utc;  // TAI-UTC in seconds from then on
};

struct LeapList {
  std::vector<LeapStep> steps;
  int64_t expires = -1;  // NTP seconds of the "#@" line, -1 without one
  int64_t updated = -1;  // NTP seconds of the "#$" line, -1 without one
  // The first line that is not a leap-seconds.list line (1-based, lines
  // ending in LF, a CR before it dropped), 0 if none; reading stops there.
  long bad_line = 0;
  std::string_view bad_text;  // that line, a view into the text read
};

// Reads the whole text of a list. Lines are taken at their real length, NUL
// bytes included. Blank lines and '#' comments are skipped, "#@" and "#$"
// give the expiry and the update time, and every other line is a step:
// NTP seconds of a midnight after the last step's, then TAI-UTC one second
// more than the last step's (any first value from 1 to 999), then blanks
// and an optional comment.
LeapList parse_leap_list(std::string_view text);

// The tai-utc.dat record of one step, as the published file writes it:
// " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n".
std::string leap_record(const LeapStep& step);

// "YYYY-MM-DD" of NTP seconds (0 up to year 10000).
std::string ntp_date(int64_t ntp);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_LEAPLIST_HPP
