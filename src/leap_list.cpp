// The IETF/IANA leap-seconds.list reader: '#' comment lines, "#$" (last
// update) and "#@" (expiry) in NTP seconds, data lines "<NTP seconds>
// <TAI-UTC> [# comment]", and "#h", the SHA-1 of the "#$" and "#@" numbers
// followed by each data line's two numbers, all as written and without white
// space, given as five hexadecimal words.
#include <climits>

#include "leap.hpp"
#include "sha1.hpp"

using namespace sattime::detail;

namespace {

// Unix seconds of the NTP epoch, 1900-01-01 00:00:00 UTC.
constexpr int64_t kUnixAtNtpEpoch = -70 * 365 * kSecondsPerDay - 17 * kSecondsPerDay;
static_assert(kUnixAtNtpEpoch == days_from_civil(1900, 1, 1) * kSecondsPerDay);
// NTP seconds have at most 12 digits here (beyond year 9999); TAI-UTC 4.
constexpr int kNtpDigits = 12;
constexpr int kOffsetDigits = 4;

// True when the rest of the line is blank or a '#' comment.
bool only_comment_left(TextLine s) noexcept {
  skip_blanks(&s);
  return s.begin == s.end || *s.begin == '#';
}

// The "#h" words: five hexadecimal numbers of up to 8 digits (leading zeros
// may be left out), blank-separated, nothing else.
bool read_hash(TextLine s, uint32_t words[5]) noexcept {
  for (int i = 0; i < 5; ++i) {
    skip_blanks(&s);
    uint32_t v = 0;
    const char* start = s.begin;
    for (; s.begin < s.end && !is_blank_char(*s.begin); ++s.begin) {
      const char c = *s.begin;
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      if (s.begin - start >= 8) return false;
      v = v << 4 | digit;
    }
    if (s.begin == start) return false;
    words[i] = v;
  }
  skip_blanks(&s);
  return s.begin == s.end;
}

}  // namespace

namespace sattime::detail {

int read_leap_list(const char* data, size_t size, LeapData* out) noexcept {
  begin_leap_data(out, SATTIME_LEAP_LIST);
  TextLine updated{}, expires{};
  bool have_updated = false, have_expires = false, have_hash = false;
  uint32_t want[5] = {};
  int32_t hash_line = 0;
  const char* pos = data;
  const char* const end = data + size;
  TextLine line{};
  // Lines counted from 1; a file of at most 1 MiB has fewer than 2^31.
  for (int32_t number = 1; next_line(pos, end, &line); number += number < INT32_MAX ? 1 : 0) {
    TextLine s = line;
    if (s.end - s.begin >= 2 && s.begin[0] == '#') {
      const char tag = s.begin[1];
      s.begin += 2;
      int64_t ntp = 0;
      if (tag == '$' || tag == '@') {
        TextLine text{};
        if (!take_digits(&s, kNtpDigits, &ntp, &text) || !only_comment_left(s)) {
          return leap_fault(&out->fault, SATTIME_EREAD, number,
                            "\"#%c\" line not in the form \"#%c <NTP seconds>\"", tag, tag);
        }
        if (tag == '$' && !have_updated) {
          updated = text;
          have_updated = true;
        } else if (tag == '@' && !have_expires) {
          expires = text;
          have_expires = true;
          out->expiry_unix = static_cast<double>(ntp + kUnixAtNtpEpoch);
        }
      } else if (tag == 'h') {
        if (have_hash) {
          return leap_fault(&out->fault, SATTIME_EREAD, number,
                            "a second \"#h\" line (the first is line %d)",
                            static_cast<int>(hash_line));
        }
        if (!read_hash(s, want)) {
          return leap_fault(&out->fault, SATTIME_EREAD, number,
                            "\"#h\" line not in the form \"#h <five hexadecimal words of "
                            "up to 8 digits>\"");
        }
        have_hash = true;
        hash_line = number;
      }
      continue;
    }
    if (only_comment_left(s)) continue;
    int64_t ntp = 0, offset = 0;
    if (!take_digits(&s, kNtpDigits, &ntp) || !take_digits(&s, kOffsetDigits, &offset) ||
        !only_comment_left(s)) {
      return leap_fault(&out->fault, SATTIME_EREAD, number,
                        "data line not in the form \"<NTP seconds> <TAI-UTC>\"");
    }
    const int64_t unix_secs = ntp + kUnixAtNtpEpoch;
    // A step that is not at a midnight keeps its fraction of a day and is
    // marked as irregular.
    add_utc_step(out, static_cast<double>(unix_secs) / kSecondsPerDay, static_cast<double>(offset));
    if (unix_secs >= kUnixAt1993 &&
        !add_classic_entry(&out->table, static_cast<double>(unix_secs))) {
      return leap_fault(&out->fault, SATTIME_EFULL, number,
                        "a leap second after 1992 past the 31 a table holds");
    }
  }
  if (!have_hash) {
    return leap_fault(&out->fault, SATTIME_EHASH, 0,
                      "no \"#h\" line, the SHA-1 of its data that a leap-seconds.list carries");
  }
  // The header numbers come first in the hash wherever their lines stand, so
  // the data lines (checked above) are read a second time.
  Sha1 hash;
  if (have_updated) hash.update(updated.begin, static_cast<size_t>(updated.end - updated.begin));
  if (have_expires) hash.update(expires.begin, static_cast<size_t>(expires.end - expires.begin));
  pos = data;
  while (next_line(pos, end, &line)) {
    TextLine s = line;
    if (only_comment_left(s)) continue;
    int64_t ignored = 0;
    TextLine ntp_text{}, offset_text{};
    take_digits(&s, kNtpDigits, &ignored, &ntp_text);
    take_digits(&s, kOffsetDigits, &ignored, &offset_text);
    hash.update(ntp_text.begin, static_cast<size_t>(ntp_text.end - ntp_text.begin));
    hash.update(offset_text.begin, static_cast<size_t>(offset_text.end - offset_text.begin));
  }
  uint32_t got[5];
  hash.finish(got);
  for (int i = 0; i < 5; ++i) {
    if (got[i] != want[i]) {
      return leap_fault(
          &out->fault, SATTIME_EHASH, hash_line,
          "\"#h\" hash does not match the data, whose SHA-1 is %08x %08x %08x %08x %08x", got[0],
          got[1], got[2], got[3], got[4]);
    }
  }
  end_leap_data(out);
  return SATTIME_OK;
}

}  // namespace sattime::detail
