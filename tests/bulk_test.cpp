// The calendar bulk forms against a loop of their scalar twins, bit for bit,
// on arrays that mix the values their lane paths take with every kind they
// hand to the scalar path (fill value, NaN, infinities, huge times), at
// several lengths and start offsets so that every block boundary is crossed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "sattime.h"
#include "scan_times.hpp"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDay = 86400.0;

// Values next to whole days and seconds, either side of zero, where the
// truncation of negative times and the day borrow meet.
std::vector<double> edge_times() {
  std::vector<double> v = {0.0,           -0.0,
                           1e-300,        -1e-300,
                           1e-20,         -1e-20,
                           0.5,           -0.5,
                           0.999,         -0.999,
                           1.0,           -1.0,
                           -1.25,         kDay,
                           -kDay,         kDay - 0.5,
                           -kDay + 0.5,   kDay + 0.5,
                           -kDay - 0.5,   951782400.0,
                           -2208988800.0, 4102444800.0 - 1e-6};
  for (const double day : {1.0, 2.0, 365.0, 10957.0, 11016.0, 24837.0, -3653.0, -4383.0, -719162.0,
                           4000000.0, -4000000.0}) {
    for (const double off : {-1.0, -0.5, -1e-6, 0.0, 1e-6, 0.5, 1.0, 86399.0, 86399.999}) {
      v.push_back(day * kDay + off);
      v.push_back(-(day * kDay + off));
    }
  }
  // Either side of the lane range, 2^39 seconds.
  for (const double limit : {0x1p39, -0x1p39}) {
    v.push_back(limit);
    v.push_back(std::nextafter(limit, 0.0));
  }
  return v;
}

// Values the scalar path must take: fill value, NaN, infinities, times whose
// year leaves 16 bits, and beyond the breakdown's range.
const double kOdd[] = {TIME_UNDEFINED, std::nan(""), kInf,  -kInf,  1.1e12, -1.1e12,
                       1e15,           -1e15,        1e300, -1e300, 0x1p40, -0x1p40};

// n values: random times from 1900 to 2100 with millisecond and finer
// fractions, the edge values, and with probability odd_rate one of kOdd.
std::vector<double> make_times(size_t n, double odd_rate, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> span(-2208988800.0, 4102444800.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const std::vector<double> edges = edge_times();
  std::vector<double> t(n);
  for (size_t i = 0; i < n; ++i) {
    const double u = unit(rng);
    if (u < odd_rate) {
      t[i] = kOdd[rng() % std::size(kOdd)];
    } else if (u < odd_rate + 0.2) {
      t[i] = edges[rng() % edges.size()];
    } else if (u < odd_rate + 0.4) {
      t[i] = span(rng);
    } else {
      t[i] = std::floor(span(rng)) + static_cast<double>(rng() % 1000) / 1000.0;
    }
  }
  return t;
}

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// unix2yds_n over t[0, n) against a loop of unix2yds, bit for bit, writing
// nothing past the n-th output.
void expect_yds_n_matches_loop(const double* t, size_t n) {
  std::vector<int16_t> year(n + 1, 7), day(n + 1, 7);
  std::vector<double> secs(n + 1, 7.0);
  unix2yds_n(n, t, year.data(), day.data(), secs.data());
  for (size_t i = 0; i < n; ++i) {
    int16_t y = 0, d = 0;
    double s = 0;
    unix2yds(t[i], &y, &d, &s);
    ASSERT_EQ(y, year[i]) << "t = " << t[i];
    ASSERT_EQ(d, day[i]) << "t = " << t[i];
    ASSERT_EQ(bits(s), bits(secs[i])) << "t = " << t[i];
  }
  EXPECT_EQ(7, year[n]);
  EXPECT_EQ(7, day[n]);
  EXPECT_EQ(7.0, secs[n]);
}

struct Shape {
  const char* what;
  size_t n;
  size_t offset;  // start this many values into the array
  double odd_rate;
};
constexpr Shape kShapes[] = {
    {"no values", 0, 0, 0.0},
    {"one value", 1, 0, 0.0},
    {"one short of a block", 15, 0, 0.0},
    {"one block", 16, 0, 0.0},
    {"one past a block", 17, 0, 0.0},
    {"many blocks, no odd values", 4099, 0, 0.0},
    {"many blocks, unaligned start", 4099, 3, 0.0},
    {"many blocks, some odd values", 4099, 1, 0.01},
    {"many blocks, mostly odd values", 1000, 0, 0.5},
};

TEST(UnixToYdsBulk, MatchesScalarLoop) {
  for (const Shape& c : kShapes) {
    SCOPED_TRACE(c.what);
    const std::vector<double> all = make_times(c.n + c.offset, c.odd_rate, 42 + c.n);
    const double* t = all.data() + c.offset;
    expect_yds_n_matches_loop(t, c.n);
  }
}

// The edges of every day from 1946 to 2040: five values a day, so that each
// of them comes at every lane position in turn.
TEST(UnixToYdsBulk, EveryDayEdge) {
  std::vector<double> t;
  for (double day = -4383.0 * 2; day < 25567.0; day += 1.0) {
    for (const double off : {0.0, 0.001, 43200.5, 86399.999, -0.001}) t.push_back(day * kDay + off);
  }
  expect_yds_n_matches_loop(t.data(), t.size());
}

// Sorted scans, where blocks inside the day of the block before take that
// day's year and day: at every start offset within a block, and a scan over
// the last midnights below 2^39 s, the edge of the lane range.
TEST(UnixToYdsBulk, FollowsSortedScans) {
  std::vector<double> scans = sattime::test::scan_times();
  const double top = std::floor(0x1p39 / kDay) * kDay;
  for (int k = -300000; k <= 300000; k += 7) scans.push_back(top + k * 0.5);
  for (size_t offset = 0; offset < 16; ++offset) {
    SCOPED_TRACE(offset);
    expect_yds_n_matches_loop(scans.data() + offset, scans.size() - offset);
  }
}

TEST(YdsToUnixBulk, MatchesScalarLoop) {
  for (const Shape& c : kShapes) {
    SCOPED_TRACE(c.what);
    std::mt19937_64 rng(7 + c.n);
    std::uniform_int_distribution<int> years(INT16_MIN, INT16_MAX), days(-400, 800);
    std::uniform_real_distribution<double> sod(-1e6, 1e6);
    const size_t m = c.n + c.offset;
    std::vector<int16_t> y(m), d(m);
    std::vector<double> s(m);
    for (size_t i = 0; i < m; ++i) {
      const bool odd = rng() % 1000 < static_cast<uint64_t>(c.odd_rate * 1000);
      y[i] = static_cast<int16_t>(odd ? years(rng) : 1900 + static_cast<int>(rng() % 200));
      d[i] = static_cast<int16_t>(odd ? days(rng) : 1 + static_cast<int>(rng() % 366));
      s[i] = odd ? (rng() % 2 ? kOdd[rng() % std::size(kOdd)] : sod(rng))
                 : static_cast<double>(rng() % 86400000) / 1000.0;
    }
    std::vector<double> out(c.n + 1, 7.0);
    yds2unix_n(c.n, y.data() + c.offset, d.data() + c.offset, s.data() + c.offset, out.data());
    for (size_t i = 0; i < c.n; ++i) {
      const size_t k = i + c.offset;
      ASSERT_EQ(bits(yds2unix(y[k], d[k], s[k])), bits(out[i]))
          << y[k] << " " << d[k] << " " << s[k];
    }
    EXPECT_EQ(7.0, out[c.n]);
  }
}

}  // namespace
