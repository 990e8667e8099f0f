// Where the command finds its leap-second data, and the two commands that
// report on it and rebuild it: --leap-info and --make-leap-file.
#ifndef SATTIME_TOOL_LEAPDATA_HPP
#define SATTIME_TOOL_LEAPDATA_HPP

namespace sattime::tool {

// Sets QXVARROOT to the bundled data tree when it is unset: <exe dir>/<bindir
// to datadir>/sattime when installed, the source tree's data/ when run from the
// build tree. Must run before the first use of the table.
void use_bundled_data_when_unset();

// Loads the leap-second table; false (after one message on stderr) when no
// table can be had. Tried once per process; an empty table is loaded with a
// warning on stderr.
bool load_leap_table();

// --leap-info: the file in use, its entries, the last step and, where the
// file's first line says, when its list expires. Returns the exit status.
int print_leap_info();

// --make-leap-file: a tai-utc.dat file on stdout from a leap-seconds.list.
// Returns the exit status.
int make_leap_file(const char* list_path);

inline constexpr const char* kDefaultLeapList = "/usr/share/zoneinfo/leap-seconds.list";

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_LEAPDATA_HPP
