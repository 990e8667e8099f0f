// Where the command finds its leap-second data, and the two commands that
// report on it and rebuild it: --leap-info and --make-leap-file.
#ifndef SATTIME_TOOL_LEAPDATA_HPP
#define SATTIME_TOOL_LEAPDATA_HPP

namespace sattime::tool {

// Sets QXVARROOT to the bundled data tree when it is unset: <exe dir>/<bindir
// to datadir>/sattime when installed, the source tree's data/ when run from the
// build tree. Must run before the first use of the table.
void use_bundled_data_when_unset();

// --leap-file: uses the file at path from now on; false, after a message
// with the library's status text, when it does not load.
bool select_leap_file(const char* path);

// Loads the leap-second table; false (after one message on stderr) when no
// table can be had. Tried once per process. A table that has expired, whose
// reading stopped before the end of its file, with an irregular step, or
// with no leap second after 1992 is used after one warning line on stderr
// for each.
bool load_leap_table();

// As load_leap_table, but silent when no table can be had: false then.
bool load_leap_table_if_there();

// --leap-info: the file in use, its format, steps, TAI-UTC now, the last
// step and the expiry. Returns the exit status: 1 when the table cannot be
// had or has expired, stopped early or has an irregular step.
int print_leap_info();

// --make-leap-file: a tai-utc.dat file on stdout from a leap-seconds.list.
// Returns the exit status.
int make_leap_file(const char* list_path);

inline constexpr const char* kDefaultLeapList = "/usr/share/zoneinfo/leap-seconds.list";

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_LEAPDATA_HPP
