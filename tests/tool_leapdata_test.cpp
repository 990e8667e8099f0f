// The sattime command's tests of tools/leapdata.cpp: the command's leap-second data. The bundled
// tree, tables that do not load or are doubtful, --leap-info of each format, --make-leap-file from
// a leap-seconds.list through the library's reader, the installed command.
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

// A leap-seconds.list text with its "#h" line appended: the SHA-1, by
// coreutils' sha1sum, of the "#$" and "#@" numbers and then each data line's
// two numbers, without white space, as five words. With `header`, the hash
// is of that text in place of the list's own "#$"/"#@" lines (a wrong hash).
std::string with_hash(const std::string& list, const std::string& header = "") {
  std::string updated, expires, data;
  const auto numbers = [](const std::string& line, int count) {
    std::istringstream in(line);
    std::string out;
    for (std::string word; count-- > 0 && in >> word;) out += word;
    return out;
  };
  for (const std::string& line : lines_of(header.empty() ? list : header + list)) {
    if (line.starts_with("#$") && updated.empty()) {
      updated = numbers(line.substr(2), 1);
    } else if (line.starts_with("#@") && expires.empty()) {
      expires = numbers(line.substr(2), 1);
    } else if (!line.empty() && line[0] != '#' && line.find('\0') == std::string::npos) {
      data += numbers(line, 2);
    }
  }
  char name[] = "/tmp/sattime-hash-XXXXXX";
  const int fd = mkstemp(name);
  const std::string text = updated + expires + data;
  EXPECT_EQ(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
  close(fd);
  std::FILE* p = popen(("sha1sum " + std::string(name)).c_str(), "r");
  char hex[41] = {};
  EXPECT_EQ(1u, std::fread(hex, 40, 1, p));
  pclose(p);
  unlink(name);
  std::string line = "#h";
  for (int i = 0; i < 5; ++i) line += " " + std::string(hex + 8 * i, 8);
  return list + line + "\n";
}

// The SHA-1 of a list's data as with_hash gives it: "w1 w2 w3 w4 w5".
std::string data_hash(const std::string& list) {
  const std::string hashed = with_hash(list);
  const size_t at = hashed.rfind("#h ");
  return hashed.substr(at + 3, 44);
}

// text with the first `from` replaced by `to`.
std::string replace_first(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The 1-based line of text on which needle starts.
int line_of(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  EXPECT_NE(std::string::npos, at) << needle;
  return 1 +
         static_cast<int>(std::count(text.begin(), text.begin() + std::min(at, text.size()), '\n'));
}

// With QXVARROOT unset the build tree's command uses the source tree's data.
// That tree runs to 2027-06-28: --leap-info says so, and neither it nor a
// conversion warns.
TEST(ToolLeapData, QxvarrootUnsetUsesTheBundledTree) {
  ScopedEnv unset("QXVARROOT", nullptr);
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  char real[PATH_MAX];
  ASSERT_NE(nullptr, realpath(SATTIME_DATA_DIR, real));
  const std::string path = std::string(real) + "/common/tai-utc.dat";
  const ChildResult info = sattime({"--leap-info"});
  EXPECT_EQ(0, info.exit_status);
  EXPECT_EQ("file     " + path +
                "\nformat   tai-utc.dat\n"
                "steps    28 TAI-UTC steps from 1972-01-01 on, 10 leap seconds after 1992\n"
                "tai-utc  37 s now\nlast     2017-01-01 (TAI-UTC 37 s from then on)\n"
                "expires  2027-06-28 (not expired)\n"
                "chosen   the latest expiry among: " +
                path + " (expires 2027-06-28), ",
            info.out.substr(0, info.out.find("), ") + 3));
  EXPECT_EQ(1u, lines_of(info.out.substr(info.out.find("chosen "))).size()) << info.out;
  EXPECT_EQ("", info.err);
  const Instant& in = kInstants[2];
  const ChildResult r = sattime({"--to", "tai58", in.text("iso")});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ(in.tai93() + kTai58MinusTai93, std::strtod(r.out.c_str(), nullptr));
  EXPECT_EQ("", r.err);
}

// A root without a leap-second file: the forms that need one fail with one
// message, the others still work.
TEST(ToolLeapData, NoTableUnderTheRoot) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  ScopedEnv root("QXVARROOT", dir.c_str());
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const ChildResult r = sattime({"--to", "tai93", "2005001"});
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(
      "sattime: no leap-second table under QXVARROOT=" + dir + ": leap second file not found\n",
      r.err);
  const ChildResult all = sattime({"2005001"});
  EXPECT_EQ(1, all.exit_status);
  const ChildResult iso = sattime({"--to", "iso", "2005001"});
  EXPECT_EQ(0, iso.exit_status);
  EXPECT_EQ("2005-01-01T00:00:00.000Z\n", iso.out);
  {
    ScopedEnv file("SATTIME_LEAP_FILE", (dir + "/none").c_str());
    const ChildResult named = sattime({"--to", "tai93", "2005001"});
    EXPECT_EQ(1, named.exit_status);
    EXPECT_EQ("sattime: no leap-second table from SATTIME_LEAP_FILE=" + dir +
                  "/none: leap second file not found\n",
              named.err);
  }
}

// A file with no leap second after 1992 loads as an empty table: TAI values
// count none, the command says so once on standard error whenever it uses the
// table, and --leap-info says so too.
TEST(ToolLeapData, EmptyTableWarnsOnce) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  mkdir((dir + "/common").c_str(), 0700);
  const std::string path = dir + "/common/tai-utc.dat";
  write_file(path, "header\n 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S\n");
  ScopedEnv root("QXVARROOT", dir.c_str());
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const std::string warning =
      "sattime: warning: " + path + " holds no leap second after 1992; TAI values count none\n";
  const std::string kField =
      "a date, time or zone field out of range (second 60 only in an inserted leap second)\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"two TAI values, one warning",
       {"--to", "tai93", "2005001", "2017001"},
       "",
       0,
       "378691200\n757382400\n",
       warning},
      {"bulk: second 60 is no leap second in it",
       {"--from", "iso", "--to", "tai93"},
       "2016-12-31T23:59:60Z\n2005-01-01T00:00:00Z\n",
       1,
       "\n378691200\n",
       warning + "sattime: <stdin>:1: bad time \"2016-12-31T23:59:60Z\": " + kField},
      {"a second 60 where the table has none",
       {"--to", "tai93", "2016-12-31T23:59:60Z"},
       "",
       1,
       "",
       warning + "sattime: bad time \"2016-12-31T23:59:60Z\": " + kField},
      {"UTC forms alone do not depend on the table: no warning",
       {"--to", "iso", "2005001"},
       "",
       0,
       "2005-01-01T00:00:00.000Z\n",
       ""},
      {"nor Unix seconds to UTC text",
       {"--to", "iso", "--unix", "0"},
       "",
       0,
       "1970-01-01T00:00:00.000Z\n",
       ""},
      {"--leap-info",
       {"--leap-info"},
       "",
       0,
       "file     " + path +
           "\nformat   tai-utc.dat\n"
           "steps    1 TAI-UTC steps from 1972-01-01 on, 0 leap seconds after 1992\n"
           "tai-utc  10 s now\nlast     1972-01-01 (TAI-UTC 10 s from then on)\n"
           "expires  not given in the file\n"
           "chosen   the first leap-second file under QXVARROOT=" +
           dir + "\n",
       warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args, c.input);
    EXPECT_EQ(c.status, r.exit_status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
  }
  std::remove(path.c_str());
}

