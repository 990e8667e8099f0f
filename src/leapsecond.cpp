// The leap-second table: the list of leap seconds inserted after 1992, read
// once per process from the first leap-second file under $QXVARROOT, and the
// two counts asked of it (at a TAI93 or at a Unix instant).
#include "internal.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <mutex>

using namespace sattime::detail;

namespace {

// ---- The record reader ----------------------------------------------------
//
// Each record is read as glibc's fscanf reads " %d %*s %*d =JD %f%*[^\n]" in
// the C locale: white space, a year, a word, a day, "=JD", a Julian date read
// as a float, then the rest of the line thrown away. Reading ends at the first
// record that does not yield both the year and the date.

constexpr int kEnd = -1;

// Julian date of 1993-01-01 00:00 UTC.
constexpr double kJulianDate1993 = 2448988.5;

// The C locale's white space, as scanf tests it.
bool is_space(int c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }
bool is_xdigit(int c) noexcept {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int to_lower(int c) noexcept { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// A read cursor over the file's bytes with the one character of push-back
// that scanf uses.
class Cursor {
 public:
  Cursor(const char* data, size_t size) noexcept : data_(data), size_(size) {}
  int get() noexcept {
    if (pos_ >= size_) return kEnd;
    return static_cast<unsigned char>(data_[pos_++]);
  }
  void unget(int c) noexcept {
    if (c != kEnd) --pos_;
  }
  void skip_space() noexcept {
    int c = get();
    while (is_space(c)) c = get();
    unget(c);
  }
  void skip_line() noexcept {
    int c = get();
    while (c != kEnd && c != '\n') c = get();
  }
  void skip_to_line_end() noexcept {
    int c = get();
    while (c != kEnd && c != '\n') c = get();
    unget(c);
  }

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// %d: an optional sign and at least one digit. The value is what glibc
// stores: strtol's (saturated at the long range) narrowed to int as the
// machine narrows it, modulo 2^32, computed here without overflow.
bool scan_int(Cursor& in, int32_t* value) noexcept {
  in.skip_space();
  int c = in.get();
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = in.get();
  }
  if (!is_digit(c)) return false;
  constexpr uint64_t kLongMagnitude = uint64_t{1} << 63;  // |LONG_MIN|
  uint64_t magnitude = 0;
  bool saturated = false;
  for (; is_digit(c); c = in.get()) {
    const auto digit = static_cast<uint64_t>(c - '0');
    if (!saturated && magnitude <= (kLongMagnitude - digit) / 10) {
      magnitude = magnitude * 10 + digit;
    } else {
      saturated = true;
    }
  }
  in.unget(c);
  uint64_t bits;  // the long's two's-complement bits
  if (negative) {
    bits = saturated ? kLongMagnitude : uint64_t{0} - magnitude;
  } else {
    bits = saturated || magnitude == kLongMagnitude ? kLongMagnitude - 1 : magnitude;
  }
  const auto low = static_cast<uint32_t>(bits);
  *value = low <= INT32_MAX ? static_cast<int32_t>(low)
                            : static_cast<int32_t>(low - uint32_t{INT32_MAX} - 1) + INT32_MIN;
  return true;
}

// %s: at least one character that is not white space.
bool scan_word(Cursor& in) noexcept {
  in.skip_space();
  int c = in.get();
  if (c == kEnd) return false;
  while (c != kEnd && !is_space(c)) c = in.get();
  in.unget(c);
  return true;
}

// A literal character of the pattern after white space.
bool scan_literal(Cursor& in, int want) noexcept {
  const int c = in.get();
  if (c != want) {
    in.unget(c);
    return false;
  }
  return true;
}

// strtof in the C locale, whatever the caller's locale is.
float to_float(const char* text) noexcept {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{}) return std::strtof(text, nullptr);
  return strtof_l(text, nullptr, c_locale);
}

int64_t saturating_add(int64_t a, int64_t b) noexcept {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// The number text that scanf collects for %f, kept in a short form that
// strtof rounds exactly as it rounds the whole text: the sign, the first
// kKept significant digits, a 1 standing for any non-zero digit after them,
// and the exponent. (A float's rounding is settled by at most 113 significant
// decimal or 25 significant binary digits, so nothing past kKept matters
// except whether it is zero.)
class NumberText {
 public:
  explicit NumberText(bool negative, bool hex) noexcept : negative_(negative), hex_(hex) {}

  // A mantissa digit, before or after the point.
  void digit(int c, bool after_point) noexcept {
    if (!after_point) ++int_digits_;
    if (kept_ == 0 && c == '0') {
      ++leading_zeros_;
    } else if (kept_ < kKept) {
      digits_[kept_++] = static_cast<char>(c);
    } else if (c != '0') {
      sticky_ = true;
    }
  }
  void exponent_sign(int c) noexcept { exp_negative_ = c == '-'; }
  void exponent_digit(int c) noexcept {
    exp_digits_ = true;
    if (exp_ < kExponentCap) exp_ = exp_ * 10 + (c - '0');
  }

  float value() const noexcept {
    if (kept_ == 0) return negative_ ? -0.0f : 0.0f;
    // 0.DIGITS times the base to the power of the point's place plus the
    // exponent; an exponent without digits is not part of the number.
    int64_t place = int_digits_ - leading_zeros_;
    place = place > kExponentCap ? kExponentCap : place < -kExponentCap ? -kExponentCap : place;
    int64_t power = saturating_add(hex_ ? place * 4 : place,
                                   exp_digits_ ? (exp_negative_ ? -exp_ : exp_) : 0);
    power = power > kPowerCap ? kPowerCap : power < -kPowerCap ? -kPowerCap : power;
    char text[kKept + 32];
    size_t n = 0;
    if (negative_) text[n++] = '-';
    for (const char* p = hex_ ? "0x0." : "0."; *p != '\0'; ++p) text[n++] = *p;
    for (size_t i = 0; i < kept_; ++i) text[n++] = digits_[i];
    if (sticky_) text[n++] = '1';
    text[n++] = hex_ ? 'p' : 'e';
    if (power < 0) text[n++] = '-';
    char rev[24];
    size_t r = 0;
    for (uint64_t u = static_cast<uint64_t>(power < 0 ? -power : power); r == 0 || u != 0; u /= 10) {
      rev[r++] = static_cast<char>('0' + u % 10);
    }
    while (r > 0) text[n++] = rev[--r];
    text[n] = '\0';
    return to_float(text);
  }

 private:
  static constexpr size_t kKept = 128;
  // Past these, every kept mantissa overflows to infinity or underflows to 0.
  static constexpr int64_t kExponentCap = int64_t{1} << 50;
  static constexpr int64_t kPowerCap = 100000;
  bool negative_, hex_;
  char digits_[kKept];
  size_t kept_ = 0;
  bool sticky_ = false;
  int64_t int_digits_ = 0, leading_zeros_ = 0;  // bounded by the data's size
  bool exp_digits_ = false, exp_negative_ = false;
  int64_t exp_ = 0;
};

// Reads the letters of `word` (lower case) in either case.
bool scan_letters(Cursor& in, const char* word) noexcept {
  for (const char* w = word; *w != '\0'; ++w) {
    const int c = in.get();
    if (c == kEnd || to_lower(c) != *w) return false;
  }
  return true;
}

// %f, glibc's way: a sign, then "nan", "inf" or "infinity" in any case, or a
// decimal or 0x-hexadecimal number with at most one point and one exponent,
// the characters taken one by one by glibc's rules; strtof then converts what
// was collected, and the scan fails when it takes no character of it.
bool scan_float(Cursor& in, float* value) noexcept {
  in.skip_space();
  int c = in.get();
  if (c == kEnd) return false;
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = in.get();
    if (c == kEnd) return false;
  }
  constexpr float kInf = __builtin_inff();
  if (to_lower(c) == 'n') {
    if (!scan_letters(in, "an")) return false;
    *value = negative ? -__builtin_nanf("") : __builtin_nanf("");
    return true;
  }
  if (to_lower(c) == 'i') {
    if (!scan_letters(in, "nf")) return false;
    c = in.get();
    if (to_lower(c) == 'i') {
      if (!scan_letters(in, "nity")) return false;
    } else {
      in.unget(c);
    }
    *value = negative ? -kInf : kInf;
    return true;
  }
  bool hex = false, got_digit = false;
  int first_digit = kEnd;  // a leading 0 that is not a 0x prefix
  if (c == '0') {
    c = in.get();
    if (to_lower(c) == 'x') {
      hex = true;
      c = in.get();
    } else {
      first_digit = '0';
      got_digit = true;
    }
  }
  NumberText number(negative, hex);
  if (first_digit != kEnd) number.digit(first_digit, false);
  const int exp_char = hex ? 'p' : 'e';
  bool got_dot = false, got_e = false, after_exp_char = false, collected = got_digit;
  for (;;) {
    const bool was_after_exp_char = after_exp_char;
    after_exp_char = false;
    if (is_digit(c) || (!got_e && hex && is_xdigit(c))) {
      if (got_e) {
        number.exponent_digit(c);
      } else {
        number.digit(c, got_dot);
      }
      got_digit = true;
    } else if (was_after_exp_char && (c == '-' || c == '+')) {
      number.exponent_sign(c);
    } else if (got_digit && !got_e && to_lower(c) == exp_char) {
      got_e = got_dot = after_exp_char = true;
    } else if (!got_dot && c == '.') {
      got_dot = true;
    } else {
      in.unget(c);
      break;
    }
    collected = true;
    c = in.get();
    if (c == kEnd) break;
  }
  // Nothing after the sign (or the 0x), or no digit for strtof to take.
  if (hex ? !collected : !got_digit) return false;
  *value = number.value();
  return true;
}

// One record; false when it does not give both the year and the date.
bool scan_record(Cursor& in, int32_t* year, float* julian_date) noexcept {
  int32_t day = 0;
  if (!scan_int(in, year) || !scan_word(in) || !scan_int(in, &day)) return false;
  in.skip_space();
  if (!scan_literal(in, '=') || !scan_literal(in, 'J') || !scan_literal(in, 'D')) return false;
  if (!scan_float(in, julian_date)) return false;
  in.skip_to_line_end();
  return true;
}

// ---- The process-wide table -------------------------------------------------

constexpr const char* kLeapFiles[] = {
    "/common/tai-utc.dat",
    "/korvan/IETTime.dat",
    "/pelta/leapsec.dat",
};

// Written once under g_load_mutex, then published by g_loaded (release) and
// only read after g_loaded is seen (acquire). The flag uses the compiler's
// atomic built-ins, which leave no std:: helper in the library's exports.
bool g_loaded = false;
bool is_loaded() noexcept { return __atomic_load_n(&g_loaded, __ATOMIC_ACQUIRE); }
std::mutex g_load_mutex;
LeapTable g_table;
LeapKeys g_keys;
// The path of the file read. A path of PATH_MAX bytes or more cannot be
// opened on this host (the kernel answers ENAMETOOLONG), so this holds every
// path that can be tried.
char g_path[PATH_MAX];

// Why a load failed, for the classic functions' messages.
struct LoadFailure {
  const char* root = nullptr;    // QXVARROOT, when set
  const char* suffix = nullptr;  // the file being read, for SATTIME_EFULL and SATTIME_EREAD
};

// Reads the whole stream into a heap block that the caller frees. False, with
// nothing to free, when the block cannot be had or grown or the stream
// reports a read error: a table cut short there would give wrong counts
// while the load reported success.
bool read_all(std::FILE* file, char** out, size_t* size) noexcept {
  size_t capacity = 4096, used = 0;
  char* data = static_cast<char*>(std::malloc(capacity));
  if (data == nullptr) return false;
  for (;;) {
    used += std::fread(data + used, 1, capacity - used, file);
    if (used < capacity) break;
    char* grown = capacity <= SIZE_MAX / 2
                      ? static_cast<char*>(std::realloc(data, capacity * 2))
                      : nullptr;
    if (grown == nullptr) {
      std::free(data);
      return false;
    }
    data = grown;
    capacity *= 2;
  }
  if (std::ferror(file)) {
    std::free(data);
    return false;
  }
  *out = data;
  *size = used;
  return true;
}

// Opens path for reading in binary mode; a directory, which fopen accepts on
// Linux but which holds no data, counts as not opening.
std::FILE* open_leap_file(const char* path) noexcept {
  std::FILE* file = std::fopen(path, "rbe");
  if (file == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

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

// One load attempt; the caller holds g_load_mutex.
int load_locked(LoadFailure* failure) noexcept {
  const char* root = std::getenv("QXVARROOT");
  if (root == nullptr) return SATTIME_ENOROOT;
  failure->root = root;
  const size_t root_len = std::strlen(root);
  for (const char* suffix : kLeapFiles) {
    const size_t suffix_len = std::strlen(suffix);
    if (root_len >= sizeof g_path - suffix_len) continue;
    std::memcpy(g_path, root, root_len);
    std::memcpy(g_path + root_len, suffix, suffix_len + 1);
    std::FILE* file = open_leap_file(g_path);
    if (file == nullptr) continue;
    size_t size = 0;
    char* data = nullptr;
    const bool read = read_all(file, &data, &size);
    std::fclose(file);
    if (!read) {
      failure->suffix = suffix;
      return SATTIME_EREAD;
    }
    const int status = parse_leap_records(data, size, &g_table);
    std::free(data);
    if (status != SATTIME_OK) {
      failure->suffix = suffix;
      return status;
    }
    build_keys(g_table, &g_keys);
    __atomic_store_n(&g_loaded, true, __ATOMIC_RELEASE);
    return SATTIME_OK;
  }
  return SATTIME_ENOFILE;
}

int load(LoadFailure* failure) noexcept {
  if (is_loaded()) return SATTIME_OK;
  std::lock_guard<std::mutex> lock(g_load_mutex);
  if (is_loaded()) return SATTIME_OK;
  return load_locked(failure);
}

}  // namespace

namespace sattime::detail {

int parse_leap_records(const char* data, size_t size, LeapTable* table) noexcept {
  Cursor in(data, size);
  in.skip_line();
  int32_t count = 0;
  int32_t year = 0;
  float julian_date = 0.0f;
  while (scan_record(in, &year, &julian_date)) {
    if (year <= 1992) continue;
    if (count == kLeapSlots - 1) {
      table->count = count;
      return SATTIME_EFULL;
    }
    const double s = (static_cast<double>(julian_date) - kJulianDate1993) * 86400.0;
    table->tai93[count] = count + s;
    table->unix_secs[count] = s + kTai93EpochUnix;
    ++count;
  }
  table->count = count;
  return SATTIME_OK;
}

int load_leap_table() noexcept {
  LoadFailure failure;
  return load(&failure);
}

const LeapKeys& leap_keys() noexcept { return g_keys; }

const LeapKeys& leap_keys_or_stop() noexcept {
  if (is_loaded()) return g_keys;
  LoadFailure failure;
  switch (load(&failure)) {
    case SATTIME_OK:
      return g_keys;
    case SATTIME_ENOROOT:
      fatal_stop(stdout, "-E- QXVARROOT environment variable is not defined.\n");
    case SATTIME_EFULL:
      fatal_stop(stdout, "-E- %s:%d - max leap seconds reached in %s%s\n", __FILE__, __LINE__,
                 failure.root, failure.suffix);
    case SATTIME_EREAD:
      fatal_stop(stdout, "-E- %s:%d - leap second file %s%s could not be read.\n", __FILE__,
                 __LINE__, failure.root, failure.suffix);
    default:
      fatal_stop(stdout, "-E- %s:%d - leap second file (%s/common/tai-utc.dat) not found.\n",
                 __FILE__, __LINE__, failure.root);
  }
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
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  if (path != nullptr) *path = g_path;
  if (count != nullptr) *count = g_table.count;
  if (last_unix != nullptr) *last_unix = g_table.count > 0 ? g_table.unix_secs[g_table.count - 1] : 0.0;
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

namespace sattime::detail {

// Interim: the 1972-2017 steps built in, until the loader keeps the file's
// own TAI-UTC values. Callers go through utc_steps() only.
int utc_steps(const UtcSteps** out) noexcept {
  static constexpr int64_t kDays[] = {730,  912,   1096,  1461,  1826,  2191,  2557,
                                      2922, 3287,  3652,  4199,  4564,  4929,  5660,
                                      6574, 7305,  7670,  8217,  8582,  8947,  9496,
                                      10043, 10592, 13149, 14245, 15522, 16617, 17167};
  static const UtcSteps kSteps = [] {
    UtcSteps s{};
    s.count = static_cast<int32_t>(sizeof kDays / sizeof kDays[0]);
    for (int32_t i = 0; i < s.count; ++i) {
      s.day[i] = kDays[i];
      s.tai_utc[i] = 10 + i;
    }
    return s;
  }();
  const int status = load_leap_table();
  if (status != SATTIME_OK) return status;
  *out = &kSteps;
  return SATTIME_OK;
}

}  // namespace sattime::detail
