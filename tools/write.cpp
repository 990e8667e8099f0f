// Writing the command's time forms: ISO text by sattime_format, the codes by
// the library's encoders, the classic scales exactly from the Unix parts.
#include <time.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>

#include "codes.hpp"
#include "forms.hpp"
#include "moment.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int put_int(int64_t v, char* dst) {
  const auto [end, ec] = std::to_chars(dst, dst + kFieldMax - 1, v);
  if (ec != std::errc()) return -1;
  *end = '\0';
  return static_cast<int>(end - dst);
}

// The eight decimal digits of v (below 10^8), leading zeros included, as the
// bytes of a little-endian word, first digit lowest: v split into two halves
// of four digits, each half into pairs and each pair into digits, every split
// done in all lanes of the word by one multiply-shift (x * 10486 >> 20 is
// x / 100 for x below 10^4, x * 103 >> 10 is x / 10 below 100).
constexpr uint64_t eight_digit_text(uint32_t v) {
  const uint64_t halves = v / 10000 | static_cast<uint64_t>(v % 10000) << 32;
  const uint64_t high_pairs = (halves * 10486 >> 20) & 0x0000007F0000007F;
  const uint64_t pairs = (halves - 100 * high_pairs) << 16 | high_pairs;
  const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return (tens | (pairs - 10 * tens) << 8) + 0x3030303030303030;
}
// Both multiply-shifts, checked over the whole range they serve.
static_assert([] {
  for (uint64_t x = 0; x < 10000; ++x) {
    if ((x * 10486 >> 20) != x / 100 || (x < 100 && (x * 103 >> 10) != x / 10)) return false;
  }
  return true;
}());
static_assert(eight_digit_text(12345678) == 0x3837363534333231);
static_assert(eight_digit_text(0) == 0x3030303030303030);

// The word's eight bytes stored at p; the writers' fields have room past
// their texts for the bytes after its end.
void store_word(uint64_t text, char* p) { std::memcpy(p, &text, sizeof text); }

// Writes v (below 10^10) without leading zeros at p and returns the end.
char* put_digits(uint64_t v, char* p) {
  if constexpr (std::endian::native != std::endian::little) {
    return std::to_chars(p, p + 10, v).ptr;
  } else {
    constexpr uint64_t kEight = 100000000;
    const uint64_t text = eight_digit_text(static_cast<uint32_t>(v % kEight));
    if (v >= kEight) {
      const uint64_t high = v / kEight;
      if (high >= 10) *p++ = static_cast<char>('0' + high / 10);
      *p++ = static_cast<char>('0' + high % 10);
      store_word(text, p);
      return p + 8;
    }
    // Leading zeros are the low bytes equal to '0'; the last digit stays.
    const int zeros = std::countr_zero(text ^ 0x3030303030303030) / 8;
    const int skip = zeros < 8 ? zeros : 7;
    store_word(text >> (8 * skip), p);
    return p + 8 - skip;
  }
}

