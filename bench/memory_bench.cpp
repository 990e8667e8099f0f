// The memory floor of each bulk form: a memcpy of the larger of the blocks
// it reads and writes, per element (the text records for the text forms, the
// 16-byte instants for the exact ones), over the same number of elements.
#include <cstdint>
#include <cstring>

#include "inputs.hpp"

namespace sattime::bench {
namespace {

alignas(64) char from[kCount * 32], to[kCount * 32];

template <std::size_t Bytes>
void copy() {
  std::memcpy(to, from, kCount * Bytes);
  keep(to[kCount * Bytes - 1]);
}

const Register kCases{
    {"isodate2unix_n", "memcpy", copy<32>},  // 32-byte records as the bench has them
    {"sattime_parse_n", "memcpy", copy<32>},
    {"unix2isodate_n", "memcpy", copy<30>},  // SATTIME_ISODATE_SIZE records
    {"ydhmsf_n", "memcpy", copy<17>},
    {"sattime_format_n", "memcpy", copy<32>},
    {"sattime_from_unix_n", "memcpy", copy<16>},  // the instants written
    {"sattime_to_unix_n", "memcpy", copy<16>},    // the instants read
    {"cds_decode_n", "memcpy", copy<16>},
    {"cuc_to_unix_n", "memcpy", copy<8>},
};

}  // namespace
}  // namespace sattime::bench
