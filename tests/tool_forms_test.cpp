// The sattime command's tests of tools/forms.cpp: the forms and their readers. Every input form to
// every output form, forms told apart without flags, now, negative numbers, years before 1000,
// second 60 typed in, and the messages for bad times and numbers of any length.
#include <erfa.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "epochs.hpp"
#include "forms.hpp"
#include "glibc_time.hpp"
#include "options.hpp"
#include "output.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"
#include "tool_cli.hpp"

namespace {

using namespace sattime::test::cli;
using sattime::test::cli::sattime;

// Compares one output line of form `out` with the oracle's text.
void expect_form(const std::string& out, const std::string& got, const Instant& in) {
  const std::string want = in.text(out);
  // Numbers are compared by value and not by spelling, so a different count of printed digits
  // passes as long as strtod gives the same double. Text forms have to match character for
  // character.
  if (out == "unix" || out == "tai93" || out == "tai58") {
    EXPECT_EQ(std::strtod(want.c_str(), nullptr), std::strtod(got.c_str(), nullptr)) << got;
  } else if (out == "jd") {
    // A Julian date that a double holds exactly must come back without error. For the others the
    // tolerance of 1e-9 day is about 86 microseconds, since doubles near 2.45 million are
    // themselves about 4.7e-10 apart.
    if (in.jd_exact()) {
      EXPECT_EQ(in.jd(), std::strtod(got.c_str(), nullptr)) << got;
    } else {
      // One unit in the last place of a Julian date near 2.4e6 days.
      EXPECT_NEAR(in.jd(), std::strtod(got.c_str(), nullptr), 1e-9) << got;
    }
  } else if (out == "yds") {
    int y = 0;
    int d = 0;
    double s = 0.0;
    // A fatal assertion in a helper returns from the helper alone, so a line with too few fields
    // skips the three checks below while the calling test goes on to its next line.
    ASSERT_EQ(3, std::sscanf(got.c_str(), "%d %d %lf", &y, &d, &s)) << got;
    EXPECT_EQ(in.year, y);
    EXPECT_EQ(in.yday(), d);
    EXPECT_EQ(in.sod() + in.ms / 1000.0, s);
  } else {
    EXPECT_EQ(want, got);
  }
}

// Whether the instant can be given in the input form without loss.
bool readable_as(const Instant& in, const std::string& form) {
  // The jd texts are limited to instants a double holds exactly, and ymd ends in hundredths of a
  // second, so 250 ms can be given and 789 ms cannot.
  if (form == "jd") return in.jd_exact();
  if (form == "ymd") return in.ms % 10 == 0;
  return true;
}

// One run per pair of forms reads a whole batch from standard input, and output line i is matched
// to the i-th instant that went in. Instants the input form cannot carry are left out of both the
// input and the list, which keeps the two in step.
TEST(ToolForms, EveryInputFormToEveryOutputForm) {
  for (const std::string& from : kInputForms) {
    std::vector<const Instant*> used;
    std::string input;
    for (const Instant& in : kInstants) {
      if (!readable_as(in, from)) continue;
      used.push_back(&in);
      input += in.text(from) + "\n";
    }
    for (const std::string& to : kOutputForms) {
      SCOPED_TRACE("--from " + from + " --to " + to);
      const ChildResult r = sattime({"--from", from, "--to", to}, input);
      EXPECT_EQ(0, r.exit_status);
      EXPECT_EQ("", r.err);
      const std::vector<std::string> got = lines_of(r.out);
      // The count has to be fatal: the loop below indexes got by the size of used.
      ASSERT_EQ(used.size(), got.size()) << r.out;
      for (size_t i = 0; i < used.size(); ++i) {
        SCOPED_TRACE(used[i]->what);
        expect_form(to, got[i], *used[i]);
      }
    }
  }
}

// The forms text tells apart: ISO 8601, zulu strings of every length, "now".
TEST(ToolForms, RecognisedWithoutFlags) {
  struct Case {
    const char* what;
    const char* text;
    double want;
  };
  // 1104537600 is 2005-01-01T00:00:00Z, so noon is 1104580800.
  const double noon = 1104537600.0 + 12 * 3600;
  // Expected values are built from the fields, with the fraction cut where the form ends: fifteen
  // digits give .78 and sixteen give .789. An offset is taken away from the local time, so
  // 12:00:00+05 is 07:00:00 UTC, and -03:30 moves the moment 12600 seconds later. Results are
  // compared as exact doubles, so the reader has to land on the same double as these sums.
  const Case cases[] = {
      {"zulu 7: year, day", "2005001", 1104537600.0},
      {"zulu 9: + hour", "200500112", noon},
      {"zulu 11: + minute", "20050011234", noon + 34 * 60},
      {"zulu 13: + second", "2005001123456", noon + 34 * 60 + 56},
      {"zulu 15: + hundredths", "200500112345678", noon + 34 * 60 + 56 + 0.78},
      {"zulu 16: + milliseconds", "2005001123456789", noon + 34 * 60 + 56 + 0.789},
      {"zulu 19: last three ignored", "2005001123456789999", noon + 34 * 60 + 56 + 0.789},
      {"ISO with Z", "2005-01-01T12:00:00Z", noon},
      {"ISO without a zone", "2005-01-01T12:00:00", noon},
      {"ISO with a fraction", "2005-01-01T12:00:00.25Z", noon + 0.25},
      {"ISO lower-case t and z", "2005-01-01t12:00:00z", noon},
      {"ISO with a blank for the T", "2005-01-01 12:00:00", noon},
      {"ISO +05 is five hours ahead", "2005-01-01T12:00:00+05", noon - 5 * 3600},
      {"ISO +0530", "2005-01-01T12:00:00+0530", noon - 5.5 * 3600},
      {"ISO -03:30", "2005-01-01T12:00:00.5-03:30", noon + 3.5 * 3600 + 0.5},
  };
  // The cases share one call without a form flag, so the command has to recognise the form
  // argument by argument, and the output lines follow the order of the arguments.
  std::vector<std::string> args = {"--to", "unix"};
  for (const Case& c : cases) args.push_back(c.text);
  const ChildResult r = sattime(args);
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ("", r.err);
  const std::vector<std::string> got = lines_of(r.out);
  ASSERT_EQ(std::size(cases), got.size()) << r.out;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(cases[i].want, std::strtod(got[i].c_str(), nullptr)) << got[i];
  }
}

