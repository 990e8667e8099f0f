// The readers of the three leap-second formats on in-memory bytes: SHA-1
// against the FIPS 180 examples, format detection, the leap-seconds.list
// hash check, the IERS file, the TAI-UTC steps and findings of tai-utc.dat,
// and the bundled data tree's two files against each other and tzdata.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glibc_time.hpp"
#include "leap.hpp"
#include "sattime.h"
#include "sha1.hpp"

using sattime::detail::LeapData;
using sattime::detail::Sha1;

namespace {

using sattime::test::timegm_of;

// Seconds from 1900-01-01, where NTP time starts, to 1970-01-01: 25567 days of 86400 s. NTP
// 2272060800 thus becomes Unix 63072000, which is 1972-01-01.
constexpr int64_t kNtpToUnix = 2208988800LL;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each pass writes eight digits and a terminator, and the next pass overwrites that terminator.
// The last one lands at index 40, which is why the buffer has 41 bytes.
std::string hex(const uint32_t (&digest)[5]) {
  char buf[41];
  for (int i = 0; i < 5; ++i) std::snprintf(buf + 8 * i, 9, "%08x", digest[i]);
  return buf;
}

// Each reader on an exact-size heap copy, so that a read past the end is a
// sanitizer report.
int read_exact(int (*reader)(const char*, size_t, LeapData*), const std::string& text,
               LeapData* out) {
  // The copy has no terminator after the text, so a reader that relies on one instead of the size
  // runs off the block. An empty text gets one byte of storage but is still passed with size 0.
  std::unique_ptr<char[]> copy(new char[text.size() + (text.empty() ? 1 : 0)]);
  std::memcpy(copy.get(), text.data(), text.size());
  return reader(copy.get(), text.size(), out);
}
// Goes through the format detection, unlike a test that hands one format's reader to read_exact
// directly.
int read_any(const std::string& text, LeapData* out) {
  return read_exact(sattime::detail::read_leap_data, text, out);
}

// (Unix seconds, TAI-UTC) of a list's data lines, read by sscanf.
std::vector<std::pair<int64_t, int32_t>> list_steps(const std::string& text) {
  // Written apart from the library's reader, so that the two can check each other. Blank lines,
  // comments and lines without two numbers are skipped, never reported.
  std::vector<std::pair<int64_t, int32_t>> steps;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    long long ntp = 0;
    int offset = 0;
    if (line.empty() || line[0] == '#' ||
        std::sscanf(line.c_str(), "%lld %d", &ntp, &offset) != 2) {
      continue;
    }
    // For example "3692217600 37" becomes (1483228800, 37), the step of 2017-01-01.
    steps.emplace_back(ntp - kNtpToUnix, offset);
  }
  return steps;
}

// Turns the reader's day numbers, counted from 1970-01-01, into the seconds that list_steps gives:
// day 17167 times 86400 is 1483228800. Steps from different formats become comparable this way.
std::vector<std::pair<int64_t, int32_t>> steps_of(const LeapData& d) {
  std::vector<std::pair<int64_t, int32_t>> steps;
  for (int32_t i = 0; i < d.steps.count; ++i) {
    steps.emplace_back(d.steps.day[i] * 86400, d.steps.tai_utc[i]);
  }
  return steps;
}

