// The CCSDS unsegmented (CUC) and day-segmented (CDS) time codes: the field
// arithmetic shared by the scalar forms (ccsds_codes.cpp) and the bulk forms
// (ccsds_codes_n.cpp). Formats are checked once by the caller; the cores
// take checked formats and report a status for what the code or the instant
// can get wrong.
#ifndef SATTIME_CCSDS_CODES_HPP
#define SATTIME_CCSDS_CODES_HPP

#include <cstdint>
#include <cstring>

#include "civil.hpp"
#include "seconds.hpp"
#include "utc.hpp"

namespace sattime::detail::ccsds {

inline constexpr int64_t kAttoPerMicro = kAttoPerMilli / 1000;
inline constexpr int64_t kAttoPerPico = kAttoPerMicro / 1'000'000;
inline constexpr int kMaxCoarse = 7;
inline constexpr int kMaxFine = 10;
inline constexpr int kMaxCcsSubsec = 6;
using Uint128 = unsigned __int128;

// ---- Formats

inline bool cuc_format_ok(const sattime_cuc_format& f) noexcept {
  return f.coarse >= 1 && f.coarse <= kMaxCoarse && f.fine >= 0 && f.fine <= kMaxFine &&
         f.epoch.asec >= 0 && f.epoch.asec < kAttoPerSecond;
}
inline size_t cuc_length(const sattime_cuc_format& f) noexcept {
  return static_cast<size_t>(f.coarse + f.fine);
}

inline bool cds_format_ok(const sattime_cds_format& f) noexcept {
  return (f.day_octets == 2 || f.day_octets == 3) &&
         (f.submilli_octets == 0 || f.submilli_octets == 2 || f.submilli_octets == 4);
}
inline size_t cds_length(const sattime_cds_format& f) noexcept {
  return static_cast<size_t>(f.day_octets + 4 + f.submilli_octets);
}

inline bool ccs_format_ok(const sattime_ccs_format& f) noexcept {
  return (f.doy == 0 || f.doy == 1) && f.subsec_octets >= 0 && f.subsec_octets <= kMaxCcsSubsec;
}
inline size_t ccs_length(const sattime_ccs_format& f) noexcept {
  return static_cast<size_t>(7 + f.subsec_octets);
}

// The attoseconds of t in range (its seconds are the codes' to check).
inline bool asec_in_range(const sattime_instant& t) noexcept {
  return t.asec >= 0 && t.asec < kAttoPerSecond;
}

// ---- Big-endian fields of k = 0..8 octets, in at most three loads.

inline uint64_t load_be(const uint8_t* p, int k) noexcept {
  uint64_t v = 0;
  if (k & 4) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    v = __builtin_bswap32(w);
    p += 4;
  }
  if (k & 2) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    v = v << 16 | __builtin_bswap16(w);
    p += 2;
  }
  if (k & 1) v = v << 8 | *p;
  if (k & 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    v = __builtin_bswap64(w);
  }
  return v;
}

// A CUC fraction of 0..10 octets: above 8, the first ones are the high word.
inline Uint128 load_fine(const uint8_t* p, int k) noexcept {
  if (k <= 8) return load_be(p, k);
  return Uint128{load_be(p, k - 8)} << 64 | load_be(p + k - 8, 8);
}

template <class U>
inline void store_be(uint8_t* p, int k, U v) noexcept {
  for (int i = k - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

// ---- CUC fractions: `fine` octets are a count of 2^-k s, k = 8 * fine.

// Attoseconds of `ticks` units of 2^-k s (k <= 80), rounded up: exact for
// k <= 18, where 2^k divides 10^18; otherwise ceil(ticks * 5^18 / 2^(k-18)),
// whose product stays below 2^80 * 2^42.
constexpr int64_t fine_to_atto(Uint128 ticks, int k) noexcept {
  if (k <= 18) {
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) * (uint64_t{kAttoPerSecond} >> k));
  }
  const int shift = k - 18;
  const Uint128 scaled = ticks * kAttoPer2Pow18;
  return static_cast<int64_t>((scaled + ((Uint128{1} << shift) - 1)) >> shift);
}

