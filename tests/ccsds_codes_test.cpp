// CUC and CDS time codes and their P-fields, against the test's own encoders
// written from the code definitions: CUC bytes are a base-256 count and
// fraction, the fraction's attoseconds taken in 128-bit arithmetic; CDS
// bytes are UTC days and milliseconds, with glibc's calendar for the dates
// and ERFA's eraDat for TAI-UTC and the inserted seconds. Every format
// combination, the field edges, and round trips both ways byte for byte.
#include "ccsds_codes.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "sattime.h"

namespace {

using Bytes = std::vector<uint8_t>;
using U128 = unsigned __int128;
// Attoseconds in one second. A valid asec lies in 0 to kAtto - 1, and the sum of two such values
// is still below 2^63, so it can be formed in int64_t before a carry.
constexpr int64_t kAtto = 1'000'000'000'000'000'000;
// Twelve years of 365 days plus the leap days of 1960, 1964 and 1968: 4380 + 3.
constexpr int64_t kDays1958To1970 = 4383;

// Comparing member by member is enough as long as asec is kept in 0 to kAtto - 1, since each
// instant then has a single sec and asec pair.
bool operator==(const sattime_instant& a, const sattime_instant& b) {
  return a.sec == b.sec && a.asec == b.asec;
}
// asec counts forward from sec for negative seconds too, so {-1, 5 * 10^17} is half a second
// before zero and sorts below {0, 0}.
bool operator<(const sattime_instant& a, const sattime_instant& b) {
  return a.sec < b.sec || (a.sec == b.sec && a.asec < b.asec);
}

// v as k big-endian octets, by repeated division.
Bytes base256(U128 v, int k) {
  // k = 0 gives no octets, and a value too large for k octets loses its high part: 300 in two
  // octets is 01 2C, in one octet 2C. Some tests rely on this to cut random numbers to a field's
  // width.
  Bytes out(static_cast<size_t>(k));
  for (int i = k - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(v % 256);
    v /= 256;
  }
  return out;
}
// k = 0 reads nothing and gives 0, which is how a format without fraction octets gets a zero
// fraction. Ten octets are 80 bits, hence the 128-bit result.
U128 from_base256(const uint8_t* p, int k) {
  U128 v = 0;
  for (int i = 0; i < k; ++i) v = v * 256 + p[i];
  return v;
}
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- The test's CUC codec

sattime_cuc_format cuc(int coarse, int fine, sattime_instant epoch = {0, 0}) {
  return {coarse, fine, epoch};
}

// ceil(ticks * 10^18 / 2^k) for ticks below 2^k, k <= 80: the product as
// hi * 2^64 + lo * 10^18 with ticks = hi * 2^64 + lo, each part below 2^128.
int64_t ticks_atto(U128 ticks, int k) {
  // Adding 2^k - 1 before the shift turns the floor into a ceiling. One tick of 2^-24 s is
  // 59604644775.39 attoseconds and so becomes 59604644776. With k up to 64 the product stays below
  // 2^124, so it fits 128 bits.
  if (k <= 64) return static_cast<int64_t>((ticks * kAtto + ((U128{1} << k) - 1)) >> k);
  const U128 lo = static_cast<uint64_t>(ticks) * U128{kAtto};
  const U128 hi = (ticks >> 64) * kAtto + (lo >> 64);  // the product >> 64
  const int m = k - 64;
  // The shift drops the low 64 bits of lo and the low m bits of hi. If one of those bits is set
  // the product was not a whole number of attoseconds, and adding rest rounds it up.
  const bool rest = static_cast<uint64_t>(lo) != 0 || (hi & ((U128{1} << m) - 1)) != 0;
  return static_cast<int64_t>((hi >> m) + rest);
}
// floor(atto * 2^k / 10^18) for 0 <= atto < 10^18, k <= 80: long division,
// 64 bits and then the rest.
U128 atto_ticks(int64_t atto, int k) {
  const auto a = static_cast<uint64_t>(atto);
  // asec is below 2^60, so a shift by up to 64 stays inside 128 bits; a shift by 80 would not,
  // hence the two steps below.
  if (k <= 64) return (U128{a} << k) / kAtto;
  // For 1 attosecond and k = 80, q is 18 and r is 446744073709551616. The remaining 16 bits are r
  // * 2^16 / 10^18 = 29277, giving 18 * 65536 + 29277, the octets 12 72 5D.
  const U128 q = (U128{a} << 64) / kAtto, r = (U128{a} << 64) % kAtto;
  const int m = k - 64;
  return (q << m) + (r << m) / kAtto;
}

// The instant of a CUC code: count seconds plus ceil(ticks * 10^18 / 2^(8 fine)).
sattime_instant cuc_oracle(const Bytes& code, const sattime_cuc_format& f) {
  const U128 count = from_base256(code.data(), f.coarse);
  const U128 ticks = from_base256(code.data() + f.coarse, f.fine);
  const auto atto = ticks_atto(ticks, 8 * f.fine);
  sattime_instant t{f.epoch.sec + static_cast<int64_t>(count), f.epoch.asec + atto};
  // Both parts are at most one second and the epoch's is less, so one carry is enough. It also
  // covers a fraction that ticks_atto has rounded up to a full 10^18, possible from 8 fine octets
  // on.
  if (t.asec >= kAtto) {
    t.asec -= kAtto;
    ++t.sec;
  }
  return t;
}

// The code of an instant at or after the epoch: floor of its offset in ticks.
Bytes cuc_code(const sattime_instant& t, const sattime_cuc_format& f) {
  // t must not lie before the epoch, or the unsigned difference wraps. Working in total
  // attoseconds makes the borrow between the fractions come out by itself: 2.25 s on an epoch of
  // 0.75 s is 1.5 * 10^18, so count 1 and, with one fine octet, 0x80.
  const U128 offset =
      (U128(static_cast<uint64_t>(t.sec - f.epoch.sec)) * kAtto + static_cast<uint64_t>(t.asec)) -
      static_cast<uint64_t>(f.epoch.asec);
  return cat(base256(offset / kAtto, f.coarse),
             base256(atto_ticks(static_cast<int64_t>(offset % kAtto), 8 * f.fine), f.fine));
}

// The code after `code` as one base-256 number, or empty past the last.
Bytes successor(Bytes code) {
  for (size_t i = code.size(); i-- > 0;) {
    // An octet of 0xFF wraps to 0 and the loop carries into the octet before it: 01 FF becomes 02
    // 00. A code of nothing but FF falls out of the loop and has no successor.
    if (++code[i] != 0) return code;
  }
  return {};
}

int cuc_decode(const Bytes& code, const sattime_cuc_format& f, sattime_instant* out) {
  return sattime_cuc_decode(code.data(), code.size(), &f, out);
}
int cuc_encode(const sattime_instant& t, const sattime_cuc_format& f, Bytes* out) {
  // The buffer starts as 0xA5, so an octet the encoder fails to write is likely to differ from the
  // expected code.
  out->assign(static_cast<size_t>(f.coarse + f.fine), 0xA5);
  return sattime_cuc_encode(t, &f, out->data(), out->size());
}

// ---- The test's CDS codec, on glibc's calendar and ERFA's TAI-UTC

sattime_cds_format cds(int day_octets, int submilli_octets, int32_t epoch_days = 0) {
  return {day_octets, submilli_octets, epoch_days};
}

struct UtcDate {
  int year, month, day;
};
// The date of a day counted from 1958-01-01.
UtcDate date_of(int64_t days1958) {
  // Day 0 becomes -4383 * 86400 s, which gmtime_r turns into 1958-01-01. tm_mon counts from 0 and
  // tm_year from 1900, hence the two corrections below.
  const time_t secs = static_cast<time_t>((days1958 - kDays1958To1970) * 86400);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}
// TAI-UTC in whole seconds at the start of the day. eraDat reports errors as negative and a
// doubtful year as a positive warning, so the check lets far future dates pass. The cast to int is
// exact from 1972 on, when the difference became a whole number of seconds.
int tai_utc(int64_t days1958) {
  const UtcDate d = date_of(days1958);
  double dat = 0;
  EXPECT_GE(eraDat(d.year, d.month, d.day, 0.0, &dat), 0) << d.year << "-" << d.month;
  return static_cast<int>(dat);
}
// The step in TAI-UTC from this midnight to the next is what was inserted or removed. For
// 2016-12-31 it is 37 - 36, so the day has 86401 seconds.
int64_t day_length(int64_t days1958) { return 86400 + tai_utc(days1958 + 1) - tai_utc(days1958); }

// UTC days since 1958, ms of day and sub-ms count of the code.
struct CdsFields {
  // Counted from 1958 with the format's epoch already added, so users of the struct don't add it
  // again.
  int64_t days1958;
  int64_t ms;
  int64_t sub;
};
CdsFields cds_fields(const Bytes& code, const sattime_cds_format& f) {
  // The octets are the day count, four of milliseconds, then the sub-ms count. With no sub-ms
  // octets from_base256 reads nothing and sub is 0.
  const int d = f.day_octets;
  return {f.epoch_days + static_cast<int64_t>(from_base256(code.data(), d)),
          static_cast<int64_t>(from_base256(code.data() + d, 4)),
          static_cast<int64_t>(from_base256(code.data() + d + 4, f.submilli_octets))};
}
sattime_instant cds_oracle(const Bytes& code, const sattime_cds_format& f) {
  const CdsFields c = cds_fields(code, f);
  // Two sub-ms octets count microseconds of 10^12 attoseconds, four count picoseconds of 10^6.
  const int64_t sub = f.submilli_octets == 2 ? c.sub * 1'000'000'000'000 : c.sub * 1'000'000;
  // TAI-UTC is taken for the day itself, so ms 86400000 and up run straight on into an inserted
  // second. A valid sub stays below one millisecond, 10^15 attoseconds, so the attosecond sum
  // never needs a carry.
  return {c.days1958 * 86400 + tai_utc(c.days1958) + c.ms / 1000,
          c.ms % 1000 * 1'000'000'000'000'000 + sub};
}
// The day is counted from the format's epoch, not from 1958, and no field is checked, so tests can
// build codes with values out of range. For a format without sub-ms octets sub is dropped.
Bytes cds_code(int64_t days_after_epoch, int64_t ms, int64_t sub, const sattime_cds_format& f) {
  return cat(cat(base256(static_cast<U128>(days_after_epoch), f.day_octets),
                 base256(static_cast<U128>(ms), 4)),
             base256(static_cast<U128>(sub), f.submilli_octets));
}

int cds_decode(const Bytes& code, const sattime_cds_format& f, sattime_instant* out) {
  return sattime_cds_decode(code.data(), code.size(), &f, out);
}
int cds_encode(const sattime_instant& t, const sattime_cds_format& f, Bytes* out) {
  out->assign(static_cast<size_t>(f.day_octets + 4 + f.submilli_octets), 0xA5);
  return sattime_cds_encode(t, &f, out->data(), out->size());
}

// Seven coarse widths times eleven fine widths, 77 formats on the one epoch.
std::vector<sattime_cuc_format> every_cuc_format(sattime_instant epoch) {
  std::vector<sattime_cuc_format> all;
  for (int c = 1; c <= 7; ++c) {
    for (int f = 0; f <= 10; ++f) all.push_back(cuc(c, f, epoch));
  }
  return all;
}
std::vector<sattime_cds_format> every_cds_format(int32_t epoch_days) {
  std::vector<sattime_cds_format> all;
  for (int d : {2, 3}) {
    for (int s : {0, 2, 4}) all.push_back(cds(d, s, epoch_days));
  }
  return all;
}

// asec is printed without leading zeros, so an epoch of {77, 5} reads 77.5 in a failure message
// though it means 5 attoseconds.
std::string label(const sattime_cuc_format& f) {
  return "CUC " + std::to_string(f.coarse) + "+" + std::to_string(f.fine) + " epoch " +
         std::to_string(f.epoch.sec) + "." + std::to_string(f.epoch.asec);
}
std::string label(const sattime_cds_format& f) {
  return "CDS " + std::to_string(f.day_octets) + " day octets, " +
         std::to_string(f.submilli_octets) + " sub-ms octets, epoch day " +
         std::to_string(f.epoch_days);
}

// ---- P-fields

// What a reader of CCSDS 301.0-B-4 makes of octets p0 p1 (p1 read only when
// p0's extension flag asks for it), from the bit layout: bit 0 (0x80) the
// extension flag, bits 1-3 the ID; CUC bits 4-5 coarse - 1, 6-7 fine, octet
// 2 bits 1-2 more coarse, 3-5 more fine, 6-7 the mission's; CDS bit 4
// agency epoch, 5 24-bit days, 6-7 sub-ms; CCS bit 4 day of year, 5-7
// sub-second octets.
struct PfieldReading {
  // The members after status have defaults, so {SATTIME_EBADTEXT} alone describes a refused field.
  int status;
  int code = 0;
  int coarse = 0, fine = 0;          // CUC
  int day_octets = 0, submilli = 0;  // CDS
  bool agency = false;               // CDS epoch bit
  size_t used = 0;
};
PfieldReading read_by_the_layout(uint8_t p0, uint8_t p1) {
  const bool ext = p0 >> 7;
  const int id = p0 >> 4 & 7;
  if (id == 1 || id == 2) {
    // For 9F 7C the first octet gives ID 1, coarse 3 + 1 = 4 and fine 3, with the extension flag
    // set. The second octet adds 3 and 7, which makes 7 + 10 in two octets used.
    PfieldReading r{SATTIME_OK, id, (p0 >> 2 & 3) + 1, p0 & 3, 0, 0, false, 1};
    if (ext) {
      if (p1 >> 7) return {SATTIME_EBADTEXT};
      r.coarse += p1 >> 5 & 3;
      r.fine += p1 >> 2 & 7;
      r.used = 2;
    }
    return r;
  }
  if (id == 4) {
    // The extension flag and the sub-ms bits 11 are both refused for CDS. Otherwise the two bits
    // are doubled into octets: 0x41 means 2 day octets and 2 sub-ms octets on the 1958 epoch.
    if (ext || (p0 & 3) == 3) return {SATTIME_EBADTEXT};
    return {SATTIME_OK, 4, 0, 0, p0 >> 2 & 1 ? 3 : 2, 2 * (p0 & 3), (p0 >> 3 & 1) != 0, 1};
  }
  // For CCS this gives just the ID and the length; its own format bits are tested through
  // sattime_pfield_read_ccs.
  if (id == 5 && !ext && (p0 & 7) != 7) return {SATTIME_OK, 5, 0, 0, 0, 0, false, 1};
  return {SATTIME_EBADTEXT};
}

TEST(Pfield, EveryOctetReadsAsTheLayoutSays) {
  for (int p0 = 0; p0 < 256; ++p0) {
    for (int p1 = 0; p1 < 256; ++p1) {
      const uint8_t p[2] = {static_cast<uint8_t>(p0), static_cast<uint8_t>(p1)};
      const PfieldReading want = read_by_the_layout(p[0], p[1]);
      SCOPED_TRACE(testing::Message() << std::hex << p0 << " " << p1);
      int code = -1;
      size_t used = 99;
      // The formats are filled beforehand with an epoch that can be recognised, so the checks can
      // tell one that was kept from one that was set to zero.
      const sattime_instant agency{77, 5};
      sattime_cuc_format f = cuc(1, 0, agency);
      sattime_cds_format d = cds(2, 0, 1234);
      ASSERT_EQ(sattime_pfield_read(p, 2, &code, &f, &d, &used), want.status);
      // A refused field has to leave the code, the length and both formats as they were.
      if (want.status != SATTIME_OK) {
        ASSERT_EQ(code, -1);
        ASSERT_EQ(used, 99u);
        ASSERT_TRUE(f.coarse == 1 && f.fine == 0 && f.epoch == agency);
        ASSERT_TRUE(d.day_octets == 2 && d.submilli_octets == 0 && d.epoch_days == 1234);
        continue;
      }
      ASSERT_EQ(code, want.code);
      ASSERT_EQ(used, want.used);
      if (code == 1 || code == 2) {
        ASSERT_EQ(f.coarse, want.coarse);
        ASSERT_EQ(f.fine, want.fine);
        // ID 1 means the 1958 epoch and overwrites the caller's. ID 2 only says that an agency
        // epoch applies, and since the octets don't carry it, the caller's stays in place.
        ASSERT_TRUE(f.epoch == (code == 1 ? sattime_instant{0, 0} : agency));
      } else {
        ASSERT_TRUE(f.coarse == 1 && f.fine == 0 && f.epoch == agency);
      }
      if (code == 4) {
        ASSERT_EQ(d.day_octets, want.day_octets);
        ASSERT_EQ(d.submilli_octets, want.submilli);
        // The same rule holds for CDS, whose epoch is one bit: set keeps the caller's 1234, clear
        // writes 0.
        ASSERT_EQ(d.epoch_days, want.agency ? 1234 : 0);
      } else {
        ASSERT_TRUE(d.day_octets == 2 && d.submilli_octets == 0 && d.epoch_days == 1234);
      }
      // A second octet is needed only when the first asks for it.
      if (want.used == 1) {
        ASSERT_EQ(sattime_pfield_read(p, 1, &code, &f, &d, &used), SATTIME_OK);
      } else {
        ASSERT_EQ(sattime_pfield_read(p, 1, &code, &f, &d, &used), SATTIME_ESIZE);
      }
    }
  }
}

TEST(Pfield, ReadsTheWorkedValues) {
  struct Case {
    const char* what;
    Bytes p;
    int code;
    int coarse, fine;
    size_t used;
  };
  const Case cases[] = {
      {"1E: CUC 4+2, 1958 epoch", {0x1E}, 1, 4, 2, 1},
      {"2E: CUC 4+2, agency epoch", {0x2E}, 2, 4, 2, 1},
      {"9F 04: CUC 4+4, 1958 epoch", {0x9F, 0x04}, 1, 4, 4, 2},
      {"9F 20: CUC 5+3, 1958 epoch", {0x9F, 0x20}, 1, 5, 3, 2},
      {"9F 7C: CUC 7+10, 1958 epoch", {0x9F, 0x7C}, 1, 7, 10, 2},
      {"9F 7F: the mission's bits are read past", {0x9F, 0x7F}, 1, 7, 10, 2},
      {"10: CUC 1+0", {0x10}, 1, 1, 0, 1},
      {"90 00: an extension adding nothing", {0x90, 0x00}, 1, 1, 0, 2},
      {"94 24: 2 coarse + 1, 0 fine + 1", {0x94, 0x24}, 1, 3, 1, 2},
      {"AF 20: agency epoch, 5+3", {0xAF, 0x20}, 2, 5, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = -1;
    size_t used = 0;
    sattime_cuc_format f = cuc(1, 0, {77, 5});
    // A null CDS format is accepted here because the field turns out to be CUC.
    // RefusesWhatItCannotRead has the opposite case, where the format that is needed is the
    // missing one.
    ASSERT_EQ(sattime_pfield_read(c.p.data(), c.p.size(), &code, &f, nullptr, &used), SATTIME_OK);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(f.coarse, c.coarse);
    EXPECT_EQ(f.fine, c.fine);
    EXPECT_TRUE(f.epoch == (c.code == 1 ? sattime_instant{0, 0} : sattime_instant{77, 5}));
  }
  // CDS and CCS: 41 is the classic 8-byte code's, 52 and 5A CCS.
  int code = -1;
  size_t used = 0;
  // Each start value differs from the one expected below, so a member left unwritten can't pass by
  // chance.
  sattime_cds_format d = cds(3, 4, 9);
  const uint8_t p41 = 0x41, p52 = 0x52, p5a = 0x5A;
  ASSERT_EQ(sattime_pfield_read(&p41, 1, &code, nullptr, &d, &used), SATTIME_OK);
  EXPECT_TRUE(code == 4 && d.day_octets == 2 && d.submilli_octets == 2 && d.epoch_days == 0);
  // A CCS field needs neither the CUC nor the CDS format, so both may be null.
  ASSERT_EQ(sattime_pfield_read(&p52, 1, &code, nullptr, nullptr, &used), SATTIME_OK);
  EXPECT_TRUE(code == SATTIME_PFIELD_CCS && used == 1);
  sattime_ccs_format g{9, 9};
  ASSERT_EQ(sattime_pfield_read_ccs(&p52, 1, &g, &used), SATTIME_OK);
  EXPECT_TRUE(g.doy == 0 && g.subsec_octets == 2 && used == 1);
  ASSERT_EQ(sattime_pfield_read_ccs(&p5a, 1, &g, &used), SATTIME_OK);
  EXPECT_TRUE(g.doy == 1 && g.subsec_octets == 2);
}

TEST(Pfield, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    Bytes p;
    int status;
  };
  const Case cases[] = {
      {"empty", {}, SATTIME_ESIZE},
      {"CUC extension flag, no second octet", {0x9E}, SATTIME_ESIZE},
      {"ID 0", {0x0E}, SATTIME_EBADTEXT},
      {"ID 3", {0x3E}, SATTIME_EBADTEXT},
      {"ID 6 (agency-defined code)", {0x60}, SATTIME_EBADTEXT},
      {"ID 7", {0x70}, SATTIME_EBADTEXT},
      {"CDS with its extension flag", {0xC0, 0x00}, SATTIME_EBADTEXT},
      {"CDS sub-ms code 11", {0x43}, SATTIME_EBADTEXT},
      {"CCS with its extension flag", {0xD2, 0x00}, SATTIME_EBADTEXT},
      {"CCS sub-second code 111", {0x57}, SATTIME_EBADTEXT},
      {"CUC second octet extended again", {0x9E, 0x80}, SATTIME_EBADTEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = -1;
    size_t used = 99;
    sattime_cuc_format f = cuc(3, 3, {7, 7});
    sattime_cds_format d = cds(3, 2, 9);
    EXPECT_EQ(sattime_pfield_read(c.p.data(), c.p.size(), &code, &f, &d, &used), c.status);
    // The outputs must be untouched after a refusal, whichever octet caused it.
    EXPECT_EQ(code, -1);
    EXPECT_EQ(used, 99u);
    EXPECT_EQ(f.coarse, 3);
    EXPECT_EQ(d.day_octets, 3);
  }
  int code = 0;
  size_t used = 0;
  const uint8_t p1e = 0x1E, p40 = 0x40;
  sattime_cuc_format f{};
  sattime_cds_format d{};
  // A null output or a null format that the field needs is SATTIME_EARG, while null octets count
  // as too few octets and give SATTIME_ESIZE.
  EXPECT_EQ(sattime_pfield_read(&p1e, 1, &code, nullptr, &d, &used), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_read(&p40, 1, &code, &f, nullptr, &used), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_read(&p1e, 1, nullptr, &f, &d, &used), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_read(&p1e, 1, &code, &f, &d, nullptr), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_read(nullptr, 1, &code, &f, &d, &used), SATTIME_ESIZE);
}

// The P-field octets of a format, from the octet layout.
Bytes pfield_of(int id, const sattime_cuc_format& f) {
  // The first octet has room for 4 coarse and 3 fine octets; what is left goes into the second,
  // which is added just when something is left. 5 + 0 with ID 1 gives 0x80 + 16 + 12 = 9C and then
  // 1 * 32 = 20.
  const int c1 = std::min(f.coarse, 4), f1 = std::min(f.fine, 3);
  const bool ext = c1 != f.coarse || f1 != f.fine;
  Bytes p{static_cast<uint8_t>((ext ? 0x80 : 0) + id * 16 + (c1 - 1) * 4 + f1)};
  if (ext) p.push_back(static_cast<uint8_t>((f.coarse - c1) * 32 + (f.fine - f1) * 4));
  return p;
}
Bytes pfield_of(const sattime_cds_format& f) {
  // The base 0x40 is ID 4. An agency epoch adds 8, three day octets add 4, and the sub-ms octets
  // add 1 or 2, so 3 day and 4 sub-ms octets on an agency epoch give 4E.
  return {static_cast<uint8_t>(0x40 + (f.epoch_days != 0 ? 8 : 0) + (f.day_octets == 3 ? 4 : 0) +
                               (f.submilli_octets == 2   ? 1
                                : f.submilli_octets == 4 ? 2
                                                         : 0))};
}

TEST(Pfield, WritesEveryFormatAndReadsItBack) {
  for (int id : {1, 2}) {
    for (const sattime_cuc_format& f : every_cuc_format({0, 0})) {
      SCOPED_TRACE(label(f) + " ID " + std::to_string(id));
      // A field takes at most two octets, so the third always remains as a guard to show that
      // nothing is written past the end.
      uint8_t out[3] = {0xA5, 0xA5, 0xA5};
      size_t written = 0;
      ASSERT_EQ(sattime_pfield_write(id, &f, nullptr, out, sizeof out, &written), SATTIME_OK);
      const Bytes want = pfield_of(id, f);
      ASSERT_EQ(Bytes(out, out + written), want);
      EXPECT_EQ(out[written], 0xA5);
      int code = 0;
      size_t used = 0;
      sattime_cuc_format back = cuc(1, 1, {3, 3});
      ASSERT_EQ(sattime_pfield_read(out, written, &code, &back, nullptr, &used), SATTIME_OK);
      EXPECT_EQ(code, id);
      EXPECT_EQ(used, written);
      EXPECT_EQ(back.coarse, f.coarse);
      EXPECT_EQ(back.fine, f.fine);
      // The epoch in back started as {3, 3}: reading ID 1 resets it to zero, and reading ID 2
      // leaves it.
      EXPECT_TRUE(back.epoch == (id == 1 ? sattime_instant{0, 0} : sattime_instant{3, 3}));
      // One octet short.
      EXPECT_EQ(sattime_pfield_write(id, &f, nullptr, out, written - 1, &written), SATTIME_ESIZE);
    }
  }
  struct Worked {
    const char* what;
    sattime_cuc_format f;
    Bytes want;
  };
  const Worked worked[] = {
      {"4+2", cuc(4, 2), {0x1E}},       {"4+4", cuc(4, 4), {0x9F, 0x04}},
      {"5+3", cuc(5, 3), {0x9F, 0x20}}, {"7+10", cuc(7, 10), {0x9F, 0x7C}},
      {"1+0", cuc(1, 0), {0x10}},       {"5+0", cuc(5, 0), {0x9C, 0x20}},
  };
  for (const Worked& w : worked) {
    SCOPED_TRACE(w.what);
    uint8_t out[2] = {0, 0};
    size_t written = 0;
    ASSERT_EQ(sattime_pfield_write(SATTIME_PFIELD_CUC, &w.f, nullptr, out, 2, &written),
              SATTIME_OK);
    EXPECT_EQ(Bytes(out, out + written), w.want);
  }
  // 15340 is 2000-01-01 counted from 1958. For the P-field it matters only that it is not zero,
  // which sets the agency bit.
  for (int32_t epoch : {0, 15340}) {
    for (const sattime_cds_format& f : every_cds_format(epoch)) {
      SCOPED_TRACE(label(f));
      uint8_t out[2] = {0xA5, 0xA5};
      size_t written = 0;
      ASSERT_EQ(sattime_pfield_write(4, nullptr, &f, out, 1, &written), SATTIME_OK);
      ASSERT_EQ(written, 1u);
      EXPECT_EQ(Bytes(out, out + 1), pfield_of(f));
      int code = 0;
      size_t used = 0;
      sattime_cds_format back = cds(3, 4, 777);
      ASSERT_EQ(sattime_pfield_read(out, 1, &code, nullptr, &back, &used), SATTIME_OK);
      EXPECT_EQ(code, 4);
      EXPECT_EQ(back.day_octets, f.day_octets);
      EXPECT_EQ(back.submilli_octets, f.submilli_octets);
      // The octet records that there is an agency epoch but not its date, so the reader's own 777
      // stays.
      EXPECT_EQ(back.epoch_days, epoch == 0 ? 0 : 777);
    }
  }
  uint8_t out[2] = {0xA5, 0xA5};
  size_t written = 9;
  const sattime_cuc_format agency = cuc(4, 2, {100, 0}), bad = cuc(8, 0), bad_fine = cuc(4, 11);
  const sattime_cds_format bad_cds = cds(4, 0);
  // ID 1 stands for the 1958 epoch, so a format with another epoch can't be written under it. The
  // same format is accepted under ID 2 on the next line.
  EXPECT_EQ(sattime_pfield_write(1, &agency, nullptr, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(2, &agency, nullptr, out, 2, &written), SATTIME_OK);
  EXPECT_EQ(out[0], 0x2E);
  // The successful write changed the length; it is set back to 9 so that the last check can show
  // that none of the failing calls stores one.
  written = 9;
  EXPECT_EQ(sattime_pfield_write(1, &bad, nullptr, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(1, &bad_fine, nullptr, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(4, nullptr, &bad_cds, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(3, &agency, nullptr, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(5, nullptr, nullptr, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(4, nullptr, nullptr, out, 2, &written), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write(2, &agency, nullptr, nullptr, 2, &written), SATTIME_ESIZE);
  EXPECT_EQ(written, 9u);
}

TEST(Pfield, CcsEveryFormatWritesAndReadsBack) {
  for (int doy : {0, 1}) {
    for (int k = 0; k <= 6; ++k) {
      SCOPED_TRACE(testing::Message() << "doy " << doy << " subsec " << k);
      const sattime_ccs_format f{doy, k};
      uint8_t out[2] = {0xA5, 0xA5};
      size_t written = 0;
      ASSERT_EQ(sattime_pfield_write_ccs(&f, out, 1, &written), SATTIME_OK);
      ASSERT_EQ(written, 1u);
      // The ID gives 0x50, day of year adds 8 and the low three bits are the sub-second octets:
      // doy 1 with 2 octets is 5A.
      EXPECT_EQ(out[0], 0x50 + doy * 8 + k);
      EXPECT_EQ(out[1], 0xA5);
      sattime_ccs_format back{7, 7};
      size_t used = 0;
      ASSERT_EQ(sattime_pfield_read_ccs(out, 1, &back, &used), SATTIME_OK);
      EXPECT_TRUE(back.doy == doy && back.subsec_octets == k && used == 1);
    }
  }
  // Every other octet is refused and leaves the format alone.
  for (int p = 0; p < 256; ++p) {
    const auto octet = static_cast<uint8_t>(p);
    // Skips the 14 valid octets, 50 to 56 and 58 to 5E, which the loops above have covered. The
    // other 242 must be refused.
    if ((p & 0xF0) == 0x50 && (p & 7) != 7) continue;
    sattime_ccs_format back{7, 7};
    size_t used = 99;
    EXPECT_EQ(sattime_pfield_read_ccs(&octet, 1, &back, &used), SATTIME_EBADTEXT) << p;
    EXPECT_TRUE(back.doy == 7 && back.subsec_octets == 7 && used == 99);
  }
  const uint8_t p52 = 0x52;
  sattime_ccs_format g{0, 2};
  size_t n = 0;
  uint8_t out = 0;
  EXPECT_EQ(sattime_pfield_read_ccs(nullptr, 1, &g, &n), SATTIME_ESIZE);
  EXPECT_EQ(sattime_pfield_read_ccs(&p52, 0, &g, &n), SATTIME_ESIZE);
  EXPECT_EQ(sattime_pfield_read_ccs(&p52, 1, nullptr, &n), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_read_ccs(&p52, 1, &g, nullptr), SATTIME_EARG);
  // doy takes 0 or 1 and subsec_octets 0 to 6; the four formats lie just outside each end.
  for (const sattime_ccs_format& bad : {sattime_ccs_format{2, 0}, sattime_ccs_format{-1, 0},
                                        sattime_ccs_format{0, 7}, sattime_ccs_format{0, -1}}) {
    EXPECT_EQ(sattime_pfield_write_ccs(&bad, &out, 1, &n), SATTIME_EARG);
  }
  EXPECT_EQ(sattime_pfield_write_ccs(nullptr, &out, 1, &n), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write_ccs(&g, &out, 1, nullptr), SATTIME_EARG);
  EXPECT_EQ(sattime_pfield_write_ccs(&g, &out, 0, &n), SATTIME_ESIZE);
  EXPECT_EQ(sattime_pfield_write_ccs(&g, nullptr, 1, &n), SATTIME_ESIZE);
  EXPECT_EQ(out, 0);
}

// ---- CUC

const sattime_instant kAgencyEpoch = {1'167'264'000 + 33, 250'000'000'000'000'000};

TEST(Cuc, EveryFormatDecodesAndEncodesBack) {
  std::mt19937_64 rng(16);
  for (const sattime_instant& epoch : {sattime_instant{0, 0}, kAgencyEpoch}) {
    for (const sattime_cuc_format& f : every_cuc_format(epoch)) {
      SCOPED_TRACE(label(f));
      const size_t len = static_cast<size_t>(f.coarse + f.fine);
      // The fixed codes hold the smallest and largest value, the top bit of each octet, and a full
      // count with an empty fraction and the reverse. With no fine octets some of them coincide,
      // which does no harm.
      std::vector<Bytes> codes = {
          Bytes(len, 0x00), Bytes(len, 0xFF), Bytes(len, 0x80),
          cat(Bytes(static_cast<size_t>(f.coarse), 0xFF), Bytes(static_cast<size_t>(f.fine), 0x00)),
          cat(Bytes(static_cast<size_t>(f.coarse), 0x00),
              Bytes(static_cast<size_t>(f.fine), 0xFF))};
      for (int i = 0; i < 200; ++i) {
        Bytes c(len);
        for (uint8_t& b : c) b = static_cast<uint8_t>(rng());
        codes.push_back(c);
      }
      for (const Bytes& code : codes) {
        sattime_instant t{};
        ASSERT_EQ(cuc_decode(code, f, &t), SATTIME_OK);
        ASSERT_TRUE(t == cuc_oracle(code, f)) << t.sec << "." << t.asec;
        Bytes back;
        const int status = cuc_encode(t, f, &back);
        // Up to 7 fine octets a tick is at least 2^-56 s, or 13.88 attoseconds. Decoding rounds up
        // by less than one attosecond and encoding rounds down to the tick, so the same code has
        // to come back.
        if (f.fine <= 7) {
          ASSERT_EQ(status, SATTIME_OK);
          ASSERT_EQ(back, code);
          continue;
        }
        // Ticks finer than an attosecond: the last code not after t, which
        // is this one or a later one of the same instant, and then past
        // the largest count only when t rounded up to it.
        if (status == SATTIME_ERANGE) {
          // Reached when the count is full and the fraction, such as eight octets of FF, rounds up
          // to a whole second. The instant is then exactly 256^coarse seconds after the epoch, one
          // more than the count can hold.
          ASSERT_EQ(t.sec - epoch.sec, int64_t{1} << (8 * f.coarse));
          continue;
        }
        ASSERT_EQ(status, SATTIME_OK);
        ASSERT_EQ(back, cuc_code(t, f));
        // Bytes compares octet by octet from the front, which for big-endian codes of equal length
        // is the order of the numbers.
        ASSERT_GE(back, code);
        sattime_instant again{};
        ASSERT_EQ(cuc_decode(back, f, &again), SATTIME_OK);
        ASSERT_TRUE(again == t);
        const Bytes next = successor(back);
        if (!next.empty()) {
          // back must be the last code of its instant, so the next one has to decode to a later
          // instant.
          ASSERT_EQ(cuc_decode(next, f, &again), SATTIME_OK);
          ASSERT_TRUE(t < again);
        }
      }
    }
  }
}

TEST(Cuc, EncodeTruncatesToTheTick) {
  std::mt19937_64 rng(301);
  for (const sattime_instant& epoch : {sattime_instant{0, 0}, kAgencyEpoch}) {
    for (const sattime_cuc_format& f : every_cuc_format(epoch)) {
      SCOPED_TRACE(label(f));
      // Keeps the count inside the coarse field: below 256^coarse for up to 3 octets, and below
      // 2^31 for wider ones. Encoding can then be expected to succeed each time.
      const int64_t span = f.coarse >= 4 ? int64_t{1} << 31 : int64_t{1} << (8 * f.coarse);
      for (int i = 0; i < 200; ++i) {
        sattime_instant t{epoch.sec + static_cast<int64_t>(rng() % static_cast<uint64_t>(span)),
                          static_cast<int64_t>(rng() % static_cast<uint64_t>(kAtto))};
        // The agency epoch has a fraction of 0.25 s, so a draw in the epoch's own second may fall
        // before it, where no code exists.
        if (t < epoch) t = epoch;
        Bytes code;
        ASSERT_EQ(cuc_encode(t, f, &code), SATTIME_OK);
        ASSERT_EQ(code, cuc_code(t, f));
        sattime_instant back{};
        ASSERT_EQ(cuc_decode(code, f, &back), SATTIME_OK);
        // Encoding truncates, so the decoded code may lie before t but never after it.
        EXPECT_FALSE(t < back);
        // back + one tick lies after t: the next code's instant is past t.
        const Bytes next = successor(code);
        if (!next.empty()) {
          sattime_instant after{};
          ASSERT_EQ(cuc_decode(next, f, &after), SATTIME_OK);
          EXPECT_TRUE(t < after);
        }
        // Above 7 fine octets a tick is finer than an attosecond: the code
        // of t gives t back.
        if (f.fine >= 8) {
          EXPECT_TRUE(back == t);
        }
      }
    }
  }
}

TEST(Cuc, FieldEdges) {
  struct Case {
    const char* what;
    sattime_cuc_format f;
    Bytes code;
    sattime_instant want;
  };
  // The encode check below needs each code to be the last one of its instant. With 8 fine octets
  // 18 ticks are 0.976 attoseconds, rounded up to 1, and 19 ticks are 1.03, rounded up to 2, so
  // 0x12 is the code for 1. In 7+6 the fraction is a second less 3552.7 attoseconds, which rounds
  // up to kAtto - 3552.
  const Case cases[] = {
      {"4+2 zero is the CCSDS epoch", cuc(4, 2), Bytes(6, 0), {0, 0}},
      {"4+2 half a second", cuc(4, 2), {0, 0, 0, 10, 0x80, 0}, {10, 500'000'000'000'000'000}},
      {"4+2 all ones", cuc(4, 2), Bytes(6, 0xFF), {4'294'967'295, 999'984'741'210'937'500}},
      {"4+3 one tick rounds up", cuc(4, 3), {0, 0, 0, 0, 0, 0, 1}, {0, 59'604'644'776}},
      {"7+0 largest count", cuc(7, 0), Bytes(7, 0xFF), {(int64_t{1} << 56) - 1, 0}},
      {"7+6 all ones", cuc(7, 6), Bytes(13, 0xFF), {(int64_t{1} << 56) - 1, kAtto - 3552}},
      {"4+7 one tick is 13.88 as, rounded up", cuc(4, 7), cat(Bytes(10, 0), {1}), {0, 14}},
      {"4+8 the tick at or before 1 as, 18 of 2^-64 s",
       cuc(4, 8),
       cat(Bytes(11, 0), {0x12}),
       {0, 1}},
      {"4+10 a half",
       cuc(4, 10),
       cat(Bytes(4, 0), cat({0x80}, Bytes(9, 0))),
       {0, 500'000'000'000'000'000}},
      {"4+10 the tick at or before 1 as",
       cuc(4, 10),
       cat(Bytes(11, 0), {0x12, 0x72, 0x5D}),
       {0, 1}},
      {"1+0 agency epoch", cuc(1, 0, {-100, 7}), {0xFF}, {155, 7}},
      {"carry into the second",
       cuc(1, 1, {0, 750'000'000'000'000'000}),
       {1, 0x80},
       {2, 250'000'000'000'000'000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sattime_instant t{};
    ASSERT_EQ(cuc_decode(c.code, c.f, &t), SATTIME_OK);
    EXPECT_EQ(t.sec, c.want.sec);
    EXPECT_EQ(t.asec, c.want.asec);
    Bytes back;
    ASSERT_EQ(cuc_encode(t, c.f, &back), SATTIME_OK);
    EXPECT_EQ(back, c.code);
  }
}

TEST(Cuc, RangeAndArgumentErrorsWriteNothing) {
  // The epoch's 5 attoseconds let the cases below fall short of it by a single attosecond.
  const sattime_cuc_format f42 = cuc(4, 2, {1000, 5});
  Bytes out(6, 0xA5);
  const Bytes untouched = out;
  struct Case {
    const char* what;
    sattime_instant t;
    int status;
  };
  // The count has 32 bits, so 2^32 s after the epoch is the first instant past it. The int64
  // extremes are there because a plain difference from the epoch, INT64_MIN - 1000, would
  // overflow.
  const Case cases[] = {
      {"an attosecond before the epoch", {1000, 4}, SATTIME_ERANGE},
      {"a second before the epoch", {999, 5}, SATTIME_ERANGE},
      {"2^32 s after the epoch", {1000 + (int64_t{1} << 32), 5}, SATTIME_ERANGE},
      {"far past", {INT64_MAX, 0}, SATTIME_ERANGE},
      {"far before", {INT64_MIN, 0}, SATTIME_ERANGE},
      {"negative asec", {2000, -1}, SATTIME_EARG},
      {"asec of a whole second", {2000, kAtto}, SATTIME_EARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sattime_cuc_encode(c.t, &f42, out.data(), out.size()), c.status);
    EXPECT_EQ(out, untouched);
  }
  sattime_instant last{};
  // The counterpart of the range errors: the largest code still decodes, and its instant encodes
  // back.
  ASSERT_EQ(sattime_cuc_decode(Bytes(6, 0xFF).data(), 6, &f42, &last), SATTIME_OK);
  Bytes last_code(6);
  EXPECT_EQ(sattime_cuc_encode(last, &f42, last_code.data(), last_code.size()), SATTIME_OK);
  EXPECT_EQ(last_code, Bytes(6, 0xFF));

  // Formats, sizes and pointers.
  const sattime_instant t{2000, 0};
  // One format for each limit: coarse 1 to 7, fine 0 to 10, and the epoch's asec from 0 to below a
  // whole second.
  for (const sattime_cuc_format& bad :
       {cuc(0, 2), cuc(8, 0), cuc(4, -1), cuc(4, 11), cuc(4, 2, {0, -1}), cuc(4, 2, {0, kAtto})}) {
    sattime_instant x{1, 1};
    EXPECT_EQ(sattime_cuc_encode(t, &bad, out.data(), out.size()), SATTIME_EARG);
    EXPECT_EQ(sattime_cuc_decode(out.data(), out.size(), &bad, &x), SATTIME_EARG);
    EXPECT_TRUE(x == (sattime_instant{1, 1}));
  }
  sattime_instant x{1, 1};
  EXPECT_EQ(sattime_cuc_encode(t, nullptr, out.data(), out.size()), SATTIME_EARG);
  // A buffer of 5 octets for a 6-octet code and a null buffer both give SATTIME_ESIZE, but a
  // missing format gives SATTIME_EARG.
  EXPECT_EQ(sattime_cuc_encode(t, &f42, out.data(), 5), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cuc_encode(t, &f42, nullptr, 6), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cuc_decode(out.data(), 5, &f42, &x), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cuc_decode(nullptr, 6, &f42, &x), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cuc_decode(out.data(), 6, &f42, nullptr), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cuc_decode(out.data(), 6, nullptr, &x), SATTIME_EARG);
  EXPECT_EQ(out, untouched);
  EXPECT_TRUE(x == (sattime_instant{1, 1}));

  // An epoch near the end of int64 whose largest counts leave it.
  const sattime_cuc_format late = cuc(7, 1, {INT64_MAX - 100, 900'000'000'000'000'000});
  // Count 99 with half a second, on an epoch 100 s before the limit with 0.9 s, carries to exactly
  // INT64_MAX and 0.4 s. One count more no longer fits int64.
  const Bytes small = {0, 0, 0, 0, 0, 0, 99, 0x80}, big = {0, 0, 0, 0, 0, 0, 100, 0x80};
  ASSERT_EQ(cuc_decode(small, late, &x), SATTIME_OK);
  EXPECT_TRUE(x == (sattime_instant{INT64_MAX, 400'000'000'000'000'000}));
  EXPECT_EQ(cuc_decode(big, late, &x), SATTIME_ERANGE);
  EXPECT_EQ(cuc_decode(Bytes(8, 0xFF), late, &x), SATTIME_ERANGE);
}

// ---- CDS

// Days since 1958 of a date, from glibc.
int64_t days1958(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // timegm gives a midnight in UTC, so the division by 86400 is exact for dates before 1970 too:
  // 1950-01-01 is -7305 days, or -2922 counted from 1958.
  return timegm(&tm) / 86400 + kDays1958To1970;
}

TEST(Cds, EveryFormatDecodesAndEncodesBack) {
  std::mt19937_64 rng(4);
  const int64_t first = days1958(1972, 1, 1);
  for (int32_t epoch : {0, static_cast<int32_t>(days1958(2000, 1, 1)),
                        static_cast<int32_t>(days1958(1950, 1, 1))}) {
    for (const sattime_cds_format& f : every_cds_format(epoch)) {
      SCOPED_TRACE(label(f));
      // Whole-second UTC starts in 1972, so the first usable day count depends on the epoch: 5113
      // from 1958, 8035 from 1950, and 0 from 2000, where the difference is negative.
      const int64_t lo = std::max<int64_t>(0, first - epoch);
      // Two octets are tried up to their largest count. Three could reach 16777215 days, about
      // 45900 years, but the test's dates end at 9999-12-31.
      const int64_t hi = f.day_octets == 2 ? 65535 : days1958(9999, 12, 31) - epoch;
      // The largest count below one millisecond, in microseconds or picoseconds. Without sub-ms
      // octets it is 0, and the draw modulo 1 then gives 0.
      const int64_t sub_max = f.submilli_octets == 2   ? 999
                              : f.submilli_octets == 4 ? 999'999'999
                                                       : 0;
      std::vector<Bytes> codes = {cds_code(lo, 0, 0, f), cds_code(hi, 86'399'999, sub_max, f)};
      for (int i = 0; i < 300; ++i) {
        const int64_t day = lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(hi - lo + 1));
        // Stays below 86400000, so each code is valid on a day of ordinary length; inserted
        // seconds have their own test.
        const int64_t ms = static_cast<int64_t>(rng() % 86'400'000);
        const int64_t sub = static_cast<int64_t>(rng() % static_cast<uint64_t>(sub_max + 1));
        codes.push_back(cds_code(day, ms, sub, f));
      }
      for (const Bytes& code : codes) {
        sattime_instant t{};
        ASSERT_EQ(cds_decode(code, f, &t), SATTIME_OK);
        ASSERT_TRUE(t == cds_oracle(code, f)) << t.sec << "." << t.asec;
        Bytes back;
        ASSERT_EQ(cds_encode(t, f, &back), SATTIME_OK);
        ASSERT_EQ(back, code);
      }
    }
  }
}

// Every inserted second ERFA knows: its milliseconds decode to the second
// after 23:59:59 and before the next midnight, and encode back.
TEST(Cds, MillisecondsOfAnInsertedSecond) {
  const sattime_cds_format f = cds(2, 2);
  int inserted = 0;
  for (int64_t day = days1958(1972, 1, 1); day < days1958(2030, 1, 1); ++day) {
    if (day_length(day) != 86401) continue;
    ++inserted;
    SCOPED_TRACE(day);
    sattime_instant before{}, in{}, last{}, midnight{};
    // Four codes in time order: the last microsecond of 23:59:59, the first and last of the
    // inserted second, and the midnight after it.
    ASSERT_EQ(cds_decode(cds_code(day, 86'399'999, 999, f), f, &before), SATTIME_OK);
    ASSERT_EQ(cds_decode(cds_code(day, 86'400'000, 0, f), f, &in), SATTIME_OK);
    ASSERT_EQ(cds_decode(cds_code(day, 86'400'999, 999, f), f, &last), SATTIME_OK);
    ASSERT_EQ(cds_decode(cds_code(day + 1, 0, 0, f), f, &midnight), SATTIME_OK);
    EXPECT_EQ(in.sec, before.sec + 1);
    EXPECT_EQ(in.asec, 0);
    EXPECT_EQ(midnight.sec, in.sec + 1);
    EXPECT_EQ(last.sec, in.sec);
    // The new TAI-UTC starts at the following midnight, so during the inserted second the day's
    // own value still holds.
    EXPECT_EQ(in.sec, day * 86400 + 86400 + tai_utc(day));
    Bytes back;
    ASSERT_EQ(cds_encode(last, f, &back), SATTIME_OK);
    EXPECT_EQ(back, cds_code(day, 86'400'999, 999, f));
    sattime_instant x{};
    // The inserted second ends at ms 86400999, and the day after it is an ordinary one, which
    // refuses ms 86400000.
    EXPECT_EQ(cds_decode(cds_code(day, 86'401'000, 0, f), f, &x), SATTIME_EBADTEXT);
    EXPECT_EQ(cds_decode(cds_code(day + 1, 86'400'000, 0, f), f, &x), SATTIME_EBADTEXT);
  }
  // The number follows ERFA's table: a release that adds an inserted second before 2030 makes the
  // loop find more than 27.
  EXPECT_EQ(inserted, 27);
}

TEST(Cds, FieldEdgesAndErrors) {
  struct Case {
    const char* what;
    sattime_cds_format f;
    Bytes code;
    int status;
  };
  const int64_t y1972 = days1958(1972, 1, 1);
  // A time before 1972 is SATTIME_ERANGE, while a field that can't belong to its day is
  // SATTIME_EBADTEXT. Day 15000 falls in January 1999, on a day without an inserted second. In the
  // last case day 9 on an epoch ten days before 1972 is the day before UTC's whole seconds begin.
  const Case cases[] = {
      {"all zero: 1958, before UTC in whole seconds", cds(2, 0), Bytes(6, 0), SATTIME_ERANGE},
      {"1971-12-31T23:59:59.999", cds(2, 0), cds_code(y1972 - 1, 86'399'999, 0, cds(2, 0)),
       SATTIME_ERANGE},
      {"1972-01-01T00:00:00", cds(2, 0), cds_code(y1972, 0, 0, cds(2, 0)), SATTIME_OK},
      {"all ones, 16-bit days", cds(2, 0), Bytes(6, 0xFF), SATTIME_EBADTEXT},
      {"all ones, microseconds", cds(2, 2), Bytes(8, 0xFF), SATTIME_EBADTEXT},
      {"all ones, 24-bit days, picoseconds", cds(3, 4), Bytes(11, 0xFF), SATTIME_EBADTEXT},
      {"ms 86400000 on an ordinary day", cds(2, 0), cds_code(15000, 86'400'000, 0, cds(2, 0)),
       SATTIME_EBADTEXT},
      {"1000 microseconds", cds(2, 2), cds_code(15000, 0, 1000, cds(2, 2)), SATTIME_EBADTEXT},
      {"999 microseconds", cds(2, 2), cds_code(15000, 0, 999, cds(2, 2)), SATTIME_OK},
      {"10^9 picoseconds", cds(2, 4), cds_code(15000, 0, 1'000'000'000, cds(2, 4)),
       SATTIME_EBADTEXT},
      {"largest 24-bit day", cds(3, 0), cds_code(0xFFFFFF, 0, 0, cds(3, 0)), SATTIME_OK},
      {"an agency epoch before 1972", cds(2, 0, static_cast<int32_t>(y1972 - 10)),
       cds_code(9, 0, 0, cds(2, 0)), SATTIME_ERANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sattime_instant t{1, 1};
    ASSERT_EQ(cds_decode(c.code, c.f, &t), c.status);
    if (c.status != SATTIME_OK) {
      // A refused code must leave the caller's instant as it was.
      EXPECT_TRUE(t == (sattime_instant{1, 1}));
      continue;
    }
    EXPECT_TRUE(t == cds_oracle(c.code, c.f));
    Bytes back;
    ASSERT_EQ(cds_encode(t, c.f, &back), SATTIME_OK);
    EXPECT_EQ(back, c.code);
  }

  const sattime_cds_format f20 = cds(2, 0, static_cast<int32_t>(days1958(2000, 1, 1)));
  Bytes out(6, 0xA5);
  const Bytes untouched = out;
  sattime_instant start{}, last{};
  // start and last are the ends of what a two-octet count from 2000 can hold; the cases below step
  // one second beyond each.
  ASSERT_EQ(cds_decode(Bytes(6, 0), f20, &start), SATTIME_OK);
  ASSERT_EQ(cds_decode(cds_code(65535, 86'399'999, 0, f20), f20, &last), SATTIME_OK);
  struct Encode {
    const char* what;
    sattime_instant t;
    int status;
  };
  // last.sec + 1 is the first second of day 65536, which needs a third octet. The far values check
  // that the range test itself doesn't overflow.
  const Encode encodes[] = {
      {"before the epoch date", {start.sec - 1, 999'999'999'999'999'999}, SATTIME_ERANGE},
      {"past the largest day", {last.sec + 1, 0}, SATTIME_ERANGE},
      {"before 1972", {y1972 * 86400 - 1, 0}, SATTIME_ERANGE},
      {"far past", {INT64_MAX, 0}, SATTIME_ERANGE},
      {"far before", {INT64_MIN, 0}, SATTIME_ERANGE},
      {"negative asec", {start.sec, -1}, SATTIME_EARG},
  };
  for (const Encode& e : encodes) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(sattime_cds_encode(e.t, &f20, out.data(), out.size()), e.status);
    EXPECT_EQ(out, untouched);
  }
  EXPECT_EQ(sattime_cds_encode(start, &f20, out.data(), 5), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cds_encode(start, nullptr, out.data(), 6), SATTIME_EARG);
  // Valid formats have 2 or 3 day octets and 0, 2 or 4 sub-ms octets.
  for (const sattime_cds_format& bad : {cds(1, 0), cds(4, 0), cds(2, 1), cds(2, 3), cds(2, 6)}) {
    sattime_instant x{1, 1};
    EXPECT_EQ(sattime_cds_encode(start, &bad, out.data(), out.size()), SATTIME_EARG);
    EXPECT_EQ(sattime_cds_decode(out.data(), out.size(), &bad, &x), SATTIME_EARG);
  }
  EXPECT_EQ(out, untouched);
}

// A table with a removed second as well as an inserted one: the day a step
// down ends has 86399 seconds, and its millisecond 86399000 is no time.
TEST(Cds, DayLengthsOfAnyTable) {
  using namespace sattime::detail;
  // An invented table: TAI-UTC goes from 10 to 11 at day 1000, so day 999 has 86401 seconds, and
  // back to 10 at day 2000, so day 1999 has 86399.
  UtcSteps s{};
  s.count = 3;
  s.day[0] = 730, s.day[1] = 1000, s.day[2] = 2000;  // days since 1970
  s.tai_utc[0] = 10, s.tai_utc[1] = 11, s.tai_utc[2] = 10;
  index_utc_steps(&s);
  const sattime_cds_format f = cds(2, 0);
  const auto check = [&](int64_t day1970, uint32_t ms) {
    // The table counts days from 1970 and the code's field from 1958, hence the shift. Each check
    // makes a new cursor, so no state passes from one to the next.
    const ccsds::CdsFields c{static_cast<uint64_t>(day1970 + kDays1958To1970), ms, 0};
    UtcCursor cursor(s);
    return ccsds::cds_check(cursor, c, f);
  };
  // Day 729 lies before the first step, where the table gives no TAI-UTC.
  EXPECT_EQ(check(729, 0), SATTIME_ERANGE);
  EXPECT_EQ(check(999, 86'400'999), SATTIME_OK);
  EXPECT_EQ(check(999, 86'401'000), SATTIME_EBADTEXT);
  EXPECT_EQ(check(1999, 86'398'999), SATTIME_OK);
  EXPECT_EQ(check(1999, 86'399'000), SATTIME_EBADTEXT);
  EXPECT_EQ(check(2000, 86'399'999), SATTIME_OK);
  // Midnights through a run of one step: the removed second moves day 2000 on by 86399 s.
  UtcCursor run(s);
  int64_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(run.to_tai58(1999, 0, &a));
  ASSERT_TRUE(run.to_tai58(2000, 0, &b));
  // The one cursor is asked for an earlier day after a later one, so it must not assume that days
  // only go forward.
  ASSERT_TRUE(run.to_tai58(1998, 0, &c));
  EXPECT_EQ(b - a, 86399);
  EXPECT_EQ(a - c, 86400);
  EXPECT_FALSE(run.to_tai58(729, 0, &a));
}

TEST(Cds, EncodeTruncatesToTheSubMillisecond) {
  // 01:00:00 UTC on 2010-06-01, when TAI-UTC was 34 s, plus a fraction with a digit in each place
  // down to the attosecond.
  const sattime_instant t{days1958(2010, 6, 1) * 86400 + 34 + 3600, 123'456'789'012'345'678};
  struct Case {
    int submilli;
    int64_t ms, sub;
  };
  // 3600 s and 123 ms make 3600123. The rest is cut and not rounded: 456.789 us gives 456, and
  // 456789012.345678 ps gives 456789012.
  for (const Case& c :
       {Case{0, 3'600'123, 0}, Case{2, 3'600'123, 456}, Case{4, 3'600'123, 456'789'012}}) {
    SCOPED_TRACE(c.submilli);
    const sattime_cds_format f = cds(2, c.submilli);
    Bytes code;
    ASSERT_EQ(cds_encode(t, f, &code), SATTIME_OK);
    EXPECT_EQ(code, cds_code(days1958(2010, 6, 1), c.ms, c.sub, f));
  }
}

// ---- Unix seconds and TAI58 doubles

TEST(Doubles, AgreeWithTheClassicScales) {
  const sattime_cuc_format f = cuc(4, 2);
  std::mt19937_64 rng(58);
  for (int i = 0; i < 500; ++i) {
    // Whole and half seconds from 1972 to 2030, inserted seconds included.
    const int64_t sec = 441'763'210 + static_cast<int64_t>(rng() % 1'830'000'000);
    const Bytes code =
        cat(base256(static_cast<U128>(sec), 4), {static_cast<uint8_t>(i % 2 * 0x80), 0});
    double tai58 = 0, unix = 0;
    ASSERT_EQ(sattime_cuc_to_tai58(code.data(), code.size(), &f, &tai58), SATTIME_OK);
    // Whole and half seconds of this size are exact in a double, so plain equality is the right
    // check.
    EXPECT_EQ(tai58, static_cast<double>(sec) + (i % 2) * 0.5);
    ASSERT_EQ(sattime_cuc_to_unix(code.data(), code.size(), &f, &unix), SATTIME_OK);
    if (sec >= 1'104'537'627) {  // the classic scale counts leap seconds from 1993 on
      EXPECT_EQ(unix, tai58_to_unix(tai58)) << sec;
    }
  }
  // The inserted second of 2016-12-31 holds at 23:59:59, with its fraction.
  const int64_t inserted = days1958(2016, 12, 31) * 86400 + 86400 + 36;
  const Bytes code = cat(base256(static_cast<U128>(inserted), 4), {0x40, 0});
  double unix = 0;
  ASSERT_EQ(sattime_cuc_to_unix(code.data(), code.size(), &f, &unix), SATTIME_OK);
  // 1483228800 is 2017-01-01T00:00:00, so the inserted second gives the same number as 23:59:59
  // before it, and 0x40 adds a quarter.
  EXPECT_EQ(unix, 1483228799.25);
  EXPECT_EQ(unix, tai58_to_unix(static_cast<double>(inserted) + 0.25));

  const Bytes before = Bytes(6, 0);
  // The zero code is 1958, which has no Unix value here, while the TAI scale needs no leap second
  // table and gives 0.0.
  EXPECT_EQ(sattime_cuc_to_unix(before.data(), 6, &f, &unix), SATTIME_ERANGE);
  double tai58 = 0;
  EXPECT_EQ(sattime_cuc_to_tai58(before.data(), 6, &f, &tai58), SATTIME_OK);
  EXPECT_EQ(tai58, 0.0);

  // CDS: Unix seconds are the day's and the ms of day's, as yds2unix gives them.
  const sattime_cds_format d = cds(2, 2);
  const Bytes cds1993 = {0x31, 0xF0, 0x02, 0x93, 0x2E, 0x00, 0x01, 0xF4};
  ASSERT_EQ(sattime_cds_to_unix(cds1993.data(), 8, &d, &unix), SATTIME_OK);
  // Day 12784 is 8401 days after 1970: 8401 * 86400 + 43200 = 725889600, and 500 us make the
  // fraction.
  EXPECT_EQ(unix, 725889600.0005);
  ASSERT_EQ(sattime_cds_to_tai58(cds1993.data(), 8, &d, &tai58), SATTIME_OK);
  // The TAI value counts from 1958 and includes the 27 s of TAI-UTC in force: 12784 * 86400 +
  // 43200 + 27 = 1104580827.
  EXPECT_EQ(tai58, 1104580827.0005);
}

// ---- Bulk forms

constexpr size_t kStride = 20;  // room for the longest CUC, 7 + 10 octets

// n random valid records of a format at kStride, the gaps filled with 0xEE.
template <class Make>
Bytes records(size_t n, size_t len, Make make) {
  // make runs for the records in index order, so a caller may keep a running day or second in its
  // lambda. n must be at least 1, and len no more than kStride or a record would run into the
  // next.
  Bytes block(n * kStride, 0xEE);
  for (size_t i = 0; i < n; ++i) {
    const Bytes c = make(i);
    EXPECT_EQ(c.size(), len);
    std::copy(c.begin(), c.end(), block.begin() + static_cast<long>(i * kStride));
  }
  block.resize((n - 1) * kStride + len);  // the last record needs only its T-field
  return block;
}

TEST(Bulk, EveryFormatMatchesTheScalarForms) {
  std::mt19937_64 rng(1000);
  constexpr size_t n = 300;
  for (const sattime_cuc_format& f : every_cuc_format(kAgencyEpoch)) {
    SCOPED_TRACE(label(f));
    const size_t len = static_cast<size_t>(f.coarse + f.fine);
    const Bytes block = records(n, len, [&](size_t i) {
      Bytes c(len);
      for (uint8_t& b : c) b = static_cast<uint8_t>(rng());
      // Record 0 is the largest code of the format; the other records are random.
      if (i == 0) c.assign(len, 0xFF);
      // The largest fraction of 8 or more fine octets rounds up to the next
      // second, which has no code once the count is full.
      if (i == 0 && f.fine >= 8) c[static_cast<size_t>(f.coarse)] = 0;
      if (i % 7 == 0 && f.coarse >= 4) c[0] = c[1] = 0;  // within 1972..2100 some of the time
      return c;
    });
    std::vector<sattime_instant> t(n);
    std::vector<double> tai58(n);
    ASSERT_EQ(sattime_cuc_decode_n(n, block.data(), kStride, &f, t.data()), SATTIME_OK);
    ASSERT_EQ(sattime_cuc_to_tai58_n(n, block.data(), kStride, &f, tai58.data()), SATTIME_OK);
    for (size_t i = 0; i < n; ++i) {
      sattime_instant x{};
      double y = 0;
      ASSERT_EQ(sattime_cuc_decode(block.data() + i * kStride, len, &f, &x), SATTIME_OK);
      ASSERT_TRUE(t[i] == x) << i;
      ASSERT_EQ(sattime_cuc_to_tai58(block.data() + i * kStride, len, &f, &y), SATTIME_OK);
      ASSERT_EQ(tai58[i], y);
    }
    Bytes back(block.size(), 0xEE);
    // back starts with the same 0xEE as the gaps in the block, so comparing whole blocks also
    // shows a write between records.
    ASSERT_EQ(sattime_cuc_encode_n(n, t.data(), &f, back.data(), kStride), SATTIME_OK);
    if (f.fine <= 7) {
      ASSERT_EQ(back, block);
      continue;
    }
    // With 8 or more fine octets a later code of the same instant may come back, so the bulk
    // result is held to the scalar encoder and not to the input.
    for (size_t i = 0; i < n; ++i) {
      Bytes one;
      ASSERT_EQ(cuc_encode(t[i], f, &one), SATTIME_OK);
      ASSERT_EQ(Bytes(back.begin() + static_cast<ptrdiff_t>(i * kStride),
                      back.begin() + static_cast<ptrdiff_t>(i * kStride + len)),
                one)
          << i;
    }
  }
  for (const sattime_cds_format& f : every_cds_format(static_cast<int32_t>(days1958(1972, 1, 1)))) {
    SCOPED_TRACE(label(f));
    const size_t len = static_cast<size_t>(f.day_octets + 4 + f.submilli_octets);
    // Here this is the number of values, used as a modulus, so the largest draw is one less.
    const int64_t sub_max = f.submilli_octets == 2 ? 1000 : 1'000'000'000;
    int64_t day = 0;
    const Bytes block = records(n, len, [&](size_t i) {
      // Runs of records in one day, as packets come, over 1972..1989 and its steps.
      day += i % 3 == 0 ? 67 : 0;
      // The last factor makes sub 0 for a format without sub-ms octets, whose code couldn't hold
      // it.
      return cds_code(
          day, static_cast<int64_t>(rng() % 86'400'000),
          static_cast<int64_t>(rng() % static_cast<uint64_t>(sub_max)) * (f.submilli_octets != 0),
          f);
    });
    std::vector<sattime_instant> t(n);
    std::vector<double> tai58(n), unix(n);
    ASSERT_EQ(sattime_cds_decode_n(n, block.data(), kStride, &f, t.data()), SATTIME_OK);
    ASSERT_EQ(sattime_cds_to_tai58_n(n, block.data(), kStride, &f, tai58.data()), SATTIME_OK);
    ASSERT_EQ(sattime_cds_to_unix_n(n, block.data(), kStride, &f, unix.data()), SATTIME_OK);
    for (size_t i = 0; i < n; ++i) {
      sattime_instant x{};
      double y = 0, u = 0;
      ASSERT_EQ(sattime_cds_decode(block.data() + i * kStride, len, &f, &x), SATTIME_OK);
      ASSERT_TRUE(t[i] == x) << i;
      ASSERT_EQ(sattime_cds_to_tai58(block.data() + i * kStride, len, &f, &y), SATTIME_OK);
      ASSERT_EQ(tai58[i], y);
      ASSERT_EQ(sattime_cds_to_unix(block.data() + i * kStride, len, &f, &u), SATTIME_OK);
      ASSERT_EQ(unix[i], u);
    }
    Bytes back(block.size(), 0xEE);
    ASSERT_EQ(sattime_cds_encode_n(n, t.data(), &f, back.data(), kStride), SATTIME_OK);
    ASSERT_EQ(back, block);
  }
}

TEST(Bulk, CucToUnixMatchesTheScalarForm) {
  const sattime_cuc_format f = cuc(4, 3);
  std::mt19937_64 rng(7);
  constexpr size_t n = 600;
  int64_t sec = days1958(2016, 12, 31) * 86400 + 86000;
  const Bytes block = records(n, 7, [&](size_t i) {
    // The inserted second starts at 86436 on this count, and record i stands at 86001 + i, so
    // record 435 falls in it. From record 500 on, the jumps are random and may be months long.
    sec += i < 500 ? 1 : static_cast<int64_t>(rng() % 10'000'000);
    return cat(base256(static_cast<U128>(sec), 4), base256(rng() % (1 << 24), 3));
  });
  std::vector<double> unix(n);
  ASSERT_EQ(sattime_cuc_to_unix_n(n, block.data(), kStride, &f, unix.data()), SATTIME_OK);
  for (size_t i = 0; i < n; ++i) {
    double u = 0;
    ASSERT_EQ(sattime_cuc_to_unix(block.data() + i * kStride, 7, &f, &u), SATTIME_OK);
    ASSERT_EQ(unix[i], u) << i;
  }
}

TEST(Bulk, OneBadRecordFailsTheCallAndWritesNothing) {
  const sattime_cds_format f = cds(2, 2);
  constexpr size_t n = 600;
  Bytes block =
      records(n, 8, [&](size_t i) { return cds_code(15000, static_cast<int64_t>(i), 0, f); });
  const Bytes bad = cds_code(15000, 0, 1000, f);
  // The bad record is the last of 600, so a function that stored results while still checking
  // would already have written the ones before it.
  std::copy(bad.begin(), bad.end(), block.begin() + 599 * kStride);
  std::vector<sattime_instant> t(n, sattime_instant{1, 1});
  std::vector<double> d(n, -1.0);
  EXPECT_EQ(sattime_cds_decode_n(n, block.data(), kStride, &f, t.data()), SATTIME_EBADTEXT);
  EXPECT_EQ(sattime_cds_to_unix_n(n, block.data(), kStride, &f, d.data()), SATTIME_EBADTEXT);
  EXPECT_EQ(sattime_cds_to_tai58_n(n, block.data(), kStride, &f, d.data()), SATTIME_EBADTEXT);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(t[i] == (sattime_instant{1, 1}));
    ASSERT_EQ(d[i], -1.0);
  }

  const sattime_cuc_format c = cuc(4, 2);
  const Bytes cuc_block = records(n, 6, [&](size_t i) {
    // Count 0 is 1958, before Unix seconds can be given, though the code itself is well formed.
    return cat(base256(i == 599 ? 0 : 2'000'000'000, 4), {0, 0});  // the last is 1958
  });
  EXPECT_EQ(sattime_cuc_to_unix_n(n, cuc_block.data(), kStride, &c, d.data()), SATTIME_ERANGE);
  for (double v : d) ASSERT_EQ(v, -1.0);

  std::vector<sattime_instant> in(n, sattime_instant{1'500'000'000, 0});
  // One second before 1958 is out of range for both encoders, since both formats here count from
  // 1958.
  in[599] = {-1, 0};
  Bytes out(n * kStride, 0xEE);
  const Bytes untouched = out;
  EXPECT_EQ(sattime_cuc_encode_n(n, in.data(), &c, out.data(), kStride), SATTIME_ERANGE);
  EXPECT_EQ(sattime_cds_encode_n(n, in.data(), &f, out.data(), kStride), SATTIME_ERANGE);
  // The second is valid again but asec is not, so the error changes from SATTIME_ERANGE to
  // SATTIME_EARG.
  in[599] = {1'500'000'000, -5};
  EXPECT_EQ(sattime_cuc_encode_n(n, in.data(), &c, out.data(), kStride), SATTIME_EARG);
  EXPECT_EQ(sattime_cds_encode_n(n, in.data(), &f, out.data(), kStride), SATTIME_EARG);
  EXPECT_EQ(out, untouched);

  // An epoch near the end of int64: the checked path.
  const sattime_cuc_format late = cuc(2, 0, {INT64_MAX - 1000, 0});
  // The epoch plus 1000 is exactly INT64_MAX and plus 1001 is past it, so three records fail and
  // the first two alone succeed.
  const Bytes late_block = records(3, 2, [](size_t i) { return base256(i == 2 ? 1001 : 1000, 2); });
  EXPECT_EQ(sattime_cuc_decode_n(3, late_block.data(), kStride, &late, t.data()), SATTIME_ERANGE);
  EXPECT_TRUE(t[0] == (sattime_instant{1, 1}));
  EXPECT_EQ(sattime_cuc_decode_n(2, late_block.data(), kStride, &late, t.data()), SATTIME_OK);
  EXPECT_TRUE(t[1] == (sattime_instant{INT64_MAX, 0}));

  // Strides, formats and n == 0.
  EXPECT_EQ(sattime_cuc_decode_n(2, cuc_block.data(), 5, &c, t.data()), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cds_decode_n(2, block.data(), 7, &f, t.data()), SATTIME_ESIZE);
  const sattime_cuc_format bad_cuc = cuc(9, 0);
  EXPECT_EQ(sattime_cuc_decode_n(2, cuc_block.data(), kStride, &bad_cuc, t.data()), SATTIME_EARG);
  // With no records the null pointers, the null format and the zero stride don't matter.
  EXPECT_EQ(sattime_cuc_decode_n(0, nullptr, 0, nullptr, nullptr), SATTIME_OK);
  EXPECT_EQ(sattime_cds_encode_n(0, nullptr, nullptr, nullptr, 0), SATTIME_OK);
}

// Records whose span would pass the end of the address space are refused
// before any is read.
TEST(Bulk, RecordSpansPastTheAddressSpaceAreRefused) {
  const sattime_cuc_format f = cuc(4, 2);
  const sattime_cds_format d = cds(2, 0);
  const Bytes code(16, 0);
  // huge * 16 is about twice SIZE_MAX, so the plain product would wrap round to something that
  // looks small.
  const size_t huge = SIZE_MAX / 8;
  std::vector<double> out(1);
  std::vector<sattime_instant> t(1);
  EXPECT_EQ(sattime_cuc_decode_n(huge, code.data(), 16, &f, t.data()), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cuc_to_tai58_n(huge, code.data(), 16, &f, out.data()), SATTIME_ESIZE);
  EXPECT_EQ(sattime_cds_to_unix_n(huge, code.data(), 16, &d, out.data()), SATTIME_ESIZE);
  // The stride counts only between records, so with a single record even SIZE_MAX is accepted.
  EXPECT_EQ(sattime_cuc_decode_n(1, code.data(), SIZE_MAX, &f, t.data()), SATTIME_OK);
}

// ---- One way to a double: every code's double is its instant's, bit for bit

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// strtod of the instant's exact decimal, the correctly rounded oracle.
double exact_double(const sattime_instant& t) {
  char text[64];
  // A negative second with a fraction is -(|sec| - 1) - (1 - fraction).
  const bool negative = t.sec < 0;
  // asec counts forward from sec, so {-1, 0.25 s} is -0.75: whole is 0 and the fraction 1 - 0.25.
  // The sign is printed on its own because a whole part of 0 can't carry it.
  const int64_t whole = !negative ? t.sec : t.asec != 0 ? -(t.sec + 1) : -t.sec;
  const int64_t frac = negative && t.asec != 0 ? kAtto - t.asec : t.asec;
  // The fraction is padded to 18 digits; without the zeros 5 attoseconds would be read as half a
  // second.
  std::snprintf(text, sizeof text, "%s%lld.%018lld", negative ? "-" : "",
                static_cast<long long>(whole), static_cast<long long>(frac));
  return std::strtod(text, nullptr);
}

TEST(Doubles, CucDoublesAreTheDecodedInstantsForEveryLayout) {
  std::mt19937_64 rng(21);
  constexpr size_t kStride = 24, kCount = 300;
  for (const sattime_instant epoch : {sattime_instant{0, 0}, sattime_instant{441763210, 0},
                                      sattime_instant{1104537627, 123456789}}) {
    for (const sattime_cuc_format& f : every_cuc_format(epoch)) {
      SCOPED_TRACE(testing::Message() << f.coarse << "." << f.fine << " epoch " << epoch.sec);
      const size_t len = static_cast<size_t>(f.coarse + f.fine);
      Bytes block(kCount * kStride);
      for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
      // The example of a half-ulp tie: 1800000000 s and 90178 / 2^24 s.
      const Bytes tie = {0x6B, 0x49, 0xD2, 0x00, 0x01, 0x60, 0x42};
      if (f.coarse == 4 && f.fine == 3) std::memcpy(block.data(), tie.data(), tie.size());
      std::vector<double> tai58(kCount), unix(kCount);
      ASSERT_EQ(sattime_cuc_to_tai58_n(kCount, block.data(), kStride, &f, tai58.data()),
                SATTIME_OK);
      // The status is kept and not asserted, as random records may lie before 1972. It must be
      // success exactly when each scalar call succeeds, which the loop collects in all_utc.
      const int unix_n = sattime_cuc_to_unix_n(kCount, block.data(), kStride, &f, unix.data());
      bool all_utc = true;
      for (size_t i = 0; i < kCount; ++i) {
        const uint8_t* code = block.data() + i * kStride;
        sattime_instant t{};
        ASSERT_EQ(sattime_cuc_decode(code, len, &f, &t), SATTIME_OK);
        double x = 0, u = 0;
        ASSERT_EQ(sattime_cuc_to_tai58(code, len, &f, &x), SATTIME_OK);
        EXPECT_TRUE(same_bits(x, sattime_to_tai58(t))) << i;
        EXPECT_TRUE(same_bits(x, exact_double(t))) << i;
        EXPECT_TRUE(same_bits(tai58[i], x)) << i;
        const int status = sattime_cuc_to_unix(code, len, &f, &u);
        const double want = sattime_to_unix(t);
        if (status == SATTIME_OK) {
          EXPECT_TRUE(same_bits(u, want)) << i;
          if (unix_n == SATTIME_OK) {
            EXPECT_TRUE(same_bits(unix[i], u)) << i;
          }
        } else {
          // Where the code has no Unix value, converting its decoded instant gives NaN.
          EXPECT_TRUE(std::isnan(want)) << i;
          all_utc = false;
        }
      }
      EXPECT_EQ(unix_n == SATTIME_OK, all_utc);
      if (f.coarse == 4 && f.fine == 3 && epoch.sec == 0) {
        // Doubles near 1.8 * 10^9 are 2^-22 s apart and 90178 / 2^24 lies midway between two.
        // Decoding rounds the fraction up to a whole attosecond, which puts the instant just above
        // the middle, so the upper neighbour is expected.
        EXPECT_EQ(tai58[0], 1800000000.0053751);
      }
    }
  }
}

// Fractions of whole 2^-18 s (up to two fine octets) on epochs with such a
// fraction of their own: the record's and the epoch's fractions carry into
// the next second, around an inserted second too; and seconds far from 1972,
// near the end of a double's exact integers and of int64.
TEST(Doubles, CucBinaryFractionsOnFractionalEpochsAreTheDecodedInstants) {
  std::mt19937_64 rng(23);
  constexpr size_t kStride = 16, kCount = 256;
  sattime_instant leap{};
  ASSERT_EQ(sattime_parse("2016-12-31T23:59:60Z", SATTIME_UTC, &leap), SATTIME_OK);
  // Exact, as 10^18 is 2^18 * 5^18. The epochs' fractions are therefore whole multiples of this
  // unit.
  constexpr int64_t kUnit = kAtto >> 18;  // 2^-18 s
  // The first two epochs lie 100 s before the inserted second, with fractions that carry easily.
  // The last is 2^40 s below the int64 limit, so wide counts can overflow and the error paths run
  // as well.
  const sattime_instant epochs[] = {
      {leap.sec - 100, 3 * (kAtto / 4)},       {leap.sec - 100, kAtto - kUnit},
      {-(int64_t{1} << 40), kAtto / 2},        {(int64_t{1} << 53) - 3'000'000'000, kAtto / 4},
      {INT64_MAX - (int64_t{1} << 40), kUnit},
  };
  for (const sattime_instant& epoch : epochs) {
    for (int coarse = 1; coarse <= 7; ++coarse) {
      for (int fine = 0; fine <= 2; ++fine) {
        const sattime_cuc_format f = cuc(coarse, fine, epoch);
        SCOPED_TRACE(testing::Message() << coarse << "." << fine << " epoch " << epoch.sec);
        const int len = coarse + fine;
        Bytes block(kCount * kStride);
        for (size_t i = 0; i < kCount; ++i) {
          uint8_t* code = block.data() + i * kStride;
          // Counts around the inserted second 100 s after the leap epochs,
          // or anything.
          const U128 count = i % 2 == 0 ? U128{95 + i % 11} : U128{rng()};
          // base256 keeps just the low octets, which cuts the random numbers to the width of each
          // field. The small counts, 95 to 105, fit even one coarse octet.
          const Bytes c = cat(base256(count, coarse), base256(U128{rng()}, fine));
          std::memcpy(code, c.data(), c.size());
        }
        std::vector<double> tai58(kCount), unix(kCount);
        const int tai58_n = sattime_cuc_to_tai58_n(kCount, block.data(), kStride, &f, tai58.data());
        const int unix_n = sattime_cuc_to_unix_n(kCount, block.data(), kStride, &f, unix.data());
        int tai58_want = SATTIME_OK, unix_want = SATTIME_OK;
        for (size_t i = 0; i < kCount; ++i) {
          const uint8_t* code = block.data() + i * kStride;
          const auto n = static_cast<size_t>(len);
          sattime_instant t{};
          double x = 0, u = 0;
          const int decoded = sattime_cuc_decode(code, n, &f, &t);
          ASSERT_EQ(sattime_cuc_to_tai58(code, n, &f, &x), decoded);
          const int to_unix = sattime_cuc_to_unix(code, n, &f, &u);
          if (decoded != SATTIME_OK) {
            // The bulk status must be that of the first failing record, so a later failure doesn't
            // replace it. A record that can't be decoded counts for both conversions, one without
            // a Unix value for the Unix one alone.
            if (tai58_want == SATTIME_OK) tai58_want = decoded;
            if (unix_want == SATTIME_OK) unix_want = decoded;
            continue;
          }
          EXPECT_TRUE(same_bits(x, exact_double(t))) << i;
          if (tai58_n == SATTIME_OK) {
            EXPECT_TRUE(same_bits(tai58[i], x)) << i;
          }
          if (to_unix != SATTIME_OK) {
            if (unix_want == SATTIME_OK) unix_want = to_unix;
            continue;
          }
          EXPECT_TRUE(same_bits(u, sattime_to_unix(t))) << i;
          if (unix_n == SATTIME_OK) {
            EXPECT_TRUE(same_bits(unix[i], u)) << i;
          }
        }
        EXPECT_EQ(tai58_n, tai58_want);
        EXPECT_EQ(unix_n, unix_want);
      }
    }
  }
}

TEST(Doubles, CdsDoublesAreTheDecodedInstantsForEveryLayout) {
  std::mt19937_64 rng(22);
  constexpr size_t kStride = 16, kCount = 300;
  for (const sattime_cds_format& f : every_cds_format(0)) {
    SCOPED_TRACE(testing::Message() << f.day_octets << "." << f.submilli_octets);
    const size_t len = static_cast<size_t>(f.day_octets + 4 + f.submilli_octets);
    Bytes block(kCount * kStride);
    for (size_t i = 0; i < kCount; ++i) {
      // Days 1972..2040, the last seconds of a day (inserted ones too) one time in four.
      const int64_t day = 5114 + static_cast<int64_t>(rng() % 24800);
      const int64_t ms = rng() % 4 == 0 ? 86'399'000 + static_cast<int64_t>(rng() % 1000)
                                        : static_cast<int64_t>(rng() % 86'400'000);
      const int64_t sub = f.submilli_octets == 2   ? static_cast<int64_t>(rng() % 1000)
                          : f.submilli_octets == 4 ? static_cast<int64_t>(rng() % 1'000'000'000)
                                                   : 0;
      const Bytes code = cds_code(day, ms, sub, f);
      std::memcpy(block.data() + i * kStride, code.data(), code.size());
    }
    std::vector<double> tai58(kCount), unix(kCount);
    // Success can be asserted outright, unlike in the CUC tests, because each record is built as a
    // valid UTC time after 1972 began.
    ASSERT_EQ(sattime_cds_to_tai58_n(kCount, block.data(), kStride, &f, tai58.data()), SATTIME_OK);
    ASSERT_EQ(sattime_cds_to_unix_n(kCount, block.data(), kStride, &f, unix.data()), SATTIME_OK);
    for (size_t i = 0; i < kCount; ++i) {
      const uint8_t* code = block.data() + i * kStride;
      sattime_instant t{};
      ASSERT_EQ(sattime_cds_decode(code, len, &f, &t), SATTIME_OK);
      double x = 0, u = 0;
      ASSERT_EQ(sattime_cds_to_tai58(code, len, &f, &x), SATTIME_OK);
      ASSERT_EQ(sattime_cds_to_unix(code, len, &f, &u), SATTIME_OK);
      // The scalar result is checked two ways, against the library's own conversion of the decoded
      // instant and against strtod; the bulk result is then held to the scalar one.
      EXPECT_TRUE(same_bits(x, sattime_to_tai58(t))) << i;
      EXPECT_TRUE(same_bits(x, exact_double(t))) << i;
      EXPECT_TRUE(same_bits(u, sattime_to_unix(t))) << i;
      EXPECT_TRUE(same_bits(tai58[i], x)) << i;
      EXPECT_TRUE(same_bits(unix[i], u)) << i;
    }
  }
}

}  // namespace
