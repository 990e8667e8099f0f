// The leap-second table: the record reader against glibc's fscanf, the bundled
// file against tzdata and ERFA, and every data scenario of the loader, each in
// a child process of its own (the table loads once per process, and this
// process never loads it).
#include <erfa.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "glibc_time.hpp"
#include "leap.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"
#include "tzdata_leaps.hpp"

using sattime::detail::kLeapSlots;
using sattime::detail::LeapTable;
using sattime::detail::parse_leap_records;
using sattime::test::ChildResult;
using sattime::test::expect_passes_in_child;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::TempTree;

namespace {

using sattime::test::timegm_of;

// Unix seconds at 1993-01-01T00:00:00, where TAI93 counts from zero: 8401 days after 1970-01-01
// times 86400. Adding it to a TAI93-style day count turns that count into Unix seconds.
constexpr double kUnix1993 = 725846400.0;

// Gives the whole file as bytes. A file that does not open yields an empty string and no error, so
// a wrong path shows up in the caller's own checks, such as an unexpected record count.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The loading algorithm as written, on glibc's own fgetc and fscanf.
struct Reference {
  int status = SATTIME_OK;
  LeapTable table{};
};
// Skips the first line, then lets fscanf take one record at a time until a conversion fails or the
// table is full. The unit tests compare parse_leap_records with this result bit by bit, so the
// arithmetic and its order here are part of the expectation.
Reference reference_parse(const std::string& text) {
  Reference r;
  // An empty text keeps the default result, status OK and count 0. It has to return before
  // fmemopen, which may refuse a buffer of length zero.
  if (text.empty()) return r;
  // fmemopen takes a non-const buffer, hence the cast; a stream opened with "r" does not write to
  // it.
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (f == nullptr) {
    ADD_FAILURE() << "fmemopen failed";
    return r;
  }
  int c;
  // Drops the first line whatever it holds, its newline included. A text without a newline is used
  // up here, so the fscanf loop below finds nothing and the count stays 0.
  while ((c = std::fgetc(f)) != EOF && c != '\n') {
  }
  int year = 0;
  float jd = 0.0f;
  int i = 0;
  // White space in the format matches any run of blanks and newlines, so a record may span lines.
  // Starred conversions are not counted, so a result of 2 means that year and date were both read.
  // The last conversion eats the rest of the line; when there is none it fails, but the result is
  // already 2.
  while (std::fscanf(f, " %d %*s %*d =JD %f%*[^\n]", &year, &jd) == 2) {
    // Dropped records take no slot, so they do not shift the index that is added to the TAI93
    // values below.
    if (year <= 1992) continue;
    // Checked before the write, and only for records after 1992: with 31 stored, the next one sets
    // SATTIME_EFULL. The 31 already read stay in the table, and the count below still covers them.
    if (i == kLeapSlots - 1) {
      r.status = SATTIME_EFULL;
      break;
    }
    // The date is read as a float, whose step at this size is 0.25 day, so half-day dates are
    // exact. For 2449169.5 the difference is 181 days, which gives 15638400 s; any other text
    // takes the float's rounding along.
    const double s = (static_cast<double>(jd) - 2448988.5) * 86400.0;
    // The index stands for the leap seconds already inserted, which TAI93 has counted too. The
    // second record, 546 days after the start of 1993, gives 546 * 86400 + 1 = 47174401, the
    // inserted second itself.
    r.table.tai93[i] = i + s;
    r.table.unix_secs[i] = s + 725846400.0;
    ++i;
  }
  r.table.count = i;
  std::fclose(f);
  return r;
}

// parse_leap_records on an exact-size heap copy, so that a read past the end
// is a sanitizer report.
int parse_exact(const std::string& text, LeapTable* table) {
  // No terminator is added, so reading even one byte too many leaves the allocation. The single
  // spare byte is for the empty text, whose length is still passed as 0.
  std::unique_ptr<char[]> copy(new char[text.size() + (text.empty() ? 1 : 0)]);
  std::memcpy(copy.get(), text.data(), text.size());
  return parse_leap_records(copy.get(), text.size(), table);
}

// Compares the representation because == would not do: it calls two NaNs different and takes -0
// for +0, and the random dates below include "nan" and "-0".
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares status, count and then both columns slot by slot. The count is an ASSERT because the
// loop would otherwise compare slots that one side did not fill; it leaves this helper only, and
// the caller goes on.
void expect_same_table(const Reference& want, int status, const LeapTable& got) {
  EXPECT_EQ(want.status, status);
  ASSERT_EQ(want.table.count, got.count);
  for (int32_t i = 0; i < got.count; ++i) {
    EXPECT_TRUE(same_bits(want.table.unix_secs[i], got.unix_secs[i]))
        << "slot " << i << ": " << want.table.unix_secs[i] << " vs " << got.unix_secs[i];
    EXPECT_TRUE(same_bits(want.table.tai93[i], got.tai93[i]))
        << "slot " << i << ": " << want.table.tai93[i] << " vs " << got.tai93[i];
  }
}

// Published record lines (tai-utc.dat layout).
const std::string k1993Jan = " 1993 JAN  1 =JD 2448988.5  TAI-UTC=  27.0       S\n";
// Day 181 after 1993-01-01, so 15638400 s in TAI93 when it is the first record after 1992.
const std::string k1993Jul = " 1993 JUL  1 =JD 2449169.5  TAI-UTC=  28.0       S\n";
const std::string k1994Jul = " 1994 JUL  1 =JD 2449534.5  TAI-UTC=  29.0       S\n";
// Its year is what gets it dropped: a table built from it alone is loaded but has count 0.
const std::string k1992Jul = " 1992 JUL  1 =JD 2448804.5  TAI-UTC=  27.0       S\n";
// Stands in front of the records in most texts, since the reader throws the first line away
// unseen.
const std::string kHeader = "Leap seconds after 1992, one a line\n";
// Unix seconds and TAI93 seconds (first and second slot) of the two records.
constexpr double kUnix1993Jul = 741484800.0, kTai1993Jul = 15638400.0;
// The TAI93 value includes one second for the July 1993 record before it. Where the 1994 record is
// the only one in a file, its entry is one lower, which is why some probes below use kTai1994Jul -
// 1.
constexpr double kUnix1994Jul = 773020800.0, kTai1994Jul = 47174401.0;

// n records after 1992, a year apart from 1993-07-01 on.
std::string records_after_1992(int n) {
  // The dates advance by a flat 365 days while the year goes up by one, so after a leap year the
  // date is no longer July 1. That does no harm here: the reading uses the year only for the 1992
  // cut and takes the time from the Julian date.
  std::string s;
  for (int i = 0; i < n; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, " %d JUL  1 =JD %.1f  TAI-UTC=  %d.0       S\n", 1993 + i,
                  2449169.5 + 365.0 * i, 28 + i);
    s += line;
  }
  return s;
}

// ---- The record reader --------------------------------------------------

struct ParseCase {
  const char* what;
  std::string text;
  int status;
  // Empty means that no values are spelled out; the case then rests on the comparison with
  // reference_parse alone, which still checks the count.
  std::vector<double> unix_secs;
};

