// The sattime command's satellite navigation forms, run as a user runs them:
// gst, bdt and glonass against the library, broadcast weeks resolved with
// --week-bits/--near on both sides of the half cycle, and RINEX epoch lines
// one at a time and streamed from an observation file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"
#include "tzdata_leaps.hpp"

namespace {

using sattime::test::ChildResult;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::TempTree;

// A current list of the bundled steps, so that no run warns of an expired table.
const ScopedEnv g_current_list("SATTIME_LEAP_FILE",
                               SATTIME_SOURCE_DIR "/tests/data/leap-seconds-2100.list");

// Runs the built command in a child process and returns its exit status, stdout and stderr. argv
// only borrows the characters of args, so args has to outlive the run. The const_casts satisfy
// execv's parameter type, which predates const; execv does not write to the strings.
ChildResult sattime(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(SATTIME_CLI));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return run_in_child([&] {
    execv(SATTIME_CLI, argv.data());
    // Reached only when execv fails. _exit skips the stdio buffers and exit handlers inherited
    // from the test process, and 127 shows up as a failed exit status in the caller.
    _exit(127);
  });
}

// The library's own UTC text with three decimals, used as the reference for what the command
// prints. EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
// void.
std::string iso_of(sattime_instant t) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, sattime_format(t, SATTIME_UTC, 'A', 3, buf, sizeof buf));
  return buf;
}

TEST(ToolGnss, WorkedValues) {
  struct Case {
    const char* form;
    const char* want;
  };
  // One instant, just after the leap second at the end of 2016, in each form. GPS is then 18 s
  // ahead of UTC and BDT 4 s. GST weeks run 1024 behind GPS weeks (1930 - 1024 = 906) and BDT
  // weeks 1356 behind (1930 - 1356 = 574). GLONASS time is UTC plus three hours.
  const Case kCases[] = {
      {"gps", "1930 18\n"},
      {"gst", "906 18\n"},
      {"bdt", "574 4\n"},
      {"glonass", "2017-01-01T03:00:00.000\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.form);
    const ChildResult r = sattime({"--to", c.form, "2017-01-01T00:00:00Z"});
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.want, r.out);
    // And read back.
    std::string value(c.want);
    // Without its newline the output becomes a single argument, so week and second travel together
    // as "1930 18".
    value.pop_back();
    const ChildResult back = sattime({"--to", "iso", "--" + std::string(c.form), value});
    EXPECT_EQ("2017-01-01T00:00:00.000Z\n", back.out) << back.err;
  }
  // Elapsed seconds from each system's week 0: week 906 second 18, week 574 second 4.
  EXPECT_EQ("547948818\n",
            sattime({"--to", "count", "--epoch", "gst", "2017-01-01T00:00:00Z"}).out);
  EXPECT_EQ("347155204\n",
            sattime({"--to", "count", "--epoch", "bdt", "2017-01-01T00:00:00Z"}).out);
  // The half second stays in the second of the week, 4 + 0.5, and the input is echoed as it was
  // typed.
  const ChildResult json = sattime({"--json", "--to", "bdt", "2017-01-01T00:00:00.5Z"});
  EXPECT_EQ("{\"input\":\"2017-01-01T00:00:00.5Z\",\"bdt\":[574,4.5]}\n", json.out);
  const ChildResult listing = sattime({"2017-01-01T00:00:00Z"});
  // The newline in front of each needle ties it to the start of a listing line, so the label and
  // its column spacing are checked too.
  for (const char* line : {"\ngst        906 18\n", "\nbdt        574 4\n",
                           "\nglonass    2017-01-01T03:00:00.000\n"}) {
    EXPECT_NE(std::string::npos, listing.out.find(line)) << listing.out;
  }
}

