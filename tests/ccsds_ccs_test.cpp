// The CCSDS calendar segmented code (CCS) against the test's own encoder:
// dates from glibc's gmtime_r, TAI-UTC and the inserted seconds from ERFA's
// eraDat, BCD digits by decimal division. Both variations with every
// sub-second length, every inserted second, the field errors and the bulk
// forms.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "sattime.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Attoseconds in one second. A valid asec lies in 0 to kAtto - 1, and the value fits in int64_t
// with room to spare.
constexpr int64_t kAtto = 1'000'000'000'000'000'000;
// Twelve years of 365 days plus the leap days of 1960, 1964 and 1968.
constexpr int64_t kDays1958To1970 = 4383;

// Compares the fields as they stand, without carrying asec into sec, so a result that is equal in
// time but not normalised counts as different.
bool operator==(const sattime_instant& a, const sattime_instant& b) {
  return a.sec == b.sec && a.asec == b.asec;
}

struct Date {
  int year, month, day, yday;
};
// Goes through Unix seconds because gmtime_r counts from 1970. It numbers months and days of the
// year from 0, hence the two additions of 1.
Date date_of(int64_t days1958) {
  const time_t secs = static_cast<time_t>((days1958 - kDays1958To1970) * 86400);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_yday + 1};
}
int64_t days1958(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // timegm returns a midnight here, an exact multiple of 86400, so the division loses nothing even
  // for dates before 1970.
  return timegm(&tm) / 86400 + kDays1958To1970;
}
int tai_utc(int64_t day) {
  const Date d = date_of(day);
  double dat = 0;
  // eraDat returns a positive warning for years far beyond its release but still supplies its last
  // known value. Only a negative status is an error, which lets the tests run up to year 9999.
  EXPECT_GE(eraDat(d.year, d.month, d.day, 0.0, &dat), 0);
  // From 1972 on, where the tests use this, TAI-UTC is a whole number of seconds, so the cast
  // drops nothing.
  return static_cast<int>(dat);
}
// The offset steps at the midnight that ends the day, so 2016-12-31 has 86400 + 37 - 36 = 86401
// seconds.
int64_t day_length(int64_t day) { return 86400 + tai_utc(day + 1) - tai_utc(day); }

// A UTC reading: day since 1958, second of day (86400 inside an inserted
// second) and attoseconds.
struct Reading {
  int64_t day, sod, asec;
};
sattime_instant instant_of(const Reading& r) {
  // The offset is the one at the start of the day, so an inserted second is not counted twice. For
  // 2016-12-31, day 21549, second 86400 gives 21549 * 86400 + 36 + 86400 = 1861920036, and the
  // next midnight gives 1861920037.
  return {r.day * 86400 + tai_utc(r.day) + r.sod, r.asec};
}

