// The other ways a user could do the library's jobs: the host's calls in the
// straightforward design, and the fast breakdown plus a fixed-width digit
// writer that a hand-tuned caller would write.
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

inline TextFields chrono_text_fields(double t, bool round) {
  using namespace std::chrono;
  auto whole = static_cast<int64_t>(std::floor(t));
  const double frac_ms = (t - static_cast<double>(whole)) * 1000.0;
  int ms = static_cast<int>(round ? std::floor(frac_ms + 0.0005) : std::floor(frac_ms));
  if (ms == 1000) {
    ++whole;
    ms = 0;
  }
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

}  // namespace sattime::bench

#endif  // SATTIME_BENCH_REFERENCE_HPP
