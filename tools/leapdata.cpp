// The command's leap-second data: finding the bundled tree, reporting on the
// table in use, and writing a tai-utc.dat file from a leap-seconds.list.
#include "leapdata.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "epochs.hpp"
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

// "YYYY-MM-DD" of Unix seconds, or the seconds themselves outside the years
// 1 to 9999.
std::string date_text(double unix_secs) {
  char buf[64];
  if (!(unix_secs >= kMinUnix && unix_secs < kMaxUnix)) {
    std::snprintf(buf, sizeof buf, "%.0f Unix seconds", unix_secs);
    return buf;
  }
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  double secs = 0.0;
  unix2ymds(std::floor(unix_secs), &year, &month, &day, &secs);
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                static_cast<int>(day));
  return buf;
}

const char* format_name(int format) {
  switch (format) {
    case SATTIME_LEAP_TAIUTC:
      return "tai-utc.dat";
    case SATTIME_LEAP_LIST:
      return "leap-seconds.list";
    case SATTIME_LEAP_IERS:
      return "IERS Leap_Second.dat";
    default:
      return "unknown";
  }
}

// Where the table came from, for a message that it could not be had.
std::string table_source() {
  const char* file = std::getenv("SATTIME_LEAP_FILE");
  if (file && *file) return "from SATTIME_LEAP_FILE=" + printable(file);
  const char* root = std::getenv("QXVARROOT");
  if (root) return "under QXVARROOT=" + printable(root);
  return {};
}

bool g_quiet = false;

// Why this thread's load that returned status failed, as the library tells
// it: "line N: what is wrong" for a line at fault, else what is wrong (the
// status's own text when the library knows no more). with_file: the file is
// named first, for a load that may have read one of several.
std::string load_failure(int status, bool with_file = false) {
  const char* path = nullptr;
  int32_t line = 0;
  char cause[256];
  if (sattime_leap_error(&path, &line, cause, sizeof cause) != status)
    return sattime_strerror(status);
  std::string why = with_file && path != nullptr ? printable(path) + ": " : std::string();
  if (line > 0) why += "line " + std::to_string(line) + ": ";
  return why + cause;
}

// The command's own data tree: <exe dir>/<bindir to datadir>/sattime when
// installed, the source tree's data/ when run from the build tree; "" when
// neither holds a leap-second file.
std::string own_data_root() {
  const std::string dir = exe_dir();
  if (dir.empty()) return {};
  std::string root = dir + "/" SATTIME_DATA_FROM_BINDIR;
  if (!is_data_root(root)) {
    const std::string build_dir = real_path(SATTIME_TOOL_BUILD_DIR);
    if (build_dir.empty() || real_path(dir) != build_dir) return {};
    root = SATTIME_SOURCE_DATA_DIR;
    if (!is_data_root(root)) return {};
  }
  const std::string clean = real_path(root);
  return clean.empty() ? root : clean;
}

bool variable_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && (*v != '\0' || std::string_view(name) == "QXVARROOT");
}

// The files the default choice weighs: the command's own tree first, then
// the library's default files.
std::vector<std::string> default_candidates() {
  std::vector<std::string> files;
  if (const std::string root = own_data_root(); !root.empty()) {
    files.push_back(root + "/" + sattime_leap_search_path(0));
  }
  for (size_t i = 0; const char* path = sattime_leap_default_path(i); ++i) {
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
  }
  return files;
}

// The freshest file on this machine other than in_use that has not expired,
// with its expiry; "" when there is none.
std::string fresher_file(const char* in_use, double than, double* expiry) {
  std::string best;
  for (const std::string& path : default_candidates()) {
    double e = 0.0;
    if (in_use != nullptr && path == in_use) continue;
    if (sattime_leap_probe(path.c_str(), &e) != SATTIME_OK || !(e > than) || !(e > now())) continue;
    if (best.empty() || e > *expiry) {
      best = path;
      *expiry = e;
    }
  }
  return best;
}

