// The bulk forms with a status array: each element converted on its own, its
// status stored, the first failure returned.
#ifndef SATTIME_BULK_HPP
#define SATTIME_BULK_HPP

#include <cstddef>

#include "sattime.h"

namespace sattime::detail {

// convert(i) for i in [0, n), each returning a status: status[i] holds it
// when status is not null, and the result is the first that is not
// SATTIME_OK (SATTIME_OK when every element converted).
template <class Convert>
inline int each_with_status(size_t n, int* status, Convert convert) noexcept {
  int first = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const int s = convert(i);
    if (status != nullptr) status[i] = s;
    if (first == SATTIME_OK) first = s;
  }
  return first;
}

}  // namespace sattime::detail

#endif  // SATTIME_BULK_HPP
