// SHA-1 as FIPS 180-4 defines it: 64-byte blocks, each expanded to 80 words
// and folded into five state words by 80 rounds of four kinds; the message
// is padded with 0x80, zeros and its length in bits.
#include "sha1.hpp"

#include <cstring>

namespace sattime::detail {

namespace {

// Input bytes gather in buffer_ through update, which passes each full 64 bytes to block to be
// folded into h_; finish pads through the same update, then copies h_ out. Nothing resets the
// state, so one object hashes one message.
constexpr uint32_t rotl(uint32_t x, int n) noexcept { return (x << n) | (x >> (32 - n)); }

}  // namespace

void Sha1::block(const unsigned char* p) noexcept {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 |
           uint32_t{p[4 * i + 3]};
  }
  for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
}

void Sha1::update(const char* data, size_t size) noexcept {
  length_ += size;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  while (size > 0) {
    // With 60 bytes buffered and 10 given, 4 complete the block and 6 start the next.
    const size_t n = size < 64 - buffered_ ? size : 64 - buffered_;
    std::memcpy(buffer_ + buffered_, p, n);
    buffered_ += n;
    p += n;
    size -= n;
    if (buffered_ == 64) {
      block(buffer_);
      buffered_ = 0;
    }
  }
}

void Sha1::finish(uint32_t digest[5]) noexcept {
  // Taken before padding, because the update calls below also advance length_.
  const uint64_t bits = length_ * 8;
  const char kPad = static_cast<char>(0x80);
  update(&kPad, 1);
  // Zeros run up to byte 56, leaving 8 for the length; a 56-byte message stands at 57 after 0x80,
  // so its padding spills into a second block.
  const char kZero = 0;
  while (buffered_ != 56) update(&kZero, 1);
  char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<char>(bits >> (56 - 8 * i));
  // These 8 bytes fill the buffer, so the last block is folded before h_ is read.
  update(length, 8);
  for (int i = 0; i < 5; ++i) digest[i] = h_[i];
}

}  // namespace sattime::detail