// Checks each text twice: against the fscanf reference and, where the case lists them, against
// literal times. The literals guard against an error that both readers might share.
TEST(ParseLeapRecords, Table) {
  // The cut at 26 characters ends a record right after its Julian date, so the file ends without
  // the rest of the line and without a newline. The year 4294969289 is 2^32 + 1993: it fits a
  // 64-bit long and becomes 1993 when stored in an int.
  const std::vector<ParseCase> cases = {
      {"empty data", "", SATTIME_OK, {}},
      {"one line without a newline is the skipped first line",
       k1993Jul.substr(0, 40),
       SATTIME_OK,
       {}},
      {"the first line is skipped even when it is a record",
       k1993Jul + k1994Jul,
       SATTIME_OK,
       {kUnix1994Jul}},
      {"records of 1992 and before are dropped",
       kHeader + k1992Jul + k1993Jul,
       SATTIME_OK,
       {kUnix1993Jul}},
      {"blank lines between records",
       kHeader + "\n\n \t\r\n" + k1993Jul + "\n\n" + k1994Jul,
       SATTIME_OK,
       {kUnix1993Jul, kUnix1994Jul}},
      {"a record spread over three lines",
       kHeader + " 1993 JUL\n  1 =JD\n 2449169.5  TAI-UTC=  28.0 S\n" + k1994Jul,
       SATTIME_OK,
       {kUnix1993Jul, kUnix1994Jul}},
      {"=JD glued to the day", kHeader + "1993 JUL 1=JD 2449169.5\n", SATTIME_OK, {kUnix1993Jul}},
      {"no newline after the last record",
       kHeader + k1993Jul + k1994Jul.substr(0, 26),
       SATTIME_OK,
       {kUnix1993Jul, kUnix1994Jul}},
      {"a record without its date ends the reading",
       kHeader + k1993Jul + " 1994 JUL  1 =JD\n" + k1994Jul,
       SATTIME_OK,
       // the float is read from the next line's year, then "JUL" is no year
       {kUnix1993Jul, (1994.0 - 2448988.5) * 86400.0 + kUnix1993}},
      {"a word where the year belongs ends the reading",
       kHeader + k1993Jul + "END\n" + k1994Jul,
       SATTIME_OK,
       {kUnix1993Jul}},
      {"a year past the long range saturates to -1 and is dropped",
       kHeader + "99999999999999999999 JUL 1 =JD 2449169.5\n" + k1994Jul,
       SATTIME_OK,
       {kUnix1994Jul}},
      {"a year 2^32 + 1993 narrows to 1993",
       kHeader + "4294969289 JUL 1 =JD 2449169.5\n",
       SATTIME_OK,
       {kUnix1993Jul}},
      {"31 records after 1992 fit", kHeader + records_after_1992(31), SATTIME_OK, {}},
      {"a 32nd record after 1992 fills the table",
       kHeader + records_after_1992(32),
       SATTIME_EFULL,
       {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    LeapTable table{};
    const int status = parse_exact(c.text, &table);
    EXPECT_EQ(c.status, status);
    // Rereads the same text through glibc, so a difference in status, count or any stored bit is
    // reported under the case's name.
    expect_same_table(reference_parse(c.text), status, table);
    if (!c.unix_secs.empty()) {
      // Stops before the loop if the sizes differ, so that no slot beyond the table's count is
      // compared.
      ASSERT_EQ(static_cast<int32_t>(c.unix_secs.size()), table.count);
      for (size_t i = 0; i < c.unix_secs.size(); ++i) EXPECT_EQ(c.unix_secs[i], table.unix_secs[i]);
    }
  }
}

// Pins the stored numbers themselves, first for three known records and then for the bundled file.
TEST(ParseLeapRecords, SlotValues) {
  LeapTable table{};
  ASSERT_EQ(SATTIME_OK, parse_exact(kHeader + k1993Jan + k1993Jul + k1994Jul, &table));
  ASSERT_EQ(3, table.count);
  EXPECT_EQ(0.0, table.tai93[0]);  // dated 1993-01-01: a real entry, not an empty slot
  EXPECT_EQ(kUnix1993, table.unix_secs[0]);
  // With the January 1993 record in slot 0, the July records move to slots 1 and 2, and each TAI93
  // value is one second higher than in a table that starts in July.
  EXPECT_EQ(kTai1993Jul + 1.0, table.tai93[1]);
  EXPECT_EQ(kTai1994Jul + 1.0, table.tai93[2]);

  // Parses into the table used just above: a count of 10, not 13, shows that the reader starts
  // over and does not append.
  ASSERT_EQ(SATTIME_OK, parse_exact(read_file(SATTIME_DATA_DIR "/common/tai-utc.dat"), &table));
  ASSERT_EQ(10, table.count);
  EXPECT_EQ(kTai1993Jul, table.tai93[0]);
  EXPECT_EQ(kTai1994Jul, table.tai93[1]);  // 546 days of seconds plus one earlier leap second
  // The tenth step after 1992, 2017-01-01T00:00:00 in Unix seconds.
  EXPECT_EQ(1483228800.0, table.unix_secs[9]);
}

// Random record texts in the shapes a leap-second file takes and the ways it
// goes wrong, read by both readers.
class TextMaker {
 public:
  // A fixed seed makes the same build produce the same texts on each run, so the text number in a
  // failure's trace can be found again.
  explicit TextMaker(uint32_t seed) : rng_(seed) {}

  // One text in twelve is pure noise. The others are a run of records, with the usual first line
  // three times in four, and a third of them are cut short at a random byte.
  std::string text() {
    if (pick(12) == 0) return noise(pick(200));
    std::string s = pick(4) == 0 ? "" : kHeader;
    // One time in six it writes 28 to 35 records, which straddles the limit of 31 and reaches the
    // full-table stop; otherwise 0 to 7 keep the texts short.
    const int records = pick(6) == 0 ? 28 + pick(8) : pick(8);
    for (int i = 0; i < records; ++i) s += record();
    // The new size is at most one less than the old, so at least one byte goes and the text can
    // end inside a number or a mark.
    if (pick(3) == 0 && !s.empty()) s.resize(pick(static_cast<int>(s.size())));
    return s;
  }

 private:
  // Draws from 0 to n - 1. For n of zero or less it returns 0 without touching the generator,
  // since the distribution requires its lower bound not to exceed its upper one.
  int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <size_t N>
  const char* one_of(const char* const (&items)[N]) {
    // Taking the array by reference lets the compiler supply its length, so adding an entry to a
    // list needs no change elsewhere.
    return items[pick(N)];
  }

  // Joins zero to three pieces, and one of the pieces is itself empty, so two fields can end up
  // glued together.
  std::string space() {
    // Between them the pieces hold all six characters that C counts as white space: blank, tab,
    // newline, carriage return, vertical tab and form feed.
    static const char* const kSpaces[] = {" ",    " ",  "  ", "\t",    "\n",
                                          "\r\n", "\v", "\f", "\n\n ", ""};
    std::string s;
    for (int i = pick(3) + (pick(4) == 0 ? 0 : 1); i > 0; --i) s += one_of(kSpaces);
    return s;
  }

  // Bytes run from 0 to 255, zero bytes and newlines included, so the reader cannot lean on a
  // terminator or on plain ASCII.
  std::string noise(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(pick(256));
    return s;
  }

  // Two years in three are ordinary, 1985 to 2034, on both sides of the 1992 cut; the rest come
  // from the list of odd spellings.
  std::string year() {
    // The big numbers test how a long is saturated and then narrowed to int. 4294969289 is 2^32 +
    // 1993 and -4294965303 is -2^32 + 1993, and both become 1993; 18446744073709553609 is 2^64 +
    // 1993, beyond a long, and so saturates. The last entries are no numbers at all and must end
    // the reading.
    static const char* const kOdd[] = {"1972",
                                       "1992",
                                       "1993",
                                       "+2001",
                                       "-5",
                                       "00002001",
                                       "99999999999999999999",
                                       "4294969289",
                                       "2147483648",
                                       "-2147483649",
                                       "-9223372036854775808",
                                       "9223372036854775808",
                                       "-9223372036854775809",
                                       "-99999999999999999999",
                                       "-4294965303",
                                       "18446744073709553609",
                                       "x",
                                       "",
                                       "+",
                                       "-"};
    if (pick(3) != 0) return std::to_string(1985 + pick(50));
    return one_of(kOdd);
  }

  // A quarter of the dates sit near a rounding midpoint, half are plausible dates in varied print
  // formats, and a quarter come from the list of odd spellings.
  std::string julian_date() {
    // Whole and cut-off spellings of infinity and NaN, numbers that break off in the exponent or
    // after a hex prefix, and rounding edges. 16777217 is 2^24 + 1, a tie that rounds down to
    // 16777216, while the same number with a distant final 1 must round up to 16777218. 7.1e-46 is
    // just over half the smallest float and rounds up to it; 1e-46 rounds to zero.
    static const char* const kOdd[] = {
        "inf",
        "-INFINITY",
        "Infinit",
        "nan",
        "NaN(12)",
        "na",
        ".5",
        ".",
        "-",
        "+.",
        "1e",
        "1e+",
        "1e-5x",
        "2.4491695e6",
        "2449169.5e",
        "0x",
        "0x.",
        "-0x.",
        "0xp1",
        "0x1p",
        "00x1",
        "0x12B5E0Cp-3",
        "0X1.2ABP+21",
        "0.000000000000000000000000000000000000000000000000001e51",
        "1"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000000e-160",
        "16777217",
        "16777217.0000000000000000000000000000000000000000000000000000000000000001",
        "3.4028235677973366e38",
        "3.5e38",
        "1e-46",
        "7.1e-46",
        "-0",
        "1e99999999999999999999",
        "2449169.5.5",
        "2449169,5",
        "1.5.5",
        "1e5.5",
        "12.25.75",
        "0x1.8.8",
        "0x1p3.5"};
    if (pick(4) == 0) return near_float_midpoint();
    if (pick(3) != 0) {
      char buf[40];
      // Half-day steps from 2443988.5 to 2463988.0, which spread the dates to both sides of 1993.
      const double jd = 2448988.5 + 0.5 * pick(40000) - 5000.0;
      // The formats lose different amounts: "%g" keeps six digits, so 2449169.5 is written
      // 2.44917e+06, and "%.0f" drops the half day. "%a" writes hexadecimal floating point.
      static const char* const kFormats[] = {"%.1f", "%.3f", "%g", "%e", "%a", "%.0f"};
      std::snprintf(buf, sizeof buf, one_of(kFormats), jd);
      return buf;
    }
    return one_of(kOdd);
  }

  // A decimal text at or next to the midpoint of two neighbouring floats,
  // where the digits far after the point decide the rounding.
  std::string near_float_midpoint() {
    // An integer below 2^24 fits a float's significand exactly, and the power of two, from -40 to
    // 19, only moves it, so f carries no rounding of its own.
    const float f = std::ldexp(static_cast<float>(pick(1 << 24)), pick(60) - 40);
    // Computed in double, which has the bits to spare to hold the midpoint of two neighbouring
    // floats exactly.
    const double mid = (static_cast<double>(f) + std::nextafter(f, __builtin_inff())) / 2.0;
    char buf[200];
    // Fewer decimals round the printed text off the midpoint, to one side or the other. The
    // largest value has 13 digits before the point, so 60 decimals and a tail-free end fit the 200
    // bytes.
    std::snprintf(buf, sizeof buf, "%.*f", pick(3) == 0 ? pick(60) : 60, mid);
    // A run of zeros closed by a 1 lifts the text just above where it stood, so a reader that
    // drops late digits rounds the wrong way.
    static const char* const kTails[] = {"", "0000000000000000000000000001", "1", "e0", "e-1"};
    return buf + std::string(one_of(kTails));
  }

  // Puts the fields in the order the format expects, each drawn at random, so many records are
  // nearly right and fail at a single field.
  std::string record() {
    // The month is skipped as any run of non-blank bytes, so odd words still pass. An empty one
    // shifts the fields: the day is taken as the word, and the reading ends where the day number
    // is looked for.
    static const char* const kMonths[] = {"JUL",  "JAN", "Feb", "", "1", "=JD", "\xc3\xa9t\xc3\xa9",
                                          "A\x01"};
    static const char* const kDays[] = {"1", "01", "+1", "-3", "", "x", "99999999999999999999",
                                        "1x"};
    static const char* const kMarks[] = {"=JD", "=JD", "=JD", "=JD", "= JD",
                                         "=jd", "=J",  "",    "==JD"};
    static const char* const kTails[] = {
        "", "  TAI-UTC=  28.0       S + (MJD - 41317.) X 0.0      S", "x", " rest", "\t#"};
    std::string s = space() + year() + space() + one_of(kMonths) + space() + one_of(kDays);
    // One time in three no space is drawn before the mark, as in "1=JD", which still has to read
    // as a day followed by the mark.
    s += (pick(3) == 0 ? "" : space()) + one_of(kMarks) + space() + julian_date();
    s += pick(8) == 0 ? noise(pick(6)) : one_of(kTails);
    // White space instead of a newline can leave the next record on the same line, where it is
    // swallowed as the tail of this one.
    return s + (pick(6) == 0 ? space() : "\n");
  }

  std::mt19937 rng_;
};

// Feeds 4000 generated texts to both readers and requires the same status, count and bits.
TEST(ParseLeapRecords, ReadsAsGlibcFscanf) {
  TextMaker maker(20240601);
  for (int i = 0; i < 4000; ++i) {
    const std::string text = maker.text();
    SCOPED_TRACE("text " + std::to_string(i) + ": [" + text + "]");
    LeapTable table{};
    const int status = parse_exact(text, &table);
    expect_same_table(reference_parse(text), status, table);
    // Stops at the first text that differs, so the output shows one trace and not thousands that
    // follow from the same cause.
    if (::testing::Test::HasFailure()) break;
  }
}

// ---- The bundled file against the published lists ------------------------

struct BundledStep {
  int year, month, day;
  // Together they give TAI-UTC on a day: tai_utc + (MJD - mjd_base) * rate. With a rate of zero
  // the offset is the constant tai_utc.
  double julian_date, tai_utc, mjd_base, rate;
};

// Reads the bundled file in full, all years and all columns in double precision, independently of
// the loader, which keeps only the dates after 1992 and reads them as floats.
std::vector<BundledStep> bundled_steps() {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::vector<BundledStep> steps;
  std::ifstream in(SATTIME_DATA_DIR "/common/tai-utc.dat");
  std::string line;
  std::getline(in, line);  // the first line, skipped by the loader, names the source
  while (std::getline(in, line)) {
    BundledStep s{};
    // Three letters and the terminator, which matches the width in "%3s".
    char month[4] = {};
    // Seven conversions are expected: year, month, day, date, offset, base and rate. The literal
    // parts are not counted, but a mismatch in one stops the scan and lowers the number.
    const int n =
        std::sscanf(line.c_str(), "%d %3s %d =JD %lf TAI-UTC= %lf S + (MJD - %lf) X %lf", &s.year,
                    month, &s.day, &s.julian_date, &s.tai_utc, &s.mjd_base, &s.rate);
    EXPECT_EQ(7, n) << line;
    // A month name outside the list leaves the number at 0, which the check below reports.
    for (int m = 0; m < 12; ++m) {
      if (std::strcmp(month, kMonths[m]) == 0) s.month = m + 1;
    }
    EXPECT_NE(0, s.month) << line;
    steps.push_back(s);
  }
  return steps;
}

// Checks each row in three ways: its calendar date against its Julian date, its offset against
// ERFA's, and that ERFA's offset on the day before is a different one.
TEST(BundledFile, EveryStepMatchesErfa) {
  const std::vector<BundledStep> steps = bundled_steps();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(1961, steps.front().year);
  for (const BundledStep& s : steps) {
    SCOPED_TRACE(std::to_string(s.year) + "-" + std::to_string(s.month) + "-" +
                 std::to_string(s.day));
    // 2440587.5 is the Julian date of 1970-01-01. Whole days convert without rounding, so an exact
    // comparison is right.
    EXPECT_EQ(timegm_of(s.year, s.month, s.day), (s.julian_date - 2440587.5) * 86400.0);
    double erfa = 0.0;
    ASSERT_EQ(0, eraDat(s.year, s.month, s.day, 0.0, &erfa));
    // The Modified Julian Date is the Julian date less 2400000.5; for 2441317.5 that is 41317.
    const double mjd = s.julian_date - 2400000.5;
    // The drift term is a product of decimal fractions, so the result can differ in the last bits
    // and is compared to within a nanosecond.
    EXPECT_NEAR(erfa, s.tai_utc + (mjd - s.mjd_base) * s.rate, 1e-9);
    // The day before a step still has the earlier offset.
    double before = 0.0;
    // Goes through Unix seconds and gmtime_r, which carries the step back over month and year
    // ends: 1 January becomes 31 December of the year before.
    const std::time_t eve = static_cast<std::time_t>(timegm_of(s.year, s.month, s.day)) - 86400;
    std::tm tm{};
    gmtime_r(&eve, &tm);
    eraDat(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0.0, &before);
    EXPECT_NE(erfa, before);
  }
}

// Compares the steps from 1972 on, when they became whole seconds, as a list: a step too many, too
// few or out of order fails as surely as a wrong value.
TEST(BundledFile, StepsFrom1972MatchTzdata) {
  std::vector<std::pair<double, double>> tzdata;  // Unix seconds, TAI-UTC
  for (const sattime::test::TzdataStep& s : sattime::test::tzdata_leap_steps()) {
    tzdata.emplace_back(static_cast<double>(s.unix_secs), s.tai_utc);
  }
  ASSERT_FALSE(tzdata.empty());
  std::vector<std::pair<double, double>> bundled;
  for (const BundledStep& s : bundled_steps()) {
    if (s.year >= 1972) bundled.emplace_back((s.julian_date - 2440587.5) * 86400.0, s.tai_utc);
  }
  EXPECT_EQ(tzdata, bundled);

  // And the loader's reading of the file holds exactly the steps after 1992.
  LeapTable table{};
  // Uses the reader under test, unlike bundled_steps above, so this ties its output to tzdata
  // directly.
  ASSERT_EQ(SATTIME_OK, parse_exact(read_file(SATTIME_DATA_DIR "/common/tai-utc.dat"), &table));
  std::vector<double> after_1992;
  for (const auto& [unix_secs, offset] : tzdata) {
    // Strictly later than the start of 1993, which matches a loader that drops records by year as
    // long as no step falls on 1993-01-01 itself.
    if (unix_secs > kUnix1993) after_1992.push_back(unix_secs);
  }
  EXPECT_EQ(after_1992, std::vector<double>(table.unix_secs, table.unix_secs + table.count));
}

// ---- The loader, one process per scenario --------------------------------

// A fatal stop: one message on standard output, nothing on standard error,
// exit status 1. "-E- <source>:<line> - " + text when located, else
// "-E- " + text.
void expect_stop(const std::function<void()>& call, const std::string& text, bool located) {
  // The call is expected to end its process, so it runs in a child whose exit status and two
  // output streams are then examined.
  const ChildResult r = run_in_child(call);
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("", r.err);
  if (!located) {
    EXPECT_EQ("-E- " + text, r.out);
    return;
  }
  const std::string tail = " - " + text;
  // Makes sure that something stands between the prefix and the tail; the substring arithmetic
  // below would wrap around on a shorter text.
  ASSERT_GT(r.out.size(), 4 + tail.size()) << r.out;
  EXPECT_EQ("-E- ", r.out.substr(0, 4)) << r.out;
  EXPECT_EQ(tail, r.out.substr(r.out.size() - tail.size())) << r.out;
  // For "-E- a.c:12 - text" this is "a.c:12". The checks that follow ask for a name before the
  // colon and only digits after it, without fixing which file or line stopped.
  const std::string where = r.out.substr(4, r.out.size() - 4 - tail.size());
  // Searches from the right, since a source path may contain a colon of its own.
  const size_t colon = where.rfind(':');
  ASSERT_NE(std::string::npos, colon) << r.out;
  EXPECT_GT(colon, 0u) << r.out;
  EXPECT_GT(where.size(), colon + 1) << r.out;
  EXPECT_EQ(std::string::npos, where.find_first_not_of("0123456789", colon + 1)) << r.out;
}

// A moment and the number of leap seconds after 1992 expected to be counted by then.
struct Probe {
  double at;
  int32_t want;
};

// One file tree and what a fresh process must report for it: the file chosen, the number of
// entries and the counts at chosen moments.
struct Scenario {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, content
  std::vector<std::string> dirs;                           // directories under the root
  std::string root_below;                                  // QXVARROOT below the tree's root
  const char* want_file;                                   // the file read, under QXVARROOT
  int32_t want_count;
  std::vector<Probe> unix_probes, tai93_probes;
};

TEST(LeapFile, Scenarios) {
  // Six directory names of 200 letters after "long" make 4 + 6 * 201 = 1210 bytes, past 1024 in
  // total, while each single name stays under the usual limit of 255.
  std::string long_dir = "long";
  for (int i = 0; i < 6; ++i) long_dir += "/" + std::string(200, static_cast<char>('a' + i));
  // In the out-of-order case the 1993 record stands behind the 1994 one, and its leap second is
  // not counted until the 1994 one is reached: 0 at July 1993, then 2 at July 1994. In the two
  // cases with a single 1994 record the TAI93 probes lie one second lower, as no earlier entry
  // adds its second.
  const std::vector<Scenario> scenarios = {
      {"the first line is skipped even when it is a record",
       {{"common/tai-utc.dat", k1993Jul + k1994Jul}},
       {},
       "",
       "/common/tai-utc.dat",
       1,
       {{kUnix1993Jul, 0}, {kUnix1994Jul - 1, 0}, {kUnix1994Jul, 1}},
       {{kTai1994Jul - 2, 0}, {kTai1994Jul - 1, 1}}},
      {"blank lines between records",
       {{"common/tai-utc.dat", kHeader + "\n\n \t\n" + k1993Jul + "\n\n\n" + k1994Jul + "\n"}},
       {},
       "",
       "/common/tai-utc.dat",
       2,
       {{kUnix1994Jul, 2}},
       {}},
      {"a record over three lines",
       {{"common/tai-utc.dat",
         kHeader + " 1993 JUL\n  1 =JD\n 2449169.5  TAI-UTC=  28.0 S\n" + k1994Jul}},
       {},
       "",
       "/common/tai-utc.dat",
       2,
       {{kUnix1993Jul - 1, 0}, {kUnix1993Jul, 1}, {kUnix1994Jul, 2}},
       {}},
      {"no trailing newline",
       {{"common/tai-utc.dat", kHeader + k1993Jul + k1994Jul.substr(0, 26)}},
       {},
       "",
       "/common/tai-utc.dat",
       2,
       {{kUnix1994Jul, 2}},
       {}},
      {"an empty file gives an empty table",
       {{"common/tai-utc.dat", ""}},
       {},
       "",
       "/common/tai-utc.dat",
       0,
       {{kUnix1994Jul, 0}, {1e300, 0}},
       {{1e300, 0}}},
      {"a file without a newline gives an empty table",
       {{"common/tai-utc.dat", k1993Jul.substr(0, 30)}},
       {},
       "",
       "/common/tai-utc.dat",
       0,
       {{kUnix1994Jul, 0}},
       {}},
      {"records of 1992 and before only: loaded and empty",
       {{"common/tai-utc.dat", kHeader + k1992Jul}},
       {},
       "",
       "/common/tai-utc.dat",
       0,
       {{kUnix1994Jul, 0}},
       {{kTai1994Jul, 0}}},
      {"only the third file present",
       {{"pelta/leapsec.dat", kHeader + k1993Jul}},
       {},
       "",
       "/pelta/leapsec.dat",
       1,
       {{kUnix1993Jul, 1}},
       {}},
      {"the second file comes before the third",
       {{"korvan/IETTime.dat", kHeader + k1993Jul},
        {"pelta/leapsec.dat", kHeader + k1993Jul + k1994Jul}},
       {},
       "",
       "/korvan/IETTime.dat",
       1,
       {{kUnix1994Jul, 1}},
       {}},
      {"a directory at the first path is passed over",
       {{"korvan/IETTime.dat", kHeader + k1993Jul}},
       {"common/tai-utc.dat"},
       "",
       "/korvan/IETTime.dat",
       1,
       {{kUnix1993Jul, 1}},
       {}},
      {"a record dated 1993-01-01 is counted like any other",
       {{"common/tai-utc.dat", kHeader + k1993Jan + k1993Jul}},
       {},
       "",
       "/common/tai-utc.dat",
       2,
       {{kUnix1993 - 1, 0}, {kUnix1993, 1}, {kUnix1993Jul - 1, 1}, {kUnix1993Jul, 2}},
       {{-1.0, 0}, {0.0, 1}, {kTai1993Jul, 1}, {kTai1993Jul + 1, 2}}},
      {"entries out of order count as the file lists them",
       {{"common/tai-utc.dat", kHeader + k1994Jul + k1993Jul}},
       {},
       "",
       "/common/tai-utc.dat",
       2,
       {{kUnix1993Jul, 0}, {kUnix1994Jul - 1, 0}, {kUnix1994Jul, 2}},
       {}},
      {"31 records after 1992 fill every slot",
       {{"common/tai-utc.dat", kHeader + records_after_1992(31)}},
       {},
       "",
       "/common/tai-utc.dat",
       31,
       {{kUnix1993Jul - 1, 0}, {kUnix1993Jul, 1}, {1e300, 31}, {__builtin_inf(), 31}},
       {{1e300, 31}}},
      {"a root longer than 1024 bytes is used whole",
       {{long_dir + "/common/tai-utc.dat", kHeader + k1993Jul}},
       {},
       "/" + long_dir,
       "/common/tai-utc.dat",
       1,
       {{kUnix1993Jul, 1}},
       {}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    TempTree tree;
    ASSERT_FALSE(tree.root().empty());
    for (const auto& [path, content] : s.files) tree.write(path, content);
    for (const std::string& dir : s.dirs) tree.mkdir(dir);
    const std::string root = tree.root() + s.root_below;
    // Set before the child starts, so that the child inherits it; it is restored at the end of
    // this round.
    ScopedEnv env("QXVARROOT", root.c_str());
    expect_passes_in_child([&] {
      // The lookups come before the status call and nothing is initialised first, so the first
      // probe is what triggers the load.
      for (const Probe& p : s.unix_probes) {
        EXPECT_EQ(p.want, leapseconds_since_1993_unix(p.at)) << "Unix " << p.at;
      }
      for (const Probe& p : s.tai93_probes) {
        EXPECT_EQ(p.want, leapseconds_since_1993(p.at)) << "TAI93 " << p.at;
      }
      const char* path = nullptr;
      // Starts at -1, a value no table has, so a count left unwritten cannot pass for an empty
      // table.
      int32_t count = -1;
      EXPECT_EQ(SATTIME_OK, sattime_leapsecond_info(&path, &count, nullptr));
      EXPECT_EQ(s.want_count, count);
      EXPECT_EQ(root + s.want_file, path);
    });
  }
}

// Runs the lookups on the real bundled data, on both sides of the first, second and last steps.
TEST(LeapFile, BundledTree) {
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  expect_passes_in_child([] {
    struct Case {
      const char* what;
      double at;
      int32_t want;
    };
    // A count rises exactly at the step: 741484799 gives 0 and 741484800 gives 1. NaN is expected
    // to count all ten entries, as happens when a scan stops only on a comparison that a NaN can
    // never satisfy.
    const Case unix_cases[] = {
        {"1993-06-30 23:59:59", 741484799.0, 0},
        {"1993-07-01 00:00:00", 741484800.0, 1},
        {"before 1993", -1e9, 0},
        {"2016-12-31 23:59:59", 1483228799.0, 9},
        {"2017-01-01 00:00:00", 1483228800.0, 10},
        {"far future", 1e12, 10},
        {"NaN counts every entry", std::nan(""), 10},
    };
    for (const Case& c : unix_cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.want, leapseconds_since_1993_unix(c.at));
    }
    // On this scale the inserted second has a number of its own and already counts. The 1994 one
    // is 47174401, one more than 546 days of seconds, because the 1993 insertion lies before it.
    const Case tai93_cases[] = {
        {"second before the first insertion", 15638399.0, 0},
        {"the inserted second of 1993-06-30", 15638400.0, 1},
        {"the inserted second of 1994-06-30", 47174401.0, 2},
        {"the second before it", 47174400.0, 1},
    };
    for (const Case& c : tai93_cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.want, leapseconds_since_1993(c.at));
    }
    int32_t count = 0;
    double last = 0.0;
    EXPECT_EQ(SATTIME_OK, sattime_leapsecond_info(nullptr, &count, &last));
    EXPECT_EQ(10, count);
    EXPECT_EQ(1483228800.0, last);
  });
}

struct StopCase {
  const char* what;
  const char* call;  // "init", "tai93" or "unix"
};
// The three entry points that may load the table and stop the process; the tests below expect the
// same message from each of them.
constexpr StopCase kStopCalls[] = {
    {"init_leapsecond_arrays", "init"},
    {"leapseconds_since_1993", "tai93"},
    {"leapseconds_since_1993_unix", "unix"},
};
// Meant to run in a child, since a failed load ends the process. A name that matches none of the
// three does nothing, and expect_stop would then fail on the exit status.
void call_lookup(const char* call) {
  if (std::strcmp(call, "init") == 0) init_leapsecond_arrays();
  if (std::strcmp(call, "tai93") == 0) leapseconds_since_1993(0.0);
  if (std::strcmp(call, "unix") == 0) leapseconds_since_1993_unix(0.0);
}

// A leap file that opens but whose reading fails (EIO at offset 0): the
// process's own memory file, reached through a symbolic link.
void link_unreadable(const TempTree& tree, const std::string& rel) {
  // The parent directory has to exist before the link can be made. "/proc/self" is resolved when
  // the link is opened, so a child that opens it gets its own memory and not that of the process
  // which made the link.
  tree.mkdir(std::filesystem::path(rel).parent_path().string());
  std::filesystem::create_symlink("/proc/self/mem", std::filesystem::path(tree.root()) / rel);
}

// Goes through the ways a first load can fail, each with all three entry points, and checks the
// exact message.
TEST(LeapFile, FatalStops) {
  TempTree empty, full, full_third, unreadable;
  full.write("common/tai-utc.dat", kHeader + records_after_1992(32));
  // Only the third path exists here, so the message must name that file and not the first one
  // tried.
  full_third.write("pelta/leapsec.dat", kHeader + records_after_1992(40));
  link_unreadable(unreadable, "common/tai-utc.dat");
  for (const StopCase& c : kStopCalls) {
    SCOPED_TRACE(c.what);
    {
      // The one stop whose message carries no source position.
      ScopedEnv env("QXVARROOT", nullptr);
      expect_stop([&] { call_lookup(c.call); }, "QXVARROOT environment variable is not defined.\n",
                  false);
    }
    {
      // Three paths are tried, but the message names the first.
      ScopedEnv env("QXVARROOT", empty.root().c_str());
      expect_stop([&] { call_lookup(c.call); },
                  "leap second file (" + empty.root() + "/common/tai-utc.dat) not found.\n", true);
    }
    {
      // An empty value still counts as defined: the paths then begin at the file system's root.
      // The test relies on the machine having no such files there.
      ScopedEnv env("QXVARROOT", "");
      expect_stop([&] { call_lookup(c.call); },
                  "leap second file (/common/tai-utc.dat) not found.\n", true);
    }
    {
      ScopedEnv env("QXVARROOT", full.root().c_str());
      expect_stop([&] { call_lookup(c.call); },
                  "max leap seconds reached in " + full.root() + "/common/tai-utc.dat\n", true);
    }
    {
      ScopedEnv env("QXVARROOT", full_third.root().c_str());
      expect_stop([&] { call_lookup(c.call); },
                  "max leap seconds reached in " + full_third.root() + "/pelta/leapsec.dat\n",
                  true);
    }
    {
      // A read error must stop the process with its own message, and not pass for a short or empty
      // file.
      ScopedEnv env("QXVARROOT", unreadable.root().c_str());
      expect_stop(
          [&] { call_lookup(c.call); },
          "leap second file " + unreadable.root() + "/common/tai-utc.dat could not be read.\n",
          true);
    }
  }
}

// Walks a single process through one failure after another. Each call reports the failure of the
// moment, and the last succeeds, so a failed load is not remembered in place of a table.
TEST(LeapFile, NonFatalLoadReportsAndRetries) {
  TempTree tree;
  ScopedEnv env("QXVARROOT", nullptr);
  expect_passes_in_child([&] {
    EXPECT_EQ(SATTIME_ENOROOT, init_leapsecond_arrays_r());
    EXPECT_EQ(SATTIME_ENOROOT, sattime_leapsecond_info(nullptr, nullptr, nullptr));
    // Changes the child's environment only, so the parent and later tests are not affected.
    setenv("QXVARROOT", tree.root().c_str(), 1);
    EXPECT_EQ(SATTIME_ENOFILE, init_leapsecond_arrays_r());
    link_unreadable(tree, "common/tai-utc.dat");
    EXPECT_EQ(SATTIME_EREAD, init_leapsecond_arrays_r());  // never an empty table
    // The link has to go before the file is written, or the write would follow it to the child's
    // memory file.
    std::filesystem::remove(std::filesystem::path(tree.root()) / "common/tai-utc.dat");
    tree.write("common/tai-utc.dat", kHeader + records_after_1992(32));
    EXPECT_EQ(SATTIME_EFULL, init_leapsecond_arrays_r());
    tree.write("common/tai-utc.dat", kHeader + k1993Jul + k1994Jul);
    EXPECT_EQ(SATTIME_OK, init_leapsecond_arrays_r());
    // Loaded: nothing can stop the process for the table any more.
    unsetenv("QXVARROOT");
    // This is the form that ends the process on failure. With the variable unset, any new search
    // would stop the child here, so getting past it shows that the loaded table is used.
    init_leapsecond_arrays();
    EXPECT_EQ(SATTIME_OK, init_leapsecond_arrays_r());
    EXPECT_EQ(2, leapseconds_since_1993_unix(kUnix1994Jul));
    const char* path = nullptr;
    int32_t count = 0;
    double last = 0.0;
    EXPECT_EQ(SATTIME_OK, sattime_leapsecond_info(&path, &count, &last));
    EXPECT_EQ(tree.root() + "/common/tai-utc.dat", path);
    EXPECT_EQ(2, count);
    EXPECT_EQ(kUnix1994Jul, last);
  });
}

// Loads a table, then rewrites its file, deletes it and moves the root elsewhere; the answers must
// stay those of the first load.
TEST(LeapFile, ReadOncePerProcess) {
  struct Case {
    const char* what;
    std::string first, second;
    int32_t want, want_at_tai93_epoch;
  };
  // The last two tables could be mistaken for one not yet loaded: the first of them has count 0,
  // the other holds a TAI93 value of 0.0 in its first slot. Reading again would raise the count at
  // July 1994 to 2.
  const Case cases[] = {
      {"a loaded table", kHeader + k1993Jul, kHeader + k1993Jul + k1994Jul, 1, 0},
      {"a table with no entry after 1992", kHeader + k1992Jul, kHeader + k1993Jul + k1994Jul, 0, 0},
      {"a table whose only entry is dated 1993-01-01", kHeader + k1993Jan,
       kHeader + k1993Jul + k1994Jul, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.write("common/tai-utc.dat", c.first);
    ScopedEnv env("QXVARROOT", tree.root().c_str());
    expect_passes_in_child([&] {
      EXPECT_EQ(c.want, leapseconds_since_1993_unix(kUnix1994Jul));
      tree.write("common/tai-utc.dat", c.second);
      EXPECT_EQ(c.want, leapseconds_since_1993_unix(kUnix1994Jul));
      // Zero is 1993-01-01T00:00:00 on this scale, so only the table with an entry on that date
      // counts one.
      EXPECT_EQ(c.want_at_tai93_epoch, leapseconds_since_1993(0.0));
      std::filesystem::remove_all(tree.root() + "/common");
      setenv("QXVARROOT", "/nonexistent", 1);
      EXPECT_EQ(c.want, leapseconds_since_1993_unix(kUnix1994Jul));
    });
  }
}

// Lets the first load happen under contention: no thread may see a table half filled or answer
// before it is there.
TEST(LeapFile, EightThreadsMakeTheFirstLookupAtOnce) {
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  expect_passes_in_child([] {
    constexpr int kThreads = 8;
    // Unix instants one second either side of each leap second after 1992,
    // with the counts they must give.
    LeapTable table{};
    // Builds the expectations with the reader alone, which fills a local table. The process-wide
    // one is still unloaded when the threads start.
    ASSERT_EQ(SATTIME_OK, parse_exact(read_file(SATTIME_DATA_DIR "/common/tai-utc.dat"), &table));
    std::vector<Probe> unix_probes, tai93_probes;
    for (int32_t i = 0; i < table.count; ++i) {
      // Entry i takes effect at its own second, so one second earlier the count is i and at the
      // entry it is i + 1.
      unix_probes.push_back({table.unix_secs[i] - 1.0, i});
      unix_probes.push_back({table.unix_secs[i], i + 1});
      tai93_probes.push_back({table.tai93[i] - 1.0, i});
      tai93_probes.push_back({table.tai93[i], i + 1});
    }
    // Holds the threads until all eight have arrived, so that their first lookups fall as close
    // together as possible.
    std::latch start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (size_t k = 0; k < unix_probes.size(); ++k) {
          // Half the threads begin with the TAI93 lookup, half with the Unix one.
          const size_t j = (k + static_cast<size_t>(t)) % unix_probes.size();
          if (t % 2 == 0) {
            if (leapseconds_since_1993(tai93_probes[j].at) != tai93_probes[j].want) ++wrong;
            if (leapseconds_since_1993_unix(unix_probes[j].at) != unix_probes[j].want) ++wrong;
          } else {
            if (leapseconds_since_1993_unix(unix_probes[j].at) != unix_probes[j].want) ++wrong;
            if (leapseconds_since_1993(tai93_probes[j].at) != tai93_probes[j].want) ++wrong;
          }
        }
      });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(0, wrong.load());
  });
}

}  // namespace

