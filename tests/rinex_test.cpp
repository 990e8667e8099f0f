// RINEX observation epoch records: the reference's lines in RINEX 2.11 and
// 3, each file time system, event records without a date, GLONASS epochs in
// UTC with their second 60, malformed lines, and the writer column by column.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sattime.h"

namespace {

// One second in attoseconds, so it is the first value an asec field may not hold. The writer's
// error table uses it for that.
constexpr int64_t kAtto = 1000000000000000000;

// Uses EXPECT, since gtest's ASSERT macros need a function that returns void. After a failed parse
// the test therefore runs on with whatever t holds, and the first reported failure is the one to
// read.
sattime_instant utc(const char* text) {
  sattime_instant t{};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, SATTIME_UTC, &t)) << text;
  return t;
}

// As utc(), but text without a Z is read in the given scale, so a table row can state its expected
// instant in GPS or Galileo time directly.
sattime_instant in_scale(const char* text, int scale) {
  sattime_instant t{};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, scale, &t)) << text;
  return t;
}

// Hands over pointer and length, not a C string, so n is exactly the line's size and the
// short-line cases are cut where they say.
int parse(const std::string& line, int scale, sattime_instant* t, int* flag, int* count) {
  return sattime_rinex_epoch_parse(line.data(), line.size(), scale, t, flag, count);
}

