// The command's standard output: a buffered writer that stops at the first
// failed write, one "write error" message for the whole run, and the texts
// that go into JSON strings and messages.
#ifndef SATTIME_TOOL_OUTPUT_HPP
#define SATTIME_TOOL_OUTPUT_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sattime::tool {

// Writes to file descriptor 1 in blocks, bypassing stdio. After a failed
// write (a reader gone, a full disk) it drops everything and failed() holds;
// the error is reported once through report_write_error.
class Output {
 public:
  Output();
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for at least n bytes at the returned pointer; commit what was used.
  char* reserve(size_t n);
  void commit(size_t n);
  void put(std::string_view s);
  void put(char c) { put(std::string_view(&c, 1)); }
  // Writes what is buffered; false once a write has failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  std::vector<char> buf_;
  size_t n_ = 0;
  bool failed_ = false;
};

// "sattime: write error: <errno text>" on stderr, once per process.
void report_write_error(int err);

// Flushes and closes stdio's stdout; false, after report_write_error, when
// anything written to it was lost. Every way out of the command calls it.
bool close_stdout();

// s as a JSON string, quotes included, appended to out: '"', '\' and
// control bytes escaped, every byte that is not part of a well-formed UTF-8
// sequence written as U+FFFD, so the result is valid UTF-8 JSON whatever s
// holds.
void append_json_string(std::string& out, std::string_view s);

// A text from the input for a message: control bytes, DEL and bytes from
// 0x80 on as '?', cut at 80 bytes with "..." after.
std::string shown(std::string_view s);

// A path or line for a message or a file's first line: a tab as a blank,
// other control bytes, DEL and bytes from 0x80 on as '?', never cut.
std::string printable(std::string_view s);

}  // namespace sattime::tool

#endif  // SATTIME_TOOL_OUTPUT_HPP