// Current Unix time in seconds. Between 2^30 and 2^31 seconds a double steps by about 2.4e-7, so
// the nanoseconds are rounded; the caller's margin of 1e-6 covers that.
double host_clock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// now is the host clock to its full resolution: within the clock readings
// around the run, and (all but once in a billion) not a whole second.
TEST(ToolForms, NowIsTheHostClock) {
  // A run can land on a whole second by chance, so up to three are tried and the first fraction
  // ends the loop. A command that dropped the fraction would fail in three out of three.
  bool fraction_seen = false;
  for (int run = 0; run < 3 && !fraction_seen; ++run) {
    const double before = host_clock();
    const ChildResult r = sattime({"--to", "unix", "now"});
    const double after = host_clock();
    EXPECT_EQ(0, r.exit_status);
    const double got = std::strtod(r.out.c_str(), nullptr);
    // The command prints microseconds and more; the readings are doubles.
    EXPECT_LE(before - 1e-6, got);
    EXPECT_GE(after + 1e-6, got);
    fraction_seen = got != std::floor(got);
  }
  EXPECT_TRUE(fraction_seen);
}

// --FORM TIME names the form of one TIME; several forms in one call.
TEST(ToolForms, FlagsNameTheFormOfOneTime) {
  // The Julian date is typed as noon, 2453372.0, and not taken from this instant, so its expected
  // line, the sixth, is written out separately. The last argument has no flag and is recognised by
  // its digits.
  const Instant& in = kInstants[1];
  const ChildResult r =
      sattime({"--to", "iso", "--unix", in.text("unix"), "--tai93", in.text("tai93"), "--tai58",
               in.text("tai58"), "--ccsds", in.text("ccsds"), "--ymd", in.text("ymd"), "--jd",
               "2453372.0", "--yds", in.text("yds"), in.text("ydhmsf")});
  EXPECT_EQ(0, r.exit_status) << r.err;
  const std::string iso = in.text("iso");
  EXPECT_EQ(joined({iso, iso, iso, iso, iso, "2005-01-01T12:00:00.000Z", iso, iso}), r.out);
}