// One line on what to do about a table that has expired.
std::string expiry_remedy(const struct sattime_leap_status& st) {
  double expiry = 0.0;
  const std::string fresher =
      fresher_file(st.path, std::isnan(st.expiry_unix) ? -1e300 : st.expiry_unix, &expiry);
  if (!fresher.empty()) {
    const std::string shown = printable(fresher);
    std::string remedy = "a current list is at " + shown + " (expires " + date_text(expiry) +
                         "): set SATTIME_LEAP_FILE=" + shown;
    if (fresher.ends_with(".list"))
      remedy += " or run sattime --make-leap-file " + shown + " --install";
    return remedy;
  }
  return "get a current leap-seconds.list (Debian's tzdata) and run sattime --make-leap-file LIST "
         "--install, or set SATTIME_LEAP_FILE=LIST";
}

// What makes the table in use doubtful: it has expired, its reading stopped
// before the end of the file, or a step is not one second more than the last.
// One warning line each on stderr (none when quiet); true when there was any.
bool warn_about(const struct sattime_leap_status& st) {
  const std::string path = printable(st.path ? st.path : "the leap-second file");
  bool any = false;
  if (st.records == 0) {
    std::fprintf(stderr,
                 "sattime: warning: %s holds no records: TAI-UTC is 10 s at every instant\n",
                 path.c_str());
    any = true;
  }
  if (st.expired) {
    if (!g_quiet) {
      std::fprintf(stderr,
                   "sattime: warning: the leap-second table %s expired on %s; a leap second may "
                   "have been announced since: %s\n",
                   path.c_str(), date_text(st.expiry_unix).c_str(), expiry_remedy(st).c_str());
    }
    any = true;
  }
  if (st.stopped_line != 0) {
    if (!g_quiet) {
      std::fprintf(stderr,
                   "sattime: warning: reading %s stopped at line %d, before its end: the steps "
                   "after it are not in the table\n",
                   path.c_str(), static_cast<int>(st.stopped_line));
    }
    any = true;
  }
  if (st.irregular_step != 0) {
    if (!g_quiet) {
      std::fprintf(stderr,
                   "sattime: warning: %s: TAI-UTC step %d is not one second more than the one "
                   "before\n",
                   path.c_str(), static_cast<int>(st.irregular_step));
    }
    any = true;
  }
  return any;
}

// The status of the table in use and whether it was doubtful, taken once
// per run after the first successful load.
struct TableCheck {
  int status = 1;  // 1 not taken, else the library's status
  struct sattime_leap_status st {};
  bool doubtful = false;
};
TableCheck g_check;
bool g_table_chosen = false;  // --leap-file gave the table

// A leap-seconds.list is about 5 KB; a larger file (/dev/zero, say) is
// refused before it fills the memory.
constexpr size_t kMaxListBytes = size_t{1} << 20;

enum class FileRead { kOk, kError, kTooLarge, kNotRegular };

// The whole of a file up to kMaxListBytes; kError with errno set when it
// cannot be read. --make-leap-file reads the list first for these two
// answers (the system's reason, the size bound); the library reads it again.
FileRead read_file(const char* path, std::string* text) {
  // Opened without waiting for a FIFO's writer, then refused unless it is a
  // regular file, as the library's loader does.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileRead::kError;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FileRead::kNotRegular;
  }
  char buf[1 << 16];
  FileRead result = FileRead::kOk;
  while (text->size() <= kMaxListBytes) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = FileRead::kError;
    if (n <= 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  if (result == FileRead::kOk && text->size() > kMaxListBytes) result = FileRead::kTooLarge;
  const int err = errno;
  close(fd);
  errno = err;
  return result;
}

// The first line of a made file: where it came from, and the list's expiry.
// The library takes the last "expires YYYY-MM-DD" in it as the expiry, so
// the list's own comes last and one inside the name is defused.
std::string leap_file_header(std::string name, double expiry_unix) {
  constexpr std::string_view kKey = "expires ";
  for (size_t at = 0; (at = name.find(kKey, at)) != std::string::npos; at += kKey.size())
    name[at + kKey.size() - 1] = '_';
  std::string header = "sattime --make-leap-file from " + name;
  if (!std::isnan(expiry_unix)) header += ", expires " + date_text(expiry_unix);
  return header + '\n';
}

