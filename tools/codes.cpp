// CCSDS codes as hex text, every byte encoded and decoded by the library.
#include "codes.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace sattime::tool {
namespace {

// The longest code: a two-octet P-field and a 7+10 octet CUC T-field.
constexpr size_t kMaxCodeOctets = 2 + 7 + 10;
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "D.F": one digit, then one or two (fine octets run to 10).
bool two_numbers(std::string_view s, int* a, int* b) {
  if (s.size() < 3 || s.size() > 4 || s[1] != '.' || !is_digit(s[0]) || !is_digit(s[2]) ||
      (s.size() == 4 && (s[2] == '0' || !is_digit(s[3]))))
    return false;
  *a = s[0] - '0';
  *b = s.size() == 4 ? (s[2] - '0') * 10 + (s[3] - '0') : s[2] - '0';
  return true;
}

// The P-field of a layout, written by the library; also its check that the
// layout is one a code can have.
bool pfield_of(int code, const sattime_cuc_format* cuc, const sattime_cds_format* cds, uint8_t* out,
               size_t* n) {
  return sattime_pfield_write(code, cuc, cds, out, 2, n) == SATTIME_OK;
}

// A P-field leaves the caller's epoch alone when it names an agency epoch:
// an epoch day no layout has tells that it did.
constexpr int32_t kAgencyMark = INT32_MIN;

// The T-field of a CUC or CDS hex text as the layouts say: after its
// P-field when the hex carries one, which must announce the layout given
// unless "pfield" takes any. A P-field naming an agency epoch takes
// --ccsds-epoch's, and is refused with *why set when there is none.
int t_field(std::string_view hex, const CodeLayouts& l, bool cds, uint8_t* octets,
            const uint8_t** t, size_t* n, sattime_cuc_format* cuc, sattime_cds_format* cdsf,
            const char** why) {
  size_t size = 0;
  if (!octets_of(hex, octets, &size)) return SATTIME_EBADTEXT;
  const bool has_pfield = l.read_pfield || (cds ? l.cds.pfield : l.cuc.pfield);
  *cuc = l.cuc.format;
  *cdsf = l.cds.format;
  size_t used = 0;
  if (has_pfield) {
    int code = 0;
    cdsf->epoch_days = kAgencyMark;
    const int st = sattime_pfield_read(octets, size, &code, cuc, cdsf, &used);
    if (st != SATTIME_OK) return st == SATTIME_ESIZE ? SATTIME_EBADTEXT : st;
    if (cds != (code == SATTIME_PFIELD_CDS)) return SATTIME_EBADTEXT;
    const bool agency = cds ? cdsf->epoch_days == kAgencyMark : code == SATTIME_PFIELD_CUC_AGENCY;
    if (agency && !l.epoch.given) {
      *why = "the P-field names an agency-defined epoch: give it with --ccsds-epoch TIME";
      return SATTIME_EBADTEXT;
    }
    if (agency && cds && !l.epoch.cds_date) {
      *why = "--ccsds-epoch is not a date (00:00:00), which a CDS epoch is";
      return SATTIME_EBADTEXT;
    }
    if (agency) {
      cuc->epoch = l.epoch.cuc;
      cdsf->epoch_days = l.epoch.cds_days;
    }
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
  if (layout.starts_with("cuc:") && two_numbers(layout.substr(4), &a, &b)) {
    const CucLayout l{{a, b, {0, 0}}, pfield};
    if (!pfield_of(SATTIME_PFIELD_CUC, &l.format, nullptr, unused, &n)) return false;
    layouts->cuc = l;
    return true;
  }
  if (layout.starts_with("cds:") && two_numbers(layout.substr(4), &a, &b) && b < 10) {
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

bool read_epoch(std::string_view text, CodeLayouts* layouts) {
  const std::string z(text);
  sattime_instant t{};
  if (z.size() != text.size() || sattime_parse(z.c_str(), SATTIME_TAI, &t) != SATTIME_OK) {
    return false;
  }
  // A TAI reading counts whole days from 1958-01-01T00:00:00 TAI.
  constexpr int64_t kDay = 86400;
  const int64_t days = t.sec >= 0 ? t.sec / kDay : -((-t.sec + kDay - 1) / kDay);
  layouts->epoch = {true, t, static_cast<int32_t>(days), t.sec == days * kDay && t.asec == 0};
  return true;
}

int decode_hex(std::string_view hex, const CodeLayouts& l, bool cds, sattime_instant* out,
               const char** why) {
  uint8_t octets[kMaxCodeOctets];
  const uint8_t* t = nullptr;
  size_t n = 0;
  sattime_cuc_format cuc{};
  sattime_cds_format cds_format{};
  const int st = t_field(hex, l, cds, octets, &t, &n, &cuc, &cds_format, why);
  if (st != SATTIME_OK) return st;
  return cds ? sattime_cds_decode(t, n, &cds_format, out) : sattime_cuc_decode(t, n, &cuc, out);
}

std::string cds_field_fault(std::string_view hex, const CodeLayouts& l) {
  uint8_t octets[kMaxCodeOctets];
  const uint8_t* t = nullptr;
  size_t n = 0;
  sattime_cuc_format cuc{};
  sattime_cds_format f{};
  const char* unused = nullptr;
  if (t_field(hex, l, true, octets, &t, &n, &cuc, &f, &unused) != SATTIME_OK) return "";
  const auto field = [&](size_t at, size_t size) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v = v << 8 | t[at + i];
    return v;
  };
  const size_t day_octets = static_cast<size_t>(f.day_octets);
  const uint64_t ms = field(day_octets, 4);
  const uint64_t sub = field(day_octets + 4, static_cast<size_t>(f.submilli_octets));
  const std::string ms_text = "millisecond of day " + std::to_string(ms);
  if (f.submilli_octets == 2 && sub >= 1000) {
    return "microsecond of the millisecond " + std::to_string(sub) + " is not below 1000";
  }
  if (f.submilli_octets == 4 && sub >= 1000000000) {
    return "picosecond of the millisecond " + std::to_string(sub) + " is not below 10^9";
  }
  if (ms >= 86401000) return ms_text + " is past the end of any day (86400999 at most)";
  if (ms < 86400000) return "";
  // The same day at its midnight names the date.
  uint8_t midnight[kMaxCodeOctets];
  std::copy(t, t + n, midnight);
  std::fill(midnight + day_octets, midnight + day_octets + 4, uint8_t{0});
  sattime_instant day{};
  char date[40] = "";
  if (sattime_cds_decode(midnight, n, &f, &day) != SATTIME_OK ||
      sattime_format(day, SATTIME_UTC, 'A', 0, date, sizeof date) != SATTIME_OK) {
    return "";
  }
  return ms_text + " is past the end of " + std::string(date, 10) +
         ", a day without a leap second (86399999 at most)";
}

}  // namespace sattime::tool
