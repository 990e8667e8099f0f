/*
 * Builds the benchmarks' shared input data once, during static initialization, and holds the list
 * of registered cases. One seeded generator draws random times from 1958 through 2040, and each
 * time is written out in parallel arrays as seconds, calendar fields, text and packed bytes, so
 * index i means the same time in those arrays. Two evenly spaced scans follow. The draws come from
 * a single sequence, so adding or reordering one changes the values after it.
 */
#include "inputs.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace sattime::bench {

// A function-local static exists from the first call on, so static objects in other files can add
// cases whatever the initialization order.
std::vector<Case>& all_cases() {
  static std::vector<Case> cases;
  return cases;
}

namespace {

// Every generated text must fit its record.
void check(int length, std::size_t size) {
  // snprintf returns the length without the terminating zero, so a length equal to size already
  // means a cut text.
  if (length < 0 || static_cast<std::size_t>(length) >= size) std::abort();
}

Inputs make_inputs() {
  using namespace std::chrono;
  Inputs x{};
  // A fixed seed: every run, under every zone, converts the same values.
  std::mt19937_64 rng(20240611);
  const int64_t first = sys_seconds{sys_days{year{1958} / January / 1}}.time_since_epoch().count();
  const int64_t last = sys_seconds{sys_days{year{2041} / January / 1}}.time_since_epoch().count();
  // Both bounds are inclusive, hence last - 1.
  std::uniform_int_distribution<int64_t> whole(first, last - 1);
  std::uniform_int_distribution<int32_t> milli(0, 999), micro(0, 999);
  std::uniform_int_distribution<int32_t> delta(-86'400'000, 86'400'000);
  constexpr int64_t kUnixAt1993 = 725846400;
  for (std::size_t i = 0; i < kCount; ++i) {
    const int64_t s = whole(rng);
    const int32_t ms = milli(rng);
    // floor, not a truncating cast, since times before 1970 are negative: s = -1 gives day -1 and
    // second of day 86399.
    const sys_days day = floor<days>(sys_seconds{seconds{s}});
    const year_month_day ymd{day};
    const hh_mm_ss hms{sys_seconds{seconds{s}} - day};
    const int y = static_cast<int>(ymd.year());
    const int doy = (day - sys_days{ymd.year() / January / 1}).count() + 1;
    const int sod = static_cast<int>((sys_seconds{seconds{s}} - day).count());
    x.unix[i] = static_cast<double>(s) + ms / 1000.0;
    x.year[i] = static_cast<int16_t>(y);
    x.doy[i] = static_cast<int16_t>(doy);
    x.month[i] = static_cast<int16_t>(static_cast<unsigned>(ymd.month()));
    x.mday[i] = static_cast<int16_t>(static_cast<unsigned>(ymd.day()));
    x.hour[i] = static_cast<int16_t>(hms.hours().count());
    x.minute[i] = static_cast<int16_t>(hms.minutes().count());
    x.second[i] = static_cast<int16_t>(hms.seconds().count());
    x.sod[i] = sod + ms / 1000.0;
    // The leap count is left out: it moves an instant by seconds only.
    x.tai93[i] = static_cast<double>(s - kUnixAt1993) + ms / 1000.0;
    // 1104537600 is 725846400 plus the 378691200 seconds from 1958 to 1970.
    x.tai58[i] = x.tai93[i] + 1104537600.0 + 27.0;
    x.julian[i] = static_cast<int32_t>(day.time_since_epoch().count() + 2440588);
    x.msec[i] = sod * 1000 + ms;
    x.delta_ms[i] = delta(rng);
    check(std::snprintf(x.iso[i].data(), x.iso[i].size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", y,
                        x.month[i], x.mday[i], x.hour[i], x.minute[i], x.second[i], ms),
          x.iso[i].size());
    check(std::snprintf(x.zulu[i].data(), x.zulu[i].size(), "%04d%03d%02d%02d%02d%03d", y, doy,
                        x.hour[i], x.minute[i], x.second[i], ms),
          x.zulu[i].size());
    // ms / 10 truncates, so 999 gives 99; rounding up to 100 would add a digit.
    check(std::snprintf(x.ymd16[i].data(), x.ymd16[i].size(), "%04d%02d%02d%02d%02d%02d%02d", y,
                        x.month[i], x.mday[i], x.hour[i], x.minute[i], x.second[i], ms / 10),
          x.ymd16[i].size());
    const auto days1958 = static_cast<uint32_t>((day - sys_days{year{1958} / January / 1}).count());
    const auto ms_of_day = static_cast<uint32_t>(sod * 1000 + ms);
    const auto us = static_cast<uint32_t>(micro(rng));
    // High octet first: 1970-01-01 is day 4383, stored as 0x11, 0x1F. The last day, 30314, still
    // fits two octets.
    const uint8_t code[8] = {
        static_cast<uint8_t>(days1958 >> 8),   static_cast<uint8_t>(days1958),
        static_cast<uint8_t>(ms_of_day >> 24), static_cast<uint8_t>(ms_of_day >> 16),
        static_cast<uint8_t>(ms_of_day >> 8),  static_cast<uint8_t>(ms_of_day),
        static_cast<uint8_t>(us >> 8),         static_cast<uint8_t>(us)};
    std::copy(code, code + 8, x.ccsds.begin() + static_cast<std::ptrdiff_t>(8 * i));
  }
  const int64_t scan_start = whole(rng);
  const int64_t scan_day =
      std::uniform_int_distribution<int64_t>(first / 86400 + 1, last / 86400 - 1)(rng);
  const int32_t scan_ms = milli(rng);
  for (std::size_t i = 0; i < kCount; ++i) {
    const int64_t k = static_cast<int64_t>(i);
    x.scan_1ms[i] = static_cast<double>(scan_start) + static_cast<double>(scan_ms + k) / 1000.0;
    // Starts 180 s before a midnight, which index 1800 would reach. Computing from k avoids
    // accumulated rounding error.
    x.scan_10hz[i] = static_cast<double>(scan_day * 86400 - 180) + static_cast<double>(k) / 10.0;
  }
  return x;
}

}  // namespace

// A const at namespace scope is otherwise local to its file; extern lets other files link to it.
extern const Inputs in = make_inputs();

}  // namespace sattime::bench
