// Pre-generated random inputs, the same for every implementation of an
// operation: times from 1958 to 2040 with millisecond fractions, and every
// other representation of those times.
#ifndef SATTIME_BENCH_INPUTS_HPP
#define SATTIME_BENCH_INPUTS_HPP

#include "cases.hpp"

#include <array>
#include <cstdint>

namespace sattime::bench {

struct Inputs {
  template <class T>
  using Arr = std::array<T, kCount>;

  Arr<double> unix;                    // Unix seconds, whole + k / 1000
  Arr<int16_t> year, doy, month, mday;  // UTC calendar of unix
  Arr<int16_t> hour, minute, second;
  Arr<double> sod;                     // seconds of day, fraction included
  Arr<double> tai93, tai58;            // the same instants on the atomic scales
  Arr<int32_t> julian;                 // Julian day number of the date
  Arr<int32_t> msec;                   // milliseconds of day
  Arr<int32_t> delta_ms;               // addmsec increments, within a day either way
  Arr<std::array<char, 32>> iso;       // "YYYY-MM-DDThh:mm:ss.sssZ"
  Arr<std::array<char, 20>> zulu;      // "YYYYDDDhhmmssmmm"
  Arr<std::array<char, 20>> ymd16;     // "YYYYMMDDhhmmsscc"
  // CCSDS day-segmented codes, record i at ccsds[8 * i].
  std::array<uint8_t, 8 * kCount> ccsds;
};

extern const Inputs in;

}  // namespace sattime::bench

#endif  // SATTIME_BENCH_INPUTS_HPP