// v as a decimal of at most six fraction digits, when one reads back as v;
// -1 when none does. Below 2^33 a double's spacing is under 10^-6, so at most
// one such decimal reads back as v, and every shorter text that does is that
// decimal without its trailing zeros: it is the shortest text, the one
// to_chars would give, at a tenth of the cost (millisecond and microsecond
// times, the usual output of the readers).
int put_micro_decimal(double v, char* dst) {
  constexpr double kBelow = 8589934592.0;  // 2^33
  constexpr int64_t kScale = 1000000;
  if (!(std::fabs(v) < kBelow)) return -1;
  // |v| * 10^6 < 2^53: the integer is exact and the division correctly
  // rounded, so the test holds exactly when the decimal reads back as v
  // (an integer rounded the wrong way fails it and takes the long way).
  const double scaled = v * static_cast<double>(kScale);
  const int64_t n = static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  if (static_cast<double>(n) / static_cast<double>(kScale) != v) return -1;
  char* p = dst;
  if (n < 0) *p++ = '-';
  const uint64_t a = static_cast<uint64_t>(n < 0 ? -n : n);
  p = put_digits(a / kScale, p);
  const uint64_t frac = a % kScale;
  if (frac != 0) {
    *p++ = '.';
    if constexpr (std::endian::native != std::endian::little) {
      constexpr int kDigits = 6;
      for (int i = kDigits - 1, f = static_cast<int>(frac); i >= 0; --i, f /= 10)
        p[i] = static_cast<char>('0' + f % 10);
      p += kDigits;
      while (p[-1] == '0') --p;
    } else {
      // The six digits in the word's low bytes, zero bytes above; its
      // trailing '0' digits and those zero bytes are dropped.
      const uint64_t digits = eight_digit_text(static_cast<uint32_t>(frac)) >> 16;
      store_word(digits, p);
      p += 8 - std::countl_zero(digits ^ 0x0000303030303030) / 8;
    }
  }
  *p = '\0';
  return static_cast<int>(p - dst);
}

// Shortest fixed-point text that reads back as the same double.
int put_double(double v, char* dst) {
  if (const int n = put_micro_decimal(v, dst); n >= 0) return n;
  const auto [end, ec] = std::to_chars(dst, dst + kFieldMax - 1, v + 0.0, std::chars_format::fixed);
  if (ec != std::errc()) return -1;
  *end = '\0';
  return static_cast<int>(end - dst);
}

// Whole seconds (the floor) and attoseconds as a decimal, trailing zeros
// of the fraction dropped: -1 and 0.75 s is -0.25.
int put_seconds(int64_t whole, int64_t asec, char* dst) {
  int n = 0;
  if (whole < 0 && asec != 0) {
    dst[n++] = '-';
    const int k = put_int(-whole - 1, dst + n);
    if (k < 0) return -1;
    n += k;
    asec = kAttosPerSecond - asec;
  } else {
    n = put_int(whole, dst);
  }
  if (n < 0 || asec == 0) return n;
  char* p = dst + n;
  *p++ = '.';
  for (int64_t scale = kAttosPerSecond / 10; asec != 0; scale /= 10) {
    *p++ = static_cast<char>('0' + asec / scale);
    asec %= scale;
  }
  *p = '\0';
  return static_cast<int>(p - dst);
}

// Three numbers, blank-separated or as a JSON array.
int put_triple(int64_t a, int64_t b, const char* c, bool json, char* dst) {
  const int n = std::snprintf(dst, kFieldMax, json ? "[%lld,%lld,%s]" : "%lld %lld %s",
                              static_cast<long long>(a), static_cast<long long>(b), c);
  return n < 0 || static_cast<size_t>(n) >= kFieldMax ? -1 : n;
}

int put_pair(int64_t a, const char* b, bool json, char* dst) {
  const int n =
      std::snprintf(dst, kFieldMax, json ? "[%lld,%s]" : "%lld %s", static_cast<long long>(a), b);
  return n < 0 || static_cast<size_t>(n) >= kFieldMax ? -1 : n;
}

// +hh, +hh:mm where the offset has minutes, +hh:mm:ss where it has seconds
// (local mean time before standard zones); nullptr from 100 hours on.
char* put_offset(char* p, int64_t east) {
  constexpr int64_t kMaxOffset = 100 * 3600;
  if (east <= -kMaxOffset || east >= kMaxOffset) return nullptr;
  const int32_t a = static_cast<int32_t>(east < 0 ? -east : east);
  p += std::sprintf(p, "%c%02d", east < 0 ? '-' : '+', a / 3600);
  if (a % 3600 != 0) p += std::sprintf(p, ":%02d", a / 60 % 60);
  if (a % 60 != 0) p += std::sprintf(p, ":%02d", a % 60);
  return p;
}

enum class Text { kIso, kIsoLocal, kYmdhms, kYdhmsf };

