// SHA-1 (FIPS 180-4), for the integrity hash that a leap-seconds.list
// carries; not for anything that needs collision resistance.
#ifndef SATTIME_SHA1_HPP
#define SATTIME_SHA1_HPP

#include <cstddef>
#include <cstdint>

namespace sattime::detail {

class Sha1 {
 public:
  void update(const char* data, size_t size) noexcept;
  // The digest as five big-endian 32-bit words; the object is spent.
  void finish(uint32_t digest[5]) noexcept;

 private:
  void block(const unsigned char* p) noexcept;
  uint32_t h_[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  unsigned char buffer_[64] = {};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes hashed
};

}  // namespace sattime::detail

#endif  // SATTIME_SHA1_HPP
