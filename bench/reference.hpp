// The other ways a user could do the library's jobs: the host's calls in the
// straightforward design, and the fast breakdown plus a fixed-width digit
// writer (or reader) that a hand-tuned caller would write.
#ifndef SATTIME_BENCH_REFERENCE_HPP
#define SATTIME_BENCH_REFERENCE_HPP

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace sattime::bench {

// The host's mktime of 1970-01-01 00:00:00 standard time, asked at each call
// as the straightforward design asks it.
inline int64_t host_gmt_offset() {
  std::tm tm{};
  tm.tm_mday = 1;
  tm.tm_year = 70;
  return std::mktime(&tm);
}

// Calendar to Unix seconds through the host's local-time conversion, then the
// 1970 offset removed.
inline double host_ymds2unix(int year, int month, int day, double secs) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  const int64_t t = std::mktime(&tm);
  return static_cast<double>(t - host_gmt_offset()) + secs;
}

inline double timegm_ymds2unix(int year, int month, int day, double secs) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return static_cast<double>(timegm(&tm)) + secs;
}

// UTC fields of a time for the text formatters: whole second taken downward,
// milliseconds rounded half a microsecond up and carried into the seconds
// (round) or floored (unix2ydhmsf).
struct TextFields {
  int year, month, mday, yday, hour, minute, second, ms;
};

// The UTC fields of a whole Unix second through <chrono>, with ms carried as
// given.
inline TextFields chrono_civil_fields(int64_t whole, int ms) {
  using namespace std::chrono;
  const sys_seconds s{seconds{whole}};
  const sys_days day = floor<days>(s);
  const year_month_day ymd{day};
  const int sod = static_cast<int>((s - day).count());
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>((day - sys_days{ymd.year() / January / 1}).count()) + 1,
          sod / 3600,
          sod / 60 % 60,
          sod % 60,
          ms};
}

inline TextFields chrono_text_fields(double t, bool round) {
  auto whole = static_cast<int64_t>(std::floor(t));
  const double frac_ms = (t - static_cast<double>(whole)) * 1000.0;
  int ms = static_cast<int>(round ? std::floor(frac_ms + 0.0005) : std::floor(frac_ms));
  if (ms == 1000) {
    ++whole;
    ms = 0;
  }
  return chrono_civil_fields(whole, ms);
}

// Fixed-width decimal digits, two at a time from a table.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* put2(char* p, int v) {
  p[0] = kDigitPairs[2 * v];
  p[1] = kDigitPairs[2 * v + 1];
  return p + 2;
}
inline char* put3(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 100);
  return put2(p + 1, v % 100);
}
inline char* put4(char* p, int v) { return put2(put2(p, v / 100), v % 100); }

// The fixed-width digit writers (the floor for text out): "YYYY-MM-DDThh:mm:ss.sssZ"
// and "YYYYDDDhhmmssmmm", no terminating zero; each returns the end.
inline char* put_isodate(char* p, const TextFields& f) {
  p = put4(p, f.year);
  *p++ = '-';
  p = put2(p, f.month);
  *p++ = '-';
  p = put2(p, f.mday);
  *p++ = 'T';
  p = put2(p, f.hour);
  *p++ = ':';
  p = put2(p, f.minute);
  *p++ = ':';
  p = put2(p, f.second);
  *p++ = '.';
  p = put3(p, f.ms);
  *p++ = 'Z';
  return p;
}
inline char* put_ydhmsf(char* p, const TextFields& f) {
  return put3(put2(put2(put2(put3(put4(p, f.year), f.yday), f.hour), f.minute), f.second), f.ms);
}

// Fixed-column digits, the floor for a reader of full-width texts.
inline int num(const char* p, int width) {
  int v = 0;
  for (int k = 0; k < width; ++k) v = v * 10 + (p[k] - '0');
  return v;
}
inline int64_t days_of(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / m / d}.time_since_epoch().count();
}

// The fields of "YYYY-MM-DDThh:mm:ss.sssZ" read by fixed columns, unchecked:
// days since 1970-01-01, seconds of the day (second included) and the second
// and milliseconds on their own.
struct IsoReading {
  int64_t days;
  int sod, second, ms;
};
inline IsoReading read_isodate(const char* p) {
  const int second = num(p + 17, 2);
  return {days_of(num(p, 4), num(p + 5, 2), num(p + 8, 2)),
          num(p + 11, 2) * 3600 + num(p + 14, 2) * 60 + second, second, num(p + 20, 3)};
}
inline double digits_isodate2unix(const char* p) {
  const IsoReading r = read_isodate(p);
  return static_cast<double>(r.days * 86400 + r.sod) + r.ms / 1000.0;
}

}  // namespace sattime::bench

#endif  // SATTIME_BENCH_REFERENCE_HPP
