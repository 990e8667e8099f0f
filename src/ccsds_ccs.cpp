// The CCSDS calendar segmented time code (CCS): UTC calendar fields in BCD,
// one at a time and in bulk. The calendar and the inserted seconds are the
// instants' own (instant_from_fields / instant_to_fields); here are the
// digits.
#include <cstring>

#include "ccsds_codes.hpp"
#include "instant.hpp"

using namespace sattime::detail;
using ccsds::asec_in_range;
using ccsds::ccs_format_ok;
using ccsds::ccs_length;
using ccsds::kMaxCcsSubsec;

namespace {

// The longest T-field: year, month/day or day of year, h, m, s, 6 octets of
// sub-seconds.
constexpr size_t kMaxCcsOctets = 7 + kMaxCcsSubsec;

// Attoseconds of one unit of the last of k sub-second octets, 10^(18 - 2k).
constexpr int64_t subsec_unit(int k) noexcept {
  int64_t u = kAttoPerSecond;
  for (int i = 0; i < k; ++i) u /= 100;
  return u;
}
static_assert(subsec_unit(kMaxCcsSubsec) == 1'000'000 && subsec_unit(1) == kAttoPerSecond / 100);

// The value of `octets` BCD octets, or -1 when a nibble is not a digit.
int64_t bcd_value(const uint8_t* p, int octets) noexcept {
  int64_t v = 0;
  for (int i = 0; i < octets; ++i) {
    const int hi = p[i] >> 4, lo = p[i] & 0xF;
    if (hi > 9 || lo > 9) return -1;
    v = v * 100 + hi * 10 + lo;
  }
  return v;
}

void put_bcd(uint8_t* p, int octets, int64_t v) noexcept {
  for (int i = octets - 1; i >= 0; --i) {
    const int two = static_cast<int>(v % 100);
    p[i] = static_cast<uint8_t>((two / 10) << 4 | two % 10);
    v /= 100;
  }
}

// A T-field of a checked format to an instant.
int ccs_decode_core(const uint8_t* t, const sattime_ccs_format& f, sattime_instant* out) noexcept {
  sattime_civil c{};
  const int64_t year = bcd_value(t, 2);
  // The day of year's top nibble is always 0: its hundreds digit is the
  // low nibble of the first octet.
  const int64_t a = bcd_value(t + 2, 1), b = bcd_value(t + 3, 1);
  const int64_t hour = bcd_value(t + 4, 1), minute = bcd_value(t + 5, 1);
  const int64_t second = bcd_value(t + 6, 1);
  const int64_t sub = bcd_value(t + 7, f.subsec_octets);
  if (year < 0 || a < 0 || b < 0 || hour < 0 || minute < 0 || second < 0 || sub < 0 ||
      (f.doy && a > 9)) {
    return SATTIME_EFIELD;
  }
  c.year = static_cast<int32_t>(year);
  if (f.doy) {
    c.month = 0;
    c.yday = static_cast<int32_t>(a * 100 + b);
  } else {
    c.month = static_cast<int32_t>(a);
    c.day = static_cast<int32_t>(b);
  }
  c.hour = static_cast<int32_t>(hour);
  c.minute = static_cast<int32_t>(minute);
  c.second = static_cast<int32_t>(second);
  c.asec = sub * subsec_unit(f.subsec_octets);
  // Month 0 asks for the day of year: a month/day code with month 0 is a
  // field out of range, not a day of year.
  if (!f.doy && c.month == 0) return SATTIME_EFIELD;
  return instant_from_fields(c, SATTIME_UTC, 0, out);
}

// A checked instant to the T-field of a checked format at out.
int ccs_encode_core(const sattime_instant& t, const sattime_ccs_format& f, uint8_t* out) noexcept {
  sattime_civil c{};
  const int status = instant_to_fields(t, SATTIME_UTC, &c);
  if (status != SATTIME_OK) return status;
  put_bcd(out, 2, c.year);
  if (f.doy) {
    put_bcd(out + 2, 2, c.yday);
  } else {
    put_bcd(out + 2, 1, c.month);
    put_bcd(out + 3, 1, c.day);
  }
  put_bcd(out + 4, 1, c.hour);
  put_bcd(out + 5, 1, c.minute);
  put_bcd(out + 6, 1, c.second);
  put_bcd(out + 7, f.subsec_octets, c.asec / subsec_unit(f.subsec_octets));
  return SATTIME_OK;
}

}  // namespace

extern "C" {

SATTIME_API int sattime_ccs_decode(const uint8_t* t, size_t n, const sattime_ccs_format* f,
                                   sattime_instant* out) {
  if (f == nullptr || !ccs_format_ok(*f)) return SATTIME_EARG;
  if (t == nullptr || out == nullptr || n < ccs_length(*f)) return SATTIME_ESIZE;
  return ccs_decode_core(t, *f, out);
}

SATTIME_API int sattime_ccs_encode(sattime_instant t, const sattime_ccs_format* f, uint8_t* out,
                                   size_t size) {
  if (f == nullptr || !ccs_format_ok(*f) || !asec_in_range(t)) return SATTIME_EARG;
  if (out == nullptr || size < ccs_length(*f)) return SATTIME_ESIZE;
  uint8_t code[kMaxCcsOctets];
  const int status = ccs_encode_core(t, *f, code);
  if (status == SATTIME_OK) std::memcpy(out, code, ccs_length(*f));
  return status;
}

// Every record is checked before the first result is written: the first
// pass decodes into a scratch instant, the second into out.
SATTIME_API int sattime_ccs_decode_n(size_t n, const uint8_t* t, size_t stride,
                                     const sattime_ccs_format* f, sattime_instant* out) {
  if (n == 0) return SATTIME_OK;
  if (f == nullptr || !ccs_format_ok(*f)) return SATTIME_EARG;
  if (t == nullptr || out == nullptr || stride < ccs_length(*f)) return SATTIME_ESIZE;
  for (size_t i = 0; i < n; ++i) {
    sattime_instant x{};
    const int status = ccs_decode_core(t + i * stride, *f, &x);
    if (status != SATTIME_OK) return status;
  }
  for (size_t i = 0; i < n; ++i) ccs_decode_core(t + i * stride, *f, &out[i]);
  return SATTIME_OK;
}

SATTIME_API int sattime_ccs_encode_n(size_t n, const sattime_instant* t,
                                     const sattime_ccs_format* f, uint8_t* out, size_t stride) {
  if (n == 0) return SATTIME_OK;
  if (f == nullptr || !ccs_format_ok(*f)) return SATTIME_EARG;
  if (t == nullptr || out == nullptr || stride < ccs_length(*f)) return SATTIME_ESIZE;
  uint8_t code[kMaxCcsOctets];
  for (size_t i = 0; i < n; ++i) {
    if (!asec_in_range(t[i])) return SATTIME_EARG;
    const int status = ccs_encode_core(t[i], *f, code);
    if (status != SATTIME_OK) return status;
  }
  for (size_t i = 0; i < n; ++i) ccs_encode_core(t[i], *f, out + i * stride);
  return SATTIME_OK;
}

}  // extern "C"
