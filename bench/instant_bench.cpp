// Exact instants beside the classic double functions doing the same work:
// sattime_from_civil / sattime_to_civil (UTC, and TAI with no leap table)
// against ymds2unix / unix2ymds, and sattime_parse / sattime_format of a
// millisecond ISO text against isodate2unix / unix2isodate. UTC has no
// instants before 1972, so the shared inputs' times before it are moved on by
// 28 years (the Gregorian calendar repeats itself then from 1901 to 2099);
// every implementation converts the same moved times.
#include <sattime.h>

#include <array>
#include <cstdio>
#include <vector>

#include "inputs.hpp"

namespace sattime::bench {
namespace {

// Midnight on 1 January 1972: 1970 and 1971 have 365 days each, and 730 * 86400 = 63072000.
constexpr double kUnix1972 = 63072000.0;
// 28 years hold 7 leap days here, so the step is 10227 days or 883612800 s. That is also exactly
// 1461 weeks, so a moved date keeps its month, day, leap-year status and weekday.
constexpr double k28Years = (28 * 365 + 7) * 86400.0;

// Parallel arrays: index i is the same moment in each of them, so the implementations of one
// operation convert equal times. An array added here must be filled in the same loop of
// instant_inputs().
struct InstantInputs {
  std::array<double, kCount> unix;  // in.unix, 1972 on
  std::array<int16_t, kCount> year, month, mday;
  std::array<double, kCount> sod;
  std::array<sattime_civil, kCount> utc, tai;
  std::array<sattime_instant, kCount> instant;
  std::array<std::array<char, 32>, kCount> iso;  // "YYYY-MM-DDThh:mm:ss.sssZ"
};

// Builds the arrays once, on the first call, and returns the same object from then on. The build
// reads in, which is defined in another translation unit, so a call from a namespace-scope
// initialiser could run before in is filled.
const InstantInputs& instant_inputs() {
  static const InstantInputs v = [] {
    InstantInputs x{};
    for (std::size_t i = 0; i < kCount; ++i) {
      double u = in.unix[i];
      // A time of -86400 (1969-12-31) becomes 883526400 (1997-12-31). Times from 1972 on stay as
      // they are.
      if (u < kUnix1972) u += k28Years;
      x.unix[i] = u;
      // h, mi and s only receive outputs that are not stored. The classic call takes seconds of
      // the day as one double, so x.sod comes from unix2yds below, whose year and day are dropped
      // in turn.
      int16_t h = 0, mi = 0;
      double s = 0;
      unix2ymdhms(u, &x.year[i], &x.month[i], &x.mday[i], &h, &mi, &s);
      int16_t y = 0, d = 0;
      unix2yds(u, &y, &d, &x.sod[i]);
      // The returned text is copied into this record, so each index owns its own characters. The
      // 24 characters and the terminator fit the 32 bytes.
      std::snprintf(x.iso[i].data(), x.iso[i].size(), "%s", unix2isodate(u, 'G'));
      // The instant comes from the text, not from u, so it holds the millisecond value that the
      // parse cases read. This has to precede the two civil conversions, which start from it.
      sattime_parse(x.iso[i].data(), SATTIME_UTC, &x.instant[i]);
      sattime_to_civil(x.instant[i], SATTIME_UTC, &x.utc[i]);
      // The TAI fields name the same instant as x.utc[i] but read ahead of it by the leap-second
      // offset, 37 s for a date in 2017.
      sattime_to_civil(x.instant[i], SATTIME_TAI, &x.tai[i]);
    }
    return x;
  }();
  return v;
}

// A pass of a body over every input index, the inputs fetched once per pass.
template <void (*Body)(const InstantInputs&, std::size_t)>
void each_instant() {
  // A function-local static is checked for initialisation at each call. Holding the reference
  // keeps that check out of the loop, and the first pass also pays for building the arrays.
  const InstantInputs& x = instant_inputs();
  for (std::size_t i = 0; i < kCount; ++i) Body(x, i);
}

void from_civil_utc(const InstantInputs& x, std::size_t i) {
  sattime_instant t;
  keep(sattime_from_civil(&x.utc[i], SATTIME_UTC, &t));
  keep(t);
}
// Reads x.tai, not x.utc: fields and scale have to match for this to rebuild the same instant as
// the UTC case.
void from_civil_tai(const InstantInputs& x, std::size_t i) {
  sattime_instant t;
  keep(sattime_from_civil(&x.tai[i], SATTIME_TAI, &t));
  keep(t);
}
void from_civil_classic(const InstantInputs& x, std::size_t i) {
  keep(ymds2unix(x.year[i], x.month[i], x.mday[i], x.sod[i]));
}

void to_civil_utc(const InstantInputs& x, std::size_t i) {
  sattime_civil c;
  keep(sattime_to_civil(x.instant[i], SATTIME_UTC, &c));
  keep(c);
}
void to_civil_tai(const InstantInputs& x, std::size_t i) {
  sattime_civil c;
  keep(sattime_to_civil(x.instant[i], SATTIME_TAI, &c));
  keep(c);
}
// The classic counterpart starts from the double in x.unix and returns seconds of the day in one
// double, where the exact form fills a sattime_civil.
void to_civil_classic(const InstantInputs& x, std::size_t i) {
  int16_t y, m, d;
  double s;
  unix2ymds(x.unix[i], &y, &m, &d, &s);
  keep(y);
  keep(s);
}

// Also serves as the "loop" row of sattime_parse_n, so a change here moves both results.
void parse_utc(const InstantInputs& x, std::size_t i) {
  sattime_instant t;
  keep(sattime_parse(x.iso[i].data(), SATTIME_UTC, &t));
  keep(t);
}
void parse_classic(const InstantInputs& x, std::size_t i) { keep(isodate2unix(x.iso[i].data())); }
void parse_classic_r(const InstantInputs& x, std::size_t i) {
  double t;
  keep(isodate2unix_r(x.iso[i].data(), &t));
  keep(t);
}

// The 3 asks for milliseconds, which keeps the text comparable with the classic one. 24 characters
// and a terminator fit buf.
void format_utc(const InstantInputs& x, std::size_t i) {
  char buf[32];
  keep(sattime_format(x.instant[i], SATTIME_UTC, 'A', 3, buf, sizeof buf));
  keep(buf[0]);
}
void format_classic(const InstantInputs& x, std::size_t i) {
  keep(unix2isodate(x.unix[i], 'G')[0]);
}
void format_classic_r(const InstantInputs& x, std::size_t i) {
  char buf[32];
  keep(unix2isodate_r(x.unix[i], 'G', buf, sizeof buf));
  keep(buf[0]);
}

// The bulk forms against their scalar loops.
void parse_n_ours() {
  // The records of x.iso lie back to back, so the address of the first and a stride of 32 bytes
  // describe the whole block. The output is static to keep kCount instants off the stack, and each
  // pass overwrites it.
  const InstantInputs& x = instant_inputs();
  static sattime_instant out[kCount];
  keep(sattime_parse_n(kCount, x.iso[0].data(), sizeof(std::array<char, 32>), SATTIME_UTC, out,
                       nullptr));
  keep(out[kCount - 1]);
}
void format_n_ours() {
  const InstantInputs& x = instant_inputs();
  static char out[kCount][32];
  keep(sattime_format_n(kCount, x.instant.data(), SATTIME_UTC, 'A', 3, out[0], 32, nullptr));
  keep(out[kCount - 1][0]);
}
// The same over sorted instants, 1 ms apart from 2017-07-14T02:40:00Z (the
// shared scan times may lie before 1972, which UTC instants do not reach).
void format_n_scan() {
  // Built during the first pass only; later passes time the formatting alone.
  static const std::vector<sattime_instant> scan = [] {
    std::vector<double> t(kCount);
    // Each time is computed from i instead of by adding up steps, so rounding errors do not build
    // up: i = 1500 gives 1500000001.5. Doubles of this size are about 0.24 microseconds apart, so
    // neighbours 1 ms apart stay distinct.
    for (std::size_t i = 0; i < kCount; ++i) t[i] = 1.5e9 + static_cast<double>(i) / 1000.0;
    std::vector<sattime_instant> v(kCount);
    sattime_from_unix_n(kCount, t.data(), v.data(), nullptr);
    return v;
  }();
  static char out[kCount][32];
  keep(sattime_format_n(kCount, scan.data(), SATTIME_UTC, 'A', 3, out[0], 32, nullptr));
  keep(out[kCount - 1][0]);
}
void from_unix_n_ours() {
  const InstantInputs& x = instant_inputs();
  static sattime_instant out[kCount];
  keep(sattime_from_unix_n(kCount, x.unix.data(), out, nullptr));
  keep(out[kCount - 1]);
}
void from_unix_one(const InstantInputs& x, std::size_t i) {
  sattime_instant t;
  keep(sattime_from_unix(x.unix[i], &t));
  keep(t);
}
// Reads the instants and writes doubles, the reverse of from_unix_n_ours over the same moments.
void to_unix_n_ours() {
  const InstantInputs& x = instant_inputs();
  static double out[kCount];
  keep(sattime_to_unix_n(kCount, x.instant.data(), out, nullptr));
  keep(out[kCount - 1]);
}
void to_unix_one(const InstantInputs& x, std::size_t i) { keep(sattime_to_unix(x.instant[i])); }

// Each row gives the operation, the implementation and the function that makes one pass. Rows
// sharing the first string are compared with each other, and the "loop" rows reuse a scalar body
// under the name of the bulk operation.
const Register kCases{
    {"sattime_from_civil", "sattime", each_instant<from_civil_utc>},
    {"sattime_from_civil", "sattime_tai", each_instant<from_civil_tai>},
    {"sattime_from_civil", "ymds2unix", each_instant<from_civil_classic>},
    {"sattime_to_civil", "sattime", each_instant<to_civil_utc>},
    {"sattime_to_civil", "sattime_tai", each_instant<to_civil_tai>},
    {"sattime_to_civil", "unix2ymds", each_instant<to_civil_classic>},
    {"sattime_parse", "sattime", each_instant<parse_utc>},
    {"sattime_parse", "isodate2unix", each_instant<parse_classic>},
    {"sattime_parse", "isodate2unix_r", each_instant<parse_classic_r>},
    {"sattime_format", "sattime", each_instant<format_utc>},
    {"sattime_format", "unix2isodate", each_instant<format_classic>},
    {"sattime_format", "unix2isodate_r", each_instant<format_classic_r>},
    {"sattime_from_unix", "sattime", each_instant<from_unix_one>},
    {"sattime_to_unix", "sattime", each_instant<to_unix_one>},
    {"sattime_parse_n", "sattime", parse_n_ours},
    {"sattime_parse_n", "loop", each_instant<parse_utc>},
    {"sattime_format_n", "sattime", format_n_ours},
    {"sattime_format_n", "loop", each_instant<format_utc>},
    {"sattime_format_n:scan_1ms", "sattime", format_n_scan},
    {"sattime_from_unix_n", "sattime", from_unix_n_ours},
    {"sattime_from_unix_n", "loop", each_instant<from_unix_one>},
    {"sattime_to_unix_n", "sattime", to_unix_n_ours},
    {"sattime_to_unix_n", "loop", each_instant<to_unix_one>},
};

}  // namespace
}  // namespace sattime::bench