// A negative number after --from unix or a form flag is a TIME, not an option.
TEST(ToolForms, NegativeNumbersAreTimes) {
  // --from sets the form for the bare -0.25, and --unix for the one value after it. A fraction
  // before 1970 counts back from the epoch, so -0.25 is .750 of the previous second and not .250.
  const ChildResult r = sattime({"--to", "iso", "--from", "unix", "-0.25", "--unix", "-86400"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("1969-12-31T23:59:59.750Z\n1969-12-31T00:00:00.000Z\n", r.out);
}

// Years before 1000 print with four digits, so every text form reads back.
TEST(ToolForms, YearsBefore1000ReadBack) {
  // Day 152 of the common year 999 is June 1 (31 + 28 + 31 + 30 + 31 = 151 days come before it),
  // which is the 0999152 in the ydhmsf text.
  const double t = static_cast<double>(Instant{"", 999, 6, 1, 0, 0, 0, 0}.whole());
  struct Case {
    const char* what;
    const char* to;
    const char* from;  // the form the text reads back as
    const char* want;  // under TZ=UTC
  };
  const Case cases[] = {
      {"iso", "iso", "iso", "0999-06-01T00:00:00.000Z"},
      {"ymdhms", "ymdhms", "ymdhms", "0999-06-01 00:00:00.000"},
      {"ydhmsf", "ydhmsf", "ydhmsf", "0999152000000000"},
      {"iso-local", "iso-local", "iso", "0999-06-01T00:00:00.000+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--to", c.to, "--unix", printed("%.0f", t)});
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(std::string(c.want) + "\n", r.out);
  }
  // Local mean time before standard zones has offsets with seconds.
  for (const char* zone : {"Asia/Kolkata", "EST5EDT", "Australia/Adelaide", "Asia/Kathmandu"}) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%m-%dT%H:%M:%S", &tm);
    const ChildResult r = sattime({"--to", "iso-local", "--unix", printed("%.0f", t)});
    // The year is printed apart from the strftime text because %Y need not pad to four digits:
    // tm_year is -901 here, and -901 + 1900 gives "0999-".
    EXPECT_EQ(printed("%04d-", tm.tm_year + 1900) + buf + ".000" + offset_text(tm.tm_gmtoff) + "\n",
              r.out);
    // The last character is the newline of the output line, which must not become part of the
    // argument.
    const ChildResult back = sattime({"--to", "unix", r.out.substr(0, r.out.size() - 1)});
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(t, std::strtod(back.out.c_str(), nullptr));
  }
}

// The seconds on either side of an inserted one are ordinary, and typed
// second 60 texts of every reader name the inserted second.
TEST(ToolLeapSeconds, TypedSecond60AndItsNeighbours) {
  // The typed texts below name the leap second at the end of 2016, so the test stops if the last
  // entry is another one.
  const LeapInstant l2016 = leap_instants(0.0).back();
  ASSERT_EQ("2016-12-31T23:59:60.000Z", l2016.text("iso"));
  // TAI93 gives the inserted second a number of its own, so it tells 23:59:60 from the midnight
  // that follows: start and start + 1. As start is a whole number, adding quarters and halves
  // stays exact and the comparison needs no tolerance.
  const double start = l2016.tai93();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    double tai93;
  };
  // 05:29:60.75+05:30 is 23:59:60.75 UTC of the day before. In yds and ydmsec, second 86400 of day
  // 366 is the inserted one, since that day has 86401 seconds. Day 365 has 86400, so there 86400.5
  // means half a second into day 366, which begins at start - 86400.
  const Case cases[] = {
      {"ISO second 60", {"2016-12-31T23:59:60Z"}, start},
      {"ISO second 60 and a fraction", {"2016-12-31T23:59:60.25Z"}, start + 0.25},
      {"ISO second 60 of a local minute", {"2017-01-01T05:29:60.75+05:30"}, start + 0.75},
      {"ymdhms second 60", {"--ymdhms", "2016-12-31 23:59:60.500"}, start + 0.5},
      {"zulu 13 second 60", {"2016366235960"}, start},
      {"zulu 15 second 60", {"201636623596050"}, start + 0.5},
      {"zulu 16 second 60", {"2016366235960250"}, start + 0.25},
      {"ymd second 60", {"--ymd", "2016123123596050"}, start + 0.5},
      {"yds 86400.5 on the last day", {"--yds", "2016 366 86400.5"}, start + 0.5},
      {"ydmsec 86400250", {"--ydmsec", "2016 366 86400250"}, start + 0.25},
      {"second before", {"2016-12-31T23:59:59.5Z"}, start - 0.5},
      {"second after", {"2017-01-01T00:00:00Z"}, start + 1},
      {"yds 86400.5 on a day without one rolls over",
       {"--yds", "2016 365 86400.5"},
       start - 86400 + 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--to", "tai93"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult r = sattime(args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.tai93, std::strtod(r.out.c_str(), nullptr)) << r.out;
  }
  const ChildResult iso = sattime({"--from", "tai93", "--to", "iso"},
                                  printed("%.1f\n%.1f\n%.1f\n", start - 0.5, start, start + 1));
  EXPECT_EQ("2016-12-31T23:59:59.500Z\n2016-12-31T23:59:60.000Z\n2017-01-01T00:00:00.000Z\n",
            iso.out);
}