// ---- Formats, status, reload ----------------------------------------------------

namespace {

const std::string kBundledTaiUtc = SATTIME_DATA_DIR "/common/tai-utc.dat";
// The same steps in the list format, which carries a hash over its data.
const std::string kBundledList = SATTIME_DATA_DIR "/common/leap-seconds.list";
const std::string kFixtures = SATTIME_SOURCE_DIR "/tests/data/";
const std::string kIers = kFixtures + "Leap_Second.dat";
const std::string kList2015 = kFixtures + "leap-seconds-2015.list";
const std::string kList2100 = kFixtures + "leap-seconds-2100.list";
// Start of the last step in the bundled data, 17167 days after 1970-01-01.
constexpr double kUnix2017 = 1483228800.0;
// The bundled tree's expiry, 2027-06-28.
constexpr double kUnixBundledExpiry = 1814140800.0;

// The bundled list with its last TAI-UTC value changed and its hash left.
std::string wrong_hash_list() {
  std::string s = read_file(kBundledList);
  // The first number is 2017-01-01 in NTP seconds, 2208988800 more than its Unix time. If the row
  // is not found the list stays as it is, and the tests that expect SATTIME_EHASH fail.
  const size_t at = s.find("3692217600      37");
  // Ten digits and six blanks put "37" at offsets 16 and 17, so this turns 37 into 38 and leaves
  // the length of the file alone.
  if (at != std::string::npos) s[at + 17] = '8';
  return s;
}

// The struct tag, hidden in C++ by the function of the same name.
using LeapStatus = struct sattime_leap_status;

// On failure it records the error and returns a zeroed status, so the caller's comparisons run on
// defined values.
LeapStatus status_or_fail() {
  LeapStatus st{};
  EXPECT_EQ(SATTIME_OK, sattime_leap_status(&st));
  return st;
}

// Stores a list under the name of the other format: the format must be told from the content and
// not from the path.
TEST(LeapData, ListAtTheClassicPathLoads) {
  TempTree tree;
  tree.write("common/tai-utc.dat", read_file(kBundledList));
  ScopedEnv env("QXVARROOT", tree.root().c_str());
  // A file named by this variable comes before the root, so it has to be unset for the search
  // under QXVARROOT to be what is tested.
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([&] {
    EXPECT_EQ(10, leapseconds_since_1993_unix(kUnix2017));
    EXPECT_EQ(9, leapseconds_since_1993_unix(kUnix2017 - 1));
    const LeapStatus st = status_or_fail();
    EXPECT_EQ(SATTIME_LEAP_LIST, st.format);
    // Counts from 1972-01-01, which set TAI-UTC to 10 s: 27 one-second steps after it give 37. The
    // older call below reports only the 10 after 1992.
    EXPECT_EQ(28, st.steps);
    EXPECT_EQ(37, st.tai_utc);
    EXPECT_EQ(kUnix2017, st.last_step_unix);
    EXPECT_EQ(kUnixBundledExpiry, st.expiry_unix);
    EXPECT_EQ(tree.root() + "/common/tai-utc.dat", st.path);
    int32_t count = 0;
    EXPECT_EQ(SATTIME_OK, sattime_leapsecond_info(nullptr, &count, nullptr));
    EXPECT_EQ(10, count);
  });
}

TEST(LeapData, StatusOfTheBundledTree) {
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([] {
    // Without a place to write to, the call must return an error and not touch memory.
    EXPECT_EQ(SATTIME_ESIZE, sattime_leap_status(nullptr));
    const LeapStatus st = status_or_fail();
    EXPECT_EQ(kBundledTaiUtc, st.path);
    EXPECT_EQ(SATTIME_LEAP_TAIUTC, st.format);
    EXPECT_EQ(28, st.steps);
    EXPECT_EQ(37, st.tai_utc);
    EXPECT_EQ(kUnix2017, st.last_step_unix);
    EXPECT_EQ(kUnixBundledExpiry, st.expiry_unix);
    // The expected flag is worked out from the clock, so the test holds before and after the
    // expiry date.
    EXPECT_EQ(static_cast<double>(std::time(nullptr)) > kUnixBundledExpiry ? 1 : 0, st.expired);
    EXPECT_EQ(0, st.stopped_line);
    EXPECT_EQ(0, st.irregular_step);
  });
}

// sattime_leap_step reads back every step of the table in use: those of
// tzdata's leap-seconds.list for the bundled tree, and of each fixture.
TEST(LeapData, StepsReadBackAsTzdataGivesThem) {
  std::vector<std::pair<double, int32_t>> tzdata;  // Unix seconds, TAI-UTC
  for (const sattime::test::TzdataStep& s : sattime::test::tzdata_leap_steps()) {
    tzdata.emplace_back(static_cast<double>(s.unix_secs), s.tai_utc);
  }
  ASSERT_FALSE(tzdata.empty());
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([&] {
    double unix_secs = -1.0;
    int32_t tai_utc = -1;
    EXPECT_EQ(SATTIME_ESIZE, sattime_leap_step(0, nullptr, &tai_utc));
    EXPECT_EQ(SATTIME_ESIZE, sattime_leap_step(0, &unix_secs, nullptr));
    const LeapStatus st = status_or_fail();
    std::vector<std::pair<double, int32_t>> steps;
    // Reads until the first status other than OK; the comparison of the sizes below shows that
    // this was the end of the table and not an early stop.
    for (size_t i = 0; sattime_leap_step(i, &unix_secs, &tai_utc) == SATTIME_OK; ++i) {
      steps.emplace_back(unix_secs, tai_utc);
    }
    EXPECT_EQ(tzdata, steps);
    EXPECT_EQ(static_cast<size_t>(st.steps), steps.size());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(st.last_step_unix, steps.back().first);
    EXPECT_EQ(st.tai_utc, steps.back().second);
    unix_secs = -1.0;
    tai_utc = -1;
    // The index equal to the number of steps is the first one out of range, and SIZE_MAX would
    // show an overflow in the index arithmetic.
    EXPECT_EQ(SATTIME_ERANGE, sattime_leap_step(steps.size(), &unix_secs, &tai_utc));
    EXPECT_EQ(SATTIME_ERANGE, sattime_leap_step(SIZE_MAX, &unix_secs, &tai_utc));
    // The values put in beforehand are still there, so a call that fails leaves both outputs
    // alone.
    EXPECT_EQ(-1.0, unix_secs);
    EXPECT_EQ(-1, tai_utc);
  });
}

// With no table to be had, the load status, and nothing written.
TEST(LeapData, StepsWithoutATable) {
  TempTree tree;
  ScopedEnv env("QXVARROOT", tree.root().c_str());
  // The named file does not exist and the root holds no file either, so neither way leads to a
  // table.
  ScopedEnv named("SATTIME_LEAP_FILE", (tree.root() + "/missing").c_str());
  expect_passes_in_child([] {
    double unix_secs = -1.0;
    int32_t tai_utc = -1;
    const int status = sattime_leap_step(0, &unix_secs, &tai_utc);
    EXPECT_NE(SATTIME_OK, status);
    // Asks the loader for its own status, so the test does not fix which error it is, only that
    // both calls agree.
    EXPECT_EQ(init_leapsecond_arrays_r(), status);
    EXPECT_EQ(-1.0, unix_secs);
    EXPECT_EQ(-1, tai_utc);
  });
}

TEST(LeapData, StatusOfEachFixture) {
  TempTree tree;
  // The bad row is the fourth line, after the first line and two records, which is the
  // stopped_line expected below.
  tree.write("garbled.dat", kHeader + k1993Jul + " 1994 JUL  1 =JD 2449534.5 TAI-UTC= 29.0\n" +
                                "1995 J\xff\n" + k1994Jul);
  struct Case {
    const char* what;
    std::string path;
    int format;
    int32_t steps, tai_utc;
    double expiry;  // NaN: none
    int expired;
    int32_t stopped, irregular;
  };
  // The expiry times are 2023-06-28, 2016-06-28 and 2100-01-01. The first two lie in the past and
  // the last far ahead, so the expired flags can be fixed numbers.
  const Case cases[] = {
      {"the IERS file", kIers, SATTIME_LEAP_IERS, 28, 37, 1687910400.0, 1, 0, 0},
      {"an expired list", kList2015, SATTIME_LEAP_LIST, 27, 36, 1467072000.0, 1, 0, 0},
      {"a list that has not expired", kList2100, SATTIME_LEAP_LIST, 28, 37, 4102444800.0, 0, 0, 0},
      {"a tai-utc.dat with a garbled line", tree.root() + "/garbled.dat", SATTIME_LEAP_TAIUTC, 3,
       29, std::nan(""), 0, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv named("SATTIME_LEAP_FILE", c.path.c_str());
    expect_passes_in_child([&] {
      const LeapStatus st = status_or_fail();
      EXPECT_EQ(c.path, st.path);
      EXPECT_EQ(c.format, st.format);
      EXPECT_EQ(c.steps, st.steps);
      EXPECT_EQ(c.tai_utc, st.tai_utc);
      // NaN is unequal to itself, so "no expiry" needs a test of its own.
      if (std::isnan(c.expiry)) {
        EXPECT_TRUE(std::isnan(st.expiry_unix));
      } else {
        EXPECT_EQ(c.expiry, st.expiry_unix);
      }
      EXPECT_EQ(c.expired, st.expired);
      EXPECT_EQ(c.stopped, st.stopped_line);
      EXPECT_EQ(c.irregular, st.irregular_step);
    });
  }
}

TEST(LeapData, NamedFileComesBeforeTheRoot) {
  struct Case {
    const char* what;
    const char* named;  // SATTIME_LEAP_FILE, nullptr: unset
    const char* root;   // QXVARROOT, nullptr: unset
    std::string want_path;
  };
  // Both files give 10 leap seconds in 2017, so the path in the status is what tells which one was
  // read.
  const Case cases[] = {
      {"named file over the root", kIers.c_str(), SATTIME_DATA_DIR, kIers},
      {"named file without a root", kIers.c_str(), nullptr, kIers},
      {"an empty name is no name", "", SATTIME_DATA_DIR, kBundledTaiUtc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv named("SATTIME_LEAP_FILE", c.named);
    ScopedEnv root("QXVARROOT", c.root);
    expect_passes_in_child([&] {
      EXPECT_EQ(10, leapseconds_since_1993_unix(kUnix2017));
      EXPECT_EQ(c.want_path, status_or_fail().path);
    });
  }
}

// A child that could hang on a FIFO ends itself instead of stalling the suite.
void hang_guard() { alarm(60); }

TEST(LeapData, RefusesWhatCannotBeALeapFile) {
  // One valid record, so a count of 1 in July 1993 shows that the expected file was really read.
  const std::string record = kHeader + k1993Jul;
  TempTree fifo, device, big, at_cap;
  // Opening a FIFO for reading waits for a writer by default, and here there is none; that is why
  // each child arms the alarm first.
  ASSERT_EQ(0, mkfifo((fifo.root() + "/fifo").c_str(), 0600));
  fifo.mkdir("common");
  ASSERT_EQ(0, mkfifo((fifo.root() + "/common/tai-utc.dat").c_str(), 0600));
  fifo.write("pelta/leapsec.dat", record);
  device.mkdir("common");
  // Reading this device to its end would not finish, so it has to be recognised before its content
  // is read.
  std::filesystem::create_symlink("/dev/zero", device.root() + "/common/tai-utc.dat");
  device.write("korvan/IETTime.dat", record);
  // Blanks pad the file to 1048577 bytes, one over 1 MiB, and the next line makes one of exactly
  // 1048576. The pair fixes the limit to the byte.
  big.write("common/tai-utc.dat", record + std::string((1 << 20) + 1 - record.size(), ' '));
  at_cap.write("common/tai-utc.dat", record + std::string((1 << 20) - record.size(), ' '));
  struct Case {
    const char* what;
    std::string root;
    int status;
    std::string want_file;  // under the root
  };
  const Case cases[] = {
      {"a FIFO is passed over without waiting", fifo.root(), SATTIME_OK, "/pelta/leapsec.dat"},
      {"a device is passed over", device.root(), SATTIME_OK, "/korvan/IETTime.dat"},
      {"a file over 1 MiB is not read", big.root(), SATTIME_EREAD, ""},
      {"a file of 1 MiB is read", at_cap.root(), SATTIME_OK, "/common/tai-utc.dat"},
  };
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env("QXVARROOT", c.root.c_str());
    expect_passes_in_child([&] {
      hang_guard();
      // Unlike the FIFO and the device, the oversized file is an error and not a reason to try the
      // next path.
      ASSERT_EQ(c.status, init_leapsecond_arrays_r());
      if (c.status != SATTIME_OK) return;
      EXPECT_EQ(c.root + c.want_file, status_or_fail().path);
      EXPECT_EQ(1, leapseconds_since_1993_unix(kUnix1993Jul));
    });
  }
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  expect_passes_in_child([&] {
    hang_guard();
    // Named directly, something that is not a regular file has no other path to fall back on, so
    // it is reported as not found.
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load((fifo.root() + "/fifo").c_str()));
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load("/dev/zero"));
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load(SATTIME_DATA_DIR));
    EXPECT_EQ(SATTIME_EREAD, sattime_leap_load((big.root() + "/common/tai-utc.dat").c_str()));
    // None of the failed loads above left a table behind, so this status call searches under
    // QXVARROOT and finds the bundled file.
    EXPECT_EQ(kBundledTaiUtc, status_or_fail().path);
  });
}

