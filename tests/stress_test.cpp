// 16 threads call every exported function on the same inputs at once, the
// first leap-table lookup included; every result must equal the one a lone
// thread gets. Each run happens in a fresh child process, so the table is not
// loaded before the threads start and the lone thread loads it by itself.
// Threads walk the cases from different starting points, so at any moment
// they format different times: a shared result buffer would show up as
// another case's text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <latch>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"

using sattime::test::run_in_child;
using sattime::test::ScopedEnv;
using sattime::test::ScopedTz;

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 16;

constexpr double kTimes[] = {
    0.0,
    -0.25,
    59.9999996,
    1104537600.5,
    1104537600.001,
    951825600.5,
    TIME_UNDEFINED,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    1e300,
    741484799.0,
    741484800.0,
    1483228799.5,
    1483228800.0,
    -1e9,
    4102444800.25,
};
constexpr double kTai93[] = {0.0, 15638399.0, 15638400.0, 15638401.0, 757382400.0, -1e6};
const char* const kIsoTexts[] = {
    "2005-01-01T00:00:00.5Z",
    "2004-02-29T12:00:00.75Z",
    "2005-01-01T00:00:00+05",
    "",
    "2004-02-29",
    "1969-12-31T23:59:59.999Z",
};
const char* const kZuluTexts[] = {
    "2005001000000500",    "2005001",   "200500112", "200500100000050",
    "2005001000000500123", "2005001xx", "20050010",
};
const char* const kCompactTexts[] = {"2004022912000050", "20040229", "1999123123595999"};
constexpr uint8_t kCodes[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x31, 0xf0, 0x02, 0x93, 0x2e, 0x00, 0x01, 0xf4},
    {0xff, 0xff, 0x80, 0x00, 0x00, 0x00, 0xff, 0xff},
};
constexpr size_t kCases = 48;

template <typename T, size_t N>
const T& pick(const T (&list)[N], size_t i) {
  return list[i % N];
}

