// The leap-second table in use: which file is read (sattime_leap_load, else
// $SATTIME_LEAP_FILE, else the first leap-second file under $QXVARROOT),
// its format told from its content, the TAI-UTC steps gathered from it, and
// the snapshot published for lock-free lookups and replaced whole by a
// reload.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <new>

#include "civil.hpp"
#include "leap.hpp"
#include "stop.hpp"
#include "utc.hpp"

using namespace sattime::detail;

namespace {

// ---- TAI-UTC steps ----------------------------------------------------------

void mark_irregular(LeapData* data, int32_t index) noexcept {
  if (data->irregular_step == 0) data->irregular_step = index;
}

void push_step(UtcSteps* steps, int64_t day, int32_t tai_utc) noexcept {
  steps->day[steps->count] = day;
  steps->tai_utc[steps->count] = tai_utc;
  ++steps->count;
}

// ---- Format detection ---------------------------------------------------------

bool starts_with(TextLine s, const char* prefix) noexcept {
  const size_t n = std::strlen(prefix);
  return static_cast<size_t>(s.end - s.begin) >= n && std::memcmp(s.begin, prefix, n) == 0;
}

bool contains(TextLine s, const char* text) noexcept {
  const size_t n = std::strlen(text);
  for (const char* p = s.begin; p + n <= s.end; ++p) {
    if (std::memcmp(p, text, n) == 0) return true;
  }
  return false;
}

// Blank-separated words before any '#': how many, and whether all are
// numbers of digits with at most one point.
int numeric_words(TextLine s, bool* all_numeric) noexcept {
  int words = 0;
  *all_numeric = true;
  for (;;) {
    skip_blanks(&s);
    if (s.begin == s.end || *s.begin == '#') return words;
    int points = 0, digits = 0;
    for (; s.begin < s.end && !is_blank_char(*s.begin); ++s.begin) {
      if (*s.begin == '.') {
        ++points;
      } else if (*s.begin >= '0' && *s.begin <= '9') {
        ++digits;
      } else {
        *all_numeric = false;
      }
    }
    if (points > 1 || digits == 0) *all_numeric = false;
    ++words;
  }
}

// ---- Reading a file ---------------------------------------------------------

// The real files are about 10 KB; no leap-second file comes near this.
constexpr size_t kMaxLeapFileBytes = size_t{1} << 20;

// The system's text for errno value err.
const char* error_text(int err) noexcept {
  const char* text = strerrordesc_np(err);
  return text != nullptr ? text : "unknown error";
}

// Reads the regular file at path whole into a heap block the caller frees.
// SATTIME_ENOFILE when it does not open or is not a regular file (a FIFO is
// opened without waiting for a writer, then refused; a directory or device
// likewise), SATTIME_EREAD on a read error, when the block cannot be had, or
// past kMaxLeapFileBytes (told by its size, or, for a file that grows while
// read, by reading one byte past it and no further); *fault says which.
int read_leap_file(const char* path, char** out, size_t* size, LeapFault* fault) noexcept {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A missing file is what SATTIME_ENOFILE says; other reasons are named.
    if (errno == ENOENT) return plain_fault(fault, SATTIME_ENOFILE);
    return leap_fault(fault, SATTIME_ENOFILE, 0, "cannot be opened: %s", error_text(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return leap_fault(fault, SATTIME_ENOFILE, 0, "not a regular file");
  }
  constexpr const char* kTooLarge = "larger than 1 MiB, which no leap-second file comes near";
  static_assert(kMaxLeapFileBytes == 1024 * 1024, "the message names the limit");
  if (st.st_size > static_cast<off_t>(kMaxLeapFileBytes)) {
    close(fd);
    return leap_fault(fault, SATTIME_EREAD, 0, "%s", kTooLarge);
  }
  size_t capacity = 16384, used = 0;
  char* data = static_cast<char*>(std::malloc(capacity));
  int status = data != nullptr ? SATTIME_OK : SATTIME_EREAD;
  const char* why = "no memory for its bytes";
  int read_error = 0;
  while (status == SATTIME_OK) {
    if (used == capacity) {
      if (capacity > kMaxLeapFileBytes) {
        status = SATTIME_EREAD;
        why = kTooLarge;
        break;
      }
      const size_t grown_size =
          capacity * 2 > kMaxLeapFileBytes ? kMaxLeapFileBytes + 1 : capacity * 2;
      char* grown = static_cast<char*>(std::realloc(data, grown_size));
      if (grown == nullptr) {
        status = SATTIME_EREAD;
        break;
      }
      data = grown;
      capacity = grown_size;
    }
    const ssize_t n = read(fd, data + used, capacity - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = SATTIME_EREAD;
      read_error = errno;
    }
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  if (status == SATTIME_OK && used > kMaxLeapFileBytes) {
    status = SATTIME_EREAD;
    why = kTooLarge;
  }
  if (status != SATTIME_OK) {
    std::free(data);
    if (read_error != 0)
      return leap_fault(fault, status, 0, "read error: %s", error_text(read_error));
    return leap_fault(fault, status, 0, "%s", why);
  }
  *out = data;
  *size = used;
  return SATTIME_OK;
}

// ---- The published snapshot ---------------------------------------------------

constexpr const char* kLeapFiles[] = {
    "/common/tai-utc.dat",
    "/korvan/IETTime.dat",
    "/pelta/leapsec.dat",
};

// Written under g_load_mutex; readers take snapshots lock-free through
// published_snapshot (leap.hpp). The pointers use the compiler's atomic
// built-ins, which leave no std:: helper in the library's exports.
std::mutex g_load_mutex;

// ---- Reclamation: one hazard slot per thread ----------------------------------
//
// Each reading thread owns a slot holding the snapshot it last took. A reload
// publishes the new snapshot, puts the old one on the retired list and frees
// every retired snapshot that no slot holds. A reader sets its slot and then
// sees the published pointer unchanged (both sequentially consistent), so a
// reload that replaced it after that sees the slot when it scans. Slots are
// never freed: a thread that ends gives its slot back for the next thread.

struct ReaderSlot {
  const LeapSnapshot* hazard;  // atomic
  int in_use;                  // atomic: 1 while a thread owns the slot
  ReaderSlot* next;            // fixed once the slot is on the list
};
ReaderSlot* g_slots = nullptr;  // atomic head, slots only ever pushed
// Threads that hold snapshots without a slot (no memory for one): while
// any do, nothing is freed.
int g_slotless = 0;                 // atomic
int64_t g_live = 0;                 // atomic: snapshots allocated, not freed
LeapSnapshot* g_retired = nullptr;  // under g_load_mutex

__thread ReaderSlot* t_slot = nullptr;
__thread bool t_slotless = false;
__thread bool t_ended = false;

// Gives this thread's slot back when the thread ends.
struct SlotRelease {
  ~SlotRelease() {
    if (t_slot != nullptr) {
      __atomic_store_n(&t_slot->hazard, nullptr, __ATOMIC_SEQ_CST);
      __atomic_store_n(&t_slot->in_use, 0, __ATOMIC_RELEASE);
    }
    if (t_slotless) __atomic_fetch_sub(&g_slotless, 1, __ATOMIC_SEQ_CST);
    t_slot = nullptr;
    t_slotless = false;
    t_held_snapshot = nullptr;
    t_ended = true;
  }
};

// A free slot taken over, or a new one pushed on the list; null without
// memory for one.
ReaderSlot* claim_slot() noexcept {
  for (ReaderSlot* s = __atomic_load_n(&g_slots, __ATOMIC_ACQUIRE); s != nullptr; s = s->next) {
    int free_slot = 0;
    if (__atomic_load_n(&s->in_use, __ATOMIC_RELAXED) == 0 &&
        __atomic_compare_exchange_n(&s->in_use, &free_slot, 1, false, __ATOMIC_ACQUIRE,
                                    __ATOMIC_RELAXED)) {
      return s;
    }
  }
  auto* s = static_cast<ReaderSlot*>(std::malloc(sizeof(ReaderSlot)));
  if (s == nullptr) return nullptr;
  s->hazard = nullptr;
  s->in_use = 1;
  s->next = __atomic_load_n(&g_slots, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(&g_slots, &s->next, s, true, __ATOMIC_RELEASE,
                                      __ATOMIC_RELAXED)) {
  }
  return s;
}

// This thread's slot, claimed at its first lookup; null for a thread
// without one (counted in g_slotless).
ReaderSlot* this_thread_slot() noexcept {
  if (t_slot != nullptr || t_slotless) return t_slot;
  t_slot = claim_slot();
  if (t_slot == nullptr) {
    t_slotless = true;
    __atomic_fetch_add(&g_slotless, 1, __ATOMIC_SEQ_CST);
  }
  // A thread whose own ending has begun keeps its slot: nothing would give
  // it back twice.
  if (!t_ended) {
    thread_local SlotRelease release;
    (void)release;
  }
  return t_slot;
}

bool held_by_a_reader(const LeapSnapshot* snapshot) noexcept {
  for (ReaderSlot* s = __atomic_load_n(&g_slots, __ATOMIC_ACQUIRE); s != nullptr; s = s->next) {
    if (__atomic_load_n(&s->hazard, __ATOMIC_SEQ_CST) == snapshot) return true;
  }
  return false;
}

void free_snapshot(LeapSnapshot* snapshot) noexcept {
  delete snapshot;
  __atomic_fetch_sub(&g_live, 1, __ATOMIC_RELAXED);
}

// Frees the retired snapshots no slot holds; the caller holds g_load_mutex.
void reclaim_locked() noexcept {
  if (__atomic_load_n(&g_slotless, __ATOMIC_SEQ_CST) != 0) return;
  LeapSnapshot** link = &g_retired;
  while (LeapSnapshot* r = *link) {
    if (held_by_a_reader(r)) {
      link = &r->next_retired;
    } else {
      *link = r->next_retired;
      free_snapshot(r);
    }
  }
}

// Paths as given to the loads, each kept once for the life of the process
// (the status gives them out as such); under g_load_mutex.
struct KeptPath {
  KeptPath* next;
  char text[1];  // zero-terminated, allocated to its length
};
KeptPath* g_paths = nullptr;

const char* keep_path(const char* path) noexcept {
  for (const KeptPath* p = g_paths; p != nullptr; p = p->next) {
    if (std::strcmp(p->text, path) == 0) return p->text;
  }
  const size_t size = std::strlen(path) + 1;
  auto* kept = static_cast<KeptPath*>(std::malloc(offsetof(KeptPath, text) + size));
  if (kept == nullptr) return nullptr;
  std::memcpy(kept->text, path, size);
  kept->next = g_paths;
  g_paths = kept;
  return kept->text;
}

const LeapSnapshot* current() noexcept { return published_snapshot(); }

// ---- This thread's last failed load, for sattime_leap_error -----------------

// On the heap, so that a thread that never fails a load spends only a
// pointer of thread-local storage on it; freed when the thread ends.
struct ThreadLoadError {
  int status;
  int32_t line;
  char cause[kLeapCauseBytes];
  char* path;  // a copy, or null
};
__thread ThreadLoadError* t_error = nullptr;
__thread bool t_error_ended = false;

struct ThreadLoadErrorRelease {
  ~ThreadLoadErrorRelease() {
    if (t_error != nullptr) std::free(t_error->path);
    std::free(t_error);
    t_error = nullptr;
    t_error_ended = true;
  }
};

// Why a load failed, for the classic functions' messages.
struct LoadFailure {
  const char* root = nullptr;  // QXVARROOT, when the search used it
  bool named = false;          // the path came from SATTIME_LEAP_FILE
  // The file being read. A path of PATH_MAX bytes or more cannot be opened
  // on this host (the kernel answers ENAMETOOLONG), so this holds every path
  // that can be tried.
  char path[PATH_MAX];
};

void build_keys(const LeapTable& table, LeapKeys* keys) noexcept {
  constexpr double kInf = __builtin_inf();
  double unix_max = -kInf, tai93_max = -kInf;
  for (int32_t i = 0; i < kLeapSlots; ++i) {
    if (i < table.count) {
      if (table.unix_secs[i] > unix_max) unix_max = table.unix_secs[i];
      if (table.tai93[i] > tai93_max) tai93_max = table.tai93[i];
      keys->unix_secs[i] = unix_max;
      keys->tai93[i] = tai93_max;
    } else {
      keys->unix_secs[i] = kInf;
      keys->tai93[i] = kInf;
    }
  }
  keys->count = table.count;
}

// Publishes snapshot, retiring the one it replaces; the caller holds
// g_load_mutex.
void publish_locked(LeapSnapshot* snapshot) noexcept {
  auto* old =
      const_cast<LeapSnapshot*>(__atomic_exchange_n(&g_published, snapshot, __ATOMIC_SEQ_CST));
  if (old != nullptr) {
    old->next_retired = g_retired;
    g_retired = old;
  }
  reclaim_locked();
}

// Reads the file at path and publishes its table; the caller holds
// g_load_mutex. On failure nothing is published; a file with no record
// fails only when need_records (the classic search reads it as a table of
// TAI-UTC 10 s, and the status tells).
// The table of a file's bytes, published as the file at path; as
// load_file_locked.
// *fault says why it failed.
int load_bytes_locked(const char* bytes, size_t size, const char* path, bool need_records,
                      LeapFault* fault) noexcept {
  auto* snapshot = new (std::nothrow) LeapSnapshot{};
  const char* kept_path = keep_path(path);
  if (snapshot == nullptr || kept_path == nullptr) {
    delete snapshot;
    return leap_fault(fault, SATTIME_EREAD, 0, "no memory for its table");
  }
  int status = read_leap_data(bytes, size, &snapshot->data);
  *fault = snapshot->data.fault;
  if (status == SATTIME_OK && need_records && snapshot->data.records == 0) {
    status = plain_fault(fault, SATTIME_EEMPTY);
  }
  if (status != SATTIME_OK) {
    delete snapshot;
    return status;
  }
  __atomic_fetch_add(&g_live, 1, __ATOMIC_RELAXED);
  build_keys(snapshot->data.table, &snapshot->keys);
  index_utc_steps(&snapshot->data.steps);
  snapshot->path = kept_path;
  publish_locked(snapshot);
  return SATTIME_OK;
}

int load_file_locked(const char* path, bool need_records, LeapFault* fault) noexcept {
  char* bytes = nullptr;
  size_t size = 0;
  const int status = read_leap_file(path, &bytes, &size, fault);
  if (status != SATTIME_OK) return status;
  const int loaded = load_bytes_locked(bytes, size, path, need_records, fault);
  std::free(bytes);
  return loaded;
}

void copy_path(char (&to)[PATH_MAX], const char* from) noexcept {
  std::snprintf(to, sizeof to, "%s", from);
}

// The first load; the caller holds g_load_mutex. A failure is recorded for
// sattime_leap_error.
int load_locked(LoadFailure* failure) noexcept {
  LeapFault fault{};
  const char* named = std::getenv("SATTIME_LEAP_FILE");
  if (named != nullptr && named[0] != '\0') {
    failure->named = true;
    copy_path(failure->path, named);
    const int status = load_file_locked(named, false, &fault);
    if (status != SATTIME_OK) note_leap_failure(status, named, fault);
    return status;
  }
  const char* root = std::getenv("QXVARROOT");
  if (root == nullptr) {
    note_leap_failure(SATTIME_ENOROOT, nullptr,
                      {0, "neither SATTIME_LEAP_FILE nor QXVARROOT is set"});
    return SATTIME_ENOROOT;
  }
  failure->root = root;
  const size_t root_len = std::strlen(root);
  for (const char* suffix : kLeapFiles) {
    const size_t suffix_len = std::strlen(suffix);
    if (root_len >= sizeof failure->path - suffix_len) continue;
    std::memcpy(failure->path, root, root_len);
    std::memcpy(failure->path + root_len, suffix, suffix_len + 1);
    const int status = load_file_locked(failure->path, false, &fault);
    if (status == SATTIME_OK) return status;
    if (status != SATTIME_ENOFILE) {
      note_leap_failure(status, failure->path, fault);
      return status;
    }
  }
  note_no_file_under_root(root);
  return SATTIME_ENOFILE;
}

// The snapshot in use, loading the first one if there is none yet.
int loaded(const LeapSnapshot** out, LoadFailure* failure) noexcept {
  const LeapSnapshot* snapshot = current();
  if (snapshot == nullptr) {
    std::lock_guard<std::mutex> lock(g_load_mutex);
    snapshot = current();
    if (snapshot == nullptr) {
      const int status = load_locked(failure);
      if (status != SATTIME_OK) return status;
      snapshot = current();
    }
  }
  *out = snapshot;
  return SATTIME_OK;
}

// Keys for a caller that asks before any table is in use: no entries.
constexpr LeapKeys kNoKeys = [] {
  LeapKeys keys{};
  for (int32_t i = 0; i < kLeapSlots; ++i) keys.unix_secs[i] = keys.tai93[i] = __builtin_inf();
  return keys;
}();

}  // namespace

namespace sattime::detail {

void begin_leap_data(LeapData* data, int format) noexcept {
  *data = LeapData{};
  data->format = format;
  data->expiry_unix = __builtin_nan("");
}

void add_utc_step(LeapData* data, double day, double tai_utc) noexcept {
  ++data->records;
  if (day < kDay1972) return;  // NaN goes on, to be marked
  UtcSteps* steps = &data->steps;
  const bool whole_day = day == std::floor(day) && day < 1e9;
  if (steps->count == 0 && !(whole_day && day == kDay1972)) {
    push_step(steps, kDay1972, kTaiUtc1972);
    data->first_supplied = true;
  }
  if (!whole_day ||
      (steps->count > 0 && day <= static_cast<double>(steps->day[steps->count - 1])) ||
      steps->count == kUtcSlots) {
    mark_irregular(data, steps->count + 1);
    return;
  }
  const bool whole_value = tai_utc == std::floor(tai_utc) && std::fabs(tai_utc) < 1e6;
  const int32_t want = steps->count == 0 ? kTaiUtc1972 : steps->tai_utc[steps->count - 1] + 1;
  const int32_t value = whole_value ? static_cast<int32_t>(tai_utc) : want;
  if (steps->count > 0 && value != want && value != want - 2) {
    mark_irregular(data, steps->count + 1);
    // A file that lists no step before this one lacks the history before
    // it (a table of the leap seconds after 1992): the supplied start is
    // one second less, so that this step inserts one.
    if (!(steps->count == 1 && data->first_supplied && whole_value)) return;
    steps->tai_utc[0] = value - 1;
  }
  push_step(steps, static_cast<int64_t>(day), value);
  if (!whole_value || value != want) mark_irregular(data, steps->count);
}

void end_leap_data(LeapData* data) noexcept {
  if (data->steps.count == 0) push_step(&data->steps, kDay1972, kTaiUtc1972);
}

// A leap-seconds.list starts with '#' and holds a "#@", "#$" or "#h" line or
// a first data line of two numbers; an IERS file starts with '#' and has a
// first data line of five numbers, or a "File expires on" comment and no
// data. Anything else is read by the classic tai-utc.dat rules, whose first
// line is skipped whatever it holds.
int detect_leap_format(const char* data, size_t size) noexcept {
  if (size == 0 || data[0] != '#') return SATTIME_LEAP_TAIUTC;
  bool iers_comment = false;
  const char* pos = data;
  TextLine line{};
  while (next_line(pos, data + size, &line)) {
    if (starts_with(line, "#@") || starts_with(line, "#$") || starts_with(line, "#h")) {
      return SATTIME_LEAP_LIST;
    }
    TextLine s = line;
    skip_blanks(&s);
    if (s.begin == s.end) continue;
    if (*s.begin == '#') {
      iers_comment = iers_comment || contains(s, "File expires on");
      continue;
    }
    bool numeric = false;
    const int words = numeric_words(s, &numeric);
    if (numeric && words == 2) return SATTIME_LEAP_LIST;
    if (numeric && words == 5) return SATTIME_LEAP_IERS;
    return SATTIME_LEAP_TAIUTC;
  }
  return iers_comment ? SATTIME_LEAP_IERS : SATTIME_LEAP_TAIUTC;
}

int read_leap_data(const char* data, size_t size, LeapData* out) noexcept {
  switch (detect_leap_format(data, size)) {
    case SATTIME_LEAP_LIST:
      return read_leap_list(data, size, out);
    case SATTIME_LEAP_IERS:
      return read_iers_leap(data, size, out);
    default:
      return read_tai_utc(data, size, out);
  }
}

int read_leap_path(const char* path, LeapData* out) noexcept {
  char* bytes = nullptr;
  size_t size = 0;
  int status = read_leap_file(path, &bytes, &size, &out->fault);
  if (status != SATTIME_OK) return status;
  status = read_leap_data(bytes, size, out);
  std::free(bytes);
  if (status == SATTIME_OK && out->records == 0) {
    status = plain_fault(&out->fault, SATTIME_EEMPTY);
  }
  return status;
}

int leap_fault(LeapFault* fault, int status, int32_t line, const char* format, ...) noexcept {
  fault->line = line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(fault->cause, sizeof fault->cause, format, args);
  va_end(args);
  return status;
}

void note_leap_failure(int status, const char* path, const LeapFault& fault) noexcept {
  if (t_error_ended) return;
  if (t_error == nullptr) {
    t_error = static_cast<ThreadLoadError*>(std::calloc(1, sizeof(ThreadLoadError)));
    if (t_error == nullptr) return;
    thread_local ThreadLoadErrorRelease release;
    (void)release;
  }
  ThreadLoadError* e = t_error;
  e->status = status;
  e->line = fault.line;
  std::snprintf(e->cause, sizeof e->cause, "%s",
                fault.cause[0] != '\0' ? fault.cause : sattime_strerror(status));
  std::free(e->path);
  e->path = nullptr;
  if (path != nullptr) {
    const size_t size = std::strlen(path) + 1;
    e->path = static_cast<char*>(std::malloc(size));
    if (e->path != nullptr) std::memcpy(e->path, path, size);
  }
}

void note_no_file_under_root(const char* root) noexcept {
  static_assert(std::size(kLeapFiles) == 3, "the text names each file the search tries");
  LeapFault fault{};
  // Each entry of kLeapFiles starts with the '/' that joins it to the root.
  leap_fault(&fault, SATTIME_ENOFILE, 0, "none of %s, %s, %s under it opens", kLeapFiles[0] + 1,
             kLeapFiles[1] + 1, kLeapFiles[2] + 1);
  note_leap_failure(SATTIME_ENOFILE, root, fault);
}

int load_leap_path(const char* path, LeapFault* fault) noexcept {
  std::lock_guard<std::mutex> lock(g_load_mutex);
  return load_file_locked(path, true, fault);
}

int load_leap_table() noexcept {
  const LeapSnapshot* snapshot = nullptr;
  LoadFailure failure;
  return loaded(&snapshot, &failure);
}

const LeapKeys& leap_keys() noexcept {
  const LeapSnapshot* snapshot = current();
  return snapshot != nullptr ? snapshot->keys : kNoKeys;
}

const LeapKeys& leap_keys_or_stop() noexcept {
  if (const LeapSnapshot* snapshot = current()) return snapshot->keys;
  const LeapSnapshot* snapshot = nullptr;
  LoadFailure failure;
  switch (loaded(&snapshot, &failure)) {
    case SATTIME_OK:
      return snapshot->keys;
    case SATTIME_ENOROOT:
      fatal_stop(stdout, "-E- QXVARROOT environment variable is not defined.\n");
    case SATTIME_EFULL:
      fatal_stop(stdout, "-E- %s:%d - max leap seconds reached in %s\n", __FILE__, __LINE__,
                 failure.path);
    case SATTIME_EREAD:
      fatal_stop(stdout, "-E- %s:%d - leap second file %s could not be read.\n", __FILE__, __LINE__,
                 failure.path);
    case SATTIME_EHASH:
      fatal_stop(stdout, "-E- %s:%d - leap second file %s: %s.\n", __FILE__, __LINE__, failure.path,
                 sattime_strerror(SATTIME_EHASH));
    default:
      if (failure.named) {
        fatal_stop(stdout, "-E- %s:%d - leap second file (%s) not found.\n", __FILE__, __LINE__,
                   failure.path);
      }
      fatal_stop(stdout, "-E- %s:%d - leap second file (%s/common/tai-utc.dat) not found.\n",
                 __FILE__, __LINE__, failure.root);
  }
}

const LeapSnapshot* g_published = nullptr;
__thread const LeapSnapshot* t_held_snapshot = nullptr;

const LeapSnapshot* hold_snapshot(const LeapSnapshot* seen) noexcept {
  ReaderSlot* slot = this_thread_slot();
  if (slot != nullptr) {
    for (;;) {
      __atomic_store_n(&slot->hazard, seen, __ATOMIC_SEQ_CST);
      const LeapSnapshot* again = __atomic_load_n(&g_published, __ATOMIC_SEQ_CST);
      if (again == seen) break;
      seen = again;
    }
  } else {
    // No slot: g_slotless, raised before this load, keeps every snapshot.
    seen = __atomic_load_n(&g_published, __ATOMIC_SEQ_CST);
  }
  t_held_snapshot = seen;
  return seen;
}

int load_leap_bytes(const char* data, size_t size, const char* path) noexcept {
  std::lock_guard<std::mutex> lock(g_load_mutex);
  LeapFault fault{};
  return load_bytes_locked(data, size, path, true, &fault);
}

int64_t leap_snapshots_live() noexcept { return __atomic_load_n(&g_live, __ATOMIC_RELAXED); }

int load_utc_steps(const UtcSteps** out) noexcept {
  const LeapSnapshot* snapshot = nullptr;
  LoadFailure failure;
  const int status = loaded(&snapshot, &failure);
  if (status != SATTIME_OK) return status;
  *out = &snapshot->data.steps;
  return SATTIME_OK;
}

}  // namespace sattime::detail

extern "C" {

SATTIME_API void init_leapsecond_arrays(void) { leap_keys_or_stop(); }

SATTIME_API const char* sattime_leap_search_path(size_t i) {
  // Each entry of kLeapFiles starts with the '/' that joins it to the root.
  return i < sizeof kLeapFiles / sizeof kLeapFiles[0] ? kLeapFiles[i] + 1 : nullptr;
}

SATTIME_API int init_leapsecond_arrays_r(void) { return load_leap_table(); }

SATTIME_API int32_t leapseconds_since_1993(double tai93) {
  const LeapKeys& keys = leap_keys_or_stop();
  return leap_count(keys.tai93, keys.count, tai93);
}

SATTIME_API int32_t leapseconds_since_1993_unix(double t) {
  const LeapKeys& keys = leap_keys_or_stop();
  return leap_count(keys.unix_secs, keys.count, t);
}

SATTIME_API int sattime_leapsecond_info(const char** path, int32_t* count, double* last_unix) {
  const LeapSnapshot* snapshot = nullptr;
  LoadFailure failure;
  const int status = loaded(&snapshot, &failure);
  if (status != SATTIME_OK) return status;
  const LeapTable& table = snapshot->data.table;
  if (path != nullptr) *path = snapshot->path;
  if (count != nullptr) *count = table.count;
  if (last_unix != nullptr) *last_unix = table.count > 0 ? table.unix_secs[table.count - 1] : 0.0;
  return SATTIME_OK;
}

SATTIME_API int sattime_leap_load(const char* path) {
  if (path == nullptr) return load_default_leap_table();
  if (path[0] == '\0') {
    note_leap_failure(SATTIME_ENOFILE, path, {0, "an empty path"});
    return SATTIME_ENOFILE;
  }
  LeapFault fault{};
  const int status = load_leap_path(path, &fault);
  if (status == SATTIME_OK) {
    note_leap_load_by_call();
  } else {
    note_leap_failure(status, path, fault);
  }
  return status;
}

SATTIME_API int sattime_leap_error(const char** path, int32_t* line, char* buf, size_t size) {
  const ThreadLoadError* e = t_error;
  if (path != nullptr) *path = e != nullptr ? e->path : nullptr;
  if (line != nullptr) *line = e != nullptr ? e->line : 0;
  if (buf != nullptr && size > 0) std::snprintf(buf, size, "%s", e != nullptr ? e->cause : "");
  return e != nullptr ? e->status : SATTIME_OK;
}

SATTIME_API int sattime_leap_status(struct sattime_leap_status* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  const LeapSnapshot* snapshot = nullptr;
  LoadFailure failure;
  const int status = loaded(&snapshot, &failure);
  if (status != SATTIME_OK) return status;
  const LeapData& data = snapshot->data;
  const UtcSteps& steps = data.steps;
  out->path = snapshot->path;
  out->format = data.format;
  out->steps = steps.count;
  out->tai_utc = steps.tai_utc[steps.count - 1];
  out->last_step_unix = static_cast<double>(steps.day[steps.count - 1] * kSecondsPerDay);
  out->expiry_unix = data.expiry_unix;
  out->expired = data.expiry_unix < static_cast<double>(std::time(nullptr)) ? 1 : 0;
  out->stopped_line = data.stopped_line;
  out->irregular_step = data.irregular_step;
  out->records = data.records;
  return SATTIME_OK;
}

SATTIME_API int sattime_leap_step(size_t i, double* unix_secs, int32_t* tai_utc) {
  if (unix_secs == nullptr || tai_utc == nullptr) return SATTIME_ESIZE;
  const LeapSnapshot* snapshot = nullptr;
  LoadFailure failure;
  const int status = loaded(&snapshot, &failure);
  if (status != SATTIME_OK) return status;
  const UtcSteps& steps = snapshot->data.steps;
  if (i >= static_cast<size_t>(steps.count)) return SATTIME_ERANGE;
  *unix_secs = static_cast<double>(steps.day[i] * kSecondsPerDay);
  *tai_utc = steps.tai_utc[i];
  return SATTIME_OK;
}

SATTIME_API int leapseconds_since_1993_n(size_t n, const double* tai93, int32_t* out) {
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  const LeapKeys& keys = leap_keys();
  for (size_t i = 0; i < n; ++i) out[i] = leap_count(keys.tai93, keys.count, tai93[i]);
  return SATTIME_OK;
}

SATTIME_API int leapseconds_since_1993_unix_n(size_t n, const double* t, int32_t* out) {
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  const LeapKeys& keys = leap_keys();
  for (size_t i = 0; i < n; ++i) out[i] = leap_count(keys.unix_secs, keys.count, t[i]);
  return SATTIME_OK;
}

}  // extern "C"
