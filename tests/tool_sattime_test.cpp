// The sattime command's tests of tools/sattime.cpp: the command itself. Bulk mode over many lines,
// bad lines among good ones, standard input, bad usage, help and version.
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

TEST(ToolBulk, IsoToUnixToIsoOverManyLines) {
  std::mt19937_64 rng(20050101);
  // 1958-01-01 to 2099-12-31, with milliseconds.
  std::uniform_int_distribution<int64_t> whole(-378691200, 4102444799);
  std::uniform_int_distribution<int> ms(0, 999);
  constexpr int kLines = 200000;
  std::string iso;
  std::vector<double> want_unix;
  std::vector<double> want_tai93;
  for (int i = 0; i < kLines; ++i) {
    const int64_t w = whole(rng);
    const int m = ms(rng);
    iso += strftime_utc(w, "%Y-%m-%dT%H:%M:%S") + printed(".%03dZ\n", m);
    const double t = static_cast<double>(w) + m / 1000.0;
    want_unix.push_back(t);
    // The classic scale's value, (Unix - 725846400) + leap seconds after
    // 1992, exactly and then rounded once.
    const long long tai_whole = w - static_cast<int64_t>(kUnixAt1993) + leaps_since_1993(t);
    const std::string tai_text = tai_whole >= 0 || m == 0
                                     ? printed("%lld.%03d", tai_whole, m)
                                     : printed("-%lld.%03d", -tai_whole - 1, 1000 - m);
    want_tai93.push_back(std::strtod(tai_text.c_str(), nullptr));
  }
  const ChildResult u = sattime({"--from", "iso", "--to", "unix"}, iso);
  EXPECT_EQ(0, u.exit_status);
  EXPECT_EQ("", u.err);
  const std::vector<std::string> got = lines_of(u.out);
  ASSERT_EQ(want_unix.size(), got.size());
  int mismatches = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::strtod(got[i].c_str(), nullptr) != want_unix[i] && ++mismatches < 5)
      ADD_FAILURE() << "line " << i + 1 << ": " << got[i] << " want " << want_unix[i];
  }
  const ChildResult back = sattime({"--from", "unix", "--to", "iso", "-f", "-"}, u.out);
  EXPECT_EQ(0, back.exit_status);
  EXPECT_TRUE(back.out == iso) << "ISO -> Unix -> ISO differs";
  const ChildResult tai = sattime({"--from", "iso", "--to", "tai93"}, iso);
  const std::vector<std::string> got_tai = lines_of(tai.out);
  ASSERT_EQ(want_tai93.size(), got_tai.size());
  for (size_t i = 0; i < got_tai.size(); ++i) {
    if (std::strtod(got_tai[i].c_str(), nullptr) != want_tai93[i] && ++mismatches < 5)
      ADD_FAILURE() << "line " << i + 1 << ": " << got_tai[i] << " want " << want_tai93[i];
  }
  EXPECT_EQ(0, mismatches);
}

// Files named with -f are read in order; every line gives one output line,
// empty for a blank line (no message) and for a bad one (a message with its
// file and line), and the exit status is 1 at the end.
TEST(ToolBulk, GoesOnPastBadLines) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  write_file(dir + "/a", "0\n  86400 \r\nnot-a-time\n\n \t\n");
  write_file(dir + "/b", std::string("1\n2\0x\n", 6) + std::string(2000, '9') + "\n3");
  const std::vector<std::string> args = {"--from", "unix",     "--to", "ydhmsf",
                                         "-f",     dir + "/a", "-f",   dir + "/missing",
                                         "-f",     dir + "/b"};
  const ChildResult r = sattime(args);
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ(
      "1970001000000000\n1970002000000000\n\n\n\n"
      "1970001000001000\n\n\n1970001000003000\n",
      r.out);
  EXPECT_EQ("sattime: " + dir +
                "/a:3: bad time \"not-a-time\": not in form unix, e.g. "
                "1104580800.5\n"
                "sattime: cannot open " +
                dir +
                "/missing: No such file or directory\n"
                "sattime: " +
                dir +
                "/b:2: bad time \"2?x\": holds a NUL byte\n"
                "sattime: " +
                dir + "/b:3: bad time \"" + std::string(80, '9') +
                "...\": longer than 1024 bytes\n",
            r.err);
  // With --json a line without a result is its object with a null value.
  std::vector<std::string> json = args;
  json.insert(json.begin(), "--json");
  const std::vector<std::string> got = lines_of(sattime(json).out);
  ASSERT_EQ(9u, got.size());
  EXPECT_EQ("{\"input\":\"not-a-time\",\"ydhmsf\":null}", got[2]);
  EXPECT_EQ("{\"input\":\"\",\"ydhmsf\":null}", got[3]);
  std::remove((dir + "/a").c_str());
  std::remove((dir + "/b").c_str());
}

