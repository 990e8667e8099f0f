// The vector targets of the runtime-dispatched kernels that this machine
// runs (the reference and the baseline always), for tests that run each
// target against the scalar code.
#ifndef SATTIME_TESTS_LANE_TARGETS_HPP
#define SATTIME_TESTS_LANE_TARGETS_HPP

#include <vector>

#include "text_lanes.hpp"

inline std::vector<sattime::detail::LaneTarget> running_lane_targets() {
  using sattime::detail::LaneTarget;
  std::vector<LaneTarget> found;
  for (int t = 0; t < sattime::detail::kLaneTargets; ++t) {
    if (sattime::detail::lane_target_runs(static_cast<LaneTarget>(t))) {
      found.push_back(static_cast<LaneTarget>(t));
    }
  }
  return found;
}

#endif  // SATTIME_TESTS_LANE_TARGETS_HPP
