// The fixed-layout record writers on every target this machine runs, against
// the scalar writers one value at a time (the _r forms and sattime_format,
// zeros after the text up to the width): random times over years 1000..9999
// and around 1970, negative times, milliseconds next to a rounding or a
// carry, the ends of the four-digit years, sorted runs across midnight,
// every June and December end 1972-2030 with their second 60, the fill
// value, NaN, infinities and instants out of range, at the exact width and
// wider ones. Every byte of every record is compared, and the bytes after the
// block must stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lane_targets.hpp"
#include "sattime.h"
#include "text_lanes.hpp"
#include "tzdata_leaps.hpp"

namespace {

using sattime::detail::LaneTarget;

// Unix seconds of the first seconds of years 1000 and 10000 (timegm).
int64_t year_start(int year) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mday = 1;
  return static_cast<int64_t>(timegm(&tm));
}

// Times of every kind the writers meet, in random order then sorted runs.
std::vector<double> unix_times() {
  std::vector<double> v;
  std::mt19937_64 rng(30);
  const int64_t first = year_start(1000), end = year_start(10000);
  std::uniform_real_distribution<double> frac(0.0, 1.0);
  for (int i = 0; i < 4000; ++i) {
    // Years 1000..9999, then 1958..2040, then within a few days of 1970.
    const int64_t whole = i % 3 == 0   ? first + static_cast<int64_t>(rng() % (end - first))
                          : i % 3 == 1 ? static_cast<int64_t>(rng() % 2608000000) - 378691200
                                       : static_cast<int64_t>(rng() % 1000000) - 500000;
    v.push_back(static_cast<double>(whole) + frac(rng));
    // Whole milliseconds and their neighbours: the rounding edge x.xxx9995,
    // and a fraction just below a carry into the next second.
    const double ms = static_cast<double>(rng() % 1000) / 1000;
    for (const double d : {0.0, -0.0005, 0.0005, 0.0004999, -0.0005001, 1e-9, -1e-9}) {
      v.push_back(static_cast<double>(whole) + ms + d);
    }
    // The rounding edge itself: half a microsecond below a millisecond, and
    // the doubles next to it.
    double edge = static_cast<double>(whole) + (static_cast<double>(rng() % 1000) - 0.0005) / 1000;
    for (int k = 0; k < 3; ++k) edge = std::nextafter(edge, -1e300);
    for (int k = 0; k < 6; ++k, edge = std::nextafter(edge, 1e300)) v.push_back(edge);
    v.push_back(static_cast<double>(whole) + 0.9995);
    v.push_back(static_cast<double>(whole) + 0.99949999);
    v.push_back(std::nextafter(static_cast<double>(whole + 1), 0.0));
  }
  // The rounding edge in the first second either way of 1970, where the
  // doubles are finest: every millisecond's edge and the doubles next to it.
  for (int k = 0; k <= 1000; ++k) {
    for (const double sign : {1.0, -1.0}) {
      double edge = sign * (k - 0.0005) / 1000;
      for (int step = 0; step < 3; ++step) edge = std::nextafter(edge, -1e300);
      for (int step = 0; step < 6; ++step, edge = std::nextafter(edge, 1e300)) v.push_back(edge);
    }
  }
  // The ends of the four-digit years, and of the day.
  for (const int64_t edge : {first, end, int64_t{0}, int64_t{86400}, int64_t{-86400}}) {
    for (const double d : {-1.0, -0.0004, -0.0005, -0.0006, 0.0, 0.0004, 0.9995, 1.0}) {
      v.push_back(static_cast<double>(edge) + d);
    }
  }
  // Values no record takes, and the tiny and huge ones.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const double x :
       {static_cast<double>(TIME_UNDEFINED), std::nan(""), -std::nan(""), kInf, -kInf, 0.0, -0.0,
        -1e-17, 1e-300, -5e-324, 1e17, -1e17, std::nextafter(1e17, 0.0), 9e16, -9e16, 1e13, -1e13,
        4.4e13, -4.4e13, std::numeric_limits<double>::max(), -32767.5, -32766.9995,
        // Fractions whose product by 1000 rounds just below a whole
        // millisecond, which a fused multiply-add would carry over.
        0.52499949999999995, 0.16199949999999999, 0.1359995, -0.52499949999999995}) {
    v.push_back(x);
  }
  // Values a block of eight leaves to the record path (the last second of
  // year 9999, the half microsecond below year 1000) or to the scalar
  // writer, alone at each place among ordinary times.
  for (const double odd : {static_cast<double>(end) - 0.5, static_cast<double>(first) - 1e-7,
                           std::nan(""), static_cast<double>(TIME_UNDEFINED)}) {
    for (int at = 0; at < 16; ++at) v.push_back(at % 9 == 0 ? odd : 1.5e9 + at * 3600.25);
  }
  // Sorted runs: 1 ms steps over a midnight, 10 Hz over a year's end, and a
  // run that repeats one day with the fill value inside it.
  for (int i = -3000; i < 3000; ++i) v.push_back(1483228800.0 + i * 0.001);
  for (int i = -600; i < 600; ++i) v.push_back(946684800.0 + i * 0.1);
  for (int i = 0; i < 50; ++i) v.push_back(i % 7 == 3 ? TIME_UNDEFINED : -86400.0 + i * 1000.25);
  return v;
}

