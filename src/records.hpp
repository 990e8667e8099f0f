// Fixed-width text records, as the text-in bulk forms take them: record i of
// a block starts at text + i * width and ends at its first zero byte or after
// width bytes (numpy's "S" arrays fill the width without a terminator).
#ifndef SATTIME_RECORDS_HPP
#define SATTIME_RECORDS_HPP

#include <cstddef>
#include <cstring>
#include <string>

namespace sattime::detail {

// Gives each record as a zero-terminated string. A record of up to
// kInline bytes (every text form is shorter) is copied whole into a fixed
// buffer, which is cheaper than looking for its end first; a wider one is
// the record itself when a zero byte ends it, else a copy in a buffer that
// the next records reuse.
class RecordReader {
 public:
  const char* operator()(const char* record, size_t width) {
    if (width <= kInline) {
      std::memcpy(inline_, record, width);
      inline_[width] = '\0';
      return inline_;
    }
    if (std::memchr(record, '\0', width) != nullptr) return record;
    copy_.assign(record, width);
    return copy_.c_str();
  }

 private:
  static constexpr size_t kInline = 64;
  char inline_[kInline + 1];
  std::string copy_;
};

}  // namespace sattime::detail

#endif  // SATTIME_RECORDS_HPP
