// Fixed-layout text records in lanes: the 24-byte ISO 8601 record
// "YYYY-MM-DDThh:mm:ss.sssZ" that unix2isodate_n and sattime_format_n ('A',
// 3 digits, UTC) write, read back by isodate2unix_n and sattime_parse_n. A
// record is validated whole by one compare mask, its digits paired by a
// multiply-add; a record of any other shape goes to the scalar reader, so
// every result is the scalar one. Records are written (text_lanes_out.cpp)
// from digits made in lanes, and any value outside the layout by the scalar
// writer. The loops are compiled once per target and chosen at run time;
// each has the plain per-byte reading or writing beside it as its reference.
#ifndef SATTIME_TEXT_LANES_HPP
#define SATTIME_TEXT_LANES_HPP

#include <cstddef>
#include <cstdint>

#include "sattime.h"

namespace sattime::detail {

// The fields of a record of the fixed layout, each checked against the
// digits only (ranges are the callers').
struct IsoFields {
  int32_t year, month, day, hour, minute, second, ms;
};

// Bytes in the fixed layout.
inline constexpr size_t kIsoRecordSize = 24;

// The code a loop is compiled for: the per-byte reference, then the lane
// code for the x86-64 baseline (SSE2), AVX2 and AVX-512. Elsewhere the lane
// code is compiled for the baseline alone.
enum class LaneTarget : int { kReference, kBaseline, kAvx2, kAvx512 };
inline constexpr int kLaneTargets = 4;

// Whether this machine runs `target`'s code (the reference and the baseline
// always do), and the best one it runs, which the bulk forms use.
bool lane_target_runs(LaneTarget target) noexcept;
LaneTarget best_lane_target() noexcept;

// isodate2unix_n's loop on `target` (width >= 1): the first failing status,
// NaN in each failed element.
int isodate2unix_lanes(LaneTarget target, size_t n, const char* text, size_t width,
                       double* out) noexcept;

// sattime_parse_n's loop on `target` once the scale is known and the table
// (UTC) has loaded.
int parse_lanes(LaneTarget target, size_t n, const char* text, size_t width, int scale,
                sattime_instant* out, int* status) noexcept;

// ---- Records written in lanes (text_lanes_out.cpp): unix2isodate_n's
// record of the same layout, ydhmsf_n's and unix2ydhmsf_n's year-day record
// "YYYYDDDhhmmssmmm" (floored: unix2ydhmsf's milliseconds), and
// sattime_format_n's, whose UTC form 'A' with 3 digits is the ISO record
// again. Each writes every byte of every record, as the scalar writers below
// and zeros up to the width give them. The callers have checked n > 0, the
// zone ('G' or 'L', a zone refresh in scope) and the width (at least the
// record size).
void isodate_out_lanes(LaneTarget target, size_t n, const double* t, char zone, char* out,
                       size_t width) noexcept;
void ydhmsf_out_lanes(LaneTarget target, size_t n, const double* t, char zone, bool floored,
                      char* out, size_t width) noexcept;
// sattime_format_n's loop on `target` once the arguments are checked and the
// table (UTC) has loaded.
int format_out_lanes(LaneTarget target, size_t n, const sattime_instant* t, int scale, char form,
                     int digits, char* out, size_t width, int* status) noexcept;

// The scalar writer of one sattime_format_n record: sattime_format's text,
// then zeros up to the width (instant_text.cpp).
int format_record(sattime_instant t, int scale, char form, int digits, char* rec,
                  size_t width) noexcept;

// The scalar readers of one record, which the loops call for every record
// not of the fixed layout: isodate2unix_r on the record's text with NaN on
// failure (text_iso.cpp), and sattime_parse on it (instant_text.cpp).
int isodate2unix_record(const char* rec, size_t width, double* out) noexcept;
int parse_record(const char* rec, size_t width, int scale, sattime_instant* out) noexcept;

}  // namespace sattime::detail

#endif  // SATTIME_TEXT_LANES_HPP
