// The CCSDS time codes the command reads and writes as hex: the layout named
// by --ccsds-format, and the codes themselves through the library's CUC, CDS
// and P-field functions.
#ifndef SATTIME_TOOL_CODES_HPP
#define SATTIME_TOOL_CODES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sattime.h"

namespace sattime::tool {

// The value of a hex digit of either case, -1 for any other byte: one table
// load, where the bulk reader of codes would compare each digit three times.
inline constexpr auto kHexValues = [] {
  std::array<int8_t, 256> v{};
  v.fill(-1);
  for (int i = 0; i < 10; ++i) v[static_cast<size_t>('0' + i)] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    v[static_cast<size_t>('a' + i)] = static_cast<int8_t>(10 + i);
    v[static_cast<size_t>('A' + i)] = static_cast<int8_t>(10 + i);
  }
  return v;
}();
inline int hex_value(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// One kind's layout: its T-field and whether the hex carries the P-field.
struct CucLayout {
  sattime_cuc_format format{4, 2, {0, 0}};  // the common 4+2 secondary header
  bool pfield = false;
};
struct CdsLayout {
  sattime_cds_format format{2, 2, 0};  // the classic 8-byte code
  bool pfield = false;
};

// --ccsds-epoch: the epoch of codes whose P-field names an agency epoch.
struct AgencyEpoch {
  bool given = false;
  sattime_instant cuc{0, 0};  // the TIME read in TAI
  int32_t cds_days = 0;       // its date, days after 1958-01-01
  bool cds_date = false;      // whether TIME is that date's 00:00:00
};

struct CodeLayouts {
  CucLayout cuc;
  CdsLayout cds;
  AgencyEpoch epoch;
  // Input hex starts with a P-field that announces its own layout.
  bool read_pfield = false;
};

// Takes the --ccsds-epoch TIME (ISO text in TAI, as sattime_parse reads it)
// into *layouts; false for a text it does not read.
bool read_epoch(std::string_view text, CodeLayouts* layouts);

// Takes one --ccsds-format value into *layouts: "cuc:C.F" (C coarse, F fine
// octets), "cds:D.S" (D day octets, S sub-millisecond octets), either with
// ":p" for hex that carries the P-field, or "pfield". False for any other
// text or a layout the library refuses.
bool read_layout(std::string_view layout, CodeLayouts* layouts);

// Hex of a code at dst (room for kCodeHexMax bytes, zero included), quoted
// with json; the length, or -1 when the instant cannot be written in the
// layout (before 1972-01-01 UTC, before the epoch, past the largest count).
inline constexpr size_t kCodeHexMax = 2 * 32 + 3;
int write_cuc(const sattime_instant& t, const CucLayout& l, bool json, char* dst);
int write_cds(const sattime_instant& t, const CdsLayout& l, bool json, char* dst);

// Reads the hex of a CDS (cds) or CUC code (either case, nothing else) as
// the layout says;
// SATTIME_OK with *out set, or the library's status for the bytes (and
// SATTIME_EBADTEXT for text that is no code of the layout's length, with
// *why set when an agency epoch is named and --ccsds-epoch gives none).
int decode_hex(std::string_view hex, const CodeLayouts& l, bool cds, sattime_instant* out,
               const char** why);

// Which field of a CDS code that decode_hex refuses is out of range, and
// why: the sub-millisecond not below its unit, or the millisecond of day past
// the day's end (named with its date when that day has no leap second); ""
// when no field is.
std::string cds_field_fault(std::string_view hex, const CodeLayouts& l);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_CODES_HPP