// Follows one process through failed and successful loads and checks after them which table
// answers.
TEST(LeapData, LoadReplacesTheTableOrLeavesIt) {
  TempTree tree;
  tree.write("wrong-hash.list", wrong_hash_list());
  tree.write("full.dat", kHeader + records_after_1992(32));
  const std::string wrong = tree.root() + "/wrong-hash.list";
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([&] {
    // Before any table is in use, a failed load leaves the search to come.
    EXPECT_EQ(SATTIME_EHASH, sattime_leap_load(wrong.c_str()));
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load(""));
    // NULL is the default table: here the QXVARROOT search.
    EXPECT_EQ(SATTIME_OK, sattime_leap_load(nullptr));
    EXPECT_EQ(10, leapseconds_since_1993_unix(kUnix2017));
    EXPECT_EQ(kBundledTaiUtc, status_or_fail().path);

    // What a reader took from the table in use stays valid after a reload.
    const char* old_path = nullptr;
    // Keeps a pointer into the table in use, and below that one to its steps, to read both after
    // the replacement.
    ASSERT_EQ(SATTIME_OK, sattime_leapsecond_info(&old_path, nullptr, nullptr));
    const sattime::detail::UtcSteps* old_steps = nullptr;
    ASSERT_EQ(SATTIME_OK, sattime::detail::utc_steps(&old_steps));
    EXPECT_EQ(SATTIME_OK, sattime_leap_load(kList2015.c_str()));
    EXPECT_EQ(kBundledTaiUtc, old_path);
    EXPECT_EQ(28, old_steps->count);
    // The 2015 list ends before the 2017 step, so it counts 9 where the bundled file and the IERS
    // file count 10. That difference shows which table is in use.
    EXPECT_EQ(9, leapseconds_since_1993_unix(kUnix2017));
    EXPECT_EQ(kList2015, status_or_fail().path);
    const struct {
      const char* what;
      std::string path;
      int status;
    } failures[] = {
        {"wrong hash", wrong, SATTIME_EHASH},
        {"missing", tree.root() + "/missing", SATTIME_ENOFILE},
        {"full", tree.root() + "/full.dat", SATTIME_EFULL},
    };
    for (const auto& f : failures) {
      SCOPED_TRACE(f.what);
      EXPECT_EQ(f.status, sattime_leap_load(f.path.c_str()));
      EXPECT_EQ(9, leapseconds_since_1993_unix(kUnix2017));
      EXPECT_EQ(kList2015, status_or_fail().path);
    }
    EXPECT_EQ(SATTIME_OK, sattime_leap_load(kIers.c_str()));
    EXPECT_EQ(10, leapseconds_since_1993_unix(kUnix2017));
    EXPECT_EQ(SATTIME_LEAP_IERS, status_or_fail().format);
  });
}