// Changes the first match only. A text that is not found fails the test, because otherwise a
// refreshed data file would silently turn an edited case into a test of the unedited file.
std::string replace_once(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Belongs to the machine's tzdata and may be newer than the bundled list, so tests on it compare
// it with its own lines, not with fixed numbers.
const std::string kTzdataList = "/usr/share/zoneinfo/leap-seconds.list";
const std::string kBundledList = SATTIME_DATA_DIR "/common/leap-seconds.list";
const std::string kBundledTaiUtc = SATTIME_DATA_DIR "/common/tai-utc.dat";
const std::string kFixtures = SATTIME_SOURCE_DIR "/tests/data/";

// ---- SHA-1 -------------------------------------------------------------------

TEST(Sha1, FipsExamples) {
  struct Case {
    const char* what;
    std::string message;
    size_t chunk;  // bytes per update
    const char* want;
  };
  // The chunk sizes vary how input meets the 64-byte blocks: single bytes, pieces of 7 that
  // straddle a block's end, and pieces of 4096 that span many blocks. The 56-byte message leaves
  // no room for the 8-byte length after its padding bit, so a second block is needed.
  const Case cases[] = {
      {"empty", "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"448 bits, two blocks of padding",
       "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 7,
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a million a's", std::string(1000000, 'a'), 4096,
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sha1 h;
    // The empty message makes no update call at all, so finish must also work on a fresh object.
    // The last piece may be shorter than the chunk: a million bytes in pieces of 4096 end with one
    // of 576.
    for (size_t at = 0; at < c.message.size(); at += c.chunk) {
      h.update(c.message.data() + at, std::min(c.chunk, c.message.size() - at));
    }
    uint32_t digest[5];
    h.finish(digest);
    EXPECT_EQ(c.want, hex(digest));
  }
}

// ---- Detection -----------------------------------------------------------------

TEST(LeapFormat, DetectedFromContent) {
  struct Case {
    const char* what;
    std::string text;
    int want;
  };
  // SATTIME_LEAP_TAIUTC is also the answer when nothing marks another format, as for the empty
  // text. A "#@" line or a pair of numbers makes a list only if the text begins with '#'.
  const Case cases[] = {
      {"empty", "", SATTIME_LEAP_TAIUTC},
      {"tai-utc.dat records", " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0 S\n",
       SATTIME_LEAP_TAIUTC},
      {"a '#' first line over records", "# header\n 1972 JAN  1 =JD 2441317.5\n",
       SATTIME_LEAP_TAIUTC},
      {"a list by its #@ line", "#\tcomment\n#@\t3991593600\n", SATTIME_LEAP_LIST},
      {"a list by its first data line", "# c\n\n2272060800\t10\t# 1 Jan 1972\n", SATTIME_LEAP_LIST},
      {"a list line without '#' first is a tai-utc.dat", "2272060800 10\n#@ 1\n",
       SATTIME_LEAP_TAIUTC},
      {"IERS by its rows", "#  MJD\n    41317.0    1  1 1972       10\n", SATTIME_LEAP_IERS},
      {"IERS by its expiry comment alone", "#  File expires on 28 June 2023\n", SATTIME_LEAP_IERS},
      {"the real list", read_file(kTzdataList), SATTIME_LEAP_LIST},
      {"the IERS fixture", read_file(kFixtures + "Leap_Second.dat"), SATTIME_LEAP_IERS},
      {"the bundled tai-utc.dat", read_file(kBundledTaiUtc), SATTIME_LEAP_TAIUTC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, sattime::detail::detect_leap_format(c.text.data(), c.text.size()));
  }
}

// ---- leap-seconds.list -----------------------------------------------------------

TEST(LeapList, TzdataListReadsAsItsOwnLines) {
  for (const std::string& path : {kTzdataList, kBundledList}) {
    SCOPED_TRACE(path);
    const std::string text = read_file(path);
    // Stops here if the file is missing, before an empty text is taken for a tai-utc.dat.
    ASSERT_FALSE(text.empty());
    LeapData d{};
    ASSERT_EQ(SATTIME_OK, read_any(text, &d));
    EXPECT_EQ(SATTIME_LEAP_LIST, d.format);
    EXPECT_EQ(list_steps(text), steps_of(d));
    EXPECT_EQ(0, d.irregular_step);
    EXPECT_EQ(0, d.stopped_line);
    long long expires = 0;
    // Searching for the newline as well finds "#@" only at the start of a line, not inside a
    // comment; the + 1 steps over that newline. The blank in the sscanf format also matches the
    // tab of the real line.
    ASSERT_EQ(1, std::sscanf(text.c_str() + text.find("\n#@") + 1, "#@ %lld", &expires));
    EXPECT_EQ(static_cast<double>(expires - kNtpToUnix), d.expiry_unix);
  }
  LeapData d{};
  ASSERT_EQ(SATTIME_OK, read_any(read_file(kBundledList), &d));
  // These numbers describe the bundled list as it stands and have to change together with the data
  // file.
  EXPECT_EQ(28, d.steps.count);
  EXPECT_EQ(37, d.steps.tai_utc[27]);
  EXPECT_EQ(timegm_of(2027, 6, 28), d.expiry_unix);
  // The classic table: the ten steps after 1992, as tai-utc.dat gives them.
  sattime::detail::LeapTable classic{};
  const std::string dat = read_file(kBundledTaiUtc);
  ASSERT_EQ(SATTIME_OK, sattime::detail::parse_leap_records(dat.data(), dat.size(), &classic));
  // Of the 28 steps, 18 fall before 1993 (TAI-UTC 10 to 27), which leaves 10 for the classic
  // table. The counts are asserted before the loop so that it compares only filled entries.
  ASSERT_EQ(10, d.table.count);
  ASSERT_EQ(classic.count, d.table.count);
  for (int32_t i = 0; i < classic.count; ++i) {
    EXPECT_EQ(classic.unix_secs[i], d.table.unix_secs[i]);
    EXPECT_EQ(classic.tai93[i], d.table.tai93[i]);
  }
}

TEST(LeapList, HashMustMatch) {
  const std::string good = read_file(kBundledList);
  // Runs from the "#h" line to the end of the text, so "#h" must stay the last line of the bundled
  // list; anything after it would be cut out or doubled with it.
  const std::string hash_line = good.substr(good.find("\n#h") + 1);
  struct Case {
    const char* what;
    std::string text;
    int want;
  };
  // SATTIME_EHASH is for lines in good form whose data do not fit the hash, or for a missing hash;
  // SATTIME_EREAD is for a line out of form. The cases that load show what the hash leaves out:
  // comments, blank lines, line ends, the blank after "#h" and the case of its digits.
  const Case cases[] = {
      {"a TAI-UTC value changed", replace_once(good, "3692217600      37", "3692217600      38"),
       SATTIME_EHASH},
      {"a step's date changed", replace_once(good, "3692217600", "3692304000"), SATTIME_EHASH},
      {"the expiry moved", replace_once(good, "#@\t4023129600", "#@\t4991593600"), SATTIME_EHASH},
      {"a step left out", replace_once(good, "3644697600      36      # 1 Jul 2015\n", ""),
       SATTIME_EHASH},
      {"a hash digit changed", replace_once(good, "a9bad145", "a9bad146"), SATTIME_EHASH},
      {"no #h line", replace_once(good, hash_line, ""), SATTIME_EHASH},
      {"cut short before its end", good.substr(0, good.find("3692217600")), SATTIME_EHASH},
      {"a blank for the tab after #h", replace_once(good, "#h\ta9bad145", "#h a9bad145"),
       SATTIME_OK},
      {"hash words in capitals", replace_once(good, "a9bad145", "A9BAD145"), SATTIME_OK},
      {"comments and blank lines changed", replace_once(good, "#\tATOMIC TIME", "\n# another\n"),
       SATTIME_OK},
      {"CR LF line ends",
       [&] {
         std::string s;
         for (char c : good) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }(),
       SATTIME_OK},
      {"a hash of four words", replace_once(good, " 5923836a", ""), SATTIME_EREAD},
      {"a hash word of nine digits", replace_once(good, "5923836a", "05923836a"), SATTIME_EREAD},
      {"a data line that is not two numbers",
       replace_once(good, "3692217600      37", "3692217600      x37"), SATTIME_EREAD},
      {"a negative TAI-UTC", replace_once(good, "3692217600      37", "3692217600      -37"),
       SATTIME_EREAD},
      {"a second #h line", good + hash_line, SATTIME_EREAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeapData d{};
    EXPECT_EQ(c.want, read_any(c.text, &d));
  }
}

TEST(LeapList, FixturesWithTheirOwnHashes) {
  struct Case {
    const char* file;
    int32_t steps, tai_utc;
    double expiry;
  };
  const Case cases[] = {
      {"leap-seconds-2015.list", 27, 36, timegm_of(2016, 6, 28)},
      {"leap-seconds-2100.list", 28, 37, timegm_of(2100, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LeapData d{};
    ASSERT_EQ(SATTIME_OK, read_any(read_file(kFixtures + c.file), &d));
    EXPECT_EQ(c.steps, d.steps.count);
    // The last step is checked along with the count, since a reader could find the right number of
    // lines and still misplace the values.
    EXPECT_EQ(c.tai_utc, d.steps.tai_utc[d.steps.count - 1]);
    EXPECT_EQ(c.expiry, d.expiry_unix);
  }
}

// The 1-based line on which needle starts in text (the needle must be there).
int32_t line_of(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  EXPECT_NE(std::string::npos, at) << needle;
  // Returning here avoids advancing an iterator by npos. -1 matches no reported line, so the
  // comparison fails too.
  if (at == std::string::npos) return -1;
  return 1 + static_cast<int32_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Adds a CR before each LF and leaves the number of LFs alone, so a line number found in the
// original text also holds for the converted one. The input must not have CR LF ends already.
std::string crlf(const std::string& text) {
  std::string s;
  for (char c : text) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return s;
}

// Line numbers start at 1, and 0 means that no single line is at fault, as when the "#h" line is
// missing. The cause is compared as a whole, so a change in the library's wording needs the same
// change here.
struct FaultCase {
  const char* what;
  std::string text;
  int status;
  int32_t line;
  std::string cause;
};

void expect_faults(const FaultCase* begin, const FaultCase* end) {
  for (const FaultCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    // Zeroed for each case, so that a line or cause left by the case before cannot satisfy this
    // one.
    LeapData d{};
    EXPECT_EQ(c->status, read_any(c->text, &d));
    EXPECT_EQ(c->line, d.fault.line);
    EXPECT_EQ(c->cause, d.fault.cause);
  }
}

const std::string kDataForm = "data line not in the form \"<NTP seconds> <TAI-UTC>\"";
const std::string kHashForm =
    "\"#h\" line not in the form \"#h <five hexadecimal words of up to 8 digits>\"";
const std::string kTooMany = "a leap second after 1992 past the 31 a table holds";

// A list the reader refuses names the line at fault and what is wrong with
// it; the lines are found in the text itself, so they hold for CR LF ends too.
TEST(LeapList, FaultsNameTheirLine) {
  const std::string good = read_file(kBundledList);
  const std::string hash_text = good.substr(good.find("\n#h") + 1);
  const std::string hash_words = "a9bad145 84c31c70 758402aa b37bfd54 5923836a";
  // The cases below edit these words. If a new bundled list brings another hash, the test stops
  // here with a clear reason instead of failing case by case.
  ASSERT_EQ(0u, hash_text.find("#h\t" + hash_words));
  const std::string last = "3692217600      37";
  // 32 leap seconds after 1992, one more than a table holds, with no hash:
  // the reader stops at the 32nd before it looks for one.
  // NTP seconds of 1993-01-01, then steps 200 days apart.
  constexpr int64_t kNtp1993 = 725846400 + kNtpToUnix;
  // The steps need only be whole days in rising order, so a plain spacing of 200 days does. The
  // opening "#" makes the text a list, and the 1972 line gives the base of 10 s from which each
  // step adds one.
  constexpr int64_t kApart = 200 * 86400;
  std::string too_many = "#\n2272060800 10\n";
  for (int i = 0; i < 32; ++i) {
    too_many += std::to_string(kNtp1993 + kApart * i) + " " + std::to_string(11 + i) + "\n";
  }
  const std::string step_32 = std::to_string(kNtp1993 + kApart * 31) + " 42";
  const std::string bad_value = replace_once(good, last, "3692217600      x37");
  // Expected lines are looked up in the unedited list: an edit within one line, or the removal of
  // its end, does not move the lines before it.
  const FaultCase cases[] = {
      {"a data line that is not two numbers", bad_value, SATTIME_EREAD, line_of(good, last),
       kDataForm},
      {"the same with CR LF line ends", crlf(bad_value), SATTIME_EREAD, line_of(good, last),
       kDataForm},
      {"a negative TAI-UTC", replace_once(good, last, "3692217600      -37"), SATTIME_EREAD,
       line_of(good, last), kDataForm},
      {"NTP seconds of 13 digits", replace_once(good, last, "0003692217600 37"), SATTIME_EREAD,
       line_of(good, last), kDataForm},
      {"a third number", replace_once(good, last, last + " 1"), SATTIME_EREAD, line_of(good, last),
       kDataForm},
      {"a \"#$\" that is no number", replace_once(good, "#$\t3992312697", "#$\tsoon"),
       SATTIME_EREAD, line_of(good, "#$\t3992312697"),
       "\"#$\" line not in the form \"#$ <NTP seconds>\""},
      {"a \"#@\" with text after it", replace_once(good, "#@\t4023129600", "#@\t4023129600 x"),
       SATTIME_EREAD, line_of(good, "#@\t4023129600"),
       "\"#@\" line not in the form \"#@ <NTP seconds>\""},
      {"a hash of four words", replace_once(good, " 5923836a", ""), SATTIME_EREAD,
       line_of(good, "#h"), kHashForm},
      {"a hash word of nine digits", replace_once(good, "5923836a", "05923836a"), SATTIME_EREAD,
       line_of(good, "#h"), kHashForm},
      {"a hash word that is not hexadecimal", replace_once(good, "5923836a", "5923836g"),
       SATTIME_EREAD, line_of(good, "#h"), kHashForm},
      {"a second \"#h\" line", good + hash_text, SATTIME_EREAD, line_of(good, "#h") + 1,
       "a second \"#h\" line (the first is line " + std::to_string(line_of(good, "#h")) + ")"},
      // The data are the list's own: their SHA-1 is the hash the list gave.
      {"a hash digit changed", replace_once(good, "a9bad145", "a9bad146"), SATTIME_EHASH,
       line_of(good, "#h"), "\"#h\" hash does not match the data, whose SHA-1 is " + hash_words},
      {"no \"#h\" line", replace_once(good, hash_text, ""), SATTIME_EHASH, 0,
       "no \"#h\" line, the SHA-1 of its data that a leap-seconds.list carries"},
      {"a 32nd leap second after 1992", too_many, SATTIME_EFULL, line_of(too_many, step_32),
       kTooMany},
  };
  expect_faults(std::begin(cases), std::end(cases));
  // A changed value: the #h line is at fault, and the cause gives the
  // data's own SHA-1, not the list's.
  LeapData d{};
  // The edited value is well formed, so only the hash can reveal it. As the data changed, the
  // SHA-1 in the message must differ from the list's own words, the reverse of the case with a
  // changed hash digit.
  ASSERT_EQ(SATTIME_EHASH, read_any(replace_once(good, last, "3692217600      38"), &d));
  EXPECT_EQ(line_of(good, "#h"), d.fault.line);
  const std::string cause = d.fault.cause;
  const std::string prefix = "\"#h\" hash does not match the data, whose SHA-1 is ";
  ASSERT_EQ(0u, cause.find(prefix)) << cause;
  // Five words of eight digits and four blanks between them: 5 * 8 + 4 = 44.
  EXPECT_EQ(44u, cause.size() - prefix.size()) << cause;
  EXPECT_EQ(std::string::npos, cause.find(hash_words)) << cause;
  // A list that loads leaves no fault.
  LeapData ok{};
  ASSERT_EQ(SATTIME_OK, read_any(good, &ok));
  EXPECT_EQ(0, ok.fault.line);
  EXPECT_STREQ("", ok.fault.cause);
}

// ---- IERS Leap_Second.dat -----------------------------------------------------------

TEST(LeapIers, FixtureMatchesTheList) {
  // The same steps come from two notations, MJD with a calendar date in one file and NTP seconds
  // in the other. The expiries differ between the files, so the fixture's is checked against its
  // own date.
  LeapData iers{}, list{};
  ASSERT_EQ(SATTIME_OK, read_any(read_file(kFixtures + "Leap_Second.dat"), &iers));
  ASSERT_EQ(SATTIME_OK, read_any(read_file(kBundledList), &list));
  EXPECT_EQ(SATTIME_LEAP_IERS, iers.format);
  EXPECT_EQ(steps_of(list), steps_of(iers));
  EXPECT_EQ(0, iers.irregular_step);
  EXPECT_EQ(timegm_of(2023, 6, 28), iers.expiry_unix);
  EXPECT_EQ(10, iers.table.count);
}

TEST(LeapIers, RowsMustBeInForm) {
  const std::string head = "#  File expires on 28 June 2023\n";
  struct Case {
    const char* what;
    std::string rows;
    int want;
    int32_t steps;
  };
  // MJD 40587 is 1970-01-01, so 41317 is day 730, which is 1972-01-01, and 41318 disagrees with
  // that date. The ".0" may be left out, but any other fraction is refused.
  const Case cases[] = {
      {"two rows", "    41317.0    1  1 1972       10\n    41499.0    1  7 1972       11\n",
       SATTIME_OK, 2},
      {"an MJD without its .0", "41317 1 1 1972 10\n", SATTIME_OK, 1},
      {"an MJD that is not the date", "41318.0 1 1 1972 10\n", SATTIME_EREAD, 0},
      {"a day that does not exist", "41317.0 31 2 1972 10\n", SATTIME_EREAD, 0},
      {"a sixth column", "41317.0 1 1 1972 10 x\n", SATTIME_EREAD, 0},
      {"a fractional MJD", "41317.5 1 1 1972 10\n", SATTIME_EREAD, 0},
      {"a missing TAI-UTC", "41317.0 1 1 1972\n", SATTIME_EREAD, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeapData d{};
    // Calls the IERS reader directly, so that a malformed row cannot lead the detection to another
    // format and hide the error under test.
    EXPECT_EQ(c.want, read_exact(sattime::detail::read_iers_leap, head + c.rows, &d));
    if (c.want == SATTIME_OK) {
      EXPECT_EQ(c.steps, d.steps.count);
    }
  }
  LeapData d{};
  // A text of comments alone is no error to the reader. It has no steps to offer and marks the
  // missing expiry with NaN.
  ASSERT_EQ(SATTIME_OK, read_exact(sattime::detail::read_iers_leap, "# no expiry\n", &d));
  EXPECT_TRUE(std::isnan(d.expiry_unix));
}

// An IERS row the reader refuses names its line and what is wrong with it.
TEST(LeapIers, FaultsNameTheirLine) {
  const std::string head =
      "#  File expires on 28 June 2023\n#\n#    MJD        Date        TAI-UTC (s)\n";
  const std::string first = "    41317.0    1  1 1972       10\n";
  const std::string kRowForm = "row not in the form \"<MJD> <day> <month> <year> <TAI-UTC>\"";
  std::string too_many = head + first;
  for (int i = 0; i < 32; ++i) {
    // Day 8401 is 1993-01-01, and adding 40587 gives its MJD, so the first row is "48988.0 1 1
    // 1993 11".
    const int64_t days = 8401 + 200 * i;  // from 1993-01-01
    // The date is computed from the same day number because a row whose date and MJD disagree is
    // refused with SATTIME_EREAD, and the table would never fill up.
    const sattime::detail::CivilDate c = sattime::detail::civil_from_days(days);
    too_many += std::to_string(days + 40587) + ".0 " + std::to_string(c.day) + " " +
                std::to_string(c.month) + " " + std::to_string(c.year) + " " +
                std::to_string(11 + i) + "\n";
  }
  const int32_t row = line_of(head + first, first) + 1;  // the row after the first
  // MJD 41499 is 1972-07-01, 182 days after 41317. A row out of form gets one general cause, while
  // a row in form with an impossible or contradicting date gets a cause that names the values.
  const FaultCase cases[] = {
      {"a sixth column", head + first + "41499.0 1 7 1972 11 x\n", SATTIME_EREAD, row, kRowForm},
      {"a missing TAI-UTC", head + first + "41499.0 1 7 1972\n", SATTIME_EREAD, row, kRowForm},
      {"a fractional MJD", head + first + "41499.5 1 7 1972 11\n", SATTIME_EREAD, row, kRowForm},
      {"a word for the month", head + first + "41499.0 1 JUL 1972 11\n", SATTIME_EREAD, row,
       kRowForm},
      {"a day that does not exist", head + first + "41499.0 31 6 1972 11\n", SATTIME_EREAD, row,
       "day 31 of month 6 of 1972 is no date"},
      {"a thirteenth month", head + first + "41499.0 1 13 1972 11\n", SATTIME_EREAD, row,
       "day 1 of month 13 of 1972 is no date"},
      {"an MJD that is not the date", head + first + "41500.0 1 7 1972 11\n", SATTIME_EREAD, row,
       "MJD 41500 is 1972-07-02, not the row's date 1972-07-01"},
      {"the same with CR LF line ends", crlf(head + first + "41500.0 1 7 1972 11\n"), SATTIME_EREAD,
       row, "MJD 41500 is 1972-07-02, not the row's date 1972-07-01"},
      {"a 32nd leap second after 1992", too_many, SATTIME_EFULL, line_of(head + first, first) + 32,
       kTooMany},
  };
  expect_faults(std::begin(cases), std::end(cases));
}

// ---- tai-utc.dat: steps, expiry, where reading stopped ----------------------------

const std::string kHeader = "Leap seconds, one a line\n";
// Julian days begin at noon, so the .5 marks midnight: JD 2441317.5 is MJD 41317, 00:00 on
// 1972-01-01. A step at another fraction of a day is left out by the reader.
const std::string k1972 =
    " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n";
const std::string k1972Jul =
    " 1972 JUL  1 =JD 2441499.5  TAI-UTC=  11.0       S + (MJD - 41317.) X 0.0      S\n";
// Its value is regular only after k1972Jul. Placed directly after k1972 it is a jump from 10 to
// 12, which several cases use as a step of two seconds.
const std::string k1973 =
    " 1973 JAN  1 =JD 2441683.5  TAI-UTC=  12.0       S + (MJD - 41317.) X 0.0      S\n";
// Used without earlier records, so the reader has to supply the 1972 step itself, at 28 - 1 = 27
// s.
const std::string k1993Jul =
    " 1993 JUL  1 =JD 2449169.5  TAI-UTC=  28.0       S + (MJD - 41317.) X 0.0      S\n";

TEST(TaiUtcFile, StepsAndFindings) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int32_t> tai_utc;
    // irregular is the number, from 1, of the first irregular step, counting a supplied 1972 step
    // and steps left out. stopped is the line, from 1, where reading ended early. In both, 0 means
    // there was none.
    int32_t irregular, stopped;
  };
  // A step is measured against the last one kept. After 10 and a refused 150, a step to 11 is one
  // second up and is kept. An irregular step may still be kept: a step back to 9 stays, and a
  // missing or fractional value counts as one second more, yet each is reported as step 2.
  const Case cases[] = {
      {"three regular steps", kHeader + k1972 + k1972Jul + k1973, {10, 11, 12}, 0, 0},
      {"records before 1972 are no steps",
       kHeader +
           " 1968 FEB  1 =JD 2439887.5  TAI-UTC=   4.2131700 S + (MJD - 39126.) X 0.002592 S\n" +
           k1972,
       {10},
       0,
       0},
      {"a garbled middle line stops the reading there",
       kHeader + k1972 + k1972Jul + " 19#3 JAN  1 =JD 2441683.5\n" + k1973,
       {10, 11},
       0,
       4},
      {"trailing blank lines are the end, not a stop", kHeader + k1972 + "\n \n\t\n", {10}, 0, 0},
      {"a NUL where a year belongs stops the reading",
       kHeader + k1972 + std::string(1, '\0') + k1972Jul,
       {10},
       0,
       3},
      {"lines ending in CR alone hide in the first line",
       "header\r" + k1972.substr(0, k1972.size() - 1) + "\r" +
           k1972Jul.substr(0, k1972Jul.size() - 1),
       {10},
       0,
       1},
      {"CR LF line ends read whole", "header\r\n" + k1972 + k1972Jul, {10, 11}, 0, 0},
      {"1972-01-01 missing: it is supplied and the first listed step is irregular",
       kHeader + k1972Jul,
       {10, 11},
       0,
       0},
      {"a file from 1993 on: 1972-01-01 supplied one second below its first step",
       kHeader + k1993Jul,
       {27, 28},
       2,
       0},
      {"a step of two seconds is left out: UTC days have 86399..86401 seconds",
       kHeader + k1972 + k1973,
       {10},
       2,
       0},
      {"a step of 140 s is left out, the next regular one kept",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5  TAI-UTC= 150.0 S\n" + k1973,
       {10},
       2,
       0},
      {"a step after a hostile one still reads",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5  TAI-UTC= 150.0 S\n" +
           " 1973 JAN  1 =JD 2441683.5  TAI-UTC=  11.0 S\n",
       {10, 11},
       2,
       0},
      {"a step back by one second is a removed second",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5  TAI-UTC=   9.0 S\n",
       {10, 9},
       2,
       0},
      {"a step of no seconds is left out",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5  TAI-UTC=  10.0 S\n" + k1973,
       {10},
       2,
       0},
      {"a step far below is left out",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5  TAI-UTC= 99999.0 S\n",
       {10},
       2,
       0},
      {"a step without its value takes one more",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5\n",
       {10, 11},
       2,
       0},
      {"a fractional value after 1972 is no whole step",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.5  TAI-UTC=  10.5 S\n",
       {10, 11},
       2,
       0},
      {"a step out of order is left out",
       kHeader + k1972 + k1972Jul + k1973 + k1972Jul,
       {10, 11, 12},
       4,
       0},
      {"a step not at midnight is left out",
       kHeader + k1972 + " 1972 JUL  1 =JD 2441499.25 TAI-UTC= 11.0 S\n" + k1972Jul,
       {10, 11},
       2,
       0},
      {"1972-01-01 with another value",
       kHeader + " 1972 JAN  1 =JD 2441317.5 TAI-UTC= 9.0 S\n",
       {9},
       1,
       0},
      {"an empty file still has the 1972 step", "", {10}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeapData d{};
    // Each of these texts loads: for a tai-utc.dat, irregular steps and an early stop are findings
    // in the result and do not change the status.
    ASSERT_EQ(SATTIME_OK, read_any(c.text, &d));
    EXPECT_EQ(SATTIME_LEAP_TAIUTC, d.format);
    EXPECT_EQ(c.tai_utc, std::vector<int32_t>(d.steps.tai_utc, d.steps.tai_utc + d.steps.count));
    EXPECT_EQ(sattime::detail::kDay1972, d.steps.day[0]);
    // The days must rise strictly whatever the file's order was, so two steps can never share a
    // day.
    for (int32_t i = 1; i < d.steps.count; ++i) EXPECT_LT(d.steps.day[i - 1], d.steps.day[i]);
    EXPECT_EQ(c.irregular, d.irregular_step);
    EXPECT_EQ(c.stopped, d.stopped_line);
  }
}

// The records a reader met, before 1972 too: a file of none is the one the
// loader refuses.
TEST(LeapRecords, CountedInEveryFormat) {
  struct Case {
    const char* what;
    std::string text;
    int32_t records;
  };
  // records counts what was read, not what was kept. The jump from 10 to 12 s is left out of the
  // steps but is one of the 3, and the bundled tai-utc.dat has 41 records for 28 steps because 13
  // lie before 1972.
  const Case cases[] = {
      {"an empty file", "", 0},
      {"a first line only", kHeader, 0},
      {"a first line and blank lines", kHeader + "\n  \n", 0},
      {"an IERS file with its expiry and no rows", "#  File expires on 28 June 2023\n", 0},
      {"records before 1972 count",
       kHeader +
           " 1968 FEB  1 =JD 2439887.5  TAI-UTC=   4.2131700 S + (MJD - 39126.) X 0.002592 S\n",
       1},
      {"every record, left out or not", kHeader + k1972 + k1973 + k1972Jul, 3},
      {"the bundled tai-utc.dat", read_file(kBundledTaiUtc), 41},
      {"the bundled list", read_file(kBundledList), 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeapData d{};
    ASSERT_EQ(SATTIME_OK, read_any(c.text, &d));
    EXPECT_EQ(c.records, d.records);
  }
}

TEST(TaiUtcFile, MoreStepsThanSlotsAreLeftOut) {
  std::string text = kHeader;
  for (int i = 0; i < 200; ++i) {
    char line[80];
    // Each line is one day and one second after the last, from JD 2441317.5 with 10 s, so the
    // steps are regular and only the table's size can end them. The written year stays 1980 while
    // the Julian day moves on from 1972, which shows that the steps take their day from the JD.
    std::snprintf(line, sizeof line, " 1980 JAN  1 =JD %.1f  TAI-UTC= %d.0 S\n", 2441317.5 + i,
                  10 + i);
    text += line;
  }
  LeapData d{};
  ASSERT_EQ(SATTIME_OK, read_any(text, &d));
  EXPECT_EQ(sattime::detail::kUtcSlots, d.steps.count);
  // The first step without a slot is the one reported, as the steps before it are regular.
  EXPECT_EQ(sattime::detail::kUtcSlots + 1, d.irregular_step);
  EXPECT_EQ(0, d.table.count);  // all dated 1980 by their year: no classic entry
}

TEST(TaiUtcFile, ExpiryInTheFirstLine) {
  struct Case {
    const char* what;
    std::string first_line;
    double want;
  };
  // Only a real date after the word "expires" counts. The "updated" date beside it is passed over,
  // and month 13 or 29 February 2023 gives NaN like a missing expiry, without making the file
  // unreadable.
  const Case cases[] = {
      {"as the data tree writes it",
       "tai-utc.dat from tzdata, updated 2025-07-07, expires 2026-06-28", timegm_of(2026, 6, 28)},
      {"the last one counts", "expires 2020-01-01 expires 2024-02-29", timegm_of(2024, 2, 29)},
      {"no expiry", "tai-utc.dat from somewhere", std::nan("")},
      {"not a date", "expires 2026-13-01", std::nan("")},
      {"no such day", "expires 2023-02-29", std::nan("")},
      {"on the second line only", "header\nexpires 2026-06-28", std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeapData d{};
    // A record follows the line under test, so the text is an ordinary tai-utc.dat whatever its
    // first line says.
    ASSERT_EQ(SATTIME_OK, read_any(c.first_line + "\n" + k1972, &d));
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(d.expiry_unix)) << d.expiry_unix;
    } else {
      EXPECT_EQ(c.want, d.expiry_unix);
    }
  }
}

// ---- The data tree ---------------------------------------------------------------

TEST(DataTree, TaiUtcAndListAgreeStepForStep) {
  // Ties the two bundled files together: when one gets a new step or expiry, the other must get it
  // in the same change. The zero findings also rule out a tai-utc.dat that agrees only because a
  // bad line was dropped.
  LeapData dat{}, list{};
  ASSERT_EQ(SATTIME_OK, read_any(read_file(kBundledTaiUtc), &dat));
  ASSERT_EQ(SATTIME_OK, read_any(read_file(kBundledList), &list));
  EXPECT_EQ(SATTIME_LEAP_TAIUTC, dat.format);
  EXPECT_EQ(steps_of(list), steps_of(dat));
  EXPECT_EQ(list.expiry_unix, dat.expiry_unix);
  EXPECT_EQ(0, dat.irregular_step);
  EXPECT_EQ(0, dat.stopped_line);
}

}  // namespace
