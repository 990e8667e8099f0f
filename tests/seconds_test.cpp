// The nearest double of whole seconds plus attoseconds, against glibc's
// strtod reading the exact decimal (correctly rounded, ties to even): random
// values of every magnitude and sign, exact midpoints between two doubles and
// the attoseconds either side of them.
#include "seconds.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using sattime::detail::kAttoPer2Pow18;
using sattime::detail::kAttoPerSecond;
using sattime::detail::nearest_double;
using sattime::detail::nearest_double_units;

// strtod of whole + asec / 10^18 written out in full.
double oracle(__int128 whole, int64_t asec) {
  const __int128 n = whole * kAttoPerSecond + asec;
  const unsigned __int128 a = n < 0 ? -static_cast<unsigned __int128>(n) : n;
  char text[64];
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%018" PRIu64, n < 0 ? "-" : "",
                static_cast<uint64_t>(a / kAttoPerSecond),
                static_cast<uint64_t>(a % kAttoPerSecond));
  return std::strtod(text, nullptr);
}

void expect_nearest(__int128 whole, int64_t asec) {
  const double got = nearest_double(whole, asec);
  const double want = oracle(whole, asec);
  ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
      << static_cast<int64_t>(whole) << " + " << asec << " as: " << got << " vs " << want;
}

TEST(NearestDouble, Table) {
  struct Case {
    const char* what;
    int64_t whole, asec;
    double want;
  };
  const Case kCases[] = {
      {"zero", 0, 0, 0.0},
      {"half", 0, kAttoPerSecond / 2, 0.5},
      {"minus a half", -1, kAttoPerSecond / 2, -0.5},
      {"whole", 1800000000, 0, 1800000000.0},
      // CUC 4.3 code 6B49D200016042: 90178 / 2^24 s rounded up to attoseconds lies
      // just above the midpoint between two doubles, and takes the upper one.
      {"above a midpoint", 1800000000, 5375027656555176, 1800000000.0053751},
      {"2^53 - 1 and a half rounds to even", (int64_t{1} << 53) - 1, kAttoPerSecond / 2,
       9007199254740992.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nearest_double(c.whole, c.asec), c.want);
    expect_nearest(c.whole, c.asec);
  }
}

TEST(NearestDouble, RandomValuesOfEveryMagnitude) {
  std::mt19937_64 rng(1993);
  for (int i = 0; i < 200000; ++i) {
    const int bits = static_cast<int>(rng() % 64);
    auto whole = static_cast<int64_t>((rng() >> 1) >> (63 - bits));
    if (rng() & 1) whole = -whole;
    const auto asec = static_cast<int64_t>(rng() % kAttoPerSecond);
    expect_nearest(whole, asec);
  }
}

// For w >= 2^35 the doubles lie 2^-17 s or more apart, so their midpoints are
// whole attoseconds: each midpoint, and one attosecond either side.
TEST(NearestDouble, MidpointsAndTheirNeighbours) {
  std::mt19937_64 rng(58);
  for (int i = 0; i < 50000; ++i) {
    const int bits = 36 + static_cast<int>(rng() % 17);  // w in [2^35, 2^52)
    const auto w = static_cast<int64_t>((rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
    const int k = 52 - (bits - 1);  // ulp 2^-k, midpoints at odd multiples of 2^-(k+1)
    const int64_t unit = kAttoPerSecond >> (k + 1);
    const int64_t odd = static_cast<int64_t>(rng() % (uint64_t{1} << k)) * 2 + 1;
    const int64_t mid = odd * unit;
    for (const int64_t a : {mid - 1, mid, mid + 1}) {
      if (a < 0 || a >= kAttoPerSecond) continue;
      expect_nearest(w, a);
      expect_nearest(-w - 1, kAttoPerSecond - a);
    }
  }
}

TEST(NearestDouble, InstantsFromAnEpoch) {
  EXPECT_EQ(nearest_double(sattime_instant{1104537627, 0}, 1104537627), 0.0);
  EXPECT_EQ(nearest_double(sattime_instant{0, kAttoPerSecond / 4}, 1), -0.75);
  EXPECT_TRUE(std::isnan(nearest_double(sattime_instant{0, -1}, 0)));
  EXPECT_TRUE(std::isnan(nearest_double(sattime_instant{0, kAttoPerSecond}, 0)));
  EXPECT_EQ(nearest_double(sattime_instant{INT64_MIN, 0}, INT64_MAX), -18446744073709551615.0);
}

// Whole seconds and units of 2^-18 s below 2^19 (two binary fractions
// summed, so up to one second carries): every magnitude and sign, around
// 2^53 where the sum in doubles stops being exact, and the ties there.
TEST(NearestDouble, BinaryUnitsOfEveryMagnitude) {
  std::mt19937_64 rng(18);
  const auto expect_units = [](int64_t whole, int64_t units) {
    const int64_t carry = units >> 18;
    const __int128 w = __int128{whole} + carry;
    const auto asec = (units - (carry << 18)) * static_cast<int64_t>(kAttoPer2Pow18);
    const double got = nearest_double_units(whole, units);
    const double want = oracle(w, asec);
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << whole << " + " << units << " / 2^18";
  };
  for (int i = 0; i < 100000; ++i) {
    const int bits = static_cast<int>(rng() % 64);
    auto whole = static_cast<int64_t>((rng() >> 1) >> (63 - bits));
    if (rng() & 1) whole = -whole;
    expect_units(whole, static_cast<int64_t>(rng() % (1 << 19)));
  }
  constexpr int64_t kExact = int64_t{1} << 53;
  for (const int64_t whole :
       {kExact - 2, kExact - 1, kExact, -kExact + 1, -kExact, -kExact - 1, INT64_MAX, INT64_MIN}) {
    for (const int64_t units : {0, 1, (1 << 17) - 1, 1 << 17, (1 << 17) + 1, (1 << 18) - 1, 1 << 18,
                                (1 << 18) + (1 << 17), (1 << 19) - 1}) {
      expect_units(whole, units);
    }
  }
}

}  // namespace
