// Where the command finds its leap-second data, and the two commands that
// report on it and rebuild it: --leap-info and --make-leap-file.
#ifndef SATTIME_TOOL_LEAPDATA_HPP
#define SATTIME_TOOL_LEAPDATA_HPP

#include <string>

namespace sattime::tool {

// Quiet: no warning about the table in use (--quiet, or SATTIME_QUIET set
// and not empty or "0"). Must run before the first load.
void set_quiet_leap_warnings(bool quiet);

// --leap-file: uses the file at path from now on; false, after a message
// with the library's status text, when it does not load.
bool select_leap_file(const char* path);

// Loads the leap-second table; false (after one message on stderr) when no
// table can be had. Tried once per process. With no --leap-file and neither
// SATTIME_LEAP_FILE nor QXVARROOT set, the table is the freshest of the
// command's own data tree (installed beside it, or the source tree's data/
// when run from the build tree) and the library's default files. A table
// that has expired, whose reading stopped before the end of its file, with
// an irregular step, or with no leap second after 1992 is used after one
// warning line on stderr for each (with what to do), unless quiet.
bool load_leap_table();

// As load_leap_table, but silent (no message, no warning): for runs whose
// conversions do not depend on the table. False when none can be had.
bool load_leap_table_if_there();

// --leap-info: the file in use, its format, steps, TAI-UTC now, the last
// step and the expiry. Returns the exit status: 1 when the table cannot be
// had or has expired, stopped early or has an irregular step.
int print_leap_info();

// --make-leap-file: a tai-utc.dat file from a leap-seconds.list, on stdout
// when output is empty, else into the file at output by an atomic rename
// (refused when output is not a regular file, or holds a table that expires
// later than the list). install: output is the data tree in use's
// common/tai-utc.dat. Returns the exit status.
int make_leap_file(const char* list_path, const std::string& output, bool install);

inline constexpr const char* kDefaultLeapList = "/usr/share/zoneinfo/leap-seconds.list";

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_LEAPDATA_HPP