struct TableFacts {
  int32_t count = -1;
  double last = 0.0;
  std::vector<int> counts;  // leapseconds_since_1993_unix around each tzdata step
  bool operator==(const TableFacts&) const = default;
};

// The library's view of the table under root, read in a child process (the
// table loads once per process).
TableFacts table_under(const std::string& root) {
  ScopedEnv env("QXVARROOT", root.c_str());
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const ChildResult r = run_in_child([] {
    if (init_leapsecond_arrays_r() != SATTIME_OK) _exit(3);
    int32_t count = 0;
    double last = 0.0;
    sattime_leapsecond_info(nullptr, &count, &last);
    std::printf("%d %.1f", count, last);
    for (const int64_t s : leap_list().step_unix) {
      std::printf(" %d %d", leapseconds_since_1993_unix(static_cast<double>(s) - 1),
                  leapseconds_since_1993_unix(static_cast<double>(s)));
    }
  });
  EXPECT_EQ(0, r.exit_status) << root;
  TableFacts f;
  std::istringstream in(r.out);
  in >> f.count >> f.last;
  for (int n = 0; in >> n;) f.counts.push_back(n);
  return f;
}

// --make-leap-file output, read back by the library, counts as the bundled
// file counts, and --leap-info reports it with its expiry.
TEST(ToolLeapData, MadeFileReadsBackAsTheBundledOne) {
  const ChildResult r = sattime({"--make-leap-file"});
  EXPECT_EQ(0, r.exit_status);
  const LeapList& list = leap_list();
  const bool expired = static_cast<double>(list.expires) <= static_cast<double>(std::time(nullptr));
  const std::string expiry = strftime_utc(list.expires, "%Y-%m-%d");
  EXPECT_EQ(expired ? "sattime: warning: " + std::string(kLeapList) + " expired on " + expiry +
                          "; a leap second may have been announced since: get a current list\n"
                    : "",
            r.err);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(list.step_unix.size() + 1, lines.size());
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  mkdir((dir + "/common").c_str(), 0700);
  write_file(dir + "/common/tai-utc.dat", r.out);
  const TableFacts made = table_under(dir);
  const TableFacts bundled = table_under(SATTIME_DATA_DIR);
  EXPECT_EQ(leaps_since_1993(1e12), made.count);
  EXPECT_EQ(bundled.count, made.count);
  EXPECT_EQ(bundled.last, made.last);
  EXPECT_EQ(bundled.counts, made.counts);
  {
    ScopedEnv root("QXVARROOT", dir.c_str());
    ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
    const ChildResult info = sattime({"--leap-info"});
    EXPECT_EQ(expired ? 1 : 0, info.exit_status);
    EXPECT_EQ("file     " + dir + "/common/tai-utc.dat\nformat   tai-utc.dat\n" +
                  printed("steps    %zu TAI-UTC steps from 1972-01-01 on, %d leap seconds after "
                          "1992\n",
                          list.step_unix.size(), made.count) +
                  printed("tai-utc  %d s now\n", 27 + made.count) + "last     " +
                  strftime_utc(list.step_unix.back(), "%Y-%m-%d") +
                  printed(" (TAI-UTC %d s from then on)\n", 27 + made.count) + "expires  " +
                  expiry + (expired ? " (expired)" : " (not expired)") + "\n" +
                  "chosen   the first leap-second file under QXVARROOT=" + dir + "\n",
              info.out);
  }
  std::remove((dir + "/common/tai-utc.dat").c_str());
}

