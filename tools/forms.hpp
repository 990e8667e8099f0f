// The time forms the sattime command reads and writes: one vocabulary for
// --from, --to and the JSON keys, the readers that turn a text into an
// instant without ever reaching a library call that ends the process, and the
// writers that print one form of it.
#ifndef SATTIME_TOOL_FORMS_HPP
#define SATTIME_TOOL_FORMS_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "codes.hpp"
#include "epochs.hpp"
#include "sattime.h"

namespace sattime::tool {

enum class Form {
  kAuto,  // input only: ISO 8601, a zulu digit string or "now", told apart by the text
  kUnix,
  kIso,
  kIsoLocal,
  kYdhmsf,
  kYmd,
  kYds,
  kYmdhms,
  kYdmsec,
  kJd,
  kJdn,
  kTai93,
  kTai58,
  kLeap,
  kCcsds,
  kTai,
  kTt,
  kGps,
  kCuc,
  kCds,
  kGst,
  kBdt,
  kGlonass,
  kRinex,   // input only: a RINEX observation epoch record
  kCount,   // ticks since --epoch
  kMjd,     // POSIX days since 1858-11-17
  kGpsSec,  // GPS seconds since 1980-01-06, continuous
};

struct FormInfo {
  Form form;
  const char* name;
  bool input;       // may follow --from
  bool output;      // may follow --to, and is a line of the full listing
  bool needs_leap;  // reading or writing it needs the leap-second table
  const char* what;
  const char* example;  // the form of 2005-01-01T12:00:00.5Z
  bool listed = true;   // a line of the full listing (count only with --epoch)
};

// Every form, in the order of the full listing.
std::span<const FormInfo> all_forms();
const FormInfo& info(Form form);
// nullptr when name is not a form.
const FormInfo* find_form(std::string_view name);

// The form an auto TIME is read as: kYdhmsf (a zulu string: digits only),
// kUnix for "@N" (Unix seconds, as GNU date writes them), kAuto for "now",
// else kIso.
Form recognised(std::string_view text);

// One instant as the command carries it from reader to writers.
struct Moment {
  // Unix seconds as the library maps them: an inserted leap second onto the
  // second before it (23:59:59.f UTC).
  double unix = 0.0;
  // The exact instant, from 1972-01-01 UTC on while the leap-second table is
  // loaded: the library's UTC starts there. Earlier times, and every time
  // when no table loads, have only unix, read on the UTC calendar without
  // leap seconds.
  bool exact = false;
  sattime_instant t{};
  // Without the instant, the whole Unix second and attoseconds of a text
  // that gave them exactly (else unix is all there is).
  bool parts = false;
  int64_t whole = 0;
  int64_t asec = 0;
};

// Whether readers and writers may use exact instants: the leap-second table
// loaded. Set once, before the first conversion.
void use_exact_instants(bool on);

enum class ReadStatus {
  kOk,
  kBadText,     // not a text of the form
  kOutOfRange,  // a number or a time outside the accepted range
  kBadField,    // a field that no date or time has; the reason is given
  kNoEpoch,     // a RINEX event record whose date is blank: no time to give
};

// The epoch of the count form: --epoch NAME, or --epoch UNITS with
// --calendar and --units-metadata as CF reads them.
struct CountEpoch {
  bool given = false;
  sattime_epoch epoch{};
  bool julian_before_1582 = false;  // CF standard: no time before 1582-10-15
};

struct ReadOptions {
  CodeLayouts codes;  // --ccsds-format
  // --week-bits: the gps, gst and bdt weeks read are broadcast in this many
  // bits (0: full weeks), resolved to the week nearest `near` (--near).
  int week_bits = 0;
  sattime_instant near{};
  int rinex_scale = SATTIME_GPS;  // --rinex-system: the time system of rinex lines
  CountEpoch count;               // --epoch
};

// Reads text (no line end, no surrounding blanks) in the given input form into
// *m, which holds nothing of use unless kOk; *why gets the reason of kBadField and
// may give one for kOutOfRange. The leap-second table must be loaded before a
// form that needs it is read.
ReadStatus read_time(Form form, std::string_view text, const ReadOptions& opt, Moment* m,
                     std::string* why);

// read_time of ISO text in UTC (kIso) for which sattime_parse gave
// SATTIME_ERANGE, a time before 1972, as read_time reads it from there: on
// the proleptic calendar.
ReadStatus read_iso_before_utc(std::string_view text, Moment* m, std::string* why);

// Room a writer needs at dst, terminating zero included.
inline constexpr size_t kFieldMax = 512;

// Fraction digits of the text forms unless --digits says (milliseconds).
inline constexpr int kDefaultDigits = 3;
inline constexpr int kMaxDigits = 18;

struct WriteOptions {
  bool local = false;           // iso, ydhmsf and ymdhms in host local time
  bool json = false;            // strings quoted, pairs of numbers as arrays
  int digits = kDefaultDigits;  // of iso, iso-local, ymdhms, tai and tt
  CodeLayouts codes;            // --ccsds-format
  CountEpoch count;             // --epoch
};

// Writes the given output form of m (inside the accepted range) at dst, which
// holds kFieldMax bytes, and returns its length; -1 where the form cannot show
// it (ccsds outside 1958-01-01 to 2137-06-06, the TAI forms before 1972). The
// leap-second table must be loaded before a form that needs it is written.
int write_time(Form form, const Moment& m, const WriteOptions& opt, char* dst);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_FORMS_HPP
