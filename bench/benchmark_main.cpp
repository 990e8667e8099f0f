// Times every case with Google Benchmark. A benchmark is named
// "operation/implementation"; one iteration is one pass over the kCount
// inputs, and items_per_second counts single conversions.
#include <string>

#include "cases.hpp"

int main(int argc, char** argv) {
  using sattime::bench::Case;
  for (const Case& c : sattime::bench::all_cases()) {
    const std::string name = std::string(c.op) + "/" + c.impl;
    benchmark::RegisterBenchmark(name.c_str(), [pass = c.pass](benchmark::State& state) {
      for (auto _ : state) pass();
      state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sattime::bench::kCount));
    });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
