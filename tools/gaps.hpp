// What the command needs and the library does not offer yet, written on
// sattime.h alone and kept apart so that it can move into the library: the
// inserted leap second as an instant of its own (exact TAI, second 60 in
// text, seconds of day 86400 and more), local text with the zone's full
// offset, and the CCSDS day-segmented encoder.
#ifndef SATTIME_TOOL_GAPS_HPP
#define SATTIME_TOOL_GAPS_HPP

#include <cstdint>

#include "forms.hpp"

namespace sattime::tool {

// ---- inserted leap seconds ------------------------------------------------

enum class Leap { kInserted, kNone, kNoTable };

// Whether a leap second was inserted right after the whole Unix second w59
// (23:59:59 UTC of its day), and then the TAI93 seconds at its start. Loads
// the leap-second table when w59 is such a second.
Leap leap_after(double w59, double* tai93_start);

// Sets *m to the instant frac (0 <= frac <= 1) into the leap second after
// w59, which starts at TAI93 tai93_start.
void set_leap(double w59, double frac, double tai93_start, Moment* m);

// TAI58 from TAI93 and back, as the library adds the epochs.
double tai58_of_tai93(double tai93);
double tai93_of_tai58(double tai58);

// ---- text -----------------------------------------------------------------

enum class Text { kIso, kIsoLocal, kYmdhms, kYdhmsf };

// The text form of m at dst (kFieldMax bytes), quoted with json: the
// library's text with the year in four digits at least, second 60 inside a
// leap second, and in local time the zone's offset as +hh, +hh:mm where it
// has minutes, +hh:mm:ss where it has seconds. -1 where the library gives no
// text or the offset passes 99 hours.
int write_text(Text form, const Moment& m, bool local, bool json, char* dst);

// ---- CCSDS day-segmented code ---------------------------------------------

// The 8-byte code of m as 16 hex digits (quoted with json) at dst, the
// microseconds rounded; -1 outside 1958-01-01 to 2137-06-06.
int write_ccsds(const Moment& m, bool json, char* dst);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_GAPS_HPP
