// The 8-byte CCSDS day-segmented code to year/day/seconds and Unix seconds;
// the CUC and CDS codes to instants and doubles and back, one at a time
// against a hand-written decoder of the same layout and in bulk against the
// loop over the scalar calls.
#include <erfa.h>
#include <sattime.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "inputs.hpp"

namespace sattime::bench {
namespace {

namespace chr = std::chrono;

// Bytes from one day-segmented record to the next in in.ccsds; record i begins at 8 * i.
constexpr std::size_t kStride = 8;

struct Yds {
  int32_t year, day;
  double secs;
};

// What decode reads from one record: days since 1958-01-01 and seconds of day, not yet turned into
// a calendar date.
struct Fields {
  int32_t days1958;
  double secs;
};
// Big-endian fields: bytes 0-1 days, 2-5 milliseconds of day, 6-7 microseconds within the
// millisecond. The bytes of the 32-bit field are widened to unsigned first, since a high byte
// shifted by 24 may not fit an int. Day 1 with 1000 ms and 250 us gives days1958 = 1 and secs =
// 1.00025.
inline Fields decode(const uint8_t* c) {
  const int32_t ms =
      static_cast<int32_t>(static_cast<uint32_t>(c[2]) << 24 | static_cast<uint32_t>(c[3]) << 16 |
                           static_cast<uint32_t>(c[4]) << 8 | c[5]);
  return {c[0] << 8 | c[1], ms / 1000.0 + (c[6] << 8 | c[7]) / 1000000.0};
}

void ccsds_ours(std::size_t i) {
  Yds x{};
  keep(ccsds_to_yds(&in.ccsds[kStride * i], &x.year, &x.day, &x.secs));
  keep(x);
}
// Only the day count needs calendar work; the seconds of day pass through unchanged. Day 0 is
// January 1, 1958, so it comes out as year 1958, day 1.
void ccsds_chrono(std::size_t i) {
  const Fields f = decode(&in.ccsds[kStride * i]);
  const chr::sys_days day =
      chr::sys_days{chr::year{1958} / chr::January / 1} + chr::days{f.days1958};
  const chr::year y = chr::year_month_day{day}.year();
  keep(Yds{static_cast<int>(y),
           static_cast<int32_t>((day - chr::sys_days{y / chr::January / 1}).count()) + 1, f.secs});
}
// 2436204.5 is the Julian Date of 1958-01-01 0h. eraJd2cal finds the year, then two eraCal2jd
// calls give the day of year as a difference of MJDs plus one.
void ccsds_erfa(std::size_t i) {
  const Fields f = decode(&in.ccsds[kStride * i]);
  int y = 0, m = 0, d = 0;
  double fd = 0, jd0 = 0, mjd = 0, mjd1 = 0;
  eraJd2cal(2436204.5, f.days1958, &y, &m, &d, &fd);
  eraCal2jd(y, m, d, &jd0, &mjd);
  eraCal2jd(y, 1, 1, &jd0, &mjd1);
  keep(Yds{y, static_cast<int32_t>(mjd - mjd1) + 1, f.secs});
}

// Output arrays shared by the bulk and loop cases. secs takes seconds of day, Unix seconds or
// TAI58 seconds, depending on the case that ran last.
int32_t years[kCount], days[kCount];
double secs[kCount];

void yds_n_ours() {
  ccsds_to_yds_n(kCount, in.ccsds.data(), kStride, years, days, secs);
  keep(secs[kCount - 1]);
}
void yds_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    ccsds_to_yds(&in.ccsds[kStride * i], &years[i], &days[i], &secs[i]);
  keep(secs[kCount - 1]);
}
void unix_n_ours() {
  ccsds_to_unix_n(kCount, in.ccsds.data(), kStride, secs);
  keep(secs[kCount - 1]);
}
// The loop chains two scalar calls, record to year/day/seconds and then to Unix seconds. A 16-bit
// day count from 1958 ends before 2138, so the year and day of year fit the 16-bit casts.
void unix_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i) {
    Yds x{};
    ccsds_to_yds(&in.ccsds[kStride * i], &x.year, &x.day, &x.secs);
    secs[i] = yds2unix(static_cast<int16_t>(x.year), static_cast<int16_t>(x.day), x.secs);
  }
  keep(secs[kCount - 1]);
}

