// The command line of sattime, read into what to do.
#ifndef SATTIME_TOOL_OPTIONS_HPP
#define SATTIME_TOOL_OPTIONS_HPP

#include <span>
#include <string>
#include <vector>

#include "forms.hpp"
#include "leapdata.hpp"

namespace sattime::tool {

enum class Mode { kConvert, kHelp, kHelpForms, kVersion, kLeapInfo, kMakeLeapFile, kComplete };

struct Operand {
  std::string text;
  Form form;
  bool file;  // text names a file of TIMEs
};

struct Options {
  Mode mode = Mode::kConvert;
  Form from = Form::kAuto;
  bool from_given = false;
  Form to = Form::kUnix;
  bool to_given = false;
  WriteOptions write;
  ReadOptions read;
  std::vector<Operand> operands;
  std::string leap_list = kDefaultLeapList;
  std::string leap_file;      // --leap-file, empty when not given
  std::string near;           // --near TIME (auto form), read once the table is loaded
  bool rinex_skip = false;    // --rinex-skip: lines that are no epoch record give nothing
  bool quiet = false;         // --quiet: no warnings about the leap-second table
  std::string complete;       // --complete WHAT: from, to or options
  std::string leap_output;    // --make-leap-file --output PATH, empty for stdout
  bool leap_install = false;  // --make-leap-file --install
  // --epoch, --calendar, --units-metadata as given (resolve_epoch reads them)
  std::string epoch, calendar, units_metadata;
  // What a units_metadata of leap_seconds: utc or unknown means for the
  // counts, for standard error; empty otherwise.
  std::string note;
};

// Reads argv[1..argc-1]. Every option that takes a value takes it as the
// next argument or after '=' (--to=iso, --unix=5, --file=F, -fF); -h and -V
// are --help and --version, which end the reading. An argument that starts
// with '-' and a digit or '.' is a TIME (a negative number), "-" is standard
// input, and "--" makes every later argument a TIME. False, with *error
// the first line of the usage message, for bad usage.
bool parse_options(int argc, char** argv, Options* opt, std::string* error);

// Every long option the command takes, as the shell completion offers them
// (besides --FORM for each input form).
std::span<const char* const> option_names();

// --complete WHAT: one word per line for the shell completion, from the
// form table (from: the input forms, to: the output forms) or the option
// table (options: the options and --FORM for each input form). False for
// another WHAT.
bool print_completion_words(const std::string& what);

// The count form's epoch from --epoch (a name, else CF units with --calendar
// and --units-metadata) into opt->read.count and opt->write.count; a utc
// calendar reads the leap table, so this runs once the table's source is
// chosen. False, with *error saying why, for an epoch that does not read.
bool resolve_epoch(Options* opt, std::string* error);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_OPTIONS_HPP
