// CCSDS codes as hex text, every byte encoded and decoded by the library.
#include "codes.hpp"

#include <cstdint>

namespace sattime::tool {
namespace {

// The longest code: a two-octet P-field and a 7+6 octet CUC T-field.
constexpr size_t kMaxCodeOctets = 2 + 7 + 6;
static_assert(2 * kMaxCodeOctets + 3 <= kCodeHexMax);

// The octets of a hex text; false for an odd length, a non-hex character
// or more than kMaxCodeOctets.
bool octets_of(std::string_view hex, uint8_t* out, size_t* n) {
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > kMaxCodeOctets) return false;
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    const int hi = hex_value(hex[2 * i]);
    const int lo = hex_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  *n = hex.size() / 2;
  return true;
}

int put_hex(const uint8_t* octets, size_t n, bool json, char* dst) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char* p = dst;
  if (json) *p++ = '"';
  for (size_t i = 0; i < n; ++i) {
    *p++ = kDigits[octets[i] >> 4];
    *p++ = kDigits[octets[i] & 0xF];
  }
  if (json) *p++ = '"';
  *p = '\0';
  return static_cast<int>(p - dst);
}

// "D.F": two single digits.
bool two_digits(std::string_view s, int* a, int* b) {
  if (s.size() != 3 || s[1] != '.' || s[0] < '0' || s[0] > '9' || s[2] < '0' || s[2] > '9')
    return false;
  *a = s[0] - '0';
  *b = s[2] - '0';
  return true;
}

// The P-field of a layout, written by the library; also its check that the
// layout is one a code can have.
bool pfield_of(int code, const sattime_cuc_format* cuc, const sattime_cds_format* cds,
               uint8_t* out, size_t* n) {
  return sattime_pfield_write(code, cuc, cds, out, 2, n) == SATTIME_OK;
}

// The T-field of a CUC or CDS hex text as the layouts say: after its
// P-field when the hex carries one, which must announce the layout given
// unless "pfield" takes any.
int t_field(std::string_view hex, const CodeLayouts& l, bool cds, uint8_t* octets,
            const uint8_t** t, size_t* n, sattime_cuc_format* cuc, sattime_cds_format* cdsf) {
  size_t size = 0;
  if (!octets_of(hex, octets, &size)) return SATTIME_EBADTEXT;
  const bool has_pfield = l.read_pfield || (cds ? l.cds.pfield : l.cuc.pfield);
  *cuc = l.cuc.format;
  *cdsf = l.cds.format;
  size_t used = 0;
  if (has_pfield) {
    int code = 0;
    const int st = sattime_pfield_read(octets, size, &code, cuc, cdsf, &used);
    if (st != SATTIME_OK) return st == SATTIME_ESIZE ? SATTIME_EBADTEXT : st;
    if (cds != (code == SATTIME_PFIELD_CDS)) return SATTIME_EBADTEXT;
    if (!l.read_pfield) {
      const bool same = cds ? cdsf->day_octets == l.cds.format.day_octets &&
                                  cdsf->submilli_octets == l.cds.format.submilli_octets
                            : cuc->coarse == l.cuc.format.coarse && cuc->fine == l.cuc.format.fine;
      if (!same) return SATTIME_EBADTEXT;
    }
  }
  const size_t want = cds ? static_cast<size_t>(cdsf->day_octets + 4 + cdsf->submilli_octets)
                          : static_cast<size_t>(cuc->coarse + cuc->fine);
  if (size - used != want) return SATTIME_EBADTEXT;
  *t = octets + used;
  *n = want;
  return SATTIME_OK;
}

}  // namespace

bool read_layout(std::string_view layout, CodeLayouts* layouts) {
  if (layout == "pfield") {
    layouts->read_pfield = true;
    return true;
  }
  constexpr std::string_view kWithPfield = ":p";
  const bool pfield = layout.ends_with(kWithPfield);
  if (pfield) layout.remove_suffix(kWithPfield.size());
  uint8_t unused[2];
  size_t n = 0;
  int a = 0;
  int b = 0;
  if (layout.starts_with("cuc:") && two_digits(layout.substr(4), &a, &b)) {
    const CucLayout l{{a, b, {0, 0}}, pfield};
    if (!pfield_of(SATTIME_PFIELD_CUC, &l.format, nullptr, unused, &n)) return false;
    layouts->cuc = l;
    return true;
  }
  if (layout.starts_with("cds:") && two_digits(layout.substr(4), &a, &b)) {
    const CdsLayout l{{a, b, 0}, pfield};
    if (!pfield_of(SATTIME_PFIELD_CDS, nullptr, &l.format, unused, &n)) return false;
    layouts->cds = l;
    return true;
  }
  return false;
}

int write_cuc(const sattime_instant& t, const CucLayout& l, bool json, char* dst) {
  uint8_t octets[kMaxCodeOctets];
  size_t n = 0;
  if (l.pfield && !pfield_of(SATTIME_PFIELD_CUC, &l.format, nullptr, octets, &n)) return -1;
  const size_t length = static_cast<size_t>(l.format.coarse + l.format.fine);
  if (sattime_cuc_encode(t, &l.format, octets + n, length) != SATTIME_OK) return -1;
  return put_hex(octets, n + length, json, dst);
}

int write_cds(const sattime_instant& t, const CdsLayout& l, bool json, char* dst) {
  uint8_t octets[kMaxCodeOctets];
  size_t n = 0;
  if (l.pfield && !pfield_of(SATTIME_PFIELD_CDS, nullptr, &l.format, octets, &n)) return -1;
  const size_t length = static_cast<size_t>(l.format.day_octets + 4 + l.format.submilli_octets);
  if (sattime_cds_encode(t, &l.format, octets + n, length) != SATTIME_OK) return -1;
  return put_hex(octets, n + length, json, dst);
}

int decode_hex(std::string_view hex, const CodeLayouts& l, bool cds, sattime_instant* out) {
  uint8_t octets[kMaxCodeOctets];
  const uint8_t* t = nullptr;
  size_t n = 0;
  sattime_cuc_format cuc{};
  sattime_cds_format cds_format{};
  const int st = t_field(hex, l, cds, octets, &t, &n, &cuc, &cds_format);
  if (st != SATTIME_OK) return st;
  return cds ? sattime_cds_decode(t, n, &cds_format, out) : sattime_cuc_decode(t, n, &cuc, out);
}

}  // namespace sattime::tool
