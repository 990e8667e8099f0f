// Standard output with its errors checked, and safe texts for JSON and messages.
#include "output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sattime::tool {
namespace {

// Half a pipe's 64 KiB capacity: a block written to a pipe rarely waits for
// the reader to drain it part way (64 KiB blocks cost a third of the
// throughput into a pipe).
constexpr size_t kWriteBlock = size_t{32} << 10;
// Room kept past a block for one more record before the block is written.
constexpr size_t kSlack = 4096;

bool write_error_reported = false;

// Length of the well-formed UTF-8 sequence at s[i], 0 if none starts there
// (overlong forms, surrogates and code points past U+10FFFF are not).
size_t utf8_length(std::string_view s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = at(0);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < n || at(1) < lo || at(1) > hi) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (at(k) < 0x80 || at(k) > 0xBF) return 0;
  }
  return n;
}

std::string replaced(std::string_view s, bool tab_as_blank) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out += tab_as_blank && c == '\t' ? ' ' : (c < 0x20 || c >= 0x7f) ? '?' : ch;
  }
  return out;
}

}  // namespace

Output::Output() : buf_(kWriteBlock + kSlack) {}

Output::~Output() { flush(); }

char* Output::reserve(size_t n) {
  if (n_ + n > buf_.size()) flush();
  if (n > buf_.size()) buf_.resize(n);
  return buf_.data() + n_;
}

void Output::commit(size_t n) {
  n_ += n;
  if (n_ >= kWriteBlock) flush();
}

void Output::put(std::string_view s) {
  std::memcpy(reserve(s.size()), s.data(), s.size());
  commit(s.size());
}

bool Output::flush() {
  const char* p = buf_.data();
  size_t left = failed_ ? 0 : n_;
  n_ = 0;
  while (left > 0) {
    const ssize_t w = write(1, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;
      report_write_error(w < 0 ? errno : EIO);
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  return !failed_;
}

void report_write_error(int err) {
  if (write_error_reported) return;
  write_error_reported = true;
  std::fprintf(stderr, "sattime: write error: %s\n", std::strerror(err));
}

bool close_stdout() {
  // A stdout closed before the start and never written to is no loss.
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int flush_errno = errno;
  if (!flushed) {
    report_write_error(flush_errno);
    return false;
  }
  if (std::fclose(stdout) != 0 && errno != EBADF) {
    report_write_error(errno);
    return false;
  }
  return !write_error_reported;
}

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = utf8_length(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out += '"';
}

std::string shown(std::string_view s) {
  constexpr size_t kMaxShown = 80;
  std::string out = replaced(s.substr(0, kMaxShown), false);
  if (s.size() > kMaxShown) out += "...";
  return out;
}

std::string printable(std::string_view s) { return replaced(s, true); }

}  // namespace sattime::tool