// The block `scalar` gives: each record of `width` bytes zeros, then the
// text the scalar writer puts in `size` bytes ("Undefined time" where it
// fails).
template <class Scalar>
std::string scalar_block(const std::vector<double>& t, size_t width, size_t size, Scalar scalar) {
  std::string block(t.size() * width, '\0');
  for (size_t i = 0; i < t.size(); ++i) {
    char* rec = &block[i * width];
    if (scalar(t[i], rec, size) != SATTIME_OK) std::memcpy(rec, "Undefined time", 15);
  }
  return block;
}

// The first record that differs, as text, for the failure message.
std::string first_difference(const std::string& want, const std::string& got, size_t width,
                             const std::vector<double>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (want.compare(i * width, width, got, i * width, width) != 0) {
      char x[40];
      std::snprintf(x, sizeof x, "%.17g", t[i]);
      return "value " + std::string(x) + ": want \"" + want.substr(i * width, width) + "\" got \"" +
             got.substr(i * width, width) + "\"";
    }
  }
  return "";
}

constexpr char kGuard = '\xA5';
constexpr size_t kGuardBytes = 64;

TEST(TextLanesOut, EveryTargetWritesUnixTimesAsTheScalarWriters) {
  const std::vector<double> t = unix_times();
  ASSERT_GE(running_lane_targets().size(), 2u);  // the reference and the baseline at least
  struct Form {
    const char* name;
    size_t size;
    int (*scalar)(double, char, char*, size_t);
    bool ydhmsf, floored;
  };
  const Form forms[] = {{"unix2isodate", SATTIME_ISODATE_SIZE, unix2isodate_r, false, false},
                        {"ydhmsf", SATTIME_YDHMSF_SIZE, ydhmsf_r, true, false},
                        {"unix2ydhmsf", SATTIME_YDHMSF_SIZE, unix2ydhmsf_r, true, true}};
  for (const Form& f : forms) {
    for (const char zone : {'G', 'L'}) {
      for (const size_t extra : {0, 1, 2, 6, 7, 15, 34}) {
        const size_t width = f.size + extra;
        SCOPED_TRACE(testing::Message() << f.name << " zone " << zone << " width " << width);
        const std::string want = scalar_block(t, width, f.size, [&](double x, char* rec, size_t n) {
          return f.scalar(x, zone, rec, n);
        });
        // Every target, on the whole block and on its first one, two and
        // three values (the last records of a block end at its end).
        for (const LaneTarget target : running_lane_targets()) {
          SCOPED_TRACE(static_cast<int>(target));
          for (const size_t n : {t.size(), size_t{1}, size_t{2}, size_t{3}}) {
            std::string got(n * width + kGuardBytes, '\xFF');
            std::memset(&got[n * width], kGuard, kGuardBytes);
            if (f.ydhmsf) {
              sattime::detail::ydhmsf_out_lanes(target, n, t.data(), zone, f.floored, got.data(),
                                                width);
            } else {
              sattime::detail::isodate_out_lanes(target, n, t.data(), zone, got.data(), width);
            }
            ASSERT_EQ(std::string(kGuardBytes, kGuard), got.substr(n * width));
            got.resize(n * width);
            ASSERT_EQ(want.substr(0, n * width), got)
                << first_difference(want.substr(0, n * width), got, width, t);
          }
        }
      }
    }
  }
}