TEST(LeapData, FatalStopsNameTheFile) {
  TempTree tree;
  tree.write("wrong-hash.list", wrong_hash_list());
  // A file of newlines, one byte over 1 MiB: it has to be refused for its size, as an empty table
  // would not stop the process.
  tree.write("big/common/tai-utc.dat", std::string((1 << 20) + 1, '\n'));
  const std::string wrong = tree.root() + "/wrong-hash.list";
  const std::string missing = tree.root() + "/missing";
  for (const StopCase& c : kStopCalls) {
    SCOPED_TRACE(c.what);
    {
      // With a file named, an unset root is no longer the error: the message must tell of the
      // named file.
      ScopedEnv root("QXVARROOT", nullptr);
      ScopedEnv named("SATTIME_LEAP_FILE", missing.c_str());
      expect_stop([&] { call_lookup(c.call); }, "leap second file (" + missing + ") not found.\n",
                  true);
    }
    {
      ScopedEnv named("SATTIME_LEAP_FILE", wrong.c_str());
      expect_stop(
          [&] { call_lookup(c.call); },
          "leap second file " + wrong + ": leap second list hash does not match its data.\n", true);
    }
    {
      ScopedEnv root("QXVARROOT", (tree.root() + "/big").c_str());
      ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
      expect_stop(
          [&] { call_lookup(c.call); },
          "leap second file " + tree.root() + "/big/common/tai-utc.dat could not be read.\n", true);
    }
  }
}

