// Every bulk form without lane code of its own against a loop of its scalar
// twin, bit for bit: random and awkward values (fill value, NaN, infinities,
// fields out of range), and text blocks whose records fill their width or end
// early, with records that do not read among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sattime.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// 3001 leaves a remainder for blocks of 2, 4, 8 or 16 values (187 blocks of 16 and 9 over), so a
// bulk form that works in blocks has to get its tail right too.
constexpr size_t kCount = 3001;

// The same seed gives the same values again, so a failure can be repeated. About one value in ten
// comes from the odd list; the rest are spread evenly from 1900 to 2100.
std::vector<double> times(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> span(-2208988800.0, 4102444800.0);
  // 1.1e12 s lies past the year 36000, more than an int16_t year can hold, and -0.5 is a fraction
  // just before the epoch, where truncation and rounding down part ways.
  const double odd[] = {TIME_UNDEFINED, std::nan(""), kInf, -kInf, 1.1e12, -1e300, -0.5, 0.0};
  std::vector<double> t(kCount);
  for (double& x : t) x = rng() % 10 == 0 ? odd[rng() % std::size(odd)] : span(rng);
  return t;
}

// Both bounds are inclusive. The draw is made in 64 bits and then narrowed, so lo and hi must fit
// T for the values to stay within them.
template <class T>
std::vector<T> ints(uint64_t seed, int64_t lo, int64_t hi) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int64_t> pick(lo, hi);
  std::vector<T> v(kCount);
  for (T& x : v) x = static_cast<T>(pick(rng));
  return v;
}

// Comparing the bits lets a NaN match an identical NaN, which == would refuse, and tells -0.0 from
// 0.0.
uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

TEST(BulkLoop, UnixToCalendar) {
  const std::vector<double> t = times(1);
  std::vector<int16_t> y(kCount), m(kCount), d(kCount), h(kCount), mi(kCount);
  std::vector<double> s(kCount);
  unix2ymds_n(kCount, t.data(), y.data(), m.data(), d.data(), s.data());
  for (size_t i = 0; i < kCount; ++i) {
    int16_t wy, wm, wd;
    double ws;
    unix2ymds(t[i], &wy, &wm, &wd, &ws);
    ASSERT_EQ(std::make_tuple(wy, wm, wd, bits(ws)), std::make_tuple(y[i], m[i], d[i], bits(s[i])))
        << "unix2ymds_n, t = " << t[i];
  }
  // This overwrites y, m, d and s, so the comparison for unix2ymds_n has to be finished before it.
  unix2ymdhms_n(kCount, t.data(), y.data(), m.data(), d.data(), h.data(), mi.data(), s.data());
  for (size_t i = 0; i < kCount; ++i) {
    int16_t wy, wm, wd, wh, wmi;
    double ws;
    unix2ymdhms(t[i], &wy, &wm, &wd, &wh, &wmi, &ws);
    ASSERT_EQ(std::make_tuple(wy, wm, wd, wh, wmi, bits(ws)),
              std::make_tuple(y[i], m[i], d[i], h[i], mi[i], bits(s[i])))
        << "unix2ymdhms_n, t = " << t[i];
  }
}

TEST(BulkLoop, CalendarFields) {
  // Years cover all 16 bits, while months and days run well outside the calendar on both sides, so
  // out-of-range fields must also give the same result in both forms.
  const auto year = ints<int16_t>(2, INT16_MIN, INT16_MAX);
  const auto month = ints<int16_t>(3, -30, 30);
  const auto day = ints<int16_t>(4, -400, 800);
  // Unix times stand in as seconds of the day here, which brings NaN, the infinities and huge
  // values into the sum.
  const std::vector<double> secs = times(5);
  std::vector<double> out(kCount);
  ymds2unix_n(kCount, year.data(), month.data(), day.data(), secs.data(), out.data());
  std::vector<int16_t> m(kCount), d(kCount);
  yd2md_n(kCount, year.data(), day.data(), m.data(), d.data());
  std::vector<int32_t> jd(kCount);
  jday_n(kCount, year.data(), month.data(), day.data(), jd.data());
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(bits(ymds2unix(year[i], month[i], day[i], secs[i])), bits(out[i]));
    int16_t wm, wd;
    yd2md(year[i], day[i], &wm, &wd);
    ASSERT_EQ(std::make_pair(wm, wd), std::make_pair(m[i], d[i]));
    ASSERT_EQ(jday(year[i], month[i], day[i]), jd[i]);
  }
}