TEST(ToolGnss, GlonassAtEveryLeapSecond) {
  for (const sattime::test::TzdataStep& step : sattime::test::tzdata_leap_steps()) {
    // A step that inserted no second has no second 60 to convert.
    if (step.inserted) {
      // The inserted second is the one before the list's midnight.
      sattime_instant midnight{};
      ASSERT_EQ(SATTIME_OK, sattime_from_unix(static_cast<double>(step.unix_secs), &midnight));
      // The instant's seconds count leap seconds, so one less than midnight is 23:59:60 and not
      // 23:59:59. The fraction is in units of 1e-18 s, which makes this value half a second.
      const sattime_instant inserted = {midnight.sec - 1, 500000000000000000};
      const std::string iso = iso_of(inserted);
      SCOPED_TRACE(iso);
      ASSERT_NE(std::string::npos, iso.find("T23:59:60.500Z"));
      const ChildResult r = sattime({"--to", "glonass", iso});
      char want[64];
      sattime_civil g{};
      // Three hours ahead of UTC, the inserted second falls on the next day in GLONASS time:
      // 2016-12-31T23:59:60.5Z is 2017-01-01T02:59:60.5. The expected date is therefore taken from
      // midnight, not from the inserted second.
      ASSERT_EQ(SATTIME_OK, sattime_to_civil(midnight, SATTIME_UTC, &g));
      std::snprintf(want, sizeof want, "%04d-%02d-%02dT02:59:60.500\n", g.year, g.month, g.day);
      EXPECT_EQ(want, r.out) << r.err;
      std::string text(want);
      text.pop_back();
      EXPECT_EQ(iso + "\n", sattime({"--to", "iso", "--glonass", text}).out);
    }
  }
  // GLONASS text is on its own clock, so a trailing Z is refused, although the same second without
  // it is read above.
  const ChildResult zoned = sattime({"--to", "iso", "--glonass", "2017-01-01T02:59:60Z"});
  EXPECT_EQ(1, zoned.exit_status);
  // Less three hours this is 1971-12-31T23:59:59 UTC, one second before 1972 begins.
  const ChildResult early = sattime({"--to", "iso", "--glonass", "1972-01-01T02:59:59"});
  EXPECT_EQ(1, early.exit_status);
  EXPECT_NE(std::string::npos, early.err.find("out of range")) << early.err;
}

TEST(ToolGnss, BroadcastWeeksResolved) {
  struct Case {
    const char* what;
    const char* form;
    const char* value;
    const char* bits;
    const char* near;
    int scale;
    int32_t week;
  };
  // Ten bits leave 190 + 1024k, so the candidates are 1214, 2238 and 3262, and the one nearest to
  // --near wins. Week 1726 is 512 weeks from both 1214 and 2238; the tie goes to the later week,
  // and one second earlier gives 1214. The Galileo and BeiDou rows name the same week as GPS 2238,
  // already below their 4096 and 8192 limits.
  const Case kCases[] = {
      // GPS - UTC is 16 s in 2013: week 1726 starts at 2013-02-02T23:59:44Z.
      {"start of GPS week 1726", "gps", "190 0", "10", "2013-02-02T23:59:44Z", SATTIME_GPS, 2238},
      {"end of GPS week 1725", "gps", "190 0", "10", "2013-02-02T23:59:43Z", SATTIME_GPS, 1214},
      {"end of GPS week 2749", "gps", "190 0", "10", "2032-09-18T23:59:00Z", SATTIME_GPS, 2238},
      {"well into GPS week 2750", "gps", "190 0", "10", "2032-09-20T00:00:00Z", SATTIME_GPS, 3262},
      {"Galileo 12 bits", "gst", "1214 0", "12", "2022-11-30T00:00:00Z", SATTIME_GST, 1214},
      {"BeiDou 13 bits", "bdt", "882 0", "13", "2022-11-30T00:00:00Z", SATTIME_BDT, 882},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--to", "iso", "--week-bits", c.bits, "--near", c.near,
                                   "--" + std::string(c.form), c.value});
    sattime_instant want{};
    // Built from the full week number, so the expected text does not pass through the command's
    // own week resolution.
    ASSERT_EQ(SATTIME_OK, sattime_from_gnss_week(c.scale, c.week, 0, 0, &want));
    EXPECT_EQ(iso_of(want) + "\n", r.out) << r.err;
  }
  // Here --near is in GPS week 2048, 190 weeks from 2238 but 834 from 1214. The week starts 18 s
  // before UTC midnight.
  EXPECT_EQ("2022-11-26T23:59:42.000Z\n", sattime({"--to", "iso", "--week-bits", "10", "--near",
                                                   "2019-04-07T00:00:00Z", "--gps", "190 0"})
                                              .out);
  struct Bad {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  // Status 2 is for options that are wrong or incomplete, status 1 for a value that cannot be
  // converted: ten bits hold weeks 0 to 1023, so 1024 is a bad value under good options.
  const Bad kBad[] = {
      {"bits without near", {"--week-bits", "10", "--gps", "190 0"}, 2},
      {"near without bits", {"--near", "2020-01-01", "--gps", "190 0"}, 2},
      {"17 bits", {"--week-bits", "17", "--near", "2020-01-01", "--gps", "190 0"}, 2},
      {"bad near", {"--week-bits", "10", "--near", "yesterday", "--gps", "190 0"}, 2},
      {"week past its bits", {"--week-bits", "10", "--near", "2020-01-01", "--gps", "1024 0"}, 1},
  };
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.what);
    std::vector<std::string> args = {"--to", "iso"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const ChildResult r = sattime(args);
    EXPECT_EQ(b.status, r.exit_status) << r.out << r.err;
    EXPECT_NE("", r.err);
  }
}

