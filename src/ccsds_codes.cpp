// CUC and CDS time codes, one at a time, and their P-fields. The arithmetic
// lives in ccsds_codes.hpp; here are the argument checks and the P-field bits.
#include "ccsds_codes.hpp"

#include <cstddef>

using namespace sattime::detail;
using namespace sattime::detail::ccsds;

namespace {

// P-field octet 1: extension flag, time code ID, then the code's own bits.
constexpr uint8_t kExtension = 0x80;
constexpr int kIdShift = 4;
constexpr uint8_t kIdMask = 0x7;
// CUC: coarse octets - 1 in bits 3-2, fine octets in bits 1-0; the
// extension octet adds coarse octets in bits 6-5 and fine ones in bits 4-3,
// bits 2-0 reserved.
constexpr int kFirstCoarse = 4, kFirstFine = 3;
constexpr uint8_t kExtReserved = 0x07;
// CDS: bit 3 agency epoch, bit 2 24-bit days, bits 1-0 sub-millisecond code
// (01 microseconds, 10 picoseconds, 11 reserved).
constexpr uint8_t kCdsAgencyEpoch = 0x08, kCdsDays24 = 0x04, kCdsSubmilli = 0x03;

int read_cuc(const uint8_t* p, size_t n, int id, sattime_cuc_format* cuc, size_t* used) noexcept {
  if (cuc == nullptr) return SATTIME_EARG;
  int coarse = (p[0] >> 2 & 3) + 1, fine = p[0] & 3;
  size_t length = 1;
  if (p[0] & kExtension) {
    if (n < 2) return SATTIME_ESIZE;
    if (p[1] & (kExtension | kExtReserved)) return SATTIME_EBADTEXT;
    coarse += p[1] >> 5 & 3;
    fine += p[1] >> 3 & 3;
    length = 2;
  }
  cuc->coarse = coarse;
  cuc->fine = fine;
  if (id == SATTIME_PFIELD_CUC) cuc->epoch = {0, 0};
  *used = length;
  return SATTIME_OK;
}

int read_cds(const uint8_t* p, sattime_cds_format* cds, size_t* used) noexcept {
  if (cds == nullptr) return SATTIME_EARG;
  if (p[0] & kExtension || (p[0] & kCdsSubmilli) == kCdsSubmilli) return SATTIME_EBADTEXT;
  cds->day_octets = p[0] & kCdsDays24 ? 3 : 2;
  cds->submilli_octets = 2 * (p[0] & kCdsSubmilli);
  if (!(p[0] & kCdsAgencyEpoch)) cds->epoch_days = 0;
  *used = 1;
  return SATTIME_OK;
}

// Status of the checks every decoder makes before reading the T-field.
template <class Format, bool (*FormatOk)(const Format&) noexcept,
          size_t (*Length)(const Format&) noexcept, class Out>
int check_decode(const uint8_t* t, size_t n, const Format* f, const Out* out) noexcept {
  if (f == nullptr || !FormatOk(*f)) return SATTIME_EARG;
  if (t == nullptr || out == nullptr || n < Length(*f)) return SATTIME_ESIZE;
  return SATTIME_OK;
}

// Out of line, so that sattime_cuc_decode's fast path keeps its arguments
// where they arrived and reaches this by a jump.
[[gnu::noinline]] int cuc_decode_checked(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                         sattime_instant* out) noexcept {
  const int status = check_decode<sattime_cuc_format, cuc_format_ok, cuc_length>(t, n, f, out);
  return status != SATTIME_OK ? status : cuc_decode_core(t, *f, out);
}

// The checked fields of a CDS code into *c, and the steps in use.
template <class Out>
int cds_read(const uint8_t* t, size_t n, const sattime_cds_format* f, const Out* out,
             const UtcSteps** steps, CdsFields* c) noexcept {
  int status = check_decode<sattime_cds_format, cds_format_ok, cds_length>(t, n, f, out);
  if (status == SATTIME_OK) status = utc_steps(steps);
  if (status != SATTIME_OK) return status;
  *c = cds_load(t, *f);
  UtcCursor cursor(**steps);
  return cds_check(cursor, *c, *f);
}

// A checked CDS code to *out, as finish(steps, fields, format) gives it.
template <class Out, class Finish>
int cds_decode_to(const uint8_t* t, size_t n, const sattime_cds_format* f, Out* out,
                  Finish finish) noexcept {
  const UtcSteps* steps = nullptr;
  CdsFields c{};
  const int status = cds_read(t, n, f, out, &steps, &c);
  if (status == SATTIME_OK) *out = finish(*steps, c, *f);
  return status;
}

}  // namespace

