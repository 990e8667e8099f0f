// Fixed-width text records checked before a text-in bulk form reads them, and
// records of 32-bit code points (numpy "U" arrays) narrowed to bytes, one pass
// each: eight bytes at a time, or 16-byte compares and packs (AVX2: 32-byte
// packs) on the lane targets.
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sattime.h"
#include "text_lanes.hpp"
#include "text_records.hpp"

namespace sattime::detail {
namespace {

constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;

// Eight bytes as one word, the byte at the lowest address lowest.
uint64_t load_le(const unsigned char* p) noexcept {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

// Bit 7 of each byte set where x's byte is zero, exactly (no carry crosses a
// byte: the low seven bits are added apart from the eighth).
constexpr uint64_t zero_flags(uint64_t x) noexcept { return ~(((x & kLow7) + kLow7) | x | kLow7); }

// Offset of the first zero byte of p[0, width), or width.
size_t first_zero(const unsigned char* p, size_t width) noexcept {
  size_t i = 0;
  for (; i + 8 <= width; i += 8) {
    const uint64_t z = zero_flags(load_le(p + i));
    if (z != 0) return i + static_cast<size_t>(std::countr_zero(z)) / 8;
  }
  if (i == width) return width;
  if (width >= 8) {  // the last eight bytes, without the i - (width - 8) already seen
    const uint64_t z = zero_flags(load_le(p + width - 8)) >> (8 * (i - (width - 8)));
    return z != 0 ? i + static_cast<size_t>(std::countr_zero(z)) / 8 : width;
  }
  for (; i < width; ++i) {
    if (p[i] == 0) return i;
  }
  return width;
}

// True when p[from, width) holds only zero bytes.
bool zeros_from(const unsigned char* p, size_t from, size_t width) noexcept {
  uint64_t any = 0;
  size_t i = from;
  for (; i + 8 <= width; i += 8) any |= load_le(p + i);
  if (i < width) {
    if (width >= 8) {
      any |= load_le(p + width - 8) >> (8 * (i - (width - 8)));
    } else {
      for (; i < width; ++i) any |= p[i];
    }
  }
  return any == 0;
}

// A record the bulk forms read whole: no zero byte before a nonzero one.
bool whole(const unsigned char* p, size_t width) noexcept {
  const size_t end = first_zero(p, width);
  return end + 1 >= width || zeros_from(p, end + 1, width);
}

// A record's zero bytes (bit j: byte j) that come before a nonzero byte of
// the record: none when it reads whole.
constexpr uint64_t cut(uint64_t zeros, size_t width) noexcept {
  const uint64_t inside = width == 64 ? ~uint64_t{0} >> 1 : (uint64_t{1} << (width - 1)) - 1;
  return zeros & ~(zeros >> 1) & inside;
}

#if defined(__SSE2__)
uint64_t zero_bits(const unsigned char* p) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
  return static_cast<uint32_t>(bits);
}

// first_refused for width = 16 * kChunks plus, when kTail, 1..15 bytes more
// (a last compare overlapping the one before): one mask of the record's zero
// bytes from 16-byte compares, no loop inside a record.
template <size_t kChunks, bool kTail>
size_t first_refused_16(const unsigned char* p, size_t n, size_t width) noexcept {
  for (size_t i = 0; i < n; ++i, p += width) {
    uint64_t zeros = 0;
    for (size_t k = 0; k < kChunks; ++k) zeros |= zero_bits(p + 16 * k) << (16 * k);
    if constexpr (kTail) zeros |= zero_bits(p + width - 16) << (width - 16);
    if (cut(zeros, width) != 0) return i;
  }
  return n;
}
#endif

// The first of n records of width bytes that does not read whole, or n.
size_t first_refused(const unsigned char* p, size_t n, size_t width, bool lanes) noexcept {
#if defined(__SSE2__)
  if (lanes && width >= 16 && width <= 64) {
    const bool tail = width % 16 != 0;
    switch (width / 16) {
      case 1:
        return tail ? first_refused_16<1, true>(p, n, width)
                    : first_refused_16<1, false>(p, n, width);
      case 2:
        return tail ? first_refused_16<2, true>(p, n, width)
                    : first_refused_16<2, false>(p, n, width);
      case 3:
        return tail ? first_refused_16<3, true>(p, n, width)
                    : first_refused_16<3, false>(p, n, width);
      default:
        return first_refused_16<4, false>(p, n, width);
    }
  }
#endif
  for (size_t i = 0; i < n; ++i) {
    if (!whole(p + i * width, width)) return i;
  }
  return n;
}

// Code points p[0, count) to bytes of out, the records of a block one after
// another; false when one is above 127 (out then holds their low bytes, or
// saturated ones).
bool narrow_reference(const unsigned char* p, size_t count, unsigned char* out) noexcept {
  uint32_t above = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c;
    std::memcpy(&c, p + 4 * i, sizeof c);
    above |= c;
    out[i] = static_cast<unsigned char>(c & 0xffu);
  }
  return (above & ~0x7fu) == 0;
}

#if defined(__SSE2__)
bool narrow_baseline(const unsigned char* p, size_t count, unsigned char* out) noexcept {
  __m128i wide = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const auto* v = reinterpret_cast<const __m128i*>(p + 4 * i);
    const __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1);
    const __m128i c = _mm_loadu_si128(v + 2), d = _mm_loadu_si128(v + 3);
    wide = _mm_or_si128(wide, _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
    // Signed then unsigned saturation: exact for code points below 128.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
  uint32_t lanes[4];
  std::memcpy(lanes, &wide, sizeof lanes);
  const uint32_t above = lanes[0] | lanes[1] | lanes[2] | lanes[3];
  return (above & ~0x7fu) == 0 && narrow_reference(p + 4 * i, count - i, out + i);
}
#else
constexpr auto narrow_baseline = narrow_reference;
#endif

#if defined(__x86_64__)
// narrow with 32-byte registers: the packs work within each 16-byte half,
// so a permute puts the four groups of four bytes back in order.
[[gnu::target("avx2")]] bool narrow_avx2(const unsigned char* p, size_t count,
                                         unsigned char* out) noexcept {
  __m256i wide = _mm256_setzero_si256();
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const auto* v = reinterpret_cast<const __m256i*>(p + 4 * i);
    const __m256i a = _mm256_loadu_si256(v), b = _mm256_loadu_si256(v + 1);
    const __m256i c = _mm256_loadu_si256(v + 2), d = _mm256_loadu_si256(v + 3);
    wide = _mm256_or_si256(wide, _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)));
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_permutevar8x32_epi32(bytes, order));
  }
  uint32_t lanes[8];
  std::memcpy(lanes, &wide, sizeof lanes);
  uint32_t above = 0;
  for (uint32_t lane : lanes) above |= lane;
  return (above & ~0x7fu) == 0 && narrow_baseline(p + 4 * i, count - i, out + i);
}
#else
constexpr auto narrow_avx2 = narrow_baseline;
#endif

