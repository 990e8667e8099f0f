// Text input shared by the readers (zulu2unix, date2ydmsec, isodate2ydmsec,
// isodate2unix): character classes, one scanf-style number, one shape
// matcher for the common fixed-column texts and one fixed-digit reader.
#ifndef SATTIME_SCAN_HPP
#define SATTIME_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <utility>

namespace sattime::detail {

// The white space of the C locale's isspace, which scanf skips before a number.
constexpr bool is_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// One "%<width>d" conversion (width 2..9) read as the C library's scanf reads
// it: white space skipped and not counted, then an optional sign that counts
// against the width, then up to the rest of the width in digits. A sign
// without a digit, or no digit at all, is a failed conversion. On success p
// is left on the first character not taken.
inline bool scan_int(const char*& p, int32_t width, int32_t* value) noexcept {
  const char* s = p;
  while (is_space(*s)) ++s;
  const bool negative = *s == '-';
  if (negative || *s == '+') {
    ++s;
    --width;
  }
  if (width <= 0 || !is_digit(*s)) return false;
  int32_t v = 0;
  do {
    v = v * 10 + (*s++ - '0');
  } while (--width > 0 && is_digit(*s));
  *value = negative ? -v : v;
  p = s;
  return true;
}

// A literal character of a pattern: it must be the next character (the
// terminating zero never matches).
inline bool scan_char(const char*& p, char c) noexcept {
  if (*p != c) return false;
  ++p;
  return true;
}

// True when the text starts with `shape`, in which '9' stands for a digit and
// any other character for itself. The text is read no further than its first
// mismatch, so its terminating zero is never passed.
template <size_t... I>
inline bool has_shape(const char* p, const char* shape, std::index_sequence<I...>) noexcept {
  return ((shape[I] == '9' ? is_digit(p[I]) : p[I] == shape[I]) && ...);
}
template <size_t N>
inline bool has_shape(const char* p, const char (&shape)[N]) noexcept {
  return has_shape(p, shape, std::make_index_sequence<N - 1>());
}

// The value of the N digits at p, which the caller has checked, taken in
// pairs.
template <int N>
inline int32_t read_digits(const char* p) noexcept {
  static_assert(N >= 1 && N <= 9, "the value must fit int32");
  if constexpr (N == 1) {
    return p[0] - '0';
  } else if constexpr (N == 2) {
    return (p[0] - '0') * 10 + (p[1] - '0');
  } else if constexpr (N % 2 == 0) {
    return read_digits<N - 2>(p) * 100 + read_digits<2>(p + N - 2);
  } else {
    return read_digits<N - 1>(p) * 10 + (p[N - 1] - '0');
  }
}

}  // namespace sattime::detail

#endif  // SATTIME_SCAN_HPP
