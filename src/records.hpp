// Fixed-width text records, as the text-in bulk forms take them: record i of
// a block starts at text + i * width and ends at its first zero byte or after
// width bytes (numpy's "S" arrays fill the width without a terminator).
#ifndef SATTIME_RECORDS_HPP
#define SATTIME_RECORDS_HPP

#include <cstddef>
#include <cstring>
#include <string>

namespace sattime::detail {

// Gives each record as a zero-terminated string: the record itself when a
// zero byte ends it within its width, else a copy in a buffer that the next
// records reuse.
class RecordReader {
 public:
  const char* operator()(const char* record, size_t width) {
    if (std::memchr(record, '\0', width) != nullptr) return record;
    copy_.assign(record, width);
    return copy_.c_str();
  }

 private:
  std::string copy_;
};

}  // namespace sattime::detail

#endif  // SATTIME_RECORDS_HPP