// The public bulk forms take the best target, and check their arguments.
TEST(TextLanesOut, BulkFormsWriteTheScalarRecords) {
  const std::vector<double> t = unix_times();
  struct Bulk {
    int (*bulk)(size_t, const double*, char, char*, size_t);
    int (*scalar)(double, char, char*, size_t);
    size_t size;
  };
  for (const Bulk& f : {Bulk{unix2isodate_n, unix2isodate_r, SATTIME_ISODATE_SIZE},
                        Bulk{ydhmsf_n, ydhmsf_r, SATTIME_YDHMSF_SIZE},
                        Bulk{unix2ydhmsf_n, unix2ydhmsf_r, SATTIME_YDHMSF_SIZE}}) {
    const auto bulk = f.bulk;
    const size_t size = f.size;
    const std::string want = scalar_block(
        t, size, size, [&](double x, char* rec, size_t n) { return f.scalar(x, 'G', rec, n); });
    std::string got(t.size() * size, '\xFF');
    ASSERT_EQ(SATTIME_OK, bulk(t.size(), t.data(), 'G', got.data(), size));
    ASSERT_EQ(want, got) << first_difference(want, got, size, t);
    EXPECT_EQ(SATTIME_ESIZE, bulk(1, t.data(), 'G', got.data(), size - 1));
    EXPECT_EQ(SATTIME_EBADZONE, bulk(1, t.data(), 'X', got.data(), size));
    EXPECT_EQ(SATTIME_OK, bulk(0, nullptr, 'X', nullptr, 0));
  }
}

