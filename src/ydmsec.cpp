// Year/day/millisecond triples: from calendar fields, from two text forms,
// and moved by a number of milliseconds.
#include <cmath>
#include <cstring>

#include "civil.hpp"
#include "records.hpp"
#include "scan.hpp"

using namespace sattime::detail;

namespace {

struct Ydmsec {
  int32_t year, day, msec;
};

// Calendar fields to a triple; false for a month outside 1..12, which has no
// row in the month table. Day and milliseconds are summed in 64 bits and
// narrowed modulo 2^32 (C++20), which gives exactly the wrapped 32-bit
// arithmetic of the classic code for every int32 input, without overflow.
inline bool ydmsec_of(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second, Ydmsec* out) noexcept {
  if (month < 1 || month > 12) return false;
  const int64_t doy = int64_t{day} + kStartOfMonth[is_leap_year(year) ? 1 : 0][month - 1];
  const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000;  // |ms| < 2^53
  *out = {year, static_cast<int32_t>(doy), static_cast<int32_t>(ms)};
  return true;
}

inline void write_fill(int32_t* year, int32_t* day, int32_t* msec) noexcept {
  *year = *day = *msec = kFill32;
}

// The two patterns read as scanf reads them, out of line so that the common
// case below keeps its registers.
// "%4d%2d%2d%2d%2d%2d%2d": true when all seven values were read.
[[gnu::noinline]] bool scan_compact_general(const char* p, int32_t f[7]) noexcept {
  Cursor in{p, p + std::strlen(p)};
  return scan_int(in, 4, &f[0]) && scan_int(in, 2, &f[1]) && scan_int(in, 2, &f[2]) &&
         scan_int(in, 2, &f[3]) && scan_int(in, 2, &f[4]) && scan_int(in, 2, &f[5]) &&
         scan_int(in, 2, &f[6]);
}

// "%4d-%2d-%2dT%2d:%2d:%2dZ": true when all six values were read. The final
// 'Z' cannot change the count, so it is not looked at.
[[gnu::noinline]] bool scan_iso_general(const char* p, int32_t f[6]) noexcept {
  Cursor in{p, p + std::strlen(p)};
  return scan_int(in, 4, &f[0]) && in.take('-') && scan_int(in, 2, &f[1]) && in.take('-') &&
         scan_int(in, 2, &f[2]) && in.take('T') && scan_int(in, 2, &f[3]) && in.take(':') &&
         scan_int(in, 2, &f[4]) && in.take(':') && scan_int(in, 2, &f[5]);
}

// Both patterns with their common case first: every field at its full width,
// with no white space and no sign, so each value sits at a fixed column.
inline bool scan_compact(const char* p, int32_t f[7]) noexcept {
  if (!has_shape(p, "9999999999999999")) return scan_compact_general(p, f);
  f[0] = read_digits<4>(p);
  for (int i = 1; i < 7; ++i) f[i] = read_digits<2>(p + 2 + 2 * i);
  return true;
}
inline bool scan_iso(const char* p, int32_t f[6]) noexcept {
  if (!has_shape(p, "9999-99-99T99:99:99")) return scan_iso_general(p, f);
  f[0] = read_digits<4>(p);
  for (int i = 1; i < 6; ++i) f[i] = read_digits<2>(p + 2 + 3 * i);
  return true;
}

}  // namespace

