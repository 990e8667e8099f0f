// sattime_text_check_n on a chosen target, for the tests that run each one.
#ifndef SATTIME_TEXT_RECORDS_HPP
#define SATTIME_TEXT_RECORDS_HPP

#include <cstddef>

#include "text_lanes.hpp"

namespace sattime::detail {

// sattime_text_check_n's result, computed with `target`'s code: the reference
// eight bytes at a time, the baseline with SSE2, AVX2 and AVX-512 with AVX2's
// packs for code points (x86-64; elsewhere every target is the reference).
size_t text_check(LaneTarget target, size_t n, const void* text, size_t width, int unit,
                  char* ascii) noexcept;

}  // namespace sattime::detail

#endif  // SATTIME_TEXT_RECORDS_HPP
