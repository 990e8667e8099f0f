// The leap-second table: what a leap-second file holds once read (the
// classic entries after 1992 and the TAI-UTC steps from 1972 on), the readers
// of its three formats, and the published snapshot's keys and the lookup.
#ifndef SATTIME_LEAP_HPP
#define SATTIME_LEAP_HPP

#include <cstddef>
#include <cstdint>

#include "civil.hpp"

namespace sattime::detail {

// ---- The classic table (leap_tai_utc.cpp reads it, tai.cpp looks it up)

inline constexpr int kLeapSlots = 32;
struct LeapTable {
  double unix_secs[kLeapSlots];  // Unix seconds of the midnight after each inserted second
  double tai93[kLeapSlots];      // TAI93 seconds of each inserted second
  int32_t count;                 // entries in use, 0..31
};
// Reads the records of a whole leap-second file held in data[0, size) (first line
// included, and skipped as the loader skips it) into *table. Returns SATTIME_OK, or
// SATTIME_EFULL when a 32nd entry after 1992 is met. Never reads outside [data, data+size).
int parse_leap_records(const char* data, size_t size, LeapTable* table) noexcept;

// Search keys of the loaded table. Slot i holds the largest of entries 0..i
// (NaN entries passed over) and the slots from count on hold +inf, so the keys
// ascend and the first key above an instant sits at the index of the first
// entry above it in file order, whatever that order is.
struct LeapKeys {
  double unix_secs[kLeapSlots];
  double tai93[kLeapSlots];
  int32_t count;
};

// Loads the table once per process, safe with threads: SATTIME_OK (at once
// when loaded), or SATTIME_ENOROOT, SATTIME_ENOFILE, SATTIME_EFULL,
// SATTIME_EREAD, SATTIME_EHASH with the table left unloaded so that a later
// call tries again.
int load_leap_table() noexcept;

// The default table (sattime_leap_load(NULL)): $SATTIME_LEAP_FILE, else the
// $QXVARROOT search, else the freshest default file (leap_default.cpp).
int load_default_leap_table() noexcept;
// Records a successful sattime_leap_load(path) as the table's origin, unless
// the default load above made it.
void note_leap_load_by_call() noexcept;
struct LeapData;
// Reads and parses the file at path as sattime_leap_load does, into *out,
// without publishing it; out->fault says why it failed.
int read_leap_path(const char* path, LeapData* out) noexcept;

// The keys of the table in use (one published snapshot, held for this thread
// as published_snapshot holds it); only after load_leap_table() gave
// SATTIME_OK.
const LeapKeys& leap_keys() noexcept;

// The keys in use, loading them first if needed; a failed load stops the
// process with the leap-second loader's message.
const LeapKeys& leap_keys_or_stop() noexcept;

// Leap seconds counted at instant x against one key row: the index of the
// first entry above x, or count when none is (an entry equal to x is
// counted). Five halvings over slots 0..30, then capped at count, which also
// covers x = +inf and NaN.
inline int32_t leap_count(const double (&key)[kLeapSlots], int32_t count, double x) noexcept {
  int32_t lo = 0;
  for (int32_t step = kLeapSlots / 2; step > 0; step /= 2) {
    if (!(key[lo + step - 1] > x)) lo += step;
  }
  return lo < count ? lo : count;
}

// One classic entry for a step that takes effect at Unix seconds unix_secs
// (1993 or later): false, with the table unchanged, when it would be the 32nd.
inline bool add_classic_entry(LeapTable* table, double unix_secs) noexcept {
  const int32_t i = table->count;
  if (i == kLeapSlots - 1) return false;
  table->tai93[i] = i + (unix_secs - kTai93EpochUnix);
  table->unix_secs[i] = unix_secs;
  table->count = i + 1;
  return true;
}

// ---- TAI-UTC steps

// TAI-UTC from 1972-01-01 on, the whole-second era of UTC: step i holds from
// the UTC midnight that starts day[i] (days since 1970-01-01) with TAI-UTC
// tai_utc[i] seconds. Days ascend. An inserted second ends the day before a
// step up by one. A published table never changes (hot reload publishes a
// new one); a reader's pointer stays valid as published_snapshot says.
inline constexpr int kUtcSlots = 128;
// The index of a published table, over the days and over the TAI58 seconds
// from 1972-01-01: buckets of 2^kUtcDayShift days or 2^kUtcTaiShift seconds
// (128 and 97 days), each holding the step in effect at its start. A bucket is
// shorter than the 181 days between any two real steps, so a lookup moves on
// by at most one step from it (more, and still right, for a file with closer
// steps). The buckets reach into 2061 and 2108; later instants search.
inline constexpr int kUtcDayShift = 7;
inline constexpr int kUtcDayBuckets = 256;
inline constexpr int kUtcTaiShift = 23;
inline constexpr int kUtcTaiBuckets = 512;
struct UtcSteps {
  int32_t count;  // 1..kUtcSlots; day[0] is 1972-01-01 with 10 s
  int64_t day[kUtcSlots];
  int32_t tai_utc[kUtcSlots];
  // Built by index_utc_steps, which every table gets before a cursor
  // (utc.hpp) reads it: the starts always, the buckets where they hold.
  int32_t indexed;           // kUtcUnindexed, kUtcIndexed or kUtcIndexedSpaced
  int64_t start[kUtcSlots];  // TAI58 second at which each step begins
  // TAI58 second at which the seconds step i inserts begin (start[i] less
  // them; start[i] for a step that inserts none); INT64_MAX at [count].
  int64_t inserted_from[kUtcSlots + 1];
  // The runs of each step (utc.hpp's cursor): its days, day[i + 1] - day[i],
  // and its regular seconds, inserted_from[i + 1] - start[i]; for the last
  // step every later day and second (2^63 and INT64_MAX - start + 1).
  uint64_t day_span[kUtcSlots];
  uint64_t tai_span[kUtcSlots];
  uint8_t day_bucket[kUtcDayBuckets];
  uint8_t tai_bucket[kUtcTaiBuckets];
};
static_assert(kUtcSlots <= 256, "a bucket holds a step index in one byte");
// No buckets (a table that does not begin with 1972-01-01, or whose starts do
// not ascend: lookups search), buckets, and buckets of steps that lie a bucket
// or more apart, as real ones do, so that a lookup moves on by at most one.
inline constexpr int32_t kUtcUnindexed = 0;
inline constexpr int32_t kUtcIndexed = 1;
inline constexpr int32_t kUtcIndexedSpaced = 2;

// 1972-01-01, where UTC's whole-second steps begin, with TAI-UTC 10 s.
inline constexpr int64_t kDay1972 = 2 * 365;
inline constexpr int32_t kTaiUtc1972 = 10;
static_assert(kDay1972 == days_from_civil(1972, 1, 1));
// 1993-01-01: steps from this day on are the classic table's entries.
inline constexpr int64_t kDay1993 = kUnixAt1993 / kSecondsPerDay;

// ---- Why a file was refused

// The line at fault in a file a reader or the loader refused, and what is
// wrong with it, as sattime_leap_error reports them.
inline constexpr size_t kLeapCauseBytes = 160;
struct LeapFault {
  int32_t line;                 // 1-based; 0 when no one line is at fault
  char cause[kLeapCauseBytes];  // "" when the status says all there is
};

// Sets *fault to line and the text format gives, and returns status, for
// `return leap_fault(&out->fault, SATTIME_EREAD, line, "...")`.
int leap_fault(LeapFault* fault, int status, int32_t line, const char* format, ...) noexcept
    __attribute__((format(printf, 4, 5)));

// A fault with no line and no text of its own: the status says it all.
inline int plain_fault(LeapFault* fault, int status) noexcept {
  *fault = LeapFault{};
  return status;
}

// Records a failed load as this thread's last (sattime_leap_error): its
// status, the file (null when none is concerned) and the fault, whose
// empty cause the status's text fills.
void note_leap_failure(int status, const char* path, const LeapFault& fault) noexcept;

// Records that the $QXVARROOT search found no file under root.
void note_no_file_under_root(const char* root) noexcept;

// sattime_leap_load(path) for a non-empty path, without recording a
// failure or the table's origin: *fault says why it failed.
int load_leap_path(const char* path, LeapFault* fault) noexcept;

// ---- One file, read: format, classic entries, steps, expiry, findings

struct LeapData {
  int format;              // SATTIME_LEAP_TAIUTC, _LIST or _IERS
  LeapTable table;         // the classic entries after 1992, in file order
  UtcSteps steps;          // from 1972-01-01 on, ascending
  double expiry_unix;      // NaN when the file carries no expiry
  int32_t stopped_line;    // tai-utc.dat: 1-based line where reading stopped early; else 0
  int32_t irregular_step;  // 1-based index into steps of the first irregular one; else 0
  int32_t records;         // records given to add_utc_step, those before 1972 included
  bool first_supplied;     // steps.day[0] is no step of the file
  LeapFault fault;         // why a reader refused the file (line 0 and "" else)
};

// Starts *data for a reader of the given format: no entries, no steps, no
// expiry, nothing found.
void begin_leap_data(LeapData* data, int format) noexcept;

// Adds one TAI-UTC step, as the file lists it, to data->steps: day in days
// since 1970-01-01 and tai_utc in seconds, either of them NaN or fractional
// when the file does not give a whole value. Steps before 1972 are passed
// over. The first step from 1972 on that is not 1972-01-01 gets 1972-01-01
// at 10 s before it, or at one second less than its own value when that is
// neither 11 s nor 9 s (a file that starts later in the history). A step with no whole value takes
// one more than the one before; one whose day is not whole or not after the one before, or past
// kUtcSlots, is left out, and so is one whose value is not one more or one
// less than the one before (a step the UTC mapping cannot represent: UTC
// days of 86401 or 86399 seconds only). Each of these, and a value that is
// not one more than the one before (10 s for 1972-01-01), marks
// irregular_step.
void add_utc_step(LeapData* data, double day, double tai_utc) noexcept;

// Completes data->steps once the file is read: a file without any step from
// 1972 on still gets 1972-01-01 at 10 s.
void end_leap_data(LeapData* data) noexcept;

// The readers of the three formats, on a whole file in data[0, size). Each
// returns SATTIME_OK, SATTIME_EFULL (a 32nd classic entry), SATTIME_EREAD (a
// line not in the format; the list and IERS readers only) or SATTIME_EHASH
// (a list whose #h is missing or does not match). The list and IERS readers
// set out->fault on failure: the line at fault and what is wrong with it.
int read_tai_utc(const char* data, size_t size, LeapData* out) noexcept;    // leap_tai_utc.cpp
int read_leap_list(const char* data, size_t size, LeapData* out) noexcept;  // leap_list.cpp
int read_iers_leap(const char* data, size_t size, LeapData* out) noexcept;  // leap_iers.cpp

// The format of a file's content (SATTIME_LEAP_*), and that format's reader.
int detect_leap_format(const char* data, size_t size) noexcept;  // leap_load.cpp
int read_leap_data(const char* data, size_t size, LeapData* out) noexcept;

// ---- The published snapshot, and its reclamation

// One file's table as published: never changed once published, freed by a
// later reload once no thread holds it.
struct LeapSnapshot {
  LeapKeys keys;
  LeapData data;
  const char* path;  // as given; kept for the life of the process
  LeapSnapshot* next_retired;
};

// The snapshot in use: null until the first load, then replaced by each
// load under the loader's lock.
extern const LeapSnapshot* g_published;

// The snapshot this thread last took, which its hazard slot still holds:
// a reload frees no snapshot that a thread's slot holds, so the one a
// thread took stays valid until that thread takes another (its next lookup
// after a reload). Initial-exec: the fast path below reads it without a
// call.
extern __thread const LeapSnapshot* t_held_snapshot __attribute__((tls_model("initial-exec")));

// The slow path of published_snapshot: sets this thread's slot to `seen`
// and returns it once the published pointer is seen unchanged after the
// store (else retries with the newer one); lock-free.
const LeapSnapshot* hold_snapshot(const LeapSnapshot* seen) noexcept;

// The snapshot in use, held for this thread (null before the first load).
// While no reload happens, one acquire load, one thread-local load and a
// compare; no lock, no store.
inline const LeapSnapshot* published_snapshot() noexcept {
  const LeapSnapshot* s = __atomic_load_n(&g_published, __ATOMIC_ACQUIRE);
  if (s == t_held_snapshot) [[likely]]
    return s;
  return hold_snapshot(s);
}

// sattime_leap_load on the bytes of a file in data[0, size), published as
// the file at path (the fuzz targets' way in).
int load_leap_bytes(const char* data, size_t size, const char* path) noexcept;

// Snapshots allocated and not yet freed, the one in use included.
int64_t leap_snapshots_live() noexcept;

// The steps of the published table, or null before the first load; valid
// as published_snapshot's result is.
inline const UtcSteps* published_utc_steps() noexcept {
  const LeapSnapshot* s = published_snapshot();
  return s != nullptr ? &s->data.steps : nullptr;
}

// The steps of the published table when this thread holds its snapshot
// already, else null: published_snapshot's fast path alone, no call, for
// fast paths whose general path takes the snapshot itself.
inline const UtcSteps* held_utc_steps() noexcept {
  const LeapSnapshot* s = __atomic_load_n(&g_published, __ATOMIC_ACQUIRE);
  return s != nullptr && s == t_held_snapshot ? &s->data.steps : nullptr;
}

// utc_steps' first load, under the loader's lock.
int load_utc_steps(const UtcSteps** out) noexcept;

// The steps of the table in use, loading it first as init_leapsecond_arrays_r
// does. SATTIME_OK with *out set, or the load status with *out untouched.
// Once loaded, published_snapshot's fast path and no lock.
inline int utc_steps(const UtcSteps** out) noexcept {
  const UtcSteps* steps = published_utc_steps();
  if (steps == nullptr) [[unlikely]]
    return load_utc_steps(out);
  *out = steps;
  return SATTIME_OK;
}

// ---- Line and field reading shared by the list and IERS readers

// One line of [*pos, end) without its '\n' (and a '\r' before it); false at
// the end of the data.
struct TextLine {
  const char* begin;
  const char* end;
};
inline bool next_line(const char*& pos, const char* end, TextLine* line) noexcept {
  if (pos >= end) return false;
  const char* p = pos;
  while (p < end && *p != '\n') ++p;
  line->begin = pos;
  line->end = p > pos && p[-1] == '\r' ? p - 1 : p;
  pos = p < end ? p + 1 : p;
  return true;
}
inline bool is_blank_char(char c) noexcept { return c == ' ' || c == '\t'; }
inline void skip_blanks(TextLine* s) noexcept {
  while (s->begin < s->end && is_blank_char(*s->begin)) ++s->begin;
}
// A run of 1..max_digits decimal digits at the start of *s, after blanks,
// ending at a blank or the line's end: its value and text. False otherwise.
inline bool take_digits(TextLine* s, int max_digits, int64_t* value,
                        TextLine* text = nullptr) noexcept {
  skip_blanks(s);
  const char* p = s->begin;
  int64_t v = 0;
  while (p < s->end && *p >= '0' && *p <= '9' && p - s->begin < max_digits) {
    v = v * 10 + (*p - '0');
    ++p;
  }
  if (p == s->begin || (p < s->end && !is_blank_char(*p))) return false;
  if (text != nullptr) *text = {s->begin, p};
  s->begin = p;
  *value = v;
  return true;
}

}  // namespace sattime::detail

#endif  // SATTIME_LEAP_HPP