// A TIME of - reads TIMEs from standard input, in any mode.
TEST(ToolBulk, DashReadsStandardInput) {
  const ChildResult r =
      sattime({"--to", "unix", "2005001", "-", "2005002"}, "2005-01-01T00:00:01Z\nbad\n");
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("1104537600\n1104537601\n\n1104624000\n", r.out);
  EXPECT_EQ(0u, r.err.find("sattime: <stdin>:2: bad time \"bad\": not ISO 8601")) << r.err;
}

// Good TIMEs around a bad one are still converted.
TEST(ToolErrors, BadTimeAmongGoodOnes) {
  const ChildResult r = sattime({"--to", "ydhmsf", "2005001", "2005xyz", "2005002"});
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("2005001000000000\n2005002000000000\n", r.out);
}

TEST(ToolErrors, BadUsage) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* first_line;
  };
  const Case cases[] = {
      {"nothing", {}, "sattime: no TIME given"},
      {"only options", {"--json", "--to", "iso"}, "sattime: no TIME given"},
      {"unknown option", {"--frobnicate", "2005001"}, "sattime: unknown option '--frobnicate'"},
      {"unknown output form",
       {"--to", "bogus", "2005001"},
       "sattime: --to: 'bogus' is not an output form (see sattime --help)"},
      {"write-only form after --from",
       {"--from", "leap", "1"},
       "sattime: --from: 'leap' is not an input form (see sattime --help)"},
      {"read-only form after --to",
       {"--to=ymd", "2005001"},
       "sattime: --to: 'ymd' is not an output form (see sattime --help)"},
      {"--to without a form", {"2005001", "--to"}, "sattime: --to needs a FORM"},
      {"--unix without a time", {"--unix"}, "sattime: --unix needs a TIME"},
      {"-f without a file", {"-f"}, "sattime: -f needs a FILE"},
      {"--leap-info with a TIME",
       {"--leap-info", "2005001"},
       "sattime: --leap-info takes no other options or TIMEs"},
      {"--make-leap-file with --json",
       {"--make-leap-file", "--json"},
       "sattime: --make-leap-file takes no other options or TIMEs"},
      {"--make-leap-file with --leap-file",
       {"--make-leap-file", "--leap-file", "/x"},
       "sattime: --make-leap-file takes no other options or TIMEs"},
      {"--leap-file without a file",
       {"--leap-info", "--leap-file"},
       "sattime: --leap-file needs a FILE"},
      {"--leap-file with an empty name",
       {"--leap-file=", "2005001"},
       "sattime: --leap-file needs a FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ("", r.out);
    const std::vector<std::string> err = lines_of(r.err);
    ASSERT_LE(2u, err.size()) << r.err;
    EXPECT_EQ(c.first_line, err[0]);
    EXPECT_EQ(0u, err[1].find("usage: sattime ")) << err[1];
    EXPECT_EQ("Try 'sattime --help'.", err.back());
  }
}