// The inputs' TAI58 times as 6-byte CUC 4+2 codes (CCSDS epoch) and as
// 6-byte CDS codes of 16-bit days and ms of day, record i at 6 * i, those
// before 1972 moved after it; built on first use so that no other file's
// inputs are read before they exist.
constexpr std::size_t kRecord = 6;
// These two formats must agree with the bytes that make_records packs by hand; changing a field
// width here means changing kRecord and the packing too.
constexpr sattime_cuc_format kCuc42{4, 2, {0, 0}};
constexpr sattime_cds_format kCds20{2, 0, 0};
// cuc[i] and instants[i] hold the same time, in code and decoded form. cds[i] comes from a
// different input array and is not the same time as cuc[i].
struct Records {
  std::array<uint8_t, kRecord * kCount> cuc, cds;
  std::array<sattime_instant, kCount> instants;
  // The 10 Hz scan of sorted times (one UTC midnight inside), as both codes.
  std::array<uint8_t, kRecord * kCount> cuc_scan, cds_scan;
};
// The first loop builds the codes from the general inputs, the second the sorted scan. Both keep
// times out of the years before 1972.
Records make_records() {
  Records x{};
  // TAI58 1972-01-01 on, where UTC counts whole seconds.
  constexpr int64_t kTai58At1972 = 441'763'210;
  for (std::size_t i = 0; i < kCount; ++i) {
    const double whole = std::floor(in.tai58[i]);
    // The constant is 5113 days of 86400 s plus the 10 s by which TAI led UTC on 1972-01-01. An
    // earlier time has it added once: 100 becomes 441763310. The sum stays below twice the
    // constant, so it fits 32 bits.
    const auto sec = static_cast<uint32_t>(whole + (whole < kTai58At1972 ? kTai58At1972 : 0));
    // The fraction is cut, not rounded, to units of 1/65536 s: 0.75 gives 49152. It is below 1, so
    // the result stays within 16 bits and cannot carry into the seconds.
    const auto fine = static_cast<uint32_t>((in.tai58[i] - whole) * 65536.0);
    const uint8_t c[kRecord] = {static_cast<uint8_t>(sec >> 24), static_cast<uint8_t>(sec >> 16),
                                static_cast<uint8_t>(sec >> 8),  static_cast<uint8_t>(sec),
                                static_cast<uint8_t>(fine >> 8), static_cast<uint8_t>(fine)};
    std::copy(c, c + kRecord, x.cuc.begin() + static_cast<std::ptrdiff_t>(kRecord * i));
    // The day-segmented code's first six bytes: days and ms of day.
    std::copy(in.ccsds.begin() + static_cast<std::ptrdiff_t>(8 * i),
              in.ccsds.begin() + static_cast<std::ptrdiff_t>(8 * i + kRecord),
              x.cds.begin() + static_cast<std::ptrdiff_t>(kRecord * i));
    // One unit of 1/65536 s is exactly 15258789062500 attoseconds, so the instant equals the code
    // with no rounding: 49152 units are 750000000000000000. It is built from the cut fraction, not
    // from the original double.
    x.instants[i] = {static_cast<int64_t>(sec), static_cast<int64_t>(fine) * 15258789062500};
    // Days of 1958..1971 move on by 14 years (5113 days) into UTC's whole-second era.
    uint8_t* day = &x.cds[kRecord * i];
    // Only the two day bytes are rewritten; the milliseconds of day copied above stay as they are.
    // Day 5112, the last of 1971, becomes 10225, while day 5113 is left alone.
    const auto d = static_cast<uint32_t>(day[0] << 8 | day[1]);
    const uint32_t moved = d < 5113 ? d + 5113 : d;
    day[0] = static_cast<uint8_t>(moved >> 8);
    day[1] = static_cast<uint8_t>(moved);
  }
  for (std::size_t i = 0; i < kCount; ++i) {
    const double t = in.scan_10hz[i];
    const double day = std::floor(t / 86400.0);
    // 4383 days lie between 1958-01-01 and 1970-01-01, which turns a Unix day into a 1958 day.
    // Unix day 0 gives 4383, is still before 1972 and moves to 9496; Unix day 730 gives 5113 and
    // stays.
    const auto d1958 = static_cast<uint32_t>(day + 4383 < 5113 ? day + 4383 + 5113 : day + 4383);
    // Tenths of a second are not exact in binary, so the milliseconds are rounded to the nearest;
    // a cut could fall one short.
    const auto ms = static_cast<uint32_t>(std::lround((t - day * 86400.0) * 1000.0));
    uint8_t* c = &x.cds_scan[kRecord * i];
    const uint8_t code[kRecord] = {static_cast<uint8_t>(d1958 >> 8), static_cast<uint8_t>(d1958),
                                   static_cast<uint8_t>(ms >> 24),   static_cast<uint8_t>(ms >> 16),
                                   static_cast<uint8_t>(ms >> 8),    static_cast<uint8_t>(ms)};
    std::copy(code, code + kRecord, c);
    // The CUC scan is made from the CDS scan through the library, which supplies the step from UTC
    // to TAI, so both codes describe the same instants. A failure aborts the run, so no case is
    // timed on records that were never filled.
    sattime_instant tai{};
    if (sattime_cds_decode(c, kRecord, &kCds20, &tai) != SATTIME_OK ||
        sattime_cuc_encode(tai, &kCuc42, &x.cuc_scan[kRecord * i], kRecord) != SATTIME_OK) {
      std::abort();
    }
  }
  return x;
}
// One guard check per use, outside the measured work.
[[gnu::always_inline]] inline const Records& records() {
  // Built by the first call and then only read. That first call bears the whole cost; in the
  // callgrind program it falls in the pass before the counters are switched on.
  static const Records r = make_records();
  return r;
}

