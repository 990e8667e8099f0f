// Zulu strings: a run of digits, year and day of year then as many time
// fields as the length allows, read as UTC.
#include <cstring>
#include <utility>

#include "civil.hpp"
#include "records.hpp"
#include "scan.hpp"
#include "stop.hpp"

using namespace sattime::detail;

namespace {

// The fields a length names: how many, and the width of the last (3 for
// milliseconds, 2 for hundredths). The widths before it are 4, 3, 2, 2, 2.
struct Pattern {
  int32_t fields;
  int32_t last_width;
  size_t span;  // characters the fields cover at full width
};
constexpr int32_t kWidths[] = {4, 3, 2, 2, 2};

bool pattern_for(size_t length, Pattern* out) noexcept {
  switch (length) {
    case 7:
      *out = {2, 3, 7};
      return true;
    case 9:
      *out = {3, 2, 9};
      return true;
    case 11:
      *out = {4, 2, 11};
      return true;
    case 13:
      *out = {5, 2, 13};
      return true;
    case 15:
      *out = {6, 2, 15};
      return true;
    case 16:
    case 19:
      *out = {6, 3, 16};
      return true;
    default:
      return false;
  }
}

// True when the n bytes at p (n of 4 to 8) are all digits.
bool digits_word(const char* p, size_t n) noexcept {
  uint64_t x = 0x3030303030303030;  // '0' where fewer than 8 bytes are read
  std::memcpy(&x, p, n);
  return all_digit_bytes(x);
}

// True when the span characters the pattern reads (7 to 16; the text is at
// least that long) are all digits: two overlapping words cover them.
bool all_digits(const char* text, size_t span) noexcept {
  const size_t word = span < 8 ? 4 : 8;
  return digits_word(text, word) && digits_word(text + span - word, word);
}

enum class ZuluRead { kOk, kBadLength, kTooFewValues };

// Unix seconds of the fields: year, day, hour, minute, second, then
// hundredths or (millis) milliseconds.
inline double zulu_value(const int32_t v[6], bool millis) noexcept {
  const double hundredths = millis ? 0 : v[5];
  const double msec = millis ? v[5] : 0;
  const double secs =
      static_cast<double>(v[2] * 3600 + v[3] * 60 + v[4]) + hundredths / 100.0 + msec / 1000.0;
  // year and day reach yds2unix as 16-bit values.
  return yds_to_unix(static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), secs);
}

// Any other text of the pattern's length: the fields read as scanf reads
// them, each at most its width, as far as they go. Out of line, so that the
// usual text keeps its registers.
[[gnu::noinline]] ZuluRead read_zulu_general(const char* text, const Pattern& pat,
                                             double* out) noexcept {
  Cursor in{text, text + std::strlen(text)};
  int32_t v[6] = {0, 0, 0, 0, 0, 0};
  int32_t read = 0;
  while (read < pat.fields) {
    const int32_t width = read + 1 < pat.fields ? kWidths[read] : pat.last_width;
    if (!scan_int(in, width, &v[read])) break;
    ++read;
  }
  if (read < 2) return ZuluRead::kTooFewValues;
  *out = zulu_value(v, pat.fields == 6 && pat.last_width == 3);
  return ZuluRead::kOk;
}

// zulu2unix's reading: *out is written only for kOk. NULL has a bad length.
ZuluRead read_zulu(const char* text, double* out) noexcept {
  if (text == nullptr) return ZuluRead::kBadLength;
  // Longer texts have no pattern; no need to measure them to the end.
  constexpr size_t kLongest = 19;
  Pattern pat{};
  if (!pattern_for(strnlen(text, kLongest + 1), &pat)) return ZuluRead::kBadLength;
  if (!all_digits(text, pat.span)) return read_zulu_general(text, pat, out);
  // The usual text: every field is its full width of digits.
  int32_t v[6] = {0, 0, 0, 0, 0, 0};
  const int32_t read = pat.fields;
  v[0] = read_digits<4>(text);
  v[1] = read_digits<3>(text + 4);
  if (read > 2) v[2] = read_digits<2>(text + 7);
  if (read > 3) v[3] = read_digits<2>(text + 9);
  if (read > 4) v[4] = read_digits<2>(text + 11);
  if (read > 5) v[5] = pat.last_width == 3 ? read_digits<3>(text + 13) : read_digits<2>(text + 13);
  *out = zulu_value(v, pat.fields == 6 && pat.last_width == 3);
  return ZuluRead::kOk;
}

}  // namespace

extern "C" {

SATTIME_API double zulu2unix(const char* text) {
  double r = 0.0;
  switch (read_zulu(text, &r)) {
    case ZuluRead::kOk:
      break;
    case ZuluRead::kBadLength:
      fatal_stop(stdout, "%s : unrecognized zulu time format\n", __FILE__);
    case ZuluRead::kTooFewValues:
      fatal_stop(stdout, "%s : problem interpreting zulu time format\n", __FILE__);
  }
  return r;
}

SATTIME_API int zulu2unix_r(const char* text, double* out) {
  if (out == nullptr) return SATTIME_ESIZE;
  return read_zulu(text, out) == ZuluRead::kOk ? SATTIME_OK : SATTIME_EBADTEXT;
}

SATTIME_API int zulu2unix_n(size_t n, const char* text, size_t width, double* out) {
  if (width == 0) return SATTIME_ESIZE;
  RecordReader record;
  int status = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    if (read_zulu(record(text + i * width, width), &out[i]) != ZuluRead::kOk) {
      out[i] = __builtin_nan("");
      status = SATTIME_EBADTEXT;
    }
  }
  return status;
}

}  // extern "C"
