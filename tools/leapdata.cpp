// The command's leap-second data: finding the bundled tree, reporting on the
// table in use, and writing a tai-utc.dat file from a leap-seconds.list.
#include "leapdata.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "forms.hpp"
#include "internal.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

namespace d = sattime::detail;

// Unix seconds of 1900-01-01T00:00:00Z, the epoch of the NTP seconds that a
// leap-seconds.list counts in.
constexpr int64_t kUnixAtNtpEpoch = d::days_from_civil(1900, 1, 1) * d::kSecondsPerDay;
static_assert(kUnixAtNtpEpoch == -2208988800);
// TAI-UTC on 1993-01-01, where the table's count of leap seconds starts.
constexpr int32_t kTaiMinusUtcAt1993 = 27;
// NTP seconds beyond this (year 9999) are not a leap-second date.
constexpr int64_t kMaxNtp = d::days_from_civil(10000, 1, 1) * d::kSecondsPerDay - kUnixAtNtpEpoch;

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// A root that holds one of the three files the library looks for.
bool is_data_root(const std::string& root) {
  return is_regular_file(root + "/common/tai-utc.dat") ||
         is_regular_file(root + "/korvan/IETTime.dat") ||
         is_regular_file(root + "/pelta/leapsec.dat");
}

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string exe_dir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string date_text(int64_t unix_secs) {
  const d::Breakdown b = d::breakdown_utc(unix_secs);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(b.year), b.month,
                b.mday);
  return buf;
}

// A text as it goes into a message or the header line: a tab as a blank,
// other control characters (a newline would split the header) as '?'.
std::string printable(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\t') {
      c = ' ';
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      c = '?';
    }
  }
  return out;
}

// "expires YYYY-MM-DD" in the first line of a data file, as --make-leap-file
// writes it; empty when the line does not say.
std::string expiry_in_first_line(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  char line[512];
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return {};
  constexpr std::string_view kKey = "expires ";
  const std::string_view s(line);
  const size_t at = s.rfind(kKey);
  if (at == std::string_view::npos) return {};
  const std::string_view date = s.substr(at + kKey.size(), 10);
  constexpr std::string_view kShape = "dddd-dd-dd";
  if (date.size() != kShape.size()) return {};
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == 'd' ? !(date[i] >= '0' && date[i] <= '9') : date[i] != kShape[i]) return {};
  }
  return std::string(date);
}

bool read_int64(std::string_view& s, int64_t* v) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  s.remove_prefix(i);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  if (ec != std::errc() || end == s.data()) return false;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return true;
}

// The NTP seconds after a "#@" or "#$" line's tag.
bool read_tagged(std::string_view line, int64_t* ntp) {
  std::string_view rest = line.substr(2);
  return read_int64(rest, ntp) && *ntp >= 0 && *ntp < kMaxNtp;
}

}  // namespace

void use_bundled_data_when_unset() {
  if (std::getenv("QXVARROOT")) return;
  const std::string dir = exe_dir();
  if (dir.empty()) return;
  std::string root = dir + "/" SATTIME_DATA_FROM_BINDIR;
  if (!is_data_root(root)) {
    // Run from the build tree: the source tree's data/.
    const std::string build_dir = real_path(SATTIME_TOOL_BUILD_DIR);
    if (build_dir.empty() || real_path(dir) != build_dir) return;
    root = SATTIME_SOURCE_DATA_DIR;
    if (!is_data_root(root)) return;
  }
  const std::string clean = real_path(root);
  setenv("QXVARROOT", clean.empty() ? root.c_str() : clean.c_str(), 1);
}

bool load_leap_table() {
  // Tried once: its messages are printed once, however many times asked.
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state != 0) return state > 0;
  const int status = init_leapsecond_arrays_r();
  if (status != SATTIME_OK) {
    state = -1;
    const char* root = std::getenv("QXVARROOT");
    if (root) {
      std::fprintf(stderr, "sattime: no leap-second table under QXVARROOT=%s: %s\n",
                   printable(root).c_str(), sattime_strerror(status));
    } else {
      std::fprintf(stderr,
                   "sattime: no leap-second table: QXVARROOT is not set and no bundled data "
                   "tree was found\n");
    }
    return false;
  }
  state = 1;
  // An empty table is no error for the library, but every TAI value would
  // then silently miss the leap seconds a user expects.
  const char* path = nullptr;
  int32_t count = 0;
  if (sattime_leapsecond_info(&path, &count, nullptr) == SATTIME_OK && count == 0) {
    std::fprintf(stderr, "sattime: warning: %s holds no leap second after 1992; TAI values "
                 "count none\n", printable(path ? path : "the leap-second file").c_str());
  }
  return true;
}

