// Hostile leap tables driving the instant and text paths. The input is a
// whole leap-second file, loaded as sattime_leap_load loads one; around
// every TAI-UTC step of the table it gives (and through a few of the input's
// own instants) the UTC reading has fields in range, formats in forms A and
// B to text that parses back to the same instant, and the Unix seconds of a
// whole second outside an inserted one come back to it. No sanitizer report
// on the way; a refused file leaves the table in use as it was.
#include <cstdint>
#include <cstring>
#include <memory>

#include "check.hpp"
#include "leap.hpp"
#include "sattime.h"

using sattime::fuzz::require;

namespace {

constexpr int64_t kAtto = 1000000000000000000;
// 0001-01-01T00:00:00 and 9999-12-31T23:59:59 in TAI58 seconds, with a day
// kept clear at each end for the UTC offset.
constexpr int64_t kFirstSec = -61756819200 + 86400 * 2;
constexpr int64_t kLastSec = 253375315199 - 86400 * 2;

void check_instant(sattime_instant t) {
  sattime_civil c{};
  const int status = sattime_to_civil(t, SATTIME_UTC, &c);
  if (status != SATTIME_OK) {
    require(status == SATTIME_ERANGE, "to_civil status %d at %lld", status,
            static_cast<long long>(t.sec));
    return;
  }
  require(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 && c.hour >= 0 &&
              c.hour <= 23 && c.minute >= 0 && c.minute <= 59 && c.second >= 0 && c.second <= 60,
          "fields %d-%d-%d %d:%d:%d at %lld", c.year, c.month, c.day, c.hour, c.minute, c.second,
          static_cast<long long>(t.sec));
  require(c.second < 60 || (c.hour == 23 && c.minute == 59), "second 60 at %d:%d", c.hour,
          c.minute);
  for (const char form : {'A', 'B'}) {
    char text[48];
    std::memset(text, '#', sizeof text);
    const int f = sattime_format(t, SATTIME_UTC, form, 18, text, sizeof text);
    require(f == SATTIME_OK, "format %c status %d at %lld", form, f, static_cast<long long>(t.sec));
    require(std::memchr(text, '\0', sizeof text) != nullptr, "text not terminated");
    sattime_instant back{};
    const int p = sattime_parse(text, SATTIME_UTC, &back);
    require(p == SATTIME_OK && back.sec == t.sec && back.asec == t.asec,
            "%s parses to status %d, %lld (from %lld)", text, p, static_cast<long long>(back.sec),
            static_cast<long long>(t.sec));
  }
  if (c.second < 60 && t.asec == 0) {
    const double u = sattime_to_unix(t);
    sattime_instant again{};
    require(sattime_from_unix(u, &again) == SATTIME_OK && again.sec == t.sec,
            "Unix %.17g of %lld reads back as %lld", u, static_cast<long long>(t.sec),
            static_cast<long long>(again.sec));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<char[]> block(new char[size + 1]);
  if (size > 0) std::memcpy(block.get(), data, size);
  const int status = sattime::detail::load_leap_bytes(block.get(), size, "fuzz");
  if (status != SATTIME_OK) {
    require(status == SATTIME_EFULL || status == SATTIME_EREAD || status == SATTIME_EHASH ||
                status == SATTIME_EEMPTY,
            "load status %d", status);
    return 0;
  }
  const sattime::detail::UtcSteps* steps = nullptr;
  require(sattime::detail::utc_steps(&steps) == SATTIME_OK, "no steps after a load");
  for (int32_t i = 1; i < steps->count; ++i) {
    const int32_t d = steps->tai_utc[i] - steps->tai_utc[i - 1];
    require(d == 1 || d == -1, "step %d of %d s", i + 1, d);
  }
  for (int32_t i = 0; i < steps->count; ++i) {
    const int64_t start = (steps->day[i] + 4383) * 86400 + steps->tai_utc[i];
    for (int64_t k = -3; k <= 3; ++k) {
      const int64_t sec = start + k;
      if (sec < kFirstSec || sec > kLastSec) continue;
      check_instant({sec, 0});
      check_instant({sec, kAtto - 1});
    }
  }
  // A few instants the input names: its first bytes as TAI58 seconds.
  for (size_t at = 0; at + 8 <= size && at < 64; at += 8) {
    int64_t sec = 0;
    std::memcpy(&sec, data + at, sizeof sec);
    sec = kFirstSec + static_cast<int64_t>(static_cast<uint64_t>(sec) %
                                           static_cast<uint64_t>(kLastSec - kFirstSec));
    check_instant({sec, static_cast<int64_t>(static_cast<uint64_t>(sec) % kAtto)});
  }
  // The classic scales take any table too.
  const double t = unix_to_tai93(1.5e9);
  require(t == t, "unix_to_tai93 NaN");
  char text[SATTIME_ISODATE_SIZE];
  require(unix2isodate_r(tai93_to_unix(t), 'G', text, sizeof text) == SATTIME_OK,
          "tai93_to_unix text");
  return 0;
}
