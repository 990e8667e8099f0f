// The default leap-second table: the file the variables name, else the
// freshest of the files a machine usually has (the installed data tree,
// tzdata's list, an IERS file), and the record of why the table in use was
// chosen.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>

#include "civil.hpp"
#include "leap.hpp"

#ifndef SATTIME_INSTALL_DATA_DIR
#define SATTIME_INSTALL_DATA_DIR "/usr/local/share/sattime"
#endif

using namespace sattime::detail;

namespace {

// Order decides only ties: sattime_leap_load_freshest keeps the earlier of two equal expiries, and
// the first readable file when none gives an expiry.
constexpr const char* kDefaultFiles[] = {
    SATTIME_INSTALL_DATA_DIR "/common/tai-utc.dat",
    "/usr/share/zoneinfo/leap-seconds.list",
    "/var/lib/sattime/Leap_Second.dat",
};

// Why the table in use was chosen; origin 0 until a load through this file
// or sattime_leap_load(path), that is, for the classic first-need load.
std::mutex g_origin_mutex;
int g_origin = 0;
std::string* g_origin_text = nullptr;  // kept for the life of the process

// Origin and text change under one lock, so sattime_leap_origin cannot pair the origin of one load
// with the text of another.
void set_origin(int origin, const std::string& text) noexcept {
  std::lock_guard<std::mutex> lock(g_origin_mutex);
  if (g_origin_text == nullptr) g_origin_text = new (std::nothrow) std::string;
  if (g_origin_text == nullptr) return;
  g_origin = origin;
  try {
    *g_origin_text = text;
  } catch (...) {
    // The old text would describe the table just replaced, so an empty one stands beside the new
    // origin.
    g_origin_text->clear();
  }
}

// Loads path as the table in use, recording its origin, or its failure for
// sattime_leap_error.
int load_as(const char* path, int origin, const std::string& text) noexcept {
  LeapFault fault{};
  const int status = load_leap_path(path, &fault);
  // A failed load publishes nothing, so the earlier table stays in use and its recorded origin
  // must stay with it.
  if (status == SATTIME_OK) {
    set_origin(origin, text);
  } else {
    note_leap_failure(status, path, fault);
  }
  return status;
}

// sattime_leap_probe, without recording a failure: *fault says why.
int probe(const char* path, double* expiry_unix, LeapFault* fault) noexcept {
  // Set before any check, so a failed probe leaves NaN and not the caller's old value.
  if (expiry_unix != nullptr) *expiry_unix = __builtin_nan("");
  if (path == nullptr || path[0] == '\0') {
    return leap_fault(fault, SATTIME_ENOFILE, 0, path == nullptr ? "no path" : "an empty path");
  }
  auto* data = new (std::nothrow) LeapData{};
  if (data == nullptr) return leap_fault(fault, SATTIME_EREAD, 0, "no memory for its table");
  // This parses the file without publishing it, so the table in use is untouched. A file without
  // records fails here with SATTIME_EEMPTY.
  const int status = read_leap_path(path, data);
  if (status == SATTIME_OK && expiry_unix != nullptr) *expiry_unix = data->expiry_unix;
  *fault = data->fault;
  delete data;
  return status;
}

// "YYYY-MM-DD" of Unix seconds within the years the calendar core gives.
std::string date_of(double unix_secs) {
  // Written as a negated "less than" so that NaN is caught too. The bound also keeps the day
  // number well inside int64_t.
  if (!(std::fabs(unix_secs) < 1e15)) return "out of range";
  // Rounds down, not toward zero, for times before 1970: -1 s is day -1, 1969-12-31, where
  // truncation would give day 0.
  const CivilDate c = civil_from_days(static_cast<int64_t>(std::floor(unix_secs / kSecondsPerDay)));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month,
                c.day);
  return buf;
}

int load_from_root(const char* root) noexcept {
  try {
    const std::string why = std::string("the first leap-second file under QXVARROOT=") + root;
    // The search path list ends with null, which ends the loop. Its entries carry no leading '/',
    // hence the one added in the join.
    for (size_t i = 0; const char* rel = sattime_leap_search_path(i); ++i) {
      const std::string path = std::string(root) + "/" + rel;
      LeapFault fault{};
      const int status = load_leap_path(path.c_str(), &fault);
      if (status == SATTIME_OK) set_origin(SATTIME_LEAP_FROM_ROOT, why);
      if (status != SATTIME_OK && status != SATTIME_ENOFILE)
        note_leap_failure(status, path.c_str(), fault);
      // Only SATTIME_ENOFILE moves on to the next name. A file that opens but is refused ends the
      // search with its own status, so a damaged file is not silently passed over for a later one.
      if (status != SATTIME_ENOFILE) return status;
    }
    note_no_file_under_root(root);
    return SATTIME_ENOFILE;
  } catch (...) {
    note_leap_failure(SATTIME_EREAD, root, {0, "no memory for the search"});
    return SATTIME_EREAD;
  }
}

}  // namespace

