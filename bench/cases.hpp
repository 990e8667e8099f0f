// The benchmark cases: one operation done by several implementations over the
// same pre-generated inputs. The Google Benchmark program and the callgrind
// program run exactly these loops, so nanoseconds and instruction counts
// describe the same work.
#ifndef SATTIME_BENCH_CASES_HPP
#define SATTIME_BENCH_CASES_HPP

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace sattime::bench {

// Values per pass: every pass converts each input once.
inline constexpr std::size_t kCount = 4096;

struct Case {
  const char* op;    // the library operation, e.g. "yds2unix"
  const char* impl;  // "sattime" for the library itself, else the other way
  void (*pass)();    // converts all kCount inputs once
};

// Every case, grouped by operation in registration order; within an
// operation the library's own implementation comes first.
std::vector<Case>& all_cases();

struct Register {
  Register(std::initializer_list<Case> cases) {
    for (const Case& c : cases) all_cases().push_back(c);
  }
};

// A pass of a scalar body over every input index.
template <void (*Body)(std::size_t)>
void each() {
  for (std::size_t i = 0; i < kCount; ++i) Body(i);
}

template <class T>
inline void keep(const T& value) {
  benchmark::DoNotOptimize(value);
}

}  // namespace sattime::bench

#endif  // SATTIME_BENCH_CASES_HPP