// The record layout of the published tai-utc.dat, from a small list.
TEST(ToolLeapData, MadeFileLayout) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string list = dir + "/leap-seconds.list";
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string out, err;
  };
  const std::string kHeader = "sattime --make-leap-file from " + list;
  const std::string kRecords =
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n"
      " 1972 JUL  1 =JD 2441499.5  TAI-UTC=  11.0       S + (MJD - 41317.) X 0.0      S\n"
      " 1973 JAN  1 =JD 2441683.5  TAI-UTC=  12.0       S + (MJD - 41317.) X 0.0      S\n";
  const std::string kSteps =
      "2272060800\t10\t# 1 Jan 1972\n2287785600\t11\t# 1 Jul 1972\n2303683200\t12\t# 1 Jan 1973\n";
  const std::string kIrregular = "sattime: " + list +
                                 ": TAI-UTC step 2 is not one second more "
                                 "than the last, at a midnight: refused\n";
  const std::string kNotRead =
      "sattime: " + list + ": line 3: data line not in the form \"<NTP seconds> <TAI-UTC>\"\n";
  const Case cases[] = {
      {"current list", with_hash("# comment\n#$\t3676924800\n#@\t4133894400\n" + kSteps), 0,
       kHeader + ", expires 2030-12-31\n" + kRecords, ""},
      {"expired list", with_hash("#@\t3155673600\n" + kSteps), 0,
       kHeader + ", expires 2000-01-01\n" + kRecords,
       "sattime: warning: " + list +
           " expired on 2000-01-01; a leap second may have been "
           "announced since: get a current list\n"},
      {"no expiry line", with_hash("# steps only\n" + kSteps), 0, kHeader + "\n" + kRecords, ""},
      {"no comment first: not read as a list", with_hash(kSteps), 1, "",
       "sattime: " + list +
           ": the library reads it as tai-utc.dat, not as a leap-seconds.list "
           "(which starts with a '#' line)\n"},
      {"a hash that does not match", with_hash("#@\t4133894400\n" + kSteps, "#@\t4133894401\n"), 1,
       "",
       "sattime: " + list + ": line 5: \"#h\" hash does not match the data, whose SHA-1 is " +
           data_hash("#@\t4133894400\n" + kSteps) + ": refused\n"},
      {"no hash", "#@\t4133894400\n" + kSteps, 1, "",
       "sattime: " + list +
           ": no \"#h\" line, the SHA-1 of its data that a leap-seconds.list carries: "
           "refused\n"},
      {"a step of two seconds", with_hash("# x\n2272060800\t10\n2287785600\t12\n"), 1, "",
       kIrregular},
      {"a step not at midnight", with_hash("# x\n2272060800 10\n2287785601 11\n"), 1, "",
       kIrregular},
      {"a garbage line", with_hash("# x\n2272060800 10\nhello\n"), 1, "", kNotRead},
      {"no steps", with_hash("# only comments\n"), 1, "",
       "sattime: " + list + ": leap second file holds no records\n"},
      {"no comment first, steps that are not a list's", "2272060800\t10\n2287785600\t12\n", 1, "",
       "sattime: " + list +
           ": the library reads it as tai-utc.dat, not as a "
           "leap-seconds.list (which starts with a '#' line)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(list, c.text);
    const ChildResult r = sattime({"--make-leap-file", list});
    EXPECT_EQ(c.status, r.exit_status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
  }
  const ChildResult missing = sattime({"--make-leap-file", dir + "/none"});
  EXPECT_EQ(1, missing.exit_status);
  EXPECT_EQ("sattime: cannot read " + dir + "/none: No such file or directory\n", missing.err);
  std::remove(list.c_str());
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fixture(const char* name) {
  return std::string(SATTIME_SOURCE_DIR "/tests/data/") + name;
}

// The expiry warning up to its remedy, which depends on the files on the
// machine (ToolLeapStatus.RemedyNamesTheFreshestFile checks it).
std::string expired_warning(const std::string& path, const char* date) {
  return "sattime: warning: the leap-second table " + path + " expired on " + date +
         "; a leap second may have been announced since: \n";
}

// err with each line's remedy (after "announced since: ") cut off.
std::string without_remedies(const std::string& err) {
  constexpr std::string_view kSince = "announced since: ";
  std::string out;
  for (const std::string& line : lines_of(err)) {
    const size_t at = line.find(kSince);
    out += (at == std::string::npos ? line : line.substr(0, at + kSince.size())) + "\n";
  }
  return out;
}

// --leap-info on each fixture format, chosen by --leap-file or by
// SATTIME_LEAP_FILE: the listing, and exit 1 with one warning when expired.
TEST(ToolLeapStatus, LeapInfoOfEachFormat) {
  struct Case {
    const char* what;
    std::string path;
    int status;
    std::string out, err;
  };
  const std::string iers = fixture("Leap_Second.dat");
  const std::string old_list = fixture("leap-seconds-2015.list");
  const std::string current = fixture("leap-seconds-2100.list");
  const std::string kSteps28 =
      "steps    28 TAI-UTC steps from 1972-01-01 on, 10 leap seconds after 1992\n"
      "tai-utc  37 s now\nlast     2017-01-01 (TAI-UTC 37 s from then on)\n";
  const Case cases[] = {
      {"IERS file, expired 2023", iers, 1,
       "file     " + iers + "\nformat   IERS Leap_Second.dat\n" + kSteps28 +
           "expires  2023-06-28 (expired)\n",
       expired_warning(iers, "2023-06-28")},
      {"list without the 2017 step, expired 2016", old_list, 1,
       "file     " + old_list +
           "\nformat   leap-seconds.list\n"
           "steps    27 TAI-UTC steps from 1972-01-01 on, 9 leap seconds after 1992\n"
           "tai-utc  36 s now\nlast     2015-07-01 (TAI-UTC 36 s from then on)\n"
           "expires  2016-06-28 (expired)\n",
       expired_warning(old_list, "2016-06-28")},
      {"current list", current, 0,
       "file     " + current + "\nformat   leap-seconds.list\n" + kSteps28 +
           "expires  2100-01-01 (not expired)\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--leap-info", "--leap-file", c.path});
    EXPECT_EQ(c.status, r.exit_status);
    EXPECT_EQ(c.out + "chosen   given by --leap-file\n", r.out);
    EXPECT_EQ(c.err, without_remedies(r.err));
    ScopedEnv file("SATTIME_LEAP_FILE", c.path.c_str());
    const ChildResult env = sattime({"--leap-info"});
    EXPECT_EQ(c.status, env.exit_status);
    EXPECT_EQ(c.out + "chosen   named by SATTIME_LEAP_FILE\n", env.out);
    EXPECT_EQ(c.err, without_remedies(env.err));
  }
}

// --make-leap-file --output PATH and --install write the made file in place
// by a rename, and refuse a target that is no regular file or that holds a
// table expiring after the list; --install writes the data tree in use.
TEST(ToolLeapData, MadeFileWrittenInPlace) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  mkdir((dir + "/common").c_str(), 0700);
  const std::string list = std::string(SATTIME_DATA_DIR) + "/common/leap-seconds.list";
  const std::string old_list =
      std::string(SATTIME_SOURCE_DIR) + "/tests/data/leap-seconds-2015.list";
  const std::string made = sattime({"--make-leap-file", list}).out;
  ASSERT_FALSE(made.empty());
  const std::string target = dir + "/common/tai-utc.dat";
  {
    const ChildResult r = sattime({"--make-leap-file", list, "--output", target});
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ("sattime: wrote " + target + "\n", r.err);
    EXPECT_EQ(made, read_text(target));
    struct stat st {};
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777u);
  }
  {
    // The same list again replaces it; an older one is refused and leaves it.
    EXPECT_EQ(0, sattime({"--make-leap-file", list, "--output=" + target}).exit_status);
    const ChildResult r = sattime({"--make-leap-file", old_list, "--output", target});
    EXPECT_EQ(1, r.exit_status);
    EXPECT_NE(std::string::npos, r.err.find(target + " expires on 2027-06-28, after the list "
                                                     "(2016-06-28): refused\n"))
        << r.err;
    EXPECT_EQ(made, read_text(target));
  }
  {
    ScopedEnv root("QXVARROOT", dir.c_str());
    ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
    std::remove(target.c_str());
    const ChildResult r = sattime({"--make-leap-file", list, "--install"});
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(made, read_text(target));
    EXPECT_EQ(0, sattime({"--leap-info"}).exit_status) << "the tree in use is current";
    ScopedEnv file("SATTIME_LEAP_FILE", target.c_str());
    const ChildResult named = sattime({"--make-leap-file", list, "--install"});
    EXPECT_EQ(1, named.exit_status);
    EXPECT_NE(std::string::npos, named.err.find("SATTIME_LEAP_FILE names the table in use"))
        << named.err;
  }
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  struct Refused {
    const char* what;
    std::string path;
  };
  for (const Refused& c : {Refused{"a directory", dir}, Refused{"a FIFO", fifo}}) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--make-leap-file", list, "--output", c.path});
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("sattime: " + c.path + " is not a regular file: refused\n", r.err);
  }
  struct Usage {
    const char* what;
    std::vector<std::string> args;
  };
  const Usage usage[] = {
      {"--install alone", {"--install"}},
      {"--output with a conversion", {"--output", target, "--to", "iso", "now"}},
      {"both", {"--make-leap-file", list, "--install", "--output", target}},
      {"an empty path", {"--make-leap-file", list, "--output="}},
  };
  for (const Usage& c : usage) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(2, sattime(c.args).exit_status);
  }
  std::remove(fifo.c_str());
  std::remove(target.c_str());
}

