// The sattime command's tests of tools/moment.cpp: exact instants where the library's UTC has them.
// The exact scales both ways, inside every inserted second, ISO shapes, offsets and digits, GPS
// weeks.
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

// The instants of kInstants from 1972 on, where the exact scales start.
std::vector<const Instant*> exact_instants() {
  // Returns pointers into kInstants rather than copies, so they hold only as long as that table
  // does. The order of the table is kept.
  std::vector<const Instant*> out;
  for (const Instant& in : kInstants) {
    // 63072000 is 730 days of 86400 s, the midnight that opens 1972. The comparison takes in that
    // midnight itself, the first instant the exact forms can write.
    if (in.unix() >= 63072000.0) out.push_back(&in);
  }
  return out;
}

// tai, tt, gps, cuc and cds from Unix seconds against the oracles, and each
// read back to the same Unix seconds and ISO text.
TEST(ToolExact, NewFormsBothWays) {
  // Each form is tested in one batch: all its instants go to a single child process, one to a
  // line. The strings input, iso and want must stay line for line in step, so an instant left out
  // has to be skipped before any of the three is appended to.
  for (const std::string& form : kExactForms) {
    SCOPED_TRACE(form);
    std::string input;
    std::string iso;
    std::string want;
    for (const Instant* in : exact_instants()) {
      // 4 coarse octets of CUC count TAI seconds up to 2094-02-07.
      if (form == "cuc" && in->year >= 2094) continue;
      input += in->text("unix") + "\n";
      iso += in->text("iso") + "\n";
      want += in->text(form) + "\n";
    }
    const ChildResult r = sattime({"--from", "unix", "--to", form}, input);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(want, r.out);
    // The way back reads what the command itself printed, not the oracle's text. Unix seconds are
    // compared through numbers_of and not as text, while the ISO text below must match to the
    // character.
    const ChildResult back = sattime({"--from", form, "--to", "unix"}, r.out);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(numbers_of(input), numbers_of(back.out));
    const ChildResult text = sattime({"--from", form, "--to", "iso"}, r.out);
    EXPECT_EQ(iso, text.out);
  }
  // Before 1972 the exact forms cannot be had: a dash, or exit 1 with --to.
  const ChildResult early = sattime({"--to", "tai", "1960-02-29T06:00:00Z"});
  EXPECT_EQ(1, early.exit_status);
  EXPECT_EQ(
      "sattime: bad time \"1960-02-29T06:00:00Z\": cannot be written as tai (from "
      "1972-01-01 UTC)\n",
      early.err);
  // Without --to the command lists the forms, and one that cannot be written does not fail the
  // run. The newlines on both sides of the searched text make it match a whole line.
  const ChildResult listing = sattime({"1960-02-29T06:00:00Z"});
  EXPECT_EQ(0, listing.exit_status);
  EXPECT_NE(std::string::npos, listing.out.find("\ngps        -\n")) << listing.out;
}

// Inside every inserted second: the exact forms name it, read back to the
// same TAI93, and CDS counts its milliseconds from 86400000.
TEST(ToolExact, InsideEveryInsertedSecond) {
  // Each instant lies half a second into an inserted second. TAI93 is the input because it counts
  // straight through such a second, where Unix seconds have no number of their own for it.
  const std::vector<LeapInstant> leaps = leap_instants(0.5);
  std::string tai93;
  std::string want_tai;
  std::string want_cds;
  std::string want_iso;
  for (const LeapInstant& l : leaps) {
    tai93 += l.text("tai93") + "\n";
    // The offset is taken at w59, before it steps. At the end of 2016 that is 1483228799 + 1 + 36,
    // which strftime_utc, used here only as a calendar, writes as 2017-01-01T00:00:36. The offset
    // after the step, 37, would give the TAI of the midnight that follows.
    const int64_t tai = l.w59 + 1 + tai_minus_utc(static_cast<double>(l.w59));
    want_tai += strftime_utc(tai, "%Y-%m-%dT%H:%M:%S") + ".500\n";
    want_cds += l.text("ccsds") + "\n";
    want_iso += l.text("iso") + "\n";
  }
  const ChildResult tai = sattime({"--from", "tai93", "--to", "tai"}, tai93);
  EXPECT_EQ(want_tai, tai.out);
  const ChildResult cds = sattime({"--from", "tai93", "--to", "cds"}, tai93);
  EXPECT_EQ(want_cds, cds.out);
  // Most of these forms have no expected text here. They are checked by reading the command's
  // output back, to TAI93 as numbers and to ISO as text, where second 60 must reappear.
  for (const std::string form : {"tai", "tt", "gps", "cuc", "cds", "gst", "bdt", "glonass"}) {
    SCOPED_TRACE(form);
    const ChildResult r = sattime({"--from", "tai93", "--to", form}, tai93);
    EXPECT_EQ(0, r.exit_status) << r.err;
    const ChildResult back = sattime({"--from", form, "--to", "tai93"}, r.out);
    EXPECT_EQ(numbers_of(tai93), numbers_of(back.out));
    const ChildResult iso = sattime({"--from", form, "--to", "iso"}, r.out);
    EXPECT_EQ(want_iso, iso.out);
  }
}