// The UTC iso, ymdhms or ydhmsf text of a moment read as exact Unix parts
// (never inside an inserted second) with milliseconds, by the classic
// formatters, which cost half of sattime_format's breakdown; 0 where they do
// not give the same text. t, the whole second plus the millisecond's nearest
// double, is off the exact time by at most half the double's spacing and
// 10^-16 s; the classic rounding, half a microsecond up, takes it back to
// those milliseconds while the spacing stays below a microsecond: from -2^33
// to 2^33 seconds, years 1697 to 2242, where the year has four digits as in
// sattime_format's text.
int classic_text(Text form, const Moment& m, bool json, char* dst) {
  constexpr int64_t kBound = int64_t{1} << 33;
  if (m.exact || !m.parts || m.whole < -kBound || m.whole >= kBound || m.asec < 0 ||
      m.asec >= kAttosPerSecond)
    return 0;
  const double t =
      static_cast<double>(m.whole) + kMsFractions[static_cast<size_t>(m.asec / kAttosPerMs)];
  // The classic fill value, which they write as "Undefined time".
  if (t == TIME_UNDEFINED) return 0;
  char* p = dst + (json ? 1 : 0);
  size_t n = 0;
  if (form == Text::kYdhmsf) {
    constexpr size_t kYdhmsfLength = 16;  // YYYYDDDhhmmssmmm
    if (ydhmsf_r(t, 'G', p, kFieldMax - 2) != SATTIME_OK) return 0;
    n = kYdhmsfLength;
  } else {
    constexpr size_t kIsoLength = 24;  // YYYY-MM-DDThh:mm:ss.sssZ
    if (unix2isodate_r(t, 'G', p, kFieldMax - 2) != SATTIME_OK) return 0;
    n = kIsoLength;
    if (form == Text::kYmdhms) {
      p[10] = ' ';
      --n;
    }
  }
  if (json) {
    dst[0] = '"';
    p[n++] = '"';
  }
  p[n] = '\0';
  return static_cast<int>(p + n - dst);
}

// The text of one of the UTC or local forms: 'A' (or 'B' for ydhmsf). Exact
// UTC from sattime_format in its UTC scale; local time and times before 1972
// from sattime_civil_format, the fields of their wall clock on the proleptic
// calendar, with second 60 where the library's UTC fields have it. Returns
// the length, -1 when no text can be had.
int text_of(Text form, const Moment& m, const WriteOptions& opt, char* dst) {
  const bool local = opt.local || form == Text::kIsoLocal;
  const bool ydhmsf = form == Text::kYdhmsf;
  const int digits = ydhmsf ? kDefaultDigits : opt.digits;
  if (!local && digits == kDefaultDigits) {
    if (const int n = classic_text(form, m, opt.json, dst)) return n;
  }
  const char letter = ydhmsf ? 'B' : 'A';
  char text[64];
  int64_t east = 0;
  // The library's text: YYYY-MM-DDThh:mm:ss or YYYY-DDDThh:mm:ss, the fraction.
  size_t n = (letter == 'A' ? 19 : 17) + (digits > 0 ? 1 + static_cast<size_t>(digits) : 0);
  if (m.exact && !local) {
    if (sattime_format(m.t, SATTIME_UTC, letter, digits, text, sizeof text) != SATTIME_OK)
      return -1;
    ++n;  // Z
  } else {
    int64_t whole = 0;
    int64_t asec = 0;
    bool sixty = false;
    if (!unix_parts(m, &whole, &asec, &sixty)) return -1;
    if (local) {
      const time_t tt = static_cast<time_t>(whole);
      std::tm tm{};
      if (!localtime_r(&tt, &tm)) return -1;
      east = tm.tm_gmtoff;
    }
    // The wall clock's fields on the proleptic calendar; inside an inserted
    // second, those of the second before (23:59:59 UTC) with second 60.
    const int64_t wall = whole + east;
    if (!(static_cast<double>(wall) >= kMinUnix && static_cast<double>(wall) < kMaxUnix)) return -1;
    const int32_t sod = static_cast<int32_t>(floor_mod(wall, kSecondsPerDay));
    int32_t year = 0;
    int32_t yday = 0;
    jdate(static_cast<int32_t>(floor_div(wall, kSecondsPerDay) + kJulianDay1970), &year, &yday);
    const sattime_civil c{year, 0, 0, yday, sod / 3600, sod / 60 % 60, sixty ? 60 : sod % 60, asec};
    if (sattime_civil_format(&c, letter, digits, text, sizeof text - 1) != SATTIME_OK) return -1;
    if (!local) text[n++] = 'Z';
  }
  if (ydhmsf) {
    // YYYY-DDDThh:mm:ss.fff(Z) to its digits.
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      if (is_digit(text[i])) text[k++] = text[i];
    }
    n = k;
  } else if (form == Text::kYmdhms) {
    text[10] = ' ';
    if (text[n - 1] == 'Z') --n;
  } else if (local) {
    char* end = put_offset(text + n, east);
    if (!end) return -1;
    n = static_cast<size_t>(end - text);
  }
  char* p = dst;
  if (opt.json) *p++ = '"';
  std::memcpy(p, text, n);
  p += n;
  if (opt.json) *p++ = '"';
  *p = '\0';
  return static_cast<int>(p - dst);
}

