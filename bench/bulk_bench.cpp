// The bulk forms that run their scalar core value by value (text scanners,
// calendar breakdowns, leap counts) against a caller's own loop of the
// scalar: the cost of the call and the record handling, as the Python package
// pays it once per array.
#include <sattime.h>

#include <cstdint>

#include "inputs.hpp"

namespace sattime::bench {
namespace {

// Output arrays shared by every case below. The bulk form and its loop write the same memory, so
// neither gains from a different destination, and nothing carries over because each pass
// overwrites what it keeps.
int16_t y16[kCount], m16[kCount], d16[kCount], h16[kCount], mi16[kCount];
int32_t a32[kCount], b32[kCount], c32[kCount];
double out[kCount];

// The bulk text calls get the address of record 0 and this width as the stride, so record i must
// begin at i * width; the inputs must stay contiguous with elements of fixed size. The operand of
// sizeof is not evaluated, so these constants read nothing from the inputs.
constexpr std::size_t kIsoWidth = sizeof in.iso[0];
constexpr std::size_t kZuluWidth = sizeof in.zulu[0];
constexpr std::size_t kYmdWidth = sizeof in.ymd16[0];

void iso_n_ours() { keep(isodate2unix_n(kCount, in.iso[0].data(), kIsoWidth, out)); }
// The loop keeps the return value of each call, where the bulk form has a single return value to
// keep.
void iso_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i) keep(isodate2unix_r(in.iso[i].data(), &out[i]));
}
void zulu_n_ours() { keep(zulu2unix_n(kCount, in.zulu[0].data(), kZuluWidth, out)); }
void zulu_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i) keep(zulu2unix_r(in.zulu[i].data(), &out[i]));
}
void date_n_ours() { keep(date2ydmsec_n(kCount, in.ymd16[0].data(), kYmdWidth, a32, b32, c32)); }
// Here the scalar's results are only in the arrays, so the last element written is kept after the
// loop.
void date_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    date2ydmsec(in.ymd16[i].data(), &a32[i], &b32[i], &c32[i]);
  keep(c32[kCount - 1]);
}
void isoyd_n_ours() { keep(isodate2ydmsec_n(kCount, in.iso[0].data(), kIsoWidth, a32, b32, c32)); }
void isoyd_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    isodate2ydmsec(in.iso[i].data(), &a32[i], &b32[i], &c32[i]);
  keep(c32[kCount - 1]);
}
void ymds_n_ours() {
  unix2ymds_n(kCount, in.unix.data(), y16, m16, d16, out);
  keep(out[kCount - 1]);
}
void ymds_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    unix2ymds(in.unix[i], &y16[i], &m16[i], &d16[i], &out[i]);
  keep(out[kCount - 1]);
}
void ymdhms_n_ours() {
  unix2ymdhms_n(kCount, in.unix.data(), y16, m16, d16, h16, mi16, out);
  keep(out[kCount - 1]);
}
void ymdhms_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    unix2ymdhms(in.unix[i], &y16[i], &m16[i], &d16[i], &h16[i], &mi16[i], &out[i]);
  keep(out[kCount - 1]);
}
void leap_n_ours() { keep(leapseconds_since_1993_n(kCount, in.tai93.data(), a32)); }
// The scalar returns its count, so the loop stores it itself to match the array the bulk form
// fills.
void leap_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i) a32[i] = leapseconds_since_1993(in.tai93[i]);
  keep(a32[kCount - 1]);
}
void leapu_n_ours() { keep(leapseconds_since_1993_unix_n(kCount, in.unix.data(), a32)); }
void leapu_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i) a32[i] = leapseconds_since_1993_unix(in.unix[i]);
  keep(a32[kCount - 1]);
}

// This object exists for its constructor, which appends the cases to all_cases() before main
// starts. Both rows of a pair need the same operation name, with the library's row first.
const Register kCases{
    {"isodate2unix_n", "sattime", iso_n_ours},
    {"isodate2unix_n", "loop", iso_n_loop},
    {"zulu2unix_n", "sattime", zulu_n_ours},
    {"zulu2unix_n", "loop", zulu_n_loop},
    {"date2ydmsec_n", "sattime", date_n_ours},
    {"date2ydmsec_n", "loop", date_n_loop},
    {"isodate2ydmsec_n", "sattime", isoyd_n_ours},
    {"isodate2ydmsec_n", "loop", isoyd_n_loop},
    {"unix2ymds_n", "sattime", ymds_n_ours},
    {"unix2ymds_n", "loop", ymds_n_loop},
    {"unix2ymdhms_n", "sattime", ymdhms_n_ours},
    {"unix2ymdhms_n", "loop", ymdhms_n_loop},
    {"leapseconds_since_1993_n", "sattime", leap_n_ours},
    {"leapseconds_since_1993_n", "loop", leap_n_loop},
    {"leapseconds_since_1993_unix_n", "sattime", leapu_n_ours},
    {"leapseconds_since_1993_unix_n", "loop", leapu_n_loop},
};

}  // namespace
}  // namespace sattime::bench
