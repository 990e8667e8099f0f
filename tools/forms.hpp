// The time forms the sattime command reads and writes: one vocabulary for
// --from, --to and the JSON keys, the readers that turn a text into Unix
// seconds without ever reaching a library call that ends the process, and the
// writers that print one form of a Unix time.
#ifndef SATTIME_TOOL_FORMS_HPP
#define SATTIME_TOOL_FORMS_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "epochs.hpp"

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
};

struct FormInfo {
  Form form;
  const char* name;
  bool input;       // may follow --from
  bool output;      // may follow --to, and is a line of the full listing
  bool needs_leap;  // reading or writing it needs the leap-second table
  const char* what;
  const char* example;  // the form of 2005-01-01T12:00:00.5Z
};

// Every form, in the order of the full listing.
std::span<const FormInfo> all_forms();
const FormInfo& info(Form form);
// nullptr when name is not a form.
const FormInfo* find_form(std::string_view name);

// The form an auto TIME is read as: kIso, kYdhmsf (a zulu string of any
// length), or kAuto for "now".
Form recognised(std::string_view text);

// One instant as the command carries it from reader to writers.
struct Moment {
  // Unix seconds as the library maps them: an inserted leap second onto the
  // second before it (23:59:59.f UTC).
  double unix = 0.0;
  // Inside an inserted leap second: the text forms show second 60 and the
  // day-segmented forms seconds of day 86400 and more.
  bool leap = false;
  int64_t leap59 = 0;  // when leap: the whole Unix second it follows
  // tai93 and tai58 hold the instant exactly (a TAI input or a leap second);
  // otherwise the writers derive them from unix.
  bool tai = false;
  double tai93 = 0.0;
  double tai58 = 0.0;
};

enum class ReadStatus {
  kOk,
  kBadText,     // not a text of the form
  kOutOfRange,  // a number or a time outside the accepted range
  kBadField,    // a field that no date or time has; the reason is given
};

// Reads text (no line end, no surrounding blanks) in the given input form into
// *m, which is left alone unless kOk; *why gets the reason of kBadField. The
// leap-second table must be loaded before a tai93 or tai58 text is read; a
// second 60 loads it.
ReadStatus read_time(Form form, std::string_view text, Moment* m, std::string* why);

// Room a writer needs at dst, terminating zero included.
inline constexpr size_t kFieldMax = 512;

struct WriteOptions {
  bool local = false;  // iso, ydhmsf and ymdhms in host local time
  bool json = false;   // strings quoted, pairs of numbers as arrays
};

// Writes the given output form of m (inside the accepted range) at dst, which
// holds kFieldMax bytes, and returns its length; -1 where the form cannot show
// it (ccsds outside 1958-01-01 to 2137-06-06). The leap-second table must be
// loaded before tai93, tai58 or leap is written.
int write_time(Form form, const Moment& m, const WriteOptions& opt, char* dst);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_FORMS_HPP