// The expiry warning's remedy, on one line: the freshest unexpired file among
// the command's own tree and the library's default files (their expiries
// from sattime_leap_probe), or how to get one; --quiet and SATTIME_QUIET
// silence it, and a run that does not depend on the table never warns.
TEST(ToolLeapStatus, RemedyNamesTheFreshestFile) {
  const std::string expired = fixture("leap-seconds-2015.list");
  char real[PATH_MAX];
  ASSERT_NE(nullptr, realpath(SATTIME_DATA_DIR, real));
  std::vector<std::string> files = {std::string(real) + "/common/tai-utc.dat"};
  for (size_t i = 0; const char* p = sattime_leap_default_path(i); ++i) files.push_back(p);
  std::string best;
  double best_expiry = static_cast<double>(std::time(nullptr));
  for (const std::string& f : files) {
    double e = 0.0;
    if (sattime_leap_probe(f.c_str(), &e) == SATTIME_OK && e > best_expiry) {
      best = f;
      best_expiry = e;
    }
  }
  const std::string remedy =
      best.empty()
          ? "get a current leap-seconds.list (Debian's tzdata) and run sattime --make-leap-file "
            "LIST --install, or set SATTIME_LEAP_FILE=LIST"
          : "a current list is at " + best + " (expires " +
                strftime_utc(static_cast<int64_t>(best_expiry), "%Y-%m-%d") +
                "): set SATTIME_LEAP_FILE=" + best +
                (best.ends_with(".list") ? " or run sattime --make-leap-file " + best + " --install"
                                         : "");
  ScopedEnv file("SATTIME_LEAP_FILE", expired.c_str());
  const std::string warning =
      "sattime: warning: the leap-second table " + expired +
      " expired on 2016-06-28; a leap second may have been announced since: " + remedy + "\n";
  const ChildResult r = sattime({"--to", "tai93", "2005001", "2006001"});
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ(warning, r.err);
  const ChildResult utc = sattime({"--to", "iso", "--unix", "0"});
  EXPECT_EQ("1970-01-01T00:00:00.000Z\n", utc.out);
  EXPECT_EQ("", utc.err) << "Unix seconds to UTC text do not depend on the table";
  const ChildResult quiet = sattime({"--quiet", "--to", "tai93", "2005001"});
  EXPECT_EQ("378691205\n", quiet.out);
  EXPECT_EQ("", quiet.err);
  const ChildResult info = sattime({"--quiet", "--leap-info"});
  EXPECT_EQ(1, info.exit_status) << "quiet, but still failing on an expired table";
  EXPECT_EQ("", info.err);
  for (const char* on : {"1", "yes"}) {
    ScopedEnv q("SATTIME_QUIET", on);
    EXPECT_EQ("", sattime({"--to", "tai93", "2005001"}).err) << on;
  }
  ScopedEnv off("SATTIME_QUIET", "0");
  EXPECT_EQ(warning, sattime({"--to", "tai93", "2005001", "2006001"}).err);
}