// Converts the same moments under each of the three files and requires equal doubles, then
// compares the steps themselves.
TEST(LeapData, ThreeFormatsGiveTheSameTai) {
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  expect_passes_in_child([] {
    const std::string files[] = {kBundledTaiUtc, kBundledList, kIers};
    std::vector<double> first;
    std::vector<std::pair<int64_t, int32_t>> first_steps;
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(file.c_str()));
      std::vector<double> got;
      // Every day 1972-01-01 .. 2035-12-31: its midnight, the second before
      // it and the inserted second, both ways and through yds2tai93.
      for (int64_t day = 730; day < 24107; ++day) {
        const double midnight = static_cast<double>(day * 86400);
        for (const double t : {midnight, midnight - 1.0}) {
          got.push_back(unix_to_tai93(t));
          got.push_back(unix_to_tai58(t));
          got.push_back(tai93_to_unix(t - kUnix1993));
          // After the 2017 step TAI93 runs 10 s ahead of the plain difference, so adding 10 brings
          // the second before midnight to 757382409, the inserted second of 2016-12-31 itself.
          got.push_back(tai93_to_unix(t - kUnix1993 + 10.0));
        }
      }
      const sattime::detail::UtcSteps* steps = nullptr;
      ASSERT_EQ(SATTIME_OK, sattime::detail::utc_steps(&steps));
      std::vector<std::pair<int64_t, int32_t>> step_list;
      for (int32_t i = 0; i < steps->count; ++i)
        step_list.emplace_back(steps->day[i], steps->tai_utc[i]);
      EXPECT_EQ(28u, step_list.size());
      // The first file sets the values for the other two; comparing whole vectors also catches a
      // difference in length.
      if (first.empty()) {
        first = got;
        first_steps = step_list;
      } else {
        EXPECT_EQ(first, got);
        EXPECT_EQ(first_steps, step_list);
      }
    }
  });
}

// Sixteen threads convert while the table is replaced again and again: every
// result is the old table's answer or the new one's, and a bulk call's
// results all come from one table.
TEST(LeapData, ReloadWhileSixteenThreadsConvert) {
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  expect_passes_in_child([] {
    constexpr int kThreads = 16;
    constexpr int kReloads = 2000;
    const std::string tables[2] = {kBundledTaiUtc, kList2015};
    // Instants around every step after 1992, the 2017 one included.
    std::vector<double> probes;
    // The two tables agree up to the 2017 step and differ by one second from there on, so the
    // later probes are the ones that tell them apart.
    for (const double t : {741484800.0, 1341100800.0, 1435708800.0, kUnix2017, 1.6e9}) {
      probes.push_back(t - 1.0);
      probes.push_back(t);
    }
    std::vector<double> want[2];
    // Works out both tables' answers in a single thread before the race begins.
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(tables[k].c_str()));
      for (const double t : probes) want[k].push_back(unix_to_tai93(t));
    }
    // If the tables gave equal answers, the checks in the threads could not detect a mix of the
    // two.
    ASSERT_NE(want[0], want[1]);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    // The extra place is for the reloading thread, so the first replacement does not happen before
    // the readers are ready.
    std::latch start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        std::vector<double> bulk(probes.size());
        // Relaxed order is enough: the flag only asks the threads to stop, and the results are
        // read after join.
        while (!done.load(std::memory_order_relaxed)) {
          for (size_t i = 0; i < probes.size(); ++i) {
            // Odd threads rebuild the same number from the leap-second count, so both ways to the
            // table are tried during the reloads.
            const double got =
                t % 2 == 0 ? unix_to_tai93(probes[i])
                           : (probes[i] - kUnix1993) + leapseconds_since_1993_unix(probes[i]);
            // A single call may fall on either side of a replacement, so either answer is right,
            // but nothing else is.
            if (got != want[0][i] && got != want[1][i]) ++wrong;
          }
          if (unix_to_tai93_n(probes.size(), probes.data(), bulk.data()) != SATTIME_OK ||
              (bulk != want[0] && bulk != want[1])) {
            ++wrong;
          }
          const sattime::detail::UtcSteps* steps = nullptr;
          // Reads through the pointer while reloads go on: 28 steps belong to the bundled file and
          // 27 to the 2015 list.
          if (sattime::detail::utc_steps(&steps) != SATTIME_OK ||
              (steps->count != 27 && steps->count != 28)) {
            ++wrong;
          }
        }
      });
    }
    start.arrive_and_wait();
    for (int r = 0; r < kReloads; ++r) {
      if (sattime_leap_load(tables[r % 2].c_str()) != SATTIME_OK) ++wrong;
    }
    done = true;
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(0, wrong.load());
  });
}

