// The leap-second file reader on in-memory bytes, against glibc's own fscanf
// reading the same bytes through fmemopen: the first line skipped, then
// records by " %d %*s %*d =JD %f%*[^\n]" until one does not give both values.
// Properties: the same entries in the same order, never more than 31 of
// them, SATTIME_EFULL exactly when a 32nd entry after 1992 is met, and no
// read outside the input, which sits in an exact-size heap block so that
// AddressSanitizer sees the first byte past it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "check.hpp"
#include "leap.hpp"

using sattime::detail::kLeapSlots;
using sattime::detail::LeapTable;
using sattime::detail::parse_leap_records;
using sattime::fuzz::require;

namespace {

constexpr double kJulianDate1993 = 2448988.5;
constexpr double kUnixAt1993 = 725846400.0;

struct Reference {
  double unix_secs[kLeapSlots];
  double tai93[kLeapSlots];
  int32_t count = 0;
  bool full = false;
};

Reference read_with_fscanf(const uint8_t* data, size_t size) {
  Reference ref;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  require(f != nullptr, "fmemopen failed");
  for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
  }
  int year = 0;
  float jd = 0.0f;
  while (std::fscanf(f, " %d %*s %*d =JD %f%*[^\n]", &year, &jd) == 2) {
    if (year <= 1992) continue;
    if (ref.count == kLeapSlots - 1) {
      ref.full = true;
      break;
    }
    const double s = (static_cast<double>(jd) - kJulianDate1993) * 86400.0;
    ref.tai93[ref.count] = ref.count + s;
    ref.unix_secs[ref.count] = s + kUnixAt1993;
    ++ref.count;
  }
  std::fclose(f);
  return ref;
}

bool same(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<char[]> block(new char[size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  LeapTable table{};
  const int status = parse_leap_records(block.get(), size, &table);
  require(status == SATTIME_OK || status == SATTIME_EFULL, "status %d", status);
  require(table.count >= 0 && table.count <= kLeapSlots - 1, "count %d", table.count);
  if (size == 0) {
    require(status == SATTIME_OK && table.count == 0, "empty input gives %d entries", table.count);
    return 0;
  }

  const Reference ref = read_with_fscanf(data, size);
  require((status == SATTIME_EFULL) == ref.full, "status %d, fscanf %s a 32nd entry", status,
          ref.full ? "meets" : "does not meet");
  require(table.count == ref.count, "%d entries, fscanf reads %d", table.count, ref.count);
  for (int32_t i = 0; i < ref.count; ++i) {
    require(same(table.unix_secs[i], ref.unix_secs[i]) && same(table.tai93[i], ref.tai93[i]),
            "entry %d: %.17g, %.17g; fscanf gives %.17g, %.17g", i, table.unix_secs[i],
            table.tai93[i], ref.unix_secs[i], ref.tai93[i]);
  }
  return 0;
}