extern "C" {

SATTIME_API int sattime_cuc_decode(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                   sattime_instant* out) {
  // The common secondary header, P-field 2E (4 coarse and 2 fine octets from
  // the CCSDS epoch), is two loads and one exact multiply; anything else,
  // errors included, takes the general path. The layout and the epoch are
  // one test: the two octet counts as one word, xor 4 and 2, or'ed with the
  // epoch's two words, is zero exactly for this format.
  if (f != nullptr && t != nullptr && out != nullptr && n >= 6) {
    uint64_t counts;
    static_assert(sizeof f->coarse + sizeof f->fine == sizeof counts &&
                  offsetof(sattime_cuc_format, fine) == sizeof f->coarse);
    std::memcpy(&counts, &f->coarse, sizeof counts);
    constexpr sattime_cuc_format kCuc42 = {4, 2, {0, 0}};
    uint64_t counts42;
    std::memcpy(&counts42, &kCuc42.coarse, sizeof counts42);
    if (((counts ^ counts42) | static_cast<uint64_t>(f->epoch.sec) |
         static_cast<uint64_t>(f->epoch.asec)) == 0) {
      uint32_t coarse;
      uint16_t fine;
      std::memcpy(&coarse, t, 4);
      std::memcpy(&fine, t + 4, 2);
      out->sec = __builtin_bswap32(coarse);
      out->asec = fine_to_atto(__builtin_bswap16(fine), 16);
      return SATTIME_OK;
    }
  }
  return cuc_decode_checked(t, n, f, out);
}

SATTIME_API int sattime_cuc_encode(sattime_instant t, const sattime_cuc_format* f, uint8_t* out,
                                   size_t size) {
  if (f == nullptr || !cuc_format_ok(*f) || !asec_in_range(t)) return SATTIME_EARG;
  if (out == nullptr || size < cuc_length(*f)) return SATTIME_ESIZE;
  CucFields c{};
  const int status = cuc_fields(t, *f, &c);
  if (status != SATTIME_OK) return status;
  cuc_store(c, *f, out);
  return SATTIME_OK;
}

SATTIME_API int sattime_cds_decode(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                   sattime_instant* out) {
  return cds_decode_to(t, n, f, out, [](const UtcSteps& s, const CdsFields& c,
                                         const sattime_cds_format& g) {
    UtcCursor cursor(s);
    return cds_instant(cursor, c, g);
  });
}

SATTIME_API int sattime_cds_encode(sattime_instant t, const sattime_cds_format* f, uint8_t* out,
                                   size_t size) {
  if (f == nullptr || !cds_format_ok(*f) || !asec_in_range(t)) return SATTIME_EARG;
  if (out == nullptr || size < cds_length(*f)) return SATTIME_ESIZE;
  const UtcSteps* steps = nullptr;
  int status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  CdsFields c{};
  status = cds_fields(cursor, t, *f, &c);
  if (status != SATTIME_OK) return status;
  cds_store(c, *f, out);
  return SATTIME_OK;
}

SATTIME_API int sattime_cuc_to_tai58(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                     double* out) {
  sattime_instant x{};
  const int status = cuc_decode_checked(t, n, f, out == nullptr ? nullptr : &x);
  if (status == SATTIME_OK) *out = nearest_double(x, 0);
  return status;
}

SATTIME_API int sattime_cuc_to_unix(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                    double* out) {
  sattime_instant x{};
  int status = cuc_decode_checked(t, n, f, out == nullptr ? nullptr : &x);
  const UtcSteps* steps = nullptr;
  if (status == SATTIME_OK) status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  return instant_unix(cursor, x, out) ? SATTIME_OK : SATTIME_ERANGE;
}

SATTIME_API int sattime_cds_to_tai58(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                     double* out) {
  return cds_decode_to(t, n, f, out, [](const UtcSteps& s, const CdsFields& c,
                                         const sattime_cds_format& g) {
    UtcCursor cursor(s);
    return nearest_double(cds_instant(cursor, c, g), 0);
  });
}

SATTIME_API int sattime_cds_to_unix(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                    double* out) {
  return cds_decode_to(t, n, f, out, [](const UtcSteps&, const CdsFields& c,
                                         const sattime_cds_format& g) { return cds_unix(c, g); });
}

SATTIME_API int sattime_pfield_read(const uint8_t* p, size_t n, int* code,
                                    sattime_cuc_format* cuc, sattime_cds_format* cds,
                                    size_t* used) {
  if (code == nullptr || used == nullptr) return SATTIME_EARG;
  if (p == nullptr || n < 1) return SATTIME_ESIZE;
  const int id = p[0] >> kIdShift & kIdMask;
  int status = SATTIME_EBADTEXT;
  if (id == SATTIME_PFIELD_CUC_AGENCY || id == SATTIME_PFIELD_CUC) {
    status = read_cuc(p, n, id, cuc, used);
  } else if (id == SATTIME_PFIELD_CDS) {
    status = read_cds(p, cds, used);
  }
  if (status == SATTIME_OK) *code = id;
  return status;
}

SATTIME_API int sattime_pfield_write(int code, const sattime_cuc_format* cuc,
                                     const sattime_cds_format* cds, uint8_t* out, size_t size,
                                     size_t* written) {
  uint8_t octets[2] = {static_cast<uint8_t>((code & kIdMask) << kIdShift), 0};
  size_t length = 1;
  if (code == SATTIME_PFIELD_CUC_AGENCY || code == SATTIME_PFIELD_CUC) {
    if (cuc == nullptr || !cuc_format_ok(*cuc)) return SATTIME_EARG;
    if (code == SATTIME_PFIELD_CUC && (cuc->epoch.sec != 0 || cuc->epoch.asec != 0)) {
      return SATTIME_EARG;
    }
    const int coarse = cuc->coarse < kFirstCoarse ? cuc->coarse : kFirstCoarse;
    const int fine = cuc->fine < kFirstFine ? cuc->fine : kFirstFine;
    octets[0] |= static_cast<uint8_t>((coarse - 1) << 2 | fine);
    if (coarse != cuc->coarse || fine != cuc->fine) {
      octets[0] |= kExtension;
      octets[1] = static_cast<uint8_t>((cuc->coarse - coarse) << 5 | (cuc->fine - fine) << 3);
      length = 2;
    }
  } else if (code == SATTIME_PFIELD_CDS) {
    if (cds == nullptr || !cds_format_ok(*cds)) return SATTIME_EARG;
    octets[0] |= static_cast<uint8_t>((cds->epoch_days != 0 ? kCdsAgencyEpoch : 0) |
                                      (cds->day_octets == 3 ? kCdsDays24 : 0) |
                                      cds->submilli_octets / 2);
  } else {
    return SATTIME_EARG;
  }
  if (written == nullptr) return SATTIME_EARG;
  if (out == nullptr || size < length) return SATTIME_ESIZE;
  std::memcpy(out, octets, length);
  *written = length;
  return SATTIME_OK;
}

}  // extern "C"