// --leap-file loads before anything is converted: a list whose hash does not
// match, or a missing file, is exit 1 with the library's status text, even
// for forms that need no table.
TEST(ToolLeapStatus, LeapFileThatDoesNotLoad) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string bad = dir + "/leap-seconds.list";
  std::string text = read_text(fixture("leap-seconds-2100.list"));
  const std::string kLast = "\n3692217600      37";
  const size_t at = text.find(kLast);
  ASSERT_NE(std::string::npos, at);
  text[at + kLast.size() - 1] = '8';
  write_file(bad, text);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const std::string kWhy = "line " + std::to_string(line_of(text, "\n#h") + 1) +
                           ": \"#h\" hash does not match the data, whose SHA-1 is " +
                           data_hash(text.substr(0, text.find("\n#h") + 1)) + "\n";
  const std::string kHash = "sattime: cannot use leap-second file " + bad + ": " + kWhy;
  const Case cases[] = {
      {"--leap-info, bad hash", {"--leap-info", "--leap-file", bad}, kHash},
      {"a TAI form, bad hash", {"--leap-file=" + bad, "--to", "tai93", "2005001"}, kHash},
      {"a form without the table, bad hash", {"--leap-file", bad, "--to", "iso", "2005001"}, kHash},
      {"a missing file",
       {"--leap-file", dir + "/none", "--to", "iso", "2005001"},
       "sattime: cannot use leap-second file " + dir + "/none: leap second file not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
  ScopedEnv file("SATTIME_LEAP_FILE", bad.c_str());
  const ChildResult env = sattime({"--leap-info"});
  EXPECT_EQ(1, env.exit_status);
  EXPECT_EQ("", env.out);
  EXPECT_EQ("sattime: no leap-second table from SATTIME_LEAP_FILE=" + bad + ": " + kWhy, env.err);
  std::remove(bad.c_str());
}

// A leap-seconds.list or IERS file with a line at fault: --leap-file, the
// file SATTIME_LEAP_FILE names (--leap-info) and the QXVARROOT search each
// say which line and what is wrong with it, on stderr, with exit 1.
TEST(ToolLeapStatus, LineAtFaultIsNamed) {
  const TempTree tree("tool");
  const std::string list = read_text(fixture("leap-seconds-2100.list"));
  const std::string last = "3692217600      37";
  const std::string iers = "#  File expires on 28 June 2023\n41317.0 1 1 1972 10\n";
  const struct {
    const char* what;
    std::string text;
    std::string why;  // after "<file>: "
  } cases[] = {
      {"a list's data line", replace_first(list, last, "3692217600 37 38"),
       "line " + std::to_string(line_of(list, last)) +
           ": data line not in the form \"<NTP seconds> <TAI-UTC>\""},
      {"a list's \"#@\" line", replace_first(list, "#@\t", "#@\tnever "),
       "line " + std::to_string(line_of(list, "#@\t")) +
           ": \"#@\" line not in the form \"#@ <NTP seconds>\""},
      {"a list's \"#h\" line of four words", list.substr(0, list.rfind(' ')) + "\n",
       "line " + std::to_string(line_of(list, "#h")) +
           ": \"#h\" line not in the form \"#h <five hexadecimal words of up to 8 digits>\""},
      {"an IERS row with a day that does not exist", iers + "41499.0 31 6 1972 11\n",
       "line 3: day 31 of month 6 of 1972 is no date"},
      {"an IERS row of four numbers", iers + "\n41499.0 1 7 1972\n",
       "line 4: row not in the form \"<MJD> <day> <month> <year> <TAI-UTC>\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.write("common/tai-utc.dat", c.text);
    const std::string path = tree.root() + "/common/tai-utc.dat";
    const ChildResult named = sattime({"--leap-file", path, "--to", "tai", "2024-01-01T00:00:00Z"});
    EXPECT_EQ(1, named.exit_status);
    EXPECT_EQ("", named.out);
    EXPECT_EQ("sattime: cannot use leap-second file " + path + ": " + c.why + "\n", named.err);
    {
      ScopedEnv file("SATTIME_LEAP_FILE", path.c_str());
      const ChildResult info = sattime({"--leap-info"});
      EXPECT_EQ(1, info.exit_status);
      EXPECT_EQ("", info.out);
      EXPECT_EQ(
          "sattime: no leap-second table from SATTIME_LEAP_FILE=" + path + ": " + c.why + "\n",
          info.err);
    }
    ScopedEnv root("QXVARROOT", tree.root().c_str());
    ScopedEnv unnamed("SATTIME_LEAP_FILE", nullptr);
    const ChildResult found = sattime({"--to", "tai", "2024-01-01T00:00:00Z"});
    EXPECT_EQ(1, found.exit_status);
    EXPECT_EQ("", found.out);
    EXPECT_EQ("sattime: no leap-second table under QXVARROOT=" + tree.root() + ": " + path + ": " +
                  c.why + "\n",
              found.err);
  }
}

// --leap-file on a path that is there but is no readable regular file names
// what it is, or why it cannot be read, rather than "not found". The library
// refuses each alike; the command tells them apart.
TEST(ToolLeapStatus, LeapFileThatIsNoReadableFile) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  ASSERT_EQ(0, chmod(dir.c_str(), 0755));
  const std::string fifo = dir + "/fifo.list";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
  const std::string unreadable = dir + "/unreadable.list";
  write_file(unreadable, read_text(fixture("leap-seconds-2100.list")));
  ASSERT_EQ(0, chmod(unreadable.c_str(), 0));
  const std::string closed = dir + "/closed";
  ASSERT_EQ(0, mkdir(closed.c_str(), 0));
  write_file(closed + "/leap-seconds.list", "");
  struct Case {
    const char* what;
    std::string path;
    std::string why;
    bool unprivileged;  // root reads any file: the run drops to another user
  };
  const Case cases[] = {
      {"a directory", dir, "is a directory, not a regular file", false},
      {"a FIFO, without waiting for a writer", fifo, "is a FIFO, not a regular file", false},
      {"a character device", "/dev/null", "is a character device, not a regular file", false},
      {"a file without read permission", unreadable, "cannot be read: Permission denied", true},
      {"a file in a directory without search permission", closed + "/leap-seconds.list",
       "cannot be reached: Permission denied", true},
      {"a path through a regular file", unreadable + "/x", "cannot be reached: Not a directory",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 125: the other user cannot reach the command (a build below a private
    // directory), so the permission case cannot be shown here.
    const ChildResult r = run_in_child([&] {
      if (c.unprivileged && geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        if (access(SATTIME_CLI, X_OK) != 0) _exit(125);
      }
      const int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      execl(SATTIME_CLI, SATTIME_CLI, "--leap-file", c.path.c_str(), "--to", "iso", "2005001",
            static_cast<char*>(nullptr));
      _exit(127);
    });
    if (r.exit_status == 125) {
      std::printf("not shown: %s (the command is out of reach of an unprivileged user)\n", c.what);
      continue;
    }
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("sattime: cannot use leap-second file " + c.path + ": " + c.why + "\n", r.err);
  }
  chmod(closed.c_str(), 0755);
  chmod(unreadable.c_str(), 0644);
  std::remove((closed + "/leap-seconds.list").c_str());
  std::remove(closed.c_str());
  std::remove(unreadable.c_str());
  std::remove(fifo.c_str());
}

// A table that has expired, stopped early or has an irregular step: every
// conversion run warns once, whatever the number of times, and still
// converts; --leap-info lists the cause and exits 1.
TEST(ToolLeapStatus, DoubtfulTablesWarnOncePerRun) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string kRecords1972 =
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n"
      " 1972 JUL  1 =JD 2441499.5  TAI-UTC=  11.0       S + (MJD - 41317.) X 0.0      S\n";
  const std::string kRecords1993 =
      " 1993 JUL  1 =JD 2449169.5  TAI-UTC=  28.0       S + (MJD - 41317.) X 0.0      S\n"
      " 1994 JUL  1 =JD 2449534.5  TAI-UTC=  29.0       S + (MJD - 41317.) X 0.0      S\n";
  const std::string stopped = dir + "/stopped.dat";
  // The bundled records with a garbled line before 1994-07-01, where reading
  // stops: every step from then on is lost.
  std::vector<std::string> records = lines_of(read_text(SATTIME_DATA_DIR "/common/tai-utc.dat"));
  records[0] = "header without an expiry";
  size_t garbled = 0;
  while (garbled < records.size() && !records[garbled].starts_with(" 1994 JUL")) ++garbled;
  ASSERT_LT(garbled, records.size());
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(garbled), "garbled line");
  write_file(stopped, joined(records));
  const int stopped_line = static_cast<int>(garbled) + 1;
  const std::string cr_only = dir + "/cr-only.dat";
  // Lines ending in CR alone: the classic reading takes it all as the first line.
  std::string cr_text = "header\n" + kRecords1972 + kRecords1993;
  for (char& ch : cr_text) ch = ch == '\n' ? '\r' : ch;
  write_file(cr_only, cr_text);
  const std::string irregular = dir + "/irregular.dat";
  // Steps 10, 11, then 28 s in 1993: step 3 is not one more than step 2.
  write_file(irregular, "header\n" + kRecords1972 + kRecords1993);
  const std::string expired = fixture("leap-seconds-2015.list");
  const auto stop_warning = [](const std::string& path, int line) {
    return "sattime: warning: reading " + path + printed(" stopped at line %d", line) +
           ", before its end: the steps after it are not in the table\n";
  };
  const auto odd_warning = [](const std::string& path, int step) {
    return "sattime: warning: " + path + printed(": TAI-UTC step %d", step) +
           " is not one second more than the one before\n";
  };
  struct Case {
    const char* what;
    std::string path;
    std::string warning;
    std::string tai93;  // of the input below
    std::string info_line;
  };
  const std::string kInput = "1993-07-01T00:00:00Z\n1995-01-01T00:00:00Z\n2017-01-01T00:00:00Z\n";
  const Case cases[] = {
      {"expired", expired, expired_warning(expired, "2016-06-28"),
       "15638401\n63072002\n757382409\n", "expires  2016-06-28 (expired)\n"},
      {"stopped at a garbled line", stopped, stop_warning(stopped, stopped_line),
       "15638401\n63072001\n757382401\n",
       printed("stopped  at line %d: the rest of the file is not read\n", stopped_line)},
      {"irregular step", irregular, odd_warning(irregular, 3), "15638401\n63072002\n757382402\n",
       "odd      step 3 is not one second more than the one before\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult bulk =
        sattime({"--leap-file", c.path, "--from", "iso", "--to", "tai93"}, kInput);
    EXPECT_EQ(0, bulk.exit_status);
    EXPECT_EQ(c.tai93, bulk.out);
    EXPECT_EQ(c.warning, without_remedies(bulk.err));
    const ChildResult args =
        sattime({"--leap-file", c.path, "--to", "tai58", "2005001", "2006001", "2007001"});
    EXPECT_EQ(0, args.exit_status);
    EXPECT_EQ(3u, lines_of(args.out).size());
    EXPECT_EQ(c.warning, without_remedies(args.err));
    const ChildResult plain = sattime({"--leap-file", c.path, "--to", "iso", "2005001"});
    EXPECT_EQ(0, plain.exit_status);
    EXPECT_EQ("", plain.err) << "UTC text alone does not depend on the table";
    const ChildResult info = sattime({"--leap-info", "--leap-file", c.path});
    EXPECT_EQ(1, info.exit_status);
    EXPECT_NE(std::string::npos, info.out.find(c.info_line)) << info.out;
    EXPECT_EQ(c.warning, without_remedies(info.err));
  }
  for (const std::string& f : {stopped, cr_only, irregular}) std::remove(f.c_str());
}

// A file with no record (empty, a first line only, or lines that end in CR
// alone and so all sit in the skipped first line) would put TAI-UTC at 10 s
// for ever: --leap-file refuses it; found by the classic search it is read
// as the classic rules read it, with a warning, and --leap-info fails.
TEST(ToolLeapStatus, FilesWithoutRecords) {
  std::string cr_text =
      "header\n 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n"
      " 1993 JUL  1 =JD 2449169.5  TAI-UTC=  28.0       S + (MJD - 41317.) X 0.0      S\n";
  for (char& ch : cr_text) ch = ch == '\n' ? '\r' : ch;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"an empty file", ""},
      {"a first line only", "tai-utc.dat, expires 2030-01-01\n"},
      {"lines ending in CR alone", cr_text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempTree tree("tool");
    const std::string path = tree.root() + "/common/tai-utc.dat";
    tree.write("common/tai-utc.dat", c.text);
    const ChildResult named = sattime({"--leap-file", path, "--to", "tai", "2024-01-01T00:00:00Z"});
    EXPECT_EQ(1, named.exit_status);
    EXPECT_EQ("", named.out);
    EXPECT_EQ(
        "sattime: cannot use leap-second file " + path + ": leap second file holds no records\n",
        named.err);
    ScopedEnv root("QXVARROOT", tree.root().c_str());
    ScopedEnv unnamed("SATTIME_LEAP_FILE", nullptr);
    const std::string warning =
        "sattime: warning: " + path + " holds no records: TAI-UTC is 10 s at every instant\n";
    const ChildResult found = sattime({"--to", "tai", "2024-01-01T00:00:00Z"});
    EXPECT_EQ(0, found.exit_status);
    EXPECT_EQ("2024-01-01T00:00:10.000\n", found.out);
    EXPECT_NE(std::string::npos, found.err.find(warning)) << found.err;
    const ChildResult info = sattime({"--leap-info"});
    EXPECT_EQ(1, info.exit_status);
    EXPECT_NE(std::string::npos, info.err.find(warning)) << info.err;
  }
}

// --make-leap-file writes the list's expiry into the first line, and the
// library reads it back from there; an "expires " inside the list's name
// cannot stand in for a list that gives none.
TEST(ToolLeapStatus, MadeFileCarriesTheListsExpiry) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string made = dir + "/tai-utc.dat";
  const ChildResult r = sattime({"--make-leap-file", fixture("leap-seconds-2100.list")});
  ASSERT_EQ(0, r.exit_status) << r.err;
  EXPECT_NE(std::string::npos, lines_of(r.out)[0].find(", expires 2100-01-01")) << r.out;
  write_file(made, r.out);
  const ChildResult info = sattime({"--leap-info", "--leap-file", made});
  EXPECT_EQ(0, info.exit_status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("expires  2100-01-01 (not expired)\n")) << info.out;

  const std::string odd_dir = dir + "/expires 2000-01-01";
  ASSERT_EQ(0, mkdir(odd_dir.c_str(), 0700));
  const std::string list = odd_dir + "/leap-seconds.list";
  write_file(list, with_hash("#$\t3676924800\n2272060800\t10\n2287785600\t11\n"));
  const ChildResult none = sattime({"--make-leap-file", list});
  ASSERT_EQ(0, none.exit_status) << none.err;
  EXPECT_EQ("sattime --make-leap-file from " + dir + "/expires_2000-01-01/leap-seconds.list",
            lines_of(none.out)[0]);
  write_file(made, none.out);
  const ChildResult none_info = sattime({"--leap-info", "--leap-file", made});
  EXPECT_EQ(0, none_info.exit_status) << none_info.err;
  EXPECT_NE(std::string::npos, none_info.out.find("expires  not given in the file\n"))
      << none_info.out;
  std::remove(list.c_str());
  std::remove(made.c_str());
}

