// P-fields on arbitrary bytes. A P-field that reads is written back into one
// that reads as the same code and format, byte for byte exactly when it is
// in the writer's form (CDS and CCS always; CUC with the first octet filled
// before an extension octet that adds octets, and the mission's two bits of
// that octet clear); what is refused leaves every output untouched. A CCS
// octet reads the same through sattime_pfield_read and
// sattime_pfield_read_ccs.
#include <cstdint>
#include <cstring>

#include "check.hpp"
#include "sattime.h"

using namespace sattime::fuzz;

namespace {

void check_ccs(const uint8_t* data, size_t size, int read_status) {
  sattime_ccs_format f{-1, -1};
  size_t used = 99;
  const int status = sattime_pfield_read_ccs(data, size, &f, &used);
  if (status != SATTIME_OK) {
    require(status == SATTIME_EBADTEXT || status == SATTIME_ESIZE, "read_ccs status %d", status);
    require(f.doy == -1 && f.subsec_octets == -1 && used == 99,
            "a refused CCS P-field changed an output");
    require(read_status != SATTIME_OK || (data[0] >> 4 & 7) != SATTIME_PFIELD_CCS,
            "a CCS octet read by one reader only");
    return;
  }
  require(read_status == SATTIME_OK, "a CCS octet read by one reader only");
  require(used == 1 && (f.doy == 0 || f.doy == 1) && f.subsec_octets >= 0 && f.subsec_octets <= 6,
          "CCS %d/%d", f.doy, f.subsec_octets);
  uint8_t out = 0;
  size_t written = 0;
  require(sattime_pfield_write_ccs(&f, &out, 1, &written) == SATTIME_OK && written == 1 &&
              out == data[0],
          "CCS P-field %02x written as %02x", data[0], out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int code = -1;
  size_t used = 99;
  const sattime_instant agency{12345, 678};
  sattime_cuc_format cuc{-1, -1, agency};
  sattime_cds_format cds{-1, -1, 4321};
  const int status = sattime_pfield_read(data, size, &code, &cuc, &cds, &used);
  if (size > 0) check_ccs(data, size, code == SATTIME_PFIELD_CCS ? SATTIME_OK : -1);
  if (status != SATTIME_OK) {
    require(status == SATTIME_EBADTEXT || status == SATTIME_ESIZE, "read status %d", status);
    require(code == -1 && used == 99 && cuc.coarse == -1 && cds.day_octets == -1 &&
                cuc.epoch.sec == agency.sec && cds.epoch_days == 4321,
            "a refused P-field changed an output");
    return 0;
  }
  require(used == 1 || used == 2, "used %zu", used);
  require(used <= size, "used %zu of %zu bytes", used, size);
  require(code == 1 || code == 2 || code == 4 || code == 5, "code %d", code);
  if (code == SATTIME_PFIELD_CCS) {
    require(used == 1 && cuc.coarse == -1 && cds.day_octets == -1, "CCS changed a format");
    return 0;
  }
  uint8_t out[2] = {0, 0};
  size_t written = 0;
  require(sattime_pfield_write(code, &cuc, &cds, out, sizeof out, &written) == SATTIME_OK,
          "a P-field read cannot be written back (code %d)", code);
  int code2 = -1;
  size_t used2 = 0;
  sattime_cuc_format cuc2{-1, -1, agency};
  sattime_cds_format cds2{-1, -1, 4321};
  require(sattime_pfield_read(out, written, &code2, &cuc2, &cds2, &used2) == SATTIME_OK &&
              code2 == code && used2 == written,
          "written P-field does not read back");
  if (code == 4) {
    require(cds2.day_octets == cds.day_octets && cds2.submilli_octets == cds.submilli_octets &&
                cds2.epoch_days == cds.epoch_days && out[0] == data[0],
            "CDS P-field %02x written as %02x", data[0], out[0]);
  } else {
    require(cuc2.coarse == cuc.coarse && cuc2.fine == cuc.fine && cuc2.epoch.sec == cuc.epoch.sec &&
                cuc2.epoch.asec == cuc.epoch.asec,
            "CUC P-field format changed");
    require(cuc.coarse >= 1 && cuc.coarse <= 7 && cuc.fine >= 0 && cuc.fine <= 10, "CUC %d+%d",
            cuc.coarse, cuc.fine);
    require(code == 2 ? cuc.epoch.sec == agency.sec : cuc.epoch.sec == 0 && cuc.epoch.asec == 0,
            "CUC epoch");
    // Octet 2: more coarse octets in bits 1-2 (0x60), more fine in bits
    // 3-5 (0x1C), the mission's bits 6-7 (0x03).
    bool canonical = !(data[0] & 0x80);
    if (!canonical) {
      const int more_coarse = data[1] >> 5 & 3, more_fine = data[1] >> 2 & 7;
      canonical = more_coarse + more_fine > 0 && (more_coarse == 0 || (data[0] >> 2 & 3) == 3) &&
                  (more_fine == 0 || (data[0] & 3) == 3) && (data[1] & 3) == 0;
    }
    require(canonical == (written == used && std::memcmp(out, data, written) == 0),
            "CUC P-field %02x: written back as %02x (%zu octets)", data[0], out[0], written);
  }
  return 0;
}