// Units of 2^-k s at or before `atto` attoseconds (0 <= atto < 10^18):
// floor(atto * 2^k / 10^18). For k <= 18 one division by 10^18 / 2^k; above,
// atto * 2^(k-18) / 5^18 in 64-bit steps of at most 22 bits each (the
// remainder, below 2^42, shifted by 22 stays below 2^64); k <= 80. The
// quotient is 64-bit up to k = 64, where the common layouts stay.
template <class Q>
[[gnu::always_inline]] constexpr Q atto_to_fine_as(uint64_t a, int k) noexcept {
  Q q = a / kAttoPer2Pow18;
  uint64_t r = a % kAttoPer2Pow18;
  for (int m = k - 18; m > 0;) {
    const int s = m < 22 ? m : 22;
    q = (q << s) + (r << s) / kAttoPer2Pow18;
    r = (r << s) % kAttoPer2Pow18;
    m -= s;
  }
  return q;
}
[[gnu::always_inline]] constexpr Uint128 atto_to_fine(int64_t atto, int k) noexcept {
  const auto a = static_cast<uint64_t>(atto);
  if (k <= 18) return a / (uint64_t{kAttoPerSecond} >> k);
  if (k <= 64) return atto_to_fine_as<uint64_t>(a, k);
  return atto_to_fine_as<Uint128>(a, k);
}

static_assert(fine_to_atto(0x8000, 16) == kAttoPerSecond / 2);
static_assert(fine_to_atto(1, 24) == 59604644776);  // 2^-24 s = 59604644775.39 as
static_assert(atto_to_fine(59604644776, 24) == 1 && atto_to_fine(59604644775, 24) == 0);
static_assert(atto_to_fine(kAttoPerSecond - 1, 48) == (uint64_t{1} << 48) - 1);
static_assert(fine_to_atto((uint64_t{1} << 48) - 1, 48) == kAttoPerSecond - 3552);
// 10 fine octets: the last tick before the second is the attosecond before it.
static_assert(atto_to_fine(kAttoPerSecond - 1, 80) == (Uint128{1} << 80) - 1 - 1208925);
static_assert(fine_to_atto((Uint128{1} << 80) - 1, 80) == kAttoPerSecond);
static_assert(fine_to_atto(atto_to_fine(kAttoPerSecond - 1, 80), 80) == kAttoPerSecond - 1);

// epoch + count seconds + fraction attoseconds (0 <= atto < 10^18);
// SATTIME_ERANGE where the seconds leave int64.
inline int add_to_epoch(const sattime_instant& epoch, uint64_t count, int64_t atto,
                        sattime_instant* out) noexcept {
  int64_t asec = epoch.asec + atto;
  const int64_t carry = asec >= kAttoPerSecond;
  asec -= carry * kAttoPerSecond;
  int64_t sec = 0;
  if (count > static_cast<uint64_t>(INT64_MAX) ||
      __builtin_add_overflow(epoch.sec, static_cast<int64_t>(count), &sec) ||
      __builtin_add_overflow(sec, carry, &sec)) {
    return SATTIME_ERANGE;
  }
  *out = {sec, asec};
  return SATTIME_OK;
}

// A checked format's T-field to an instant.
inline int cuc_decode_core(const uint8_t* t, const sattime_cuc_format& f,
                           sattime_instant* out) noexcept {
  const uint64_t count = load_be(t, f.coarse);
  const Uint128 ticks = load_fine(t + f.coarse, f.fine);
  return add_to_epoch(f.epoch, count, fine_to_atto(ticks, 8 * f.fine), out);
}