// Records narrowed and checked this many at a time, in the first cache.
constexpr size_t kBlockRecords = 64;

}  // namespace

size_t text_check(LaneTarget target, size_t n, const void* text, size_t width, int unit,
                  char* ascii) noexcept {
  if ((unit != 1 && unit != 4) || (unit == 4 && ascii == nullptr) || (n != 0 && text == nullptr)) {
    return 0;
  }
  if (width == 0) return n;
  const bool lanes = target != LaneTarget::kReference;
  const auto* in = static_cast<const unsigned char*>(text);
  if (unit == 1) return first_refused(in, n, width, lanes);
  const auto narrow = target == LaneTarget::kReference  ? narrow_reference
                      : target == LaneTarget::kBaseline ? narrow_baseline
                                                        : narrow_avx2;
  auto* out = reinterpret_cast<unsigned char*>(ascii);
  for (size_t first = 0; first < n; first += kBlockRecords) {
    const size_t count = n - first < kBlockRecords ? n - first : kBlockRecords;
    size_t end = first + count;
    if (!narrow(in + 4 * first * width, count * width, out + first * width)) {
      // The first record of the block with a code point above 127 ends it.
      for (end = first; narrow(in + 4 * end * width, width, out + end * width); ++end) {
      }
    }
    const size_t refused = first + first_refused(out + first * width, end - first, width, lanes);
    if (refused < first + count) return refused;
  }
  return n;
}

}  // namespace sattime::detail

extern "C" {

size_t sattime_text_check_n(size_t n, const void* text, size_t width, int unit, char* ascii) {
  using namespace sattime::detail;
  return text_check(best_lane_target(), n, text, width, unit, ascii);
}

}  // extern "C"
