// The sattime command, run as a user runs it: the built executable in a child
// process, its output checked against glibc (timegm, gmtime_r, localtime_r,
// strftime), ERFA and tzdata's leap-seconds.list.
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
#include "options.hpp"
#include "output.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "glibc_time.hpp"
#include "temp_tree.hpp"

namespace {

using sattime::test::ChildResult;
using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;
using sattime::test::TempTree;

// The oracle's copy of the leap-second history, read by leap_list() and independent of the tables
// shipped with the command. Two tests also hand it to the command by name, and --make-leap-file
// without an argument is expected to name it in its warning.
constexpr const char* kLeapList = "/usr/share/zoneinfo/leap-seconds.list";
// Unix seconds of 1993-01-01T00:00:00Z: 8401 days of 86400 s. The TAI93 oracles subtract it, and a
// leap step counts as "after 1992" when it starts later than this.
constexpr double kUnixAt1993 = 725846400.0;
// Seconds between the two TAI epochs: 12784 days from 1958 to 1993 at 86400 s, plus the 27 s by
// which TAI led UTC at the start of 1993. 1104537600 is also the Unix time of 2005-01-01, because
// 1970 to 2005 has the same number of days, so the equal literals in the tests below have a
// different meaning.
constexpr double kTai58MinusTai93 = 1104537600.0 + 27.0;
// Added to an NTP count (seconds from 1900) it gives Unix seconds. The first step in a list,
// 2272060800, becomes 63072000, which is 1972-01-01.
constexpr int64_t kUnixAtNtpEpoch = -2208988800;

// The bundled data tree expired on 2026-06-28, and every run that uses an
// expired table warns on standard error. The command runs with a current list
// of the same steps (expiring 2100-01-01) unless a test sets its own source;
// the tests of the search itself unset this.
constexpr const char* kCurrentList = SATTIME_SOURCE_DIR "/tests/data/leap-seconds-2100.list";
// A namespace-scope object, so the variable is set before the first test runs and each child
// process inherits it. A test that is about the search for a table, or about another table, puts
// its own ScopedEnv over it.
const ScopedEnv g_current_list("SATTIME_LEAP_FILE", kCurrentList);

// ---- running the command ------------------------------------------------

void write_file(const std::string& path, const std::string& text) {
  // Binary mode and the string's own length keep NUL, CR and high bytes exactly as the tests spell
  // them. The stream closes when the function returns, so the text is in the file before a child
  // process opens it.
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Runs `exe args...` with stdin read from `input`, in the test's environment.
ChildResult run_exe(const std::string& exe, const std::vector<std::string>& args,
                    const std::string& input = "") {
  // mkstemp overwrites the X's in place, so the name has to be a writable array and not a pointer
  // to a literal.
  char in_name[] = "/tmp/sattime-in-XXXXXX";
  const int in_fd = mkstemp(in_name);
  if (in_fd >= 0) {
    const ssize_t n = write(in_fd, input.data(), input.size());
    EXPECT_EQ(n, static_cast<ssize_t>(input.size()));
    // The child's standard input shares this descriptor's offset. Without the rewind it would
    // start at the end of what was just written and read nothing.
    lseek(in_fd, 0, SEEK_SET);
  }
  // The pointers lead into exe and args, which outlive the run, and the vector is filled before
  // the child exists. execv takes non-const pointers and needs the closing null to find the end of
  // the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The lambda runs in the child. execv returns only when it fails, and then 127, the shell's
  // status for a command that cannot be run, tells that apart from the command's own 0, 1 and 2.
  // _exit leaves without running the exit handlers or flushing the stdio buffers inherited from
  // the test program.
  ChildResult r = run_in_child([&] {
    dup2(in_fd, 0);
    execv(exe.c_str(), argv.data());
    _exit(127);
  });
  close(in_fd);
  unlink(in_name);
  return r;
}

// Runs the executable of the build tree. With no input given, standard input is an empty file, so
// a run that does read it meets the end at once instead of waiting on a terminal.
ChildResult sattime(const std::vector<std::string>& args, const std::string& input = "") {
  return run_exe(SATTIME_CLI, args, input);
}

// Splits at LF. The LF that ends the text adds no extra element, a blank line stays as an empty
// string, and a last line without LF still counts: "a\n\nb" gives "a", "" and "b". The tests rely
// on the blank ones to check that bad lines keep their place.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// One double for each line, so that texts with different numbers of decimals compare equal:
// "1104580800.500" and "1104580800.5" are the same element. A line that does not start with a
// number gives 0, so a blank line still takes up an element and a missing result shows as a
// mismatch.
std::vector<double> numbers_of(const std::string& s) {
  std::vector<double> out;
  for (const std::string& line : lines_of(s)) out.push_back(std::strtod(line.c_str(), nullptr));
  return out;
}

// The reverse of lines_of for text whose last line ends in LF.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// ---- oracles --------------------------------------------------------------

// Every step of tzdata's list: Unix seconds of the midnight it starts, and
// TAI-UTC from then on; and the list's expiry in Unix seconds.
struct LeapList {
  // In file order, starting with the entry for 1972-01-01 (63072000). leaps_since_1993 and
  // tai_minus_utc count entries, so each entry stands for a step of one second; the TAI-UTC column
  // itself is not read.
  std::vector<int64_t> step_unix;
  // Stays 0 when the list has no "#@" line. leap_instants uses it as an upper bound, so 0 would
  // leave that function with nothing to return.
  int64_t expires = 0;
};
// The list is read on the first call and kept for the life of the process. If it cannot be opened
// the loop body never runs and the steps stay empty, which is why the leap-second test asserts
// that it has some instants before it compares anything.
const LeapList& leap_list() {
  static const LeapList list = [] {
    LeapList l;
    std::ifstream f(kLeapList);
    for (std::string line; std::getline(f, line);) {
      long long ntp = 0;
      // The blank in the format matches any run of white space, so the tab that follows "#@" in
      // the list is accepted. Other comment lines fail to match and leave ntp unused.
      if (std::sscanf(line.c_str(), "#@ %lld", &ntp) == 1) l.expires = ntp + kUnixAtNtpEpoch;
      // A data line is one that does not start with '#'. The conversion takes its first number and
      // ignores TAI-UTC and the trailing comment.
      if (!line.empty() && line[0] != '#' && std::sscanf(line.c_str(), "%lld", &ntp) == 1)
        l.step_unix.push_back(ntp + kUnixAtNtpEpoch);
    }
    return l;
  }();
  return list;
}

// A leap-seconds.list text with its "#h" line appended: the SHA-1, by
// coreutils' sha1sum, of the "#$" and "#@" numbers and then each data line's
// two numbers, without white space, as five words. With `header`, the hash
// is of that text in place of the list's own "#$"/"#@" lines (a wrong hash).
std::string with_hash(const std::string& list, const std::string& header = "") {
  // The three parts are collected apart and joined as updated, expires, data, whatever order the
  // lines had in the list, because that is the order in which the hash takes them. A part that the
  // list lacks adds nothing.
  std::string updated, expires, data;
  // Joins the first `count` words of a line with nothing between them: "2272060800\t10\t# 1 Jan
  // 1972" with 2 gives "227206080010". The count is tested before the read, so the comment after
  // the two numbers is not touched.
  const auto numbers = [](const std::string& line, int count) {
    std::istringstream in(line);
    std::string out;
    for (std::string word; count-- > 0 && in >> word;) out += word;
    return out;
  };
  // Placed in front, a "#@" or "#$" line in `header` is met first, and the empty() tests below
  // make the first one win over the list's own. Hashing 4133894401 for a list that says 4133894400
  // gives a well-formed "#h" line that does not fit the list. The header goes into the hash only;
  // the returned text does not contain it.
  for (const std::string& line : lines_of(header.empty() ? list : header + list)) {
    if (line.starts_with("#$") && updated.empty()) {
      updated = numbers(line.substr(2), 1);
    } else if (line.starts_with("#@") && expires.empty()) {
      expires = numbers(line.substr(2), 1);
    } else if (!line.empty() && line[0] != '#' && line.find('\0') == std::string::npos) {
      // A line that holds a NUL adds nothing to the hash, so the lists that the tests damage with
      // NUL bytes still get a hash line built from their other lines.
      data += numbers(line, 2);
    }
  }
  // The text goes through a file so that sha1sum, a program separate from the code under test,
  // computes the hash.
  char name[] = "/tmp/sattime-hash-XXXXXX";
  const int fd = mkstemp(name);
  const std::string text = updated + expires + data;
  EXPECT_EQ(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
  close(fd);
  std::FILE* p = popen(("sha1sum " + std::string(name)).c_str(), "r");
  char hex[41] = {};
  // sha1sum prints the 40 hex digits first and the file name after them, so one item of 40 bytes
  // is the whole hash.
  EXPECT_EQ(1u, std::fread(hex, 40, 1, p));
  pclose(p);
  unlink(name);
  std::string line = "#h";
  // Five words of eight digits each, cut from offsets 0, 8, 16, 24 and 32. The line is added right
  // behind the list, so a list without a final LF would have "#h" run into its last step; a caller
  // with such a list adds the LF first.
  for (int i = 0; i < 5; ++i) line += " " + std::string(hex + 8 * i, 8);
  return list + line + "\n";
}

// Leap seconds inserted after 1992 by the given Unix time.
int leaps_since_1993(double t) {
  // A step counts from its own midnight on (s <= t), and those up to the start of 1993 are left
  // out. At 1104580800.5, in 2005, the steps of 1993, 1994, 1996, 1997 and 1999 give 5.
  int n = 0;
  for (const int64_t s : leap_list().step_unix) {
    if (s > kUnixAt1993 && static_cast<double>(s) <= t) ++n;
  }
  return n;
}

// TAI-UTC in whole seconds at Unix time t from 1972 on: 10 s, and one more
// for each later step of tzdata's list.
int tai_minus_utc(double t) {
  // It starts at 9 because the list's first entry, 1972-01-01, is itself counted and brings the
  // value to 10. In 2005, 23 entries have started, so the result is 32; with the 28 entries up to
  // 2017 it is 37.
  int n = 9;
  for (const int64_t s : leap_list().step_unix) {
    if (static_cast<double>(s) <= t) ++n;
  }
  return n;
}

// The calendar text of a count of seconds, with no leap second in it. The oracles also pass TAI,
// TT and GLONASS counts through it: shifting the count by the scale's offset and formatting the
// result as if it were UTC gives that scale's own calendar text.
std::string strftime_utc(int64_t whole, const char* format) {
  const time_t tt = static_cast<time_t>(whole);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Declared apart from its definition to carry the format attribute, with which the compiler checks
// the arguments against the format as it does for printf.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  // Longer results are cut at 255 characters, so callers format short pieces and join the long
  // messages with string concatenation.
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// A UTC offset as ISO 8601 writes it: +hh, +hh:mm with minutes, +hh:mm:ss
// with seconds (local mean time).
std::string offset_text(long east) {
  // The sign is taken from `east` and the rest from its absolute value, so that division does not
  // round towards the wrong side. 19800 s gives "+05:30". -2670 s gives "-00:44:30", where the
  // sign would be lost if it were taken from the zero hours. Seconds that are not 0 also make a %
  // 3600 differ from 0, so ":ss" cannot appear without ":mm" before it.
  const long a = std::labs(east);
  std::string s = printed("%c%02ld", east < 0 ? '-' : '+', a / 3600);
  if (a % 3600 != 0) s += printed(":%02ld", a / 60 % 60);
  if (a % 60 != 0) s += printed(":%02ld", a % 60);
  return s;
}

// An instant with whole milliseconds, and every form of it from the oracles.
struct Instant {
  // A name for the failure trace; no computation uses it.
  const char* what;
  // The UTC date and time, with milliseconds counted forward from the whole second before 1970
  // too. 23:59:59 and 750 ms on 1969-12-31 is whole second -1 plus 0.75 s, so unix() is -0.25.
  int year, month, day, hour, minute, second, ms;

  int64_t whole() const {
    return static_cast<int64_t>(sattime::test::timegm_of(year, month, day, hour, minute, second));
  }
  double unix() const { return static_cast<double>(whole()) + ms / 1000.0; }
  // Second of the day from the UTC fields, 0 to 86399. Inserted seconds are LeapInstant's
  // business.
  int sod() const { return (hour * 60 + minute) * 60 + second; }
  // strftime writes "001" for January 1 and stoi drops the zeros. It throws on text that does not
  // start with a number.
  int yday() const { return std::stoi(strftime_utc(whole(), "%j")); }
  // Its Julian date is a double with no rounding: a time of day in 64ths.
  bool jd_exact() const { return ms == 0 && sod() % (86400 / 64) == 0; }
  // eraCal2jd splits the date into 2400000.5 and the Modified Julian Date of its midnight; the
  // time of day is added as a fraction. For 2005-01-01 12:00:00.5 that is 2400000.5 + 53371 +
  // 43200.5/86400, or about 2453372.0000058. The last addition rounds unless jd_exact() holds.
  double jd() const {
    double djm0 = 0.0;
    double djm = 0.0;
    EXPECT_EQ(0, eraCal2jd(year, month, day, &djm0, &djm));
    return djm0 + djm + (sod() + ms / 1000.0) / 86400.0;
  }
  // The day number of the calendar date, the same at any time of that day: midnight is half a day
  // before the whole number, so adding 0.5 gives it. For 2005-01-01 that is 2453371.5 + 0.5 =
  // 2453372.
  long jdn() const {
    double djm0 = 0.0;
    double djm = 0.0;
    EXPECT_EQ(0, eraCal2jd(year, month, day, &djm0, &djm));
    return std::lround(djm0 + djm + 0.5);
  }
  // Plain elapsed Unix seconds since 1993 plus the leap seconds that Unix time leaves out. For
  // 1104580800.5 that is 378734400.5 + 5 = 378734405.5.
  double tai93() const { return (unix() - kUnixAt1993) + leaps_since_1993(unix()); }
  std::string ccsds() const {
    // Day count since 1958 in the top 16 bits, milliseconds of the day in the next 32, and the low
    // 16 left at 0 because an Instant has nothing finer than a millisecond. 2005-01-01 is day
    // 17167, hex 430F, and 43200500 ms is 02932FF4, so noon and a half gives 430F02932FF40000.
    const int64_t days = (whole() - timegm_1958()) / 86400;
    const uint64_t code = (static_cast<uint64_t>(days) << 48) |
                          (static_cast<uint64_t>(sod() * 1000 + ms) << 16);
    return printed("%016llX", static_cast<unsigned long long>(code));
  }
  // -378691200, found by timegm and not written as a literal. tm_mon is 0 for January, while
  // tm_mday counts from 1.
  static int64_t timegm_1958() {
    std::tm tm{};
    tm.tm_year = 58;
    tm.tm_mday = 1;
    return static_cast<int64_t>(timegm(&tm));
  }

  // The text of form `name` (an input or output form of the command).
  std::string text(const std::string& name) const {
    // Text forms are built from the whole second by glibc with the milliseconds appended by hand,
    // since strftime knows no fractions.
    const int64_t w = whole();
    if (name == "unix") return printed("%.3f", unix());
    if (name == "iso") return strftime_utc(w, "%Y-%m-%dT%H:%M:%S") + printed(".%03dZ", ms);
    if (name == "ymdhms") return strftime_utc(w, "%Y-%m-%d %H:%M:%S") + printed(".%03d", ms);
    if (name == "ydhmsf") return strftime_utc(w, "%Y%j%H%M%S") + printed("%03d", ms);
    // This form ends in hundredths, so the last digit of the milliseconds is dropped. readable_as
    // keeps instants that would lose something here out of the input.
    if (name == "ymd") return strftime_utc(w, "%Y%m%d%H%M%S") + printed("%02d", ms / 10);
    if (name == "yds") return printed("%d %d %.3f", year, yday(), sod() + ms / 1000.0);
    if (name == "ydmsec") return printed("%d %d %d", year, yday(), sod() * 1000 + ms);
    // Six decimals are exact for the instants that are used as jd input: jd_exact() limits those
    // to 64ths of a day, and 1/64 is 0.015625. As an output form jd is compared as a number by
    // expect_form and not by this text.
    if (name == "jd") return printed("%.6f", jd());
    if (name == "jdn") return printed("%ld", jdn());
    if (name == "tai93") return printed("%.3f", tai93());
    if (name == "tai58") return printed("%.3f", tai93() + kTai58MinusTai93);
    if (name == "leap") return printed("%d", leaps_since_1993(unix()));
    if (name == "ccsds" || name == "cds") return ccsds();
    // The exact scales, from 1972 on: TAI = UTC + TAI-UTC, TT = TAI +
    // 32.184 s, GPS = TAI - 19 s from 1980-01-06; CUC 4+2 counts TAI seconds
    // from 1958 and 65536ths of a second.
    const int64_t tai = w + tai_minus_utc(unix());
    // TAI has no inserted seconds, so shifting the count by TAI-UTC and formatting it gives the
    // right calendar text, with the fraction unchanged.
    if (name == "tai") return strftime_utc(tai, "%Y-%m-%dT%H:%M:%S") + printed(".%03d", ms);
    if (name == "tt") {
      // 32.184 s is added as 32 whole seconds and 184 ms. From 816 ms on the sum reaches 1000 or
      // more; the division below carries that second and the remainder is what gets printed.
      const int tt_ms = ms + 184;
      return strftime_utc(tai + 32 + tt_ms / 1000, "%Y-%m-%dT%H:%M:%S") +
             printed(".%03d", tt_ms % 1000);
    }
    // GST = GPS from week 1024 (1999-08-22); BDT = TAI - 33 s from 2006-01-01.
    if (name == "gps" || name == "gst" || name == "bdt") {
      constexpr int64_t kGpsEpochUnix = 315964800;  // 1980-01-06
      constexpr int64_t kGstEpochUnix = kGpsEpochUnix + 1024 * 604800;
      constexpr int64_t kBdtEpochUnix = 1136073600;  // 2006-01-01
      // Seconds on the system's own scale since its week 0. The value can be negative: an instant
      // of 2005 lies before the 2006 epoch of bdt.
      const int64_t since = name == "bdt" ? tai - 33 - kBdtEpochUnix
                            : name == "gst" ? tai - 19 - kGstEpochUnix
                                            : tai - 19 - kGpsEpochUnix;
      // Rounds the week down for negative counts too, so that the second of the week stays within
      // 0 to 604799. Noon of 2005-01-01 in bdt is -31492801 s; plain division would give week -52
      // and a negative second, while this gives week -53 and second 561599.
      const int64_t week = since >= 0 ? since / 604800 : -((-since + 604799) / 604800);
      std::string sow = printed("%lld %lld", static_cast<long long>(week),
                                static_cast<long long>(since - week * 604800));
      if (ms != 0) {
        // The expected text has no trailing zeros: 500 ms becomes ".5" and 250 ms ".25". The
        // fraction is skipped for 0 ms, so at least one digit other than 0 stops the trimming
        // loop.
        std::string f = printed(".%03d", ms);
        while (f.back() == '0') f.pop_back();
        sow += f;
      }
      return sow;
    }
    if (name == "glonass") {
      // UTC moved by three hours, so unlike the TAI-based scales above it needs no TAI-UTC.
      return strftime_utc(w + 3 * 3600, "%Y-%m-%dT%H:%M:%S") + printed(".%03d", ms);
    }
    if (name == "gpssec") {
      constexpr int64_t kGpsEpochUnix = 315964800;  // 1980-01-06
      // The same count that gps splits into weeks, here left whole, with the fraction trimmed in
      // the same way.
      std::string v = printed("%lld", static_cast<long long>(tai - 19 - kGpsEpochUnix));
      if (ms != 0) {
        std::string f = printed(".%03d", ms);
        while (f.back() == '0') f.pop_back();
        v += f;
      }
      return v;
    }
    if (name == "cuc") {
      // Eight hex digits of whole TAI seconds since 1958, then four of 65536ths: 500 ms is 32768,
      // or 8000, and 250 ms is 4000. The integer division truncates a fraction that does not come
      // out even.
      const int64_t coarse = tai - timegm_1958();
      return printed("%08llX%04X", static_cast<unsigned long long>(coarse), ms * 65536 / 1000);
    }
    if (name == "iso-local") {
      // localtime_r uses the TZ of the test process, which the command inherits, so both sides
      // work in the same zone. The offset comes from the tm of this very instant, and so follows
      // daylight saving and old zone rules.
      const time_t tt = static_cast<time_t>(w);
      std::tm tm{};
      localtime_r(&tt, &tm);
      char buf[64];
      std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
      return buf + printed(".%03d", ms) + offset_text(tm.tm_gmtoff);
    }
    // Reached when a name in one of the form lists has no branch above. The test fails with that
    // name, so an added form needs its oracle here.
    ADD_FAILURE() << "no oracle for " << name;
    return "";
  }
};

// Some tests pick entries by index: [1] together with texts written out by hand, and [2] for the
// last second before the 2017 step. New instants belong at the end. Each fraction is a multiple of
// 250 ms, so the Unix value is an exact double and can be compared for equality.
constexpr Instant kInstants[] = {
    {"first leap step after 1992, 1993-07-01", 1993, 7, 1, 0, 0, 0, 0},
    {"2005-01-01 noon and a half second", 2005, 1, 1, 12, 0, 0, 500},
    {"last second before the 2017 step", 2016, 12, 31, 23, 59, 59, 250},
    {"leap day before 1970, a quarter day", 1960, 2, 29, 6, 0, 0, 0},
    {"a quarter second before 1970", 1969, 12, 31, 23, 59, 59, 750},
    {"2100-03-01, past the four-year rule", 2100, 3, 1, 0, 0, 0, 0},
    {"leap day 2024 at 57/64 of the day", 2024, 2, 29, 21, 22, 30, 0},
};

// Compares one output line of form `out` with the oracle's text.
void expect_form(const std::string& out, const std::string& got, const Instant& in) {
  // How strictly to compare depends on the form. Texts of fixed layout must match character for
  // character, while numbers are compared as doubles because the command may print fewer decimals
  // than the oracle.
  const std::string want = in.text(out);
  if (out == "unix" || out == "tai93" || out == "tai58") {
    // Both texts are read by strtod and compared for equality, so "1104580800.5" passes for
    // "1104580800.500" but the next double does not.
    EXPECT_EQ(std::strtod(want.c_str(), nullptr), std::strtod(got.c_str(), nullptr)) << got;
  } else if (out == "jd") {
    // At a 64th of a day the Julian date has no rounding, so nothing but the same double is
    // accepted.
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
    // Three fields have to be read before they can be compared. The assertion leaves this function
    // only; the calling test goes on with its next line.
    ASSERT_EQ(3, std::sscanf(got.c_str(), "%d %d %lf", &y, &d, &s)) << got;
    EXPECT_EQ(in.year, y);
    EXPECT_EQ(in.yday(), d);
    EXPECT_EQ(in.sod() + in.ms / 1000.0, s);
  } else {
    EXPECT_EQ(want, got);
  }
}

// The forms that the tests feed back to the command. ymd is here and not among the outputs, while
// iso-local, jdn and leap are outputs alone. The help test also expects a documented example of
// each of these.
const std::vector<std::string> kInputForms = {"unix", "iso",   "ymdhms", "ydhmsf", "ymd",  "yds",
                                              "ydmsec", "jd", "tai93",  "tai58",  "ccsds"};
const std::vector<std::string> kOutputForms = {
    "unix", "iso",  "iso-local", "ydhmsf", "yds",   "ymdhms", "ydmsec",
    "jd",   "jdn",  "tai93",     "tai58",  "leap",  "ccsds"};
// The forms on the exact scales, which start at 1972-01-01 UTC.
const std::vector<std::string> kExactForms = {"tai", "tt",  "gps", "cuc",
                                              "cds", "gst", "bdt", "glonass"};
// The fixed-epoch counts listed after them (count itself only with --epoch).
const std::vector<std::string> kCountForms = {"mjd", "gpssec"};
// The order matters: the listing and JSON tests build their expected text by walking this vector,
// so it has to follow the order in which the command prints its forms.
std::vector<std::string> all_output_forms() {
  std::vector<std::string> all = kOutputForms;
  all.insert(all.end(), kExactForms.begin(), kExactForms.end());
  all.insert(all.end(), kCountForms.begin(), kCountForms.end());
  return all;
}

// Whether the instant can be given in the input form without loss.
bool readable_as(const Instant& in, const std::string& form) {
  // A jd text with a rounded time of day, or a ymd text without its millisecond digit, would name
  // a slightly different instant, and the exact comparisons would then fail for a reason that is
  // not the command's.
  if (form == "jd") return in.jd_exact();
  if (form == "ymd") return in.ms % 10 == 0;
  return true;
}

// ---- every input form to every output form ---------------------------------

TEST(ToolForms, EveryInputFormToEveryOutputForm) {
  // For each input form the instants that it can carry go through a single run per output form,
  // one per line. `used` is kept in step with the input lines, so output line i belongs to
  // used[i].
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
      // An assertion and not an expectation, because the loop below indexes both vectors by the
      // same i.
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
  // Unix seconds of 2005-01-01T12:00:00Z, the instant that the cases vary. A zone ahead of UTC is
  // subtracted: noon at +0530 is 5.5 h earlier in UTC.
  const double noon = 1104537600.0 + 12 * 3600;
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
  // The texts go in as arguments of one run without any form named, so the run shows as well that
  // recognition is made for each TIME on its own and that results keep the order of the arguments.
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

double host_clock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// now is the host clock to its full resolution: within the clock readings
// around the run, and (all but once in a billion) not a whole second.
TEST(ToolForms, NowIsTheHostClock) {
  // The loop stops at the first reading with a fraction. Three whole-second readings in a row mean
  // that the command drops the fraction.
  bool fraction_seen = false;
  for (int run = 0; run < 3 && !fraction_seen; ++run) {
    // The two readings bracket the run, so the command's value has to lie between them whatever
    // the time it takes to start.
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
  // The same instant in eight spellings, so the output is one line repeated. The exception is the
  // Julian date, given as exact noon because the half second has no exact double there: its line
  // reads .000. The last argument has no flag and is recognised as a zulu string of 16 digits.
  const Instant& in = kInstants[1];
  const ChildResult r =
      sattime({"--to", "iso", "--unix", in.text("unix"), "--tai93", in.text("tai93"), "--tai58",
               in.text("tai58"), "--ccsds", in.text("ccsds"), "--ymd", in.text("ymd"), "--jd",
               "2453372.0", "--yds", in.text("yds"), in.text("ydhmsf")});
  EXPECT_EQ(0, r.exit_status) << r.err;
  const std::string iso = in.text("iso");
  EXPECT_EQ(joined({iso, iso, iso, iso, iso, "2005-01-01T12:00:00.000Z", iso, iso}), r.out);
}

// Unix texts of every fraction length, inside and outside the years where the
// classic formatters write the UTC texts (1697 to 2242) and at their edges,
// give the texts that gmtime_r and the fraction's first three digits,
// truncated, give.
TEST(ToolForms, UnixToUtcTextsAgainstGmtime) {
  // A fixed seed: the inputs are the same in every run, so a failure can be repeated.
  std::mt19937_64 rng(2242);
  // 2^33 seconds are about 272 years, which puts the two edges in 2242 and 1697.
  const int64_t kEdge = int64_t{1} << 33;
  // Where the samples gather: 1970, the two edges, 2005, and one day inside each end of the years
  // 1 to 9999.
  const int64_t centres[] = {0, kEdge, -kEdge, 1104537600, -62135596800 + 86400, 253402300799 - 86400};
  std::string input;
  std::vector<std::string> iso;
  std::vector<std::string> ydhmsf;
  std::vector<std::string> ymdhms;
  for (int i = 0; i < 3000; ++i) {
    const int64_t centre = centres[static_cast<size_t>(i) % std::size(centres)];
    // Half the width of the window around the centre. The draw below runs from centre - span to
    // centre + span - 1: six seconds in one case of three, and some ten years on either side in
    // the others.
    const int64_t span = i % 3 == 0 ? 3 : int64_t{86400} * 3660;
    // Kept inside the years 1 to 9999.
    int64_t whole = std::clamp<int64_t>(
        centre + static_cast<int64_t>(rng() % static_cast<uint64_t>(2 * span)) - span,
        -62135596800 + 1, 253402300799 - 1);
    // From no fraction up to nine digits. `frac` holds the digits as written, leading zeros
    // included, and goes into the text unchanged.
    int digits = static_cast<int>(rng() % 10);
    std::string frac;
    for (int k = 0; k < digits; ++k) frac += static_cast<char>('0' + rng() % 10);
    if (i < 2) {
      // The classic formatters' fill value is a time like any other here:
      // -32767 and -32767.000 (written from the second after a negative one).
      whole = TIME_UNDEFINED - i;
      digits = 3 * i;
      frac = std::string(static_cast<size_t>(digits), '0');
    }
    // A negative whole second with a fraction is written from the second after it.
    int64_t ms = 0;
    // Pads on the right and cuts to three digits: "7" is 700 ms and "1239" is 123. This serves
    // times from 1970 on; for negative ones with a fraction the value is worked out again below.
    if (digits > 0) ms = std::stoll((frac + "000").substr(0, 3));
    // The sign of a decimal number covers its fraction as well, so the text of an instant between
    // -6 and -5 starts with -5. With whole = -6 and the digits 25 the text is "-5.25".
    const int64_t shown = whole < 0 && digits > 0 ? whole + 1 : whole;
    // For whole = -1 the number shown is 0, which to_string writes without a sign. The minus is
    // added by hand, or "-0.25" would turn into a time after 1970.
    std::string text = (whole < 0 && shown == 0 ? "-" : "") + std::to_string(shown);
    if (digits > 0) text += "." + frac;
    input += text + "\n";
    int64_t w = whole;
    if (whole < 0 && digits > 0) {
      // -5.25 is -6 and 0.75 s: the fraction counted from the second before.
      const std::string padded = (frac + std::string(18, '0')).substr(0, 18);
      const int64_t attos = std::stoll(padded);
      const int64_t after = attos == 0 ? 0 : 1000000000000000000 - attos;
      w = attos == 0 ? shown : shown - 1;
      ms = after / 1000000000000000;
    }
    std::tm tm{};
    const time_t tt = static_cast<time_t>(w);
    // gmtime_r returns null when the year does not fit, which the clamp above rules out.
    ASSERT_NE(nullptr, gmtime_r(&tt, &tm));
    const long long year = tm.tm_year + 1900LL;
    iso.push_back(printed("%04lld-%02d-%02dT%02d:%02d:%02d.%03lldZ", year, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(ms)));
    ydhmsf.push_back(printed("%04lld%03d%02d%02d%02d%03lld", year, tm.tm_yday + 1, tm.tm_hour,
                             tm.tm_min, tm.tm_sec, static_cast<long long>(ms)));
    // The same fields as in the ISO text: ten characters of date, then from position 11 the twelve
    // of "HH:MM:SS.mmm", which leaves out the T and the Z.
    ymdhms.push_back(iso.back().substr(0, 10) + " " + iso.back().substr(11, 12));
  }
  const struct {
    const char* to;
    const std::vector<std::string>& want;
  } cases[] = {{"iso", iso}, {"ydhmsf", ydhmsf}, {"ymdhms", ymdhms}};
  for (const auto& c : cases) {
    const ChildResult r = sattime({"--from", "unix", "--to", c.to}, input);
    EXPECT_EQ(0, r.exit_status) << c.to << ": " << r.err;
    // The whole output in one comparison, so a missing or extra line fails the test as well as a
    // wrong one.
    EXPECT_EQ(joined(c.want), r.out) << c.to;
  }
}

// CCSDS codes in either case to Unix seconds: the shortest text of the
// nearest double of the code's exact time, as to_chars writes it.
TEST(ToolForms, CcsdsToUnixIsTheShortestText) {
  // Random codes with a fixed seed, from 1972-01-01 (day 5113 after 1958) to the last day that 16
  // bits can hold.
  std::mt19937_64 rng(2137);
  constexpr int64_t kDaysAt1972 = 5113;
  constexpr int64_t kMaxDay = 65535;
  std::string input;
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    const int64_t day = kDaysAt1972 + static_cast<int64_t>(rng() % (kMaxDay - kDaysAt1972 + 1));
    // Whole seconds, milliseconds and microseconds, so every fraction length is met.
    int64_t ms = static_cast<int64_t>(rng() % 86400000);
    int64_t us = static_cast<int64_t>(rng() % 1000);
    // With the next line this makes a cycle of four: i % 4 == 0 has whole seconds, 2 has
    // milliseconds, and the odd ones have microseconds too.
    if (i % 4 == 0) ms -= ms % 1000;
    if (i % 2 == 0) us = 0;
    // The layout of Instant::ccsds with the low 16 bits used as well, for the microseconds of the
    // millisecond.
    const uint64_t code = static_cast<uint64_t>(day) << 48 | static_cast<uint64_t>(ms) << 16 |
                          static_cast<uint64_t>(us);
    input += printed(i % 3 == 0 ? "%016llx\n" : "%016llX\n", static_cast<unsigned long long>(code));
    // Integer microseconds since 1970, with no rounding yet. The largest day gives about 5.3e15,
    // under 2^53 (9.0e15), so the conversion to double below is exact and the division by 1e6 is
    // the single rounding.
    const int64_t micros = ((day - sattime::tool::kCcsdsDaysTo1970) * 86400000 + ms) * 1000 + us;
    // Below 2^53, so the quotient is the nearest double of the exact time.
    const double unix = static_cast<double>(micros) / 1e6;
    char text[64];
    // Without a precision, to_chars writes the fewest digits that read back to the same double, in
    // fixed notation so that large values get no exponent.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, unix, std::chars_format::fixed);
    ASSERT_EQ(std::errc(), ec);
    want += std::string(text, end) + "\n";
  }
  const ChildResult r = sattime({"--from", "ccsds", "--to", "unix"}, input);
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ(want, r.out);
}

// A negative number after --from unix or a form flag is a TIME, not an option.
TEST(ToolForms, NegativeNumbersAreTimes) {
  // -0.25 is a quarter of a second before 1970 and -86400 a full day. The first follows the form
  // set by --from, the second is the value of its own flag.
  const ChildResult r = sattime({"--to", "iso", "--from", "unix", "-0.25", "--unix", "-86400"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("1969-12-31T23:59:59.750Z\n1969-12-31T00:00:00.000Z\n", r.out);
}

// The local forms follow TZ, as localtime_r does; offsets with minutes are
// written +hh:mm, and iso-local reads back as the same instant.
TEST(ToolForms, LocalFormsInSeveralZones) {
  // All instants go through each zone. What the command writes is compared with localtime_r and
  // also fed back, so a wrong offset that the writer and the reader had in common would still be
  // caught.
  std::string input;
  for (const Instant& in : kInstants) input += in.text("unix") + "\n";
  // Two zones with half-hour offsets join the shared list, to reach the +hh:mm form.
  std::vector<const char*> zones(std::begin(kZones), std::end(kZones));
  zones.insert(zones.end(), {"Asia/Kolkata", "Australia/Adelaide"});
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const ChildResult r = sattime({"--from", "unix", "--to", "iso-local"}, input);
    EXPECT_EQ(0, r.exit_status);
    // The local texts carry their offsets, so reading them back has to give the original Unix
    // values whatever the zone.
    const ChildResult back = sattime({"--from", "iso", "--to", "unix"}, r.out);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(numbers_of(input), numbers_of(back.out));
    // --to iso with --local is another way to ask for iso-local, so the two outputs must be
    // identical.
    const ChildResult l = sattime({"--from", "unix", "--to", "iso", "--local"}, input);
    EXPECT_EQ(r.out, l.out);
    const ChildResult y = sattime({"--from", "unix", "--to", "ydhmsf", "--local"}, input);
    std::string want;
    std::string want_ydhmsf;
    for (const Instant& in : kInstants) {
      want += in.text("iso-local") + "\n";
      const time_t tt = static_cast<time_t>(in.whole());
      std::tm tm{};
      localtime_r(&tt, &tm);
      char buf[32];
      std::strftime(buf, sizeof buf, "%Y%j%H%M%S", &tm);
      want_ydhmsf += buf + printed("%03d\n", in.ms);
    }
    EXPECT_EQ(want, r.out);
    EXPECT_EQ(want_ydhmsf, y.out);
    // The UTC forms do not move with the zone.
    const ChildResult u = sattime({"--from", "unix", "--to", "iso"}, input);
    std::string want_utc;
    for (const Instant& in : kInstants) want_utc += in.text("iso") + "\n";
    EXPECT_EQ(want_utc, u.out);
  }
}

// The full listing: one aligned, labelled line per form, and one JSON object.
TEST(ToolForms, ListingAndJson) {
  // The expected listing and the expected JSON object are built side by side from the same values,
  // one form at a time, in the order of all_output_forms().
  const Instant& in = kInstants[1];
  const ChildResult r = sattime({"2005-01-01T12:00:00.5Z"});
  EXPECT_EQ(0, r.exit_status);
  // Names are padded to 11 columns. The input line also gives, in brackets, the form that was
  // recognised.
  std::string want = printed("%-11s%s\n", "input", "2005-01-01T12:00:00.5Z (iso)");
  std::string json = "{\"input\":\"2005-01-01T12:00:00.5Z\"";
  // The values written out here are those where the command prints the shortest number and
  // Instant::text() a fixed count of decimals ("1104580800.5" against "1104580800.500"). The other
  // forms take the oracle's text.
  for (const std::string& f : all_output_forms()) {
    // mjd: the nearest double to 53371 + 43200.5 / 86400 (an exact numerator, one rounding).
    std::string v = f == "jd" ? "2453372.0000057872" : f == "yds" ? "2005 1 43200.5"
                  : f == "mjd" ? printed("%.17g", (53371.0 * 86400 + 43200.5) / 86400)
                  : f == "unix" ? "1104580800.5" : f == "tai93" ? "378734405.5"
                  : f == "tai58" ? "1483272032.5" : in.text(f);
    want += printed("%-11s%s\n", f.c_str(), v.c_str());
    // Date texts and hex codes are JSON strings, plain numbers stay bare. cuc, cds and ccsds are
    // quoted because hex digits are not a JSON number.
    const bool quoted = f == "iso" || f == "iso-local" || f == "ydhmsf" || f == "ymdhms" ||
                        f == "ccsds" || f == "tai" || f == "tt" || f == "cuc" || f == "cds" ||
                        f == "glonass";
    // Forms made of several fields become arrays: "2005 1 43200.5" turns into [2005,1,43200.5].
    if (f == "yds" || f == "ydmsec" || f == "gps" || f == "gst" || f == "bdt") {
      for (char& c : v) c = c == ' ' ? ',' : c;
      v = "[" + v + "]";
    }
    json += ",\"" + f + "\":" + (quoted ? "\"" + v + "\"" : v);
  }
  // Ties the literal used above to the oracle, so the two cannot drift apart unnoticed.
  EXPECT_EQ(in.tai93(), 378734405.5);
  EXPECT_EQ(want, r.out);
  const ChildResult j = sattime({"--json", "2005-01-01T12:00:00.5Z"});
  EXPECT_EQ(json + "}\n", j.out);
  const ChildResult one = sattime({"--json", "--to", "ccsds", "--tai93", "378734405.5"});
  EXPECT_EQ("{\"input\":\"378734405.5\",\"ccsds\":\"430F02932FF40000\"}\n", one.out);
}

// A form that cannot show the time is a dash in the listing and null in JSON.
TEST(ToolForms, CcsdsOutsideItsRange) {
  // One second before the code's epoch. The listing as a whole still succeeds with exit 0; one
  // form that cannot be written does not make the TIME bad.
  const ChildResult r = sattime({"1957-12-31T23:59:59Z"});
  EXPECT_EQ(0, r.exit_status);
  EXPECT_NE(std::string::npos, r.out.find("\nccsds      -\n")) << r.out;
  const ChildResult j = sattime({"--json", "2137-06-07T00:00:00Z"});
  EXPECT_NE(std::string::npos, j.out.find(",\"ccsds\":null,")) << j.out;
  // The largest code: day 65535 (FFFF) and 86399999 ms (05265BFF). The date in the run before this
  // one is the next day, which 16 bits cannot hold.
  const ChildResult last = sattime({"--to", "ccsds", "2137-06-06T23:59:59.999Z"});
  EXPECT_EQ("FFFF05265BFF0000\n", last.out);
}

// Years before 1000 print with four digits, so every text form reads back.
TEST(ToolForms, YearsBefore1000ReadBack) {
  // 999-06-01, far before any standard zone and with a year of three digits. The same instant
  // serves the fixed cases and the zone cases.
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
    // The expected local text comes from localtime_r. The year is printed apart with %04d, because
    // a year below 1000 has to keep its leading zero.
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%m-%dT%H:%M:%S", &tm);
    const ChildResult r = sattime({"--to", "iso-local", "--unix", printed("%.0f", t)});
    EXPECT_EQ(printed("%04d-", tm.tm_year + 1900) + buf + ".000" + offset_text(tm.tm_gmtoff) +
                  "\n",
              r.out);
    // The final LF is cut off so that the text can be passed as an argument.
    const ChildResult back = sattime({"--to", "unix", r.out.substr(0, r.out.size() - 1)});
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(t, std::strtod(back.out.c_str(), nullptr));
  }
}

// ---- leap seconds ------------------------------------------------------------

// The forms of an instant `frac` seconds into the leap second that follows
// whole Unix second w59 (23:59:59 UTC), from tzdata's list and glibc.
struct LeapInstant {
  // The last ordinary second before the step: 1483228799 for the end of 2016. The date, the minute
  // and the zone offset are all taken from it, because no Unix time stands for second 60.
  int64_t w59;
  // How far into the inserted second, from 0 up to but not including 1.
  double frac;

  double tai93() const {
    // Seconds to w59, the leap seconds already counted there, one more for the step from :59 to
    // :60, and the fraction. For the end of 2016 and 0.5 that is 757382399 + 9 + 1 + 0.5 =
    // 757382409.5.
    return static_cast<double>(w59 - static_cast<int64_t>(kUnixAt1993)) + leaps_since_1993(w59) +
           1 + frac;
  }
  std::string text(const std::string& form) const {
    // Truncates. The fractions used, 0 and 0.5, are exact in binary, so no millisecond is lost.
    const int ms = static_cast<int>(frac * 1000);
    // strftime formats up to the minute and the 60 is written by hand, as gmtime_r cannot produce
    // it.
    if (form == "iso") return strftime_utc(w59, "%Y-%m-%dT%H:%M:") + printed("60.%03dZ", ms);
    if (form == "ymdhms") return strftime_utc(w59, "%Y-%m-%d %H:%M:") + printed("60.%03d", ms);
    if (form == "ydhmsf") return strftime_utc(w59, "%Y%j%H%M") + printed("60%03d", ms);
    const int year = std::stoi(strftime_utc(w59, "%Y"));
    const int yday = std::stoi(strftime_utc(w59, "%j"));
    // Second 60 of the last minute is second 86400 of the day, so a half is 86400.5. ydmsec and
    // ccsds do the same in milliseconds, from 86400000.
    if (form == "yds") return printed("%d %d %.1f", year, yday, 86400 + frac);
    if (form == "ydmsec") return printed("%d %d %d", year, yday, 86400000 + ms);
    if (form == "ccsds") {
      // The day is that of w59, the day that the inserted second ends, and not the one that
      // follows.
      const uint64_t days = static_cast<uint64_t>((w59 - Instant::timegm_1958()) / 86400);
      return printed("%016llX",
                     static_cast<unsigned long long>(days << 48 | uint64_t{86400000u + ms} << 16));
    }
    // Unix time has no number for the inserted second, so the expected value is that of the second
    // before with the same fraction.
    if (form == "unix") return printed("%lld.%03d", static_cast<long long>(w59), ms);
    if (form == "tai93") return printed("%.1f", tai93());
    if (form == "tai58") return printed("%.1f", tai93() + kTai58MinusTai93);
    // The inserted second itself already counts: w59 + 1 is the midnight at which the list puts
    // the step.
    if (form == "leap") return printed("%d", leaps_since_1993(w59 + 1));
    if (form == "iso-local") {
      // The offset is the one in force at w59. In a zone with offsets of whole minutes the
      // inserted second still shows as second 60, in a local minute such as 05:29.
      const time_t tt = static_cast<time_t>(w59);
      std::tm tm{};
      localtime_r(&tt, &tm);
      char buf[64];
      std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:", &tm);
      return buf + printed("60.%03d", ms) + offset_text(tm.tm_gmtoff);
    }
    ADD_FAILURE() << "no oracle for " << form;
    return "";
  }
};

// One instant for each step after 1992 and before the list's expiry, in the order of the list. s
// is the midnight at which the new TAI-UTC starts, so s - 1 is the second before the inserted one.
std::vector<LeapInstant> leap_instants(double frac) {
  std::vector<LeapInstant> out;
  for (const int64_t s : leap_list().step_unix) {
    if (s > kUnixAt1993 && s < leap_list().expires) out.push_back({s - 1, frac});
  }
  return out;
}

// TAI inside every inserted second after 1992 keeps its value and shows
// second 60, or seconds of day from 86400 in the day-segmented forms; each of
// those texts reads back to the same TAI93 and TAI58.
TEST(ToolLeapSeconds, InsideEveryInsertedSecond) {
  // Half a second in, so that a result rounded to either neighbouring second would show.
  const std::vector<LeapInstant> leaps = leap_instants(0.5);
  // With no steps the loops below would compare empty texts and pass.
  ASSERT_FALSE(leaps.empty());
  std::string tai93;
  for (const LeapInstant& l : leaps) tai93 += l.text("tai93") + "\n";
  for (const std::string to : {"tai93", "tai58", "iso", "ymdhms", "ydhmsf", "yds", "ydmsec",
                                "ccsds", "unix", "leap"}) {
    SCOPED_TRACE("--from tai93 --to " + to);
    const ChildResult r = sattime({"--from", "tai93", "--to", to}, tai93);
    EXPECT_EQ(0, r.exit_status) << r.err;
    std::string want;
    for (const LeapInstant& l : leaps) want += l.text(to) + "\n";
    // These are numbers and may be printed with fewer decimals than the oracle's; the rest must
    // match as text.
    if (to == "unix" || to == "tai93" || to == "tai58") {
      EXPECT_EQ(numbers_of(want), numbers_of(r.out));
    } else {
      EXPECT_EQ(want, r.out);
    }
    if (to == "unix" || to == "leap") continue;  // the Unix time names the second before
    // The command's own output goes back in and has to give the same TAI. If second 60, or second
    // 86400 of the day, were folded into the next day on reading, the result would be one second
    // off.
    const ChildResult back93 = sattime({"--from", to, "--to", "tai93"}, r.out);
    const ChildResult back58 = sattime({"--from", to, "--to", "tai58"}, r.out);
    EXPECT_EQ(0, back93.exit_status) << back93.err;
    std::string want58;
    for (const LeapInstant& l : leaps) want58 += l.text("tai58") + "\n";
    EXPECT_EQ(numbers_of(tai93), numbers_of(back93.out));
    EXPECT_EQ(numbers_of(want58), numbers_of(back58.out));
  }
  for (const char* zone : {"Asia/Kolkata", "America/Caracas", "Australia/Adelaide"}) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const ChildResult r = sattime({"--from", "tai93", "--to", "iso-local"}, tai93);
    std::string want;
    for (const LeapInstant& l : leaps) want += l.text("iso-local") + "\n";
    EXPECT_EQ(want, r.out);
    const ChildResult back = sattime({"--from", "iso", "--to", "tai93"}, r.out);
    EXPECT_EQ(numbers_of(tai93), numbers_of(back.out));
  }
}

// The seconds on either side of an inserted one are ordinary, and typed
// second 60 texts of every reader name the inserted second.
TEST(ToolLeapSeconds, TypedSecond60AndItsNeighbours) {
  // The last step in tzdata's list. The assertion pins it to the end of 2016 because the cases
  // below spell that date out; a list with a later step stops the test here and not in each case.
  const LeapInstant l2016 = leap_instants(0.0).back();
  ASSERT_EQ("2016-12-31T23:59:60.000Z", l2016.text("iso"));
  // TAI93 at the start of the inserted second, 757382409. The cases are given as distances from
  // it.
  const double start = l2016.tai93();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    double tai93;
  };
  // The last case needs a day without an inserted second: second 86400.5 of day 365 is then 0.5 s
  // into day 366. The start of day 366 is 86400 s before `start`, which explains the value
  // expected.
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
      {"yds 86400.5 on a day without one rolls over", {"--yds", "2016 365 86400.5"},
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
  // Three TAI values one half and one second apart come out as 59.5, 60 and 00 of the next minute,
  // so the inserted second takes up exactly one second between its neighbours.
  const ChildResult iso = sattime({"--from", "tai93", "--to", "iso"},
                                  printed("%.1f\n%.1f\n%.1f\n", start - 0.5, start, start + 1));
  EXPECT_EQ("2016-12-31T23:59:59.500Z\n2016-12-31T23:59:60.000Z\n2017-01-01T00:00:00.000Z\n",
            iso.out);
}

// ---- the exact scales and the CCSDS codes ------------------------------------

// The instants of kInstants from 1972 on, where the exact scales start.
std::vector<const Instant*> exact_instants() {
  std::vector<const Instant*> out;
  for (const Instant& in : kInstants) {
    // 63072000 is 1972-01-01, from which TAI-UTC is a whole number of seconds.
    if (in.unix() >= 63072000.0) out.push_back(&in);
  }
  return out;
}

// tai, tt, gps, cuc and cds from Unix seconds against the oracles, and each
// read back to the same Unix seconds and ISO text.
TEST(ToolExact, NewFormsBothWays) {
  for (const std::string& form : kExactForms) {
    SCOPED_TRACE(form);
    // Three texts in step, one line per instant: what goes in, and the two results to which the
    // form has to lead back.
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
    // Reads the output of the run above, so a form is checked both as a writer and as a reader
    // with the same text.
    const ChildResult back = sattime({"--from", form, "--to", "unix"}, r.out);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(numbers_of(input), numbers_of(back.out));
    const ChildResult text = sattime({"--from", form, "--to", "iso"}, r.out);
    EXPECT_EQ(iso, text.out);
  }
  // Before 1972 the exact forms cannot be had: a dash, or exit 1 with --to.
  const ChildResult early = sattime({"--to", "tai", "1960-02-29T06:00:00Z"});
  EXPECT_EQ(1, early.exit_status);
  EXPECT_EQ("sattime: bad time \"1960-02-29T06:00:00Z\": cannot be written as tai (from "
            "1972-01-01 UTC)\n",
            early.err);
  const ChildResult listing = sattime({"1960-02-29T06:00:00Z"});
  EXPECT_EQ(0, listing.exit_status);
  EXPECT_NE(std::string::npos, listing.out.find("\ngps        -\n")) << listing.out;
}

// Inside every inserted second: the exact forms name it, read back to the
// same TAI93, and CDS counts its milliseconds from 86400000.
TEST(ToolExact, InsideEveryInsertedSecond) {
  // Expected texts for the same set of inserted seconds as in the ToolLeapSeconds test, here on
  // the scales that run straight through them.
  const std::vector<LeapInstant> leaps = leap_instants(0.5);
  std::string tai93;
  std::string want_tai;
  std::string want_cds;
  std::string want_iso;
  for (const LeapInstant& l : leaps) {
    tai93 += l.text("tai93") + "\n";
    // One second past w59, shifted by the TAI-UTC that still holds inside the inserted second. For
    // the end of 2016 that is 1483228800 + 36, which reads as 2017-01-01T00:00:36.
    const int64_t tai = l.w59 + 1 + tai_minus_utc(static_cast<double>(l.w59));
    want_tai += strftime_utc(tai, "%Y-%m-%dT%H:%M:%S") + ".500\n";
    // The default cds layout has the same day, millisecond and microsecond fields as ccsds, so
    // that oracle serves here too.
    want_cds += l.text("ccsds") + "\n";
    want_iso += l.text("iso") + "\n";
  }
  const ChildResult tai = sattime({"--from", "tai93", "--to", "tai"}, tai93);
  EXPECT_EQ(want_tai, tai.out);
  const ChildResult cds = sattime({"--from", "tai93", "--to", "cds"}, tai93);
  EXPECT_EQ(want_cds, cds.out);
  for (const std::string form : {"tai", "tt", "gps", "cuc", "cds", "gst", "bdt", "glonass"}) {
    SCOPED_TRACE(form);
    const ChildResult r = sattime({"--from", "tai93", "--to", form}, tai93);
    EXPECT_EQ(0, r.exit_status) << r.err;
    const ChildResult back = sattime({"--from", form, "--to", "tai93"}, r.out);
    EXPECT_EQ(numbers_of(tai93), numbers_of(back.out));
    // The way back to UTC has to show second 60 from each scale, although tai, tt, gps, cuc, gst
    // and bdt have no 60th second of their own.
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
  // Two cases depend on exact arithmetic. Eighteen digits must survive a round trip, and
  // 1104580800.1 must give .100000000: the nearest double lies about 0.0000001 lower and would
  // show as .099999904. The digits cases show that extra digits are cut and not rounded, as .999
  // with two digits gives .99.
  const Case cases[] = {
      {"ordinal, minutes", {"--to", "unix", "2005-001T12:00"}, "1104580800\n"},
      {"calendar, hours", {"--to", "unix", "2005-01-01T12"}, "1104580800\n"},
      {"date only", {"--to", "unix", "2005-01-01"}, "1104537600\n"},
      {"basic calendar", {"--to", "unix", "20050101T120000Z"}, "1104580800\n"},
      {"basic ordinal, comma fraction", {"--to", "unix", "2005001T120000,5Z"}, "1104580800.5\n"},
      {"second 60 five hours west", {"--to", "iso", "2016-12-31T18:59:60.5-05:00"},
       "2016-12-31T23:59:60.500Z\n"},
      {"second 60 at +05:30", {"--to", "tai93", "2017-01-01T05:29:60.5+05:30"}, "757382409.5\n"},
      {"local mean time before 1972, offset with seconds",
       {"--to", "unix", "1900-01-01T05:41:16+05:41:16"}, "-2208988800\n"},
      {"18 digits both ways",
       {"--to", "iso", "--digits", "18", "2005-01-01T12:00:00.123456789012345678Z"},
       "2005-01-01T12:00:00.123456789012345678Z\n"},
      {"digits 0", {"--to", "iso", "--digits=0", "2005-01-01T12:00:00.999Z"},
       "2005-01-01T12:00:00Z\n"},
      {"digits truncate", {"--to", "ymdhms", "--digits", "2", "2005-01-01T12:00:00.999Z"},
       "2005-01-01 12:00:00.99\n"},
      {"digits of tai and tt", {"--to", "tt", "--digits", "6", "2005-01-01T12:00:00.5Z"},
       "2005-01-01T12:01:04.684000\n"},
      {"digits before 1972", {"--to", "iso", "--digits", "1", "1960-02-29T06:00:00.25Z"},
       "1960-02-29T06:00:00.2Z\n"},
      {"tai text in", {"--from", "tai", "--to", "iso", "2017-01-01T00:00:36.5"},
       "2016-12-31T23:59:60.500Z\n"},
      {"unix to 9 digits, exact", {"--to", "iso", "--digits", "9", "--unix", "1104580800.1"},
       "2005-01-01T12:00:00.100000000Z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
  // A Z is accepted for UTC texts, but on a TAI text it makes the TIME bad, with exit 1.
  const ChildResult zone = sattime({"--from", "tai", "--to", "iso", "2005-01-01T12:00:00Z"});
  EXPECT_EQ(1, zone.exit_status) << "a zone is UTC's alone";
  // A wrong option value is a usage error with exit 2, in contrast to a bad TIME.
  const ChildResult digits = sattime({"--digits", "19", "2005001"});
  EXPECT_EQ(2, digits.exit_status);
  EXPECT_EQ(0u, digits.err.find("sattime: --digits: '19' is not a number of fraction digits from "
                                "0 to 18\n"))
      << digits.err;
}

// CUC and CDS codes from an encoder written from their definitions: big-
// endian counts, the P-field bits, every layout, both ways.
struct CodeCase {
  // As passed to --ccsds-format, with ":p" at the end when the code carries its P-field.
  std::string layout;
  int kind;  // 0 CUC, 1 CDS
  // For CUC the octets of whole seconds and of the fraction, for CDS the octets of the day count
  // and of the part below a millisecond.
  int a, b;  // coarse.fine or day.submilli octets
  // Whether the code starts with the octets that describe its layout.
  bool pfield;
};

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string lower_case(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The low `octets` bytes of v in hex, highest first: 43200500 in four octets is 02932FF4. Higher
// bits are dropped, so the caller picks a count that is wide enough.
std::string be_hex(uint64_t v, int octets) {
  std::string out;
  for (int i = octets - 1; i >= 0; --i)
    out += printed("%02X", static_cast<unsigned>((v >> (8 * i)) & 0xFF));
  return out;
}

// The code of 2005-01-01T12:00:00.500Z (TAI 32 s ahead) in the layout.
std::string code_oracle(const CodeCase& c) {
  // Empty without a P-field, so that the return statements can put it in front in either case.
  std::string p;
  if (c.pfield && c.kind == 0) {
    // One octet has room for up to 4 coarse and 3 fine octets. Beyond that a second octet carries
    // the excess, and the top bit of the first one announces it.
    const int ext = c.a > 4 || c.b > 3;
    // Extension bit, epoch code 1, coarse octets less one, fine octets. Layout 4.2 gives 0x10 +
    // 0x0C + 2 = 1E. Layout 5.4 gives 9F and then 24 from the next line: one more of each.
    p = printed("%02X", (ext << 7) | (1 << 4) | ((std::min(c.a, 4) - 1) << 2) | std::min(c.b, 3));
    if (ext) p += printed("%02X", (std::max(c.a - 4, 0) << 5) | (std::max(c.b - 3, 0) << 2));
  } else if (c.pfield) {
    // Code 4 in the upper half, then a bit for a day count of three octets, then half the number
    // of octets below the millisecond. cds:2.2 gives 41, and cds:3.4 gives 46.
    p = printed("%02X", (4 << 4) | ((c.a == 3) << 2) | (c.b / 2));
  }
  // 1483272000, the UTC seconds since 1958 without leap seconds. CUC adds TAI-UTC (32 s) to it;
  // CDS divides it into days and so stays with UTC.
  const int64_t utc = 1104580800 - Instant::timegm_1958();
  if (c.kind == 0) {
    // Half a second: the first fine octet's top bit.
    const std::string fine = c.b > 0 ? "80" + std::string(2 * (c.b - 1), '0') : "";
    return p + be_hex(static_cast<uint64_t>(utc + 32), c.a) + fine;
  }
  // Day 17167 as 430F, or 00430F in three octets, then 43200500 ms. The rest is 0 as the instant
  // has whole milliseconds.
  return p + be_hex(static_cast<uint64_t>(utc / 86400), c.a) + be_hex(43200500, 4) + std::string(2 * c.b, '0');
}

TEST(ToolExact, CodesInEveryLayout) {
  std::vector<CodeCase> cases;
  // 44 CUC layouts and 6 CDS layouts, each with and without a P-field: 100 in all.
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
    const std::string iso = c.kind == 0 && c.b == 0 ? "2005-01-01T12:00:00.000Z\n"
                                                    : "2005-01-01T12:00:00.500Z\n";
    // The code is fed back twice, the second time in lower case, so both spellings have to give
    // the same time.
    const ChildResult back = sattime({"--ccsds-format", c.layout, "--from", form, "--to", "iso"},
                                     r.out + lower_case(r.out));
    EXPECT_EQ(iso + iso, back.out) << back.err;
    // A code that describes itself is also read with the layout left open. The CUC and CDS readers
    // then have nothing but the P-field to tell them the widths.
    if (c.pfield) {
      const ChildResult any =
          sattime({"--ccsds-format", "pfield", "--from", form, "--to", "iso"}, r.out);
      EXPECT_EQ(iso, any.out) << any.err;
    }
  }
  // A count too short for the time, a bad layout, and hex that is no code.
  const ChildResult small = sattime({"--ccsds-format", "cuc:3.0", "--to", "cuc", "2005001"});
  EXPECT_EQ(1, small.exit_status);
  EXPECT_EQ(0u, small.err.find("sattime: bad time \"2005001\": cannot be written as cuc")) << small.err;
  // A width out of range, one with a leading zero, a missing part or an unknown suffix is a usage
  // error, found before any TIME is converted.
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
  // The default CUC layout takes 12 hex digits, so 10 and 11 are refused. 03E8 in the last field
  // is 1000 microseconds, one more than a millisecond holds. 05265C00 is 86400000 ms, which would
  // need an inserted second that 2005-01-01 does not have.
  const Bad bad_codes[] = {
      {"too short", {"--from", "cuc", "--to", "iso", "586846A000"}},
      {"odd length", {"--from", "cuc", "--to", "iso", "586846A0000"}},
      {"not hex", {"--from", "cuc", "--to", "iso", "586846A0000G"}},
      {"a CDS P-field for a CUC", {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", "41430F02932FF40000"}},
      {"a P-field for another layout", {"--ccsds-format", "cuc:4.2:p", "--from", "cuc", "--to", "iso", "1F586846A0000000"}},
      {"a CCS P-field for a CUC", {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", "52201612312359605000"}},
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
  ASSERT_EQ("2016-12-31T23:59:60.500Z", leap_instants(0.5).back().text("iso"));
  const ChildResult bulk = sattime({"--from", "cds", "--to", "iso"},
                                   "430F02932FF40000\nbad\n" + leap + "0\n" + leap + "\n");
  EXPECT_EQ(1, bulk.exit_status);
  EXPECT_EQ("2005-01-01T12:00:00.500Z\n\n\n2016-12-31T23:59:60.500Z\n", bulk.out);
}

// Codes whose P-field names an agency-defined epoch take --ccsds-epoch, and
// without it are bad times that say so.
TEST(ToolExact, AgencyEpochs) {
  // 2000-01-01T12:00:00 TAI is 11:59:28 UTC (TAI-UTC 32 s); 100.5 s later.
  const std::string cuc = "2E000000648000";
  const std::vector<std::string> epoch = {"--ccsds-epoch", "2000-01-01T12:00:00"};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // The same 100.5 s in several layouts: AF 04 announces 4+4 octets through the extension octet.
  // 12:00:00 TAI plus 100.5 s is 12:01:40.5 TAI, and 32 s less is 12:01:08.5 UTC. The level 1 case
  // shows that --ccsds-epoch does not move a code that has the 1958 epoch.
  const Case cases[] = {
      {"CUC level 2, any layout", {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso", cuc},
       "2000-01-01T12:01:08.500Z\n"},
      {"CUC level 2, the layout given", {"--ccsds-format", "cuc:4.2:p", "--from", "cuc", "--to",
       "iso", cuc}, "2000-01-01T12:01:08.500Z\n"},
      {"CUC level 1 keeps the 1958 epoch", {"--ccsds-format", "pfield", "--from", "cuc", "--to",
       "iso", "1E6EFAA5248000"}, "2016-12-31T23:59:60.500Z\n"},
      {"CUC 4+4 at level 2", {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso",
       "AF040000006480000000"}, "2000-01-01T12:01:08.500Z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The epoch option goes in front of each case's own arguments.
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
  EXPECT_EQ(0, cds.exit_status) << cds.err;
  EXPECT_EQ("2017-01-01T00:00:00.000Z\n", cds.out);

  struct Bad {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  // These are bad TIMEs and not usage errors: whether an epoch is needed, and whether it must be a
  // date, shows only when the P-field of a code has been read.
  const Bad bad[] = {
      {"CUC without --ccsds-epoch", {"--ccsds-format", "pfield", "--from", "cuc", "--to", "iso",
       cuc}, "sattime: bad time \"" + cuc + "\": the P-field names an agency-defined epoch: give "
       "it with --ccsds-epoch TIME\n"},
      {"CDS without --ccsds-epoch", {"--ccsds-format", "cds:2.0:p", "--from", "cds", "--to", "iso",
       "485F9800000000"}, "sattime: bad time \"485F9800000000\": the P-field names an "
       "agency-defined epoch: give it with --ccsds-epoch TIME\n"},
      {"CDS with an epoch that is no date", {"--ccsds-epoch", "1950-01-01T06:00:00",
       "--ccsds-format", "pfield", "--from", "cds", "--to", "iso", "485F9800000000"},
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
  // An epoch that cannot be read at all is refused as an option value, with exit 2. That includes
  // one with a Z, since the epoch is a time on the TAI scale.
  for (const char* text : {"2000-01-01T12:00:00Z", "noon", ""}) {
    SCOPED_TRACE(text);
    const ChildResult r = sattime({"--ccsds-epoch", text, "--to", "iso", "2005001"});
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ(0u, r.err.find(std::string("sattime: --ccsds-epoch: '") + text + "' is not a time"))
        << r.err;
  }
}

// GPS week and second of week.
TEST(ToolExact, GpsWeeks) {
  // Week 1930 starts with 2017-01-01 on the GPS scale, which was 17 s ahead of UTC before that
  // year's step and 18 s after it. Second 18 is therefore UTC midnight, and 17.25 lies inside the
  // inserted second.
  const ChildResult r = sattime({"--to", "iso", "--gps", "1930 18", "--gps", "0 0", "--gps", "1930 17.25"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("2017-01-01T00:00:00.000Z\n1980-01-06T00:00:00.000Z\n2016-12-31T23:59:60.250Z\n", r.out);
  // Seconds of the week end before 604800. The value is refused and not carried over into week
  // 1931.
  const ChildResult bad = sattime({"--to", "iso", "--gps", "1930 604800"});
  EXPECT_EQ(1, bad.exit_status);
  EXPECT_EQ("sattime: bad time \"1930 604800\": out of range: the week is 32-bit and the second "
            "of week 0 up to 604800\n",
            bad.err);
  const ChildResult json = sattime({"--json", "--to", "gps", "2017-01-01T00:00:00.5Z"});
  EXPECT_EQ("{\"input\":\"2017-01-01T00:00:00.5Z\",\"gps\":[1930,18.5]}\n", json.out);
}

// ---- bulk mode --------------------------------------------------------------

TEST(ToolBulk, IsoToUnixToIsoOverManyLines) {
  // Many random lines with a fixed seed. Whole seconds and milliseconds are drawn apart, so that
  // the text, the Unix value and the TAI value can each be built without reading one from another.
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
    // A negative time with milliseconds is written by magnitude: -5 s and 250 ms is -4.75, so the
    // whole part becomes 4 and the fraction 1000 - 250. The text then goes through strtod, which
    // rounds once, while adding doubles could round twice.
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
    // Each mismatch is counted but only the first four are reported, so that a systematic error
    // does not print 200000 lines. The count goes on into the TAI93 loop and is checked at the
    // end.
    if (std::strtod(got[i].c_str(), nullptr) != want_unix[i] && ++mismatches < 5)
      ADD_FAILURE() << "line " << i + 1 << ": " << got[i] << " want " << want_unix[i];
  }
  const ChildResult back = sattime({"--from", "unix", "--to", "iso", "-f", "-"}, u.out);
  EXPECT_EQ(0, back.exit_status);
  // A plain comparison and not EXPECT_EQ, which on failure would print two texts of five megabytes
  // each.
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
  // Five lines: a time, one with blanks and a CR around it, a bad one, an empty one, and one of
  // blanks and a tab. The last two count as blank and give an empty output line without a message.
  write_file(dir + "/a", "0\n  86400 \r\nnot-a-time\n\n \t\n");
  // The explicit length of 6 keeps the NUL inside the second line; without it the string would end
  // there. The last line has no LF and is still read.
  write_file(dir + "/b", std::string("1\n2\0x\n", 6) + std::string(2000, '9') + "\n3");
  // The missing file stands between the two good ones. It gives a message but no output line, and
  // reading goes on with the next file.
  const std::vector<std::string> args = {"--from", "unix", "--to", "ydhmsf", "-f", dir + "/a",
                                         "-f", dir + "/missing", "-f", dir + "/b"};
  const ChildResult r = sattime(args);
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("1970001000000000\n1970002000000000\n\n\n\n"
            "1970001000001000\n\n\n1970001000003000\n",
            r.out);
  EXPECT_EQ("sattime: " + dir + "/a:3: bad time \"not-a-time\": not in form unix, e.g. "
            "1104580800.5\n"
            "sattime: cannot open " + dir + "/missing: No such file or directory\n"
            "sattime: " + dir + "/b:2: bad time \"2?x\": holds a NUL byte\n"
            "sattime: " + dir + "/b:3: bad time \"" + std::string(80, '9') +
            "...\": longer than 1024 bytes\n",
            r.err);
  // With --json a line without a result is its object with a null value.
  std::vector<std::string> json = args;
  // Nine objects: five lines of the first file and four of the second. A blank line keeps its
  // place here too, with an empty input.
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
  // Standard input is read at the place of the "-", so its results come between those of the
  // arguments around it. A bad line there leaves an empty line, whereas a bad argument leaves none
  // (BadTimeAmongGoodOnes).
  const ChildResult r = sattime({"--to", "unix", "2005001", "-", "2005002"},
                                "2005-01-01T00:00:01Z\nbad\n");
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("1104537600\n1104537601\n\n1104624000\n", r.out);
  EXPECT_EQ(0u, r.err.find("sattime: <stdin>:2: bad time \"bad\": not ISO 8601")) << r.err;
}

// "@N" is Unix seconds, as GNU date writes them: recognised without --from,
// and taken by the unix form too; the UTC text against gmtime_r.
TEST(ToolInput, AtUnixSeconds) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int64_t whole;
    const char* fraction;
  };
  // 4102444800 does not fit in 32 bits. The last two cases name the unix form explicitly, which
  // has to accept the @ as well.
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
  // With no form named, the listing shows that the text was taken as unix.
  EXPECT_EQ(0u, all.out.find("input      @1104580800 (unix)\nunix       1104580800\n")) << all.out;
  const ChildResult bulk = sattime({"--to", "unix", "-"}, "@1104580800\n2005-01-01T12:00:00Z\n");
  EXPECT_EQ("1104580800\n1104580800\n", bulk.out);
  for (const char* bad : {"@", "@@1", "@1x", "@ 1"}) {
    const ChildResult r = sattime({"--to", "iso", bad});
    EXPECT_EQ(1, r.exit_status) << bad;
  }
}

// ---- bad input and bad usage ----------------------------------------------------

TEST(ToolErrors, BadTimes) {
  // The reason given when a text fits none of the shapes that are recognised without a flag. A
  // text that has such a shape but a field out of range gets a message about that field instead,
  // as the cases below show.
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
  // The full message is compared in each case, as the one sign of which check refused the TIME.
  // The cases lie at the edges of the ranges: 253402300800 is the first second of the year 10000,
  // hour 24 and second 61 are one past their limits, and day 366 is tried in a common year. Second
  // 60 is tried at times that end no inserted second.
  const Case cases[] = {
      {"zulu of 8 digits", {"20050010"}, "sattime: bad time \"20050010\"" + kAuto},
      {"zulu with letters", {"2005xyz"}, "sattime: bad time \"2005xyz\"" + kAuto},
      {"zulu with a sign", {"-005001"}, "sattime: bad time \"-005001\"" + kAuto},
      {"plain number", {"1104537600"}, "sattime: bad time \"1104537600\"" + kAuto},
      // ISO text is the library's to check: one message for every field.
      {"ISO month 13", {"2005-13-01T00:00:00Z"},
       "sattime: bad time \"2005-13-01T00:00:00Z\": " + kField},
      {"ISO February 29 of a common year", {"2005-02-29T00:00:00Z"},
       "sattime: bad time \"2005-02-29T00:00:00Z\": " + kField},
      {"ISO April 31", {"--from", "iso", "2004-04-31T00:00:00Z"},
       "sattime: bad time \"2004-04-31T00:00:00Z\": " + kField},
      {"ISO hour 24", {"2005-01-01T24:00:00Z"}, "sattime: bad time \"2005-01-01T24:00:00Z\": " + kField},
      {"ymdhms minute 60", {"--ymdhms", "2005-01-01 00:60:00"},
       "sattime: bad time \"2005-01-01 00:60:00\": " + kField},
      {"ISO with a minute of one digit", {"2005-01-01T00:0"}, "sattime: bad time \"2005-01-01T00:0\"" + kAuto},
      {"ISO with trailing text", {"2005-01-01T00:00:00Zjunk"},
       "sattime: bad time \"2005-01-01T00:00:00Zjunk\"" + kAuto},
      {"ISO second 60 where no leap second was inserted", {"2016-06-30T23:59:60Z"},
       "sattime: bad time \"2016-06-30T23:59:60Z\": " + kField},
      {"ISO second 60 in a local minute not ending at a leap", {"2017-01-01T05:29:60+05:00"},
       "sattime: bad time \"2017-01-01T05:29:60+05:00\": " + kField},
      {"ISO second 60 before the first inserted one", {"1971-12-31T23:59:60Z"},
       "sattime: bad time \"1971-12-31T23:59:60Z\": " + kField},
      {"ISO second 61", {"--from", "iso", "2016-12-31T23:59:61Z"},
       "sattime: bad time \"2016-12-31T23:59:61Z\": " + kField},
      {"ISO offset hour 24", {"2005-01-01T00:00:00+24"},
       "sattime: bad time \"2005-01-01T00:00:00+24\": " + kField},
      {"unix not a number", {"--unix", "12abc"},
       "sattime: bad time \"12abc\": not in form unix, e.g. 1104580800.5\n"},
      {"unix NaN", {"--unix", "nan"},
       "sattime: bad time \"nan\": not in form unix, e.g. 1104580800.5\n"},
      {"unix infinite", {"--unix", "inf"},
       "sattime: bad time \"inf\": not in form unix, e.g. 1104580800.5\n"},
      {"unix past year 9999", {"--unix", "253402300800"},
       "sattime: bad time \"253402300800\": out of range: outside the years 1 to 9999\n"},
      {"unix huge", {"--unix", "1e300"},
       "sattime: bad time \"1e300\": out of range: outside the years 1 to 9999\n"},
      {"unix past a double", {"--unix", "-1e400"},
       "sattime: bad time \"-1e400\": out of range: outside the years 1 to 9999\n"},
      {"tai93 huge", {"--tai93", "1e300"},
       "sattime: bad time \"1e300\": out of range: outside the years 1 to 9999\n"},
      {"zulu year 0", {"0000001"},
       "sattime: bad time \"0000001\": out of range: outside the years 1 to 9999\n"},
      {"zulu day of year 0", {"2005000"},
       "sattime: bad time \"2005000\": day of year 000 is not 001 to 365 in 2005\n"},
      {"zulu day 366 of a common year", {"2005366"},
       "sattime: bad time \"2005366\": day of year 366 is not 001 to 365 in 2005\n"},
      {"zulu hour 24", {"200500124"}, "sattime: bad time \"200500124\": hour 24 is not 00 to 23\n"},
      {"zulu second 61", {"2005001000061"},
       "sattime: bad time \"2005001000061\": second 61 is not 00 to 59 (60 in a leap second)\n"},
      {"zulu second 60 where no leap second was inserted", {"2005001000060"},
       "sattime: bad time \"2005001000060\": second 60 where no leap second was inserted\n"},
      {"ccsds of 15 digits", {"--ccsds", "31F002932E0001F"},
       "sattime: bad time \"31F002932E0001F\": not in form ccsds, e.g. 430F02932FF40000\n"},
      {"ccsds not hex", {"--ccsds", "31F002932E0001FG"},
       "sattime: bad time \"31F002932E0001FG\": not in form ccsds, e.g. 430F02932FF40000\n"},
      {"ymd bad month", {"--ymd", "2005130112000050"},
       "sattime: bad time \"2005130112000050\": month 13 is not 01 to 12\n"},
      {"ymd February 29 of a common year", {"--ymd", "2005022900000000"},
       "sattime: bad time \"2005022900000000\": day 29 is not 01 to 28 in 2005-02\n"},
      {"ymd hour 24", {"--ymd", "2005010124000000"},
       "sattime: bad time \"2005010124000000\": hour 24 is not 00 to 23\n"},
      {"yds of two fields", {"--yds", "2005 1"},
       "sattime: bad time \"2005 1\": not in form yds, e.g. 2005 1 43200.5\n"},
      {"yds day past 16 bits", {"--yds", "2005 40000 0"},
       "sattime: bad time \"2005 40000 0\": out of range: year and day of year are 16-bit "
       "(-32768 to 32767)\n"},
      {"control characters shown as ?", {"--jd", "1\x1b[2J"},
       "sattime: bad time \"1?[2J\": not in form jd, e.g. 2453372.0000057872\n"},
      {"tai text before 1972", {"--from", "tai", "--to", "iso", "1960-01-01T00:00:00"},
       "sattime: bad time \"1960-01-01T00:00:00\": out of range: outside 1972-01-01 UTC to the "
       "year 9999, where the leap-second table and these scales hold\n"},
      {"gps week past the year 9999", {"--to", "iso", "--gps", "2147483647 0"},
       "sattime: bad time \"2147483647 0\": out of range: outside the years 1 to 9999\n"},
      {"ccsds cannot show 1957", {"--to", "ccsds", "1957-12-31T23:59:59Z"},
       "sattime: bad time \"1957-12-31T23:59:59Z\": cannot be written as ccsds (1958-01-01 "
       "to 2137-06-06 only)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Arguments alone, with empty standard input. A bad TIME means exit 1, nothing on standard
    // output and a single message.
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

// Good TIMEs around a bad one are still converted.
TEST(ToolErrors, BadTimeAmongGoodOnes) {
  // The output has two lines for three arguments: a bad argument leaves no empty line behind,
  // unlike a bad line in bulk mode.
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
  // Mistakes in the command line itself, as opposed to a bad TIME, end with exit 2 before anything
  // is converted. The good TIME present in many of the cases therefore gives no output.
  const Case cases[] = {
      {"nothing", {}, "sattime: no TIME given"},
      {"only options", {"--json", "--to", "iso"}, "sattime: no TIME given"},
      {"unknown option", {"--frobnicate", "2005001"}, "sattime: unknown option '--frobnicate'"},
      {"unknown output form", {"--to", "bogus", "2005001"},
       "sattime: --to: 'bogus' is not an output form (see sattime --help)"},
      {"write-only form after --from", {"--from", "leap", "1"},
       "sattime: --from: 'leap' is not an input form (see sattime --help)"},
      {"read-only form after --to", {"--to=ymd", "2005001"},
       "sattime: --to: 'ymd' is not an output form (see sattime --help)"},
      {"--to without a form", {"2005001", "--to"}, "sattime: --to needs a FORM"},
      {"--unix without a time", {"--unix"}, "sattime: --unix needs a TIME"},
      {"-f without a file", {"-f"}, "sattime: -f needs a FILE"},
      {"--leap-info with a TIME", {"--leap-info", "2005001"},
       "sattime: --leap-info takes no other options or TIMEs"},
      {"--make-leap-file with --json", {"--make-leap-file", "--json"},
       "sattime: --make-leap-file takes no other options or TIMEs"},
      {"--make-leap-file with --leap-file", {"--make-leap-file", "--leap-file", "/x"},
       "sattime: --make-leap-file takes no other options or TIMEs"},
      {"--leap-file without a file", {"--leap-info", "--leap-file"},
       "sattime: --leap-file needs a FILE"},
      {"--leap-file with an empty name", {"--leap-file=", "2005001"},
       "sattime: --leap-file needs a FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ("", r.out);
    const std::vector<std::string> err = lines_of(r.err);
    // The message, the usage and a closing hint, in that order. At least two lines are needed
    // before err[1] may be read.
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
  // Without the heading, the lines indexed from it below would lie outside the vector.
  ASSERT_NE(brief_lines.end(), examples) << brief.out;
  EXPECT_LT(examples - brief_lines.begin(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(0u, examples[i].find("  sattime ")) << examples[i];
  // The line after the tenth example is blank, so there are exactly ten.
  EXPECT_EQ("", examples[11]);
  EXPECT_LT(brief_lines.size(), 100u);
  // The search for names starts at the "Forms:" line, so that a form mentioned in an example does
  // not count as listed.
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
    // The LF and the two blanks tie the match to the start of an entry, and the blank after the
    // name keeps "ymd" from matching "ymdhms".
    const size_t at = h.out.find("\n  " + form + " ");
    ASSERT_NE(std::string::npos, at);
    // A form's line: its name, its direction (in, out, in/out), its example.
    std::istringstream line(h.out.substr(at + 1, h.out.find('\n', at + 1) - at - 1));
    std::string name;
    std::string dir;
    std::string example;
    // Name and direction are single words, and the rest of the line is the example, blanks
    // included, as in "2005 1 43200.5" for yds.
    line >> name >> dir >> std::ws;
    std::getline(line, example);
    EXPECT_EQ(form, name);
    EXPECT_TRUE(dir == "in" || dir == "in/out") << dir;
    // The documented examples all name the same instant, so one expected text serves for each
    // form.
    const ChildResult r = sattime({"--to", "iso", "--" + form, example});
    EXPECT_EQ(0, r.exit_status) << example << ": " << r.err;
    EXPECT_EQ("2005-01-01T12:00:00.500Z\n", r.out);
  }
  for (const std::string& form : all_output_forms()) {
    EXPECT_NE(std::string::npos, h.out.find("\n  " + form + " ")) << form;
  }
}

// ---- leap-second data ----------------------------------------------------------

// A line's fate does not depend on how the bytes arrive: each input given
// whole (a file) and through a FIFO in two writes, split inside the line,
// gives the same output and messages. A line is its bytes before '\n'; more
// than 1024 of them is too long, blanks included.
TEST(ToolBulk, SameBytesSameResultHoweverTheyArrive) {
  // The time has 20 characters and blanks fill each line to the length wanted. Lengths of 1024 and
  // 1025 lie on either side of the limit, and a CR counts towards it like any other byte.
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
    // Opening a FIFO for writing waits until there is a reader, so the writer needs a thread of
    // its own while the command runs in this one.
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      // The 9 bytes of "2005-001\n" come first, so the cut falls c.split bytes into the line under
      // test.
      const size_t first = 9 + c.split;
      EXPECT_EQ(static_cast<ssize_t>(first), write(fd, input.data(), first));
      // Long enough for the command to take the first part alone and find that the line is not
      // finished.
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
    // Messages name the file that was read. Replacing the FIFO's path with the plain file's leaves
    // texts that must be equal.
    for (size_t at; (at = err.find(fifo)) != std::string::npos;) err.replace(at, fifo.size(), file);
    EXPECT_EQ(whole.err, err);
    // The agreement of the two runs would also hold if both were wrong, so the result itself is
    // checked here: beyond 1024 bytes the line is refused.
    const bool too_long = c.line.size() > 1024;
    EXPECT_EQ(too_long ? 1 : 0, whole.exit_status) << whole.err;
    EXPECT_EQ(too_long, whole.err.find("longer than 1024 bytes") != std::string::npos) << whole.err;
  }
}

// What iso-local writes reads back as iso, to the same instant, in zones
// whose offsets have hours, minutes or seconds (Liberia kept -00:44:30 into
// January 1972, after UTC's whole seconds began).
TEST(ToolZones, IsoLocalReadsBack) {
  const std::vector<std::string> times = {
      "1937-06-30T12:00:00Z", "1971-12-31T12:00:00Z", "1972-01-01T00:00:00Z",
      "1972-01-03T00:00:00Z", "1972-01-06T23:59:59.250Z", "1972-01-07T01:00:00Z",
      "2016-12-31T12:00:00Z"};
  // The UTC texts of the same times are the reference. They are written by the command too, so
  // this test is about the round trip and not about the values.
  std::vector<std::string> args = {"--to", "iso"};
  args.insert(args.end(), times.begin(), times.end());
  const ChildResult want = sattime(args);
  ASSERT_EQ(0, want.exit_status) << want.err;
  for (const char* zone : {"Africa/Monrovia", "Europe/Amsterdam", "Asia/Kolkata",
                           "America/New_York", "UTC"}) {
    SCOPED_TRACE(zone);
    // TZ is needed by the child alone; the test itself makes no local time here.
    ScopedEnv tz("TZ", zone);
    std::vector<std::string> local_args = {"--to", "iso-local"};
    local_args.insert(local_args.end(), times.begin(), times.end());
    const ChildResult local = sattime(local_args);
    ASSERT_EQ(0, local.exit_status) << local.err;
    std::vector<std::string> back_args = {"--to", "iso"};
    // The local texts become the arguments of the last run, one for each line.
    for (const std::string& line : lines_of(local.out)) back_args.push_back(line);
    const ChildResult back = sattime(back_args);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(want.out, back.out) << local.out;
  }
}

// With QXVARROOT unset the build tree's command uses the source tree's data.
// That tree runs to 2027-06-28: --leap-info says so, and neither it nor a
// conversion warns.
TEST(ToolLeapData, QxvarrootUnsetUsesTheBundledTree) {
  // Both variables are cleared, so that neither a root nor a named file can take the place of the
  // built-in search.
  ScopedEnv unset("QXVARROOT", nullptr);
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  char real[PATH_MAX];
  // The command prints the resolved path, while the macro's path may pass through links.
  ASSERT_NE(nullptr, realpath(SATTIME_DATA_DIR, real));
  const std::string path = std::string(real) + "/common/tai-utc.dat";
  const ChildResult info = sattime({"--leap-info"});
  EXPECT_EQ(0, info.exit_status);
  EXPECT_EQ("file     " + path + "\nformat   tai-utc.dat\n"
            "steps    28 TAI-UTC steps from 1972-01-01 on, 10 leap seconds after 1992\n"
            "tai-utc  37 s now\nlast     2017-01-01 (TAI-UTC 37 s from then on)\n"
            "expires  2027-06-28 (not expired)\n"
            "chosen   the latest expiry among: " + path + " (expires 2027-06-28), ",
            info.out.substr(0, info.out.find("), ") + 3));
  // However many candidates there are, they stay on one line.
  EXPECT_EQ(1u, lines_of(info.out.substr(info.out.find("chosen "))).size()) << info.out;
  EXPECT_EQ("", info.err);
  // The last second before the 2017 step: the value has 9 leap seconds after 1992, not 10.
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
  // The root is an empty directory and no file is named, so the search finds no table.
  ScopedEnv root("QXVARROOT", dir.c_str());
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const ChildResult r = sattime({"--to", "tai93", "2005001"});
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("sattime: no leap-second table under QXVARROOT=" + dir +
                ": leap second file not found\n",
            r.err);
  // The listing of all forms includes some that need the table, so the run fails too, while iso
  // alone does not touch the table.
  const ChildResult all = sattime({"2005001"});
  EXPECT_EQ(1, all.exit_status);
  const ChildResult iso = sattime({"--to", "iso", "2005001"});
  EXPECT_EQ(0, iso.exit_status);
  EXPECT_EQ("2005-01-01T00:00:00.000Z\n", iso.out);
  {
    // A file named by the variable is reported by the variable's name, so the user can tell which
    // setting to change.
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
  // The first line is a header and the single record is that of 1972: a valid table of one step
  // with nothing after 1992.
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
  // Without leap seconds TAI93 is plain elapsed time: 2005-01-01 gives 378691200, where a full
  // table gives 5 more. Second 60 is refused, as this table knows no inserted second. The cases
  // without the warning show that it depends on whether the table is used and not on whether it is
  // loaded.
  const Case cases[] = {
      {"two TAI values, one warning", {"--to", "tai93", "2005001", "2017001"}, "", 0,
       "378691200\n757382400\n", warning},
      {"bulk: second 60 is no leap second in it",
       {"--from", "iso", "--to", "tai93"}, "2016-12-31T23:59:60Z\n2005-01-01T00:00:00Z\n", 1,
       "\n378691200\n",
       warning + "sattime: <stdin>:1: bad time \"2016-12-31T23:59:60Z\": " + kField},
      {"a second 60 where the table has none", {"--to", "tai93", "2016-12-31T23:59:60Z"}, "", 1,
       "", warning + "sattime: bad time \"2016-12-31T23:59:60Z\": " + kField},
      {"UTC forms alone do not depend on the table: no warning", {"--to", "iso", "2005001"}, "",
       0, "2005-01-01T00:00:00.000Z\n", ""},
      {"nor Unix seconds to UTC text", {"--to", "iso", "--unix", "0"}, "", 0,
       "1970-01-01T00:00:00.000Z\n", ""},
      {"--leap-info", {"--leap-info"}, "", 0,
       "file     " + path + "\nformat   tai-utc.dat\n"
       "steps    1 TAI-UTC steps from 1972-01-01 on, 0 leap seconds after 1992\n"
       "tai-utc  10 s now\nlast     1972-01-01 (TAI-UTC 10 s from then on)\n"
       "expires  not given in the file\n"
       "chosen   the first leap-second file under QXVARROOT=" + dir + "\n",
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
  // The -1 stays when the child printed nothing, so a failed child cannot pass for a table with no
  // leap seconds.
  int32_t count = -1;
  double last = 0.0;
  // Two values for each step, the second before it and the step itself, so that a step placed one
  // second off changes the vector.
  std::vector<int> counts;  // leapseconds_since_1993_unix around each tzdata step
  bool operator==(const TableFacts&) const = default;
};

// The library's view of the table under root, read in a child process (the
// table loads once per process).
TableFacts table_under(const std::string& root) {
  ScopedEnv env("QXVARROOT", root.c_str());
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  // A child that forks from the test has not loaded a table yet, so it can load the one that the
  // two variables select. It exits with 3 when the library finds no usable table.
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
  // Reads to the end of the output. The number of values follows from the list of steps and is
  // compared through the vectors.
  for (int n = 0; in >> n;) f.counts.push_back(n);
  return f;
}

// --make-leap-file output, read back by the library, counts as the bundled
// file counts, and --leap-info reports it with its expiry.
TEST(ToolLeapData, MadeFileReadsBackAsTheBundledOne) {
  // Without a list named, the command reads tzdata's own. That list may have expired on the
  // machine that runs the test, so the expected warning and exit status are worked out from its
  // expiry date.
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
  // A header line and one record for each step.
  ASSERT_EQ(list.step_unix.size() + 1, lines.size());
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  mkdir((dir + "/common").c_str(), 0700);
  write_file(dir + "/common/tai-utc.dat", r.out);
  const TableFacts made = table_under(dir);
  const TableFacts bundled = table_under(SATTIME_DATA_DIR);
  // 1e12 lies beyond any step, so this is the count of all leap seconds after 1992.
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
  // All cases write to one path, because the messages and the header line contain it.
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
  // The same three steps as in the records above: 2287785600 is 182 days after 2272060800, and the
  // Julian date goes from 2441317.5 to 2441499.5 accordingly.
  const std::string kSteps =
      "2272060800\t10\t# 1 Jan 1972\n2287785600\t11\t# 1 Jul 1972\n2303683200\t12\t# 1 Jan 1973\n";
  const std::string kIrregular = "sattime: " + list + ": TAI-UTC step 2 is not one second more "
                                 "than the last, at a midnight: refused\n";
  const std::string kNotRead = "sattime: " + list + ": leap second file could not be read: a "
                               "line is not a leap-seconds.list line (NTP seconds and TAI-UTC, "
                               "or a '#' comment)\n";
  // Each refusal has a cause of its own and the full message is compared. Most of the bad lists
  // carry a hash that fits, so that they get past the hash check and fail on the fault meant.
  // 4133894400 is the midnight of 2030-12-31 and 3155673600 that of 2000-01-01.
  const Case cases[] = {
      {"current list", with_hash("# comment\n#$\t3676924800\n#@\t4133894400\n" + kSteps), 0,
       kHeader + ", expires 2030-12-31\n" + kRecords, ""},
      {"expired list", with_hash("#@\t3155673600\n" + kSteps), 0,
       kHeader + ", expires 2000-01-01\n" + kRecords,
       "sattime: warning: " + list + " expired on 2000-01-01; a leap second may have been "
       "announced since: get a current list\n"},
      {"no expiry line", with_hash("# steps only\n" + kSteps), 0, kHeader + "\n" + kRecords, ""},
      {"no comment first: not read as a list", with_hash(kSteps), 1, "",
       "sattime: " + list + ": the library reads it as tai-utc.dat, not as a leap-seconds.list "
       "(which starts with a '#' line)\n"},
      {"a hash that does not match", with_hash("#@\t4133894400\n" + kSteps, "#@\t4133894401\n"),
       1, "",
       "sattime: " + list + ": leap second list hash does not match its data (or has no #h "
       "line): refused\n"},
      {"no hash", "#@\t4133894400\n" + kSteps, 1, "",
       "sattime: " + list + ": leap second list hash does not match its data (or has no #h "
       "line): refused\n"},
      {"a step of two seconds", with_hash("# x\n2272060800\t10\n2287785600\t12\n"), 1, "",
       kIrregular},
      {"a step not at midnight", with_hash("# x\n2272060800 10\n2287785601 11\n"), 1, "",
       kIrregular},
      {"a garbage line", with_hash("# x\n2272060800 10\nhello\n"), 1, "", kNotRead},
      {"no steps", with_hash("# only comments\n"), 1, "",
       "sattime: " + list + ": leap second file holds no records\n"},
      {"no comment first, steps that are not a list's", "2272060800\t10\n2287785600\t12\n", 1,
       "", "sattime: " + list + ": the library reads it as tai-utc.dat, not as a "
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
  // A file that cannot be opened is reported with the system's reason, apart from the library's
  // complaints about content.
  const ChildResult missing = sattime({"--make-leap-file", dir + "/none"});
  EXPECT_EQ(1, missing.exit_status);
  EXPECT_EQ("sattime: cannot read " + dir + "/none: No such file or directory\n", missing.err);
  std::remove(list.c_str());
}

// ---- the status of the table in use ---------------------------------------------

std::string read_text(const std::string& path) {
  // The bytes as they are. A file that cannot be opened gives an empty string, so comparing it
  // with a text that is not empty fails.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path of a file in the test data, as the command will print it.
std::string fixture(const char* name) { return std::string(SATTIME_SOURCE_DIR "/tests/data/") + name; }

// The expiry warning up to its remedy, which depends on the files on the
// machine (ToolLeapStatus.RemedyNamesTheFreshestFile checks it).
std::string expired_warning(const std::string& path, const char* date) {
  // It ends with a blank and an LF, exactly what without_remedies leaves of such a line.
  return "sattime: warning: the leap-second table " + path + " expired on " + date +
         "; a leap second may have been announced since: \n";
}

// err with each line's remedy (after "announced since: ") cut off.
std::string without_remedies(const std::string& err) {
  // Each line is kept up to and including this text. Lines without it pass unchanged, so other
  // warnings in the same output are still compared in full.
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
  // The three files differ in format, number of steps and expiry, so each line of the listing is
  // seen to follow from the file.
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
       "file     " + old_list + "\nformat   leap-seconds.list\n"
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
    // SATTIME_LEAP_FILE still names the default list here, so this run also shows that --leap-file
    // goes before the variable.
    const ChildResult r = sattime({"--leap-info", "--leap-file", c.path});
    EXPECT_EQ(c.status, r.exit_status);
    EXPECT_EQ(c.out + "chosen   given by --leap-file\n", r.out);
    EXPECT_EQ(c.err, without_remedies(r.err));
    ScopedEnv file("SATTIME_LEAP_FILE", c.path.c_str());
    // The same file, now chosen by the variable: all but the "chosen" line stays the same.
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
  // The list of the bundled tree, which expires in 2027. The older one, from 2015, serves as the
  // one that must not replace it.
  const std::string list = std::string(SATTIME_DATA_DIR) + "/common/leap-seconds.list";
  const std::string old_list = std::string(SATTIME_SOURCE_DIR) + "/tests/data/leap-seconds-2015.list";
  // What the command prints on standard output is the reference for what it writes into files
  // below.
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
    // The file must be readable by everyone and writable by its owner alone.
    EXPECT_EQ(0644u, st.st_mode & 0777u);
  }
  {
    // The same list again replaces it; an older one is refused and leaves it.
    EXPECT_EQ(0, sattime({"--make-leap-file", list, "--output=" + target}).exit_status);
    const ChildResult r = sattime({"--make-leap-file", old_list, "--output", target});
    EXPECT_EQ(1, r.exit_status);
    EXPECT_NE(std::string::npos, r.err.find(target + " expires on 2027-06-28, after the list "
                                            "(2016-06-28): refused\n")) << r.err;
    EXPECT_EQ(made, read_text(target));
  }
  {
    ScopedEnv root("QXVARROOT", dir.c_str());
    ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
    // The target goes first, so that what is read afterwards can only come from --install.
    std::remove(target.c_str());
    const ChildResult r = sattime({"--make-leap-file", list, "--install"});
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(made, read_text(target));
    EXPECT_EQ(0, sattime({"--leap-info"}).exit_status) << "the tree in use is current";
    ScopedEnv file("SATTIME_LEAP_FILE", target.c_str());
    // With a file named by the variable, installing into the tree would not change the table in
    // use, and the command refuses and says so.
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
  // Neither is a plain file that could be replaced. The refusal has to come without opening the
  // FIFO for writing, which would wait for a reader.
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
  // Combinations that make no sense are usage errors with exit 2, found before a file is touched.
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
  // The candidates: the tree's own file first, then the library's default paths until it returns
  // null.
  std::vector<std::string> files = {std::string(real) + "/common/tai-utc.dat"};
  for (size_t i = 0; const char* p = sattime_leap_default_path(i); ++i) files.push_back(p);
  std::string best;
  // Starting from the present time leaves expired files out, and the strict comparison below keeps
  // the earlier candidate when two expire at the same time.
  double best_expiry = static_cast<double>(std::time(nullptr));
  for (const std::string& f : files) {
    double e = 0.0;
    if (sattime_leap_probe(f.c_str(), &e) == SATTIME_OK && e > best_expiry) {
      best = f;
      best_expiry = e;
    }
  }
  // Three outcomes: no current file, so the advice is how to get one; a ".list" file, which can be
  // named or turned into an installed table; or another format, which can only be named.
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
  // Two TAI values and one warning: it is given once per run and not once per TIME.
  const ChildResult r = sattime({"--to", "tai93", "2005001", "2006001"});
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ(warning, r.err);
  const ChildResult utc = sattime({"--to", "iso", "--unix", "0"});
  EXPECT_EQ("1970-01-01T00:00:00.000Z\n", utc.out);
  EXPECT_EQ("", utc.err) << "Unix seconds to UTC text do not depend on the table";
  // The result is unchanged by --quiet: 378691200 plus the 5 leap seconds up to 2005, which the
  // expired table still knows.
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
  // A value of 0 leaves the warnings on, unlike "1" and "yes" above.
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
  // The fixture's last record is changed from 37 to 38 and its "#h" line left as it is, so the
  // file is well formed and nothing but the hash gives it away.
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
  const std::string kHash = "sattime: cannot use leap-second file " + bad +
                            ": leap second list hash does not match its data\n";
  // The iso cases need no table and still fail: a file that was asked for by name has to load, or
  // the run stops without output.
  const Case cases[] = {
      {"--leap-info, bad hash", {"--leap-info", "--leap-file", bad}, kHash},
      {"a TAI form, bad hash", {"--leap-file=" + bad, "--to", "tai93", "2005001"}, kHash},
      {"a form without the table, bad hash", {"--leap-file", bad, "--to", "iso", "2005001"}, kHash},
      {"a missing file", {"--leap-file", dir + "/none", "--to", "iso", "2005001"},
       "sattime: cannot use leap-second file " + dir + "/none: leap second file not found\n"},
      {"a directory", {"--leap-file", dir, "--to", "iso", "2005001"},
       "sattime: cannot use leap-second file " + dir + ": leap second file not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(1, r.exit_status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
  }
  // The same file named by the variable: a different first part of the message, the same reason
  // from the library.
  ScopedEnv file("SATTIME_LEAP_FILE", bad.c_str());
  const ChildResult env = sattime({"--leap-info"});
  EXPECT_EQ(1, env.exit_status);
  EXPECT_EQ("", env.out);
  EXPECT_EQ("sattime: no leap-second table from SATTIME_LEAP_FILE=" + bad +
                ": leap second list hash does not match its data\n",
            env.err);
  std::remove(bad.c_str());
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
  // The original first line holds an expiry. Replacing it leaves the early stop as the table's one
  // defect.
  records[0] = "header without an expiry";
  size_t garbled = 0;
  while (garbled < records.size() && !records[garbled].starts_with(" 1994 JUL")) ++garbled;
  // If the record were missing, the garbled line would go to the end of the file and nothing would
  // be lost after it.
  ASSERT_LT(garbled, records.size());
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(garbled), "garbled line");
  write_file(stopped, joined(records));
  // The inserted line's index counts from 0 and the message counts lines from 1.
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
  // The three inputs follow the steps of 1993, 1994 and 2017. The expired list lacks the last one,
  // so 2017 gives 757382409 and not 757382410. The stopped file ends after 1993 and adds 1
  // throughout. The irregular one has the steps of 1993 and 1994 and adds 2 from then on.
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
    // Three lines through standard input, then three arguments in the next run: in both the
    // warning comes once.
    const ChildResult bulk = sattime({"--leap-file", c.path, "--from", "iso", "--to", "tai93"}, kInput);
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
    // Conversions go on with a doubtful table and exit 0, but --leap-info reports its state as a
    // failure, which lets a script test for it.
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
  // Two good records. With each LF changed to CR below, the file is one long line and the records
  // are never seen.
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
    // A file named by the user that holds no records is refused, though finding the same file
    // through the root is enough to go on with a warning.
    const ChildResult named = sattime({"--leap-file", path, "--to", "tai", "2024-01-01T00:00:00Z"});
    EXPECT_EQ(1, named.exit_status);
    EXPECT_EQ("", named.out);
    EXPECT_EQ("sattime: cannot use leap-second file " + path +
                  ": leap second file holds no records\n",
              named.err);
    ScopedEnv root("QXVARROOT", tree.root().c_str());
    ScopedEnv unnamed("SATTIME_LEAP_FILE", nullptr);
    const std::string warning = "sattime: warning: " + path +
                                " holds no records: TAI-UTC is 10 s at every instant\n";
    const ChildResult found = sattime({"--to", "tai", "2024-01-01T00:00:00Z"});
    EXPECT_EQ(0, found.exit_status);
    // 10 s is what an empty table gives for TAI-UTC at any instant; the right value for 2024 is 37
    // s.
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
  // The made file is saved and read back as a table, so the expiry passes from the list through
  // the first line into --leap-info.
  write_file(made, r.out);
  const ChildResult info = sattime({"--leap-info", "--leap-file", made});
  EXPECT_EQ(0, info.exit_status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("expires  2100-01-01 (not expired)\n")) << info.out;

  // A directory whose name looks like the expiry entry of a made file's first line, which contains
  // the list's path.
  const std::string odd_dir = dir + "/expires 2000-01-01";
  ASSERT_EQ(0, mkdir(odd_dir.c_str(), 0700));
  const std::string list = odd_dir + "/leap-seconds.list";
  write_file(list, with_hash("#$\t3676924800\n2272060800\t10\n2287785600\t11\n"));
  const ChildResult none = sattime({"--make-leap-file", list});
  ASSERT_EQ(0, none.exit_status) << none.err;
  // Blanks in the path are written as underscores, so "expires " followed by a date does not occur
  // in the line and the reader finds no expiry.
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
  // The paths stand in single quotes, so that blanks in them do not split the shell command.
  const std::string cmd = std::string("'") + SATTIME_CMAKE_COMMAND + "' --install '" +
                          SATTIME_BUILD_DIR + "' --prefix '" + prefix + "' > /dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  ScopedEnv unset("QXVARROOT", nullptr);
  ScopedEnv no_file("SATTIME_LEAP_FILE", nullptr);
  const std::string exe = prefix + "/bin/sattime";
  // Runs the installed executable, not the one in the build tree, as the point is where that one
  // looks for its data.
  const ChildResult info = run_exe(exe, {"--leap-info"});
  EXPECT_EQ(0, info.exit_status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("expires  2027-06-28 (not expired)\n")) << info.out;
  EXPECT_EQ(0u, info.out.find("file     " + prefix + "/share/sattime/common/tai-utc.dat\n"))
      << info.out;
  const ChildResult r = run_exe(exe, {"--to", "tai93", "1993-07-01T00:00:00Z"});
  EXPECT_EQ(0, r.exit_status) << r.err;
  // 181 days of 86400 s are 15638400, and the leap second at this very instant adds one, so the
  // installed table has really been read.
  EXPECT_EQ("15638401\n", r.out);
}

// ---- output that cannot be written ------------------------------------------

// Runs the command with its standard output set up by `setup` (in the child,
// before exec) and SIGPIPE ignored, as a parent that ignores it leaves it.
ChildResult sattime_with_stdout(const std::vector<std::string>& args, int in_fd,
                                const std::function<void()>& setup) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(SATTIME_CLI));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return run_in_child([&] {
    // An ignored signal stays ignored across exec. A write to a pipe without a reader then fails
    // with an error that the command can report; otherwise the signal would end it without a
    // message.
    signal(SIGPIPE, SIG_IGN);
    if (in_fd >= 0) dup2(in_fd, 0);
    // It runs after standard input is in place and just before exec, so the descriptor it installs
    // as standard output is what the command starts with.
    setup();
    execv(SATTIME_CLI, argv.data());
    _exit(127);
  });
}

// With SIGPIPE ignored, a reader that has gone makes bulk mode stop at the
// first failed write: one message, exit 1, and most of a long input unread
// (the offset of the shared input file shows how far it read).
TEST(ToolOutput, BulkStopsAtTheFirstFailedWrite) {
  char in_name[] = "/tmp/sattime-in-XXXXXX";
  const int in_fd = mkstemp(in_name);
  ASSERT_LE(0, in_fd);
  std::string block;
  for (int i = 0; i < 100000; ++i) block += "1104537600\n";
  // 16 blocks of 1.1 MB make 17.6 MB, far more than the command can have taken in by the time its
  // first write fails.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(static_cast<ssize_t>(block.size()), write(in_fd, block.data(), block.size()));
  const off_t size = lseek(in_fd, 0, SEEK_CUR);
  lseek(in_fd, 0, SEEK_SET);
  // The pipe's read end is closed before the command starts, so its first write already fails with
  // "Broken pipe".
  const ChildResult r = sattime_with_stdout({"--from", "unix", "--to", "iso"}, in_fd, [] {
    int p[2];
    if (pipe(p) != 0) _exit(126);
    close(p[0]);
    dup2(p[1], 1);
  });
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("sattime: write error: Broken pipe\n", r.err);
  // Parent and child share the open file, so the offset seen here is the place where the command
  // stopped reading. Less than a quarter shows that it did not go on to the end without an output.
  EXPECT_LT(lseek(in_fd, 0, SEEK_CUR), size / 4);
  close(in_fd);
  unlink(in_name);
}

// Every way of running the command checks its writes and the final flush:
// output lost to a full device or a closed standard output is exit status 1
// with one message.
TEST(ToolOutput, LostOutputIsAnError) {
  // One entry for each way in which the command produces output, since each has its own path to
  // the final flush.
  const std::vector<std::vector<std::string>> runs = {
      {"--help"}, {"-V"}, {"--leap-info"}, {"--make-leap-file"}, {"--to", "iso", "2005001"},
      {"2005001"}, {"--json", "2005001"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const ChildResult full = sattime_with_stdout(args, -1, [] {
      // Writes to /dev/full fail with "No space left on device", so the loss may show only when
      // buffered output is flushed at the end.
      const int fd = open("/dev/full", O_WRONLY);
      dup2(fd, 1);
    });
    EXPECT_EQ(1, full.exit_status);
    EXPECT_NE(std::string::npos, full.err.find("sattime: write error: No space left on device\n"))
        << full.err;
    // The first and the last occurrence are at the same place, so the message appears once.
    EXPECT_EQ(full.err.find("write error"), full.err.rfind("write error")) << full.err;
    // Here standard output does not exist at all. The system's reason is left out of the
    // comparison; the exit status and the single message are what counts.
    const ChildResult closed = sattime_with_stdout(args, -1, [] { close(1); });
    EXPECT_EQ(1, closed.exit_status);
    EXPECT_NE(std::string::npos, closed.err.find("sattime: write error: ")) << closed.err;
    EXPECT_EQ(closed.err.find("write error"), closed.err.rfind("write error")) << closed.err;
  }
}

// Results leave as soon as the input pauses: a line written into a pipe
// that stays open is answered before the input ends (tail -f log | sattime).
TEST(ToolOutput, ResultsLeaveWhenTheInputPauses) {
  int in[2];
  int out[2];
  ASSERT_EQ(0, pipe(in));
  ASSERT_EQ(0, pipe(out));
  // Not run_in_child, because the test has to talk to the command while it runs.
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // The child must not keep the write end of its own input, or the end of input would not arrive
    // when the parent closes its copy.
    close(in[1]);
    close(out[0]);
    execl(SATTIME_CLI, SATTIME_CLI, "--from", "unix", "--to", "iso", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent gives up the child's ends. If the command died, reading its output would then meet
  // the end and the loop below would stop.
  close(in[0]);
  close(out[1]);
  std::string got;
  for (const char* line : {"1104537600\n", "1104537601.5\n"}) {
    ASSERT_EQ(static_cast<ssize_t>(std::strlen(line)), write(in[1], line, std::strlen(line)));
    // A bound against a hang, not a timing: the answer needs no more input.
    pollfd p{out[0], POLLIN, 0};
    // The answer is a line of 24 characters and an LF. The next input line is not sent before it
    // has arrived, so an answer held back until more input comes would fail here.
    const size_t want = got.size() + 25;
    while (got.size() < want && poll(&p, 1, 60000) == 1) {
      char buf[256];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    ASSERT_EQ(want, got.size()) << got;
  }
  // Closing the input lets the command come to an end, after which its exit status can be
  // collected.
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  EXPECT_EQ("2005-01-01T00:00:00.000Z\n2005-01-01T00:00:01.500Z\n", got);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- JSON output --------------------------------------------------------------

TEST(ToolJson, StringsAreValidUtf8Json) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // Each byte that does not belong to a valid sequence becomes one replacement character of its
  // own: the three bytes of the surrogate give three. Valid sequences are copied unescaped. The
  // NUL case gives its length, or the text would end at the NUL.
  const Case cases[] = {
      {"plain", "abc", "\"abc\""},
      {"quote, backslash, control", "a\"b\\c\x01", "\"a\\\"b\\\\c\\u0001\""},
      {"two-, three- and four-byte sequences kept", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"a lone high byte", "\xff", "\"\\ufffd\""},
      {"a lone continuation byte", "a\x80z", "\"a\\ufffdz\""},
      {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"cut short at the end", "\xe2\x82", "\"\\ufffd\\ufffd\""},
      {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    sattime::tool::append_json_string(out, c.in);
    EXPECT_EQ(c.out, out);
  }
}

// Every output line of --json is one JSON object, whatever bytes its input
// line held, and bad lines keep their place with null, with --to or without;
// checked by Python's json module.
TEST(ToolJson, EveryLineParsesWhateverItsBytes) {
  std::mt19937 rng(18);
  std::string input = "2005-01-01T00:00:00Z\n";
  for (int i = 0; i < 500; ++i) {
    std::string line(1 + rng() % 24, ' ');
    for (char& c : line) {
      // A line feed is drawn again, because it would split the line in two. Every other byte value
      // may occur, NUL and CR included.
      do {
        c = static_cast<char>(rng() % 256);
      } while (c == '\n');
    }
    input += line + "\n";
  }
  // 501: one good line and 500 random ones. Python's count of objects is compared with it, so a
  // line that was dropped or split shows.
  const size_t lines = lines_of(input).size();
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  const std::string out_path = dir + "/out.json";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--from", "iso", "--to", "iso", "--json"},
        std::vector<std::string>{"--json", "-"}}) {
    SCOPED_TRACE(args[0]);
    const ChildResult r = sattime(args, input);
    EXPECT_EQ(1, r.exit_status);
    write_file(out_path, r.out);
    // The script splits at LF and drops the empty piece after the last one, then parses each line
    // by itself. It checks that each object names its input, that the first has its value, and
    // that objects with an empty input have null. An assertion that fails gives a status other
    // than 0.
    const std::string check =
        "/usr/bin/python3 -c 'import json, sys\n"
        "lines = open(sys.argv[1], \"rb\").read().split(b\"\\n\")[:-1]\n"
        "objs = [json.loads(l) for l in lines]\n"
        "assert all(isinstance(o, dict) and \"input\" in o for o in objs)\n"
        "assert objs[0][\"iso\"] == \"2005-01-01T00:00:00.000Z\"\n"
        "assert all(o[\"iso\"] is None for o in objs[1:] if o[\"input\"] == \"\")\n"
        "print(len(objs))' " + out_path;
    std::FILE* p = popen(check.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char buf[64] = {};
    // The line is read before pclose, which waits for the script and returns its status.
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    EXPECT_EQ(0, pclose(p));
    ASSERT_TRUE(got);
    EXPECT_EQ(lines, std::strtoul(buf, nullptr, 10));
  }
  std::remove(out_path.c_str());
}

// Without --to, a bad or blank line gives its object with every form null.
TEST(ToolJson, BadLinesKeepTheirPlaceWithoutTo) {
  const ChildResult r = sattime({"--json", "-"}, "2005001\nbad\n\n2005002\n");
  EXPECT_EQ(1, r.exit_status);
  const std::vector<std::string> out = lines_of(r.out);
  ASSERT_EQ(4u, out.size()) << r.out;
  EXPECT_EQ(0u, out[0].find("{\"input\":\"2005001\",\"unix\":1104537600,")) << out[0];
  // The forms in the listing's order, each with null: the object of a bad line has the same keys
  // as that of a good one.
  std::string nulls;
  for (const std::string& f : all_output_forms()) nulls += ",\"" + f + "\":null";
  EXPECT_EQ("{\"input\":\"bad\"" + nulls + "}", out[1]);
  EXPECT_EQ("{\"input\":\"\"" + nulls + "}", out[2]);
  EXPECT_EQ(0u, out[3].find("{\"input\":\"2005002\",\"unix\":1104624000,")) << out[3];
}

// ---- numbers and options --------------------------------------------------------

// One message per cause, whatever the length of the number or its sign.
TEST(ToolErrors, NumbersOfAnyLength) {
  // Both have some 600 digits. The small one is a valid time that shows as 0, while the large one
  // is refused for its range and not for its length or shape.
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
  const Case cases[] = {
      {"inf", "inf", kNotUnix},          {"-inf", "-inf", kNotUnix},
      {"+inf", "+inf", kNotUnix},        {"infinity", "-infinity", kNotUnix},
      {"-nan", "-nan", kNotUnix},        {"two signs", "+-5", kNotUnix},
      {"a long huge number", huge, kRange}, {"-1e400", "-1e400", kRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime({"--to", "iso", "--unix", c.text});
    EXPECT_EQ(1, r.exit_status);
    // The command shortens long texts in its messages. shown() is the same function, so the
    // expectation follows it.
    EXPECT_EQ("sattime: bad time \"" + sattime::tool::shown(c.text) + "\": " + c.why + "\n", r.err);
  }
}

// Every option that takes a value takes it after '=' too; -h and -V.
TEST(ToolErrors, OptionsWithEquals) {
  const TempTree tree("tool");
  const std::string& dir = tree.root();
  write_file(dir + "/times", "2005001\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // The forms with '=' are mixed with separate values in the same call, and -f takes its file name
  // without a blank.
  const Case cases[] = {
      {"--unix=", {"--to=iso", "--unix=1104537600.5"}, "2005-01-01T00:00:00.500Z\n"},
      {"--from= and --file=", {"--from=ydhmsf", "--to", "unix", "--file=" + dir + "/times"},
       "1104537600\n"},
      {"-fFILE", {"--to", "unix", "-f" + dir + "/times"}, "1104537600\n"},
      {"--ccsds=", {"--to", "iso", "--ccsds=430F02932FF40000"}, "2005-01-01T12:00:00.500Z\n"},
      {"-V", {"-V"}, std::string("sattime ") + sattime_version() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = sattime(c.args);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
  const ChildResult h = sattime({"-h"});
  EXPECT_EQ(0, h.exit_status);
  EXPECT_EQ(0u, h.out.find("usage: sattime "));
  const ChildResult made = sattime({"--make-leap-file=" + std::string(kLeapList)});
  // Exit 0 holds even when tzdata's list has expired, since that gives a warning only.
  EXPECT_EQ(0, made.exit_status);
  EXPECT_EQ(0u, made.out.find("sattime --make-leap-file from " + std::string(kLeapList)));
  const ChildResult bad = sattime({"--json=yes", "2005001"});
  EXPECT_EQ(2, bad.exit_status);
  EXPECT_EQ(0u, bad.err.find("sattime: option '--json' takes no value\n")) << bad.err;
  std::remove((dir + "/times").c_str());
}

// The bash completion, run in bash against this command: --from offers the
// input forms and --to the output forms of the form table, each taken by the
// command; options are the option table and --FORM for each input form, each
// known to the reader, and every option --help names is among them.
TEST(ToolCompletion, WordsComeFromTheFormAndOptionTables) {
  const std::string script = SATTIME_SOURCE_DIR "/completions/sattime";
  // COMPREPLY for a command line ending in cur after prev, one word a line.
  const auto complete = [&](const std::string& prev, const std::string& cur) {
    // Sets the variables that bash hands to a completion function: the words of the line and the
    // index of the one being typed. The function leaves its answers in COMPREPLY, printed here one
    // per line.
    const std::string code = "source '" + script + "'; COMP_WORDS=('" SATTIME_CLI "' '" + prev +
                             "' '" + cur + "'); COMP_CWORD=2; _sattime; printf '%s\\n' "
                             "\"${COMPREPLY[@]}\"";
    return lines_of(run_exe("/bin/bash", {"-c", code}).out);
  };
  std::vector<std::string> inputs, outputs;
  for (const sattime::tool::FormInfo& f : sattime::tool::all_forms()) {
    if (f.input) inputs.push_back(f.name);
    if (f.output) outputs.push_back(f.name);
  }
  // The vectors have to be equal in order too, so the completion offers the forms in the order of
  // the table.
  EXPECT_EQ(inputs, complete("--from", ""));
  EXPECT_EQ(outputs, complete("--to", ""));
  EXPECT_EQ(std::vector<std::string>{"tai93"}, complete("--to", "tai9"));
  for (const std::string& form : inputs) {
    // Standard input is empty, so the run does nothing but accept the form. Exit 0 means that an
    // offered word is also understood.
    std::vector<std::string> args = {"--from", form, "--to", "unix"};
    // count has no epoch of its own and is not accepted without --epoch.
    if (form == "count") args.insert(args.end(), {"--epoch", "unix"});
    EXPECT_EQ(0, sattime(args, "").exit_status) << "--from " << form;
  }
  for (const std::string& form : outputs) {
    std::vector<std::string> args = {"--from", "unix", "--to", form};
    if (form == "count") args.insert(args.end(), {"--epoch", "unix"});
    EXPECT_EQ(0, sattime(args, "").exit_status) << "--to " << form;
  }
  const std::vector<std::string> options = complete("--json", "--");
  for (const std::string& o : options) {
    sattime::tool::Options opt;
    std::string error;
    std::string arg = o;
    // The argument is a copy in a string of its own, because parse_options takes pointers to
    // writable characters.
    std::vector<char*> argv{const_cast<char*>("sattime"), arg.data(), nullptr};
    sattime::tool::parse_options(2, argv.data(), &opt, &error);
    // Many options fail here for want of a value, which is fine. The one error that matters is
    // that the name is not known.
    EXPECT_EQ(std::string::npos, error.find("unknown option")) << o << ": " << error;
  }
  // Every option --help names is offered: the failure names those missing.
  const std::string help = sattime({"--help"}).out;
  std::vector<std::string> missing;
  // Takes each "--" in the help text and the run of lower-case letters, digits and hyphens after
  // it as a name, so a comma, '=' or blank ends it. A bare "--" is skipped by the length test, and
  // a name is noted once however often the help repeats it.
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) ||
                                 std::isdigit(static_cast<unsigned char>(help[end])) ||
                                 help[end] == '-'))
      ++end;
    const std::string name = help.substr(at, end - at);
    if (name.size() > 2 && std::find(options.begin(), options.end(), name) == options.end() &&
        std::find(missing.begin(), missing.end(), name) == missing.end())
      missing.push_back(name);
  }
  EXPECT_EQ(std::vector<std::string>{}, missing) << "options in --help that completion lacks";
}

// The reading of a command line, without a process.
TEST(ToolOptions, ParseOptions) {
  using sattime::tool::Form;
  using sattime::tool::Mode;
  // Takes the arguments by value, so each string can hand out a writable pointer that stays valid
  // during the call. The count passed on leaves out the null at the end, as main's argc does.
  const auto parse = [](std::vector<std::string> args, sattime::tool::Options* opt,
                        std::string* error) {
    std::vector<char*> argv{const_cast<char*>("sattime")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return sattime::tool::parse_options(static_cast<int>(argv.size() - 1), argv.data(), opt,
                                        error);
  };
  sattime::tool::Options opt;
  std::string error;
  // Three operands come out of this: "-1.5" is taken as a number and not as an option, --unix=5
  // carries its own form, and after "--" even "--json" is a TIME, so the JSON switch stays off.
  ASSERT_TRUE(parse({"--to=tai93", "-1.5", "--unix=5", "--", "--json"}, &opt, &error)) << error;
  EXPECT_EQ(Form::kTai93, opt.to);
  ASSERT_EQ(3u, opt.operands.size());
  EXPECT_EQ("-1.5", opt.operands[0].text);
  EXPECT_EQ(Form::kUnix, opt.operands[1].form);
  EXPECT_EQ("5", opt.operands[1].text);
  EXPECT_EQ("--json", opt.operands[2].text);
  EXPECT_FALSE(opt.write.json);
  sattime::tool::Options leap;
  ASSERT_TRUE(parse({"--make-leap-file", "/x/list"}, &leap, &error));
  EXPECT_EQ(Mode::kMakeLeapFile, leap.mode);
  EXPECT_EQ("/x/list", leap.leap_list);
  sattime::tool::Options bad;
  EXPECT_FALSE(parse({"--file"}, &bad, &error));
  EXPECT_EQ("--file needs a FILE", error);
}

// ---- leap-seconds.list reading ---------------------------------------------------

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
  // The strings with a NUL give their length explicitly. Inside a comment the NUL is harmless; at
  // the start of a line, that line is neither a comment nor a step and the list is refused.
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
    // A good list gives a header and one line for each step, and a refused one gives no output at
    // all, not even the header.
    EXPECT_EQ(c.steps == 0 ? 0u : c.steps + 1, lines_of(r.out).size()) << r.out;
  }
  write_file(list, with_hash("#$ 3676924800\n#@ 4133894400\n" + steps));
  const ChildResult r = sattime({"--make-leap-file", list});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("sattime --make-leap-file from " + list + ", expires 2030-12-31\n"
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
  // The length of 12 takes in the NUL and the rest of the comment after it. Three steps and the
  // header make the four lines expected.
  write_file(list, with_hash(std::string("# a\0comment\n", 12) +
                             "2272060800 10\n2287785600 11\n2303683200 12\n"));
  const ChildResult ok = sattime({"--make-leap-file", list});
  EXPECT_EQ(0, ok.exit_status) << ok.err;
  EXPECT_EQ(4u, lines_of(ok.out).size()) << ok.out;
  // This list does not start with '#', so it is taken for the other format before its odd bytes
  // matter.
  write_file(list, std::string("2272060800 10\n\0\xff\xfe bad\n", 21));
  const ChildResult bad = sattime({"--make-leap-file", list});
  EXPECT_EQ(1, bad.exit_status);
  EXPECT_EQ("", bad.out);
  EXPECT_EQ("sattime: " + list + ": the library reads it as tai-utc.dat, not as a "
            "leap-seconds.list (which starts with a '#' line)\n",
            bad.err);
  write_file(list, with_hash(std::string("# a\n2272060800 10\n\0\xff\xfe bad\n", 25)));
  const ChildResult hashed = sattime({"--make-leap-file", list});
  EXPECT_EQ(1, hashed.exit_status);
  EXPECT_EQ("", hashed.out);
  // The message may mention the bad line, but each of its bytes must be plain ASCII.
  for (const char c : hashed.err) EXPECT_TRUE(c > 0 && c < 0x7f) << hashed.err;
  std::remove(list.c_str());
  // A device that never ends: the command has to look at the kind of file before it reads, or this
  // run would not return.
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
    // Without a reader a non-blocking open for writing fails at once, so the thread ends even
    // though the command is long gone.
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
  const ChildResult piped = sattime({"--make-leap-file", fifo});
  late_writer.join();
  EXPECT_EQ(1, piped.exit_status);
  EXPECT_EQ("sattime: " + fifo + " is not a regular file: not a leap-seconds.list\n", piped.err);
}

// The command's epochs, checked against the library's own conversions.
TEST(ToolEpochs, AgreeWithTheLibrary) {
  namespace t = sattime::tool;
  // The constants are compared with what the library computes for the same dates, with day 1 as
  // January 1. kMinUnix and kMaxUnix are the starts of the years 1 and 10000.
  EXPECT_EQ(static_cast<double>(t::kUnixAt1993), yds2unix(1993, 1, 0.0));
  EXPECT_EQ(static_cast<double>(-t::kCcsdsDaysTo1970 * t::kSecondsPerDay), yds2unix(1958, 1, 0.0));
  EXPECT_EQ(static_cast<double>(t::kUnixAtNtpEpoch), yds2unix(1900, 1, 0.0));
  EXPECT_EQ(t::kMinUnix, yds2unix(1, 1, 0.0));
  EXPECT_EQ(t::kMaxUnix, yds2unix(10000, 1, 0.0));
  // 946728000 s is noon of 2000-01-01, and its whole days since 1970 are 10957. Added to the day
  // number of 1970-01-01 they give 2451545.
  EXPECT_EQ(2451545, t::kJulianDay1970 + (946728000 / t::kSecondsPerDay));  // 2000-01-01 noon
  EXPECT_EQ(jday(1970, 1, 1), t::kJulianDay1970);
  // The TAI58 value is the TAI93 one plus the two offsets, added in this order because the
  // comparison is for the same double.
  EXPECT_EQ(unix_to_tai58(1e9),
            (unix_to_tai93(1e9) + t::kSecondsFrom1958To1993) + t::kTaiMinusUtcAt1993);
  uint8_t code[8] = {0x43, 0x0F, 0x02, 0x93, 0x2F, 0xF4, 0x00, 0x00};
  int32_t y = 0;
  int32_t d = 0;
  double secs = 0.0;
  ccsds_to_yds(code, &y, &d, &secs);
  // 0x430F is day 17167 since 1958, and 4383 days less is day 12784 since 1970, or 2005-01-01. The
  // library's decoder has to arrive at the same day by way of year and day of year.
  EXPECT_EQ(static_cast<int64_t>(0x430F) - t::kCcsdsDaysTo1970,
            static_cast<int64_t>(yds2unix(static_cast<int16_t>(y), static_cast<int16_t>(d), 0.0)) /
                t::kSecondsPerDay);
}

}  // namespace
