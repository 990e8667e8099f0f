// CUC and CDS time codes, one at a time. The arithmetic lives in
// ccsds_codes.hpp; here are the argument checks.
#include "ccsds_codes.hpp"

#include <cstddef>

using namespace sattime::detail;
using namespace sattime::detail::ccsds;

namespace {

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

// A CDS code to *out as finish(cursor, fields, layout) gives it, once the
// format and the code have passed; each layout's loads fixed in its own path.
template <class Out, class Finish>
int cds_decode_to(const uint8_t* t, size_t n, const sattime_cds_format* f, Out* out,
                  Finish finish) noexcept {
  int status = check_decode<sattime_cds_format, cds_format_ok, cds_length>(t, n, f, out);
  const UtcSteps* steps = nullptr;
  if (status == SATTIME_OK) status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  return with_cds_layout(*f, [&](const auto& g) {
    const CdsFields c = cds_load(t, g);
    const int checked = cds_check(cursor, c, g);
    if (checked == SATTIME_OK) *out = finish(cursor, c, g);
    return checked;
  });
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
  return cds_decode_to(t, n, f, out, [](UtcCursor& cursor, const CdsFields& c, const auto& g) {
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
  return cds_decode_to(t, n, f, out, [](UtcCursor& cursor, const CdsFields& c, const auto& g) {
    return nearest_double(cds_instant(cursor, c, g), 0);
  });
}

SATTIME_API int sattime_cds_to_unix(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                    double* out) {
  return cds_decode_to(
      t, n, f, out, [](UtcCursor&, const CdsFields& c, const auto& g) { return cds_unix(c, g); });
}

}  // extern "C"