// The tai-utc.dat record of one step, as the published file writes it:
// " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n".
std::string leap_record(double unix_secs, int32_t tai_utc) {
  static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  double secs = 0.0;
  unix2ymds(unix_secs, &year, &month, &day, &secs);
  const double jd = unix_secs / static_cast<double>(kSecondsPerDay) + kJulianDateAt1970;
  char record[160];
  std::snprintf(record, sizeof record,
                " %4d %3s %2d =JD %9.1f  TAI-UTC=%6.1f       S + (MJD - 41317.) X 0.0      S\n",
                static_cast<int>(year), kMonths[(month - 1) % 12], static_cast<int>(day), jd,
                static_cast<double>(tai_utc));
  return record;
}

// The status of the list at path, loaded as the table in use; false, after
// its message, unless the library reads it as a leap-seconds.list whose "#h"
// hash is present and matches its data (a made tai-utc.dat has no hash of
// its own, so the list's is checked here) and whose every step is one second
// more than the last, at a midnight.
// list_shaped: the file starts with '#', as the library tells a list.
bool list_loads(const char* path, const std::string& name, bool list_shaped,
                struct sattime_leap_status* st) {
  const int status = sattime_leap_load(path);
  if (status == SATTIME_OK && sattime_leap_status(st) == SATTIME_OK &&
      st->format == SATTIME_LEAP_LIST) {
    if (st->irregular_step == 0) return true;
    std::fprintf(stderr,
                 "sattime: %s: TAI-UTC step %d is not one second more than the last, at a "
                 "midnight: refused\n",
                 name.c_str(), static_cast<int>(st->irregular_step));
    return false;
  }
  if (status == SATTIME_EHASH) {
    std::fprintf(stderr, "sattime: %s: %s: refused\n", name.c_str(), load_failure(status).c_str());
  } else if (status == SATTIME_OK || (status == SATTIME_EEMPTY && !list_shaped)) {
    // No '#' line first: read by the tai-utc.dat rules, it has no record.
    std::fprintf(stderr,
                 "sattime: %s: the library reads it as %s, not as a leap-seconds.list (which "
                 "starts with a '#' line)\n",
                 name.c_str(), status == SATTIME_OK ? format_name(st->format) : "tai-utc.dat");
  } else {
    std::fprintf(stderr, "sattime: %s: %s\n", name.c_str(), load_failure(status).c_str());
  }
  return false;
}

void warn_when_expired(const std::string& name, double expiry_unix) {
  if (g_quiet || std::isnan(expiry_unix) || expiry_unix > now()) return;
  std::fprintf(stderr,
               "sattime: warning: %s expired on %s; a leap second may have been announced "
               "since: get a current list\n",
               name.c_str(), date_text(expiry_unix).c_str());
}

}  // namespace

void set_quiet_leap_warnings(bool quiet) {
  const char* v = std::getenv("SATTIME_QUIET");
  g_quiet = quiet || (v != nullptr && *v != '\0' && std::string_view(v) != "0");
}

namespace {

// Why a path the library reports as not found does not load: missing, not a
// regular file (told by its type, without opening it, so a FIFO never
// blocks), or a regular file that cannot be opened for reading.
std::string why_not_found(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) {
    if (errno == ENOENT) return sattime_strerror(SATTIME_ENOFILE);
    return std::string("cannot be reached: ") + std::strerror(errno);
  }
  const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISREG(st.st_mode)  ? nullptr
                                            : "a special file";
  if (kind != nullptr) return std::string("is ") + kind + ", not a regular file";
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  close(fd);
  return sattime_strerror(SATTIME_ENOFILE);
}

}  // namespace

bool select_leap_file(const char* path) {
  const int status = sattime_leap_load(path);
  if (status == SATTIME_OK) {
    g_table_chosen = true;
    return true;
  }
  const std::string why = status == SATTIME_ENOFILE ? why_not_found(path) : load_failure(status);
  std::fprintf(stderr, "sattime: cannot use leap-second file %s: %s\n", printable(path).c_str(),
               why.c_str());
  return false;
}

