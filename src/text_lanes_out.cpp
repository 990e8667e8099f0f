// Fixed-layout text records written in lanes (text_lanes.hpp): the ISO 8601
// record "YYYY-MM-DDThh:mm:ss.sssZ" (unix2isodate_n, and sattime_format_n in
// UTC, form 'A', 3 digits) and the year-day record "YYYYDDDhhmmssmmm"
// (ydhmsf_n, unix2ydhmsf_n). Records go in blocks of eight: the values split
// in double lanes, the calendar and the clock in 32-bit lanes (the date kept
// while the blocks stay in one UTC day, as sorted input does), every field's
// characters in one 16-bit lane per record, then each record assembled from
// groups of four characters by a transpose and stored whole. Values a block
// does not take, and the last records, go one at a time: the date piece made
// once per day, the clock piece in 16-bit lanes over a template of its fixed
// bytes; every value outside the layout through the scalar writer. So every
// record is the scalar one, byte for byte, and every byte up to the width is
// written. The loops are compiled for the targets of text_lanes.cpp and
// picked by its selection; the reference writes each record a byte at a time.
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "bulk.hpp"
#include "civil.hpp"
#include "instant.hpp"
#include "lanes.hpp"
#include "text.hpp"
#include "text_lanes.hpp"
#include "utc.hpp"

