/*
 * Checks the decoding of an 8-byte day, millisecond and microsecond time code into year, day of
 * year and seconds. Expected values come from outside the decoder: octets built by encode, dates
 * from glibc or jdate, and seconds summed from the two fields. The scalar call is tested first, on
 * field edges, on each 16-bit day count and on random instants. The bulk calls are then held to
 * the scalar result bit for bit, over buffers with several record strides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "sattime.h"

namespace {

using Code = std::array<uint8_t, 8>;

// Unix seconds of 1958-01-01 00:00:00 UTC, from glibc.
int64_t unix_at_1958() {
  // The zeroed tm leaves tm_mon at 0, which is January, and timegm reads the fields as UTC
  // whatever the local time zone. The result is negative: -4383 * 86400 = -378691200.
  std::tm tm{};
  tm.tm_year = 58;
  tm.tm_mday = 1;
  return timegm(&tm);
}

// The test's own encoder: days since 1958, ms of day and us of ms,
// big-endian, no preamble.
Code encode(uint32_t days, uint32_t ms, uint32_t us) {
  // Each cast keeps the low 8 bits of its shift, so day 15399 (0x3C27) gives 3C 27. Days or us
  // above 65535 would lose their high bits without notice.
  return {static_cast<uint8_t>(days >> 8), static_cast<uint8_t>(days),
          static_cast<uint8_t>(ms >> 24),  static_cast<uint8_t>(ms >> 16),
          static_cast<uint8_t>(ms >> 8),   static_cast<uint8_t>(ms),
          static_cast<uint8_t>(us >> 8),   static_cast<uint8_t>(us)};
}

struct Yds {
  int32_t year, day;
  double secs;
  int32_t status;
};
Yds decode(const Code& c) {
  // The start values differ from one another, and status 4 is not success, so an output the
  // decoder leaves unwritten shows up in the comparisons.
  Yds r{1, 2, 3.0, 4};
  r.status = ccsds_to_yds(c.data(), &r.year, &r.day, &r.secs);
  return r;
}

TEST(CcsdsToYds, FieldEdges) {
  struct Case {
    const char* what;
    Code code;
    int32_t year, day;
    double secs;
  };
  // The ms octets are expected back as a signed 32-bit number with the date unmoved: 80 00 00 00
  // is -2147483648 ms, hence -2147483.648 s. In the 1993 case 31 F0 is day 12784, 02 93 2E 00 is
  // 43200000 ms and 01 F4 is 500 us.
  const Case kCases[] = {
      {"all zero is the epoch", {0, 0, 0, 0, 0, 0, 0, 0}, 1958, 1, 0.0},
      {"TAI93 epoch noon and half a ms",
       {0x31, 0xF0, 0x02, 0x93, 0x2E, 0x00, 0x01, 0xF4},
       1993,
       1,
       43200.0005},
      {"largest day count", {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 2137, 157, 0.0},
      {"sign bit of the ms field", {0, 0, 0x80, 0, 0, 0, 0, 0}, 1958, 1, -2147483.648},
      {"all ms bits set is -1 ms", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 1958, 1, -0.001},
      {"largest positive ms", {0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0}, 1958, 1, 2147483.647},
      {"86400000 ms (leap second) stays on its day",
       {0, 0, 0x05, 0x26, 0x5C, 0x00, 0, 0},
       1958,
       1,
       86400.0},
      {"last ms of a leap second",
       {0, 0, 0x05, 0x26, 0x5F, 0xE7, 0x03, 0xE7},
       1958,
       1,
       86400999 / 1000.0 + 999 / 1000000.0},
      {"us past the ms are not checked", {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 1958, 1, 0.065535},
      {"leap day 2000", encode(15399, 0, 0), 2000, 60, 0.0},
      {"2100 is common", encode(52229, 0, 0), 2100, 365, 0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Yds r = decode(c.code);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.year, r.year);
    EXPECT_EQ(c.day, r.day);
    // EXPECT_EQ on doubles is exact, so an expected sum has to be formed with the same divisions
    // and addition as the decoder's, as in 86400999 / 1000.0 + 999 / 1000000.0.
    EXPECT_EQ(c.secs, r.secs);
  }
}

// Random instants 1958..2137 split into the fields by the test (and now and
// then moved into the leap second at the end of their day): glibc names the
// day, the seconds are the two fields' sum, and yds2unix of the result is
// the instant to within the doubles' resolution.
// The year and day of every 16-bit day count are jdate's for the day's
// Julian day number (1958-01-01 is 2436205).
TEST(CcsdsToYds, EveryDayCountIsJdateOfItsJulianDay) {
  for (uint32_t n = 0; n <= 65535; ++n) {
    int32_t want_year = 0, want_day = 0;
    jdate(static_cast<int32_t>(n) + 2436205, &want_year, &want_day);
    const Yds got = decode(encode(n, 0, 0));
    ASSERT_EQ(want_year, got.year) << "day count " << n;
    ASSERT_EQ(want_day, got.day) << "day count " << n;
  }
}

TEST(CcsdsToYds, DecodesRandomInstants) {
  constexpr int64_t kUsPerDay = int64_t{86400} * 1000000;
  std::mt19937_64 rng(1958);
  // The bounds are inclusive, so the last instant drawn is the final microsecond of day 65535, the
  // largest count two octets hold.
  std::uniform_int_distribution<int64_t> instant_us(0, 65536 * kUsPerDay - 1);
  std::uniform_int_distribution<int> coin(0, 99);
  const int64_t epoch = unix_at_1958();
  for (int i = 0; i < 200000; ++i) {
    const int64_t t = instant_us(rng);
    // For example t = 86400001234 us splits into day 1, ms 1 and us 234.
    const auto n = static_cast<uint32_t>(t / kUsPerDay);
    auto m = static_cast<uint32_t>(t % kUsPerDay / 1000);
    const auto u = static_cast<uint32_t>(t % 1000);
    const bool leap = coin(rng) == 0;
    // This gives 86400000 to 86400999, the milliseconds of a second after 23:59:59, while the day
    // stays as drawn.
    if (leap) m = 86400000 + m % 1000;
    SCOPED_TRACE(testing::Message() << "day " << n << " ms " << m << " us " << u);
    const time_t midnight = static_cast<time_t>(epoch + int64_t{n} * 86400);
    std::tm tm{};
    gmtime_r(&midnight, &tm);
    const Yds r = decode(encode(n, m, u));
    ASSERT_EQ(0, r.status);
    ASSERT_EQ(tm.tm_year + 1900, r.year);
    ASSERT_EQ(tm.tm_yday + 1, r.day);
    ASSERT_EQ(m / 1000.0 + u / 1000000.0, r.secs);
    // t still names the instant drawn before m was moved, so it no longer matches the code and
    // can't serve as the expected Unix time.
    if (leap) continue;
    const double unix = static_cast<double>(epoch) + static_cast<double>(t) / 1e6;
    ASSERT_NEAR(unix, yds2unix(static_cast<int16_t>(r.year), static_cast<int16_t>(r.day), r.secs),
                2e-6);  // a us is about one ulp in 2137
  }
}

// A packet buffer of n records `stride` bytes apart, random filler between
// them; every day count appears, the ms field takes any 32 bits.
std::vector<uint8_t> packets(size_t n, size_t stride, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<uint32_t> byte(0, 255), any(0, UINT32_MAX), us(0, 65535);
  std::vector<uint8_t> buf(n * stride + 8);
  for (uint8_t& b : buf) b = static_cast<uint8_t>(byte(rng));
  for (size_t i = 0; i < n; ++i) {
    const uint32_t ms = i % 3 == 0 ? static_cast<uint32_t>(TIME_UNDEFINED) : any(rng);
    // With n = 65636 the index passes through each of the 65536 day counts and then repeats the
    // first 100.
    const Code c = encode(static_cast<uint32_t>(i % 65536), ms, us(rng));
    std::copy(c.begin(), c.end(), buf.begin() + static_cast<std::ptrdiff_t>(i * stride));
  }
  return buf;
}

TEST(CcsdsToYdsN, EqualsTheScalarCall) {
  // Stride 8 packs the records without gaps, 13 puts them at odd addresses too, and 64 leaves wide
  // filler between them.
  for (const size_t stride : {size_t{8}, size_t{13}, size_t{64}}) {
    SCOPED_TRACE(testing::Message() << "stride " << stride);
    const size_t n = 65536 + 100;
    const std::vector<uint8_t> buf = packets(n, stride, stride);
    std::vector<int32_t> year(n), day(n);
    std::vector<double> secs(n);
    ccsds_to_yds_n(n, buf.data(), stride, year.data(), day.data(), secs.data());
    for (size_t i = 0; i < n; ++i) {
      Code c;
      std::copy_n(buf.begin() + static_cast<std::ptrdiff_t>(i * stride), 8, c.begin());
      const Yds want = decode(c);
      SCOPED_TRACE(testing::Message() << "record " << i);
      ASSERT_EQ(want.year, year[i]);
      ASSERT_EQ(want.day, day[i]);
      // Comparing bits tells 0.0 from -0.0 and lets equal NaNs match, neither of which == on
      // doubles does.
      ASSERT_EQ(std::bit_cast<uint64_t>(want.secs), std::bit_cast<uint64_t>(secs[i]));
    }
  }
}

TEST(CcsdsToUnixN, EqualsYds2unixOfTheScalarCall) {
  for (const size_t stride : {size_t{8}, size_t{11}, size_t{32}}) {
    SCOPED_TRACE(testing::Message() << "stride " << stride);
    const size_t n = 65536 + 100;
    const std::vector<uint8_t> buf = packets(n, stride, stride + 1000);
    std::vector<double> out(n);
    ccsds_to_unix_n(n, buf.data(), stride, out.data());
    for (size_t i = 0; i < n; ++i) {
      Code c;
      std::copy_n(buf.begin() + static_cast<std::ptrdiff_t>(i * stride), 8, c.begin());
      const Yds r = decode(c);
      // The casts to int16_t lose nothing here, as the years end at 2137 and the days at 366.
      const double want =
          yds2unix(static_cast<int16_t>(r.year), static_cast<int16_t>(r.day), r.secs);
      SCOPED_TRACE(testing::Message() << "record " << i);
      ASSERT_EQ(std::bit_cast<uint64_t>(want), std::bit_cast<uint64_t>(out[i]));
    }
  }
}

TEST(CcsdsBulk, ZeroRecordsWriteNothing) {
  const Code c = encode(1, 2, 3);
  int32_t year = 7, day = 8;
  double secs = 9.0, unix = 10.0;
  ccsds_to_yds_n(0, c.data(), 8, &year, &day, &secs);
  ccsds_to_unix_n(0, c.data(), 8, &unix);
  EXPECT_EQ(7, year);
  EXPECT_EQ(8, day);
  EXPECT_EQ(9.0, secs);
  EXPECT_EQ(10.0, unix);
}

}  // namespace
