// TAI93 and TAI58 conversions and the leap-second lookups, after the table
// load (each case's warm-up pass loads it).
#include <erfa.h>
#include <sattime.h>

#include "inputs.hpp"

namespace sattime::bench {
namespace {

// ERFA works in two-part Julian dates; 2440587.5 is 1970-01-01 00:00 UTC,
// and TAI93 = TAI - (1993-01-01 UTC) - 27 s.
inline constexpr double kJd1970 = 2440587.5;
// 1993-01-01 00:00 UTC: 23 years with 6 leap days are 8401 days, times 86400.
inline constexpr double kUnixAt1993 = 725846400.0;
// From 1958 to 1993 there are 12784 days, or 1104537600 s, and TAI was 27 s ahead of UTC at the
// 1993 epoch. The two TAI counts therefore differ by this constant at any time.
inline constexpr double kTai58At1993 = 1104537600.0 + 27.0;

// For t = 725846400 ERFA returns a TAI date 8401 days and 27 s after 1970, and the two
// subtractions leave 0, the TAI93 epoch.
inline double erfa_unix_to_tai93(double t) {
  double a = 0, b = 0;
  eraUtctai(kJd1970, t / 86400.0, &a, &b);
  // The large day numbers are subtracted before b is added. A single double near 2.4 million days
  // resolves only about 40 microseconds, so a + b first would lose the milliseconds.
  return ((a - kJd1970) + b) * 86400.0 - kUnixAt1993 - 27.0;
}
// Puts the epoch and the 27 s back to get TAI seconds counted from 1970, then lets ERFA remove the
// offset: 0 becomes 725846427 on TAI and 725846400 in UTC.
inline double erfa_tai93_to_unix(double tai93) {
  double a = 0, b = 0;
  eraTaiutc(kJd1970, (tai93 + kUnixAt1993 + 27.0) / 86400.0, &a, &b);
  return ((a - kJd1970) + b) * 86400.0;
}
// eraDat wants a calendar date and day fraction, so the time goes through eraJd2cal first.
inline int erfa_leap_count(double unix) {
  int y = 0, m = 0, d = 0;
  double fd = 0, dat = 0;
  eraJd2cal(kJd1970, unix / 86400.0, &y, &m, &d, &fd);
  eraDat(y, m, d, fd, &dat);
  // dat is TAI - UTC in seconds. A date in 2017 has 37 and gives 10; dates before 1993 have 27 or
  // less and give 0, never a negative count.
  return dat > 27.0 ? static_cast<int>(dat) - 27 : 0;
}

void u2t93_ours(std::size_t i) { keep(unix_to_tai93(in.unix[i])); }
void u2t93_erfa(std::size_t i) { keep(erfa_unix_to_tai93(in.unix[i])); }
void t932u_ours(std::size_t i) { keep(tai93_to_unix(in.tai93[i])); }
void t932u_erfa(std::size_t i) { keep(erfa_tai93_to_unix(in.tai93[i])); }
void u2t58_ours(std::size_t i) { keep(unix_to_tai58(in.unix[i])); }
// Goes through TAI93 and shifts by the constant, so its cost is that of the TAI93 case plus one
// addition.
void u2t58_erfa(std::size_t i) { keep(erfa_unix_to_tai93(in.unix[i]) + kTai58At1993); }
void t582u_ours(std::size_t i) { keep(tai58_to_unix(in.tai58[i])); }
void t582u_erfa(std::size_t i) { keep(erfa_tai93_to_unix(in.tai58[i] - kTai58At1993)); }
void yds2tai_ours(std::size_t i) { keep(yds2tai93(in.year[i], in.doy[i], in.sod[i])); }
// Starts from 1 January of the year and adds doy - 1, as day 1 is that date itself. The time of
// day joins the small second part of the Julian date, where precision is kept.
void yds2tai_erfa(std::size_t i) {
  double a = 0, b = 0, c = 0, d = 0;
  eraCal2jd(in.year[i], 1, 1, &a, &b);
  eraUtctai(a, b + (in.doy[i] - 1) + in.sod[i] / 86400.0, &c, &d);
  keep(((c - kJd1970) + d) * 86400.0 - kUnixAt1993 - 27.0);
}
void leap_unix_ours(std::size_t i) { keep(leapseconds_since_1993_unix(in.unix[i])); }
void leap_unix_erfa(std::size_t i) { keep(erfa_leap_count(in.unix[i])); }
void leap_tai_ours(std::size_t i) { keep(leapseconds_since_1993(in.tai93[i])); }
// The table is looked up by UTC date, so the TAI93 time is first converted back to Unix seconds.
void leap_tai_erfa(std::size_t i) { keep(erfa_leap_count(erfa_tai93_to_unix(in.tai93[i]))); }

// Shared by bulk and loop, so both write to the same memory.
double out[kCount];

// kIn names the input array: unix, tai93 or tai58.
template <int (*Bulk)(std::size_t, const double*, double*), Inputs::Arr<double> Inputs::*kIn>
void bulk() {
  // The member pointer is a template argument, so the array is chosen at compile time and each
  // instantiation is a plain function for the table below.
  keep(Bulk(kCount, (in.*kIn).data(), out));
}
template <double (*Scalar)(double), Inputs::Arr<double> Inputs::*kIn>
void loop() {
  for (std::size_t i = 0; i < kCount; ++i) out[i] = Scalar((in.*kIn)[i]);
  keep(out[kCount - 1]);
}

// The input member must match the scale the function reads: Inputs::unix for the unix_to_ rows,
// Inputs::tai93 or Inputs::tai58 for the inverse ones.
const Register kCases{
    {"unix_to_tai93", "sattime", each<u2t93_ours>},
    {"unix_to_tai93", "erfa", each<u2t93_erfa>},
    {"tai93_to_unix", "sattime", each<t932u_ours>},
    {"tai93_to_unix", "erfa", each<t932u_erfa>},
    {"unix_to_tai58", "sattime", each<u2t58_ours>},
    {"unix_to_tai58", "erfa", each<u2t58_erfa>},
    {"tai58_to_unix", "sattime", each<t582u_ours>},
    {"tai58_to_unix", "erfa", each<t582u_erfa>},
    {"yds2tai93", "sattime", each<yds2tai_ours>},
    {"yds2tai93", "erfa", each<yds2tai_erfa>},
    {"leapseconds_since_1993_unix", "sattime", each<leap_unix_ours>},
    {"leapseconds_since_1993_unix", "erfa", each<leap_unix_erfa>},
    {"leapseconds_since_1993", "sattime", each<leap_tai_ours>},
    {"leapseconds_since_1993", "erfa", each<leap_tai_erfa>},
    {"unix_to_tai93_n", "sattime", bulk<unix_to_tai93_n, &Inputs::unix>},
    {"unix_to_tai93_n", "loop", loop<unix_to_tai93, &Inputs::unix>},
    {"tai93_to_unix_n", "sattime", bulk<tai93_to_unix_n, &Inputs::tai93>},
    {"tai93_to_unix_n", "loop", loop<tai93_to_unix, &Inputs::tai93>},
    {"unix_to_tai58_n", "sattime", bulk<unix_to_tai58_n, &Inputs::unix>},
    {"unix_to_tai58_n", "loop", loop<unix_to_tai58, &Inputs::unix>},
    {"tai58_to_unix_n", "sattime", bulk<tai58_to_unix_n, &Inputs::tai58>},
    {"tai58_to_unix_n", "loop", loop<tai58_to_unix, &Inputs::tai58>},
};

}  // namespace
}  // namespace sattime::bench