int print_leap_info() {
  if (!load_leap_table()) return 1;
  const char* path = nullptr;
  int32_t count = 0;
  double last = 0.0;
  if (sattime_leapsecond_info(&path, &count, &last) != SATTIME_OK || !path) return 1;
  std::printf("file     %s\n", path);
  std::printf("entries  %d leap seconds after 1992\n", static_cast<int>(count));
  if (count > 0 && last >= kMinUnix && last < kMaxUnix) {
    std::printf("last     %s (TAI-UTC %d s from then on)\n",
                date_text(static_cast<int64_t>(last)).c_str(),
                static_cast<int>(kTaiMinusUtcAt1993 + count));
  } else {
    std::printf("last     none after 1992: TAI values count no leap seconds\n");
  }
  const std::string expires = expiry_in_first_line(path);
  if (!expires.empty()) {
    const int64_t today = static_cast<int64_t>(now());
    const bool expired = expires <= date_text(today);
    std::printf("expires  %s%s\n", expires.c_str(), expired ? " (expired)" : "");
  }
  return 0;
}

int make_leap_file(const char* list_path) {
  const std::string name = printable(list_path);
  std::FILE* f = std::fopen(list_path, "rb");
  if (!f) {
    std::fprintf(stderr, "sattime: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
    return 1;
  }
  std::string body;
  int64_t expires = -1;
  int64_t updated = -1;
  int64_t prev_ntp = -1;
  int64_t prev_step = 0;
  long line_no = 0;
  char buf[1024];
  bool bad = false;
  std::string bad_line;
  while (std::fgets(buf, sizeof buf, f)) {
    ++line_no;
    std::string_view line(buf);
    if (!line.ends_with('\n') && !std::feof(f)) {
      // A line longer than the buffer: only a comment may be that long.
      for (int c = 0; c != '\n' && c != EOF;) c = std::fgetc(f);
      if (line.front() != '#') {
        bad = true;
        bad_line = printable(line.substr(0, 80));
        break;
      }
      continue;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("#@")) {
      if (!read_tagged(line, &expires)) bad = true;
    } else if (line.starts_with("#$")) {
      if (!read_tagged(line, &updated)) bad = true;
    } else if (line.empty() || line.front() == '#') {
      continue;
    } else {
      // NTP seconds of the step's midnight, TAI-UTC from then on, a comment.
      std::string_view rest = line;
      int64_t ntp = 0;
      int64_t step = 0;
      const bool ok = read_int64(rest, &ntp) && read_int64(rest, &step) && ntp >= 0 &&
                      ntp < kMaxNtp && ntp % d::kSecondsPerDay == 0 && ntp > prev_ntp &&
                      step > 0 && step < 1000 && (prev_ntp < 0 || step == prev_step + 1) &&
                      (rest.empty() || rest.front() == ' ' || rest.front() == '\t');
      if (!ok) {
        bad = true;
      } else {
        const int64_t unix_secs = ntp + kUnixAtNtpEpoch;
        const d::Breakdown b = d::breakdown_utc(unix_secs);
        const double jd = static_cast<double>(d::floor_div(unix_secs, d::kSecondsPerDay)) +
                          (d::kJulianDay1970 - 0.5);
        char record[160];
        std::snprintf(record, sizeof record,
                      " %4lld %3s %2d =JD %9.1f  TAI-UTC=%6.1f       S + (MJD - 41317.) X 0.0"
                      "      S\n",
                      static_cast<long long>(b.year), kMonths[b.month - 1], b.mday, jd,
                      static_cast<double>(step));
        body += record;
        prev_ntp = ntp;
        prev_step = step;
      }
    }
    if (bad) {
      bad_line = printable(line.substr(0, 80));
      break;
    }
  }
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    std::fprintf(stderr,
                 "sattime: %s line %ld: not a leap-seconds.list line (each step one second "
                 "more than the last, at a midnight): \"%s\"\n",
                 name.c_str(), line_no, bad_line.c_str());
    return 1;
  }
  if (read_error || prev_ntp < 0) {
    std::fprintf(stderr, "sattime: %s holds no leap-second steps\n", name.c_str());
    return 1;
  }
  std::string header = "sattime --make-leap-file from " + name;
  if (updated >= 0) header += ", updated " + date_text(updated + kUnixAtNtpEpoch);
  if (expires >= 0) header += ", expires " + date_text(expires + kUnixAtNtpEpoch);
  header += '\n';
  std::fwrite(header.data(), 1, header.size(), stdout);
  std::fwrite(body.data(), 1, body.size(), stdout);
  if (expires >= 0 && static_cast<double>(expires + kUnixAtNtpEpoch) <= now()) {
    std::fprintf(stderr,
                 "sattime: warning: %s expired on %s; a leap second may have been announced "
                 "since: get a current list\n",
                 name.c_str(), date_text(expires + kUnixAtNtpEpoch).c_str());
  }
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "sattime: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace sattime::tool
