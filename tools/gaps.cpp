// The command's stopgaps on the public API: leap seconds as instants, text
// with second 60 and full zone offsets, the CCSDS encoder.
#include "gaps.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "leapdata.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

// A bound on the magnitudes looked at, so no arithmetic on them can leave
// the range of int64_t.
constexpr double kMaxAbsSeconds = 1e12;

// Room for the library's text of any accepted time.
constexpr size_t kTextMax = 64;

int32_t digits_at(const char* p, size_t n) {
  int32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// The library's text of t in zone (kTextMax bytes at buf), the year widened
// to four digits (it writes years before 1000 with fewer); its length, or 0
// where it gives none. *year_digits gets the year's width.
size_t library_text(bool ydhmsf, double t, char zone, char* buf, size_t* year_digits) {
  const int st = ydhmsf ? ydhmsf_r(t, zone, buf, kTextMax) : unix2isodate_r(t, zone, buf, kTextMax);
  if (st != SATTIME_OK || buf[0] < '0' || buf[0] > '9') return 0;  // or "Undefined time"
  size_t n = std::strlen(buf);
  constexpr size_t kYdhmsfAfterYear = 12;  // DDDhhmmssmmm
  const char* dash = std::strchr(buf, '-');
  size_t y = ydhmsf ? n - kYdhmsfAfterYear : static_cast<size_t>(dash ? dash - buf : 0);
  if (y == 0 || n > kTextMax - 4) return 0;
  if (y < 4) {
    const size_t pad = 4 - y;
    std::memmove(buf + pad, buf, n + 1);
    std::memset(buf, '0', pad);
    n += pad;
    y = 4;
  }
  *year_digits = y;
  return n;
}

// Unix seconds of the whole second a "YYYY-MM-DDThh:mm:ss" text names, its
// year y digits wide.
double civil_seconds(const char* p, size_t y) {
  const int32_t sod =
      (digits_at(p + y + 7, 2) * 60 + digits_at(p + y + 10, 2)) * 60 + digits_at(p + y + 13, 2);
  // Years up to 10000 fit 16 bits; month and day are two digits.
  return ymds2unix(static_cast<int16_t>(digits_at(p, y)),
                   static_cast<int16_t>(digits_at(p + y + 1, 2)),
                   static_cast<int16_t>(digits_at(p + y + 4, 2)), sod);
}

char* put2(char* p, int32_t v) {
  *p++ = static_cast<char>('0' + v / 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

// +hh, +hh:mm where the offset has minutes, +hh:mm:ss where it has seconds
// (local mean time before standard zones); nullptr from 100 hours on.
char* put_offset(char* p, int64_t east) {
  constexpr int64_t kMaxOffset = 100 * 3600;
  if (east <= -kMaxOffset || east >= kMaxOffset) return nullptr;
  *p++ = east < 0 ? '-' : '+';
  const int32_t a = static_cast<int32_t>(east < 0 ? -east : east);
  p = put2(p, a / 3600);
  if (a % 3600 != 0) {
    *p++ = ':';
    p = put2(p, a / 60 % 60);
  }
  if (a % 60 != 0) {
    *p++ = ':';
    p = put2(p, a % 60);
  }
  return p;
}

}  // namespace

Leap leap_after(double w59, double* tai93_start) {
  if (!(std::fabs(w59) < kMaxAbsSeconds)) return Leap::kNone;
  const int64_t w = static_cast<int64_t>(w59);
  if (static_cast<double>(w) != w59 || floor_mod(w + 1, kSecondsPerDay) != 0) return Leap::kNone;
  if (!load_leap_table()) return Leap::kNoTable;
  const int32_t before = leapseconds_since_1993_unix(w59);
  if (leapseconds_since_1993_unix(w59 + 1.0) != before + 1) return Leap::kNone;
  *tai93_start = unix_to_tai93(w59) + 1.0;
  return Leap::kInserted;
}

void set_leap(double w59, double frac, double tai93_start, Moment* m) {
  m->unix = w59 + frac;
  m->leap = true;
  m->leap59 = static_cast<int64_t>(w59);
  m->tai = true;
  m->tai93 = tai93_start + frac;
  m->tai58 = tai58_of_tai93(m->tai93);
}

double tai58_of_tai93(double tai93) {
  return (tai93 + kSecondsFrom1958To1993) + kTaiMinusUtcAt1993;
}

double tai93_of_tai58(double tai58) {
  return (tai58 - kSecondsFrom1958To1993) - kTaiMinusUtcAt1993;
}

namespace {

// The usual case of write_text: UTC iso or ydhmsf, unquoted, a four-digit
// year, written by the library straight into dst; 0 for every other case.
int write_usual_text(Text form, const Moment& m, char* dst) {
  constexpr size_t kIsoLength = 24;  // YYYY-MM-DDThh:mm:ss.sssZ
  constexpr size_t kYdhmsfLength = 16;
  size_t sec_at = 0;
  if (form == Text::kIso) {
    if (unix2isodate_r(m.unix, 'G', dst, kFieldMax) != SATTIME_OK || dst[4] != '-' ||
        dst[kIsoLength - 1] != 'Z' || dst[kIsoLength] != '\0')
      return 0;
    sec_at = 17;
  } else {
    if (ydhmsf_r(m.unix, 'G', dst, kFieldMax) != SATTIME_OK || dst[0] < '0' || dst[0] > '9' ||
        std::strlen(dst) != kYdhmsfLength)
      return 0;
    sec_at = 11;
  }
  if (m.leap && dst[sec_at] == '5' && dst[sec_at + 1] == '9') {
    dst[sec_at] = '6';
    dst[sec_at + 1] = '0';
  }
  return static_cast<int>(form == Text::kIso ? kIsoLength : kYdhmsfLength);
}

}  // namespace

int write_text(Text form, const Moment& m, bool local, bool json, char* dst) {
  if (!local && !json && (form == Text::kIso || form == Text::kYdhmsf)) {
    if (const int n = write_usual_text(form, m, dst)) return n;
  }
  local = local || form == Text::kIsoLocal;
  const bool ydhmsf = form == Text::kYdhmsf;
  char text[kTextMax];
  size_t y = 0;
  size_t n = library_text(ydhmsf, m.unix, local ? 'L' : 'G', text, &y);
  if (n == 0) return -1;
  // The seconds: YYYYDDDhh mm ss or YYYY-MM-DDThh:mm:ss. Inside a leap
  // second the library shows the second before it, 59.
  const size_t sec_at = y + (ydhmsf ? 7 : 13);
  const bool leap = m.leap && text[sec_at] == '5' && text[sec_at + 1] == '9';
  if (!ydhmsf) {
    const size_t before_zone = y + 19;  // up to the milliseconds
    if (form == Text::kYmdhms) {
      text[y + 6] = ' ';
      n = before_zone;
    } else if (local) {
      // The library's local suffix is in whole hours; the offset is the
      // local clock less the UTC clock of the same second.
      char utc[kTextMax];
      size_t uy = 0;
      if (library_text(false, m.unix, 'G', utc, &uy) == 0) return -1;
      const double east = civil_seconds(text, y) - civil_seconds(utc, uy);
      char* end = put_offset(text + before_zone, static_cast<int64_t>(east));
      if (!end) return -1;
      n = static_cast<size_t>(end - text);
    }
  }
  if (leap) {
    text[sec_at] = '6';
    text[sec_at + 1] = '0';
  }
  char* p = dst;
  if (json) *p++ = '"';
  std::memcpy(p, text, n);
  p += n;
  if (json) *p++ = '"';
  *p = '\0';
  return static_cast<int>(p - dst);
}

int write_ccsds(const Moment& m, bool json, char* dst) {
  constexpr double kMicrosPerSecond = 1e6;
  const double w = std::floor(m.unix);
  int64_t whole = static_cast<int64_t>(w);
  int64_t micros = static_cast<int64_t>(std::floor((m.unix - w) * kMicrosPerSecond + 0.5));
  if (micros >= 1000000) {
    ++whole;
    micros -= 1000000;
  }
  const int64_t day = floor_div(whole, kSecondsPerDay) + kCcsdsDaysTo1970;
  if (day < 0 || day > kCcsdsMaxDay) return -1;
  const bool leap = m.leap && whole == m.leap59;
  const int64_t sod = floor_mod(whole, kSecondsPerDay) + (leap ? 1 : 0);
  const int64_t ms = sod * 1000 + micros / 1000;
  const int64_t us = micros % 1000;
  const uint64_t code = (static_cast<uint64_t>(day) << 48) | (static_cast<uint64_t>(ms) << 16) |
                        static_cast<uint64_t>(us);
  return std::snprintf(dst, kFieldMax, json ? "\"%016llX\"" : "%016llX",
                       static_cast<unsigned long long>(code));
}

}  // namespace sattime::tool
