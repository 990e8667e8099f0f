// The TAI93 and TAI58 scales on the bundled leap-second table, against ERFA
// and tzdata; the bulk variants against the scalar ones. Every check that
// loads the table runs in a child process of its own.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "tzdata_leaps.hpp"

using sattime::test::ChildResult;
using sattime::test::expect_passes_in_child;
using sattime::test::kZones;
using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;

namespace {

// 8401 days of 86400 s after 1970-01-01. TAI93 is zero at this Unix second, so with no leap second
// counted yet the two scales differ by exactly this number.
constexpr double kUnix1993 = 725846400.0;
// Seconds from 1958-01-01 to 1970-01-01.
constexpr double kUnixMinus1958 = 4383.0 * 86400.0;

// Unix seconds of the midnight after each leap second inserted after 1992,
// from tzdata.
std::vector<double> tzdata_leaps_after_1992() {
  std::vector<double> leaps;
  for (const sattime::test::TzdataStep& s : sattime::test::tzdata_leap_steps()) {
    const auto unix_secs = static_cast<double>(s.unix_secs);
    // The strict comparison drops a step that starts at the epoch itself or earlier, since TAI93
    // counts only later ones. The order of the list is kept, and AroundEveryLeapSecond relies on
    // it when it uses the index as a leap count.
    if (unix_secs > kUnix1993 && s.inserted) leaps.push_back(unix_secs);
  }
  return leaps;
}

// The bundled data tree as QXVARROOT, set here, never inherited.
class BundledTable : public ::testing::Test {
 protected:
  // Being a fixture member, it is set before the test body starts, so the child processes inherit
  // it, and it is undone when the fixture is destroyed.
  ScopedEnv root_{"QXVARROOT", SATTIME_DATA_DIR};
};

TEST_F(BundledTable, EdgeCases) {
  expect_passes_in_child([] {
    struct Case {
      const char* what;
      double (*convert)(double);
      double in, want;
    };
    // Worked example: 741484800 - 725846400 = 15638400, plus the one second inserted on
    // 1993-06-30, gives 15638401. The value 15638400 is the inserted second itself. For
    // 2017-01-01, 757382400 + 10 leap seconds + 1104537627 gives TAI58 1861920037.
    const Case cases[] = {
        {"TAI93 epoch from Unix", unix_to_tai93, 725846400.0, 0.0},
        {"TAI93 epoch to Unix", tai93_to_unix, 0.0, 725846400.0},
        {"1993-07-01 00:00:00 to TAI93", unix_to_tai93, 741484800.0, 15638401.0},
        {"and back", tai93_to_unix, 15638401.0, 741484800.0},
        {"the inserted second maps to 23:59:59", tai93_to_unix, 15638400.0, 741484799.0},
        {"as does the second before it", tai93_to_unix, 15638399.0, 741484799.0},
        {"TAI58 of the TAI93 epoch", unix_to_tai58, 725846400.0, 1104537627.0},
        {"TAI58 of 2017-01-01", unix_to_tai58, 1483228800.0, 1861920037.0},
        {"and back", tai58_to_unix, 1861920037.0, 1483228800.0},
        {"before 1993: a plain offset", unix_to_tai93, 0.0, -725846400.0},
        {"the fill value is an ordinary number", unix_to_tai93, -32767.0, -32767.0 - 725846400.0},
        {"a fraction is kept", unix_to_tai93, 741484800.25, 15638401.25},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Exact equality is intended: the inputs and results are whole seconds or quarters, which a
      // double holds without rounding at this size.
      EXPECT_EQ(c.want, c.convert(c.in));
    }
  });
}

TEST_F(BundledTable, Yds2Tai93InEveryZone) {
  expect_passes_in_child([] {
    struct Case {
      const char* what;
      int16_t year, day;
      double secs, want;
    };
    // Second 86400 of day 181 is the inserted second, 15638400, one less than midnight of day 182.
    // In the last row day 366 starts with 9 leap seconds counted, and the seconds of day are added
    // to that, so the tenth is not yet included at 86400.5.
    const Case cases[] = {
        {"1993-07-01 midnight", 1993, 182, 0.0, 15638401.0},
        {"the inserted second of 1993-06-30", 1993, 181, 86400.0, 15638400.0},
        {"23:59:59 before it", 1993, 181, 86399.0, 15638399.0},
        {"the TAI93 epoch", 1993, 1, 0.0, 0.0},
        {"2017-01-01 midnight", 2017, 1, 0.0, 1483228800.0 - kUnix1993 + 10.0},
        {"seconds of day added after the count", 2016, 366, 86400.5,
         1483228800.0 - kUnix1993 + 9.5},
    };
    // The expected values are the same in each zone, so a result shifted by the local offset or by
    // daylight saving fails here.
    for (const char* zone : kZones) {
      ScopedTz tz(zone);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(zone) + ": " + c.what);
        EXPECT_EQ(c.want, yds2tai93(c.year, c.day, c.secs));
      }
    }
  });
}