namespace sattime::detail {

void note_leap_load_by_call() noexcept {
  set_origin(SATTIME_LEAP_FROM_LOAD, "loaded by sattime_leap_load");
}

// Reached from sattime_leap_load(nullptr). The first source that applies is final: if the named
// file or the root search fails, that failure is returned and the next source is not tried.
int load_default_leap_table() noexcept {
  const char* named = std::getenv("SATTIME_LEAP_FILE");
  if (named != nullptr && named[0] != '\0') {
    try {
      // load_as itself cannot throw; the try is for the std::string built from the literal in this
      // call.
      return load_as(named, SATTIME_LEAP_FROM_FILE, "named by SATTIME_LEAP_FILE");
    } catch (...) {
      note_leap_failure(SATTIME_EREAD, named, {0, "no memory for the load"});
      return SATTIME_EREAD;
    }
  }
  // Unlike the variable above, an empty QXVARROOT counts as set: the root "" gives paths such as
  // "/common/tai-utc.dat".
  if (const char* root = std::getenv("QXVARROOT")) return load_from_root(root);
  return sattime_leap_load_freshest(kDefaultFiles, sizeof kDefaultFiles / sizeof kDefaultFiles[0]);
}

}  // namespace sattime::detail

extern "C" {

SATTIME_API const char* sattime_leap_default_path(size_t i) {
  return i < sizeof kDefaultFiles / sizeof kDefaultFiles[0] ? kDefaultFiles[i] : nullptr;
}

SATTIME_API int sattime_leap_probe(const char* path, double* expiry_unix) {
  LeapFault fault{};
  const int status = probe(path, expiry_unix, &fault);
  if (status != SATTIME_OK) note_leap_failure(status, path, fault);
  return status;
}

// Works in two passes: each file is probed without being published, then the winner alone is
// loaded. The text gathered on the way records the outcome for every path and becomes the origin
// text.
SATTIME_API int sattime_leap_load_freshest(const char* const* paths, size_t n) {
  if (paths == nullptr) {
    note_leap_failure(SATTIME_ENOFILE, nullptr, {0, "no list of files"});
    return SATTIME_ENOFILE;
  }
  try {
    std::string why = "the latest expiry among: ";
    // An index of n means "none yet", for best and for failed alike.
    size_t best = n;
    double best_expiry = 0.0;
    int failure = SATTIME_ENOFILE;
    size_t failed = n;  // the path whose failure is returned
    LeapFault failed_fault{};
    const double now = static_cast<double>(std::time(nullptr));
    for (size_t i = 0; i < n; ++i) {
      if (paths[i] == nullptr) continue;
      double expiry = 0.0;
      LeapFault fault{};
      const int status = probe(paths[i], &expiry, &fault);
      // Only the opening text ends in a space, since each finished entry ends in ')'; so the first
      // path gets no comma.
      if (why.back() != ' ') why += ", ";
      why += paths[i];
      if (status == SATTIME_ENOFILE) {
        why += " (not found)";
        continue;
      }
      if (status != SATTIME_OK) {
        // The first refusal is the one reported, and it outranks files not found: missing,
        // SATTIME_EREAD, SATTIME_EHASH returns SATTIME_EREAD.
        if (failure == SATTIME_ENOFILE) {
          failure = status;
          failed = i;
          failed_fault = fault;
        }
        why += " (refused: " +
               (fault.line > 0 ? "line " + std::to_string(fault.line) + ": " : std::string()) +
               (fault.cause[0] != '\0' ? fault.cause : sattime_strerror(status)) + ")";
        continue;
      }
      // The clock only picks the wording. An expired file still competes, and wins if its expiry
      // is the latest.
      why += std::isnan(expiry)
                 ? " (no expiry)"
                 : (expiry < now ? " (expired " : " (expires ") + date_of(expiry) + ")";
      // NaN ranks below every expiry; equal expiries keep the earlier file.
      const bool better =
          best == n || (!std::isnan(expiry) && (std::isnan(best_expiry) || expiry > best_expiry));
      // With expiries NaN, 100, 200, 200 the choice moves from index 0 to 1 to 2 and stays there.
      if (better) {
        best = i;
        best_expiry = expiry;
      }
    }
    if (best == n) {
      if (failed == n) {
        leap_fault(&failed_fault, SATTIME_ENOFILE, 0, "none of the %zu files opens", n);
      }
      note_leap_failure(failure, failed < n ? paths[failed] : nullptr, failed_fault);
      return failure;
    }
    // The file is read again here, so the status returned is that of this second read.
    return load_as(paths[best], SATTIME_LEAP_FROM_FRESHEST, why);
  } catch (...) {
    note_leap_failure(SATTIME_EREAD, nullptr, {0, "no memory for the choice"});
    return SATTIME_EREAD;
  }
}

SATTIME_API int sattime_leap_origin(char* buf, size_t size) {
  // Done first so that an error return leaves an empty string in buf.
  if (buf != nullptr && size > 0) buf[0] = '\0';
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  int origin = SATTIME_LEAP_FROM_ROOT;
  try {
    std::string text;
    {
      std::lock_guard<std::mutex> lock(g_origin_mutex);
      origin = g_origin;
      if (g_origin_text != nullptr) text = *g_origin_text;
    }
    // The first-need load records no origin, so it is worked out from the same variables, in the
    // same order, as load_locked uses.
    if (origin == 0) {
      // The first-need load: the file the variable names, else the root search.
      const char* named = std::getenv("SATTIME_LEAP_FILE");
      if (named != nullptr && named[0] != '\0') {
        origin = SATTIME_LEAP_FROM_FILE;
        text = "named by SATTIME_LEAP_FILE";
      } else {
        const char* root = std::getenv("QXVARROOT");
        origin = SATTIME_LEAP_FROM_ROOT;
        text = std::string("the first leap-second file under QXVARROOT=") + (root ? root : "");
      }
    }
    if (buf != nullptr && size > 0) std::snprintf(buf, size, "%s", text.c_str());
  } catch (...) {
  }
  // Each origin is assigned before the text that may throw, so running out of memory costs only
  // the text.
  return origin;
}

}  // extern "C"