namespace sattime::detail {
namespace {

constexpr size_t kPieceLanes = sizeof(Words) / sizeof(uint16_t);

// ---- A piece of text in lanes. Its layout is a string of at most 16
// bytes: byte 2k and 2k + 1 belong to lane k, and each is 't' (the tens
// digit of the lane's value, 0..99), 'o' (its ones digit) or a fixed byte
// (the string's zero fills the rest). A two-digit field at an odd byte thus
// spans two lanes, both holding its value.
struct PieceLayout {
  Bytes fixed;  // '0' at each digit, the fixed bytes, zeros
  Words tens;   // per lane: 1 where the tens go to its first byte, 256 to its second
  Words ones;   // the same for the ones
};

template <size_t kSize, size_t... kByte, size_t... kLane>
constexpr PieceLayout piece_layout(const char (&s)[kSize], std::index_sequence<kByte...>,
                                   std::index_sequence<kLane...>) {
  static_assert(kSize - 1 <= sizeof(Bytes));
  constexpr auto at = [](const char(&t)[kSize], size_t i) { return i < kSize ? t[i] : '\0'; };
  const auto weight = [&](size_t lane, char role) {
    return static_cast<uint16_t>((at(s, 2 * lane) == role ? 1 : 0) +
                                 (at(s, 2 * lane + 1) == role ? 256 : 0));
  };
  const auto fixed = [&](size_t i) {
    const char c = at(s, i);
    return static_cast<uint8_t>(c == 't' || c == 'o' ? '0' : c);
  };
  return {Bytes{fixed(kByte)...}, Words{weight(kLane, 't')...}, Words{weight(kLane, 'o')...}};
}
template <size_t kSize>
constexpr PieceLayout piece_layout(const char (&s)[kSize]) {
  return piece_layout(s, std::make_index_sequence<sizeof(Bytes)>{},
                      std::make_index_sequence<kPieceLanes>{});
}

// v / 10 for v in 0..99 as (v * 103) >> 10: 103 / 1024 lies above 1/10 by
// less than 1/(10 * 99), so no quotient of those v moves up to the next ten.
constexpr uint16_t kTenthMul = 103;
constexpr int kTenthShift = 10;
constexpr bool tenths_exact() {
  for (uint32_t v = 0; v < 100; ++v) {
    if ((v * kTenthMul) >> kTenthShift != v / 10) return false;
  }
  return true;
}
static_assert(tenths_exact());

// The text of a piece: the lanes' values v, their tens and ones placed by
// the layout's weights (at most 9 * 256 + 9 per lane: no carry between
// bytes), over its fixed bytes.
[[gnu::always_inline]] inline Bytes piece_text(Words v, const PieceLayout& l) noexcept {
  const Words tens = (v * kTenthMul) >> kTenthShift;
  const Words ones = v - tens * 10;
  return __builtin_bit_cast(Bytes, static_cast<Words>(tens * l.tens + ones * l.ones)) + l.fixed;
}

// The per-byte reference: the same layout written a byte at a time.
template <size_t kSize>
void piece_by_byte(const char (&layout)[kSize], const Words& v, char* p) noexcept {
  for (size_t i = 0; i < sizeof(Bytes); ++i) {
    const char c = i < kSize ? layout[i] : '\0';
    const uint16_t x = v[i / 2];
    p[i] = c == 't'   ? static_cast<char>('0' + x / 10)
           : c == 'o' ? static_cast<char>('0' + x % 10)
                      : c;
  }
}

constexpr uint16_t u16(uint32_t v) noexcept { return static_cast<uint16_t>(v); }
constexpr uint16_t u16(int32_t v) noexcept { return static_cast<uint16_t>(v); }

// ---- The two records. Each is its date piece at byte 0, then its clock
// piece at kClockAt, over zeros to kSpan, all stores inside [0, kSpan).

// The clock of one value on the fast path: its second of the (UTC) day and
// its milliseconds.
struct DayClock {
  uint32_t sod;
  uint32_t ms;
};

// "YYYY-MM-DDT" and "hh:mm:ss.sssZ": the month's and the minute's digits
// lie at odd bytes, and the milliseconds' hundreds are the tens of ms / 10.
struct IsoRecord {
  static constexpr char kDate[] = "toto-to-toT";
  static constexpr char kClock[] = "to:to:to.ttoZ";
  static constexpr size_t kClockAt = 11;
  static constexpr size_t kSpan = SATTIME_ISODATE_SIZE;
  static_assert(kClockAt + sizeof kClock - 1 == kIsoRecordSize);
  static Words date_values(const ShiftedDate& d) noexcept {
    const uint32_t year = d.year - kShiftYears;
    return Words{u16(year / 100), u16(year % 100), u16(d.month), u16(d.month), u16(d.day)};
  }
  static Words clock_values(const DayClock& c) noexcept {
    const TimeOfDay t = clock_of(c.sod);
    return Words{u16(t.hour),   u16(t.minute),  u16(t.minute),
                 u16(t.second), u16(c.ms / 10), u16(c.ms % 100)};
  }
};

// "YYYYDDD" and "hhmmssmmm": the day of the year's hundreds and tens are
// those of yday / 10, the milliseconds' hundreds and tens those of ms / 10.
struct YdRecord {
  static constexpr char kDate[] = "tototoo";
  static constexpr char kClock[] = "totototoo";
  static constexpr size_t kClockAt = 7;
  static constexpr size_t kSpan = kClockAt + sizeof(Bytes);
  static_assert(kClockAt + sizeof kClock == SATTIME_YDHMSF_SIZE);
  static Words date_values(const ShiftedDate& d) noexcept {
    const uint32_t year = d.year - kShiftYears;
    return Words{u16(year / 100), u16(year % 100), u16(d.yday / 10), u16(d.yday % 10)};
  }
  static Words clock_values(const DayClock& c) noexcept {
    const TimeOfDay t = clock_of(c.sod);
    return Words{u16(t.hour), u16(t.minute), u16(t.second), u16(c.ms / 10), u16(c.ms % 10)};
  }
};

template <class Record>
inline constexpr PieceLayout kDateLayout = piece_layout(Record::kDate);
template <class Record>
inline constexpr PieceLayout kClockLayout = piece_layout(Record::kClock);

// The date piece of shifted day `day`, as the record stores it.
template <class Record, bool kLanes>
[[gnu::always_inline]] inline Bytes date_piece(uint32_t day) noexcept {
  const Words v = Record::date_values(march_from_days(day));
  if constexpr (kLanes) {
    return piece_text(v, kDateLayout<Record>);
  } else {
    char text[sizeof(Bytes)];
    piece_by_byte(Record::kDate, v, text);
    Bytes b;
    std::memcpy(&b, text, sizeof b);
    return b;
  }
}

// Writes bytes [0, kSpan) of a record at p: zeros, the date, the clock.
template <class Record, bool kLanes>
[[gnu::always_inline]] inline void put_pieces(char* p, const Bytes& date,
                                              const DayClock& c) noexcept {
  const Words v = Record::clock_values(c);
  if constexpr (kLanes) {
    const Bytes zero = {};
    const Bytes clock = piece_text(v, kClockLayout<Record>);
    std::memcpy(p + Record::kSpan - sizeof zero, &zero, sizeof zero);
    std::memcpy(p, &date, sizeof date);
    std::memcpy(p + Record::kClockAt, &clock, sizeof clock);
  } else {
    std::memset(p, 0, Record::kSpan);
    std::memcpy(p, &date, Record::kClockAt);
    piece_by_byte(Record::kClock, v, p + Record::kClockAt);
  }
}

// Writes record rec of `width` bytes, `room` bytes before the end of the
// output: straight in where the stores fit (they may run into the next
// record, written after), else through a buffer; then zeros to the width.
template <class Record, bool kLanes>
[[gnu::always_inline]] inline void put_record(char* rec, size_t width, size_t room,
                                              const Bytes& date, const DayClock& c) noexcept {
  if (room >= Record::kSpan) [[likely]] {
    put_pieces<Record, kLanes>(rec, date, c);
    if (width > Record::kSpan) [[unlikely]]
      std::memset(rec + Record::kSpan, 0, width - Record::kSpan);
    return;
  }
  char buf[Record::kSpan];
  put_pieces<Record, kLanes>(buf, date, c);
  std::memcpy(rec, buf, width);  // width <= room < kSpan
}

// A record from the scalar writer: write(rec) is its text (a status), the
// rest zeros; "Undefined time" where it fails.
template <class Write>
[[gnu::noinline]] void scalar_record(char* rec, size_t width, Write write) noexcept {
  std::memset(rec, 0, width);
  if (write(rec) != SATTIME_OK) std::memcpy(rec, kUndefinedText, sizeof kUndefinedText);
}

// Unix seconds of the first second of years 1000 and 10000: the whole
// seconds whose UTC year has four digits.
constexpr int64_t kFirstFourDigitSecond = days_from_civil(1000, 1, 1) * kSecondsPerDay;
constexpr int64_t kEndFourDigitSecond = days_from_civil(10000, 1, 1) * kSecondsPerDay;
static_assert(-kFirstFourDigitSecond < kFastSecondsLimit &&
              kEndFourDigitSecond < kFastSecondsLimit);

// ---- Blocks of kBlock records whose values all take the layout: their
// days, seconds of the day and milliseconds in 32-bit lanes, the calendar
// and the clock in lanes (the date kept while a block's days are the last
// block's), every field's two characters in one 16-bit lane per record, then
// each record's text in 32-bit groups of four characters, transposed from
// one vector per group to one vector per record.
// Eight records: one 16-bit vector holds a field of each.
constexpr size_t kBlock = 8;
static_assert(kBlock == sizeof(Words) / sizeof(uint16_t));
using U4 = uint32_t __attribute__((vector_size(16)));
// A block's 32-bit fields in one vector (one AVX register, two without),
// passed by reference only: a call taking one by value would change with
// the instruction set.
using U8 = uint32_t __attribute__((vector_size(kBlock * sizeof(uint32_t))));

struct BlockFields {
  alignas(16) uint32_t day[kBlock];  // shifted day count
  alignas(16) uint32_t sod[kBlock];
  alignas(16) uint32_t ms[kBlock];
};

// The low halves of a block's 32-bit lanes.
inline Words narrow(const U8& v) noexcept { return __builtin_convertvector(v, Words); }
// The two characters of each lane's value 0..99, the tens in the low byte
// (first in memory), and the one character of a value 0..9.
inline Words pair_chars(Words v) noexcept {
  const Words tens = (v * kTenthMul) >> kTenthShift;
  return static_cast<Words>((tens | (v - tens * 10) << 8) + ('0' | '0' << 8));
}
inline Words digit_char(Words v) noexcept { return v + '0'; }
// A character in both bytes' place of a lane: its low and its high byte.
constexpr uint16_t low(char c) noexcept { return static_cast<uint8_t>(c); }
constexpr uint16_t high(char c) noexcept { return static_cast<uint16_t>(low(c) << 8); }

// Group k of records 0..3 and 4..7: lane k of lo, then lane k of hi.
struct Groups {
  U4 first, last;
};
inline Groups interleave(Words lo, Words hi) noexcept {
  return {__builtin_bit_cast(U4, __builtin_shufflevector(lo, hi, 0, 8, 1, 9, 2, 10, 3, 11)),
          __builtin_bit_cast(U4, __builtin_shufflevector(lo, hi, 4, 12, 5, 13, 6, 14, 7, 15))};
}
// Four groups of four records to the 16 bytes of each record.
struct Rows {
  U4 r[4];
};
inline Rows transpose(U4 a, U4 b, U4 c, U4 d) noexcept {
  const U4 ab_lo = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const U4 cd_lo = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const U4 ab_hi = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const U4 cd_hi = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  return {{__builtin_shufflevector(ab_lo, cd_lo, 0, 1, 4, 5),
           __builtin_shufflevector(ab_lo, cd_lo, 2, 3, 6, 7),
           __builtin_shufflevector(ab_hi, cd_hi, 0, 1, 4, 5),
           __builtin_shufflevector(ab_hi, cd_hi, 2, 3, 6, 7)}};
}

// The clock fields of a block, one 16-bit lane per record: the hour from
// the 32-bit second of the day, the minute and second from the second of the
// hour (below 3600).
struct BlockClock {
  Words hour, minute, second, ms;
};
inline BlockClock block_clock(const BlockFields& f) noexcept {
  U8 sod, ms;
  std::memcpy(&sod, f.sod, sizeof sod);
  std::memcpy(&ms, f.ms, sizeof ms);
  const U8 hour = sod / 3600;
  const Words in_hour = narrow(sod - hour * 3600);
  const Words minute = in_hour / 60;
  return {narrow(hour), minute, static_cast<Words>(in_hour - minute * 60), narrow(ms)};
}

// The characters of the date fields of a block, one lane per record, and of
// one day, as the last day's cache keeps them.
struct DateChars {
  Words a, b, c, d;
};
struct DayChars {
  uint16_t a, b, c, d;
};
// The date fields of a block: the last block's day while every record is in
// it, else the calendar in lanes (the last record's day kept).
template <class Record>
[[gnu::always_inline]] inline DateChars block_dates(const BlockFields& f,
                                                    LastDay<uint32_t, DayChars>& last) noexcept {
  U8 day;
  std::memcpy(&day, f.day, sizeof day);
  uint64_t same[kBlock / 2];
  const auto all_same = day == last.key;
  std::memcpy(same, &all_same, sizeof same);
  if ((same[0] & same[1] & same[2] & same[3]) == ~uint64_t{0}) [[likely]] {
    const DayChars& c = last.value;
    return {Words{} + c.a, Words{} + c.b, Words{} + c.c, Words{} + c.d};
  }
  const DateChars chars = Record::date_chars(march_date(day));
  last.key = f.day[kBlock - 1];
  last.value = {chars.a[kBlock - 1], chars.b[kBlock - 1], chars.c[kBlock - 1], chars.d[kBlock - 1]};
  return chars;
}

// Shifted years of a block as its four-digit years' halves.
inline void year_halves(const MarchDate<U8>& d, Words* century, Words* in_century) noexcept {
  const Words year = narrow(d.year - kShiftYears);
  *century = year / 100;
  *in_century = static_cast<Words>(year - *century * 100);
}

// The block forms of the two records, over a block's characters.
struct IsoBlock {
  // "YYYY", "MM", "DD".
  static DateChars date_chars(const MarchDate<U8>& d) noexcept {
    Words century, in_century;
    year_halves(d, &century, &in_century);
    return {pair_chars(century), pair_chars(in_century), pair_chars(narrow(d.month)),
            pair_chars(narrow(d.day))};
  }
  // "YYYY-MM-DDThh:mm:ss.sssZ" as the groups "YYYY" "-MM-" "DDTh" "h:mm"
  // ":ss." "sssZ", then zeros: bytes [0, kSpan) of each record.
  static constexpr size_t kSpan = 2 * sizeof(U4);
  static void put(char* rec, size_t width, const DateChars& date, const BlockClock& c) noexcept {
    const Words hh = pair_chars(c.hour), mm = pair_chars(c.minute), ss = pair_chars(c.second);
    const Words ms10 = c.ms / 10;
    const Words ms_hi = pair_chars(ms10), ms_lo = digit_char(static_cast<Words>(c.ms - ms10 * 10));
    const Groups g[6] = {
        interleave(date.a, date.b),
        interleave(low('-') | date.c << 8, date.c >> 8 | high('-')),
        interleave(date.d, low('T') | hh << 8),
        interleave(hh >> 8 | high(':'), mm),
        interleave(low(':') | ss << 8, ss >> 8 | high('.')),
        interleave(ms_hi, ms_lo | high('Z')),
    };
    const U4 zero = {};
    for (int half = 0; half < 2; ++half) {
      const auto part = [&](int k) { return half == 0 ? g[k].first : g[k].last; };
      const Rows rows = transpose(part(0), part(1), part(2), part(3));
      const U4 tail_lo = __builtin_shufflevector(part(4), part(5), 0, 4, 1, 5);
      const U4 tail_hi = __builtin_shufflevector(part(4), part(5), 2, 6, 3, 7);
      // (The low halves by a mask: valgrind does not know every form of
      // the move that would zero the high half.)
      const U4 low_half = {~0u, ~0u, 0, 0};
      const U4 tails[4] = {tail_lo & low_half, __builtin_shufflevector(tail_lo, zero, 2, 3, 4, 5),
                           tail_hi & low_half, __builtin_shufflevector(tail_hi, zero, 2, 3, 4, 5)};
      for (int r = 0; r < 4; ++r) {
        char* p = rec + (4 * half + r) * width;
        std::memcpy(p, &rows.r[r], sizeof(U4));
        std::memcpy(p + sizeof(U4), &tails[r], sizeof(U4));
        if (width > kSpan) [[unlikely]]
          std::memset(p + kSpan, 0, width - kSpan);
      }
    }
  }
};

struct YdBlock {
  // "YYYY", the day of the year's hundreds and tens, and its ones.
  static DateChars date_chars(const MarchDate<U8>& d) noexcept {
    Words century, in_century;
    year_halves(d, &century, &in_century);
    const Words yday = narrow(d.yday);
    const Words tens = yday / 10;
    return {pair_chars(century), pair_chars(in_century), pair_chars(tens),
            digit_char(static_cast<Words>(yday - tens * 10))};
  }
  // "YYYYDDDhhmmssmmm" as the groups "YYYY" "DDDh" "hmms" "smmm", then its
  // zero: bytes [0, kSpan) of each record.
  static constexpr size_t kSpan = SATTIME_YDHMSF_SIZE;
  static void put(char* rec, size_t width, const DateChars& date, const BlockClock& c) noexcept {
    const Words hh = pair_chars(c.hour), mm = pair_chars(c.minute), ss = pair_chars(c.second);
    const Words ms100 = c.ms / 100;
    const Words ms_hi = digit_char(ms100),
                ms_lo = pair_chars(static_cast<Words>(c.ms - ms100 * 100));
    const Groups g[4] = {
        interleave(date.a, date.b),
        interleave(date.c, date.d | hh << 8),
        interleave(hh >> 8 | mm << 8, mm >> 8 | ss << 8),
        interleave(ss >> 8 | ms_hi << 8, ms_lo),
    };
    for (int half = 0; half < 2; ++half) {
      const auto part = [&](int k) { return half == 0 ? g[k].first : g[k].last; };
      const Rows rows = transpose(part(0), part(1), part(2), part(3));
      for (int r = 0; r < 4; ++r) {
        char* p = rec + (4 * half + r) * width;
        std::memcpy(p, &rows.r[r], sizeof(U4));
        p[sizeof(U4)] = '\0';
        if (width > kSpan) [[unlikely]]
          std::memset(p + kSpan, 0, width - kSpan);
      }
    }
  }
};

// Whether the lanes' bytes lie in memory as the records want them: a lane's
// low byte first. Elsewhere the lane loops write as the reference does.
constexpr bool kLowByteFirst = std::endian::native == std::endian::little;

// Blocks start at record i while a whole block, and its last record's stores
// (kSpan bytes), lie inside the n records.
inline bool block_fits(size_t i, size_t n, size_t width, size_t span) noexcept {
  return n - i >= kBlock && (n - i - (kBlock - 1)) * width >= span;
}

// A block's fields from Unix times; true when the block takes every value
// (block_takes): [kFirstFourDigitSecond, kEndFourDigitSecond - 1) and not
// the fill value (NaN falls outside), a narrower range than the record
// path's so that the split's carry stays inside the four-digit years. Other
// values are split as 0, and written again afterwards.
//
// With AVX, four values at a time in double lanes, split_ms's operations in its order
// (so its roundings; the library is built without fused multiply-adds) and
// shifted_day's floor division:
// - trunc(x): |x| rounded to a whole number by adding and taking away 2^52
//   (exact below 2^52), one less where that went up, x's sign put back;
// - the fraction x - trunc(x), exact; times 1000, plus 0.0005 when rounded;
//   floored by truncation to 32 bits, one less where that went up;
// - a negative millisecond borrows a second, 1000 carries one;
// - the day: the whole second times 1/86400 truncated to 32 bits, then one
//   step to the floor (the product is within a day of it), the second of the
//   day what remains (exact: whole numbers below 2^53).
constexpr double kFirstBlockSecond = static_cast<double>(kFirstFourDigitSecond);
constexpr double kEndBlockSecond = static_cast<double>(kEndFourDigitSecond - 1);
inline bool block_takes(double x) noexcept {
  return x >= kFirstBlockSecond && x < kEndBlockSecond && x != kFill;
}
template <bool kWide>
inline bool unix_block(const double* t, MsRule rule, BlockFields* f) noexcept {
  if constexpr (!kWide) {
    // Without AVX, one value at a time: four double lanes would take two
    // registers each and the compiler spells their conversions out.
    bool all = true;
    for (size_t j = 0; j < kBlock; ++j) {
      const double x = t[j];
      const bool fits = block_takes(x);
      int64_t whole = 0;
      int32_t ms = 0;
      split_ms_within(fits ? x : 0.0, rule, &whole, &ms);
      const ShiftedDay s = shifted_day(whole);
      f->day[j] = s.day;
      f->sod[j] = s.sod;
      f->ms[j] = static_cast<uint32_t>(ms);
      all &= fits;
    }
    return all;
  }
  // Four lanes (one register with AVX, two without), used inside this
  // function only, so that no call passes them.
  using D4 = double __attribute__((vector_size(4 * sizeof(double))));
  using M4 = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
  using I4 = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
  constexpr double kWhole = 0x1p52;
  constexpr double kDay = static_cast<double>(kSecondsPerDay);
  constexpr int64_t kMagnitude = INT64_MAX;
  constexpr auto bits_of = [](double v) { return __builtin_bit_cast(int64_t, v); };
  // v where the mask is set, +0.0 elsewhere.
#define SATTIME_WHERE(mask, v) __builtin_bit_cast(D4, (mask)&bits_of(v))
  const double half_micro = rule == MsRule::kRounded ? 0.0005 : 0.0;
  M4 all = {-1, -1, -1, -1};
  I4 days[2], sods[2], mss[2];
  for (size_t j = 0; j < kBlock; j += 4) {
    D4 x;
    std::memcpy(&x, t + j, sizeof x);
    const M4 fits = (x >= kFirstBlockSecond) & (x < kEndBlockSecond) & (x != kFill);  // block_takes
    all &= fits;
    const M4 bits = __builtin_bit_cast(M4, x) & fits;
    x = __builtin_bit_cast(D4, bits);
    const D4 a = __builtin_bit_cast(D4, bits & kMagnitude);
    D4 r = (a + kWhole) - kWhole;
    r -= SATTIME_WHERE(r > a, 1.0);
    D4 w = __builtin_bit_cast(D4, __builtin_bit_cast(M4, r) | (bits & ~kMagnitude));
    D4 scaled = (x - w) * 1000.0;
    scaled += half_micro;
    D4 m = __builtin_convertvector(__builtin_convertvector(scaled, I4), D4);
    m -= SATTIME_WHERE(m > scaled, 1.0);
    const M4 borrow = m < 0.0;
    m += SATTIME_WHERE(borrow, 1000.0);
    w -= SATTIME_WHERE(borrow, 1.0);
    const M4 carry = m == 1000.0;
    m -= SATTIME_WHERE(carry, 1000.0);
    w += SATTIME_WHERE(carry, 1.0);
    D4 d = __builtin_convertvector(__builtin_convertvector(w * (1.0 / kDay), I4), D4);
    D4 sod = w - d * kDay;
    const M4 below = sod < 0.0, above = sod >= kDay;
    d += SATTIME_WHERE(above, 1.0) - SATTIME_WHERE(below, 1.0);
    sod += SATTIME_WHERE(below, kDay) - SATTIME_WHERE(above, kDay);
    days[j / 4] = __builtin_convertvector(d, I4) + static_cast<int32_t>(kShiftDays);
    sods[j / 4] = __builtin_convertvector(sod, I4);
    mss[j / 4] = __builtin_convertvector(m, I4);
  }
  // One store per field, as wide as the loads that read it back (a load
  // wider than the stores before it waits for them to reach the cache).
  const U8 day = __builtin_convertvector(
      __builtin_shufflevector(days[0], days[1], 0, 1, 2, 3, 4, 5, 6, 7), U8);
  const U8 sod = __builtin_convertvector(
      __builtin_shufflevector(sods[0], sods[1], 0, 1, 2, 3, 4, 5, 6, 7), U8);
  const U8 ms =
      __builtin_convertvector(__builtin_shufflevector(mss[0], mss[1], 0, 1, 2, 3, 4, 5, 6, 7), U8);
  std::memcpy(f->day, &day, sizeof day);
  std::memcpy(f->sod, &sod, sizeof sod);
  std::memcpy(f->ms, &ms, sizeof ms);
#undef SATTIME_WHERE
  return (all[0] & all[1] & all[2] & all[3]) != 0;
}

// The records of n Unix times in zone 'G': a four-digit year takes the
// record's layout, in blocks where a block's values all do, every other
// value (and every value in zone 'L') the scalar writer format(x, rec).
template <class Record, class Block, bool kLanes, bool kWide, class Format>
[[gnu::always_inline]] inline void unix_records(size_t n, const double* t, char zone, MsRule rule,
                                                char* out, size_t width, Format format) noexcept {
  LastDay<uint32_t, Bytes> dates;
  LastDay<uint32_t, DayChars> block_days;
  const size_t size = n * width;
  // Record i, its stores within `room` bytes.
  const auto one = [&](size_t i, size_t room) {
    char* rec = out + i * width;
    const double x = t[i];
    int64_t whole = 0;
    int32_t ms = 0;
    if (zone == 'G' && x != kFill && split_ms(x, rule, &whole, &ms) &&
        whole >= kFirstFourDigitSecond && whole < kEndFourDigitSecond) [[likely]] {
      const ShiftedDay s = shifted_day(whole);
      const Bytes& date = dates(s.day, [](uint32_t d) { return date_piece<Record, kLanes>(d); });
      put_record<Record, kLanes>(rec, width, room, date, {s.sod, static_cast<uint32_t>(ms)});
      return;
    }
    scalar_record(rec, width, [&](char* r) { return format(x, r); });
  };
  size_t i = 0;
  if constexpr (kLanes && kLowByteFirst) {
    for (; zone == 'G' && block_fits(i, n, width, Block::kSpan); i += kBlock) {
      BlockFields f;
      const bool all = unix_block<kWide>(t + i, rule, &f);
      Block::put(out + i * width, width, block_dates<Block>(f, block_days), block_clock(f));
      // The values the block did not take, each record written again whole
      // and only within itself.
      if (!all) [[unlikely]] {
        for (size_t j = 0; j < kBlock; ++j) {
          if (!block_takes(t[i + j])) one(i + j, width);
        }
      }
    }
  }
  for (; i < n; ++i) one(i, size - i * width);
}

template <bool kLanes, bool kWide = false>
[[gnu::always_inline]] inline void isodate_loop(size_t n, const double* t, char zone, char* out,
                                                size_t width) noexcept {
  unix_records<IsoRecord, IsoBlock, kLanes, kWide>(
      n, t, zone, MsRule::kRounded, out, width,
      [zone](double x, char* rec) { return format_isodate(x, zone, rec, SATTIME_ISODATE_SIZE); });
}

template <bool kLanes, bool kWide = false>
[[gnu::always_inline]] inline void ydhmsf_loop(size_t n, const double* t, char zone, bool floored,
                                               char* out, size_t width) noexcept {
  const MsRule rule = floored ? MsRule::kFloored : MsRule::kRounded;
  unix_records<YdRecord, YdBlock, kLanes, kWide>(
      n, t, zone, rule, out, width, [zone, rule](double x, char* rec) {
        return format_ydhmsf(x, zone, rule, rec, SATTIME_YDHMSF_SIZE);
      });
}

// An instant on the ISO layout's fast path: a regular UTC second (none a
// step inserts) from 1972 on, as the mapping gives them (secs is positive),
// before year 10000, with its milliseconds truncated.
[[gnu::always_inline]] inline bool utc_fast(UtcCursor& cursor, const sattime_instant& x,
                                            ShiftedDay* s, uint32_t* ms) noexcept {
  int64_t secs = 0, extra = 0;
  if (!instant_in_range(x) || !cursor.to_unix_seconds(x.sec, &secs, &extra) || extra != 0 ||
      secs >= kEndFourDigitSecond) {
    return false;
  }
  *s = shifted_day(secs);
  *ms = static_cast<uint32_t>(x.asec / kAttoPerMilli);
  return true;
}

// sattime_format_n's records: in UTC, form 'A' with 3 digits, the instants
// of utc_fast take the ISO layout, in blocks where a block's instants all
// do; every other instant the scalar writer.
template <bool kLanes>
[[gnu::always_inline]] inline int format_loop(size_t n, const sattime_instant* t, int scale,
                                              char form, int digits, char* out, size_t width,
                                              int* status) noexcept {
  const UtcSteps* steps = scale == SATTIME_UTC ? published_utc_steps() : nullptr;
  if (steps == nullptr || form != 'A' || digits != 3 || width <= kIsoRecordSize) {
    return each_with_status(n, status, [&](size_t i) {
      return format_record(t[i], scale, form, digits, out + i * width, width);
    });
  }
  UtcCursor cursor(*steps);
  LastDay<uint32_t, Bytes> dates;
  LastDay<uint32_t, DayChars> block_days;
  const size_t size = n * width;
  int first = SATTIME_OK;
  // Record i, its stores within `room` bytes.
  const auto one = [&](size_t i, size_t room) {
    char* rec = out + i * width;
    ShiftedDay s;
    uint32_t ms = 0;
    int st = SATTIME_OK;
    if (utc_fast(cursor, t[i], &s, &ms)) [[likely]] {
      const Bytes& date = dates(s.day, [](uint32_t d) { return date_piece<IsoRecord, kLanes>(d); });
      put_record<IsoRecord, kLanes>(rec, width, room, date, {s.sod, ms});
    } else {
      st = format_record(t[i], scale, form, digits, rec, width);
    }
    if (status != nullptr) status[i] = st;
    if (first == SATTIME_OK) first = st;
  };
  size_t i = 0;
  if constexpr (kLanes && kLowByteFirst) {
    for (; block_fits(i, n, width, IsoBlock::kSpan); i += kBlock) {
      BlockFields f;
      bool all = true;
      for (size_t j = 0; j < kBlock; ++j) {
        ShiftedDay s{kShiftDays, 0};  // 1970-01-01 for an instant not taken
        uint32_t ms = 0;
        all &= utc_fast(cursor, t[i + j], &s, &ms);
        f.day[j] = s.day;
        f.sod[j] = s.sod;
        f.ms[j] = ms;
      }
      IsoBlock::put(out + i * width, width, block_dates<IsoBlock>(f, block_days), block_clock(f));
      if (status != nullptr) {
        for (size_t j = i; j < i + kBlock; ++j) status[j] = SATTIME_OK;
      }
      // The instants the block did not take (utc_fast again), each record
      // written again whole and only within itself, in order.
      if (!all) [[unlikely]] {
        for (size_t j = i; j < i + kBlock; ++j) {
          ShiftedDay s;
          uint32_t ms = 0;
          if (!utc_fast(cursor, t[j], &s, &ms)) one(j, width);
        }
      }
    }
  }
  for (; i < n; ++i) one(i, size - i * width);
  return first;
}

// The loops per target, as in text_lanes.cpp.
void isodate_reference(size_t n, const double* t, char zone, char* out, size_t width) noexcept {
  isodate_loop<false>(n, t, zone, out, width);
}
void isodate_baseline(size_t n, const double* t, char zone, char* out, size_t width) noexcept {
  isodate_loop<true>(n, t, zone, out, width);
}
void ydhmsf_reference(size_t n, const double* t, char zone, bool floored, char* out,
                      size_t width) noexcept {
  ydhmsf_loop<false>(n, t, zone, floored, out, width);
}
void ydhmsf_baseline(size_t n, const double* t, char zone, bool floored, char* out,
                     size_t width) noexcept {
  ydhmsf_loop<true>(n, t, zone, floored, out, width);
}
int format_reference(size_t n, const sattime_instant* t, int scale, char form, int digits,
                     char* out, size_t width, int* status) noexcept {
  return format_loop<false>(n, t, scale, form, digits, out, width, status);
}
int format_baseline(size_t n, const sattime_instant* t, int scale, char form, int digits, char* out,
                    size_t width, int* status) noexcept {
  return format_loop<true>(n, t, scale, form, digits, out, width, status);
}

#if defined(__x86_64__)
#define SATTIME_AVX2 gnu::target("avx2,bmi2")
#define SATTIME_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx2,bmi2")
[[SATTIME_AVX2]] void isodate_avx2(size_t n, const double* t, char zone, char* out,
                                   size_t width) noexcept {
  isodate_loop<true, true>(n, t, zone, out, width);
}
[[SATTIME_AVX512]] void isodate_avx512(size_t n, const double* t, char zone, char* out,
                                       size_t width) noexcept {
  isodate_loop<true, true>(n, t, zone, out, width);
}
[[SATTIME_AVX2]] void ydhmsf_avx2(size_t n, const double* t, char zone, bool floored, char* out,
                                  size_t width) noexcept {
  ydhmsf_loop<true, true>(n, t, zone, floored, out, width);
}
[[SATTIME_AVX512]] void ydhmsf_avx512(size_t n, const double* t, char zone, bool floored, char* out,
                                      size_t width) noexcept {
  ydhmsf_loop<true, true>(n, t, zone, floored, out, width);
}
[[SATTIME_AVX2]] int format_avx2(size_t n, const sattime_instant* t, int scale, char form,
                                 int digits, char* out, size_t width, int* status) noexcept {
  return format_loop<true>(n, t, scale, form, digits, out, width, status);
}
[[SATTIME_AVX512]] int format_avx512(size_t n, const sattime_instant* t, int scale, char form,
                                     int digits, char* out, size_t width, int* status) noexcept {
  return format_loop<true>(n, t, scale, form, digits, out, width, status);
}
#undef SATTIME_AVX2
#undef SATTIME_AVX512
#else
constexpr auto isodate_avx2 = isodate_baseline;
constexpr auto isodate_avx512 = isodate_baseline;
constexpr auto ydhmsf_avx2 = ydhmsf_baseline;
constexpr auto ydhmsf_avx512 = ydhmsf_baseline;
constexpr auto format_avx2 = format_baseline;
constexpr auto format_avx512 = format_baseline;
#endif

using IsodateLoop = void (*)(size_t, const double*, char, char*, size_t) noexcept;
using YdhmsfLoop = void (*)(size_t, const double*, char, bool, char*, size_t) noexcept;
using FormatLoop = int (*)(size_t, const sattime_instant*, int, char, int, char*, size_t,
                           int*) noexcept;
constexpr IsodateLoop kIsodateLoops[kLaneTargets] = {isodate_reference, isodate_baseline,
                                                     isodate_avx2, isodate_avx512};
constexpr YdhmsfLoop kYdhmsfLoops[kLaneTargets] = {ydhmsf_reference, ydhmsf_baseline, ydhmsf_avx2,
                                                   ydhmsf_avx512};
constexpr FormatLoop kFormatLoops[kLaneTargets] = {format_reference, format_baseline, format_avx2,
                                                   format_avx512};

}  // namespace

void isodate_out_lanes(LaneTarget target, size_t n, const double* t, char zone, char* out,
                       size_t width) noexcept {
  kIsodateLoops[static_cast<int>(target)](n, t, zone, out, width);
}

void ydhmsf_out_lanes(LaneTarget target, size_t n, const double* t, char zone, bool floored,
                      char* out, size_t width) noexcept {
  kYdhmsfLoops[static_cast<int>(target)](n, t, zone, floored, out, width);
}

int format_out_lanes(LaneTarget target, size_t n, const sattime_instant* t, int scale, char form,
                     int digits, char* out, size_t width, int* status) noexcept {
  return kFormatLoops[static_cast<int>(target)](n, t, scale, form, digits, out, width, status);
}

}  // namespace sattime::detail