TEST(BulkLoop, DayNumbersAndTriples) {
  const auto wide = ints<int32_t>(6, INT32_MIN, INT32_MAX);
  const auto julian = ints<int32_t>(7, 0, 5373484);
  std::vector<int32_t> leap(kCount), y(kCount), d(kCount), ms(kCount);
  isleap_n(kCount, wide.data(), leap.data());
  jdate_n(kCount, julian.data(), y.data(), d.data());
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(isleap(wide[i]), leap[i]);
    int32_t wy, wd;
    jdate(julian[i], &wy, &wd);
    ASSERT_EQ(std::make_pair(wy, wd), std::make_pair(y[i], d[i]));
  }
  // Months 0 and 13 are included on purpose: ymdhms2ydmsec answers them with fill values in all
  // three outputs, and those triples then go on into addmsec.
  const auto year = ints<int32_t>(8, 1900, 2100), month = ints<int32_t>(9, 0, 13),
             mday = ints<int32_t>(10, 1, 31), hour = ints<int32_t>(11, 0, 23),
             minute = ints<int32_t>(12, 0, 59), second = ints<int32_t>(13, 0, 60);
  ymdhms2ydmsec_n(kCount, year.data(), month.data(), mday.data(), hour.data(), minute.data(),
                  second.data(), y.data(), d.data(), ms.data());
  // Up to 200000000 ms, about 2.3 days, either way, so many sums cross a day end and some cross a
  // year end.
  const auto delta = ints<int32_t>(14, -200000000, 200000000);
  // addmsec_n changes its arrays in place; working on copies keeps the output of ymdhms2ydmsec_n
  // for its own comparison below.
  std::vector<int32_t> ay = y, ad = d, ams = ms;
  addmsec_n(kCount, ay.data(), ad.data(), ams.data(), delta.data());
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    int32_t wy, wd, wms;
    ymdhms2ydmsec(year[i], month[i], mday[i], hour[i], minute[i], second[i], &wy, &wd, &wms);
    ASSERT_EQ(std::make_tuple(wy, wd, wms), std::make_tuple(y[i], d[i], ms[i]));
    // The scalar triple was just found equal to the bulk one, so both additions start from the
    // same values.
    addmsec(&wy, &wd, &wms, delta[i]);
    ASSERT_EQ(std::make_tuple(wy, wd, wms), std::make_tuple(ay[i], ad[i], ams[i]));
  }
}

TEST(BulkLoop, LeapCountsAndYdsToTai93) {
  const std::vector<double> t = times(15);
  std::vector<double> tai(kCount);
  // 725846400 is 1993-01-01 in Unix seconds. Leap seconds are ignored in the shift, which does no
  // harm because both forms receive the same number.
  for (size_t i = 0; i < kCount; ++i) tai[i] = t[i] - 725846400.0;
  std::vector<int32_t> a(kCount), b(kCount);
  ASSERT_EQ(SATTIME_OK, leapseconds_since_1993_n(kCount, tai.data(), a.data()));
  ASSERT_EQ(SATTIME_OK, leapseconds_since_1993_unix_n(kCount, t.data(), b.data()));
  const auto year = ints<int16_t>(16, 1950, 2050), day = ints<int16_t>(17, -10, 380);
  std::vector<double> out(kCount);
  ASSERT_EQ(SATTIME_OK, yds2tai93_n(kCount, year.data(), day.data(), t.data(), out.data()));
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(leapseconds_since_1993(tai[i]), a[i]);
    ASSERT_EQ(leapseconds_since_1993_unix(t[i]), b[i]);
    ASSERT_EQ(bits(yds2tai93(year[i], day[i], t[i])), bits(out[i]));
  }
  // With a count of zero the null arrays must not be touched.
  EXPECT_EQ(SATTIME_OK, leapseconds_since_1993_n(0, nullptr, nullptr));
}

// A block of fixed-width records; a text as long as the width has no zero.
std::vector<char> block(const std::vector<std::string>& texts, size_t width) {
  std::vector<char> b(texts.size() * width, '\0');
  for (size_t i = 0; i < texts.size(); ++i) {
    // A text longer than the width is cut, and a shorter one keeps the zeros behind it as its
    // terminator.
    std::memcpy(b.data() + i * width, texts[i].data(), std::min(width, texts[i].size()));
  }
  return b;
}

std::vector<std::string> texts(uint64_t seed, int (*format)(double, char, char*, size_t),
                               size_t keep) {
  const std::vector<double> t = times(seed);
  // Whether an entry reads depends on the parser under test, so the tests take the scalar form's
  // verdict instead of assuming failure.
  const char* bad[] = {"", "2005", "yesterday", "2005-01-01", "20050010", "2005-13-01T00:00:00"};
  std::mt19937_64 rng(seed);
  std::vector<std::string> out;
  for (double x : t) {
    char buf[64];
    // Besides the one in eight replaced at random, a time the formatter refuses also gets an entry
    // from the list, so the result always has kCount texts.
    if (rng() % 8 == 0 || format(x, 'G', buf, sizeof buf) != SATTIME_OK) {
      out.emplace_back(bad[rng() % std::size(bad)]);
    } else {
      out.emplace_back(buf, std::min(keep, std::strlen(buf)));
    }
  }
  return out;
}