int scale_text(const Moment& m, int scale, const WriteOptions& opt, char* dst) {
  sattime_instant t{};
  if (!instant_of(m, &t)) return -1;
  char* p = dst;
  if (opt.json) *p++ = '"';
  if (sattime_format(t, scale, 'A', opt.digits, p, kFieldMax - 2) != SATTIME_OK) return -1;
  p += std::strlen(p);
  if (opt.json) *p++ = '"';
  *p = '\0';
  return static_cast<int>(p - dst);
}

// Year, day of year and seconds of day (86400 and more in an inserted
// second): exact from the library's fields, else from the Unix seconds.
int write_yds(const Moment& m, bool json, char* dst) {
  char secs[kFieldMax];
  sattime_civil c{};
  if (utc_fields(m, &c)) {
    const int64_t sod = (c.hour * 60 + c.minute) * 60 + c.second;
    if (put_double(static_cast<double>(sod) + fraction_of(c.asec), secs) < 0) return -1;
    return put_triple(c.year, c.yday, secs, json, dst);
  }
  const double w = m.parts ? static_cast<double>(m.whole) : std::floor(m.unix);
  int16_t year = 0;
  int16_t yday = 0;
  double whole = 0.0;
  unix2yds(w, &year, &yday, &whole);
  const double frac = m.parts ? fraction_of(m.asec) : m.unix - w;
  if (put_double(whole + frac, secs) < 0) return -1;
  return put_triple(year, yday, secs, json, dst);
}

// Milliseconds of day truncated from the exact fields, or rounded as the
// library's formatters round the classic ones (half a microsecond up).
int write_ydmsec(const Moment& m, bool json, char* dst) {
  char msec[32];
  sattime_civil c{};
  if (utc_fields(m, &c)) {
    const int64_t ms =
        ((c.hour * 60 + c.minute) * 60 + c.second) * 1000 + c.asec / (kAttosPerSecond / 1000);
    std::snprintf(msec, sizeof msec, "%lld", static_cast<long long>(ms));
    return put_triple(c.year, c.yday, msec, json, dst);
  }
  const double w = std::floor(m.unix);
  int64_t whole = static_cast<int64_t>(w);
  int64_t ms = static_cast<int64_t>(std::floor((m.unix - w) * 1000.0 + 0.0005));
  if (m.parts) {
    whole = m.whole;
    ms = m.asec / (kAttosPerSecond / 1000);
  } else if (ms >= 1000) {
    ++whole;
    ms = 0;
  }
  int16_t year = 0;
  int16_t yday = 0;
  double sod = 0.0;
  unix2yds(static_cast<double>(whole), &year, &yday, &sod);
  std::snprintf(msec, sizeof msec, "%lld", static_cast<long long>(sod) * 1000 + ms);
  return put_triple(year, yday, msec, json, dst);
}