// Targets of the bulk and loop cases below: decoded instants, and encoded records packed at 6 * i.
sattime_instant instants[kCount];
uint8_t encoded[kRecord * kCount];

void cuc_decode_ours(std::size_t i) {
  sattime_instant t{};
  keep(sattime_cuc_decode(&records().cuc[kRecord * i], kRecord, &kCuc42, &t));
  keep(t);
}
// What a caller writes for one fixed layout: two big-endian loads, the
// fraction times 10^18 / 2^16 attoseconds.
void cuc_decode_hand(std::size_t i) {
  // The layout is fixed, so there is no format to interpret and no length or status to handle.
  // Bytes 00 00 00 01 80 00 give coarse 1 and fine 32768, which is half a second, or
  // 500000000000000000 attoseconds.
  const uint8_t* p = &records().cuc[kRecord * i];
  const uint32_t coarse = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                          static_cast<uint32_t>(p[2]) << 8 | p[3];
  const uint32_t fine = static_cast<uint32_t>(p[4]) << 8 | p[5];
  keep(sattime_instant{coarse, static_cast<int64_t>(fine) * 15258789062500});
}
// The same behind a call, as the library's function is.
[[gnu::noinline]] void cuc_decode_hand_call(const uint8_t* p, sattime_instant* out) {
  const uint32_t coarse = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                          static_cast<uint32_t>(p[2]) << 8 | p[3];
  const uint32_t fine = static_cast<uint32_t>(p[4]) << 8 | p[5];
  *out = {coarse, static_cast<int64_t>(fine) * 15258789062500};
}
// The result returns through a pointer as in the library's call, so the gap to cuc_decode_hand is
// the price of the call and the trip through memory.
void cuc_decode_hand_called(std::size_t i) {
  sattime_instant t{};
  cuc_decode_hand_call(&records().cuc[kRecord * i], &t);
  keep(t);
}
// Encodes the instants that match the CUC records, so the cost covers the same times as the
// decoding cases.
void cuc_encode_ours(std::size_t i) {
  uint8_t out[kRecord];
  keep(sattime_cuc_encode(records().instants[i], &kCuc42, out, kRecord));
  keep(out);
}
void cds_decode_ours(std::size_t i) {
  sattime_instant t{};
  keep(sattime_cds_decode(&records().cds[kRecord * i], kRecord, &kCds20, &t));
  keep(t);
}