TEST(ToolGnss, RinexLines) {
  struct Case {
    const char* system;
    const char* line;
    const char* want;
  };
  // Epochs are read in the named system's time, and the offset is the one in force at that
  // instant. Midnight GPS time on 2017-01-01 comes before the leap second, so 17 s are taken off
  // and not 18; BDT takes off 3 s. GLO epochs are in UTC without the three hours, hence a second
  // 60. The second row has the two-digit year of older files.
  const Case kCases[] = {
      {nullptr, "> 2017 01 01 00 00  0.0000000  0 12", "2016-12-31T23:59:43.000Z"},
      {"GPS", " 17  1  1  0  0  0.0000000  0  3G05G16R09", "2016-12-31T23:59:43.000Z"},
      {"GAL", "> 2017 01 01 00 00  0.0000000  0 12", "2016-12-31T23:59:43.000Z"},
      {"QZS", "> 2017 01 01 00 00  0.0000000  0 12", "2016-12-31T23:59:43.000Z"},
      {"IRN", "> 2017 01 01 00 00  0.0000000  0 12", "2016-12-31T23:59:43.000Z"},
      {"BDT", "> 2017 01 01 00 00  0.0000000  0 12", "2016-12-31T23:59:57.000Z"},
      {"GLO", "> 2016 12 31 23 59 60.5000000  0 12", "2016-12-31T23:59:60.500Z"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--to", "iso", "--from", "rinex"};
    // A null system leaves the option out, which shows that the default is GPS time.
    if (c.system) args.insert(args.end(), {"--rinex-system", c.system});
    args.push_back(c.line);
    const ChildResult r = sattime(args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(std::string(c.want) + "\n", r.out);
  }
  // The option wants the three-letter code GLO. Status 2 rather than 1 shows that the name is
  // refused, not the unreadable line "x".
  const ChildResult bad = sattime({"--to", "iso", "--rinex-system", "GLONASS", "--rinex", "x"});
  EXPECT_EQ(2, bad.exit_status);
}

TEST(ToolGnss, RinexObservationFileStreamed) {
  TempTree tree("rinex");
  tree.write("obs.rnx",
             "     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n"
             "                                                            END OF HEADER\n"
             "> 2017 01 01 00 00  0.0000000  0  2\r\n"
             "G05  23629347.915 7\n"
             "R09  21234567.123 6\n"
             ">                              4  1\n"
             "                                                            COMMENT\n"
             "> 2017 01 01 00 00 30.0000000  0  1\n"
             "G05  23629350.000 7\n"
             "> 2017 13 01 00 00 30.0000000  0  1\n");
  const std::string path = tree.path("obs.rnx");
  const ChildResult skipped =
      sattime({"--from", "rinex", "--to", "iso", "--rinex-skip", "-f", path});
  // The month 13 record is an epoch record with a bad field: reported.
  EXPECT_EQ(1, skipped.exit_status);
  // The two epochs are 30 s apart although the UTC texts seem to differ by 29 s: the leap second
  // lies between them, so the offset goes from 17 s to 18 s. The empty last line stands for the
  // month 13 record, which keeps its place in the output.
  EXPECT_EQ("2016-12-31T23:59:43.000Z\n2017-01-01T00:00:12.000Z\n\n", skipped.out);
  EXPECT_NE(std::string::npos, skipped.err.find(":10: bad time")) << skipped.err;
  EXPECT_EQ(std::string::npos, skipped.err.find(":1: ")) << skipped.err;
  // Without --rinex-skip every other line is reported, one output line each.
  const ChildResult reported = sattime({"--from", "rinex", "--to", "iso", "-f", path});
  EXPECT_EQ(1, reported.exit_status);
  EXPECT_EQ("\n\n2016-12-31T23:59:43.000Z\n\n\n\n\n2017-01-01T00:00:12.000Z\n\n\n", reported.out);
  EXPECT_NE(std::string::npos, reported.err.find(":6: bad time")) << reported.err;
  EXPECT_NE(std::string::npos, reported.err.find("without an epoch")) << reported.err;
}

}  // namespace