// The classic 8-byte day-segmented code by sattime_cds_encode. Before 1972
// it counts the days and milliseconds of the UTC calendar without leap
// seconds: the instant is moved by whole days into the library's UTC range
// (to a time that is no inserted second) and the epoch by as many.
int write_ccsds(const Moment& m, bool json, char* dst) {
  CdsLayout classic;
  sattime_instant exact{};
  if (instant_of(m, &exact)) return write_cds(exact, classic, json, dst);
  constexpr int32_t kShiftDays = 1 << 14;  // 1958 + 44 years is after 1972
  int64_t whole = 0;
  int64_t asec = 0;
  bool sixty = false;
  sattime_instant u{};
  sattime_instant t{};
  if (!unix_parts(m, &whole, &asec, &sixty) ||
      sattime_from_unix(static_cast<double>(whole + kShiftDays * kSecondsPerDay), &u) !=
          SATTIME_OK ||
      sattime_add(u, 0, asec, &t) != SATTIME_OK) {
    return -1;
  }
  classic.format.epoch_days = kShiftDays;
  return write_cds(t, classic, json, dst);
}

int write_code(const Moment& m, bool cds, const WriteOptions& opt, char* dst) {
  sattime_instant t{};
  if (!instant_of(m, &t)) return -1;
  return cds ? write_cds(t, opt.codes.cds, opt.json, dst)
             : write_cuc(t, opt.codes.cuc, opt.json, dst);
}

int write_week(const Moment& m, int scale, bool json, char* dst) {
  int32_t week = 0;
  int32_t second = 0;
  int64_t asec = 0;
  sattime_instant t{};
  if (!instant_of(m, &t) || sattime_to_gnss_week(scale, t, &week, &second, &asec) != SATTIME_OK)
    return -1;
  char sow[48];
  if (put_seconds(second, asec, sow) < 0) return -1;
  return put_pair(week, sow, json, dst);
}

// The classic TAI93 of m, exactly (see read_tai): whole seconds and the
// attoseconds after them, and the leap count it holds.
bool classic_tai93(const Moment& m, int64_t* whole, int64_t* asec, int32_t* leaps) {
  int64_t w = 0;
  bool sixty = false;
  if (!unix_parts(m, &w, asec, &sixty)) return false;
  *leaps = leapseconds_since_1993_unix(static_cast<double>(w)) + (sixty ? 1 : 0);
  *whole = w - kUnixAt1993 + *leaps;
  return true;
}

// TAI93 or TAI58 as a decimal.
int write_tai(const Moment& m, bool tai58, char* dst) {
  int64_t whole = 0;
  int64_t asec = 0;
  int32_t leaps = 0;
  if (!classic_tai93(m, &whole, &asec, &leaps)) return -1;
  // A time read exactly is written exactly; others as the nearest double.
  if (m.parts) return put_seconds(tai58 ? whole + kTai58At1993 : whole, asec, dst);
  const sattime_instant t{whole + kTai58At1993, asec};
  return put_double(tai58 ? sattime_to_tai58(t) : sattime_to_tai93(t), dst);
}

int write_leap(const Moment& m, char* dst) {
  int64_t whole = 0;
  int64_t asec = 0;
  int32_t leaps = 0;
  return classic_tai93(m, &whole, &asec, &leaps) ? put_int(leaps, dst) : -1;
}