// "@N" is Unix seconds, as GNU date writes them: recognised without --from,
// and taken by the unix form too; the UTC text against gmtime_r.
TEST(ToolInput, AtUnixSeconds) {
  // The expected text comes from whole through strftime_utc, with the fraction kept as text, so
  // the check does not depend on the command's own calendar code.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int64_t whole;
    const char* fraction;
  };
  // 4102444800 is above 2^31 - 1 = 2147483647, so a count held in 32 signed bits would come out
  // wrong. For -1 the text is 23:59:59 of 1969-12-31.
  const Case cases[] = {
      {"recognised", {"--to", "iso", "@1104580800"}, 1104580800, ".000"},
      {"with a fraction", {"--to", "iso", "@1104580800.5"}, 1104580800, ".500"},
      {"negative", {"--to", "iso", "@-1"}, -1, ".000"},
      {"past 2^31", {"--to", "iso", "@4102444800"}, 4102444800, ".000"},
      {"by --unix", {"--to", "iso", "--unix", "@1104580800"}, 1104580800, ".000"},
      {"by --from unix", {"--from", "unix", "--to", "iso", "@0"}, 0, ".000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(strftime_utc(c.whole, "%Y-%m-%dT%H:%M:%S") + c.fraction + "Z\n", r.out);
  }
  const ChildResult all = sattime({"@1104580800"});
  // A position of 0 means the output starts with these two lines; what follows them is left
  // unchecked.
  EXPECT_EQ(0u, all.out.find("input      @1104580800 (unix)\nunix       1104580800\n")) << all.out;
  // With - the times come from standard input, and the form is recognised line by line, so @ and
  // ISO lines can be mixed.
  const ChildResult bulk = sattime({"--to", "unix", "-"}, "@1104580800\n2005-01-01T12:00:00Z\n");
  EXPECT_EQ("1104580800\n1104580800\n", bulk.out);
  for (const char* bad : {"@", "@@1", "@1x", "@ 1"}) {
    const ChildResult r = sattime({"--to", "iso", bad});
    EXPECT_EQ(1, r.exit_status) << bad;
  }
}

