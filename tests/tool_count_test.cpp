// The command's count forms: --from/--to count with --epoch names and CF
// units, mjd and gpssec, run as the built executable. Expected counts come
// from the library's count functions (tested against ERFA and integer
// arithmetic in epoch_test) and from integer arithmetic here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"

namespace {

using sattime::test::ChildResult;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;

// A current list of the bundled steps, so that no run warns of an expired table.
const ScopedEnv g_current_list("SATTIME_LEAP_FILE",
                               SATTIME_SOURCE_DIR "/tests/data/leap-seconds-2100.list");

// Takes args by value because execv wants writable char pointers. Those pointers lead into args
// and exe, so neither may change once argv is filled, and both live until run_in_child returns.
ChildResult sattime(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string exe = SATTIME_CLI;
  argv.push_back(exe.data());
  for (std::string& a : args) argv.push_back(a.data());
  // execv finds the end of the list by this null pointer.
  argv.push_back(nullptr);
  return run_in_child([&] {
    execv(exe.c_str(), argv.data());
    // Reached when execv fails. _exit skips the exit handlers and the unwritten stdio buffers
    // taken over from the test process, and 127 differs from the 0, 1 and 2 expected of the
    // command.
    _exit(127);
  });
}

// In Examples out is the whole of standard output; in Refusals it is a piece of the message on
// standard error.
struct Case {
  const char* what;
  std::vector<std::string> args;
  const char* out;
};

TEST(ToolCount, Examples) {
  // 757382400 is 8766 days of 86400 s, the calendar days from 1993 to 2017. Standard ignores leap
  // seconds and lands on midnight. Ten were inserted in that span, so under utc the same count
  // falls ten seconds short, at 23:59:51 with 23:59:60 still to come. The PTP count is the Unix
  // 1483228800 plus the 37 s of TAI-UTC, and the GPS count holds 18 leap seconds. The mjd fraction
  // 0.500005787035 is 0.499999824 s past noon, so six digits show .500000 by rounding.
  const Case kCases[] = {
      {"the TAI93 count under utc",
       {"--from", "count", "--epoch", "seconds since 1993-01-01", "--calendar", "utc", "--to",
        "iso", "757382400"},
       "2016-12-31T23:59:51.000Z\n"},
      {"under tai",
       {"--from", "count", "--epoch", "seconds since 1993-01-01 00:00:00", "--calendar", "tai",
        "--to", "tai", "757382400"},
       "2017-01-01T00:00:00.000\n"},
      {"under standard",
       {"--from", "count", "--epoch", "seconds since 1993-01-01 00:00:00", "--to", "iso",
        "757382400"},
       "2017-01-01T00:00:00.000Z\n"},
      {"tt2000 of 2017",
       {"--to", "count", "--epoch", "tt2000", "2017-01-01T00:00:00Z"},
       "536500869184000000\n"},
      {"j2000 seconds, an exact decimal",
       {"--to", "count", "--epoch", "j2000", "2017-01-01T00:00:00Z"},
       "536500869.184\n"},
      {"inside the leap second",
       {"--to", "count", "--epoch", "tai93", "2016-12-31T23:59:60.5Z"},
       "757382409.5\n"},
      {"unix maps it onto 23:59:59",
       {"--to", "count", "--epoch", "unix", "2016-12-31T23:59:60.5Z"},
       "1483228799.5\n"},
      {"ntp", {"--to", "count", "--epoch", "ntp", "2017-01-01T00:00:00Z"}, "3692217600\n"},
      {"ptp", {"--to", "count", "--epoch", "ptp", "2017-01-01T00:00:00Z"}, "1483228837\n"},
      {"cdf_epoch milliseconds",
       {"--to", "count", "--epoch", "cdf_epoch", "2017-01-01T00:00:00.25Z"},
       "63650448000250\n"},
      {"utc counts second 60",
       {"--from", "count", "--epoch", "seconds since 2016-12-31 23:59:58", "--calendar", "utc",
        "--to", "iso", "2"},
       "2016-12-31T23:59:60.000Z\n"},
      {"climate days before 1972",
       {"--from", "count", "--epoch", "days since 1850-01-01", "--to", "iso", "366"},
       "1851-01-02T00:00:00.000Z\n"},
      {"and back",
       {"--to", "count", "--epoch", "days since 1850-01-01", "1851-01-02T12:00:00Z"},
       "366.5\n"},
      {"a double count",
       {"--from", "count", "--epoch", "ms since 2000-01-01", "--to", "iso", "1.5e3"},
       "2000-01-01T00:00:01.500Z\n"},
      {"--count names one TIME",
       {"--epoch", "gps", "--count", "1167264018", "--to", "iso"},
       "2017-01-01T00:00:00.000Z\n"},
      {"mjd out", {"--to", "mjd", "2017-01-01T00:00:00Z"}, "57754\n"},
      {"mjd in", {"--from", "mjd", "--to", "iso", "57754.5"}, "2017-01-01T12:00:00.000Z\n"},
      {"mjd to the microsecond",
       {"--from", "mjd", "--to", "iso", "--digits", "6", "53371.500005787035"},
       "2005-01-01T12:00:00.500000Z\n"},
      {"mjd before 1972", {"--to", "mjd", "1858-11-18T06:00:00Z"}, "1.25\n"},
      {"gpssec out", {"--to", "gpssec", "2017-01-01T00:00:00Z"}, "1167264018\n"},
      {"gpssec in, exactly",
       {"--from", "gpssec", "--to", "iso", "--digits", "9", "1167264017.123456789"},
       "2016-12-31T23:59:60.123456789Z\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.out, r.out);
    // Holds because g_current_list keeps the warning of an expired table away.
    EXPECT_EQ("", r.err);
  }
}

// With no variable set, a utc epoch reads the table the command chooses by
// default, as the conversions do.
TEST(ToolCount, UtcEpochTakesTheDefaultTable) {
  // These two override g_current_list for this test. Standard error is therefore not compared
  // below, as the default table may have expired.
  const ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const ScopedEnv no_root("QXVARROOT", nullptr);
  const ChildResult r = sattime({"--from", "count", "--epoch", "seconds since 1993-01-01",
                                 "--calendar", "utc", "--to", "iso", "757382400"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  // The result depends on a table having been read: with no leap seconds counted, this would be
  // 2017-01-01T00:00:00.
  EXPECT_EQ("2016-12-31T23:59:51.000Z\n", r.out);
}

TEST(ToolCount, Refusals) {
  // These are faults in the options, not in the TIME, so the command exits with 2. Each fragment
  // is specific to its reason, so a refusal on other grounds does not pass.
  const Case kCases[] = {
      {"no epoch", {"--from", "count", "--to", "iso", "5"}, "needs --epoch"},
      {"a calendar without units",
       {"--calendar", "utc", "--to", "iso", "2017-01-01"},
       "go with --epoch"},
      {"years",
       {"--from", "count", "--epoch", "years since 2000-01-01", "--to", "iso", "1"},
       "tropical year"},
      {"a model calendar",
       {"--from", "count", "--epoch", "days since 2000-01-01", "--calendar", "360_day", "--to",
        "iso", "1"},
       "cftime"},
      {"an offset in utc",
       {"--from", "count", "--epoch", "seconds since 2000-01-01 00:00:00 +01", "--calendar", "utc",
        "--to", "iso", "1"},
       "zone offset"},
      {"not an epoch",
       {"--from", "count", "--epoch", "fortnightly", "--to", "iso", "1"},
       "neither an epoch name"},
      {"the Julian part of standard",
       {"--from", "count", "--epoch", "days since 1582-10-04", "--to", "iso", "1"},
       "1582-10-15"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(2, r.exit_status);
    EXPECT_NE(std::string::npos, r.err.find(c.out)) << r.err;
  }
  // Standard counts before 1582-10-15 (Julian there) are bad TIMEs;
  // proleptic_gregorian ones are not.
  const ChildResult julian =
      sattime({"--from", "count", "--epoch", "days since 1582-10-15", "--to", "iso", "-1"});
  // One day before 1582-10-15 falls in the Julian part of the standard calendar. The epoch is
  // allowed and the count is not, hence 1 and not the 2 of the refusals above.
  EXPECT_EQ(1, julian.exit_status);
  EXPECT_NE(std::string::npos, julian.err.find("Julian")) << julian.err;
  // Here the Gregorian rules run on backwards, so the same count gives October 14.
  const ChildResult proleptic = sattime({"--from", "count", "--epoch", "days since 1582-10-15",
                                         "--calendar", "proleptic_gregorian", "--to", "iso", "-1"});
  EXPECT_EQ("1582-10-14T00:00:00.000Z\n", proleptic.out);
  // A count that leaves int64, and an elapsed count before 1972: bad TIMEs.
  const ChildResult big =
      sattime({"--from", "count", "--epoch", "tt2000", "--to", "iso", "9223372036854775808"});
  // 9223372036854775808 is 2^63, one more than the largest int64.
  EXPECT_EQ(1, big.exit_status);
  // Count 0 is the 1958 epoch itself, and elapsed seconds are refused before 1972.
  const ChildResult early = sattime({"--from", "count", "--epoch", "tai58", "--to", "iso", "0"});
  EXPECT_EQ(1, early.exit_status);
  EXPECT_NE(std::string::npos, early.err.find("1972")) << early.err;
}

// Without --calendar the count is standard, so metadata claiming utc leap seconds gets a note on
// standard error but changes neither the result nor the exit status. "none" agrees with the
// calendar and stays silent. Given together with --calendar utc, the metadata is an error in the
// options.
TEST(ToolCount, UnitsMetadataIsNoted) {
  const ChildResult r =
      sattime({"--from", "count", "--epoch", "seconds since 1993-01-01", "--units-metadata",
               "leap_seconds: utc", "--to", "iso", "757382400"});
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ("2017-01-01T00:00:00.000Z\n", r.out);
  EXPECT_NE(std::string::npos, r.err.find("leap seconds between")) << r.err;
  const ChildResult none = sattime({"--from", "count", "--epoch", "seconds since 1993-01-01",
                                    "--units-metadata", "leap_seconds: none", "--to", "iso", "0"});
  EXPECT_EQ("", none.err);
  const ChildResult bad =
      sattime({"--from", "count", "--epoch", "seconds since 1993-01-01", "--calendar", "utc",
               "--units-metadata", "leap_seconds: utc", "--to", "iso", "0"});
  EXPECT_EQ(2, bad.exit_status);
}

// Every count the command prints reads back to the same instant, and agrees
// with the library's sattime_to_count.
TEST(ToolCount, AgreesWithTheLibrary) {
  const char* kEpochs[] = {"unix", "ptp", "ntp", "gps", "tai58", "tai93", "tt2000", "cdf_epoch"};
  // Chosen for the hard places: a fraction inside an inserted second, the second just before one,
  // and a millisecond, which has no exact double.
  const char* kTimes[] = {"1998-12-31T23:59:60.25Z", "2005-01-01T12:00:00.5Z",
                          "2016-12-31T23:59:59Z", "2024-02-29T00:00:00.001Z"};
  for (const char* name : kEpochs) {
    sattime_epoch e{};
    ASSERT_EQ(SATTIME_OK, sattime_epoch_named(name, &e));
    for (const char* text : kTimes) {
      SCOPED_TRACE(std::string(name) + " " + text);
      sattime_instant t{};
      ASSERT_EQ(SATTIME_OK, sattime_parse(text, SATTIME_UTC, &t));
      int64_t n = 0;
      ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, t, &n));
      const ChildResult r = sattime({"--to", "count", "--epoch", name, text});
      ASSERT_EQ(0, r.exit_status) << r.err;
      // The library's n is an int64, while the command may print a fraction after it, so n need
      // only be the start of the output: 1104580800 for the printed 1104580800.5.
      EXPECT_EQ(0u, r.out.find(std::to_string(n))) << r.out;
      // Drops the newline, so that the count can be passed as an argument.
      const std::string back = r.out.substr(0, r.out.size() - 1);
      // Goes from count to count and not through a date, since a Unix count cannot name second 60:
      // 1998-12-31T23:59:60.25Z prints as 915148799.25, which reads back as 23:59:59.25. The count
      // still has to come back digit for digit.
      const ChildResult again =
          sattime({"--from", "count", "--epoch", name, "--to", "count", back});
      EXPECT_EQ(r.out, again.out);
    }
  }
}

}  // namespace
