// What the command (tools/) still takes from the library's private headers
// until it stands on sattime.h alone; nothing under src/ includes this file.
#ifndef SATTIME_INTERNAL_HPP
#define SATTIME_INTERNAL_HPP

#include "civil.hpp"
#include "leap.hpp"
#include "stop.hpp"
#include "text.hpp"

namespace sattime::detail {

using Breakdown = ZoneFields;
constexpr ZoneFields breakdown_utc(int64_t secs) noexcept { return utc_fields(secs); }

}  // namespace sattime::detail

#endif  // SATTIME_INTERNAL_HPP