// Keeps both the return value and the last instant; the loop below drops the scalar return values
// and keeps only the instant.
void cuc_decode_n_ours() {
  keep(sattime_cuc_decode_n(kCount, records().cuc.data(), kRecord, &kCuc42, instants));
  keep(instants[kCount - 1]);
}
void cuc_decode_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cuc_decode(&records().cuc[kRecord * i], kRecord, &kCuc42, &instants[i]);
  keep(instants[kCount - 1]);
}
void cuc_to_tai58_n_ours() {
  keep(sattime_cuc_to_tai58_n(kCount, records().cuc.data(), kRecord, &kCuc42, secs));
  keep(secs[kCount - 1]);
}
void cuc_to_tai58_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cuc_to_tai58(&records().cuc[kRecord * i], kRecord, &kCuc42, &secs[i]);
  keep(secs[kCount - 1]);
}
// Unlike the TAI58 case, this result is on the UTC-based Unix scale, which is why make_records
// moves the inputs to 1972 or later.
void cuc_to_unix_n_ours() {
  keep(sattime_cuc_to_unix_n(kCount, records().cuc.data(), kRecord, &kCuc42, secs));
  keep(secs[kCount - 1]);
}
void cuc_to_unix_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cuc_to_unix(&records().cuc[kRecord * i], kRecord, &kCuc42, &secs[i]);
  keep(secs[kCount - 1]);
}
void cuc_encode_n_ours() {
  keep(sattime_cuc_encode_n(kCount, records().instants.data(), &kCuc42, encoded, kRecord));
  keep(encoded[0]);
}
// Each record is written at its own 6-byte offset, the same packed layout as the bulk form is
// given by its stride.
void cuc_encode_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cuc_encode(records().instants[i], &kCuc42, &encoded[kRecord * i], kRecord);
  keep(encoded[0]);
}
void cds_decode_n_ours() {
  keep(sattime_cds_decode_n(kCount, records().cds.data(), kRecord, &kCds20, instants));
  keep(instants[kCount - 1]);
}
void cds_decode_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cds_decode(&records().cds[kRecord * i], kRecord, &kCds20, &instants[i]);
  keep(instants[kCount - 1]);
}

// The same calls as cuc_to_unix_n_ours, but on sorted times 0.1 s apart, where neighbours nearly
// always share a UTC day.
void cuc_to_unix_scan_ours() {
  keep(sattime_cuc_to_unix_n(kCount, records().cuc_scan.data(), kRecord, &kCuc42, secs));
  keep(secs[kCount - 1]);
}
void cuc_to_unix_scan_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cuc_to_unix(&records().cuc_scan[kRecord * i], kRecord, &kCuc42, &secs[i]);
  keep(secs[kCount - 1]);
}
// Decodes the day-segmented form of the same scan, so the day field changes only at the one
// midnight.
void cds_decode_scan_ours() {
  keep(sattime_cds_decode_n(kCount, records().cds_scan.data(), kRecord, &kCds20, instants));
  keep(instants[kCount - 1]);
}
void cds_decode_scan_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    sattime_cds_decode(&records().cds_scan[kRecord * i], kRecord, &kCds20, &instants[i]);
  keep(instants[kCount - 1]);
}

// cuc_decode has two hand-written rivals, one open to inlining and one behind a real call; compare
// the library with hand_call for the decoding alone. The scan rows reuse the bulk names with a
// suffix, so they are listed as operations of their own.
const Register kCases{
    {"ccsds_to_yds", "sattime", each<ccsds_ours>},
    {"ccsds_to_yds", "chrono", each<ccsds_chrono>},
    {"ccsds_to_yds", "erfa", each<ccsds_erfa>},
    {"ccsds_to_yds_n", "sattime", yds_n_ours},
    {"ccsds_to_yds_n", "loop", yds_n_loop},
    {"ccsds_to_unix_n", "sattime", unix_n_ours},
    {"ccsds_to_unix_n", "loop", unix_n_loop},
    {"cuc_decode", "sattime", each<cuc_decode_ours>},
    {"cuc_decode", "hand", each<cuc_decode_hand>},
    {"cuc_decode", "hand_call", each<cuc_decode_hand_called>},
    {"cuc_encode", "sattime", each<cuc_encode_ours>},
    {"cds_decode", "sattime", each<cds_decode_ours>},
    {"cuc_decode_n", "sattime", cuc_decode_n_ours},
    {"cuc_decode_n", "loop", cuc_decode_n_loop},
    {"cuc_to_tai58_n", "sattime", cuc_to_tai58_n_ours},
    {"cuc_to_tai58_n", "loop", cuc_to_tai58_n_loop},
    {"cuc_to_unix_n", "sattime", cuc_to_unix_n_ours},
    {"cuc_to_unix_n", "loop", cuc_to_unix_n_loop},
    {"cuc_encode_n", "sattime", cuc_encode_n_ours},
    {"cuc_encode_n", "loop", cuc_encode_n_loop},
    {"cds_decode_n", "sattime", cds_decode_n_ours},
    {"cds_decode_n", "loop", cds_decode_n_loop},
    {"cuc_to_unix_n:scan_10hz", "sattime", cuc_to_unix_scan_ours},
    {"cuc_to_unix_n:scan_10hz", "loop", cuc_to_unix_scan_loop},
    {"cds_decode_n:scan_10hz", "sattime", cds_decode_scan_ours},
    {"cds_decode_n:scan_10hz", "loop", cds_decode_scan_loop},
};

}  // namespace
}  // namespace sattime::bench