// The count and fraction of t after a checked format's epoch, or
// SATTIME_ERANGE before the epoch or past the largest count.
struct CucFields {
  uint64_t count;
  Uint128 ticks;
};
inline int cuc_fields(const sattime_instant& t, const sattime_cuc_format& f,
                      CucFields* out) noexcept {
  int64_t sec = 0;
  int64_t asec = t.asec - f.epoch.asec;
  const int64_t borrow = asec < 0;
  asec += borrow * kAttoPerSecond;
  if (__builtin_sub_overflow(t.sec, f.epoch.sec, &sec) ||
      __builtin_sub_overflow(sec, borrow, &sec) || sec < 0 ||
      static_cast<uint64_t>(sec) >> (8 * f.coarse - 1) >> 1 != 0) {
    return SATTIME_ERANGE;
  }
  *out = {static_cast<uint64_t>(sec), atto_to_fine(asec, 8 * f.fine)};
  return SATTIME_OK;
}

inline void cuc_store(const CucFields& c, const sattime_cuc_format& f, uint8_t* out) noexcept {
  store_be(out, f.coarse, c.count);
  if (f.fine <= 8) {
    store_be(out + f.coarse, f.fine, static_cast<uint64_t>(c.ticks));
  } else {
    store_be(out + f.coarse, f.fine, c.ticks);
  }
}

// ---- CDS: UTC days and milliseconds over the TAI-UTC steps, through a
// cursor (utc.hpp) that the bulk forms keep from record to record.

// Largest |TAI58 second| the codes map to UTC: past every code's count, and
// far enough from int64's ends for the mapping's sums and products.
inline constexpr int64_t kUtcCodeLimit = int64_t{1} << 62;

struct CdsFields {
  uint64_t days;      // since the format's epoch date
  uint32_t ms;        // of the UTC day
  uint32_t submilli;  // us or ps of the millisecond, or 0
};

// The CDS helpers take a checked format: a sattime_cds_format, or a
// CdsLayout whose octet counts are constants.
template <int kDayOctets, int kSubmilliOctets>
struct CdsLayout {
  static constexpr int day_octets = kDayOctets;
  static constexpr int submilli_octets = kSubmilliOctets;
  int32_t epoch_days;
};

// fn(g) with g the checked format f as a CdsLayout, so that each CDS
// layout's field loads are fixed in its own code path.
template <class Fn>
inline auto with_cds_layout(const sattime_cds_format& f, Fn fn) noexcept {
  if (f.day_octets == 2) {
    return f.submilli_octets == 0   ? fn(CdsLayout<2, 0>{f.epoch_days})
           : f.submilli_octets == 2 ? fn(CdsLayout<2, 2>{f.epoch_days})
                                    : fn(CdsLayout<2, 4>{f.epoch_days});
  }
  return f.submilli_octets == 0   ? fn(CdsLayout<3, 0>{f.epoch_days})
         : f.submilli_octets == 2 ? fn(CdsLayout<3, 2>{f.epoch_days})
                                  : fn(CdsLayout<3, 4>{f.epoch_days});
}

template <class Format>
inline CdsFields cds_load(const uint8_t* t, const Format& f) noexcept {
  const int d = f.day_octets;
  return {load_be(t, d), static_cast<uint32_t>(load_be(t + d, 4)),
          static_cast<uint32_t>(load_be(t + d + 4, f.submilli_octets))};
}

inline void cds_store(const CdsFields& c, const sattime_cds_format& f, uint8_t* out) noexcept {
  const int d = f.day_octets;
  store_be(out, d, c.days);
  store_be(out + d, 4, c.ms);
  store_be(out + d + 4, f.submilli_octets, c.submilli);
}

// Attoseconds of the sub-millisecond field, or -1 where it is out of range.
inline int64_t submilli_atto(uint32_t v, int octets) noexcept {
  if (octets == 2) return v < 1000 ? v * kAttoPerMicro : -1;
  if (octets == 4) return v < 1'000'000'000 ? v * kAttoPerPico : -1;
  return 0;
}

// UTC day of the fields, days since 1970-01-01. Days after 1958 stay within
// 2^31 + 2^24, far inside the mapping's range.
template <class Format>
inline int64_t cds_day(const CdsFields& c, const Format& f) noexcept {
  return int64_t{f.epoch_days} + static_cast<int64_t>(c.days) - kDays1958To1970;
}