namespace {

// The table's load, tried once: 1 not tried, else the library's status.
int g_load_status = 1;
std::string g_default_failure;  // why the default choice found no table

int ensure_table() {
  if (g_load_status != 1) return g_load_status;
  if (!g_table_chosen && !variable_set("SATTIME_LEAP_FILE") && !variable_set("QXVARROOT")) {
    const std::vector<std::string> files = default_candidates();
    std::vector<const char*> paths;
    for (const std::string& f : files) paths.push_back(f.c_str());
    const int status = sattime_leap_load_freshest(paths.data(), paths.size());
    if (status != SATTIME_OK) {
      g_default_failure = "none of";
      for (const std::string& f : files) {
        g_default_failure += ' ';
        g_default_failure += printable(f);
      }
      g_default_failure += " loads (" +
                           (status == SATTIME_ENOFILE ? std::string(sattime_strerror(status))
                                                      : load_failure(status, true)) +
                           ")";
      return g_load_status = status;
    }
  }
  return g_load_status = init_leapsecond_arrays_r();
}

}  // namespace

bool load_leap_table_if_there() { return ensure_table() == SATTIME_OK; }

bool load_leap_table() {
  // Its messages are printed once, however many times asked.
  static bool reported = false;
  const int status = ensure_table();
  if (reported) return status == SATTIME_OK;
  reported = true;
  if (status != SATTIME_OK) {
    const std::string source = table_source();
    if (!source.empty()) {
      // The root search may have read any of its files: the message names it.
      const bool searched = !variable_set("SATTIME_LEAP_FILE");
      const std::string why = status == SATTIME_ENOFILE || status == SATTIME_ENOROOT
                                  ? sattime_strerror(status)
                                  : load_failure(status, searched);
      std::fprintf(stderr, "sattime: no leap-second table %s: %s\n", source.c_str(), why.c_str());
    } else {
      std::fprintf(stderr,
                   "sattime: no leap-second table: SATTIME_LEAP_FILE and QXVARROOT are not set "
                   "and %s\n",
                   g_default_failure.c_str());
    }
    return false;
  }
  g_check.status = sattime_leap_status(&g_check.st);
  if (g_check.status == SATTIME_OK) g_check.doubtful = warn_about(g_check.st);
  // An empty table is no error for the library, but every TAI value would
  // then silently miss the leap seconds a user expects.
  const char* path = nullptr;
  int32_t count = 0;
  if (sattime_leapsecond_info(&path, &count, nullptr) == SATTIME_OK && count == 0) {
    if (!g_quiet) {
      std::fprintf(stderr,
                   "sattime: warning: %s holds no leap second after 1992; TAI values "
                   "count none\n",
                   printable(path ? path : "the leap-second file").c_str());
    }
  }
  return true;
}

int print_leap_info() {
  if (!load_leap_table()) return 1;
  const char* path = nullptr;
  int32_t count = 0;
  if (sattime_leapsecond_info(&path, &count, nullptr) != SATTIME_OK || !path) return 1;
  if (g_check.status != SATTIME_OK) {
    std::fprintf(stderr, "sattime: no status of the leap-second table: %s\n",
                 sattime_strerror(g_check.status));
    return 1;
  }
  const struct sattime_leap_status& st = g_check.st;
  const double t = now();
  // Before a step dated in the future, the value in force is the one the
  // classic count gives.
  const int tai_utc_now =
      t >= st.last_step_unix
          ? static_cast<int>(st.tai_utc)
          : static_cast<int>(kTaiMinusUtcAt1993 + leapseconds_since_1993_unix(t));
  std::printf("file     %s\n", path);
  std::printf("format   %s\n", format_name(st.format));
  std::printf("steps    %d TAI-UTC steps from 1972-01-01 on, %d leap seconds after 1992\n",
              static_cast<int>(st.steps), static_cast<int>(count));
  std::printf("tai-utc  %d s now\n", tai_utc_now);
  std::printf("last     %s (TAI-UTC %d s from then on)\n", date_text(st.last_step_unix).c_str(),
              static_cast<int>(st.tai_utc));
  if (std::isnan(st.expiry_unix)) {
    std::printf("expires  not given in the file\n");
  } else {
    std::printf("expires  %s (%s)\n", date_text(st.expiry_unix).c_str(),
                st.expired ? "expired" : "not expired");
  }
  if (st.stopped_line != 0) {
    std::printf("stopped  at line %d: the rest of the file is not read\n",
                static_cast<int>(st.stopped_line));
  }
  if (st.irregular_step != 0) {
    std::printf("odd      step %d is not one second more than the one before\n",
                static_cast<int>(st.irregular_step));
  }
  char origin[2048];
  if (g_table_chosen) {
    std::printf("chosen   given by --leap-file\n");
  } else if (sattime_leap_origin(origin, sizeof origin) > 0) {
    std::printf("chosen   %s\n", origin);
  }
  return g_check.doubtful ? 1 : 0;
}