TEST_F(BundledTable, AroundEveryLeapSecond) {
  const std::vector<double> leaps = tzdata_leaps_after_1992();
  // Guards the loop below, which would pass without checking anything on an empty list. A list
  // with a further inserted second also stops here.
  ASSERT_EQ(10u, leaps.size());
  expect_passes_in_child([&] {
    for (size_t k = 0; k < leaps.size(); ++k) {
      const double midnight = leaps[k];
      SCOPED_TRACE("leap second before Unix " + std::to_string(midnight));
      const double before = static_cast<double>(k);  // leap seconds already counted
      // The TAI93 value of 23:59:60. For k = 0: 741484799 - 725846400 + 0 + 1 = 15638400. Its
      // neighbours, 23:59:59 and 00:00:00, lie one second to each side.
      const double inserted = (midnight - 1.0 - kUnix1993) + before + 1.0;
      EXPECT_EQ(inserted - 1.0, unix_to_tai93(midnight - 1.0));  // 23:59:59
      EXPECT_EQ(inserted + 1.0, unix_to_tai93(midnight));        // 00:00:00
      EXPECT_EQ(midnight - 1.0, tai93_to_unix(inserted));        // 23:59:60 has no Unix second
      EXPECT_EQ(static_cast<int32_t>(k), leapseconds_since_1993(inserted - 1.0));
      // On the TAI93 scale the count rises at the inserted second itself. Unix time has no such
      // second, so there the count rises at midnight, as the two checks below show.
      EXPECT_EQ(static_cast<int32_t>(k + 1), leapseconds_since_1993(inserted));
      EXPECT_EQ(static_cast<int32_t>(k), leapseconds_since_1993_unix(midnight - 1.0));
      EXPECT_EQ(static_cast<int32_t>(k + 1), leapseconds_since_1993_unix(midnight));
      // The inserted second by its day of year: seconds 86400 of the day before.
      const std::time_t eve = static_cast<std::time_t>(midnight) - 86400;
      // For the step at 1993-07-01 this is June 30, whose zero-based tm_yday of 180 becomes day
      // 181.
      std::tm tm{};
      gmtime_r(&eve, &tm);
      EXPECT_EQ(inserted, yds2tai93(static_cast<int16_t>(tm.tm_year + 1900),
                                    static_cast<int16_t>(tm.tm_yday + 1), 86400.0));
    }
  });
}

// Every day from 1993 on: TAI58 minus UTC (in seconds since 1958) is ERFA's
// TAI-UTC, at midnight and at the day's last second.
TEST_F(BundledTable, Tai58MinusUtcMatchesErfaEveryDay) {
  expect_passes_in_child([] {
    for (double midnight = kUnix1993; midnight < 2082758400.0; midnight += 86400.0) {  // to 2036
      const std::time_t secs = static_cast<std::time_t>(midnight);
      std::tm tm{};
      gmtime_r(&secs, &tm);
      double erfa = 0.0;
      // eraDat returns a negative status on error and a positive one as a warning for years it
      // considers dubious, such as those far ahead, so only negative values fail.
      ASSERT_LE(0, eraDat(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0.0, &erfa));
      // A step takes effect at midnight, so the value ERFA gives for the start of the day must
      // still hold at 23:59:59.
      for (const double t : {midnight, midnight + 86399.0}) {
        const double utc58 = t + kUnixMinus1958;
        ASSERT_EQ(erfa, unix_to_tai58(t) - utc58) << "Unix " << t;
        // TAI-UTC was 27 s at the TAI93 epoch, so the shift left is the leap seconds since then:
        // 28 - 27 = 1 on 1993-07-01.
        ASSERT_EQ(erfa - 27.0, unix_to_tai93(t) - (t - kUnix1993)) << "Unix " << t;
      }
    }
  });
}

// Whole Unix seconds through TAI93 and TAI58 and back, every day 1972..2035.
TEST_F(BundledTable, WholeSecondsRoundTrip) {
  expect_passes_in_child([] {
    const double first = 2 * 365 * 86400.0;  // 1972-01-01
    const double end = 2082758400.0;         // 2036-01-01
    for (double day = first; day < end; day += 86400.0) {
      // The seconds next to midnight test both sides of a possible step. Starting from Unix time
      // never yields an inserted second, which is the one value that could not round-trip.
      for (const double sod : {0.0, 1.0, 43200.0, 86398.0, 86399.0}) {
        const double t = day + sod;
        ASSERT_EQ(t, tai93_to_unix(unix_to_tai93(t))) << "Unix " << t;
        ASSERT_EQ(t, tai58_to_unix(unix_to_tai58(t))) << "Unix " << t;
      }
    }
  });
}