TEST(ToolErrors, HelpAndVersion) {
  const ChildResult v = sattime({"--version"});
  EXPECT_EQ(0, v.exit_status);
  EXPECT_EQ(std::string("sattime ") + sattime_version() + "\n", v.out);
  // --help is short: the usage, ten examples first, the options, the form
  // names; --help-forms gives each form with an example.
  const ChildResult brief = sattime({"--help"});
  EXPECT_EQ(0, brief.exit_status);
  EXPECT_EQ("", brief.err);
  const std::vector<std::string> brief_lines = lines_of(brief.out);
  const auto examples = std::find(brief_lines.begin(), brief_lines.end(), "Examples:");
  ASSERT_NE(brief_lines.end(), examples) << brief.out;
  EXPECT_LT(examples - brief_lines.begin(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(0u, examples[i].find("  sattime ")) << examples[i];
  EXPECT_EQ("", examples[11]);
  EXPECT_LT(brief_lines.size(), 100u);
  const std::string names = brief.out.substr(brief.out.find("\nForms: "));
  for (const sattime::tool::FormInfo& f : sattime::tool::all_forms()) {
    if (!f.listed) continue;
    EXPECT_NE(std::string::npos, names.find(std::string(" ") + f.name)) << f.name;
  }
  const ChildResult h = sattime({"--help-forms"});
  EXPECT_EQ(0, h.exit_status);
  EXPECT_EQ("", h.err);
  // Every form is documented with an example that the command reads back.
  for (const std::string& form : kInputForms) {
    SCOPED_TRACE(form);
    const size_t at = h.out.find("\n  " + form + " ");
    ASSERT_NE(std::string::npos, at);
    // A form's line: its name, its direction (in, out, in/out), its example.
    std::istringstream line(h.out.substr(at + 1, h.out.find('\n', at + 1) - at - 1));
    std::string name;
    std::string dir;
    std::string example;
    line >> name >> dir >> std::ws;
    std::getline(line, example);
    EXPECT_EQ(form, name);
    EXPECT_TRUE(dir == "in" || dir == "in/out") << dir;
    const ChildResult r = sattime({"--to", "iso", "--" + form, example});
    EXPECT_EQ(0, r.exit_status) << example << ": " << r.err;
    EXPECT_EQ("2005-01-01T12:00:00.500Z\n", r.out);
  }
  for (const std::string& form : all_output_forms()) {
    EXPECT_NE(std::string::npos, h.out.find("\n  " + form + " ")) << form;
  }
}

// A line's fate does not depend on how the bytes arrive: each input given
// whole (a file) and through a FIFO in two writes, split inside the line,
// gives the same output and messages. A line is its bytes before '\n'; more
// than 1024 of them is too long, blanks included.
TEST(ToolBulk, SameBytesSameResultHoweverTheyArrive) {
  const std::string time = "2005-01-01T00:00:00Z";
  const struct {
    const char* what;
    std::string line;
    size_t split;  // bytes in the first write
  } cases[] = {
      {"a time and 1100 blanks", time + std::string(1100, ' '), 600},
      {"a time and 1100 blanks, split past 1024", time + std::string(1100, ' '), 1050},
      {"a line of 1024 bytes", time + std::string(1024 - time.size(), ' '), 1024},
      {"a line of 1025 bytes", time + std::string(1025 - time.size(), ' '), 1025},
      {"1024 bytes and a CR", time + std::string(1024 - time.size(), ' ') + "\r", 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = "2005-001\n" + c.line + "\n2005-002\n";
    const TempTree tree("tool");
    const std::string file = tree.root() + "/whole";
    write_file(file, input);
    const ChildResult whole = sattime({"--to", "unix", "-f", file});
    const std::string fifo = tree.root() + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      const size_t first = 9 + c.split;
      EXPECT_EQ(static_cast<ssize_t>(first), write(fd, input.data(), first));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(static_cast<ssize_t>(input.size() - first),
                write(fd, input.data() + first, input.size() - first));
      close(fd);
    });
    const ChildResult piped = sattime({"--to", "unix", "-f", fifo});
    writer.join();
    EXPECT_EQ(whole.exit_status, piped.exit_status);
    EXPECT_EQ(whole.out, piped.out);
    std::string err = piped.err;
    for (size_t at; (at = err.find(fifo)) != std::string::npos;) err.replace(at, fifo.size(), file);
    EXPECT_EQ(whole.err, err);
    const bool too_long = c.line.size() > 1024;
    EXPECT_EQ(too_long ? 1 : 0, whole.exit_status) << whole.err;
    EXPECT_EQ(too_long, whole.err.find("longer than 1024 bytes") != std::string::npos) << whole.err;
  }
}

// An instant the TAI or TT text cannot hold names why: before 1972 it has no
// UTC reading; from then on only a reading past the year 9999 fails. The last
// UTC seconds of 9999 that each scale still writes come from TAI-UTC (and TT =
// TAI + 32.184 s).
TEST(ToolSattime, TaiAndTtLimitsNamed) {
  const int64_t last = static_cast<int64_t>(sattime::test::timegm_of(9999, 12, 31, 23, 59, 59));
  const int dtai = tai_minus_utc(static_cast<double>(last));
  const auto utc = [](int64_t unix) { return strftime_utc(unix, "%Y-%m-%dT%H:%M:%SZ"); };
  struct Case {
    const char* what;
    const char* form;
    std::string time;
    std::string why;  // "" when it is written
  };
  const Case cases[] = {
      {"TAI's last second of 9999", "tai", utc(last - dtai), ""},
      {"TAI past 9999", "tai", utc(last - dtai + 1), "its TAI reading is past the year 9999"},
      {"UTC's last second of 9999 in TAI", "tai", utc(last),
       "its TAI reading is past the year 9999"},
      {"TT's last second of 9999", "tt", utc(last - dtai - 32), ""},
      {"TT past 9999", "tt", utc(last - dtai - 31), "its TT reading is past the year 9999"},
      {"TAI before 1972", "tai", "1971-12-31T23:59:59Z", "from 1972-01-01 UTC"},
      {"TT before 1972", "tt", "1971-12-31T23:59:59Z", "from 1972-01-01 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--to", c.form, c.time});
    if (c.why.empty()) {
      EXPECT_EQ(0, r.exit_status) << r.err;
      EXPECT_EQ(0u, r.out.find("9999-12-31T23:59:59.")) << r.out;
      continue;
    }
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("sattime: bad time \"" + c.time + "\": cannot be written as " + c.form + " (" +
                  c.why + ")\n",
              r.err);
  }
}

