// Fixed-width text records, as the text-in bulk forms take them: record i of
// a block starts at text + i * width and ends at its first zero byte or after
// width bytes (numpy's "S" arrays fill the width without a terminator).
#ifndef SATTIME_RECORDS_HPP
#define SATTIME_RECORDS_HPP

#include <cstddef>
#include <cstring>
#include <new>

namespace sattime::detail {

// Gives each record (width >= 1) as a zero-terminated string: the record
// itself when its last byte is zero (shorter texts); else, up to kInline
// bytes (every text form is shorter), a copy in a fixed buffer, cheaper than
// looking for the end first; a wider record is itself when a zero byte ends
// it, else a copy in a buffer that the next records reuse.
class RecordReader {
 public:
  const char* operator()(const char* record, size_t width) {
    if (record[width - 1] == '\0') return record;
    if (width <= kInline) {
      std::memcpy(inline_, record, width);
      inline_[width] = '\0';
      return inline_;
    }
    if (std::memchr(record, '\0', width) != nullptr) return record;
    if (width > capacity_) {
      delete[] copy_;
      // No exception may cross the C interface: without memory the record
      // reads as no text, which every reader refuses.
      copy_ = new (std::nothrow) char[width + 1];
      capacity_ = copy_ != nullptr ? width : 0;
      if (copy_ == nullptr) return nullptr;
    }
    std::memcpy(copy_, record, width);
    copy_[width] = '\0';
    return copy_;
  }

  RecordReader() = default;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader() { delete[] copy_; }

 private:
  // A buffer of its own rather than std::string, whose template code the
  // compiler may emit as exported weak symbols of the library.
  static constexpr size_t kInline = 64;
  char inline_[kInline + 1];
  char* copy_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace sattime::detail

#endif  // SATTIME_RECORDS_HPP