TEST_F(BundledTable, BulkMatchesScalar) {
  expect_passes_in_child([] {
    std::mt19937_64 rng(1993);
    std::uniform_real_distribution<double> span(-1e9, 3e9);
    std::vector<double> in(4096);
    // Whole and half seconds are exact in binary. The range runs from before 1970 to well past
    // 2036.
    for (double& v : in) v = std::floor(span(rng)) + (rng() % 4 == 0 ? 0.0 : 0.5);
    in[0] = -32767.0;
    in[1] = 741484800.0;
    in[2] = 15638400.0;
    in[3] = std::nan("");
    in[4] = __builtin_inf();
    struct Case {
      const char* what;
      int (*bulk)(size_t, const double*, double*);
      double (*scalar)(double);
    };
    const Case cases[] = {
        {"unix_to_tai93_n", unix_to_tai93_n, unix_to_tai93},
        {"tai93_to_unix_n", tai93_to_unix_n, tai93_to_unix},
        {"unix_to_tai58_n", unix_to_tai58_n, unix_to_tai58},
        {"tai58_to_unix_n", tai58_to_unix_n, tai58_to_unix},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<double> out(in.size(), 0.0);
      // An empty array is valid even with null pointers and must still report success.
      EXPECT_EQ(SATTIME_OK, c.bulk(0, nullptr, nullptr));
      ASSERT_EQ(SATTIME_OK, c.bulk(in.size(), in.data(), out.data()));
      for (size_t i = 0; i < in.size(); ++i) {
        const double want = c.scalar(in[i]);
        // NaN is unequal to itself, so EXPECT_EQ would fail even where both variants agree.
        if (std::isnan(want)) {
          EXPECT_TRUE(std::isnan(out[i])) << "input " << in[i];
        } else {
          EXPECT_EQ(want, out[i]) << "input " << in[i];
        }
      }
    }
  });
}

// Without a table the bulk variants report and write nothing; the classic
// conversions stop with the loader's message.
TEST(NoTable, BulkReportsClassicStops) {
  struct Case {
    const char* what;
    const char* root;  // nullptr: QXVARROOT unset
    int status;
  };
  const Case cases[] = {
      {"QXVARROOT unset", nullptr, SATTIME_ENOROOT},
      {"no leap-second file", "/nonexistent/sattime-root", SATTIME_ENOFILE},
  };
  int (*const bulk[])(size_t, const double*, double*) = {unix_to_tai93_n, tai93_to_unix_n,
                                                         unix_to_tai58_n, tai58_to_unix_n};
  double (*const classic[])(double) = {unix_to_tai93, tai93_to_unix, unix_to_tai58, tai58_to_unix};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in the parent so that each child started below inherits it.
    ScopedEnv env("QXVARROOT", c.root);
    expect_passes_in_child([&] {
      // The four calls share one child, so the later ones must report the same status after an
      // earlier load has failed.
      for (auto* f : bulk) {
        const double in[2] = {741484800.0, 0.0};
        // Marker values that show whether a failing call touched the output.
        double out[2] = {-1.0, -1.0};
        EXPECT_EQ(c.status, f(2, in, out));
        EXPECT_EQ(-1.0, out[0]);
        EXPECT_EQ(-1.0, out[1]);
      }
    });
    const std::string want =
        c.root == nullptr
            ? "-E- QXVARROOT environment variable is not defined.\n"
            : std::string(" - leap second file (") + c.root + "/common/tai-utc.dat) not found.\n";
    std::vector<std::function<void()>> calls;
    // The pointer is captured by value because the calls run after this loop has ended.
    for (auto* f : classic) calls.push_back([f] { f(0.0); });
    calls.push_back([] { yds2tai93(2000, 1, 0.0); });
    for (const auto& call : calls) {
      // Each call ends its process, so each needs a child of its own.
      const ChildResult r = run_in_child(call);
      EXPECT_EQ(1, r.exit_status);
      EXPECT_EQ("", r.err);
      // Keeps the subtraction below from wrapping around when the output is shorter than the
      // message.
      ASSERT_GE(r.out.size(), want.size());
      // Only the end is compared, as other text may come before it; the start is checked
      // separately for the error prefix.
      EXPECT_EQ(want, r.out.substr(r.out.size() - want.size())) << r.out;
      EXPECT_EQ("-E- ", r.out.substr(0, 4));
    }
  }
}

}  // namespace
