// Text input shared by the readers (zulu2unix, date2ydmsec, isodate2ydmsec,
// isodate2unix, the tai-utc.dat records, the instant texts): character
// classes, one byte cursor, one scanf-style number, one shape matcher for the
// common fixed-column texts, one fixed-digit reader, and eight digits read
// as one word.
#ifndef SATTIME_SCAN_HPP
#define SATTIME_SCAN_HPP

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace sattime::detail {

// The white space of the C locale's isspace, which scanf skips before a number.
// A byte is taken as char or as unsigned char; either way no byte above 0x7F
// is white space or a digit.
constexpr bool is_space(int c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// What Cursor::get gives past the last byte.
constexpr int kEnd = -1;

// A left-to-right reader over the bytes [p, end), which may hold zero bytes.
// get and unget are the one character of push-back that scanf uses.
struct Cursor {
  const char* p;
  const char* end;

  bool at_end() const noexcept { return p == end; }
  // The next byte as unsigned char, kEnd at the end; get also takes it.
  int peek() const noexcept { return p == end ? kEnd : static_cast<unsigned char>(*p); }
  int get() noexcept { return p == end ? kEnd : static_cast<unsigned char>(*p++); }
  // Gives back c, the byte the last get took (nothing for kEnd).
  void unget(int c) noexcept {
    if (c != kEnd) --p;
  }
  bool is(char c) const noexcept { return p != end && *p == c; }
  bool take(char c) noexcept {
    if (!is(c)) return false;
    ++p;
    return true;
  }
  void skip_space() noexcept {
    while (p != end && is_space(*p)) ++p;
  }
  // Length of the run of ASCII digits at p.
  size_t digit_run() const noexcept {
    const char* q = p;
    while (q != end && is_digit(*q)) ++q;
    return static_cast<size_t>(q - p);
  }
  // Exactly n digits (n <= 9) as a number; the caller has checked them.
  int32_t number(size_t n) noexcept {
    int32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (*p++ - '0');
    return v;
  }
  // The first n digits of the run at p, if it has n.
  bool digits(size_t n, int32_t* v) noexcept {
    if (digit_run() < n) return false;
    *v = number(n);
    return true;
  }
};

// The width of a "%d" conversion that has none.
constexpr int32_t kAnyWidth = INT32_MAX;

// One "%<width>d" conversion (or "%d", width kAnyWidth) read as glibc's scanf
// reads it: white space skipped and not counted, then an optional sign that
// counts against the width, then up to the rest of the width in digits. A
// sign without a digit, or no digit at all, is a failed conversion, which
// leaves the cursor where it was. The value is what glibc stores: strtol's
// (saturated at the 64-bit long range) narrowed to int modulo 2^32, computed
// without overflow; up to 9 digits that is just the signed number. On success
// the cursor is left on the first byte not taken.
inline bool scan_int(Cursor& in, int32_t width, int32_t* value) noexcept {
  Cursor s = in;
  s.skip_space();
  const bool negative = s.is('-');
  if (negative || s.is('+')) {
    ++s.p;
    --width;
  }
  if (width <= 0 || !is_digit(s.peek())) return false;
  constexpr uint64_t kLongMagnitude = uint64_t{1} << 63;  // |LONG_MIN|
  uint64_t magnitude = 0;
  bool saturated = false;
  do {
    const auto digit = static_cast<uint64_t>(*s.p++ - '0');
    if (!saturated && magnitude <= (kLongMagnitude - digit) / 10) {
      magnitude = magnitude * 10 + digit;
    } else {
      saturated = true;
    }
  } while (--width > 0 && is_digit(s.peek()));
  uint64_t bits;  // the long's two's-complement bits
  if (negative) {
    bits = saturated ? kLongMagnitude : uint64_t{0} - magnitude;
  } else {
    bits = saturated || magnitude == kLongMagnitude ? kLongMagnitude - 1 : magnitude;
  }
  const auto low = static_cast<uint32_t>(bits);
  *value = low <= INT32_MAX ? static_cast<int32_t>(low)
                            : static_cast<int32_t>(low - uint32_t{INT32_MAX} - 1) + INT32_MIN;
  in = s;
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

// ---- Eight text bytes as one word

// Eight text bytes as a word, the first byte lowest, on any host.
inline uint64_t load8(const char* p) noexcept {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Whether every byte of w is an ASCII digit: each byte's high nibble is 3
// both as it is and with 6 added. Any byte outside '0'..'9' fails the first
// test, so carries between bytes never decide.
constexpr bool all_digit_bytes(uint64_t w) noexcept {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  constexpr uint64_t kThrees = 0x3030303030303030;
  return (w & kHigh) == kThrees && ((w + 0x0606060606060606) & kHigh) == kThrees;
}

// The value of the eight digits of w (all_digit_bytes), its lowest byte the
// first digit: one load and three multiplications where a byte at a time
// costs eight of each. Pairs of digits, then fours, then all eight.
constexpr uint32_t digits_value(uint64_t w) noexcept {
  w = (w & 0x0F0F0F0F0F0F0F0F) * (256 * 10 + 1) >> 8;
  w = (w & 0x00FF00FF00FF00FF) * (65536 * 100 + 1) >> 16;
  return static_cast<uint32_t>((w & 0x0000FFFF0000FFFF) * (uint64_t{10000} << 32 | 1) >> 32);
}
static_assert(digits_value(0x3837363534333231) == 12345678);  // "12345678"
static_assert(digits_value(0x3930303030303030) == 9);         // "00000009"
static_assert(all_digit_bytes(0x3939393939393930) && !all_digit_bytes(0x393939393939393A) &&
              !all_digit_bytes(0x392F393939393939));

}  // namespace sattime::detail

#endif  // SATTIME_SCAN_HPP
