// Running the sattime command as a user runs it, and the oracles its tests
// share: the built executable in a child process, its output checked against
// glibc (timegm, gmtime_r, localtime_r, strftime), ERFA and tzdata's
// leap-seconds.list. Each tests/tool_<file>_test.cpp tests one file of tools/.
#ifndef SATTIME_TEST_TOOL_CLI_HPP
#define SATTIME_TEST_TOOL_CLI_HPP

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
#include "glibc_time.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"

namespace sattime::test::cli {

// The shared test helpers, so that `using namespace sattime::test::cli`
// brings everything a command test uses.
using sattime::test::ChildResult;
using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;
using sattime::test::TempTree;

inline constexpr const char* kLeapList = "/usr/share/zoneinfo/leap-seconds.list";

inline constexpr double kUnixAt1993 = 725846400.0;

inline constexpr double kTai58MinusTai93 = 1104537600.0 + 27.0;

inline constexpr int64_t kUnixAtNtpEpoch = -2208988800;

// The bundled data tree expired on 2026-06-28, and every run that uses an
// expired table warns on standard error. The command runs with a current list
// of the same steps (expiring 2100-01-01) unless a test sets its own source;
// the tests of the search itself unset this.
inline constexpr const char* kCurrentList = SATTIME_SOURCE_DIR "/tests/data/leap-seconds-2100.list";

inline const ScopedEnv g_current_list("SATTIME_LEAP_FILE", kCurrentList);

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Runs `exe args...` with stdin read from `input`, in the test's environment.
inline ChildResult run_exe(const std::string& exe, const std::vector<std::string>& args,
                           const std::string& input = "") {
  char in_name[] = "/tmp/sattime-in-XXXXXX";
  const int in_fd = mkstemp(in_name);
  if (in_fd >= 0) {
    const ssize_t n = write(in_fd, input.data(), input.size());
    EXPECT_EQ(n, static_cast<ssize_t>(input.size()));
    lseek(in_fd, 0, SEEK_SET);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ChildResult r = run_in_child([&] {
    dup2(in_fd, 0);
    execv(exe.c_str(), argv.data());
    _exit(127);
  });
  close(in_fd);
  unlink(in_name);
  return r;
}

inline ChildResult sattime(const std::vector<std::string>& args, const std::string& input = "") {
  return run_exe(SATTIME_CLI, args, input);
}

// The command reading a pipe that stays open, as `tail -f log | sattime`:
// send() writes input, answer(n) reads until n more bytes of output have come
// (polling with a bound of 60 s against a hang, not a timing), and finish()
// closes the input and returns the exit status (-1 unless it exited).
class PipedCommand {
 public:
  explicit PipedCommand(const std::vector<std::string>& args) {
    if (pipe(in_) != 0 || pipe(out_) != 0) return;
    std::vector<char*> argv{const_cast<char*>(SATTIME_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in_[0], 0);
      dup2(out_[1], 1);
      close(in_[1]);
      close(out_[0]);
      execv(SATTIME_CLI, argv.data());
      _exit(127);
    }
    close(in_[0]);
    close(out_[1]);
  }
  PipedCommand(const PipedCommand&) = delete;
  PipedCommand& operator=(const PipedCommand&) = delete;
  ~PipedCommand() { finish(); }

  bool started() const { return pid_ > 0; }
  bool send(const std::string& text) {
    return write(in_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // The output so far, after reading until n more bytes have come (or the
  // output ends, or 60 s pass without any).
  const std::string& answer(size_t n) {
    const size_t want = output_.size() + n;
    pollfd p{out_[0], POLLIN, 0};
    while (output_.size() < want && poll(&p, 1, 60000) == 1) {
      char buf[4096];
      const ssize_t k = read(out_[0], buf, sizeof buf);
      if (k <= 0) break;
      output_.append(buf, static_cast<size_t>(k));
    }
    return output_;
  }
  const std::string& output() const { return output_; }
  int finish() {
    if (pid_ <= 0) return status_;
    close(in_[1]);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(out_[0]);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

inline std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::vector<double> numbers_of(const std::string& s) {
  std::vector<double> out;
  for (const std::string& line : lines_of(s)) out.push_back(std::strtod(line.c_str(), nullptr));
  return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Every step of tzdata's list: Unix seconds of the midnight it starts, and
// TAI-UTC from then on; and the list's expiry in Unix seconds.
struct LeapList {
  std::vector<int64_t> step_unix;
  int64_t expires = 0;
};

inline const LeapList& leap_list() {
  static const LeapList list = [] {
    LeapList l;
    std::ifstream f(kLeapList);
    for (std::string line; std::getline(f, line);) {
      long long ntp = 0;
      if (std::sscanf(line.c_str(), "#@ %lld", &ntp) == 1) l.expires = ntp + kUnixAtNtpEpoch;
      if (!line.empty() && line[0] != '#' && std::sscanf(line.c_str(), "%lld", &ntp) == 1)
        l.step_unix.push_back(ntp + kUnixAtNtpEpoch);
    }
    return l;
  }();
  return list;
}

// Leap seconds inserted after 1992 by the given Unix time.
inline int leaps_since_1993(double t) {
  int n = 0;
  for (const int64_t s : leap_list().step_unix) {
    if (s > kUnixAt1993 && static_cast<double>(s) <= t) ++n;
  }
  return n;
}

// TAI-UTC in whole seconds at Unix time t from 1972 on: 10 s, and one more
// for each later step of tzdata's list.
inline int tai_minus_utc(double t) {
  int n = 9;
  for (const int64_t s : leap_list().step_unix) {
    if (static_cast<double>(s) <= t) ++n;
  }
  return n;
}

inline std::string strftime_utc(int64_t whole, const char* format) {
  const time_t tt = static_cast<time_t>(whole);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

inline std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline std::string printed(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// A UTC offset as ISO 8601 writes it: +hh, +hh:mm with minutes, +hh:mm:ss
// with seconds (local mean time).
inline std::string offset_text(long east) {
  const long a = std::labs(east);
  std::string s = printed("%c%02ld", east < 0 ? '-' : '+', a / 3600);
  if (a % 3600 != 0) s += printed(":%02ld", a / 60 % 60);
  if (a % 60 != 0) s += printed(":%02ld", a % 60);
  return s;
}

// An instant with whole milliseconds, and every form of it from the oracles.
struct Instant {
  const char* what;
  int year, month, day, hour, minute, second, ms;

  int64_t whole() const {
    return static_cast<int64_t>(sattime::test::timegm_of(year, month, day, hour, minute, second));
  }
  double unix() const { return static_cast<double>(whole()) + ms / 1000.0; }
  int sod() const { return (hour * 60 + minute) * 60 + second; }
  int yday() const { return std::stoi(strftime_utc(whole(), "%j")); }
  // Its Julian date is a double with no rounding: a time of day in 64ths.
  bool jd_exact() const { return ms == 0 && sod() % (86400 / 64) == 0; }
  double jd() const {
    double djm0 = 0.0;
    double djm = 0.0;
    EXPECT_EQ(0, eraCal2jd(year, month, day, &djm0, &djm));
    return djm0 + djm + (sod() + ms / 1000.0) / 86400.0;
  }
  long jdn() const {
    double djm0 = 0.0;
    double djm = 0.0;
    EXPECT_EQ(0, eraCal2jd(year, month, day, &djm0, &djm));
    return std::lround(djm0 + djm + 0.5);
  }
  double tai93() const { return (unix() - kUnixAt1993) + leaps_since_1993(unix()); }
  std::string ccsds() const {
    const int64_t days = (whole() - timegm_1958()) / 86400;
    const uint64_t code =
        (static_cast<uint64_t>(days) << 48) | (static_cast<uint64_t>(sod() * 1000 + ms) << 16);
    return printed("%016llX", static_cast<unsigned long long>(code));
  }
  static int64_t timegm_1958() {
    std::tm tm{};
    tm.tm_year = 58;
    tm.tm_mday = 1;
    return static_cast<int64_t>(timegm(&tm));
  }

  // The text of form `name` (an input or output form of the command).
  std::string text(const std::string& name) const {
    const int64_t w = whole();
    if (name == "unix") return printed("%.3f", unix());
    if (name == "iso") return strftime_utc(w, "%Y-%m-%dT%H:%M:%S") + printed(".%03dZ", ms);
    if (name == "ymdhms") return strftime_utc(w, "%Y-%m-%d %H:%M:%S") + printed(".%03d", ms);
    if (name == "ydhmsf") return strftime_utc(w, "%Y%j%H%M%S") + printed("%03d", ms);
    if (name == "ymd") return strftime_utc(w, "%Y%m%d%H%M%S") + printed("%02d", ms / 10);
    if (name == "yds") return printed("%d %d %.3f", year, yday(), sod() + ms / 1000.0);
    if (name == "ydmsec") return printed("%d %d %d", year, yday(), sod() * 1000 + ms);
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
    if (name == "tai") return strftime_utc(tai, "%Y-%m-%dT%H:%M:%S") + printed(".%03d", ms);
    if (name == "tt") {
      const int tt_ms = ms + 184;
      return strftime_utc(tai + 32 + tt_ms / 1000, "%Y-%m-%dT%H:%M:%S") +
             printed(".%03d", tt_ms % 1000);
    }
    // GST = GPS from week 1024 (1999-08-22); BDT = TAI - 33 s from 2006-01-01.
    if (name == "gps" || name == "gst" || name == "bdt") {
      constexpr int64_t kGpsEpochUnix = 315964800;  // 1980-01-06
      constexpr int64_t kGstEpochUnix = kGpsEpochUnix + 1024 * 604800;
      constexpr int64_t kBdtEpochUnix = 1136073600;  // 2006-01-01
      const int64_t since = name == "bdt"   ? tai - 33 - kBdtEpochUnix
                            : name == "gst" ? tai - 19 - kGstEpochUnix
                                            : tai - 19 - kGpsEpochUnix;
      const int64_t week = since >= 0 ? since / 604800 : -((-since + 604799) / 604800);
      std::string sow = printed("%lld %lld", static_cast<long long>(week),
                                static_cast<long long>(since - week * 604800));
      if (ms != 0) {
        std::string f = printed(".%03d", ms);
        while (f.back() == '0') f.pop_back();
        sow += f;
      }
      return sow;
    }
    if (name == "glonass") {
      return strftime_utc(w + 3 * 3600, "%Y-%m-%dT%H:%M:%S") + printed(".%03d", ms);
    }
    if (name == "gpssec") {
      constexpr int64_t kGpsEpochUnix = 315964800;  // 1980-01-06
      std::string v = printed("%lld", static_cast<long long>(tai - 19 - kGpsEpochUnix));
      if (ms != 0) {
        std::string f = printed(".%03d", ms);
        while (f.back() == '0') f.pop_back();
        v += f;
      }
      return v;
    }
    if (name == "cuc") {
      const int64_t coarse = tai - timegm_1958();
      return printed("%08llX%04X", static_cast<unsigned long long>(coarse), ms * 65536 / 1000);
    }
    if (name == "iso-local") {
      const time_t tt = static_cast<time_t>(w);
      std::tm tm{};
      localtime_r(&tt, &tm);
      char buf[64];
      std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
      return buf + printed(".%03d", ms) + offset_text(tm.tm_gmtoff);
    }
    ADD_FAILURE() << "no oracle for " << name;
    return "";
  }
};

inline constexpr Instant kInstants[] = {
    {"first leap step after 1992, 1993-07-01", 1993, 7, 1, 0, 0, 0, 0},
    {"2005-01-01 noon and a half second", 2005, 1, 1, 12, 0, 0, 500},
    {"last second before the 2017 step", 2016, 12, 31, 23, 59, 59, 250},
    {"leap day before 1970, a quarter day", 1960, 2, 29, 6, 0, 0, 0},
    {"a quarter second before 1970", 1969, 12, 31, 23, 59, 59, 750},
    {"2100-03-01, past the four-year rule", 2100, 3, 1, 0, 0, 0, 0},
    {"leap day 2024 at 57/64 of the day", 2024, 2, 29, 21, 22, 30, 0},
};

inline const std::vector<std::string> kInputForms = {
    "unix", "iso", "ymdhms", "ydhmsf", "ymd", "yds", "ydmsec", "jd", "tai93", "tai58", "ccsds"};

inline const std::vector<std::string> kOutputForms = {
    "unix", "iso", "iso-local", "ydhmsf", "yds",  "ymdhms", "ydmsec",
    "jd",   "jdn", "tai93",     "tai58",  "leap", "ccsds"};

// The forms on the exact scales, which start at 1972-01-01 UTC.
inline const std::vector<std::string> kExactForms = {"tai", "tt",  "gps", "cuc",
                                                     "cds", "gst", "bdt", "glonass"};

// The fixed-epoch counts listed after them (count itself only with --epoch).
inline const std::vector<std::string> kCountForms = {"mjd", "gpssec"};

inline std::vector<std::string> all_output_forms() {
  std::vector<std::string> all = kOutputForms;
  all.insert(all.end(), kExactForms.begin(), kExactForms.end());
  all.insert(all.end(), kCountForms.begin(), kCountForms.end());
  return all;
}

// The forms of an instant `frac` seconds into the leap second that follows
// whole Unix second w59 (23:59:59 UTC), from tzdata's list and glibc.
struct LeapInstant {
  int64_t w59;
  double frac;

  double tai93() const {
    return static_cast<double>(w59 - static_cast<int64_t>(kUnixAt1993)) + leaps_since_1993(w59) +
           1 + frac;
  }
  std::string text(const std::string& form) const {
    const int ms = static_cast<int>(frac * 1000);
    if (form == "iso") return strftime_utc(w59, "%Y-%m-%dT%H:%M:") + printed("60.%03dZ", ms);
    if (form == "ymdhms") return strftime_utc(w59, "%Y-%m-%d %H:%M:") + printed("60.%03d", ms);
    if (form == "ydhmsf") return strftime_utc(w59, "%Y%j%H%M") + printed("60%03d", ms);
    const int year = std::stoi(strftime_utc(w59, "%Y"));
    const int yday = std::stoi(strftime_utc(w59, "%j"));
    if (form == "yds") return printed("%d %d %.1f", year, yday, 86400 + frac);
    if (form == "ydmsec") return printed("%d %d %d", year, yday, 86400000 + ms);
    if (form == "ccsds") {
      const uint64_t days = static_cast<uint64_t>((w59 - Instant::timegm_1958()) / 86400);
      return printed("%016llX",
                     static_cast<unsigned long long>(days << 48 | uint64_t{86400000u + ms} << 16));
    }
    if (form == "unix") return printed("%lld.%03d", static_cast<long long>(w59), ms);
    if (form == "tai93") return printed("%.1f", tai93());
    if (form == "tai58") return printed("%.1f", tai93() + kTai58MinusTai93);
    if (form == "leap") return printed("%d", leaps_since_1993(w59 + 1));
    if (form == "iso-local") {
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

inline std::vector<LeapInstant> leap_instants(double frac) {
  std::vector<LeapInstant> out;
  for (const int64_t s : leap_list().step_unix) {
    if (s > kUnixAt1993 && s < leap_list().expires) out.push_back({s - 1, frac});
  }
  return out;
}

}  // namespace sattime::test::cli

#endif  // SATTIME_TEST_TOOL_CLI_HPP