// cmake --install puts the command, the library and the data tree under one
// prefix, and the installed command finds its data with QXVARROOT unset.
TEST(ToolInstall, InstalledCommandFindsItsData) {
  const TempTree prefix_tree("tool");
  const std::string& prefix = prefix_tree.root();
  const std::string cmd = std::string("'") + SATTIME_CMAKE_COMMAND + "' --install '" +
                          SATTIME_BUILD_DIR + "' --prefix '" + prefix + "' > /dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  ScopedEnv unset("QXVARROOT", nullptr);
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const std::string exe = prefix + "/bin/sattime";
  const ChildResult info = run_exe(exe, {"--leap-info"});
  EXPECT_EQ(0, info.exit_status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("expires  2027-06-28 (not expired)\n")) << info.out;
  EXPECT_EQ(0u, info.out.find("file     " + prefix + "/share/sattime/common/tai-utc.dat\n"))
      << info.out;
  const ChildResult r = run_exe(exe, {"--to", "tai93", "1993-07-01T00:00:00Z"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("15638401\n", r.out);
}

// The shapes of a list's lines, each through --make-leap-file (the library's
// list reader): the steps a good list makes, and a refusal for a bad one.
TEST(ToolLeapList, ListLinesThroughTheLibrary) {
  const TempTree tree("tool");
  const std::string list = tree.root() + "/leap-seconds.list";
  const std::string steps =
      "2272060800\t10\t# 1 Jan 1972\n2287785600\t11\t# 1 Jul 1972\n2303683200\t12\t# 1 Jan 1973\n";
  struct Case {
    const char* what;
    std::string text;
    size_t steps;  // records made; 0: refused
  };
  const Case cases[] = {
      {"comments, tags, steps", "# a\n#$\t3676924800\n#@\t4133894400\n" + steps, 3},
      {"a NUL inside a comment", std::string("# a\0b\n", 6) + steps, 3},
      {"a NUL at the start of a line", std::string("# a\n\0x\n", 7) + steps, 0},
      {"CR LF line ends", "# a\r\n2272060800 10\r\n2287785600 11\r\n", 2},
      {"a last line without LF", "# a\n2272060800 10\n2287785600 11", 2},
      {"a step of two seconds", "# x\n2272060800 10\n2287785600 12\n", 0},
      {"a step not at midnight", "# a\n2272060800 10\n2287785601 11\n", 0},
      {"a number run into the comment", "# a\n2272060800 10#\n", 0},
      {"a bad expiry", "#@ soon\n" + steps, 0},
      {"a very long comment", "#" + std::string(5000, 'x') + "\n" + steps, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = with_hash(c.text);
    // A last line without LF keeps it: the hash line goes on a line of its own.
    if (!c.text.ends_with('\n')) text = with_hash(c.text + "\n");
    write_file(list, text);
    const ChildResult r = sattime({"--make-leap-file", list});
    EXPECT_EQ(c.steps == 0 ? 1 : 0, r.exit_status) << r.err;
    EXPECT_EQ(c.steps == 0 ? 0u : c.steps + 1, lines_of(r.out).size()) << r.out;
  }
  write_file(list, with_hash("#$ 3676924800\n#@ 4133894400\n" + steps));
  const ChildResult r = sattime({"--make-leap-file", list});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ(
      "sattime --make-leap-file from " + list +
          ", expires 2030-12-31\n"
          " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n"
          " 1972 JUL  1 =JD 2441499.5  TAI-UTC=  11.0       S + (MJD - 41317.) X 0.0      S\n"
          " 1973 JAN  1 =JD 2441683.5  TAI-UTC=  12.0       S + (MJD - 41317.) X 0.0      S\n",
      r.out);
  std::remove(list.c_str());
}

// The command on lists with NUL and high bytes: no step lost, the right line
// named, no raw high byte in the message.
TEST(ToolLeapList, MakeLeapFileWithOddBytes) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string list = dir + "/leap-seconds.list";
  write_file(list, with_hash(std::string("# a\0comment\n", 12) +
                             "2272060800 10\n2287785600 11\n2303683200 12\n"));
  const ChildResult ok = sattime({"--make-leap-file", list});
  EXPECT_EQ(0, ok.exit_status) << ok.err;
  EXPECT_EQ(4u, lines_of(ok.out).size()) << ok.out;
  write_file(list, std::string("2272060800 10\n\0\xff\xfe bad\n", 21));
  const ChildResult bad = sattime({"--make-leap-file", list});
  EXPECT_EQ(1, bad.exit_status);
  EXPECT_EQ("", bad.out);
  EXPECT_EQ("sattime: " + list +
                ": the library reads it as tai-utc.dat, not as a "
                "leap-seconds.list (which starts with a '#' line)\n",
            bad.err);
  write_file(list, with_hash(std::string("# a\n2272060800 10\n\0\xff\xfe bad\n", 25)));
  const ChildResult hashed = sattime({"--make-leap-file", list});
  EXPECT_EQ(1, hashed.exit_status);
  EXPECT_EQ("", hashed.out);
  for (const char c : hashed.err) EXPECT_TRUE(c > 0 && c < 0x7f) << hashed.err;
  std::remove(list.c_str());
  const ChildResult endless = sattime({"--make-leap-file", "/dev/zero"});
  EXPECT_EQ(1, endless.exit_status);
  EXPECT_EQ("sattime: /dev/zero is not a regular file: not a leap-seconds.list\n", endless.err);
  // A FIFO is refused at once, not waited on: a command that waited would
  // go on only when the writer below comes, and then read nothing.
  const TempTree fifo_tree("tool");
  const std::string fifo = fifo_tree.root() + "/list";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::thread late_writer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
  const ChildResult piped = sattime({"--make-leap-file", fifo});
  late_writer.join();
  EXPECT_EQ(1, piped.exit_status);
  EXPECT_EQ("sattime: " + fifo + " is not a regular file: not a leap-seconds.list\n", piped.err);
}

}  // namespace