// Whether the fields of a checked format name an instant: SATTIME_OK,
// SATTIME_EBADTEXT for a sub-millisecond count or a millisecond past the
// end of its day, SATTIME_ERANGE for a day before the first step (UTC
// before 1972). Only milliseconds of a day's last regular second or later
// look up the day's length, which a removed second shortens.
template <class Format>
inline int cds_check(UtcCursor& cursor, const CdsFields& c, const Format& f) noexcept {
  if (submilli_atto(c.submilli, f.submilli_octets) < 0) return SATTIME_EBADTEXT;
  const int64_t day = cds_day(c, f);
  if (day < cursor.steps().day[0]) return SATTIME_ERANGE;  // where the steps begin
  if (c.ms >= (kSecondsPerDay - 1) * 1000 && c.ms >= cursor.day_length(day) * 1000) {
    return SATTIME_EBADTEXT;
  }
  return SATTIME_OK;
}

// The instant of checked fields.
template <class Format>
inline sattime_instant cds_instant(UtcCursor& cursor, const CdsFields& c,
                                   const Format& f) noexcept {
  int64_t midnight = 0;
  cursor.to_tai58(cds_day(c, f), 0, &midnight);
  return {midnight + c.ms / 1000,
          (c.ms % 1000) * kAttoPerMilli + submilli_atto(c.submilli, f.submilli_octets)};
}

// A checked instant to the fields of a checked format.
inline int cds_fields(UtcCursor& cursor, const sattime_instant& t, const sattime_cds_format& f,
                      CdsFields* out) noexcept {
  int64_t day = 0, sod = 0;
  if (t.sec >= kUtcCodeLimit || !cursor.to_utc(t.sec, &day, &sod)) return SATTIME_ERANGE;
  const int64_t days = day + kDays1958To1970 - f.epoch_days;
  if (days < 0 || days >> (8 * f.day_octets) != 0) return SATTIME_ERANGE;
  const int64_t milli = t.asec / kAttoPerMilli;
  const int64_t rest = t.asec - milli * kAttoPerMilli;
  const int64_t sub = f.submilli_octets == 2   ? rest / kAttoPerMicro
                      : f.submilli_octets == 4 ? rest / kAttoPerPico
                                               : 0;
  *out = {static_cast<uint64_t>(days), static_cast<uint32_t>(sod * 1000 + milli),
          static_cast<uint32_t>(sub)};
  return SATTIME_OK;
}

// ---- Instants as doubles, through nearest_double (seconds.hpp)

// Unix seconds of UTC day `day` (since 1970), second of day `sod` and
// attoseconds `asec`: an inserted second holds at 23:59:59, as
// sattime_to_unix holds it.
inline double utc_unix(int64_t day, int64_t sod, int64_t asec) noexcept {
  const int64_t whole = day * kSecondsPerDay + (sod < kSecondsPerDay ? sod : kSecondsPerDay - 1);
  return nearest_double(whole, asec);
}

// Unix seconds of an instant; false before 1972 and past the mapping's range.
inline bool instant_unix(UtcCursor& cursor, const sattime_instant& t, double* out) noexcept {
  int64_t secs = 0, extra = 0;
  if (t.sec >= kUtcCodeLimit || !cursor.to_unix_seconds(t.sec, &secs, &extra)) return false;
  *out = nearest_double(secs, t.asec);
  return true;
}

// Unix seconds of checked CDS fields, without the TAI-UTC steps.
template <class Format>
inline double cds_unix(const CdsFields& c, const Format& f) noexcept {
  return utc_unix(cds_day(c, f), c.ms / 1000,
                  (c.ms % 1000) * kAttoPerMilli + submilli_atto(c.submilli, f.submilli_octets));
}

}  // namespace sattime::detail::ccsds

#endif  // SATTIME_CCSDS_CODES_HPP
