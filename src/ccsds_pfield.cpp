// CCSDS P-fields (CCSDS 301.0-B-4, 3.1): the octets before a T-field that
// name its time code and layout. The standard numbers bit 0 as the most
// significant; the masks below are in the usual C numbering (0x80 is bit 0).
#include <cstring>

#include "ccsds_codes.hpp"

using namespace sattime::detail::ccsds;

namespace {

// Octet 1: extension flag, time code ID (bits 1-3), the code's own bits 4-7.
constexpr uint8_t kExtension = 0x80;
constexpr int kIdShift = 4;
constexpr uint8_t kIdMask = 0x7;
// CUC octet 1: coarse octets - 1 in bits 4-5, fine octets in bits 6-7.
constexpr int kFirstCoarse = 4, kFirstFine = 3;
constexpr int kCoarseShift = 2;
constexpr uint8_t kTwoBits = 0x3;
// CUC octet 2: extension flag, more coarse octets in bits 1-2, more fine
// octets in bits 3-5; bits 6-7 are the mission's, read past and written 0.
constexpr int kMoreCoarseShift = 5, kMoreFineShift = 2;
constexpr uint8_t kThreeBits = 0x7;
static_assert(kFirstCoarse + 3 == kMaxCoarse && kFirstFine + 7 == kMaxFine);
// CDS: bit 4 agency epoch, bit 5 24-bit days, bits 6-7 sub-millisecond code
// (01 microseconds, 10 picoseconds, 11 reserved).
constexpr uint8_t kCdsAgencyEpoch = 0x08, kCdsDays24 = 0x04, kCdsSubmilli = 0x03;
// CCS: bit 4 day of year, bits 5-7 sub-second octets (111 unused).
constexpr uint8_t kCcsDoy = 0x08, kCcsSubsec = 0x07;

int read_cuc(const uint8_t* p, size_t n, int id, sattime_cuc_format* cuc, size_t* used) noexcept {
  if (cuc == nullptr) return SATTIME_EARG;
  int coarse = (p[0] >> kCoarseShift & kTwoBits) + 1, fine = p[0] & kTwoBits;
  size_t length = 1;
  if (p[0] & kExtension) {
    if (n < 2) return SATTIME_ESIZE;
    if (p[1] & kExtension) return SATTIME_EBADTEXT;
    coarse += p[1] >> kMoreCoarseShift & kTwoBits;
    fine += p[1] >> kMoreFineShift & kThreeBits;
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

// The CCS format of a first octet with the CCS ID, or false.
bool ccs_of(uint8_t p, sattime_ccs_format* f) noexcept {
  if (p & kExtension || (p & kCcsSubsec) == kCcsSubsec) return false;
  *f = {p & kCcsDoy ? 1 : 0, p & kCcsSubsec};
  return true;
}

int id_of(uint8_t p) noexcept { return p >> kIdShift & kIdMask; }

}  // namespace

extern "C" {

SATTIME_API int sattime_pfield_read(const uint8_t* p, size_t n, int* code, sattime_cuc_format* cuc,
                                    sattime_cds_format* cds, size_t* used) {
  if (code == nullptr || used == nullptr) return SATTIME_EARG;
  if (p == nullptr || n < 1) return SATTIME_ESIZE;
  const int id = id_of(p[0]);
  int status = SATTIME_EBADTEXT;
  if (id == SATTIME_PFIELD_CUC_AGENCY || id == SATTIME_PFIELD_CUC) {
    status = read_cuc(p, n, id, cuc, used);
  } else if (id == SATTIME_PFIELD_CDS) {
    status = read_cds(p, cds, used);
  } else if (id == SATTIME_PFIELD_CCS) {
    sattime_ccs_format unused{};
    if (ccs_of(p[0], &unused)) {
      *used = 1;
      status = SATTIME_OK;
    }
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
    octets[0] |= static_cast<uint8_t>((coarse - 1) << kCoarseShift | fine);
    if (coarse != cuc->coarse || fine != cuc->fine) {
      octets[0] |= kExtension;
      octets[1] = static_cast<uint8_t>((cuc->coarse - coarse) << kMoreCoarseShift |
                                       (cuc->fine - fine) << kMoreFineShift);
      length = 2;
    }
  } else if (code == SATTIME_PFIELD_CDS) {
    if (cds == nullptr || !cds_format_ok(*cds)) return SATTIME_EARG;
    octets[0] |=
        static_cast<uint8_t>((cds->epoch_days != 0 ? kCdsAgencyEpoch : 0) |
                             (cds->day_octets == 3 ? kCdsDays24 : 0) | cds->submilli_octets / 2);
  } else {
    return SATTIME_EARG;
  }
  if (written == nullptr) return SATTIME_EARG;
  if (out == nullptr || size < length) return SATTIME_ESIZE;
  std::memcpy(out, octets, length);
  *written = length;
  return SATTIME_OK;
}

SATTIME_API int sattime_pfield_read_ccs(const uint8_t* p, size_t n, sattime_ccs_format* f,
                                        size_t* used) {
  if (f == nullptr || used == nullptr) return SATTIME_EARG;
  if (p == nullptr || n < 1) return SATTIME_ESIZE;
  if (id_of(p[0]) != SATTIME_PFIELD_CCS || !ccs_of(p[0], f)) return SATTIME_EBADTEXT;
  *used = 1;
  return SATTIME_OK;
}

SATTIME_API int sattime_pfield_write_ccs(const sattime_ccs_format* f, uint8_t* out, size_t size,
                                         size_t* written) {
  if (f == nullptr || !ccs_format_ok(*f) || written == nullptr) return SATTIME_EARG;
  if (out == nullptr || size < 1) return SATTIME_ESIZE;
  out[0] = static_cast<uint8_t>(SATTIME_PFIELD_CCS << kIdShift | (f->doy ? kCcsDoy : 0) |
                                f->subsec_octets);
  *written = 1;
  return SATTIME_OK;
}

}  // extern "C"