extern "C" {

SATTIME_API void ymdhms2ydmsec(int32_t year, int32_t month, int32_t day, int32_t hour,
                               int32_t minute, int32_t second, int32_t* year_out, int32_t* day_out,
                               int32_t* msec) {
  Ydmsec r;
  if (!ydmsec_of(year, month, day, hour, minute, second, &r)) {
    write_fill(year_out, day_out, msec);
    return;
  }
  *year_out = r.year;
  *day_out = r.day;
  *msec = r.msec;
}

SATTIME_API void date2ydmsec(const char* text, int32_t* year, int32_t* day, int32_t* msec) {
  int32_t f[7];
  Ydmsec r;
  if (text == nullptr || !scan_compact(text, f) ||
      !ydmsec_of(f[0], f[1], f[2], f[3], f[4], f[5], &r)) {
    write_fill(year, day, msec);
    return;
  }
  *year = r.year;
  *day = r.day;
  // Two-digit fields keep |r.msec| below 4e8, so the hundredths cannot overflow.
  *msec = r.msec + f[6] * 10;
}

SATTIME_API void isodate2ydmsec(const char* text, int32_t* year, int32_t* day, int32_t* msec) {
  int32_t f[6];
  Ydmsec r;
  if (text == nullptr || !scan_iso(text, f) || !ydmsec_of(f[0], f[1], f[2], f[3], f[4], f[5], &r)) {
    write_fill(year, day, msec);
    return;
  }
  *year = r.year;
  *day = r.day;
  *msec = r.msec;
}

SATTIME_API void addmsec(int32_t* year, int32_t* day, int32_t* msec, int32_t delta) {
  // Through Unix seconds, so day and year ends are crossed either way; year
  // and day are narrowed to the 16 bits those conversions take (modulo 2^16).
  const double u = delta / 1000.0 + yds2unix(static_cast<int16_t>(*year),
                                             static_cast<int16_t>(*day), *msec / 1000.0);
  int16_t y = 0, d = 0;
  double secs = 0.0;
  unix2yds(u, &y, &d, &secs);
  // Rounded, not truncated: the double seconds often land a hair below the
  // millisecond they stand for. secs is the fill value or lies in (-1, 86400),
  // so the product is far inside int32.
  long ms = std::lround(secs * 1000.0);
  // A sum on a whole second can come out of the double addition a hair to
  // either side of it, and unix2yds then names the neighbouring second
  // (1970-01-02 00:00:00 as day 1 and 86400000 ms). A whole second is named
  // from the second itself.
  if (secs != kFill && ms % 1000 == 0) {
    unix2yds(std::round(u), &y, &d, &secs);
    ms = std::lround(secs * 1000.0);
  }
  *year = y;
  *day = d;
  *msec = static_cast<int32_t>(ms);
}

SATTIME_API void ymdhms2ydmsec_n(size_t n, const int32_t* year, const int32_t* month,
                                 const int32_t* day, const int32_t* hour, const int32_t* minute,
                                 const int32_t* second, int32_t* year_out, int32_t* day_out,
                                 int32_t* msec) {
  for (size_t i = 0; i < n; ++i) {
    ymdhms2ydmsec(year[i], month[i], day[i], hour[i], minute[i], second[i], &year_out[i],
                  &day_out[i], &msec[i]);
  }
}

SATTIME_API int date2ydmsec_n(size_t n, const char* text, size_t width, int32_t* year, int32_t* day,
                              int32_t* msec) {
  if (width == 0) return SATTIME_ESIZE;
  RecordReader record;
  for (size_t i = 0; i < n; ++i)
    date2ydmsec(record(text + i * width, width), &year[i], &day[i], &msec[i]);
  return SATTIME_OK;
}

SATTIME_API int isodate2ydmsec_n(size_t n, const char* text, size_t width, int32_t* year,
                                 int32_t* day, int32_t* msec) {
  if (width == 0) return SATTIME_ESIZE;
  RecordReader record;
  for (size_t i = 0; i < n; ++i) {
    isodate2ydmsec(record(text + i * width, width), &year[i], &day[i], &msec[i]);
  }
  return SATTIME_OK;
}

SATTIME_API void addmsec_n(size_t n, int32_t* year, int32_t* day, int32_t* msec,
                           const int32_t* delta) {
  for (size_t i = 0; i < n; ++i) addmsec(&year[i], &day[i], &msec[i], delta[i]);
}

}  // extern "C"