namespace {

// Where --install writes: the data tree in use's common/tai-utc.dat, "" and
// a message when there is none.
std::string install_target() {
  if (variable_set("SATTIME_LEAP_FILE")) {
    std::fprintf(stderr,
                 "sattime: --install: SATTIME_LEAP_FILE names the table in use; write that file "
                 "with --output \"$SATTIME_LEAP_FILE\"\n");
    return {};
  }
  const char* qx = std::getenv("QXVARROOT");
  const std::string root = qx != nullptr ? std::string(qx) : own_data_root();
  if (root.empty()) {
    std::fprintf(stderr,
                 "sattime: --install: no data tree (QXVARROOT is not set and none is "
                 "installed beside the command): use --output PATH\n");
    return {};
  }
  return root + "/" + sattime_leap_search_path(0);
}

// Writes text into path by a rename from a file beside it. path must be a
// regular file (a symbolic link to one is followed) or not exist, and must
// not hold a table that expires after expiry_unix.
bool write_in_place(std::string path, const std::string& text, double expiry_unix) {
  const std::string shown = printable(path);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::string target = real_path(path);
    if (target.empty()) {
      std::fprintf(stderr, "sattime: %s: a link to nothing: refused\n", shown.c_str());
      return false;
    }
    path = target;
  }
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "sattime: %s is not a regular file: refused\n", shown.c_str());
      return false;
    }
    double old_expiry = 0.0;
    if (sattime_leap_probe(path.c_str(), &old_expiry) == SATTIME_OK && !std::isnan(old_expiry) &&
        (std::isnan(expiry_unix) || old_expiry > expiry_unix)) {
      std::fprintf(stderr, "sattime: %s expires on %s, after the list (%s): refused\n",
                   shown.c_str(), date_text(old_expiry).c_str(),
                   std::isnan(expiry_unix) ? "no expiry" : date_text(expiry_unix).c_str());
      return false;
    }
  } else if (errno != ENOENT) {
    std::fprintf(stderr, "sattime: %s: %s\n", shown.c_str(), std::strerror(errno));
    return false;
  }
  const size_t slash = path.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                     ".tai-utc.dat.XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "sattime: cannot write beside %s: %s\n", shown.c_str(),
                 std::strerror(errno));
    return false;
  }
  bool ok = fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  const int err = errno;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::fprintf(stderr, "sattime: cannot write %s: %s\n", shown.c_str(),
               std::strerror(ok ? errno : err));
  unlink(temp.c_str());
  return false;
}

}  // namespace

int make_leap_file(const char* list_path, const std::string& output, bool install) {
  const std::string name = printable(list_path);
  const std::string target = install ? install_target() : output;
  if (install && target.empty()) return 1;
  std::string text;
  switch (read_file(list_path, &text)) {
    case FileRead::kOk:
      break;
    case FileRead::kError:
      std::fprintf(stderr, "sattime: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
      return 1;
    case FileRead::kTooLarge:
      std::fprintf(stderr, "sattime: %s is larger than %zu KiB: not a leap-seconds.list\n",
                   name.c_str(), kMaxListBytes >> 10);
      return 1;
    case FileRead::kNotRegular:
      std::fprintf(stderr, "sattime: %s is not a regular file: not a leap-seconds.list\n",
                   name.c_str());
      return 1;
  }
  struct sattime_leap_status st {};
  if (!list_loads(list_path, name, text.starts_with('#'), &st)) return 1;
  std::string out = leap_file_header(name, st.expiry_unix);
  double unix_secs = 0.0;
  int32_t tai_utc = 0;
  for (size_t i = 0; sattime_leap_step(i, &unix_secs, &tai_utc) == SATTIME_OK; ++i)
    out += leap_record(unix_secs, tai_utc);
  if (target.empty()) {
    std::fwrite(out.data(), 1, out.size(), stdout);
  } else {
    if (!write_in_place(target, out, st.expiry_unix)) return 1;
    std::fprintf(stderr, "sattime: wrote %s\n", printable(target).c_str());
  }
  warn_when_expired(name, st.expiry_unix);
  return 0;
}

}  // namespace sattime::tool