// Instants: random UTC ones over 1972..9999 with every kind of attosecond,
// and the seconds around the end of every June and December 1972-2030,
// through each inserted second (from tzdata's list), out-of-range ones.
std::vector<sattime_instant> instants() {
  std::vector<sattime_instant> v;
  std::mt19937_64 rng(31);
  const auto tai58_of = [](const char* text) {
    sattime_instant x{};
    EXPECT_EQ(SATTIME_OK, sattime_parse(text, SATTIME_UTC, &x)) << text;
    return x.sec;
  };
  const int64_t first = tai58_of("1972-01-01T00:00:00Z");
  const int64_t end = tai58_of("9999-12-31T23:59:59Z") + 1;
  constexpr int64_t kAtto = 1'000'000'000'000'000'000;
  for (int i = 0; i < 4000; ++i) {
    const int64_t sec = i % 2 == 0 ? first + static_cast<int64_t>(rng() % (end - first))
                                   : first + static_cast<int64_t>(rng() % 2000000000);
    for (const int64_t asec : {static_cast<int64_t>(rng() % kAtto), int64_t{0}, kAtto - 1,
                               int64_t{999'999'999'999'999}, int64_t{1'000'000'000'000'000},
                               static_cast<int64_t>(rng() % 1000) * 1'000'000'000'000'000}) {
      v.push_back({sec, asec});
    }
  }
  std::vector<int64_t> inserted;
  for (const auto& s : sattime::test::tzdata_leap_steps()) {
    if (s.inserted) inserted.push_back(s.unix_secs);
  }
  EXPECT_FALSE(inserted.empty());
  char text[64];
  for (int year = 1972; year <= 2030; ++year) {
    for (const int month : {6, 12}) {
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT23:59:58Z", year, month,
                    month == 6 ? 30 : 31);
      const int64_t at = tai58_of(text);
      for (int64_t d = -2; d <= 4; ++d) {
        v.push_back({at + d, 0});
        v.push_back({at + d, 999'500'000'000'000'000});
      }
    }
  }
  // The inserted seconds themselves, whatever the day (tzdata's list).
  for (const int64_t midnight : inserted) {
    const time_t before = static_cast<time_t>(midnight - 1);
    std::tm tm{};
    gmtime_r(&before, &tm);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT23:59:60.250Z", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday);
    sattime_instant x{};
    EXPECT_EQ(SATTIME_OK, sattime_parse(text, SATTIME_UTC, &x)) << text;
    v.push_back(x);
  }
  for (const sattime_instant x : {sattime_instant{first - 1, 0},
                                  {first, -1},
                                  {first, kAtto},
                                  {end - 1, kAtto - 1},
                                  {end, 0},
                                  {INT64_MAX, 0},
                                  {INT64_MIN, 0},
                                  {INT64_MAX / 2, 5},
                                  {-INT64_MAX / 2, 5},
                                  {0, 0}}) {
    v.push_back(x);
  }
  // Sorted: 1 ms steps over the inserted second of 2016-12-31.
  const int64_t at = tai58_of("2016-12-31T23:59:59Z");
  for (int i = -2000; i < 3000; ++i) {
    v.push_back(
        {at + i / 1000 - (i < 0 ? 1 : 0), ((i % 1000 + 1000) % 1000) * 1'000'000'000'000'000});
  }
  return v;
}

TEST(TextLanesOut, EveryTargetFormatsInstantsAsTheScalarWriter) {
  const std::vector<sattime_instant> t = instants();
  struct Form {
    int scale;
    char form;
    int digits;
  };
  for (const Form& f :
       {Form{SATTIME_UTC, 'A', 3}, Form{SATTIME_UTC, 'B', 3}, Form{SATTIME_UTC, 'A', 0},
        Form{SATTIME_UTC, 'A', 18}, Form{SATTIME_TAI, 'A', 3}, Form{SATTIME_GPS, 'A', 3}}) {
    for (const size_t width : {24, 25, 26, 29, 30, 31, 32, 40}) {
      SCOPED_TRACE(testing::Message() << "scale " << f.scale << " form " << f.form << " digits "
                                      << f.digits << " width " << width);
      std::string want(t.size() * width, '\0');
      std::vector<int> want_status(t.size());
      int want_first = SATTIME_OK;
      for (size_t i = 0; i < t.size(); ++i) {
        want_status[i] = sattime_format(t[i], f.scale, f.form, f.digits, &want[i * width], width);
        if (want_first == SATTIME_OK) want_first = want_status[i];
        // sattime_format leaves the bytes after its terminating zero alone;
        // the bulk form zeros them.
        const size_t len = strnlen(&want[i * width], width);
        std::memset(&want[i * width + len], 0, width - len);
      }
      for (const LaneTarget target : running_lane_targets()) {
        SCOPED_TRACE(static_cast<int>(target));
        for (const size_t n : {t.size(), size_t{1}, size_t{2}}) {
          std::string got(n * width + kGuardBytes, '\xFF');
          std::memset(&got[n * width], kGuard, kGuardBytes);
          std::vector<int> status(n, 99);
          const int first = sattime::detail::format_out_lanes(
              target, n, t.data(), f.scale, f.form, f.digits, got.data(), width, status.data());
          ASSERT_EQ(std::string(kGuardBytes, kGuard), got.substr(n * width));
          got.resize(n * width);
          for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(want.substr(i * width, width), got.substr(i * width, width))
                << t[i].sec << " " << t[i].asec;
            ASSERT_EQ(want_status[i], status[i]) << t[i].sec << " " << t[i].asec;
          }
          if (n == t.size()) {
            EXPECT_EQ(want_first, first);
            // Without a status array the same records and the same first status.
            std::string again(n * width, '\xFF');
            EXPECT_EQ(want_first,
                      sattime::detail::format_out_lanes(target, n, t.data(), f.scale, f.form,
                                                        f.digits, again.data(), width, nullptr));
            EXPECT_EQ(got, again);
          }
        }
      }
    }
  }
}

}  // namespace
