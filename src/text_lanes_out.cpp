// Fixed-layout text records written in lanes (text_lanes.hpp): the ISO 8601
// record "YYYY-MM-DDThh:mm:ss.sssZ" (unix2isodate_n, and sattime_format_n in
// UTC, form 'A', 3 digits) and the year-day record "YYYYDDDhhmmssmmm"
// (ydhmsf_n, unix2ydhmsf_n). A record is two pieces of text: its date,
// made once per UTC day through the calendar core and kept while the days
// repeat (sorted input), and its clock, made for every value. Each piece is
// made from its binary fields in 16-bit lanes (the tens and ones of every
// field at once, by a multiply and a shift) over a template of its fixed
// bytes, and stored whole. Every other value goes to the scalar writer, so
// every record is the scalar one, byte for byte. The loops are compiled for
// the targets of text_lanes.cpp and picked by its selection.
#include <array>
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
  constexpr auto at = [](const char (&t)[kSize], size_t i) { return i < kSize ? t[i] : '\0'; };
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
    p[i] = c == 't' ? static_cast<char>('0' + x / 10) : c == 'o' ? static_cast<char>('0' + x % 10) : c;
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
    return Words{u16(t.hour),  u16(t.minute),   u16(t.minute),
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
static_assert(-kFirstFourDigitSecond < kFastSecondsLimit && kEndFourDigitSecond < kFastSecondsLimit);

// The records of n Unix times in zone 'G': a four-digit year takes the
// record's layout, every other value (and every value in zone 'L') the
// scalar writer format(x, rec).
template <class Record, bool kLanes, class Format>
[[gnu::always_inline]] inline void unix_records(size_t n, const double* t, char zone, MsRule rule,
                                                char* out, size_t width, Format format) noexcept {
  LastDay<uint32_t, Bytes> dates;
  const size_t size = n * width;
  for (size_t i = 0; i < n; ++i) {
    char* rec = out + i * width;
    const double x = t[i];
    int64_t whole = 0;
    int32_t ms = 0;
    if (zone == 'G' && x != kFill && split_ms(x, rule, &whole, &ms) &&
        whole >= kFirstFourDigitSecond && whole < kEndFourDigitSecond) [[likely]] {
      const ShiftedDay s = shifted_day(whole);
      const Bytes& date = dates(s.day, [](uint32_t d) { return date_piece<Record, kLanes>(d); });
      put_record<Record, kLanes>(rec, width, size - i * width, date,
                                 {s.sod, static_cast<uint32_t>(ms)});
      continue;
    }
    scalar_record(rec, width, [&](char* r) { return format(x, r); });
  }
}

template <bool kLanes>
[[gnu::always_inline]] inline void isodate_loop(size_t n, const double* t, char zone, char* out, size_t width) noexcept {
  unix_records<IsoRecord, kLanes>(n, t, zone, MsRule::kRounded, out, width,
                                  [zone](double x, char* rec) {
                                    return format_isodate(x, zone, rec, SATTIME_ISODATE_SIZE);
                                  });
}

template <bool kLanes>
[[gnu::always_inline]] inline void ydhmsf_loop(size_t n, const double* t, char zone, bool floored, char* out,
                 size_t width) noexcept {
  const MsRule rule = floored ? MsRule::kFloored : MsRule::kRounded;
  unix_records<YdRecord, kLanes>(n, t, zone, rule, out, width, [zone, rule](double x, char* rec) {
    return format_ydhmsf(x, zone, rule, rec, SATTIME_YDHMSF_SIZE);
  });
}

// sattime_format_n's records: in UTC, form 'A' with 3 digits, an instant of
// a regular UTC second (no inserted one) before year 10000 takes the ISO
// layout; every other instant the scalar writer.
template <bool kLanes>
[[gnu::always_inline]] inline int format_loop(size_t n, const sattime_instant* t, int scale, char form, int digits, char* out,
                size_t width, int* status) noexcept {
  const UtcSteps* steps = scale == SATTIME_UTC ? published_utc_steps() : nullptr;
  if (steps == nullptr || form != 'A' || digits != 3 || width <= kIsoRecordSize) {
    return each_with_status(n, status, [&](size_t i) {
      return format_record(t[i], scale, form, digits, out + i * width, width);
    });
  }
  UtcCursor cursor(*steps);
  LastDay<uint32_t, Bytes> dates;
  const size_t size = n * width;
  return each_with_status(n, status, [&](size_t i) {
    char* rec = out + i * width;
    int64_t secs = 0, extra = 0;
    // From 1972 on, as the mapping gives it: secs is positive.
    if (instant_in_range(t[i]) && cursor.to_unix_seconds(t[i].sec, &secs, &extra) &&
        extra == 0 && secs < kEndFourDigitSecond) [[likely]] {
      const ShiftedDay s = shifted_day(secs);
      const Bytes& date = dates(s.day, [](uint32_t d) { return date_piece<IsoRecord, kLanes>(d); });
      put_record<IsoRecord, kLanes>(rec, width, size - i * width, date,
                                    {s.sod, static_cast<uint32_t>(t[i].asec / kAttoPerMilli)});
      return SATTIME_OK;
    }
    return format_record(t[i], scale, form, digits, rec, width);
  });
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
int format_baseline(size_t n, const sattime_instant* t, int scale, char form, int digits,
                    char* out, size_t width, int* status) noexcept {
  return format_loop<true>(n, t, scale, form, digits, out, width, status);
}

#if defined(__x86_64__)
#define SATTIME_AVX2 gnu::target("avx2,bmi2")
#define SATTIME_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx2,bmi2")
[[SATTIME_AVX2]] void isodate_avx2(size_t n, const double* t, char zone, char* out,
                                   size_t width) noexcept {
  isodate_loop<true>(n, t, zone, out, width);
}
[[SATTIME_AVX512]] void isodate_avx512(size_t n, const double* t, char zone, char* out,
                                       size_t width) noexcept {
  isodate_loop<true>(n, t, zone, out, width);
}
[[SATTIME_AVX2]] void ydhmsf_avx2(size_t n, const double* t, char zone, bool floored, char* out,
                                  size_t width) noexcept {
  ydhmsf_loop<true>(n, t, zone, floored, out, width);
}
[[SATTIME_AVX512]] void ydhmsf_avx512(size_t n, const double* t, char zone, bool floored,
                                      char* out, size_t width) noexcept {
  ydhmsf_loop<true>(n, t, zone, floored, out, width);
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