// The ISO shapes the library reads, offsets applied before second 60 is
// checked, and --digits.
TEST(ToolExact, IsoShapesOffsetsAndDigits) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // Offsets come off first: 05:29:60.5 at +05:30 is 23:59:60.5 UTC the day before, a second that
  // exists. Extra digits are cut, not rounded, so .999 gives .99 at two digits and leaves the
  // second alone at none. TT is 32 + 32.184 s ahead in 2005, hence 12:01:04.684. The last case
  // needs decimal reading: a double near 1.1e9 moves in steps of about 2.4e-7 s and would show
  // .099999904.
  const Case cases[] = {
      {"ordinal, minutes", {"--to", "unix", "2005-001T12:00"}, "1104580800\n"},
      {"calendar, hours", {"--to", "unix", "2005-01-01T12"}, "1104580800\n"},
      {"date only", {"--to", "unix", "2005-01-01"}, "1104537600\n"},
      {"basic calendar", {"--to", "unix", "20050101T120000Z"}, "1104580800\n"},
      {"basic ordinal, comma fraction", {"--to", "unix", "2005001T120000,5Z"}, "1104580800.5\n"},
      {"second 60 five hours west",
       {"--to", "iso", "2016-12-31T18:59:60.5-05:00"},
       "2016-12-31T23:59:60.500Z\n"},
      {"second 60 at +05:30", {"--to", "tai93", "2017-01-01T05:29:60.5+05:30"}, "757382409.5\n"},
      {"local mean time before 1972, offset with seconds",
       {"--to", "unix", "1900-01-01T05:41:16+05:41:16"},
       "-2208988800\n"},
      {"18 digits both ways",
       {"--to", "iso", "--digits", "18", "2005-01-01T12:00:00.123456789012345678Z"},
       "2005-01-01T12:00:00.123456789012345678Z\n"},
      {"digits 0",
       {"--to", "iso", "--digits=0", "2005-01-01T12:00:00.999Z"},
       "2005-01-01T12:00:00Z\n"},
      {"digits truncate",
       {"--to", "ymdhms", "--digits", "2", "2005-01-01T12:00:00.999Z"},
       "2005-01-01 12:00:00.99\n"},
      {"digits of tai and tt",
       {"--to", "tt", "--digits", "6", "2005-01-01T12:00:00.5Z"},
       "2005-01-01T12:01:04.684000\n"},
      {"digits before 1972",
       {"--to", "iso", "--digits", "1", "1960-02-29T06:00:00.25Z"},
       "1960-02-29T06:00:00.2Z\n"},
      {"tai text in",
       {"--from", "tai", "--to", "iso", "2017-01-01T00:00:36.5"},
       "2016-12-31T23:59:60.500Z\n"},
      {"unix to 9 digits, exact",
       {"--to", "iso", "--digits", "9", "--unix", "1104580800.1"},
       "2005-01-01T12:00:00.100000000Z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
  // A time that cannot be read exits with 1, while a wrong option value, as in the next run, exits
  // with 2. The usage error is matched only from its start, so more text may follow it.
  const ChildResult zone = sattime({"--from", "tai", "--to", "iso", "2005-01-01T12:00:00Z"});
  EXPECT_EQ(1, zone.exit_status) << "a zone is UTC's alone";
  const ChildResult digits = sattime({"--digits", "19", "2005001"});
  EXPECT_EQ(2, digits.exit_status);
  EXPECT_EQ(0u, digits.err.find("sattime: --digits: '19' is not a number of fraction digits from "
                                "0 to 18\n"))
      << digits.err;
}

// GPS week and second of week.
TEST(ToolExact, GpsWeeks) {
  // Week 1930 starts at 2017-01-01T00:00:00 GPS, which runs 18 s ahead of UTC from that midnight
  // on. Second 18 is therefore midnight UTC, and 17.25 falls 0.75 s earlier, inside second 60. The
  // results come out in the order of the options.
  const ChildResult r =
      sattime({"--to", "iso", "--gps", "1930 18", "--gps", "0 0", "--gps", "1930 17.25"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("2017-01-01T00:00:00.000Z\n1980-01-06T00:00:00.000Z\n2016-12-31T23:59:60.250Z\n",
            r.out);
  // A week has 7 × 86400 = 604800 seconds, numbered from 0. Second 604800 would be second 0 of
  // week 1931, and it is refused instead of carried over.
  const ChildResult bad = sattime({"--to", "iso", "--gps", "1930 604800"});
  EXPECT_EQ(1, bad.exit_status);
  EXPECT_EQ(
      "sattime: bad time \"1930 604800\": out of range: second of week 604800 is not 0 to "
      "604799\n",
      bad.err);
  // In JSON the week and the second are two numbers in an array, with the fraction on the second:
  // half a second after midnight is 18.5.
  const ChildResult json = sattime({"--json", "--to", "gps", "2017-01-01T00:00:00.5Z"});
  EXPECT_EQ("{\"input\":\"2017-01-01T00:00:00.5Z\",\"gps\":[1930,18.5]}\n", json.out);
}

}  // namespace
