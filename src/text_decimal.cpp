// Decimal seconds as text, read exactly: the floor and the attoseconds of a
// plain decimal number, with no double in between.
#include <array>
#include <cstddef>
#include <cstdint>

#include "scan.hpp"
#include "seconds.hpp"

using namespace sattime::detail;

namespace {

// Digits before the point: below 10^18, so the floor of any value, and of
// its negative, is an int64.
constexpr ptrdiff_t kMaxWholeDigits = 18;
// Digits after it that count: attoseconds.
constexpr ptrdiff_t kFractionDigits = 18;

constexpr auto kPow10 = [] {
  std::array<int64_t, kFractionDigits + 1> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();
static_assert(kPow10[kFractionDigits] == kAttoPerSecond);

}  // namespace

extern "C" {

SATTIME_API int sattime_decimal_parse(const char* text, size_t n, int64_t* sec, int64_t* asec) {
  if (sec == nullptr || asec == nullptr) return SATTIME_ESIZE;
  if (text == nullptr) return SATTIME_EBADTEXT;
  const char* p = text;
  const char* const end = text + n;
  const bool minus = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const char* const whole_start = p;
  int64_t whole = 0;
  // A Unix second has ten digits: the first eight as one word.
  if (end - p >= 8) {
    const uint64_t w = load8(p);
    if (all_digit_bytes(w)) {
      whole = digits_value(w);
      p += 8;
    }
  }
  // The loops stop at the last digit that counts, so they test no count.
  const char* const whole_end =
      end - whole_start > kMaxWholeDigits ? whole_start + kMaxWholeDigits : end;
  for (; p != whole_end && is_digit(*p); ++p) whole = whole * 10 + (*p - '0');
  if (p != end && is_digit(*p)) return SATTIME_EBADTEXT;
  bool any = p != whole_start;
  // The fraction's digits gathered as one integer and scaled once.
  int64_t frac = 0;
  if (p != end && *p == '.') {
    ++p;
    const char* const frac_start = p;
    const char* const frac_end = end - p > kFractionDigits ? p + kFractionDigits : end;
    for (; p != frac_end && is_digit(*p); ++p) frac = frac * 10 + (*p - '0');
    frac *= kPow10[static_cast<size_t>(kFractionDigits - (p - frac_start))];
    while (p != end && is_digit(*p)) ++p;
    any = any || p != frac_start;
  }
  if (p != end || !any) return SATTIME_EBADTEXT;
  if (minus && frac != 0) {
    whole = -whole - 1;
    frac = kAttoPerSecond - frac;
  } else if (minus) {
    whole = -whole;
  }
  *sec = whole;
  *asec = frac;
  return SATTIME_OK;
}

}  // extern "C"