// A million reloads while four threads convert: each thread holds at most
// the one snapshot it last took, so the snapshots alive stay within the
// threads' count (the one in use and the reloading thread's own included)
// and the heap does not grow.
TEST(LeapData, ReloadsFreeWhatNoReaderHolds) {
  TempTree tree;
  tree.write("a.dat", kHeader + k1993Jul);
  tree.write("b.dat", kHeader + k1993Jul + k1994Jul);
  // The first file has one leap second after 1992 and the second has two, so the thread checks
  // accept 1 or 2 and the step counts 2 or 3, the start in 1972 included.
  const std::string tables[2] = {tree.root() + "/a.dat", tree.root() + "/b.dat"};
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  expect_passes_in_child([&] {
    constexpr int kThreads = 4;
    constexpr int kReloads = 1000000;
    // Four readers, the table in use and the reloading thread's own: at most six.
    constexpr int64_t kMostLive = kThreads + 2;
    // Loaded before the threads start, so they never see the bundled table, whose counts would
    // fail their checks.
    ASSERT_EQ(SATTIME_OK, sattime_leap_load(tables[1].c_str()));
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::latch start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        while (!done.load(std::memory_order_relaxed)) {
          const int32_t n = leapseconds_since_1993_unix(kUnix1994Jul);
          if (n != 1 && n != 2) ++wrong;
          // Only the second table inserts this second.
          sattime_instant i{};
          // The time reads under the second file and is refused with SATTIME_EFIELD under the
          // first; both are right, depending on the moment.
          const int parsed = sattime_parse("1994-06-30T23:59:60Z", SATTIME_UTC, &i);
          if (parsed != SATTIME_OK && parsed != SATTIME_EFIELD) ++wrong;
          const sattime::detail::UtcSteps* steps = nullptr;
          if (sattime::detail::utc_steps(&steps) != SATTIME_OK ||
              (steps->count != 2 && steps->count != 3)) {
            ++wrong;
          }
        }
      });
    }
    start.arrive_and_wait();
    size_t heap_after_warmup = 0;
    for (int r = 0; r < kReloads; ++r) {
      if (sattime_leap_load(tables[r % 2].c_str()) != SATTIME_OK) ++wrong;
      if (r % 1000 == 0) {
        const int64_t live = sattime::detail::leap_snapshots_live();
        ASSERT_LE(live, kMostLive) << "after " << r << " reloads";
      }
      // Taken after 10000 reloads, when buffers that are set up once have been allocated and no
      // longer look like growth.
      if (r == 10000) heap_after_warmup = mallinfo2().uordblks;
    }
    // Measured before the readers are told to stop, so both readings are taken with the same
    // threads at work.
    const size_t heap_at_end = mallinfo2().uordblks;
    done = true;
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_LE(sattime::detail::leap_snapshots_live(), kMostLive);
    // Under the sanitizers the allocator is their own and mallinfo2 says
    // nothing; the count above holds there too.
    EXPECT_LT(heap_at_end, heap_after_warmup + (size_t{1} << 20));
    const char* path = nullptr;
    ASSERT_EQ(SATTIME_OK, sattime_leapsecond_info(&path, nullptr, nullptr));
    // The last round has the odd number 999999, so the second file must be the one in use.
    EXPECT_EQ(tables[(kReloads - 1) % 2], path);
  });
}

// ---- Tables the loader refuses or trims --------------------------------------------

const std::string k1972Jan = " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S\n";

// A file with no record is no table for sattime_leap_load: the one in use
// stays. The classic search still reads it (TAI-UTC 10 s), and the status
// says it has no records.
TEST(LeapData, FilesWithoutRecords) {
  TempTree tree;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"zero bytes", ""},
      {"a first line only", kHeader},
      {"a first line and blank lines", kHeader + "\n\n"},
      {"an IERS file with no rows", "#  File expires on 28 June 2023\n#\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same path, so the direct load and the search below read the same
    // file.
    tree.write("common/tai-utc.dat", c.text);
    const std::string path = tree.root() + "/common/tai-utc.dat";
    {
      ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
      ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
      expect_passes_in_child([&] {
        // The explicit load refuses the file, and the next lookup falls to the default search,
        // which finds the bundled table.
        EXPECT_EQ(SATTIME_EEMPTY, sattime_leap_load(path.c_str()));
        EXPECT_EQ(10, leapseconds_since_1993_unix(kUnix2017));
        const LeapStatus st = status_or_fail();
        EXPECT_EQ(kBundledTaiUtc, st.path);
        // The bundled file has 41 records back to 1961, but 28 steps: the 13 before 1972 are
        // counted as records only.
        EXPECT_EQ(41, st.records);
        EXPECT_EQ(37, st.tai_utc);
      });
    }
    ScopedEnv env("QXVARROOT", tree.root().c_str());
    ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
    expect_passes_in_child([&] {
      EXPECT_EQ(SATTIME_OK, init_leapsecond_arrays_r());
      const LeapStatus st = status_or_fail();
      EXPECT_EQ(path, st.path);
      EXPECT_EQ(0, st.records);
      // The single step is the start in 1972 with TAI-UTC 10, which is there even when the file
      // gives no record; the record count is what tells the two apart.
      EXPECT_EQ(1, st.steps);
      EXPECT_EQ(10, st.tai_utc);
    });
  }
  EXPECT_STREQ("leap second file holds no records", sattime_strerror(SATTIME_EEMPTY));
}

// A step the UTC mapping cannot represent (after 1972 only +1 or -1 s) is
// left out and flagged: every TAI second around it reads as UTC text that
// parses back to it.
TEST(LeapData, StepsOtherThanOneSecondAreLeftOut) {
  TempTree tree;
  // From 10 to 150 is a jump of +140 s, and the next file drops from 10 to 5. Neither is a step of
  // one second.
  tree.write("jump.dat", kHeader + k1972Jan + " 1972 JUL  1 =JD 2441499.5  TAI-UTC= 150.0 S\n");
  tree.write("down.dat", kHeader + k1972Jan + " 1972 JUL  1 =JD 2441499.5  TAI-UTC=   5.0 S\n");
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  for (const char* file : {"jump.dat", "down.dat"}) {
    SCOPED_TRACE(file);
    const std::string path = tree.root() + "/" + file;
    expect_passes_in_child([&] {
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(path.c_str()));
      const LeapStatus st = status_or_fail();
      // Step 2 is the July one, counted from 1. With it left out, the January 1972 step alone
      // remains.
      EXPECT_EQ(2, st.irregular_step);
      EXPECT_EQ(1, st.steps);
      sattime_instant t{};
      // Starts two minutes before midnight on the TAI scale. At an offset of 10 s the UTC day
      // changes at 00:00:10 TAI, so the step date falls well inside the 600 seconds.
      ASSERT_EQ(SATTIME_OK, sattime_parse("1972-06-30T23:58:00", SATTIME_TAI, &t));
      // Every second of the ten minutes around the step, the loop not cut
      // short at the first fault: past 140 inserted seconds the second would
      // reach 100 and more, beyond the two-digit pairs the formatter reads.
      for (int k = 0; k < 600; ++k) {
        const sattime_instant at{t.sec + k, 0};
        char text[40];
        ASSERT_EQ(SATTIME_OK, sattime_format(at, SATTIME_UTC, 'A', 3, text, sizeof text)) << k;
        // Characters 17 and 18 hold the seconds. Comparing them as text with "59" works because
        // both are checked to be digits.
        const std::string second(text + 17, 2);  // "YYYY-MM-DDThh:mm:ss"
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(second[0])) &&
                    std::isdigit(static_cast<unsigned char>(second[1])) && second <= "59")
            << text;
        // Parsing the formatted text must give the same second back, so no two TAI seconds near
        // the step share one UTC text.
        sattime_instant back{};
        const int parsed = sattime_parse(text, SATTIME_UTC, &back);
        EXPECT_EQ(SATTIME_OK, parsed) << text;
        if (parsed == SATTIME_OK) {
          EXPECT_EQ(at.sec, back.sec) << text;
        }
        sattime_civil c{};
        EXPECT_EQ(SATTIME_OK, sattime_to_civil(at, SATTIME_UTC, &c));
        EXPECT_LE(c.second, 59) << text;
      }
      char text[40];
      ASSERT_EQ(SATTIME_OK, sattime_parse("1972-07-01T00:02:29", SATTIME_TAI, &t));
      ASSERT_EQ(SATTIME_OK, sattime_format(t, SATTIME_UTC, 'A', 3, text, sizeof text));
      // 00:02:29 TAI less the unchanged 10 s is 00:02:19 UTC; had the July step been applied, the
      // result would be different.
      EXPECT_STREQ("1972-07-01T00:02:19.000Z", text);
    });
  }
}

// Under a table that removes a second, 23:59:59 of that day does not exist
// (as the CDS decoder says); either side of it reads, one second apart. The
// removed second at the last step and before it (the indexed path), and
// with a zone offset.
TEST(LeapData, RemovedSecondIsNoTime) {
  TempTree tree;
  // TAI-UTC falls from 10 to 9, which takes away the last second of 1972-06-30.
  const std::string removed = " 1972 JUL  1 =JD 2441499.5  TAI-UTC=   9.0 S\n";
  tree.write("last.dat", kHeader + k1972Jan + removed);
  // A later step back to 10 makes the removal no longer the last entry, so the search inside the
  // table is tried as well as its end.
  tree.write("before.dat",
             kHeader + k1972Jan + removed + " 1973 JAN  1 =JD 2441683.5  TAI-UTC=  10.0 S\n");
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  for (const char* file : {"last.dat", "before.dat"}) {
    SCOPED_TRACE(file);
    const std::string path = tree.root() + "/" + file;
    expect_passes_in_child([&] {
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(path.c_str()));
      sattime_instant t{};
      EXPECT_EQ(SATTIME_EFIELD, sattime_parse("1972-06-30T23:59:59Z", SATTIME_UTC, &t));
      EXPECT_EQ(SATTIME_EFIELD, sattime_parse("1972-06-30T23:59:59.5Z", SATTIME_UTC, &t));
      // Both this and the next text name the removed second through an offset: 18:59:59 plus five
      // hours, and 01:59:59 on 1 July less two hours, are 23:59:59 UTC on 30 June.
      EXPECT_EQ(SATTIME_EFIELD, sattime_parse("1972-06-30T18:59:59-05:00", SATTIME_UTC, &t));
      EXPECT_EQ(SATTIME_EFIELD, sattime_parse("1972-07-01T01:59:59+02:00", SATTIME_UTC, &t));
      // A day that loses a second has no inserted one either.
      EXPECT_EQ(SATTIME_EFIELD, sattime_parse("1972-06-30T23:59:60Z", SATTIME_UTC, &t));
      const sattime_civil c{1972, 6, 30, 0, 23, 59, 59, 0};
      EXPECT_EQ(SATTIME_EFIELD, sattime_from_civil(&c, SATTIME_UTC, &t));
      sattime_instant before{}, after{};
      ASSERT_EQ(SATTIME_OK, sattime_parse("1972-06-30T23:59:58Z", SATTIME_UTC, &before));
      ASSERT_EQ(SATTIME_OK, sattime_parse("1972-07-01T00:00:00Z", SATTIME_UTC, &after));
      // 23:59:58 is at 10 s of offset and midnight at 9 s, so two seconds on the clock are one
      // elapsed second.
      EXPECT_EQ(1, after.sec - before.sec);
      // The same clock time on the days before and after must still read, so the refusal is tied
      // to the one date.
      EXPECT_EQ(SATTIME_OK, sattime_parse("1972-06-29T23:59:59Z", SATTIME_UTC, &t));
      EXPECT_EQ(SATTIME_OK, sattime_parse("1972-07-01T23:59:59Z", SATTIME_UTC, &t));
    });
  }
}