// The count of e's ticks at m: an integer when m is a whole tick, else
// the exact decimal for ticks of 1/d s with d dividing 10^18, else the
// nearest double. POSIX counts through calendar_epoch, in every year.
int write_count(const Moment& m, const sattime_epoch& e, char* dst) {
  const sattime_epoch ce = calendar_epoch(e);
  sattime_instant t{};
  if (e.scale == SATTIME_POSIX) {
    int64_t whole = 0;
    int64_t asec = 0;
    bool sixty = false;
    if (!unix_parts(m, &whole, &asec, &sixty)) return -1;
    t = {whole + kCalendarAt1970, asec};
  } else if (!instant_of(m, &t)) {
    return -1;
  }
  int64_t c = 0;
  sattime_instant at{};
  int64_t sec = 0;
  int64_t asec = 0;
  if (sattime_to_count(&ce, t, &c) == SATTIME_OK && sattime_from_count(&ce, c, &at) == SATTIME_OK &&
      sattime_diff(t, at, &sec, &asec) == SATTIME_OK && sec == 0) {
    if (asec == 0) return put_int(c, dst);
    const int64_t g = std::gcd(ce.unit_num, ce.unit_den);
    const int64_t num = ce.unit_num / g;
    const int64_t den = ce.unit_den / g;
    if (num == 1 && kAttosPerSecond % den == 0) return put_seconds(c, asec * den, dst);
  }
  double f = 0.0;
  if (sattime_to_countf(&ce, t, &f) != SATTIME_OK) return -1;
  return put_double(f, dst);
}

}  // namespace

int write_time(Form form, const Moment& m, const WriteOptions& opt, char* dst) {
  const double t = m.unix;
  switch (form) {
    case Form::kUnix:
      return m.parts ? put_seconds(m.whole, m.asec, dst) : put_double(t, dst);
    case Form::kIso:
      return text_of(Text::kIso, m, opt, dst);
    case Form::kIsoLocal:
      return text_of(Text::kIsoLocal, m, opt, dst);
    case Form::kYdhmsf:
      return text_of(Text::kYdhmsf, m, opt, dst);
    case Form::kYmdhms:
      return text_of(Text::kYmdhms, m, opt, dst);
    case Form::kYds:
      return write_yds(m, opt.json, dst);
    case Form::kYdmsec:
      return write_ydmsec(m, opt.json, dst);
    case Form::kJd:
      return put_double(kJulianDateAt1970 + t / static_cast<double>(kSecondsPerDay), dst);
    case Form::kJdn:
      return put_int(
          floor_div(static_cast<int64_t>(std::floor(t)), kSecondsPerDay) + kJulianDay1970, dst);
    case Form::kTai93:
      return write_tai(m, false, dst);
    case Form::kTai58:
      return write_tai(m, true, dst);
    case Form::kLeap:
      return write_leap(m, dst);
    case Form::kCcsds:
      return write_ccsds(m, opt.json, dst);
    case Form::kTai:
      return scale_text(m, SATTIME_TAI, opt, dst);
    case Form::kTt:
      return scale_text(m, SATTIME_TT, opt, dst);
    case Form::kGps:
      return write_week(m, SATTIME_GPS, opt.json, dst);
    case Form::kGst:
      return write_week(m, SATTIME_GST, opt.json, dst);
    case Form::kBdt:
      return write_week(m, SATTIME_BDT, opt.json, dst);
    case Form::kGlonass:
      return scale_text(m, SATTIME_GLONASS, opt, dst);
    case Form::kCuc:
      return write_code(m, false, opt, dst);
    case Form::kCds:
      return write_code(m, true, opt, dst);
    case Form::kCount: {
      int64_t whole = 0;
      int64_t asec = 0;
      bool sixty = false;
      if (!opt.count.given ||
          (opt.count.julian_before_1582 &&
           (!unix_parts(m, &whole, &asec, &sixty) || whole < kUnixAtGregorianStart))) {
        return -1;
      }
      return write_count(m, opt.count.epoch, dst);
    }
    case Form::kMjd:
      return write_count(m, mjd_epoch(), dst);
    case Form::kGpsSec:
      return write_count(m, gps_seconds_epoch(), dst);
    case Form::kAuto:
    case Form::kRinex:
    case Form::kYmd:
      return -1;
  }
  return -1;
}

}  // namespace sattime::tool
