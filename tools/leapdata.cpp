// The command's leap-second data: finding the bundled tree, reporting on the
// table in use, and writing a tai-utc.dat file from a leap-seconds.list.
#include "leapdata.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "epochs.hpp"
#include "leaplist.hpp"
#include "output.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// A root that holds one of the files the library looks for.
bool is_data_root(const std::string& root) {
  for (size_t i = 0; const char* rel = sattime_leap_search_path(i); ++i) {
    if (is_regular_file(root + "/" + rel)) return true;
  }
  return false;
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

// "YYYY-MM-DD" of whole Unix seconds.
std::string date_text(int64_t unix_secs) { return ntp_date(unix_secs - kUnixAtNtpEpoch); }

// "expires YYYY-MM-DD" in the first line of a data file, as --make-leap-file
// writes it; empty when the line does not say.
std::string expiry_in_first_line(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  // The header --make-leap-file writes is short; a longer line is cut.
  char line[512];
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const std::string first = got ? std::string(line) : std::string();
  constexpr std::string_view kKey = "expires ";
  const size_t at = first.rfind(kKey);
  if (at == std::string::npos) return {};
  const std::string date = first.substr(at + kKey.size(), 10);
  constexpr std::string_view kShape = "dddd-dd-dd";
  if (date.size() != kShape.size()) return {};
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == 'd' ? !(date[i] >= '0' && date[i] <= '9') : date[i] != kShape[i]) return {};
  }
  return date;
}

// A leap-seconds.list is about 5 KB; a larger file (/dev/zero, say) is
// refused before it fills the memory.
constexpr size_t kMaxListBytes = size_t{1} << 20;

enum class FileRead { kOk, kError, kTooLarge };

// The whole of a file up to kMaxListBytes; kError with errno set when it
// cannot be read.
FileRead read_file(const char* path, std::string* text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return FileRead::kError;
  char buf[1 << 16];
  size_t n = 0;
  while (text->size() <= kMaxListBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
    text->append(buf, n);
  const FileRead st = std::ferror(f)                   ? FileRead::kError
                      : text->size() > kMaxListBytes ? FileRead::kTooLarge
                                                       : FileRead::kOk;
  const int err = errno;
  std::fclose(f);
  errno = err;
  return st;
}

// The first line of a made file: where it came from, and the list's dates.
std::string leap_file_header(const std::string& name, const LeapList& list) {
  std::string header = "sattime --make-leap-file from " + name;
  if (list.updated >= 0) header += ", updated " + ntp_date(list.updated);
  if (list.expires >= 0) header += ", expires " + ntp_date(list.expires);
  return header + '\n';
}

// A list line for a message: as printable(), cut at 80 bytes.
std::string shown_line(std::string_view line) {
  constexpr size_t kMaxShown = 80;
  return printable(line.substr(0, kMaxShown));
}

// False, after its message, when the list cannot make a file.
bool list_usable(const std::string& name, const LeapList& list) {
  if (list.bad_line > 0) {
    std::fprintf(stderr,
                 "sattime: %s line %ld: not a leap-seconds.list line (each step one second "
                 "more than the last, at a midnight): \"%s\"\n",
                 name.c_str(), list.bad_line, shown_line(list.bad_text).c_str());
    return false;
  }
  if (list.steps.empty()) {
    std::fprintf(stderr, "sattime: %s holds no leap-second steps\n", name.c_str());
    return false;
  }
  return true;
}

void warn_when_expired(const std::string& name, const LeapList& list) {
  if (list.expires < 0 || static_cast<double>(list.expires + kUnixAtNtpEpoch) > now()) return;
  std::fprintf(stderr,
               "sattime: warning: %s expired on %s; a leap second may have been announced "
               "since: get a current list\n",
               name.c_str(), ntp_date(list.expires).c_str());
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
    const bool expired = expires <= date_text(static_cast<int64_t>(now()));
    std::printf("expires  %s%s\n", expires.c_str(), expired ? " (expired)" : "");
  }
  return 0;
}

int make_leap_file(const char* list_path) {
  const std::string name = printable(list_path);
  std::string text;
  switch (read_file(list_path, &text)) {
    case FileRead::kOk: break;
    case FileRead::kError:
      std::fprintf(stderr, "sattime: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
      return 1;
    case FileRead::kTooLarge:
      std::fprintf(stderr, "sattime: %s is larger than %zu KiB: not a leap-seconds.list\n",
                   name.c_str(), kMaxListBytes >> 10);
      return 1;
  }
  const LeapList list = parse_leap_list(text);
  if (!list_usable(name, list)) return 1;
  std::string out = leap_file_header(name, list);
  for (const LeapStep& step : list.steps) out += leap_record(step);
  std::fwrite(out.data(), 1, out.size(), stdout);
  warn_when_expired(name, list);
  return 0;
}

}  // namespace sattime::tool
