// Runs every case once under callgrind's control for instruction counts:
// a first pass outside the measurement (lazy table load, symbol binding, the
// host's zone file), then one measured pass, dumped under the case's name.
// Run with valgrind --tool=callgrind --collect-atstart=no; bench/callgrind
// divides each dump by kCount. Arguments, if any, keep only the cases whose
// "operation/implementation" name contains one of them.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>

#include "cases.hpp"

int main(int argc, char** argv) {
  using sattime::bench::Case;
  for (const Case& c : sattime::bench::all_cases()) {
    const std::string name = std::string(c.op) + "/" + c.impl;
    bool wanted = argc < 2;
    for (int a = 1; a < argc; ++a) wanted = wanted || name.find(argv[a]) != std::string::npos;
    if (!wanted) continue;
    c.pass();
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    c.pass();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name.c_str());
  }
  std::printf("%zu\n", sattime::bench::kCount);
  return 0;
}
