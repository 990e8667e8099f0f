// The sattime command's tests of tools/codes.cpp: CCSDS codes in hex, in every layout and with
// agency epochs.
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

// CUC and CDS codes from an encoder written from their definitions: big-
// endian counts, the P-field bits, every layout, both ways.
struct CodeCase {
  // The argument given to --ccsds-format, such as "cuc:4.2" or "cds:2.4:p". It must agree with the
  // fields below, from which code_oracle builds the code without reading this text.
  std::string layout;
  int kind;  // 0 CUC, 1 CDS
  int a, b;  // coarse.fine or day.submilli octets
  bool pfield;
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string lower_case(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Writes the low octets of v, most significant first, two digits each: 43200500 in four octets is
// 02932FF4. Higher octets of v are dropped without notice, so the caller must ask for enough.
std::string be_hex(uint64_t v, int octets) {
  std::string out;
  for (int i = octets - 1; i >= 0; --i)
    out += printed("%02X", static_cast<unsigned>((v >> (8 * i)) & 0xFF));
  return out;
}

// The code of 2005-01-01T12:00:00.500Z (TAI 32 s ahead) in the layout.
std::string code_oracle(const CodeCase& c) {
  std::string p;
  if (c.pfield && c.kind == 0) {
    // The first P-field octet can state up to 4 coarse and 3 fine octets; anything beyond needs
    // the second octet, announced by the top bit.
    const int ext = c.a > 4 || c.b > 3;
    // From the top: extension bit, three bits of code type (1 here), coarse octets less one, fine
    // octets. Layout 4.2 gives 10 + 0C + 02 = 1E.
    p = printed("%02X", (ext << 7) | (1 << 4) | ((std::min(c.a, 4) - 1) << 2) | std::min(c.b, 3));
    // The second octet holds what the first could not. Layout 7.10 gives 9F, then 3 further coarse
    // and 7 further fine octets as 60 + 1C = 7C.
    if (ext) p += printed("%02X", (std::max(c.a - 4, 0) << 5) | (std::max(c.b - 3, 0) << 2));
  } else if (c.pfield) {
    // Code type 4, a bit for a three-octet day, and 0, 1 or 2 for no, two or four sub-millisecond
    // octets. Layout 2.2 gives 41 and 3.4 gives 46.
    p = printed("%02X", (4 << 4) | ((c.a == 3) << 2) | (c.b / 2));
  }
  // UTC seconds from 1958 with no leap seconds counted: 1483272000. CUC adds the 32 s to get TAI,
  // while CDS splits this number into 17167 days (430F) and a time of day.
  const int64_t utc = 1104580800 - Instant::timegm_1958();
  if (c.kind == 0) {
    // Half a second: the first fine octet's top bit.
    const std::string fine = c.b > 0 ? "80" + std::string(2 * (c.b - 1), '0') : "";
    return p + be_hex(static_cast<uint64_t>(utc + 32), c.a) + fine;
  }
  // 43200500 is noon in milliseconds plus the half second, so the sub-millisecond octets are zero.
  // Layout 2.2 without a P-field is 430F02932FF40000.
  return p + be_hex(static_cast<uint64_t>(utc / 86400), c.a) + be_hex(43200500, 4) +
         std::string(2 * c.b, '0');
}

TEST(ToolExact, CodesInEveryLayout) {
  std::vector<CodeCase> cases;
  // Coarse starts at 4 because the count, about 1.48 billion seconds, does not fit in three
  // octets.
  for (int coarse = 4; coarse <= 7; ++coarse) {
    for (int fine = 0; fine <= 10; ++fine) {
      cases.push_back({printed("cuc:%d.%d", coarse, fine), 0, coarse, fine, false});
      cases.push_back({printed("cuc:%d.%d:p", coarse, fine), 0, coarse, fine, true});
    }
  }
  for (int days : {2, 3}) {
    for (int sub : {0, 2, 4}) {
      cases.push_back({printed("cds:%d.%d", days, sub), 1, days, sub, false});
      cases.push_back({printed("cds:%d.%d:p", days, sub), 1, days, sub, true});
    }
  }
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.layout);
    const char* form = c.kind == 0 ? "cuc" : "cds";
    const ChildResult r =
        sattime({"--ccsds-format", c.layout, "--to", form, "2005-01-01T12:00:00.5Z"});
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(code_oracle(c) + "\n", r.out);
    // A CUC without fine octets keeps the whole second (truncation).
    const std::string iso =
        c.kind == 0 && c.b == 0 ? "2005-01-01T12:00:00.000Z\n" : "2005-01-01T12:00:00.500Z\n";
    // The code goes in twice, as printed and in lower case, so two equal lines must come back.
    const ChildResult back = sattime({"--ccsds-format", c.layout, "--from", form, "--to", "iso"},
                                     r.out + lower_case(r.out));
    EXPECT_EQ(iso + iso, back.out) << back.err;
    // With "pfield" the command is told no layout and has to take it from the code's own first
    // octets.
    if (c.pfield) {
      const ChildResult any =
          sattime({"--ccsds-format", "pfield", "--from", form, "--to", "iso"}, r.out);
      EXPECT_EQ(iso, any.out) << any.err;
    }
  }
  // A count too short for the time, a bad layout, and hex that is no code.
  const ChildResult small = sattime({"--ccsds-format", "cuc:3.0", "--to", "cuc", "2005001"});
  EXPECT_EQ(1, small.exit_status);
  // Finding the text at position 0 pins the start of the message and leaves its ending free.
  EXPECT_EQ(0u, small.err.find("sattime: bad time \"2005001\": cannot be written as cuc"))
      << small.err;
  // These break one rule each, such as 8 coarse or 11 fine octets, a leading zero, an odd
  // sub-millisecond size or a missing part. A bad option exits with 2, where a bad time exits with
  // 1.
  for (const char* bad : {"cuc:8.2", "cuc:4.11", "cuc:4.07", "cds:4.2", "cds:2.3", "cds:2.10",
                          "cuc:4", "cuc:4.2:q", "x"}) {
    SCOPED_TRACE(bad);
    const ChildResult r = sattime({"--ccsds-format", bad, "--to", "cuc", "2005001"});
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ(0u, r.err.find(std::string("sattime: --ccsds-format: '") + bad + "' is not a layout"))
        << r.err;
  }
  struct Bad {
    const char* what;
    std::vector<std::string> args;
  };
  // Some of these are well formed in themselves and fail by mismatch: 1F announces a 4.3 CUC where
  // 4.2 was asked for, and 41 announces a CDS. In the last two the fields are too large: 03E8 is
  // 1000 microseconds and 05265C00 is 86400000 ms, one past an ordinary day.
  const Bad bad_codes[] = {
      {"too short", {"--from", "cuc", "--to", "iso", "586846A000"}},
      {"odd length", {"--from", "cuc", "--to", "iso", "586846A0000"}},
      {"not hex", {"--from", "cuc", "--to", "iso", "586846A0000G"}},
      {"a CDS P-field for a CUC",
       {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", "41430F02932FF40000"}},
      {"a P-field for another layout",
       {"--ccsds-format", "cuc:4.2:p", "--from", "cuc", "--to", "iso", "1F586846A0000000"}},
      {"a CCS P-field for a CUC",
       {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", "52201612312359605000"}},
      {"microseconds 1000", {"--from", "cds", "--to", "iso", "430F02932FF403E8"}},
      {"ms past the day's end", {"--from", "cds", "--to", "iso", "430F05265C000000"}},
  };
  for (const Bad& b : bad_codes) {
    SCOPED_TRACE(b.what);
    const ChildResult r = sattime(b.args);
    EXPECT_EQ(1, r.exit_status) << r.out;
    EXPECT_EQ("", r.out);
  }
  // Bulk lines keep their places; a leap second's milliseconds in CDS.
  const std::string leap = leap_instants(0.5).back().text("ccsds");
  // Pins the last inserted second to the date written out below, so a longer leap second list
  // stops the test here and not at a puzzling mismatch.
  ASSERT_EQ("2016-12-31T23:59:60.500Z", leap_instants(0.5).back().text("iso"));
  // The second line is not hex and the third has an odd number of digits. Each must leave an empty
  // output line, so that line n of the output still belongs to line n of the input.
  const ChildResult bulk = sattime({"--from", "cds", "--to", "iso"},
                                   "430F02932FF40000\nbad\n" + leap + "0\n" + leap + "\n");
  EXPECT_EQ(1, bulk.exit_status);
  EXPECT_EQ("2005-01-01T12:00:00.500Z\n\n\n2016-12-31T23:59:60.500Z\n", bulk.out);
}

// A CDS code whose field is out of range names the field and why: the
// sub-millisecond not below its unit, or the millisecond of day past the end
// of a day without an inserted second (the last of tzdata's list ends
// 2016-12-31; the days around it have none).
TEST(ToolExact, CdsFieldOutOfRangeNamed) {
  // The midnight just after the last inserted second, so the day before it is the one with 86401
  // seconds and the day after it is an ordinary one.
  const int64_t last_step = leap_list().step_unix.back();
  const auto cds_day = [](int64_t unix_midnight) {
    return static_cast<unsigned>(unix_midnight / 86400 + 4383);  // 1958-01-01 is 4383 days earlier
  };
  const unsigned leap_day = cds_day(last_step - 86400);
  const unsigned plain_day = cds_day(last_step + 86400);
  const std::string plain_date = strftime_utc(last_step + 86400, "%Y-%m-%d");
  struct Case {
    const char* what;
    std::string layout;
    std::string code;
    std::string why;  // "" when the code is good
  };
  // 05265C00 is 86400000 and 05265FE8 is 86401000. The first is tried on both days, since it is
  // wrong on the plain day and is second 60 on the leap day. The second is tried on the leap day,
  // where the limit is highest, so its message can speak of any day.
  const Case cases[] = {
      {"ms 86400000 on a day without a leap second", "cds:2.0", printed("%04X05265C00", plain_day),
       "millisecond of day 86400000 is past the end of " + plain_date +
           ", a day without a leap second (86399999 at most)"},
      {"ms 86400000 in an inserted second", "cds:2.0", printed("%04X05265C00", leap_day), ""},
      {"ms 86401000 on any day", "cds:2.0", printed("%04X05265FE8", leap_day),
       "millisecond of day 86401000 is past the end of any day (86400999 at most)"},
      {"microseconds 1000", "cds:2.2", printed("%04X0000000003E8", plain_day),
       "microsecond of the millisecond 1000 is not below 1000"},
      {"microseconds 999", "cds:2.2", printed("%04X0000000003E7", plain_day), ""},
      {"picoseconds 10^9", "cds:2.4", printed("%04X000000003B9ACA00", plain_day),
       "picosecond of the millisecond 1000000000 is not below 10^9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r =
        sattime({"--ccsds-format", c.layout, "--from", "cds", "--to", "iso", c.code});
    // A good code is checked by its exit status alone; the printed time is left to the other
    // tests.
    if (c.why.empty()) {
      EXPECT_EQ(0, r.exit_status) << r.err;
      continue;
    }
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("sattime: bad time \"" + c.code + "\": " + c.why + "\n", r.err);
  }
}

// Codes whose P-field names an agency-defined epoch take --ccsds-epoch, and
// without it are bad times that say so.
TEST(ToolExact, AgencyEpochs) {
  // 2000-01-01T12:00:00 TAI is 11:59:28 UTC (TAI-UTC 32 s); 100.5 s later.
  const std::string cuc = "2E000000648000";
  // Written without a Z, because the epoch is a TAI reading. In the code above, 2E is code type 2
  // with 4 coarse and 2 fine octets, 00000064 is 100 s and 8000 is a half, so 11:59:28 UTC becomes
  // 12:01:08.5.
  const std::vector<std::string> epoch = {"--ccsds-epoch", "2000-01-01T12:00:00"};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // AF 04 is the extended form: 4 coarse and 3 fine octets, then one more fine octet from the
  // second P-field octet. The level 1 case shows that --ccsds-epoch has no effect on a code that
  // does not ask for it.
  const Case cases[] = {
      {"CUC level 2, any layout",
       {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", cuc},
       "2000-01-01T12:01:08.500Z\n"},
      {"CUC level 2, the layout given",
       {"--ccsds-format", "cuc:4.2:p", "--from", "cuc", "--to", "iso", cuc},
       "2000-01-01T12:01:08.500Z\n"},
      {"CUC level 1 keeps the 1958 epoch",
       {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", "1E6EFAA5248000"},
       "2016-12-31T23:59:60.500Z\n"},
      {"CUC 4+4 at level 2",
       {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", "AF040000006480000000"},
       "2000-01-01T12:01:08.500Z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = epoch;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult r = sattime(args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
  // CDS: the date of --ccsds-epoch. 1950-01-01 is 2922 days before 1958;
  // 2017-01-01 is 24472 (5F98) days after it.
  const ChildResult cds = sattime({"--ccsds-epoch", "1950-01-01", "--ccsds-format", "pfield",
                                   "--from", "cds", "--to", "iso", "485F9800000000"});
  // 48 is the CDS type 40 with bit 08 set for an agency epoch. The millisecond field is zero, so
  // the result is midnight.
  EXPECT_EQ(0, cds.exit_status) << cds.err;
  EXPECT_EQ("2017-01-01T00:00:00.000Z\n", cds.out);

  struct Bad {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  // The whole of standard error is compared, so a change of wording in the command must be made
  // here too.
  const Bad bad[] = {
      {"CUC without --ccsds-epoch",
       {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", cuc},
       "sattime: bad time \"" + cuc +
           "\": the P-field names an agency-defined epoch: give "
           "it with --ccsds-epoch TIME\n"},
      {"CDS without --ccsds-epoch",
       {"--ccsds-format", "cds:2.0:p", "--from", "cds", "--to", "iso", "485F9800000000"},
       "sattime: bad time \"485F9800000000\": the P-field names an "
       "agency-defined epoch: give it with --ccsds-epoch TIME\n"},
      {"CDS with an epoch that is no date",
       {"--ccsds-epoch", "1950-01-01T06:00:00", "--ccsds-format", "pfield", "--from", "cds", "--to",
        "iso", "485F9800000000"},
       "sattime: bad time \"485F9800000000\": --ccsds-epoch is not a date (00:00:00), which a "
       "CDS epoch is\n"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const ChildResult r = sattime(b.args);
    EXPECT_EQ(1, r.exit_status) << r.out;
    EXPECT_EQ("", r.out);
    EXPECT_EQ(b.err, r.err);
  }
  // The option is checked even though no CCSDS code is read or written here, and a bad value exits
  // with 2. The first text fails for its Z alone; the same time without it is accepted above.
  for (const char* text : {"2000-01-01T12:00:00Z", "noon", ""}) {
    SCOPED_TRACE(text);
    const ChildResult r = sattime({"--ccsds-epoch", text, "--to", "iso", "2005001"});
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ(0u, r.err.find(std::string("sattime: --ccsds-epoch: '") + text + "' is not a time"))
        << r.err;
  }
}

}  // namespace
