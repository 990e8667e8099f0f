// The text formats done the host's way, as oracles for the library's own
// digit writers: gmtime_r/localtime_r and snprintf with the documented
// formats and millisecond rules; and a generator of varied Unix times.
#ifndef SATTIME_TEST_HOST_TEXT_HPP
#define SATTIME_TEST_HOST_TEXT_HPP

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "text.hpp"

namespace sattime::test {

// Unix seconds of January 1 of a year, from the civil-day arithmetic.
constexpr double jan1(int64_t year) {
  return static_cast<double>(sattime::detail::days_from_civil(year, 1, 1) * 86400);
}

enum class HostForm { kIso, kYearDay };
enum class HostMs { kRounded, kFloored };

// What unix2isodate (kIso, kRounded), ydhmsf (kYearDay, kRounded) or
// unix2ydhmsf (kYearDay, kFloored) should give for t in zone 'G' or 'L' with a
// buffer of `size` bytes: the whole second by truncation, the milliseconds
// floor(frac * 1000 [+ 0.0005]) with a negative count borrowing a second (the
// whole second taken downward) and 1000 carrying into the next; "Undefined
// time" for the fill value, a time the host cannot break down or a text that
// does not fit.
inline std::string host_text(double t, char zone, HostForm form, HostMs rule, size_t size) {
  const std::string undefined = "Undefined time";
  if (t == -32767.0 || !(std::fabs(t) < 0x1p63)) return undefined;
  long long whole = static_cast<long long>(t);
  const double frac = t - static_cast<double>(whole);
  const double scaled = rule == HostMs::kRounded ? frac * 1000.0 + 0.0005 : frac * 1000.0;
  int ms = static_cast<int>(std::floor(scaled));
  if (ms < 0) {
    ms += 1000;
    --whole;
  }
  if (ms == 1000) {
    ms = 0;
    ++whole;
  }
  const std::time_t secs = static_cast<std::time_t>(whole);
  std::tm tm{};
  if ((zone == 'G' ? gmtime_r(&secs, &tm) : localtime_r(&secs, &tm)) == nullptr) return undefined;
  char buf[128];
  const long long year = static_cast<long long>(tm.tm_year) + 1900;
  if (form == HostForm::kIso) {
    std::snprintf(buf, sizeof buf, "%lld-%02d-%02dT%02d:%02d:%02d.%03.0f", year, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<double>(ms));
    char suffix[16] = "Z";
    if (zone == 'L') {
      std::snprintf(suffix, sizeof suffix, "%+03d", static_cast<int32_t>(tm.tm_gmtoff) / 3600);
    }
    std::strcat(buf, suffix);
  } else {
    std::snprintf(buf, sizeof buf, "%lld%03d%02d%02d%02d%03.0f", year, tm.tm_yday + 1, tm.tm_hour,
                  tm.tm_min, tm.tm_sec, static_cast<double>(ms));
  }
  if (std::strlen(buf) + 1 > size) return undefined;
  return buf;
}

// Unix times of every kind the formatters meet: scan times 1958..2040 with
// millisecond fractions, some nudged to within a microsecond of a millisecond
// boundary; times before 1970; tiny, huge and integral values; the fill
// value; and raw bit patterns (NaN, infinities, subnormals).
inline std::vector<double> varied_times(size_t n, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int64_t> scan(-378691200, 2208988800);  // 1958 .. 2040
  std::uniform_int_distribution<int> ms(0, 999);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr double kNudges[] = {1e-7, -1e-7, 4e-7, -4e-7, 4.9e-7, 5.1e-7, -5e-7, 6e-7, -6e-7};
  std::vector<double> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const double scan_time = static_cast<double>(scan(rng)) + ms(rng) / 1000.0;
    switch (kind(rng)) {
      case 0:
      case 1:
      case 2:
        out.push_back(scan_time);
        break;
      case 3:
        out.push_back(scan_time + kNudges[rng() % std::size(kNudges)]);
        break;
      case 4:
        out.push_back(-unit(rng) * std::pow(10.0, 10.0 * unit(rng)));
        break;
      case 5:
        out.push_back((rng() % 2 ? 1 : -1) * std::pow(10.0, -20.0 + 40.0 * unit(rng)));
        break;
      case 6:
        out.push_back((rng() % 2 ? 1 : -1) * std::pow(10.0, 9.0 + 10.0 * unit(rng)));
        break;
      case 7:
        out.push_back(std::floor(scan_time));
        break;
      case 8: {
        const uint64_t bits = rng();
        double d = 0.0;
        std::memcpy(&d, &bits, sizeof d);
        out.push_back(d);
        break;
      }
      default:
        out.push_back(i % 2 ? -32767.0 : unit(rng) - 0.5);
        break;
    }
  }
  return out;
}

}  // namespace sattime::test

#endif  // SATTIME_TEST_HOST_TEXT_HPP
