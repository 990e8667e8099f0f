// Pre-generated random inputs, the same for every implementation of an
// operation: times from 1958 to 2040 with millisecond fractions, and every
// other representation of those times.
#ifndef SATTIME_BENCH_INPUTS_HPP
#define SATTIME_BENCH_INPUTS_HPP

#include <array>
#include <cstdint>

#include "cases.hpp"

namespace sattime::bench {

struct Inputs {
  template <class T>
  using Arr = std::array<T, kCount>;

  Arr<double> unix;  // Unix seconds, whole + k / 1000
  // Sorted scan times: 1 ms steps from a random millisecond (almost always
  // inside one UTC day), and 10 Hz from 3 minutes before a random UTC
  // midnight (a day boundary inside the pass, a year's end for one in 365).
  Arr<double> scan_1ms, scan_10hz;
  Arr<int16_t> year, doy, month, mday;  // UTC calendar of unix
  Arr<int16_t> hour, minute, second;
  Arr<double> sod;                  // seconds of day, fraction included
  Arr<double> tai93, tai58;         // the same instants on the atomic scales
  Arr<int32_t> julian;              // Julian day number of the date
  Arr<int32_t> msec;                // milliseconds of day
  Arr<int32_t> delta_ms;            // addmsec increments, within a day either way
  Arr<std::array<char, 32>> iso;    // "YYYY-MM-DDThh:mm:ss.sssZ"
  Arr<std::array<char, 20>> zulu;   // "YYYYDDDhhmmssmmm"
  Arr<std::array<char, 20>> ymd16;  // "YYYYMMDDhhmmsscc"
  // CCSDS day-segmented codes, record i at ccsds[8 * i].
  std::array<uint8_t, 8 * kCount> ccsds;
};

extern const Inputs in;

// The sorted inputs by name, for templates over the input.
enum class Scan { k1ms, k10hz };
inline const Inputs::Arr<double>& scan_times(Scan s) {
  return s == Scan::k1ms ? in.scan_1ms : in.scan_10hz;
}

}  // namespace sattime::bench

#endif  // SATTIME_BENCH_INPUTS_HPP