TEST(BulkLoop, TextToUnix) {
  struct Case {
    const char* what;
    int (*bulk)(size_t, const char*, size_t, double*);
    int (*scalar)(const char*, double*);
    int (*format)(double, char, char*, size_t);
    // keep limits the formatted text and width is the record stride. With keep 13 and width 20 at
    // least seven zeros follow such a text; with both at 16, a text of 16 or more characters
    // leaves no terminator.
    size_t keep, width;
  };
  const Case cases[] = {
      {"ISO, records filling the width", isodate2unix_n, isodate2unix_r, unix2isodate_r, 23, 23},
      {"ISO, zero-terminated records", isodate2unix_n, isodate2unix_r, unix2isodate_r, 24, 30},
      {"zulu 16 digits filling the width", zulu2unix_n, zulu2unix_r, ydhmsf_r, 16, 16},
      {"zulu 13 digits in a wider block", zulu2unix_n, zulu2unix_r, ydhmsf_r, 13, 20},
      {"ISO in records wider than any text", isodate2unix_n, isodate2unix_r, unix2isodate_r, 24,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> in = texts(18, c.format, c.keep);
    const std::vector<char> b = block(in, c.width);
    std::vector<double> out(in.size());
    const int status = c.bulk(in.size(), b.data(), c.width, out.data());
    int want_status = SATTIME_OK;
    for (size_t i = 0; i < in.size(); ++i) {
      // Cut as block() cuts it, so the scalar form sees the same characters, now with a
      // terminator.
      const std::string text = in[i].substr(0, c.width);
      double want = 0.0;
      const int s = c.scalar(text.c_str(), &want);
      if (s != SATTIME_OK) {
        // Only being NaN is required of a failed record, not a particular bit pattern.
        ASSERT_TRUE(std::isnan(out[i])) << text;
        // The bulk status is that of the first failing record, and later failures do not replace
        // it. Records after a failure must still be converted.
        if (want_status == SATTIME_OK) want_status = s;
      } else {
        ASSERT_EQ(bits(want), bits(out[i])) << text;
      }
    }
    // Makes sure the input held at least one failing record; otherwise the status check would only
    // compare success with success.
    EXPECT_NE(SATTIME_OK, want_status);
    EXPECT_EQ(want_status, status);
    EXPECT_EQ(SATTIME_ESIZE, c.bulk(1, b.data(), 0, out.data()));
    EXPECT_EQ(SATTIME_OK, c.bulk(0, nullptr, c.width, nullptr));
  }
}

// Records past the inline buffer that fill their width: copied, terminated.
TEST(BulkLoop, WideRecordsFillingTheirWidth) {
  std::string a = "2005-01-01T00:00:00.5";
  // The added zeros lengthen the fraction without changing its value, and at 80 characters the
  // record has no terminator: the next record's digits follow directly.
  a.resize(80, '0');
  std::string b = "2005-01-01T00:00:01.25";
  b.resize(80, '0');
  const std::vector<char> blk = block({a, b}, 80);
  double out[2];
  ASSERT_EQ(SATTIME_OK, isodate2unix_n(2, blk.data(), 80, out));
  // Halves and quarters are exact in binary, so plain equality is enough.
  EXPECT_EQ(1104537600.5, out[0]);
  EXPECT_EQ(1104537601.25, out[1]);
}

TEST(BulkLoop, TextToTriples) {
  struct Case {
    const char* what;
    int (*bulk)(size_t, const char*, size_t, int32_t*, int32_t*, int32_t*);
    // The scalar form returns no status and reports failure through fill values. The bulk status
    // therefore stays SATTIME_OK even with unreadable records, and only a zero width changes it.
    void (*scalar)(const char*, int32_t*, int32_t*, int32_t*);
    int (*format)(double, char, char*, size_t);
    size_t width;
  };
  const Case cases[] = {
      {"ISO text", isodate2ydmsec_n, isodate2ydmsec, unix2isodate_r, 19},
      {"16 digits", date2ydmsec_n, date2ydmsec, ydhmsf_r, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> in = texts(19, c.format, c.width);
    const std::vector<char> b = block(in, c.width);
    std::vector<int32_t> y(in.size()), d(in.size()), ms(in.size());
    ASSERT_EQ(SATTIME_OK, c.bulk(in.size(), b.data(), c.width, y.data(), d.data(), ms.data()));
    for (size_t i = 0; i < in.size(); ++i) {
      int32_t wy, wd, wms;
      // The 19-character entry is cut to 16 in the compact block but passed whole here. Both scans
      // read 2005, -1, 3, 0 and 1, then stop at the T, so both give fill values. As ISO text it
      // scans fully, and month 13 is what gets it refused.
      c.scalar(in[i].c_str(), &wy, &wd, &wms);
      ASSERT_EQ(std::make_tuple(wy, wd, wms), std::make_tuple(y[i], d[i], ms[i])) << in[i];
    }
    EXPECT_EQ(SATTIME_ESIZE, c.bulk(1, b.data(), 0, y.data(), d.data(), ms.data()));
  }
}

}  // namespace