// ---- Fixed-layout ISO lines read in runs --------------------------------
// Lines of exactly 24 bytes (YYYY-MM-DDThh:mm:ss.sssZ and other texts that
// long) are read in runs by the library's bulk reader; every other line, and
// every line of a run that the bulk reader does not read, by the per-line
// reader. A tab after each line keeps every line from the runs and changes
// nothing else (it is dropped with the line's trailing blanks), so the two
// readings of the same lines must give the same bytes out, the same messages
// and the same exit status.

// Random fixed-layout UTC texts, 1958 to 2099 (a tenth before 1972).
std::vector<std::string> fixed_iso_lines(std::mt19937_64& rng, int n) {
  std::uniform_int_distribution<int64_t> whole(-378691200, 4102444799);
  std::uniform_int_distribution<int> ms(0, 999);
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i)
    lines.push_back(strftime_utc(whole(rng), "%Y-%m-%dT%H:%M:%S") + printed(".%03dZ", ms(rng)));
  return lines;
}

// Runs of fixed-layout lines longer than one bulk call, with every kind of
// other line among them: other forms, bad lines, second 60 inside and
// outside an inserted second, CRLF, blanks, a NUL byte, a long line, texts of
// 24 bytes that are not the fixed layout, and two short lines whose 25 bytes
// look like one fixed-layout line.
std::vector<std::string> mixed_lines() {
  std::mt19937_64 rng(24);
  std::vector<std::string> lines = fixed_iso_lines(rng, 1500);
  const std::vector<std::string> others = {
      "2016-12-31T23:59:60.250Z",  // the 2016 leap second
      "2015-06-30T23:59:60.999Z",
      "2005-06-30T23:59:60.000Z",  // no leap second there
      "1971-12-31T23:59:59.999Z",  // the last UTC-less millisecond
      "1972-01-01T00:00:00.000Z",
      "0001-01-01T00:00:00.000Z",
      "9999-12-31T23:59:59.999Z",
      "2005-02-29T00:00:00.000Z",  // a day February 2005 does not have
      "2005-13-01T00:00:00.000Z",
      "2005-01-01T24:00:00.000Z",
      "2005-01-01T12:00:00+0530",  // 24 bytes, other forms
      "2005-01-01T12:00:00.5+01",
      "2005-01-01t12:00:00.500z",  // lower case and a blank, which the
      "2005-01-01 12:00:00.500Z",  // per-line reader takes
      "2005-01-01T12:00:00Z    ",  // padded to 24 bytes
      "    2005-01-01T12:00:00Z",
      "2005-01-01T12:00:00.500Z\r",  // CRLF
      "2005-01-01T12:00:00.50Z",     // 23 bytes
      "2005-01-01T12:00:00.5000Z",   // 25 bytes
      "",
      " \t",
      "not-a-time",
      "xxxxxxxxxxxxxxxxxxxxxxxx",
      "200500112000050012345678",
      std::string("2005-01-01T12:00:00Z\0abc", 24),
      "2005001120000500",  // a zulu string, @ and Unix seconds (auto)
      "@1104580800.5",
      "2005-001T12:00",
      "2005-01-01",  // these two and their '\n's: 25 bytes, '\n' last
      "2005-01-02T12",
      std::string(2000, '7'),
  };
  std::vector<std::string> mixed;
  size_t next = 0;
  for (const std::string& other : others) {
    for (int i = 0; i < 3 && next < lines.size(); ++i) mixed.push_back(lines[next++]);
    mixed.push_back(other);
  }
  while (next < lines.size()) mixed.push_back(lines[next++]);
  for (const std::string& l : fixed_iso_lines(rng, 600)) mixed.push_back(l);
  return mixed;
}