// A refused time gives exit status 1, nothing on standard output and one exact message on standard
// error. The texts are compared whole, so a change of wording in the command has to be made here
// too.
TEST(ToolErrors, BadTimes) {
  // kAuto answers a text whose form was not recognised, such as 2005-01-01T00:0, and starts with
  // its own colon. kField answers a text with the shape of ISO whose fields cannot stand, such as
  // hour 24.
  const std::string kAuto =
      ": not ISO 8601, a zulu string of 7, 9, 11, 13, 15, 16 or 19 digits, @ and Unix seconds, "
      "or now; name other forms with --from FORM or a flag such as --unix\n";
  const std::string kField =
      "a date, time or zone field out of range (second 60 only in an inserted leap second)\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  // The cases pin down which check answers first. 253402300800 is the first second of the year
  // 10000 and already out of range. Week 2147483648 is 2^31 and fails as a number, while
  // 2147483647 fits 32 bits and fails on the year. 05:29:60+05:00 is 00:29:60 UTC, where no second
  // is inserted, unlike the same local time at +05:30. The 1957 time is read without trouble and
  // fails when written, yet is reported in the same way. The escape byte 0x1b is expected back as
  // a question mark.
  const Case cases[] = {
      {"zulu of 8 digits", {"20050010"}, "sattime: bad time \"20050010\"" + kAuto},
      {"zulu with letters", {"2005xyz"}, "sattime: bad time \"2005xyz\"" + kAuto},
      {"zulu with a sign", {"-005001"}, "sattime: bad time \"-005001\"" + kAuto},
      {"plain number", {"1104537600"}, "sattime: bad time \"1104537600\"" + kAuto},
      // ISO text is the library's to check: one message for every field.
      {"ISO month 13",
       {"2005-13-01T00:00:00Z"},
       "sattime: bad time \"2005-13-01T00:00:00Z\": " + kField},
      {"ISO February 29 of a common year",
       {"2005-02-29T00:00:00Z"},
       "sattime: bad time \"2005-02-29T00:00:00Z\": " + kField},
      {"ISO April 31",
       {"--from", "iso", "2004-04-31T00:00:00Z"},
       "sattime: bad time \"2004-04-31T00:00:00Z\": " + kField},
      {"ISO hour 24",
       {"2005-01-01T24:00:00Z"},
       "sattime: bad time \"2005-01-01T24:00:00Z\": " + kField},
      {"ymdhms minute 60",
       {"--ymdhms", "2005-01-01 00:60:00"},
       "sattime: bad time \"2005-01-01 00:60:00\": " + kField},
      {"ISO with a minute of one digit",
       {"2005-01-01T00:0"},
       "sattime: bad time \"2005-01-01T00:0\"" + kAuto},
      {"ISO with trailing text",
       {"2005-01-01T00:00:00Zjunk"},
       "sattime: bad time \"2005-01-01T00:00:00Zjunk\"" + kAuto},
      {"ISO second 60 where no leap second was inserted",
       {"2016-06-30T23:59:60Z"},
       "sattime: bad time \"2016-06-30T23:59:60Z\": " + kField},
      {"ISO second 60 in a local minute not ending at a leap",
       {"2017-01-01T05:29:60+05:00"},
       "sattime: bad time \"2017-01-01T05:29:60+05:00\": " + kField},
      {"ISO second 60 before the first inserted one",
       {"1971-12-31T23:59:60Z"},
       "sattime: bad time \"1971-12-31T23:59:60Z\": " + kField},
      {"ISO second 61",
       {"--from", "iso", "2016-12-31T23:59:61Z"},
       "sattime: bad time \"2016-12-31T23:59:61Z\": " + kField},
      {"ISO offset hour 24",
       {"2005-01-01T00:00:00+24"},
       "sattime: bad time \"2005-01-01T00:00:00+24\": " + kField},
      {"unix not a number",
       {"--unix", "12abc"},
       "sattime: bad time \"12abc\": not in form unix, e.g. 1104580800.5\n"},
      {"unix NaN",
       {"--unix", "nan"},
       "sattime: bad time \"nan\": not in form unix, e.g. 1104580800.5\n"},
      {"unix infinite",
       {"--unix", "inf"},
       "sattime: bad time \"inf\": not in form unix, e.g. 1104580800.5\n"},
      {"unix past year 9999",
       {"--unix", "253402300800"},
       "sattime: bad time \"253402300800\": out of range: outside the years 1 to 9999\n"},
      {"unix huge",
       {"--unix", "1e300"},
       "sattime: bad time \"1e300\": out of range: outside the years 1 to 9999\n"},
      {"unix past a double",
       {"--unix", "-1e400"},
       "sattime: bad time \"-1e400\": out of range: outside the years 1 to 9999\n"},
      {"tai93 huge",
       {"--tai93", "1e300"},
       "sattime: bad time \"1e300\": out of range: outside the years 1 to 9999\n"},
      {"zulu year 0",
       {"0000001"},
       "sattime: bad time \"0000001\": out of range: outside the years 1 to 9999\n"},
      {"zulu day of year 0",
       {"2005000"},
       "sattime: bad time \"2005000\": day of year 000 is not 001 to 365 in 2005\n"},
      {"zulu day 366 of a common year",
       {"2005366"},
       "sattime: bad time \"2005366\": day of year 366 is not 001 to 365 in 2005\n"},
      {"zulu hour 24", {"200500124"}, "sattime: bad time \"200500124\": hour 24 is not 00 to 23\n"},
      {"zulu second 61",
       {"2005001000061"},
       "sattime: bad time \"2005001000061\": second 61 is not 00 to 59 (60 in a leap second)\n"},
      {"zulu second 60 where no leap second was inserted",
       {"2005001000060"},
       "sattime: bad time \"2005001000060\": second 60 where no leap second was inserted\n"},
      {"ccsds of 15 digits",
       {"--ccsds", "31F002932E0001F"},
       "sattime: bad time \"31F002932E0001F\": not in form ccsds, e.g. 430F02932FF40000\n"},
      {"ccsds not hex",
       {"--ccsds", "31F002932E0001FG"},
       "sattime: bad time \"31F002932E0001FG\": not in form ccsds, e.g. 430F02932FF40000\n"},
      {"ymd bad month",
       {"--ymd", "2005130112000050"},
       "sattime: bad time \"2005130112000050\": month 13 is not 01 to 12\n"},
      {"ymd month 00",
       {"--ymd", "2005000000000000"},
       "sattime: bad time \"2005000000000000\": month 00 is not 01 to 12\n"},
      {"ymd month 00 with a day",
       {"--ymd", "2005001500000000"},
       "sattime: bad time \"2005001500000000\": month 00 is not 01 to 12\n"},
      {"zone seconds out of range before 1972",
       {"1965-06-30T23:59:59+01:00:60"},
       "sattime: bad time \"1965-06-30T23:59:59+01:00:60\": a date, time or zone field out of "
       "range (second 60 only in an inserted leap second)\n"},
      // The inserted second 2016-12-31T23:59:60Z, in New York: the offset
      // with seconds is the fault, not second 60.
      {"second 60 with a zone offset written with seconds",
       {"2016-12-31T18:59:60-05:00:00"},
       "sattime: bad time \"2016-12-31T18:59:60-05:00:00\": a zone offset written with seconds: a "
       "second 60 is read only with an offset of hours and minutes (+hh:mm)\n"},
      {"second 60 with local mean time",
       {"--to", "iso", "2016-12-31T23:15:60-00:44:00"},
       "sattime: bad time \"2016-12-31T23:15:60-00:44:00\": a zone offset written with seconds: a "
       "second 60 is read only with an offset of hours and minutes (+hh:mm)\n"},
      {"second 60 before 1972",
       {"1965-06-30T23:59:60Z"},
       "sattime: bad time \"1965-06-30T23:59:60Z\": a date, time or zone field out of range "
       "(second 60 only in an inserted leap second)\n"},
      {"ymd February 29 of a common year",
       {"--ymd", "2005022900000000"},
       "sattime: bad time \"2005022900000000\": day 29 is not 01 to 28 in 2005-02\n"},
      {"ymd hour 24",
       {"--ymd", "2005010124000000"},
       "sattime: bad time \"2005010124000000\": hour 24 is not 00 to 23\n"},
      {"yds of two fields",
       {"--yds", "2005 1"},
       "sattime: bad time \"2005 1\": not in form yds, e.g. 2005 1 43200.5\n"},
      {"yds day past 16 bits",
       {"--yds", "2005 40000 0"},
       "sattime: bad time \"2005 40000 0\": out of range: year and day of year are 16-bit "
       "(-32768 to 32767)\n"},
      {"control characters shown as ?",
       {"--jd", "1\x1b[2J"},
       "sattime: bad time \"1?[2J\": not in form jd, e.g. 2453372.0000057872\n"},
      {"tai text before 1972",
       {"--from", "tai", "--to", "iso", "1960-01-01T00:00:00"},
       "sattime: bad time \"1960-01-01T00:00:00\": out of range: outside 1972-01-01 UTC to the "
       "year 9999, where the leap-second table and these scales hold\n"},
      {"gps second of week 604800",
       {"--to", "iso", "--gps", "1930 604800"},
       "sattime: bad time \"1930 604800\": out of range: second of week 604800 is not 0 to "
       "604799\n"},
      {"gps week past 32 bits",
       {"--to", "iso", "--gps", "2147483648 0"},
       "sattime: bad time \"2147483648 0\": out of range: week 2147483648 is not a 32-bit "
       "number\n"},
      {"gps week past the year 9999",
       {"--to", "iso", "--gps", "2147483647 0"},
       "sattime: bad time \"2147483647 0\": out of range: outside the years 1 to 9999\n"},
      {"ccsds cannot show 1957",
       {"--to", "ccsds", "1957-12-31T23:59:59Z"},
       "sattime: bad time \"1957-12-31T23:59:59Z\": cannot be written as ccsds (1958-01-01 "
       "to 2137-06-06 only)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

// One message per cause, whatever the length of the number or its sign.
TEST(ToolErrors, NumbersOfAnyLength) {
  // tiny is 1e-601, below the smallest double, and huge is 1e600, above the largest. Too small is
  // read as zero, here the epoch itself, whereas too large is an error of range and not of form.
  const std::string tiny = "0." + std::string(600, '0') + "1";
  const std::string huge = "1" + std::string(600, '0');
  const ChildResult t = sattime({"--to", "iso", "--unix", tiny});
  EXPECT_EQ(0, t.exit_status) << t.err;
  EXPECT_EQ("1970-01-01T00:00:00.000Z\n", t.out);
  struct Case {
    const char* what;
    std::string text, why;
  };
  const std::string kNotUnix = "not in form unix, e.g. 1104580800.5";
  const std::string kRange = "out of range: outside the years 1 to 9999";
  // Words for infinity and NaN count as not being numbers, whatever their sign, while a decimal
  // too large for a double is a number out of range. A second sign, as in +-5, is an error of
  // form.
  const Case cases[] = {
      {"inf", "inf", kNotUnix},
      {"-inf", "-inf", kNotUnix},
      {"+inf", "+inf", kNotUnix},
      {"infinity", "-infinity", kNotUnix},
      {"-nan", "-nan", kNotUnix},
      {"two signs", "+-5", kNotUnix},
      {"a long huge number", huge, kRange},
      {"-1e400", "-1e400", kRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--to", "iso", "--unix", c.text});
    EXPECT_EQ(1, r.exit_status);
    // The expected text goes through sattime::tool::shown as well, so this test checks the cause
    // and leaves the display of a number of 601 digits to that function.
    EXPECT_EQ("sattime: bad time \"" + sattime::tool::shown(c.text) + "\": " + c.why + "\n", r.err);
  }
}

// An ISO text that the library's UTC refuses as before 1972 reads, through
// read_iso_before_utc (the command's runs of fixed-layout lines), as
// read_time reads it: the same status, reason and moment. Random texts of
// years 1000 to 1971, the year 1, the last millisecond before 1972, and
// second 60 there (a bad field both ways).
TEST(ToolForms, IsoBeforeUtcAsReadTime) {
  // This test calls the library and the readers in its own process, so the leap-second table is
  // loaded and the mode chosen here, before the first read.
  ASSERT_EQ(SATTIME_OK, sattime_leap_load(nullptr));
  sattime::tool::use_exact_instants(true);
  // The seed is fixed, so a failure can be run again with the same texts. The range runs from
  // 1000-01-01T00:00:00Z to 1971-12-31T23:59:59Z, and the milliseconds are drawn separately.
  std::mt19937_64 rng(1971);
  // strftime writes years from 1000 on in four digits.
  std::uniform_int_distribution<int64_t> whole(-30610224000, 63071999);
  std::vector<std::string> texts = {"1971-12-31T23:59:59.999Z", "0001-01-01T00:00:00.000Z",
                                    "1969-12-31T23:59:60.000Z", "1971-06-30T23:59:60.500Z"};
  for (int i = 0; i < 5000; ++i) {
    texts.push_back(strftime_utc(whole(rng), "%Y-%m-%dT%H:%M:%S") +
                    printed(".%03dZ", static_cast<int>(rng() % 1000)));
  }
  const sattime::tool::ReadOptions opt;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    sattime_instant t{};
    // read_iso_before_utc takes over texts that the library refuses with SATTIME_ERANGE, so that
    // status is confirmed for each text, second 60 included, before the two readers are compared.
    ASSERT_EQ(SATTIME_ERANGE, sattime_parse(text.c_str(), SATTIME_UTC, &t));
    sattime::tool::Moment want;
    sattime::tool::Moment got;
    std::string want_why;
    std::string got_why;
    const auto want_st =
        sattime::tool::read_time(sattime::tool::Form::kIso, text, opt, &want, &want_why);
    const auto got_st = sattime::tool::read_iso_before_utc(text, &got, &got_why);
    ASSERT_EQ(want_st, got_st);
    EXPECT_EQ(want_why, got_why);
    // A refused text, such as those with second 60, has no moment to compare; its status and
    // reason have been checked by now.
    if (want_st != sattime::tool::ReadStatus::kOk) continue;
    EXPECT_EQ(want.unix, got.unix);
    EXPECT_EQ(want.exact, got.exact);
    EXPECT_EQ(want.parts, got.parts);
    EXPECT_EQ(want.whole, got.whole);
    EXPECT_EQ(want.asec, got.asec);
  }
}

// A plain decimal is taken exactly, to the attosecond, whatever zeros lead
// it (up to 18 digits before the point), in each form read from one: the
// value written back is the one typed, not its nearest double.
TEST(ToolInput, PlainDecimalsExactWithLeadingZeros) {
  struct Case {
    const char* what;
    const char* form;
    std::string text, want;
  };
  // Leading zeros count towards the 18 digits, so the same number with one more zero takes the
  // other path: near 1.1e9 a double steps by about 2.4e-7, and .123456789 comes back as .1234567.
  // The tail of the tai93 text is one attosecond, 1e-18 s, far below what a double of that size
  // could keep. Zeros typed in front are not written back.
  const Case cases[] = {
      {"unix", "unix", "1104580800.123456789", "1104580800.123456789"},
      {"unix, 18 digits before the point", "unix", "000000001104580800.123456789",
       "1104580800.123456789"},
      {"negative unix", "unix", "-00000000000000001.25", "-1.25"},
      {"tai93, 18 digits before the point", "tai93", "000000000378734405.000000000000000001",
       "378734405.000000000000000001"},
      // More digits than that: the number's nearest double.
      {"unix, 19 digits before the point", "unix", "0000000001104580800.123456789",
       "1104580800.1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--from", c.form, "--to", c.form}, c.text + "\n");
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.want + "\n", r.out);
  }
}

// What iso-local writes reads back as iso, to the same instant, in zones
// whose offsets have hours, minutes or seconds (Liberia kept -00:44:30 into
// January 1972, after UTC's whole seconds began).
TEST(ToolZones, IsoLocalReadsBack) {
  const std::vector<std::string> times = {"1937-06-30T12:00:00Z",     "1971-12-31T12:00:00Z",
                                          "1972-01-01T00:00:00Z",     "1972-01-03T00:00:00Z",
                                          "1972-01-06T23:59:59.250Z", "1972-01-07T01:00:00Z",
                                          "2016-12-31T12:00:00Z"};
  std::vector<std::string> args = {"--to", "iso"};
  args.insert(args.end(), times.begin(), times.end());
  const ChildResult want = sattime(args);
  ASSERT_EQ(0, want.exit_status) << want.err;
  for (const char* zone :
       {"Africa/Monrovia", "Europe/Amsterdam", "Asia/Kolkata", "America/New_York", "UTC"}) {
    SCOPED_TRACE(zone);
    // The command is given the zone through TZ, and this process makes no local conversion of its
    // own here.
    ScopedEnv tz("TZ", zone);
    std::vector<std::string> local_args = {"--to", "iso-local"};
    local_args.insert(local_args.end(), times.begin(), times.end());
    const ChildResult local = sattime(local_args);
    ASSERT_EQ(0, local.exit_status) << local.err;
    std::vector<std::string> back_args = {"--to", "iso"};
    // The lines go back as arguments in their order, so the two outputs can be compared as whole
    // texts. In Monrovia 1972-01-01T00:00:00Z is written with -00:44:30 as 1971-12-31T23:15:30, a
    // local date before 1972 for a moment that is not.
    for (const std::string& line : lines_of(local.out)) back_args.push_back(line);
    const ChildResult back = sattime(back_args);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(want.out, back.out) << local.out;
  }
}

}  // namespace