// With no table to load, the bulk UTC forms return its status at once and
// write nothing: no record cleared, no status filled.
TEST(LeapData, BulkFormsWriteNothingWithoutATable) {
  ScopedEnv root("QXVARROOT", nullptr);
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([] {
    // As TAI these are 2017-01-01T00:00:37 and the second after it, which is midnight UTC on that
    // day with TAI-UTC at 37.
    const sattime_instant t[2] = {{1861920037, 0}, {1861920038, 0}};
    char text[2 * 40];
    // The fill character, the 7s and the 5s are marks that the calls would have to overwrite, so
    // any write before the error shows.
    std::memset(text, 'x', sizeof text);
    int status[2] = {7, 7};
    EXPECT_EQ(SATTIME_ENOROOT, sattime_format_n(2, t, SATTIME_UTC, 'A', 3, text, 40, status));
    EXPECT_EQ(std::string(sizeof text, 'x'), std::string(text, sizeof text));
    EXPECT_EQ(7, status[0]);
    EXPECT_EQ(7, status[1]);
    // Records of 20 characters follow each other without a separator; the array's extra byte is
    // the terminator of the literal.
    const char records[2 * 20 + 1] = "2017-01-01T00:00:00Z2017-01-01T00:00:01Z";
    sattime_instant out[2] = {{5, 5}, {5, 5}};
    EXPECT_EQ(SATTIME_ENOROOT, sattime_parse_n(2, records, 20, SATTIME_UTC, out, status));
    EXPECT_EQ(7, status[0]);
    EXPECT_EQ(7, status[1]);
    EXPECT_EQ(5, out[0].sec);
    // TAI needs no table.
    EXPECT_EQ(SATTIME_OK, sattime_format_n(2, t, SATTIME_TAI, 'A', 0, text, 40, status));
    EXPECT_STREQ("2017-01-01T00:00:37", text);
    EXPECT_EQ(SATTIME_OK, status[1]);
  });
}

// ---- Why a load failed: sattime_leap_error -----------------------------------------

struct LeapError {
  int status;
  // A text and not a pointer, so results compare by content; "(null)" keeps the case of no path
  // apart from the empty path, which one test passes on purpose.
  std::string path;  // "(null)" for none
  int32_t line;
  std::string cause;
};

// Collects what the calling thread's last failed load left. The line starts at -1, so a call that
// did not write it would not look like 0, which means no line.
LeapError leap_error() {
  const char* path = nullptr;
  int32_t line = -1;
  char cause[256];
  const int status = sattime_leap_error(&path, &line, cause, sizeof cause);
  return {status, path != nullptr ? path : "(null)", line, cause};
}

void expect_error(const LeapError& want) {
  const LeapError got = leap_error();
  EXPECT_EQ(want.status, got.status);
  EXPECT_EQ(want.path, got.path);
  EXPECT_EQ(want.line, got.line);
  EXPECT_EQ(want.cause, got.cause);
}

// Each way sattime_leap_load fails, as sattime_leap_error then tells it: the
// file, the line at fault where one is, and what is wrong.
TEST(LeapError, EachFailedLoadTellsItsCause) {
  TempTree tree;
  std::string list = read_file(kList2100);
  // The leading newline ties the match to the start of a line, so it cannot hit the same digits
  // inside a comment line.
  const std::string last = "\n3692217600      37";
  const size_t at = list.find(last);
  ASSERT_NE(std::string::npos, at);
  // The match begins at the newline that ends the line before. The newlines ahead of it number
  // that line less one, so the data line is the count plus two.
  const int32_t last_line =
      2 + static_cast<int32_t>(std::count(list.begin(), list.begin() + at, '\n'));
  // Starts one past the match to keep the newline, and writes "37s" as the value, which makes the
  // row malformed without moving other lines.
  tree.write("bad-line.list", std::string(list).replace(at + 1, last.size() - 1, "3692217600 37s"));
  tree.write("big.dat", kHeader + std::string(1 << 20, ' '));
  tree.write("empty.dat", "");
  tree.write("full.dat", kHeader + records_after_1992(32));
  tree.write("iers.dat",
             "#  File expires on 28 June 2023\n41317.0 1 1 1972 10\n41499.0 2 7 1972 11\n");
  const std::string r = tree.root() + "/";
  const struct {
    const char* what;
    std::string path;
    LeapError want;
  } cases[] = {
      {"a list's data line",
       r + "bad-line.list",
       {SATTIME_EREAD, r + "bad-line.list", last_line,
        "data line not in the form \"<NTP seconds> <TAI-UTC>\""}},
      {"an IERS row whose MJD is not its date",
       r + "iers.dat",
       {SATTIME_EREAD, r + "iers.dat", 3,
        "MJD 41499 is 1972-07-01, not the row's date 1972-07-02"}},
      {"a missing file",
       r + "none",
       {SATTIME_ENOFILE, r + "none", 0, "leap second file not found"}},
      {"a directory", tree.root(), {SATTIME_ENOFILE, tree.root(), 0, "not a regular file"}},
      {"a file over 1 MiB",
       r + "big.dat",
       {SATTIME_EREAD, r + "big.dat", 0,
        "larger than 1 MiB, which no leap-second file comes near"}},
      {"a file without records",
       r + "empty.dat",
       {SATTIME_EEMPTY, r + "empty.dat", 0, "leap second file holds no records"}},
      {"a tai-utc.dat with 32 leap seconds after 1992",
       r + "full.dat",
       {SATTIME_EFULL, r + "full.dat", 0, "max leap seconds reached"}},
      {"an empty path", "", {SATTIME_ENOFILE, "", 0, "an empty path"}},
  };
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([&] {
    expect_error({SATTIME_OK, "(null)", 0, ""});
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.want.status, sattime_leap_load(c.path.c_str()));
      expect_error(c.want);
      // A load that succeeds leaves the record of the failure before it.
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(kList2100.c_str()));
      expect_error(c.want);
    }
    // Every pointer may be NULL; the text is cut to fit.
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_error(nullptr, nullptr, nullptr, 0));
    char small[8];
    // Eight bytes hold seven characters and the terminator, so "an empty path" is cut after "an
    // empt". The status is the one left by the last case.
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_error(nullptr, nullptr, small, sizeof small));
    EXPECT_STREQ("an empt", small);
  });
}

// sattime_leap_probe, the choice of the freshest file and the first-need
// load record their failures too; the freshest choice the first file that
// exists and fails, as its status is.
TEST(LeapError, ProbesChoicesAndFirstNeedLoads) {
  TempTree tree;
  tree.write("common/tai-utc.dat", "#  File expires on 28 June 2023\n41318.0 1 1 1972 10\n");
  tree.write("hash.list", wrong_hash_list());
  const std::string iers = tree.root() + "/common/tai-utc.dat";
  const std::string hash = tree.root() + "/hash.list";
  const std::string missing = tree.root() + "/none";
  const std::string mjd_fault = "MJD 41318 is 1972-01-02, not the row's date 1972-01-01";
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  {
    ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
    expect_passes_in_child([&] {
      double expiry = 0.0;
      EXPECT_EQ(SATTIME_EREAD, sattime_leap_probe(iers.c_str(), &expiry));
      expect_error({SATTIME_EREAD, iers, 2, mjd_fault});
      // The order matters: the first path does not open, and of the two files that do and fail,
      // the earlier one is reported, with SATTIME_EREAD and not SATTIME_EHASH.
      const char* paths[] = {missing.c_str(), iers.c_str(), hash.c_str()};
      EXPECT_EQ(SATTIME_EREAD, sattime_leap_load_freshest(paths, 3));
      expect_error({SATTIME_EREAD, iers, 2, mjd_fault});
      // A null pointer in the list counts as one more file that does not open, so the message
      // speaks of 2 files.
      const char* none[] = {missing.c_str(), nullptr};
      EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load_freshest(none, 2));
      expect_error({SATTIME_ENOFILE, "(null)", 0, "none of the 2 files opens"});
      // A choice that succeeds records none of the failures it passed over.
      ASSERT_EQ(SATTIME_OK, sattime_leap_probe(kList2100.c_str(), nullptr));
      const char* mixed[] = {hash.c_str(), kList2100.c_str()};
      ASSERT_EQ(SATTIME_OK, sattime_leap_load_freshest(mixed, 2));
      expect_error({SATTIME_ENOFILE, "(null)", 0, "none of the 2 files opens"});
    });
  }
  {
    ScopedEnv env("QXVARROOT", tree.root().c_str());
    expect_passes_in_child([&] {
      EXPECT_EQ(SATTIME_EREAD, init_leapsecond_arrays_r());
      expect_error({SATTIME_EREAD, iers, 2, mjd_fault});
    });
    // A child of its own, so that loading through a null path is again the first need in its
    // process.
    expect_passes_in_child([&] {
      EXPECT_EQ(SATTIME_EREAD, sattime_leap_load(nullptr));
      expect_error({SATTIME_EREAD, iers, 2, mjd_fault});
    });
  }
  {
    // This directory does not exist under the tree. The error names the root itself and lists the
    // three relative paths, since no single file is at fault.
    ScopedEnv env("QXVARROOT", (tree.root() + "/korvan").c_str());
    expect_passes_in_child([&] {
      EXPECT_EQ(SATTIME_ENOFILE, init_leapsecond_arrays_r());
      expect_error({SATTIME_ENOFILE, tree.root() + "/korvan", 0,
                    "none of common/tai-utc.dat, korvan/IETTime.dat, pelta/leapsec.dat under it "
                    "opens"});
    });
  }
  {
    ScopedEnv env("QXVARROOT", nullptr);
    expect_passes_in_child([&] {
      EXPECT_EQ(SATTIME_ENOROOT, init_leapsecond_arrays_r());
      expect_error(
          {SATTIME_ENOROOT, "(null)", 0, "neither SATTIME_LEAP_FILE nor QXVARROOT is set"});
    });
    // Names the file with the wrong hash while QXVARROOT stays unset, so parsing a UTC time is
    // what sets off the failing load.
    ScopedEnv file("SATTIME_LEAP_FILE", hash.c_str());
    expect_passes_in_child([&] {
      sattime_instant t{};
      EXPECT_EQ(SATTIME_EHASH, sattime_parse("2017-01-01T00:00:00Z", SATTIME_UTC, &t));
      const LeapError e = leap_error();
      EXPECT_EQ(SATTIME_EHASH, e.status);
      EXPECT_EQ(hash, e.path);
      EXPECT_LT(0, e.line);
      // A position of 0 means that the cause begins with this text; what follows it is left open.
      EXPECT_EQ(0u, e.cause.find("\"#h\" hash does not match the data")) << e.cause;
    });
  }
}

// The record is the thread's own: a failure in one thread is not what
// another is told, while eight threads fail loads of their own at once.
TEST(LeapError, EachThreadIsToldItsOwn) {
  TempTree tree;
  constexpr int kThreads = 8;
  for (int t = 0; t < kThreads; ++t) {
    // Thread t's IERS file is at fault on line t + 2.
    std::string text = "#  File expires on 28 June 2023\n";
    for (int i = 0; i < t; ++i) text += "#\n";
    tree.write("t" + std::to_string(t) + ".dat", text + "41318.0 1 1 1972 10\n");
  }
  ScopedEnv env("QXVARROOT", SATTIME_DATA_DIR);
  ScopedEnv named("SATTIME_LEAP_FILE", nullptr);
  expect_passes_in_child([&] {
    std::atomic<int> wrong{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        const std::string path = tree.root() + "/t" + std::to_string(t) + ".dat";
        // A new thread must start with no failure recorded, whatever other threads have done by
        // then.
        if (sattime_leap_error(nullptr, nullptr, nullptr, 0) != SATTIME_OK) ++wrong;
        start.arrive_and_wait();
        for (int k = 0; k < 200; ++k) {
          if (sattime_leap_load(path.c_str()) != SATTIME_EREAD) ++wrong;
          // Read right after this thread's own failed load, while the other seven fail theirs; the
          // path and the line must still be its own.
          const LeapError e = leap_error();
          if (e.status != SATTIME_EREAD || e.path != path || e.line != t + 2) ++wrong;
        }
      });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(0, wrong.load());
    // The child's first thread made no load itself, so the failures of the eight others must not
    // show up in its record.
    expect_error({SATTIME_OK, "(null)", 0, ""});
  });
}

}  // namespace