// Each row is parsed and compared with an instant that the general reader sattime_parse makes from
// want, so the two readers are checked against each other.
TEST(RinexEpochParse, ReferenceLines) {
  struct Case {
    const char* what;
    const char* line;
    int scale;
    const char* want;  // in the file's own time system
    // The scale want is read in. A row that gives want in the file's own scale checks the fields
    // only; a row that gives it in UTC also checks the offset.
    int want_scale;
    int flag, count;
  };
  // GPS midnight on 2017-01-01 is 23:59:43Z because GPS time was 17 s ahead of UTC until the
  // second inserted at the end of that day; BeiDou time was 3 s ahead, hence 23:59:57Z. The rows
  // for years 79 and 80 sit on both sides of the two-digit pivot: 80 to 99 mean 1980 to 1999, 00
  // to 79 mean 2000 to 2079.
  const Case kCases[] = {
      {"RINEX 2.11 with satellites", " 17  1  1  0  0  0.0000000  0  3G05G16R09", SATTIME_GPS,
       "2017-01-01T00:00:00", SATTIME_GPS, 0, 3},
      {"RINEX 2.11 through the count", " 17  1  1  0  0  0.0000000  0  3", SATTIME_GPS,
       "2017-01-01T00:00:00", SATTIME_GPS, 0, 3},
      {"RINEX 3", "> 2017 01 01 00 00  0.0000000  0 12", SATTIME_GPS, "2016-12-31T23:59:43Z",
       SATTIME_UTC, 0, 12},
      {"RINEX 3 with a clock offset", "> 2017 01 01 00 00  0.0000000  0 12       0.000123456789",
       SATTIME_GPS, "2017-01-01T00:00:00", SATTIME_GPS, 0, 12},
      {"seven decimals exactly", "> 2020 02 29 23 59 59.9999999  1  5", SATTIME_GST,
       "2020-02-29T23:59:59.9999999", SATTIME_GST, 1, 5},
      {"Galileo", "> 2017 01 01 00 00  0.0000000  0 12", SATTIME_GST, "2016-12-31T23:59:43Z",
       SATTIME_UTC, 0, 12},
      {"BeiDou", "> 2017 01 01 00 00  0.0000000  0 12", SATTIME_BDT, "2016-12-31T23:59:57Z",
       SATTIME_UTC, 0, 12},
      {"QZSS", "> 2017 01 01 00 00  0.0000000  0 12", SATTIME_QZSST, "2016-12-31T23:59:43Z",
       SATTIME_UTC, 0, 12},
      {"NavIC", "> 2017 01 01 00 00  0.0000000  0 12", SATTIME_IRNSST, "2016-12-31T23:59:43Z",
       SATTIME_UTC, 0, 12},
      {"GLONASS epochs are UTC", "> 2017 01 01 00 00  0.0000000  0 12", SATTIME_GLONASS,
       "2017-01-01T00:00:00Z", SATTIME_UTC, 0, 12},
      {"GLONASS inside the inserted second", "> 2016 12 31 23 59 60.5000000  0  8", SATTIME_GLONASS,
       "2016-12-31T23:59:60.5Z", SATTIME_UTC, 0, 8},
      {"RINEX 2 GLONASS inserted second", " 16 12 31 23 59 60.0000000  0  8R01R02R03",
       SATTIME_GLONASS, "2016-12-31T23:59:60Z", SATTIME_UTC, 0, 8},
      {"year 80 is 1980", " 80  1  6  0  0  0.0000000  0  1", SATTIME_GPS, "1980-01-06T00:00:00",
       SATTIME_GPS, 0, 1},
      {"year 99 is 1999", " 99 12 31 23 59 59.0000000  0  1", SATTIME_GPS, "1999-12-31T23:59:59",
       SATTIME_GPS, 0, 1},
      {"year 00 is 2000", " 00  1  1  0  0  0.0000000  0  1", SATTIME_GPS, "2000-01-01T00:00:00",
       SATTIME_GPS, 0, 1},
      {"year 79 is 2079", " 79 12 31 23 59 59.0000000  0  1", SATTIME_GPS, "2079-12-31T23:59:59",
       SATTIME_GPS, 0, 1},
      {"zero-padded RINEX 2 fields", " 05 03 07 01 02 03.0000000  0 12", SATTIME_GPS,
       "2005-03-07T01:02:03", SATTIME_GPS, 0, 12},
      {"an event record that carries its epoch", " 17  1  1  0  0  0.0000000  5  0", SATTIME_GPS,
       "2017-01-01T00:00:00", SATTIME_GPS, 5, 0},
      {"cycle slip records", "> 2017 01 01 00 00 30.0000000  6  2", SATTIME_GPS,
       "2017-01-01T00:00:30", SATTIME_GPS, 6, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Starting values that no row expects, so an output the parser forgot to set shows up as a
    // mismatch.
    sattime_instant t{-1, -1};
    int flag = -1, count = -1;
    // ASSERT ends the whole test at the first row that fails to parse, so later rows are not run.
    ASSERT_EQ(SATTIME_OK, parse(c.line, c.scale, &t, &flag, &count));
    const sattime_instant want = in_scale(c.want, c.want_scale);
    EXPECT_EQ(want.sec, t.sec);
    EXPECT_EQ(want.asec, t.asec);
    EXPECT_EQ(c.flag, flag);
    EXPECT_EQ(c.count, count);
  }
}

// A blank date is accepted only with the event flags 2 to 5. The status then tells the caller that
// flag and count are valid but there is no instant.
TEST(RinexEpochParse, EventRecordsWithoutADate) {
  struct Case {
    const char* what;
    std::string line;
    int flag, count;
  };
  // The date and time columns blank: 2-28 in RINEX 2, 2-31 in RINEX 3.
  const std::string v2(28, ' '), v3 = ">" + std::string(30, ' ');
  // After the blank columns come one flag column and three count columns: "2  0" is flag 2 and
  // count 0, "5 12" is flag 5 and count 12. The blanks after that last count must not matter.
  const Case kCases[] = {
      {"RINEX 2 antenna moving", v2 + "2  0", 2, 0},
      {"RINEX 2 new site", v2 + "3  4", 3, 4},
      {"RINEX 2 header follows", v2 + "4  2", 4, 2},
      {"RINEX 3 header follows", v3 + "4  1", 4, 1},
      {"RINEX 3 external event", v3 + "5  0", 5, 0},
      {"RINEX 3 event with a satellite count of 12", v3 + "5 12      ", 5, 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Arbitrary marks: the parser must write flag and count here yet leave the caller's instant as
    // it was.
    sattime_instant t{42, 43};
    int flag = -1, count = -1;
    EXPECT_EQ(SATTIME_NOEPOCH, parse(c.line, SATTIME_GPS, &t, &flag, &count));
    EXPECT_EQ(c.flag, flag);
    EXPECT_EQ(c.count, count);
    EXPECT_EQ(42, t.sec);
    EXPECT_EQ(43, t.asec);
  }
  EXPECT_GT(SATTIME_NOEPOCH, 0);
  EXPECT_STRNE("unknown status", sattime_strerror(SATTIME_NOEPOCH));
  // Flags 0, 1 and 6 need their epoch.
  sattime_instant t{};
  int flag = -1, count = -1;
  // The same blank dates with flags that do need an epoch are malformed text, not SATTIME_NOEPOCH,
  // and the flag must stay unwritten even though its column was readable.
  for (const std::string& line : {v2 + "0  3", v2 + "1  3", v3 + "6  1"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(SATTIME_EBADTEXT, parse(line, SATTIME_GPS, &t, &flag, &count));
    EXPECT_EQ(-1, flag);
  }
}

// Two kinds of failure are kept apart: SATTIME_EBADTEXT when the columns do not have the record's
// shape, SATTIME_EFIELD when they read as numbers but name no valid date or time.
TEST(RinexEpochParse, MalformedLines) {
  struct Case {
    const char* what;
    std::string line;
    int want;
  };
  const std::string v2 = " 17  1  1  0  0  0.0000000  0  3";
  const std::string v3 = "> 2017 01 01 00 00  0.0000000  0 12";
  // Some rows would give a plausible wrong answer if let through. RINEX 3 short by one ends in "0
  // 1", which would turn 12 satellites into 1. In the shifted row the flag column is blank and the
  // 0 falls into the count columns.
  const Case kCases[] = {
      {"empty", "", SATTIME_EBADTEXT},
      {"RINEX 2 short by one", v2.substr(0, 31), SATTIME_EBADTEXT},
      {"RINEX 3 short by one", v3.substr(0, 34), SATTIME_EBADTEXT},
      {"RINEX 3 without its count", v3.substr(0, 32), SATTIME_EBADTEXT},
      {"only the marker", ">", SATTIME_EBADTEXT},
      {"letter in the year", " 1O  1  1  0  0  0.0000000  0  3", SATTIME_EBADTEXT},
      {"letter in the month", "> 2017 0l 01 00 00  0.0000000  0 12", SATTIME_EBADTEXT},
      {"letter in the seconds", "> 2017 01 01 00 00  0.000000O  0 12", SATTIME_EBADTEXT},
      {"letter in the flag", "> 2017 01 01 00 00  0.0000000  x 12", SATTIME_EBADTEXT},
      {"letter in the count", "> 2017 01 01 00 00  0.0000000  0 1x", SATTIME_EBADTEXT},
      {"blank count", "> 2017 01 01 00 00  0.0000000  0   ", SATTIME_EBADTEXT},
      {"flag 7", "> 2017 01 01 00 00  0.0000000  7 12", SATTIME_EBADTEXT},
      {"no decimal point", "> 2017 01 01 00 00   00000000  0 12", SATTIME_EBADTEXT},
      {"sign in the day", "> 2017 01 -1 00 00  0.0000000  0 12", SATTIME_EBADTEXT},
      {"left-justified month", " 17 1   1  0  0  0.0000000  0  3", SATTIME_EBADTEXT},
      {"a blank field in a dated record", "> 2017    01 00 00  0.0000000  0 12", SATTIME_EBADTEXT},
      {"columns shifted by one", " 17  1  1  0  0  0.0000000   0  3", SATTIME_EBADTEXT},
      {"an observation line", "  23629347.915 7  23629347.158 7  24000000.000 7", SATTIME_EBADTEXT},
      {"a header line",
       "     2.11           OBSERVATION DATA    M (MIXED)           RINEX VERSION / TYPE",
       SATTIME_EBADTEXT},
      {"month 13", "> 2017 13 01 00 00  0.0000000  0 12", SATTIME_EFIELD},
      {"month 0", "> 2017 00 01 00 00  0.0000000  0 12", SATTIME_EFIELD},
      {"February 30", " 17  2 30  0  0  0.0000000  0  3", SATTIME_EFIELD},
      {"second 60 in GPS time", "> 2016 12 31 23 59 60.0000000  0 12", SATTIME_EFIELD},
      {"second 99", "> 2017 01 01 00 00 99.0000000  0 12", SATTIME_EFIELD},
      {"hour 24", " 17  1  1 24  0  0.0000000  0  3", SATTIME_EFIELD},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // On failure the outputs must keep these values, so a caller never sees a half-read record.
    sattime_instant t{42, 43};
    int flag = -1, count = -1;
    EXPECT_EQ(c.want, parse(c.line, SATTIME_GPS, &t, &flag, &count));
    EXPECT_EQ(42, t.sec);
    EXPECT_EQ(-1, flag);
    EXPECT_EQ(-1, count);
  }
  sattime_instant t{};
  int flag = 0, count = 0;
  // GLONASS: UTC's second 60 only inside an inserted second, and no UTC before 1972.
  EXPECT_EQ(SATTIME_EFIELD,
            parse("> 2017 12 31 23 59 60.0000000  0 12", SATTIME_GLONASS, &t, &flag, &count));
  EXPECT_EQ(SATTIME_ERANGE,
            parse("> 1971 12 31 23 59 59.0000000  0 12", SATTIME_GLONASS, &t, &flag, &count));
  // The date refused above is fine in GPS time, although it lies before the GPS epoch of 1980: the
  // 1972 limit comes from UTC, not from the reader of the columns.
  EXPECT_EQ(SATTIME_OK,
            parse("> 1971 12 31 23 59 59.0000000  0 12", SATTIME_GPS, &t, &flag, &count));
  // The line itself is valid here, so the scale alone must cause the refusal.
  for (int scale : {SATTIME_TAI, SATTIME_UTC, SATTIME_TT, 4, 10}) {
    EXPECT_EQ(SATTIME_EARG, parse(v3, scale, &t, &flag, &count)) << scale;
  }
  // One null output at a time, so each pointer's own check is exercised.
  EXPECT_EQ(SATTIME_ESIZE, parse(v3, SATTIME_GPS, nullptr, &flag, &count));
  EXPECT_EQ(SATTIME_ESIZE, parse(v3, SATTIME_GPS, &t, nullptr, &count));
  EXPECT_EQ(SATTIME_ESIZE, parse(v3, SATTIME_GPS, &t, &flag, nullptr));
  // The length claims a full RINEX 3 record, so the null pointer has to be noticed before any byte
  // is read.
  EXPECT_EQ(SATTIME_EBADTEXT,
            sattime_rinex_epoch_parse(nullptr, 35, SATTIME_GPS, &t, &flag, &count));
}

TEST(RinexEpochParse, ReadsOnlyItsBytes) {
  // The line's bytes past n are not read: a record cut through its count
  // fails even when the bytes after it would complete it.
  const char line[] = "> 2017 01 01 00 00  0.0000000  0 12";
  sattime_instant t{};
  int flag = 0, count = 0;
  // With n = 34 the count columns hold " 1" and the final 2 lies just outside, still in readable
  // memory. A parser that ignored n would return SATTIME_OK.
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_rinex_epoch_parse(line, 34, SATTIME_GPS, &t, &flag, &count));
  EXPECT_EQ(SATTIME_OK, sattime_rinex_epoch_parse(line, 35, SATTIME_GPS, &t, &flag, &count));
  // A record in a buffer of its exact length, with no terminating zero.
  std::string exact(" 17  1  1  0  0  0.0000000  0  3");
  // Exactly 32 bytes on the heap, so a memory checker such as AddressSanitizer can report a read
  // of even one byte beyond the record.
  char* heap = new char[exact.size()];
  std::memcpy(heap, exact.data(), exact.size());
  EXPECT_EQ(SATTIME_OK,
            sattime_rinex_epoch_parse(heap, exact.size(), SATTIME_GPS, &t, &flag, &count));
  delete[] heap;
  // A carriage return and newline after the count are what follows it.
  EXPECT_EQ(SATTIME_OK, parse(exact + "\r\n", SATTIME_GPS, &t, &flag, &count));
}

// Every row is written, compared character by character, read back through the parser, then
// written again at the two buffer sizes around the exact fit.
TEST(RinexEpochFormat, ColumnExact) {
  struct Case {
    const char* what;
    int version;
    const char* epoch;  // UTC
    int scale, flag, count;
    const char* want;
  };
  // Fraction digits are cut, not rounded: .123456789 gives .1234567, where rounding would give
  // .1234568. A count of 999 fills its three columns and so touches the flag, as "1999". The 2079
  // row goes from 23:59:00Z to second 18, the GPS-UTC offset in force since 2017 carried forward.
  const Case kCases[] = {
      {"RINEX 2 reference line", 2, "2016-12-31T23:59:43Z", SATTIME_GPS, 0, 3,
       " 17  1  1  0  0  0.0000000  0  3"},
      {"RINEX 3 reference line", 3, "2016-12-31T23:59:43Z", SATTIME_GPS, 0, 12,
       "> 2017 01 01 00 00  0.0000000  0 12"},
      {"RINEX 4 as RINEX 3", 4, "2016-12-31T23:59:43Z", SATTIME_GPS, 0, 12,
       "> 2017 01 01 00 00  0.0000000  0 12"},
      {"seven decimals truncated", 3, "2020-06-30T12:34:56.123456789Z", SATTIME_GLONASS, 1, 999,
       "> 2020 06 30 12 34 56.1234567  1999"},
      {"GLONASS inserted second", 2, "2016-12-31T23:59:60.25Z", SATTIME_GLONASS, 6, 0,
       " 16 12 31 23 59 60.2500000  6  0"},
      {"BeiDou", 3, "2016-12-31T23:59:56Z", SATTIME_BDT, 0, 7,
       "> 2016 12 31 23 59 59.0000000  0  7"},
      {"year 1980", 2, "1980-01-06T00:00:00Z", SATTIME_GPS, 0, 1,
       " 80  1  6  0  0  0.0000000  0  1"},
      {"year 2079", 2, "2079-12-31T23:59:00Z", SATTIME_QZSST, 0, 1,
       " 79 12 31 23 59 18.0000000  0  1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_instant t = utc(c.epoch);
    char buf[64];
    ASSERT_EQ(SATTIME_OK,
              sattime_rinex_epoch_format(c.version, t, c.scale, c.flag, c.count, buf, sizeof buf));
    EXPECT_STREQ(c.want, buf);
    // Flag and count take the last four columns, after 28 in RINEX 2 and 31 in RINEX 3.
    EXPECT_EQ(c.version == 2 ? 32u : 35u, std::strlen(buf));
    // Read back: the instant at or before t, to the 100 ns.
    sattime_instant back{};
    int flag = -1, count = -1;
    ASSERT_EQ(SATTIME_OK, parse(buf, c.scale, &back, &flag, &count));
    EXPECT_EQ(t.sec, back.sec);
    // 100 ns is 100000000000 attoseconds. For .123456789 the remainder 89000000000 is dropped,
    // leaving 123456700000000000. Cutting never carries, which is why the seconds above can be
    // compared unchanged.
    EXPECT_EQ(t.asec - t.asec % 100000000000, back.asec);
    EXPECT_EQ(c.flag, flag);
    EXPECT_EQ(c.count, count);
    // One byte short: SATTIME_ESIZE and no partial text.
    const size_t len = std::strlen(c.want);
    // Overwrites the good text and its terminating zero, so the empty string expected below can
    // only come from the failing call.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(SATTIME_ESIZE,
              sattime_rinex_epoch_format(c.version, t, c.scale, c.flag, c.count, buf, len));
    EXPECT_STREQ("", buf);
    // The smallest size that works: the text plus its terminating zero.
    EXPECT_EQ(SATTIME_OK,
              sattime_rinex_epoch_format(c.version, t, c.scale, c.flag, c.count, buf, len + 1));
  }
}

TEST(RinexEpochFormat, Errors) {
  const sattime_instant t = utc("2017-01-01T00:00:00Z");
  char buf[64] = "x";
  struct Case {
    const char* what;
    int version;
    sattime_instant t;
    int scale, flag, count;
    int want;
  };
  // Years 2080 and 1979 are refused in RINEX 2 because their two digits would read back as 1980
  // and 2079. Taking 2000000000 s from 2017 lands in 1953, before UTC's 1972 start.
  const Case kCases[] = {
      {"version 1", 1, t, SATTIME_GPS, 0, 0, SATTIME_EARG},
      {"version 5", 5, t, SATTIME_GPS, 0, 0, SATTIME_EARG},
      {"flag 7", 3, t, SATTIME_GPS, 7, 0, SATTIME_EARG},
      {"flag -1", 3, t, SATTIME_GPS, -1, 0, SATTIME_EARG},
      {"count 1000", 3, t, SATTIME_GPS, 0, 1000, SATTIME_EARG},
      {"count -1", 3, t, SATTIME_GPS, 0, -1, SATTIME_EARG},
      {"UTC is no file system", 3, t, SATTIME_UTC, 0, 0, SATTIME_EARG},
      {"TAI is no file system", 3, t, SATTIME_TAI, 0, 0, SATTIME_EARG},
      {"bad attoseconds", 3, {t.sec, kAtto}, SATTIME_GPS, 0, 0, SATTIME_EARG},
      {"two-digit year 2080", 2, utc("2080-01-01T00:00:00Z"), SATTIME_GPS, 0, 0, SATTIME_ERANGE},
      {"two-digit year 1979", 2, utc("1979-12-31T00:00:00Z"), SATTIME_GPS, 0, 0, SATTIME_ERANGE},
      {"GLONASS before 1972", 3, {t.sec - 2000000000, 0}, SATTIME_GLONASS, 0, 0, SATTIME_ERANGE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Refilled for each row, so that the empty string is shown to be written by this call and not
    // left by the row before.
    std::strcpy(buf, "x");
    EXPECT_EQ(c.want, sattime_rinex_epoch_format(c.version, c.t, c.scale, c.flag, c.count, buf,
                                                 sizeof buf));
    EXPECT_STREQ("", buf);
  }
  // A null buffer counts as too small, whatever size is claimed for it.
  EXPECT_EQ(SATTIME_ESIZE, sattime_rinex_epoch_format(3, t, SATTIME_GPS, 0, 0, nullptr, 64));
}

}  // namespace
