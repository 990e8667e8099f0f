// Sorted, dense Unix times as instrument scans give them, for the bulk
// forms' runs of values inside one day: runs in 1 ms, 0.1 s and finer steps
// across midnights that end a day, a month, a year, a leap day and a
// non-leap century's February, either side of 1970; the same runs
// backwards; jumps of half a day; fill values and NaN inside runs; and
// times a fraction of a millisecond before midnight, which round into the
// next day; and a run through the fill value itself.
#ifndef SATTIME_TEST_SCAN_TIMES_HPP
#define SATTIME_TEST_SCAN_TIMES_HPP

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "sattime.h"
#include "scoped_env.hpp"

namespace sattime::test {

inline std::vector<double> scan_times() {
  constexpr double kDay = 86400.0;
  // Midnights (UTC) the runs cross, and the fill value.
  const double midnights[] = {
      kDay,            // 1970-01-02
      0.0,             // 1970-01-01, negative times before it
      -kDay,           // 1969-12-31
      TIME_UNDEFINED,  // not a midnight: the fill value inside a run
      -3653 * kDay,    // 1960-01-01
      -3593 * kDay,    // 1960-03-01, after a leap day, before 1970
      951782400.0,     // 2000-02-29
      951868800.0,     // 2000-03-01
      946684800.0,     // 2000-01-01
      1435708800.0,    // 2015-07-01
      1709251200.0,    // 2024-03-01
      4107542400.0,    // 2100-03-01, no leap day before it
  };
  std::vector<double> v;
  for (const double m : midnights) {
    for (int k = -1500; k <= 1500; ++k) v.push_back(m + k / 1000.0);
    for (int k = -40; k <= 40; ++k) v.push_back(m + k * 0.1);
    for (int k = -20; k <= 20; ++k) v.push_back(m + k * 1e-4);
    v.push_back(TIME_UNDEFINED);
    for (int k = 0; k < 40; ++k) v.push_back(m - 0.02 + k * 0.001);
    v.push_back(std::nan(""));
    for (int k = 0; k < 40; ++k) v.push_back(m + 0.02 + k * 0.001);
    for (int k = 1500; k >= -1500; --k) v.push_back(m + k / 1000.0);
    for (int k = -4; k <= 4; ++k) v.push_back(m + k * 43200.25);
    for (const double d : {-0.0006, -0.0005, -0.0004999, -1e-7, 0.0, 1e-7}) v.push_back(m + d);
  }
  return v;
}

// The block a text bulk form must write: each record as the _r function
// writes it into record_size bytes, "Undefined time" where that fails, and
// zeros after the text to the record's width. Compared whole against a block
// the bulk form got filled with '#', it shows every byte is written.
template <class Scalar>
std::string expected_block(const std::vector<double>& t, char zone, size_t width,
                           size_t record_size, Scalar scalar) {
  std::string block(t.size() * width, '\0');
  for (size_t i = 0; i < t.size(); ++i) {
    char* rec = block.data() + i * width;
    if (scalar(t[i], zone, rec, record_size) != SATTIME_OK) {
      std::memcpy(rec, "Undefined time", sizeof "Undefined time");
    }
  }
  return block;
}

// A text bulk form against a loop of its _r function, byte for byte over
// whole records: both zone selectors under each host zone, at the record size
// and at a wider width.
using TextBulk = int (*)(size_t, const double*, char, char*, size_t);
using TextScalar = int (*)(double, char, char*, size_t);
inline void expect_bulk_matches_loop(const std::vector<double>& times, TextBulk bulk,
                                     TextScalar scalar, size_t record_size, size_t wide,
                                     std::initializer_list<const char*> zones) {
  for (const char* zone : zones) {
    ScopedTz tz(zone);
    for (const char sel : {'G', 'L'}) {
      for (const size_t width : {record_size, wide}) {
        SCOPED_TRACE(std::string(zone) + " " + sel + " width " + std::to_string(width));
        std::string block(times.size() * width, '#');
        ASSERT_EQ(SATTIME_OK, bulk(times.size(), times.data(), sel, block.data(), width));
        const std::string want = expected_block(times, sel, width, record_size, scalar);
        for (size_t i = 0; i < times.size(); ++i) {
          ASSERT_EQ(want.substr(i * width, width), block.substr(i * width, width))
              << i << ": " << std::hexfloat << times[i];
        }
      }
    }
  }
}

}  // namespace sattime::test

#endif  // SATTIME_TEST_SCAN_TIMES_HPP