void put_bcd(Bytes* out, int64_t v, int octets) {
  // scale starts at the weight of the highest digit, 10^(2 * octets - 1), and loses one digit per
  // nibble. 366 in two octets starts at 1000 and gives 0x03 0x66. With octets 0, nothing is
  // written.
  int64_t scale = 1;
  for (int i = 1; i < 2 * octets; ++i) scale *= 10;
  for (int i = 0; i < octets; ++i) {
    const int hi = static_cast<int>(v / scale % 10);
    scale /= 10;
    const int lo = static_cast<int>(v / scale % 10);
    scale /= 10;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
}

// The code of a reading, its sub-seconds truncated.
Bytes ccs_code(const Reading& r, const sattime_ccs_format& f) {
  const Date d = date_of(r.day);
  // Inside an inserted second the hour and minute must stay at 23:59, so they are taken from the
  // second before. The seconds field is then 86400 - 1439 * 60 = 60.
  const int64_t clock = r.sod < 86400 ? r.sod : 86399;
  Bytes out;
  put_bcd(&out, d.year, 2);
  if (f.doy) {
    put_bcd(&out, d.yday, 2);
  } else {
    put_bcd(&out, d.month, 1);
    put_bcd(&out, d.day, 1);
  }
  put_bcd(&out, clock / 3600, 1);
  put_bcd(&out, clock / 60 % 60, 1);
  put_bcd(&out, r.sod - clock / 60 * 60, 1);
  // unit is the weight of the last sub-second digit. Two octets give 10^14 attoseconds, so half a
  // second becomes 5000, written 0x50 0x00.
  int64_t unit = kAtto;
  for (int i = 0; i < f.subsec_octets; ++i) unit /= 100;
  put_bcd(&out, r.asec / unit, f.subsec_octets);
  return out;
}
// The sub-second value that survives an encode and decode. With 0 octets the unit is a whole
// second and the result is 0.
int64_t truncated(int64_t asec, int octets) {
  int64_t unit = kAtto;
  for (int i = 0; i < octets; ++i) unit /= 100;
  return asec / unit * unit;
}

std::vector<sattime_ccs_format> every_format() {
  std::vector<sattime_ccs_format> all;
  for (int doy : {0, 1}) {
    // Seven lengths, 0 to 6 octets, in both variations make 14 formats.
    for (int k = 0; k <= 6; ++k) all.push_back({doy, k});
  }
  return all;
}
std::string label(const sattime_ccs_format& f) {
  return std::string(f.doy ? "day of year" : "month/day") + ", " + std::to_string(f.subsec_octets) +
         " sub-second octets";
}

int decode(const Bytes& code, const sattime_ccs_format& f, sattime_instant* out) {
  return sattime_ccs_decode(code.data(), code.size(), &f, out);
}
int encode(const sattime_instant& t, const sattime_ccs_format& f, Bytes* out) {
  // The buffer is exactly as long as the code: two octets of year, two of date, three of time,
  // then the sub-seconds. 0xA5 is not valid BCD, so an octet left unwritten shows up in the
  // comparison.
  out->assign(static_cast<size_t>(7 + f.subsec_octets), 0xA5);
  return sattime_ccs_encode(t, &f, out->data(), out->size());
}

TEST(Ccs, TheWorkedExample) {
  // 2016-12-31T23:59:60.5Z, the leap second's middle.
  const sattime_instant t{1861920036, kAtto / 2};
  struct Case {
    sattime_ccs_format f;
    uint8_t pfield;
    Bytes code;
  };
  // The P-fields differ only in 0x08, which goes with the day-of-year variation, and the low digit
  // 2 matches the two sub-second octets.
  const Case cases[] = {
      {{0, 2}, 0x52, {0x20, 0x16, 0x12, 0x31, 0x23, 0x59, 0x60, 0x50, 0x00}},
      {{1, 2}, 0x5A, {0x20, 0x16, 0x03, 0x66, 0x23, 0x59, 0x60, 0x50, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(label(c.f));
    Bytes code;
    ASSERT_EQ(encode(t, c.f, &code), SATTIME_OK);
    EXPECT_EQ(code, c.code);
    sattime_instant back{};
    ASSERT_EQ(decode(c.code, c.f, &back), SATTIME_OK);
    EXPECT_TRUE(back == t);
    uint8_t p = 0;
    size_t n = 0;
    ASSERT_EQ(sattime_pfield_write_ccs(&c.f, &p, 1, &n), SATTIME_OK);
    EXPECT_EQ(p, c.pfield);
  }
}

TEST(Ccs, EveryFormatAgainstTheTestEncoder) {
  std::mt19937_64 rng(301);
  const int64_t first = days1958(1972, 1, 1), last = days1958(9999, 12, 31);
  for (const sattime_ccs_format& f : every_format()) {
    SCOPED_TRACE(label(f));
    // The two ends of the range come first. The last reading is one attosecond short of year
    // 10000, so an encoder that rounded instead of truncating would overflow the year.
    std::vector<Reading> readings = {{first, 0, 0}, {last, 86399, kAtto - 1}};
    for (int i = 0; i < 400; ++i) {
      // Half the days in the years of the table's steps, half anywhere.
      const int64_t span = i % 2 ? days1958(2030, 1, 1) - first : last - first;
      const int64_t day = first + static_cast<int64_t>(rng() % static_cast<uint64_t>(span));
      // Drawing from the day's real length lets second 86400 come up on days that have an inserted
      // second.
      const int64_t sod = static_cast<int64_t>(rng() % static_cast<uint64_t>(day_length(day)));
      readings.push_back({day, sod, static_cast<int64_t>(rng() % static_cast<uint64_t>(kAtto))});
    }
    for (const Reading& r : readings) {
      const sattime_instant t = instant_of(r);
      Bytes code;
      ASSERT_EQ(encode(t, f, &code), SATTIME_OK) << r.day << " " << r.sod;
      ASSERT_EQ(code, ccs_code(r, f)) << r.day << " " << r.sod;
      sattime_instant back{};
      ASSERT_EQ(decode(code, f, &back), SATTIME_OK);
      // Decoding gives back the same second with only the digits the format could carry. Encoding
      // that result again must reproduce the code octet for octet.
      ASSERT_TRUE(back == (sattime_instant{t.sec, truncated(t.asec, f.subsec_octets)}));
      Bytes again;
      ASSERT_EQ(encode(back, f, &again), SATTIME_OK);
      ASSERT_EQ(again, code);
    }
  }
}

// Every inserted second ERFA knows: 23:59:60 decodes inside it, in both
// variations, and the same second on the day after is refused.
TEST(Ccs, EveryInsertedSecond) {
  int inserted = 0;
  for (int64_t day = days1958(1972, 1, 1); day < days1958(2030, 1, 1); ++day) {
    if (day_length(day) != 86401) continue;
    ++inserted;
    SCOPED_TRACE(day);
    for (const sattime_ccs_format& f : every_format()) {
      // The last attosecond of the inserted second is the one closest to spilling into the next
      // day.
      const Reading in{day, 86400, 999'999'999'999'999'999};
      const Bytes code = ccs_code(in, f);
      sattime_instant t{};
      ASSERT_EQ(decode(code, f, &t), SATTIME_OK);
      EXPECT_TRUE(t == (sattime_instant{instant_of(in).sec, truncated(in.asec, f.subsec_octets)}));
      // The inserted second must sit directly before the next day's midnight, with no gap or
      // overlap.
      EXPECT_EQ(t.sec + 1, instant_of({day + 1, 0, 0}).sec);
      Bytes back;
      ASSERT_EQ(encode(t, f, &back), SATTIME_OK);
      EXPECT_EQ(back, code);
      // The odd value {7, 7} marks the output, so a failed decode that wrote to it would be
      // noticed.
      sattime_instant x{7, 7};
      EXPECT_EQ(decode(ccs_code({day + 1, 86400, 0}, f), f, &x), SATTIME_EFIELD);
      EXPECT_TRUE(x == (sattime_instant{7, 7}));
    }
  }
  // Guards against a loop that checked nothing. An ERFA table that lists a further inserted second
  // before 2030 changes this count.
  EXPECT_EQ(inserted, 27);
}

TEST(Ccs, FieldErrorsWriteNothing) {
  const sattime_ccs_format md{0, 1}, doy{1, 1};
  // 2016-12-31 23:59:59.50 in each variation.
  const Bytes good_md = {0x20, 0x16, 0x12, 0x31, 0x23, 0x59, 0x59, 0x50};
  const Bytes good_doy = {0x20, 0x16, 0x03, 0x66, 0x23, 0x59, 0x59, 0x50};
  struct Case {
    const char* what;
    bool day_of_year;
    size_t at;
    uint8_t octet;
    int status;
  };
  // Each row spoils one field of a good code. A year before 1972 is a readable date outside the
  // range, so it gives SATTIME_ERANGE, while a digit or field that cannot exist gives
  // SATTIME_EFIELD.
  const Case cases[] = {
      {"year nibble A", false, 0, 0x2A, SATTIME_EFIELD},
      {"year 0000", false, 0, 0x00, SATTIME_EFIELD},  // with octet 1 also 0, below
      {"year 1971", false, 0, 0x19, SATTIME_ERANGE},
      {"month 00", false, 2, 0x00, SATTIME_EFIELD},
      {"month 13", false, 2, 0x13, SATTIME_EFIELD},
      {"month nibble F", false, 2, 0x1F, SATTIME_EFIELD},
      {"day 00", false, 3, 0x00, SATTIME_EFIELD},
      {"day 32", false, 3, 0x32, SATTIME_EFIELD},
      {"hour 24", false, 4, 0x24, SATTIME_EFIELD},
      {"minute 60", false, 5, 0x60, SATTIME_EFIELD},
      {"second 61", false, 6, 0x61, SATTIME_EFIELD},
      {"sub-second nibble A", false, 7, 0x5A, SATTIME_EFIELD},
      {"day of year top nibble 1", true, 2, 0x13, SATTIME_EFIELD},
      {"day of year 000", true, 3, 0x00, SATTIME_EFIELD},
      {"day of year 367", true, 3, 0x67, SATTIME_EFIELD},
      {"day of year nibble B", true, 3, 0x6B, SATTIME_EFIELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes code = c.day_of_year ? good_doy : good_md;
    code[c.at] = c.octet;
    // Three rows need a second octet changed. Without it they would read as years 0016 and 1916
    // and as day 300, which is valid.
    if (c.at == 0 && c.octet == 0x00) code[1] = 0x00;
    if (c.at == 0 && c.octet == 0x19) code[1] = 0x71;
    if (c.day_of_year && c.at == 3 && c.octet == 0x00) code[2] = 0x00;
    sattime_instant x{7, 7};
    EXPECT_EQ(decode(code, c.day_of_year ? doy : md, &x), c.status);
    EXPECT_TRUE(x == (sattime_instant{7, 7}));
  }
  struct Date {
    const char* what;
    Bytes code;
    int status;
  };
  // Here each field is plausible alone and only the combination decides: the length of the month
  // in that year, and second 60 only at 23:59 on a day that really has an inserted second.
  const Date dates[] = {
      {"2015-02-29", {0x20, 0x15, 0x02, 0x29, 0, 0, 0, 0}, SATTIME_EFIELD},
      {"2016-02-29", {0x20, 0x16, 0x02, 0x29, 0, 0, 0, 0}, SATTIME_OK},
      {"2015-04-31", {0x20, 0x15, 0x04, 0x31, 0, 0, 0, 0}, SATTIME_EFIELD},
      {"2016-12-30 23:59:60", {0x20, 0x16, 0x12, 0x30, 0x23, 0x59, 0x60, 0}, SATTIME_EFIELD},
      {"2016-12-31 23:58:60", {0x20, 0x16, 0x12, 0x31, 0x23, 0x58, 0x60, 0}, SATTIME_EFIELD},
      {"1972-01-01", {0x19, 0x72, 0x01, 0x01, 0, 0, 0, 0}, SATTIME_OK},
      {"1971-12-31 23:59:59", {0x19, 0x71, 0x12, 0x31, 0x23, 0x59, 0x59, 0}, SATTIME_ERANGE},
      {"9999-12-31 23:59:59.99", {0x99, 0x99, 0x12, 0x31, 0x23, 0x59, 0x59, 0x99}, SATTIME_OK},
  };
  for (const Date& d : dates) {
    SCOPED_TRACE(d.what);
    sattime_instant x{7, 7};
    EXPECT_EQ(decode(d.code, md, &x), d.status);
    if (d.status != SATTIME_OK) {
      EXPECT_TRUE(x == (sattime_instant{7, 7}));
    }
  }
  // 2015 is a common year, so day 366 must be refused although the good code above uses it for
  // 2016.
  const Bytes doy365 = {0x20, 0x15, 0x03, 0x65, 0, 0, 0, 0},
              doy366 = {0x20, 0x15, 0x03, 0x66, 0, 0, 0, 0};
  sattime_instant x{};
  EXPECT_EQ(decode(doy365, doy, &x), SATTIME_OK);
  EXPECT_EQ(decode(doy366, doy, &x), SATTIME_EFIELD);
}

TEST(Ccs, ArgumentsSizesAndRanges) {
  const sattime_ccs_format f{0, 2};
  const Bytes code = {0x20, 0x16, 0x12, 0x31, 0x23, 0x59, 0x60, 0x50, 0x00};
  sattime_instant x{7, 7};
  EXPECT_EQ(sattime_ccs_decode(code.data(), 8, &f, &x), SATTIME_ESIZE);
  EXPECT_EQ(sattime_ccs_decode(nullptr, 9, &f, &x), SATTIME_ESIZE);
  EXPECT_EQ(sattime_ccs_decode(code.data(), 9, &f, nullptr), SATTIME_ESIZE);
  EXPECT_EQ(sattime_ccs_decode(code.data(), 9, nullptr, &x), SATTIME_EARG);
  // The variation must be 0 or 1 and the sub-second length 0 to 6; each of these formats breaks
  // one limit by one.
  for (const sattime_ccs_format& bad : {sattime_ccs_format{2, 0}, sattime_ccs_format{-1, 0},
                                        sattime_ccs_format{0, 7}, sattime_ccs_format{0, -1}}) {
    EXPECT_EQ(sattime_ccs_decode(code.data(), 20, &bad, &x), SATTIME_EARG);
    // Twenty octets exceed the 14 that even seven sub-second octets would take, so the format is
    // the only reason for refusal.
    uint8_t out[20] = {};
    EXPECT_EQ(sattime_ccs_encode({1861920036, 0}, &bad, out, sizeof out), SATTIME_EARG);
  }
  EXPECT_TRUE(x == (sattime_instant{7, 7}));

  Bytes out(9, 0xA5);
  const Bytes untouched = out;
  struct Case {
    const char* what;
    sattime_instant t;
    size_t size;
    int status;
  };
  // Adding 37, the TAI-UTC after the last inserted second, makes the "after 9999" row the first
  // second of year 10000. An asec of kAtto is refused, not carried into the next second.
  const Case cases[] = {
      {"short buffer", {1861920036, 0}, 8, SATTIME_ESIZE},
      {"negative asec", {1861920036, -1}, 9, SATTIME_EARG},
      {"asec of a whole second", {1861920036, kAtto}, 9, SATTIME_EARG},
      {"before 1972", {days1958(1971, 12, 31) * 86400, 0}, 9, SATTIME_ERANGE},
      {"after 9999", {days1958(10000, 1, 1) * 86400 + 37, 0}, 9, SATTIME_ERANGE},
      {"far past", {INT64_MAX, 0}, 9, SATTIME_ERANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sattime_ccs_encode(c.t, &f, out.data(), c.size), c.status);
    EXPECT_EQ(out, untouched);
  }
  EXPECT_EQ(sattime_ccs_encode({1861920036, 0}, &f, nullptr, 9), SATTIME_ESIZE);
  EXPECT_EQ(sattime_ccs_encode({1861920036, 0}, nullptr, out.data(), 9), SATTIME_EARG);
}

TEST(Ccs, BulkMatchesTheScalarFormsAndFailsWhole) {
  std::mt19937_64 rng(5);
  // The longest code is 13 octets, so a stride of 16 leaves a gap of at least 3 after each record
  // but the last.
  constexpr size_t n = 200, stride = 16;
  for (const sattime_ccs_format& f : every_format()) {
    SCOPED_TRACE(label(f));
    const size_t len = static_cast<size_t>(7 + f.subsec_octets);
    std::vector<sattime_instant> t(n);
    for (size_t i = 0; i < n; ++i) {
      const int64_t day = days1958(1972, 1, 1) + static_cast<int64_t>(rng() % 30000);
      // The sub-seconds are truncated beforehand so that decoding must return exactly t[i].
      // Seconds stop at 86399, which leaves inserted seconds to the tests above.
      t[i] = instant_of({day, static_cast<int64_t>(rng() % 86400),
                         truncated(static_cast<int64_t>(rng() % kAtto), f.subsec_octets)});
    }
    // The block ends with the last code and has no trailing gap, so the bulk forms may not count
    // on n * stride octets.
    Bytes block((n - 1) * stride + len, 0xEE);
    ASSERT_EQ(sattime_ccs_encode_n(n, t.data(), &f, block.data(), stride), SATTIME_OK);
    std::vector<sattime_instant> back(n);
    ASSERT_EQ(sattime_ccs_decode_n(n, block.data(), stride, &f, back.data()), SATTIME_OK);
    for (size_t i = 0; i < n; ++i) {
      Bytes one;
      ASSERT_EQ(encode(t[i], f, &one), SATTIME_OK);
      ASSERT_EQ(Bytes(block.begin() + static_cast<ptrdiff_t>(i * stride),
                      block.begin() + static_cast<ptrdiff_t>(i * stride + len)),
                one);
      ASSERT_TRUE(back[i] == t[i]) << i;
      if (i + 1 < n) {
        ASSERT_EQ(block[i * stride + len], 0xEE);  // gaps left alone
      }
    }
    // One bad record, the last: nothing is written either way.
    Bytes bad = block;
    bad[(n - 1) * stride + 2] = 0x13;  // month 13 or a day of year's top nibble
    std::vector<sattime_instant> none(n, sattime_instant{7, 7});
    EXPECT_EQ(sattime_ccs_decode_n(n, bad.data(), stride, &f, none.data()), SATTIME_EFIELD);
    for (const sattime_instant& x : none) ASSERT_TRUE(x == (sattime_instant{7, 7}));
    std::vector<sattime_instant> early = t;
    // Second 0 is in 1958, before the code's range. With 199 good records ahead of it, fresh stays
    // unchanged only if nothing is left written when a later record fails.
    early[n - 1] = {0, 0};
    Bytes fresh(block.size(), 0xEE);
    EXPECT_EQ(sattime_ccs_encode_n(n, early.data(), &f, fresh.data(), stride), SATTIME_ERANGE);
    EXPECT_EQ(fresh, Bytes(block.size(), 0xEE));
    early[n - 1] = {t[0].sec, -1};
    EXPECT_EQ(sattime_ccs_encode_n(n, early.data(), &f, fresh.data(), stride), SATTIME_EARG);
    // A stride shorter than one code would make the records overlap, so both directions refuse it.
    EXPECT_EQ(sattime_ccs_decode_n(n, block.data(), len - 1, &f, back.data()), SATTIME_ESIZE);
    EXPECT_EQ(sattime_ccs_encode_n(n, t.data(), &f, fresh.data(), len - 1), SATTIME_ESIZE);
    EXPECT_EQ(fresh, Bytes(block.size(), 0xEE));
  }
  // A count of 0 succeeds before any other argument matters, even with a null format and a stride
  // of 0.
  EXPECT_EQ(sattime_ccs_decode_n(0, nullptr, 0, nullptr, nullptr), SATTIME_OK);
  EXPECT_EQ(sattime_ccs_encode_n(0, nullptr, nullptr, nullptr, 0), SATTIME_OK);
}

}  // namespace
