// The leap-second loader's reading of a whole file, any format, on in-memory
// bytes. Properties: a status the loader documents; steps from 1972-01-01 on,
// ascending, within their slots; at most 31 classic entries; a tai-utc.dat
// reading the same classic table as the classic reader; findings within
// their ranges; and no read outside the input, which sits in an exact-size
// heap block so that AddressSanitizer sees the first byte past it; a
// refused list or IERS file's fault on one of its lines, with a cause.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "check.hpp"
#include "leap.hpp"

using sattime::detail::LeapData;
using sattime::fuzz::require;

namespace {

bool same(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<char[]> block(new char[size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  auto d = std::make_unique<LeapData>();
  const int status = sattime::detail::read_leap_data(block.get(), size, d.get());
  require(status == SATTIME_OK || status == SATTIME_EFULL || status == SATTIME_EREAD ||
              status == SATTIME_EHASH,
          "status %d", status);
  const int format = sattime::detail::detect_leap_format(block.get(), size);
  require(format == d->format, "format %d read as %d", format, d->format);
  require(d->table.count >= 0 && d->table.count <= sattime::detail::kLeapSlots - 1,
          "%d classic entries", d->table.count);
  if (format == SATTIME_LEAP_TAIUTC) {
    require(status == SATTIME_OK || status == SATTIME_EFULL, "tai-utc.dat status %d", status);
    sattime::detail::LeapTable classic{};
    const int classic_status = sattime::detail::parse_leap_records(block.get(), size, &classic);
    require(classic_status == status, "status %d, classic %d", status, classic_status);
    require(classic.count == d->table.count, "%d entries, classic %d", d->table.count,
            classic.count);
    for (int32_t i = 0; i < classic.count; ++i) {
      require(same(classic.unix_secs[i], d->table.unix_secs[i]) &&
                  same(classic.tai93[i], d->table.tai93[i]),
              "entry %d differs from the classic reading", i);
    }
  }
  // A refused list or IERS file names a line of its own (0: none) and says
  // why; a file read whole leaves no fault.
  const auto& fault = d->fault;
  require(std::memchr(fault.cause, '\0', sizeof fault.cause) != nullptr, "cause not terminated");
  const int64_t lines = 1 + static_cast<int64_t>(std::count(block.get(), block.get() + size, '\n'));
  require(fault.line >= 0 && fault.line <= lines, "fault on line %d of %lld", fault.line,
          static_cast<long long>(lines));
  if (status == SATTIME_OK || format == SATTIME_LEAP_TAIUTC) {
    require(fault.line == 0 && fault.cause[0] == '\0', "a fault where there is none");
  } else {
    require(fault.cause[0] != '\0', "status %d without a cause", status);
    require(fault.line > 0 || status == SATTIME_EHASH, "status %d without a line", status);
  }
  if (status != SATTIME_OK) return 0;
  const auto& steps = d->steps;
  require(steps.count >= 1 && steps.count <= sattime::detail::kUtcSlots, "%d steps", steps.count);
  require(steps.day[0] == sattime::detail::kDay1972, "first step on day %lld",
          static_cast<long long>(steps.day[0]));
  for (int32_t i = 1; i < steps.count; ++i) {
    require(steps.day[i - 1] < steps.day[i], "step %d not after the one before", i + 1);
  }
  require(d->irregular_step >= 0 && d->irregular_step <= sattime::detail::kUtcSlots + 1,
          "irregular step %d", d->irregular_step);
  require(d->stopped_line >= 0, "stopped line %d", d->stopped_line);
  require(format == SATTIME_LEAP_TAIUTC || d->stopped_line == 0,
          "stopped line outside tai-utc.dat");
  return 0;
}