std::string with_ends(const std::vector<std::string>& lines, const char* end) {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

TEST(ToolRuns, SameOutputAsLineByLine) {
  const std::vector<std::string> lines = mixed_lines();
  const std::string runs = with_ends(lines, "\n");
  const std::string by_line = with_ends(lines, "\t\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool zoned;  // output in local time: run under every zone
  };
  const Case cases[] = {
      {"to unix", {"--from", "iso", "--to", "unix"}, false},
      {"to iso", {"--from", "iso", "--to", "iso"}, false},
      {"to iso, 6 digits", {"--from", "iso", "--to", "iso", "--digits", "6"}, false},
      {"to tai93", {"--from", "iso", "--to", "tai93"}, false},
      {"to ydhmsf", {"--from", "iso", "--to", "ydhmsf"}, false},
      {"to ccsds", {"--from", "iso", "--to", "ccsds"}, false},
      {"to gps", {"--from", "iso", "--to", "gps"}, false},
      {"to jd, JSON", {"--json", "--from", "iso", "--to", "jd"}, false},
      {"to iso-local", {"--from", "iso", "--to", "iso-local"}, true},
      {"to local ymdhms", {"--local", "--from", "iso", "--to", "ymdhms"}, true},
      {"auto to unix", {"--to", "unix", "-"}, false},
      {"auto, every form", {"-"}, true},
      {"auto, every form, JSON", {"--json", "-"}, false},
  };
  for (const Case& c : cases) {
    for (const char* zone : kZones) {
      if (!c.zoned && std::strcmp(zone, "UTC") != 0) continue;
      SCOPED_TRACE(std::string(c.what) + ", TZ=" + zone);
      const ScopedTz tz(zone);
      const ChildResult a = sattime(c.args, runs);
      const ChildResult b = sattime(c.args, by_line);
      EXPECT_EQ(1, a.exit_status);
      EXPECT_EQ(b.exit_status, a.exit_status);
      EXPECT_EQ(b.err, a.err);
      EXPECT_EQ(b.out, a.out);
      if (c.args[0] == "--from") {
        EXPECT_EQ(lines.size(), lines_of(a.out).size());
      }
    }
  }
}

// The same lines through a FIFO, in writes that end inside a fixed-layout
// line, inside the long line and between lines, with pauses between them,
// give what they give read whole from a file.
TEST(ToolRuns, SameOutputHoweverTheLinesArrive) {
  const std::string input = with_ends(mixed_lines(), "\n");
  const size_t long_line = input.find(std::string(2000, '7'));
  ASSERT_NE(std::string::npos, long_line);
  // The first fixed-layout lines, the long line, the runs after it.
  std::vector<size_t> cuts = {12,
                              long_line + 1500,
                              long_line + 2001,
                              input.size() - 25 * 700 + 3,
                              input.size() - 25 * 100,
                              input.size() - 40};
  std::sort(cuts.begin(), cuts.end());
  const TempTree tree("tool");
  const std::string file = tree.root() + "/whole";
  write_file(file, input);
  const std::vector<std::string> args = {"--from", "iso", "--to", "unix", "-f"};
  std::vector<std::string> whole_args = args;
  whole_args.push_back(file);
  const ChildResult whole = sattime(whole_args);
  const std::string fifo = tree.root() + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
      const size_t to = i < cuts.size() ? cuts[i] : input.size();
      EXPECT_EQ(static_cast<ssize_t>(to - from), write(fd, input.data() + from, to - from));
      from = to;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(fd);
  });
  std::vector<std::string> fifo_args = args;
  fifo_args.push_back(fifo);
  const ChildResult piped = sattime(fifo_args);
  writer.join();
  EXPECT_EQ(1, whole.exit_status);
  EXPECT_EQ(whole.exit_status, piped.exit_status);
  EXPECT_EQ(whole.out, piped.out);
  std::string err = piped.err;
  for (size_t at; (at = err.find(fifo)) != std::string::npos;) err.replace(at, fifo.size(), file);
  EXPECT_EQ(whole.err, err);
  EXPECT_NE(std::string::npos, whole.err.find("longer than 1024 bytes")) << whole.err;
}

// Results of a run leave when the input pauses, before the rest arrives: each
// block of fixed-layout lines written into a pipe that stays open is answered
// whole, its last line included, before the next block is written.
TEST(ToolRuns, ResultsLeaveWhenTheInputPauses) {
  PipedCommand run({"--from", "iso", "--to", "iso"});
  ASSERT_TRUE(run.started());
  std::mt19937_64 rng(1972);
  std::string want;
  for (const int n : {1, 700, 3}) {
    const std::string text = with_ends(fixed_iso_lines(rng, n), "\n");
    ASSERT_TRUE(run.send(text));
    want += text;
    // The answer needs no more input.
    ASSERT_EQ(want.size(), run.answer(text.size()).size());
  }
  EXPECT_EQ(0, run.finish());
  EXPECT_EQ(want, run.output());
}

}  // namespace