// Results written exactly: doubles in hexadecimal, texts quoted.
class Record {
 public:
  template <typename T>
  Record& num(T v) {
    if constexpr (std::is_floating_point_v<T>) {
      char b[48];
      std::snprintf(b, sizeof b, "%a ", v);
      s_ += b;
    } else {
      s_ += std::to_string(v) + ' ';
    }
    return *this;
  }
  Record& text(const char* t) {
    s_ += '"';
    s_ += t ? t : "(null)";
    s_ += "\" ";
    return *this;
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

// Every exported function on case i, the clock functions as facts that hold
// whenever they are called.
std::string results_for(size_t i, double start) {
  Record r;
  const double t = pick(kTimes, i);
  const double tai = pick(kTai93, i);
  const char zone = i % 2 ? 'L' : 'G';

  r.text(sattime_strerror(static_cast<int>(i % 10) - 8)).text(sattime_version());
  const double clock = now();
  r.num(clock >= start && clock == std::floor(clock));
  char stamp[SATTIME_YDHMSF_SIZE];
  get_time(stamp);
  r.num(std::strlen(stamp) == 16 && std::strcmp(stamp + 13, "000") == 0);
  r.num(gmt_offset());

  const int16_t y16 = static_cast<int16_t>(1960 + 7 * i), d16 = static_cast<int16_t>(1 + 11 * i);
  const double s = 1000.25 * static_cast<double>(i);
  r.num(yds2unix(y16, d16, s)).num(yds2unix_(&y16, &d16, &s));
  r.num(ymds2unix(y16, static_cast<int16_t>(i % 14), d16, s));
  int16_t a = 0, b = 0, c = 0, d = 0, e = 0;
  double x = 0;
  unix2yds(t, &a, &b, &x);
  r.num(a).num(b).num(x);
  unix2ymds(t, &a, &b, &c, &x);
  r.num(a).num(b).num(c).num(x);
  unix2ymdhms(t, &a, &b, &c, &d, &e, &x);
  r.num(a).num(b).num(c).num(d).num(e).num(x);
  yd2md(y16, d16, &a, &b);
  r.num(a).num(b);

  r.num(isleap(y16)).num(jday(y16, static_cast<int16_t>(1 + i % 12), d16));
  int32_t p = 0, q = 0, m = 0;
  jdate(static_cast<int32_t>(2436205 + 997 * i), &p, &q);
  r.num(p).num(q);
  ymdhms2ydmsec(y16, static_cast<int32_t>(i % 14), d16, 12, 34, 56, &p, &q, &m);
  r.num(p).num(q).num(m);
  date2ydmsec(pick(kCompactTexts, i), &p, &q, &m);
  r.num(p).num(q).num(m);
  isodate2ydmsec(pick(kIsoTexts, i), &p, &q, &m);
  r.num(p).num(q).num(m);
  p = y16;
  q = d16;
  m = 86399999;
  addmsec(&p, &q, &m, static_cast<int32_t>(i) - 20);
  r.num(p).num(q).num(m);

  // The classic formatters return per-thread buffers, read at once.
  r.text(unix2isodate(t, zone)).text(ydhmsf(t, zone)).text(unix2ydhmsf(t, zone));
  char buf[SATTIME_ISODATE_SIZE];
  r.num(unix2isodate_r(t, zone, buf, sizeof buf)).text(buf);
  r.num(ydhmsf_r(t, zone, buf, sizeof buf)).text(buf);
  r.num(unix2ydhmsf_r(t, zone, buf, sizeof buf)).text(buf);
  r.num(isodate2unix(pick(kIsoTexts, i)));
  x = 0.5;
  r.num(isodate2unix_r(pick(kIsoTexts, i), &x)).num(x);
  x = 0.5;
  r.num(zulu2unix_r(pick(kZuluTexts, i), &x)).num(x);
  if (x != 0.5) r.num(zulu2unix(pick(kZuluTexts, i)));

  int32_t cy = 0, cd = 0;
  r.num(ccsds_to_yds(pick(kCodes, i), &cy, &cd, &x)).num(cy).num(cd).num(x);

  r.num(leapseconds_since_1993(tai)).num(leapseconds_since_1993_unix(t));
  r.num(unix_to_tai93(t)).num(tai93_to_unix(tai)).num(unix_to_tai58(t));
  r.num(tai58_to_unix(tai + 1104537627.0)).num(yds2tai93(y16, d16, s));
  init_leapsecond_arrays();
  r.num(init_leapsecond_arrays_r());
  const char* path = nullptr;
  int32_t count = 0;
  double last = 0;
  r.num(sattime_leapsecond_info(&path, &count, &last)).text(path).num(count).num(last);

  // The bulk forms over three consecutive cases.
  double in[3], out[3];
  int16_t ys[3], ds[3];
  double ss[3];
  for (size_t k = 0; k < 3; ++k) {
    in[k] = pick(kTimes, i + k);
    ys[k] = static_cast<int16_t>(y16 + k);
    ds[k] = static_cast<int16_t>(d16 + k);
    ss[k] = s + static_cast<double>(k);
  }
  yds2unix_n(3, ys, ds, ss, out);
  for (double v : out) r.num(v);
  unix2yds_n(3, in, ys, ds, ss);
  for (size_t k = 0; k < 3; ++k) r.num(ys[k]).num(ds[k]).num(ss[k]);
  for (auto f : {unix_to_tai93_n, tai93_to_unix_n, unix_to_tai58_n, tai58_to_unix_n}) {
    r.num(f(3, in, out));
    for (double v : out) r.num(v);
  }
  uint8_t codes[3 * 10];
  for (size_t k = 0; k < 3; ++k) std::memcpy(codes + 10 * k, pick(kCodes, i + k), 8);
  int32_t yy[3], dd[3];
  ccsds_to_yds_n(3, codes, 10, yy, dd, ss);
  for (size_t k = 0; k < 3; ++k) r.num(yy[k]).num(dd[k]).num(ss[k]);
  ccsds_to_unix_n(3, codes, 10, out);
  for (double v : out) r.num(v);
  char block[3 * 32];
  for (auto f : {unix2isodate_n, ydhmsf_n, unix2ydhmsf_n}) {
    r.num(f(3, in, zone, block, 32));
    for (size_t k = 0; k < 3; ++k) r.text(block + 32 * k);
  }
  return r.str();
}

// What one thread saw: the results of every case, one line each.
std::string transcript(const std::vector<std::string>& cases) {
  std::string s;
  for (const std::string& c : cases) s += c + '\n';
  return s;
}

// One thread alone, in a fresh process: the reference transcript.
std::string lone_thread(double start) {
  const sattime::test::ChildResult r = run_in_child([start] {
    std::vector<std::string> cases(kCases);
    for (size_t i = 0; i < kCases; ++i) cases[i] = results_for(i, start);
    std::fputs(transcript(cases).c_str(), stdout);
  });
  EXPECT_EQ(0, r.exit_status) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0)
                              << r.err;
  EXPECT_EQ("", r.err);
  return r.out;
}

// kThreads threads at once, in a fresh process; the threads' transcripts
// separated by a line holding "--". A thread whose rounds disagree with one
// another writes a line saying so.
std::vector<std::string> many_threads(double start) {
  const sattime::test::ChildResult r = run_in_child([start] {
    std::latch go(kThreads);
    std::vector<std::vector<std::string>> seen(kThreads, std::vector<std::string>(kCases));
    std::vector<int> unstable(kThreads, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
      threads.emplace_back([&, k] {
        go.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
          for (size_t j = 0; j < kCases; ++j) {
            const size_t i = (j + 3 * static_cast<size_t>(k)) % kCases;
            std::string got = results_for(i, start);
            if (round > 0 && got != seen[k][i]) unstable[k] = 1;
            seen[k][i] = std::move(got);
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k) {
      if (unstable[k]) std::printf("thread %d: rounds disagree\n", k);
      std::fputs(transcript(seen[k]).c_str(), stdout);
      std::fputs("--\n", stdout);
    }
  });
  EXPECT_EQ(0, r.exit_status) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0)
                              << r.err;
  EXPECT_EQ("", r.err);
  std::vector<std::string> out;
  std::istringstream lines(r.out);
  std::string line, current;
  while (std::getline(lines, line)) {
    if (line == "--") {
      out.push_back(current);
      current.clear();
    } else {
      current += line + '\n';
    }
  }
  return out;
}

TEST(Stress, EveryFunctionFromSixteenThreadsMatchesOneThread) {
  ScopedEnv root("QXVARROOT", SATTIME_DATA_DIR);
  for (const char* zone : {"UTC", "EST5EDT", "Asia/Kathmandu"}) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const double start = now();
    const std::string want = lone_thread(start);
    ASSERT_NE("", want);
    const std::vector<std::string> got = many_threads(start);
    ASSERT_EQ(static_cast<size_t>(kThreads), got.size());
    for (int k = 0; k < kThreads; ++k) {
      SCOPED_TRACE("thread " + std::to_string(k));
      EXPECT_EQ(want, got[static_cast<size_t>(k)]);
    }
  }
}

}  // namespace
