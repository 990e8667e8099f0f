// The bulk forms at the memory floor. Each form converts 10^7 random elements
// (made once, before anything is timed) beside
//   memcpy  a copy of the larger of its input and output blocks, the same
//           number of elements, so both run against main memory;
//   hand    a hand-written loop doing the same job: the <chrono> breakdown
//           and fixed-width digits of reference.hpp for the text forms, the
//           double split into TAI seconds and attoseconds with the leap step
//           (std::upper_bound over the TAI-UTC steps) for the exact doubles,
//           the bytes decoded by shifts for the CCSDS codes;
// and the compute-bound forms on 1, 2, 4 and 8 caller threads, each thread
// converting its own slice of the same elements.
//
//   sattime_floor [--count=N] [Google Benchmark flags]
//       times "floor/FORM/IMPL" and "threads/FORM/K" (N = 10^7 by default)
//   sattime_floor --callgrind [--count=N] [name filters]
//       under valgrind --tool=callgrind --collect-atstart=no: one warm pass
//       and one counted pass per case, dumped under its name (N = 10^5 by
//       default); prints N
//
// Before anything runs, every hand loop is checked against the library's form
// on all N elements, output byte for byte: the two do the same job.
#include <benchmark/benchmark.h>
#include <sattime.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reference.hpp"

namespace sattime::bench {
namespace {

template <class T>
void keep(const T& value) {
  benchmark::DoNotOptimize(value);
}

std::size_t count = 10'000'000;

// TAI58 seconds at the Unix epoch, less TAI - UTC.
constexpr int64_t kTai58AtUnix = 378'691'200;
constexpr int64_t kAtto = 1'000'000'000'000'000'000;
constexpr int64_t kUnix1972 = 63'072'000;

constexpr std::size_t kIsoWidth = 24;     // "YYYY-MM-DDThh:mm:ss.sssZ", as a numpy S24 array
constexpr std::size_t kFormatWidth = 25;  // the same text in UTC ('A', 3) and its zero
constexpr std::size_t kCdsSize = 8;       // 2 day octets, ms of day, microseconds
constexpr std::size_t kCucSize = 6;       // 4 coarse, 2 fine octets
constexpr sattime_cds_format kCds242{2, 2, 0};
constexpr sattime_cuc_format kCuc42{4, 2, {0, 0}};

// ---- Inputs: random instants 1972..2040 with millisecond fractions ---------

struct Data {
  std::vector<double> unix, tai58;
  std::vector<sattime_instant> instants;
  std::vector<char> iso;     // kIsoWidth-byte records, no zero
  std::vector<uint8_t> cds;  // kCdsSize-byte records, CCSDS epoch
  std::vector<uint8_t> cuc;  // kCucSize-byte records, CCSDS epoch
  // The outputs (text records, instants, doubles), the memcpy source and the
  // check's copy, all written once before anything is timed.
  std::vector<char> text, src, check;  // 32 bytes per element
  std::vector<sattime_instant> instant;
  std::vector<double> dbl;
  std::vector<int16_t> year, day;
};
Data data;

// The TAI-UTC steps in the library's table, for the hand loops: where each
// starts in Unix seconds and in TAI58 seconds (from its inserted second, which
// maps to 23:59:59 in Unix seconds), and its TAI - UTC.
struct Steps {
  std::vector<int64_t> unix_from, tai_from, offset;
};
Steps steps;

// The steps read back from the library, one UTC midnight at a time.
Steps read_steps() {
  Steps s;
  for (int64_t day = kUnix1972 / 86400; day < 26'000; ++day) {
    sattime_instant t{};
    if (sattime_from_unix(static_cast<double>(day * 86400), &t) != SATTIME_OK) std::abort();
    const int64_t offset = t.sec - kTai58AtUnix - day * 86400;
    if (!s.offset.empty() && offset == s.offset.back()) continue;
    // The hand loops take every step but the first as one inserted second.
    if (!s.offset.empty() && offset != s.offset.back() + 1) std::abort();
    s.unix_from.push_back(day * 86400);
    s.tai_from.push_back(day * 86400 + kTai58AtUnix + offset - (s.offset.empty() ? 0 : 1));
    s.offset.push_back(offset);
  }
  return s;
}

void be(uint8_t* p, uint64_t v, int octets) {
  for (int k = octets - 1; k >= 0; --k, v >>= 8) p[k] = static_cast<uint8_t>(v);
}

void make_data() {
  steps = read_steps();
  const std::size_t n = count;
  Data& d = data;
  d.unix.resize(n);
  d.tai58.resize(n);
  d.instants.resize(n);
  d.iso.resize(n * kIsoWidth);
  d.cds.resize(n * kCdsSize);
  d.cuc.resize(n * kCucSize);
  d.text.assign(n * 32, 1);
  d.src.assign(n * 32, 2);
  d.check.assign(n * 32, 3);
  d.instant.assign(n, {4, 4});
  d.dbl.assign(n, 5.0);
  d.year.assign(n, 6);
  d.day.assign(n, 7);
  // A fixed seed: every run converts the same values.
  std::mt19937_64 rng(20261221);
  const int64_t last = 2'240'524'800;  // 2041-01-01
  std::uniform_int_distribution<int64_t> whole(kUnix1972, last - 1);
  std::uniform_int_distribution<int> milli(0, 999), micro(0, 999), fine(0, 65535);
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t s = whole(rng);
    const int ms = milli(rng);
    d.unix[i] = static_cast<double>(s) + ms / 1000.0;
    put_isodate(&d.iso[i * kIsoWidth], chrono_civil_fields(s, ms));
    const int64_t day = s / 86400;
    uint8_t* c = &d.cds[i * kCdsSize];
    be(c, static_cast<uint64_t>(day + 4383), 2);
    be(c + 2, static_cast<uint64_t>(s % 86400 * 1000 + ms), 4);
    be(c + 6, static_cast<uint64_t>(micro(rng)), 2);
  }
  if (sattime_from_unix_n(n, d.unix.data(), d.instants.data(), nullptr) != SATTIME_OK) std::abort();
  for (std::size_t i = 0; i < n; ++i) {
    const sattime_instant& t = d.instants[i];
    d.tai58[i] =
        static_cast<double>(t.sec) + static_cast<double>(t.asec / 1'000'000'000'000'000) / 1000.0;
    uint8_t* c = &d.cuc[i * kCucSize];
    be(c, static_cast<uint64_t>(t.sec), 4);
    be(c + 4, static_cast<uint64_t>(fine(rng)), 2);
  }
}

// ---- The hand loops' pieces -------------------------------------------------

// The step in effect at x on a scale whose step starts are `from` (x at or
// after the first): std::upper_bound's answer less one, searched without a
// branch on x. std::upper_bound's own branches mispredict on random inputs,
// which made the hand loops of the exact doubles and CUC 2.5-3.5x slower
// than this (measured at 10^6 elements).
inline std::size_t step_at(const std::vector<int64_t>& from, int64_t x) {
  const int64_t* first = from.data();
  std::size_t n = from.size();
  while (n > 1) {
    const std::size_t half = n / 2;
    first = first[half] <= x ? first + half : first;
    n -= half;
  }
  return static_cast<std::size_t>(first - from.data());
}

// A double in [1, 2^53) as whole seconds and the nearest attosecond (ties to
// even): the fraction times 2^63 is an exact integer there, and times 10^18
// an exact 128-bit product, rounded without a branch.
inline sattime_instant split(double x) {
  auto whole = static_cast<int64_t>(x);
  const auto f63 =
      static_cast<uint64_t>(static_cast<int64_t>((x - static_cast<double>(whole)) * 0x1p63));
  const unsigned __int128 p = static_cast<unsigned __int128>(f63) * kAtto;
  auto asec = static_cast<uint64_t>(p >> 63);
  constexpr uint64_t kHalf = uint64_t{1} << 62;
  const uint64_t rest = static_cast<uint64_t>(p) & ((uint64_t{1} << 63) - 1);
  asec += (rest + kHalf - 1 + (asec & 1)) >> 63;
  if (asec == static_cast<uint64_t>(kAtto)) {
    ++whole;
    asec = 0;
  }
  return {whole, static_cast<int64_t>(asec)};
}

// 2^-q for q in 0..63, exact.
struct Pow2 {
  double inv[64];
  constexpr Pow2() : inv{} {
    double v = 1.0;
    for (double& x : inv) {
      x = v;
      v /= 2;
    }
  }
};
constexpr Pow2 kPow2;

// The double nearest to whole + asec / 10^18 (ties to even), 1 <= whole <
// 2^52, in integers. With q bits below the point (whole * 2^q in [2^52,
// 2^53)) it is (whole * 2^q + R) * 2^-q, R the integer nearest to
// asec * 2^q / 10^18 = asec * 2^(q-18) / 5^18. For q in 18..40 (whole from
// 2^12 to 2^34) that is two 64-bit divisions by the constant 5^18, which the
// compiler makes multiplications, and the remainder is never one half (5^18
// is odd); other q take the 128-bit quotient.
inline double nearest(int64_t whole, int64_t asec) {
  constexpr uint64_t k5to18 = 3'814'697'265'625;
  const int q = std::countl_zero(static_cast<uint64_t>(whole)) - 11;
  const auto a = static_cast<uint64_t>(asec);
  uint64_t r = 0;
  if (q >= 18 && q <= 40) {
    const int s = q - 18;
    const uint64_t rest = a % k5to18 << s;  // below 5^18 * 2^22 < 2^64
    r = (a / k5to18 << s) + rest / k5to18 + (2 * (rest % k5to18) > k5to18);
  } else {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) << q;
    const auto below = static_cast<uint64_t>(p / kAtto);
    const auto rest = static_cast<uint64_t>(p % kAtto);
    r = below + (2 * rest > static_cast<uint64_t>(kAtto) ||
                 (2 * rest == static_cast<uint64_t>(kAtto) && (below & 1) != 0));
  }
  return static_cast<double>((static_cast<uint64_t>(whole) << q) + r) * kPow2.inv[q];
}

inline uint64_t load_be(const uint8_t* p, int octets) {
  uint64_t v = 0;
  for (int k = 0; k < octets; ++k) v = v << 8 | p[k];
  return v;
}

// ---- The cases: each converts elements [b, e) ------------------------------

using Slice = void (*)(std::size_t b, std::size_t e);

template <std::size_t Bytes>
void copy(std::size_t b, std::size_t e) {
  std::memcpy(&data.text[b * Bytes], &data.src[b * Bytes], (e - b) * Bytes);
  benchmark::ClobberMemory();
}

char* out_at(std::size_t i, std::size_t width) { return &data.text[i * width]; }

void iso_out_ours(std::size_t b, std::size_t e) {
  keep(unix2isodate_n(e - b, &data.unix[b], 'G', out_at(b, SATTIME_ISODATE_SIZE),
                      SATTIME_ISODATE_SIZE));
}
void iso_out_hand(std::size_t b, std::size_t e) {
  for (std::size_t i = b; i < e; ++i) {
    char* p = out_at(i, SATTIME_ISODATE_SIZE);
    std::memset(put_isodate(p, chrono_text_fields(data.unix[i], true)), 0,
                SATTIME_ISODATE_SIZE - 24);
  }
  benchmark::ClobberMemory();
}

void ydhmsf_ours(std::size_t b, std::size_t e) {
  keep(ydhmsf_n(e - b, &data.unix[b], 'G', out_at(b, SATTIME_YDHMSF_SIZE), SATTIME_YDHMSF_SIZE));
}
void ydhmsf_hand(std::size_t b, std::size_t e) {
  for (std::size_t i = b; i < e; ++i)
    *put_ydhmsf(out_at(i, SATTIME_YDHMSF_SIZE), chrono_text_fields(data.unix[i], true)) = '\0';
  benchmark::ClobberMemory();
}

void iso_in_ours(std::size_t b, std::size_t e) {
  keep(isodate2unix_n(e - b, &data.iso[b * kIsoWidth], kIsoWidth, &data.dbl[b]));
}
void iso_in_hand(std::size_t b, std::size_t e) {
  double* out = data.dbl.data();
  for (std::size_t i = b; i < e; ++i) out[i] = digits_isodate2unix(&data.iso[i * kIsoWidth]);
  benchmark::ClobberMemory();
}

void parse_ours(std::size_t b, std::size_t e) {
  keep(sattime_parse_n(e - b, &data.iso[b * kIsoWidth], kIsoWidth, SATTIME_UTC, &data.instant[b],
                       nullptr));
}
void parse_hand(std::size_t b, std::size_t e) {
  sattime_instant* out = data.instant.data();
  for (std::size_t i = b; i < e; ++i) {
    const IsoReading r = read_isodate(&data.iso[i * kIsoWidth]);
    const int64_t whole = r.days * 86400 + r.sod;
    // Second 60 takes the step of the second before it.
    const int64_t offset = steps.offset[step_at(steps.unix_from, whole - (r.second == 60))];
    out[i] = {whole + kTai58AtUnix + offset, int64_t{r.ms} * 1'000'000'000'000'000};
  }
  benchmark::ClobberMemory();
}

void format_ours(std::size_t b, std::size_t e) {
  keep(sattime_format_n(e - b, &data.instants[b], SATTIME_UTC, 'A', 3, out_at(b, kFormatWidth),
                        kFormatWidth, nullptr));
}
void format_hand(std::size_t b, std::size_t e) {
  for (std::size_t i = b; i < e; ++i) {
    const sattime_instant t = data.instants[i];
    const std::size_t k = step_at(steps.tai_from, t.sec);
    TextFields f = chrono_civil_fields(t.sec - kTai58AtUnix - steps.offset[k],
                                       static_cast<int>(t.asec / 1'000'000'000'000'000));
    if (k > 0 && t.sec == steps.tai_from[k]) f.second = 60;  // the inserted second
    char* p = out_at(i, kFormatWidth);
    std::memset(put_isodate(p, f), 0, kFormatWidth - 24);
  }
  benchmark::ClobberMemory();
}

void from_unix_ours(std::size_t b, std::size_t e) {
  keep(sattime_from_unix_n(e - b, &data.unix[b], &data.instant[b], nullptr));
}
void from_unix_hand(std::size_t b, std::size_t e) {
  sattime_instant* out = data.instant.data();
  int status = SATTIME_OK;
  for (std::size_t i = b; i < e; ++i) {
    const double u = data.unix[i];
    if (!(u >= static_cast<double>(kUnix1972) && u < 0x1p53)) {
      status = SATTIME_ERANGE;
      continue;
    }
    sattime_instant t = split(u);
    t.sec += kTai58AtUnix + steps.offset[step_at(steps.unix_from, t.sec)];
    out[i] = t;
  }
  keep(status);
  benchmark::ClobberMemory();
}

void to_unix_ours(std::size_t b, std::size_t e) {
  keep(sattime_to_unix_n(e - b, &data.instants[b], &data.dbl[b], nullptr));
}
void to_unix_hand(std::size_t b, std::size_t e) {
  double* out = data.dbl.data();
  for (std::size_t i = b; i < e; ++i) {
    const sattime_instant t = data.instants[i];
    if (t.sec < steps.tai_from[0] || t.asec < 0 || t.asec >= kAtto) {
      out[i] = std::nan("");
      continue;
    }
    // An inserted second gives 23:59:59 and its fraction.
    const int64_t whole = t.sec - kTai58AtUnix - steps.offset[step_at(steps.tai_from, t.sec)];
    out[i] = nearest(whole, t.asec);
  }
  benchmark::ClobberMemory();
}

void from_tai58_ours(std::size_t b, std::size_t e) {
  keep(sattime_from_tai58_n(e - b, &data.tai58[b], &data.instant[b], nullptr));
}
void from_tai58_hand(std::size_t b, std::size_t e) {
  sattime_instant* out = data.instant.data();
  int status = SATTIME_OK;
  for (std::size_t i = b; i < e; ++i) {
    const double s = data.tai58[i];
    if (!(s >= 1.0 && s < 0x1p53)) {
      status = SATTIME_ERANGE;
      continue;
    }
    out[i] = split(s);
  }
  keep(status);
  benchmark::ClobberMemory();
}
void to_tai58_ours(std::size_t b, std::size_t e) {
  keep(sattime_to_tai58_n(e - b, &data.instants[b], &data.dbl[b], nullptr));
}
void to_tai58_hand(std::size_t b, std::size_t e) {
  double* out = data.dbl.data();
  for (std::size_t i = b; i < e; ++i) {
    const sattime_instant t = data.instants[i];
    if (t.sec < 1 || t.sec >= (int64_t{1} << 52) || t.asec < 0 || t.asec >= kAtto) {
      out[i] = std::nan("");
      continue;
    }
    out[i] = nearest(t.sec, t.asec);
  }
  benchmark::ClobberMemory();
}

void cds_ours(std::size_t b, std::size_t e) {
  keep(sattime_cds_decode_n(e - b, &data.cds[b * kCdsSize], kCdsSize, &kCds242, &data.instant[b]));
}
void cds_hand(std::size_t b, std::size_t e) {
  sattime_instant* out = data.instant.data();
  int status = SATTIME_OK;
  for (std::size_t i = b; i < e; ++i) {
    const uint8_t* p = &data.cds[i * kCdsSize];
    const auto day = static_cast<int64_t>(load_be(p, 2));
    const auto ms = static_cast<int64_t>(load_be(p + 2, 4));
    const auto us = static_cast<int64_t>(load_be(p + 6, 2));
    const int64_t midnight = (day - 4383) * 86400;
    if (midnight < kUnix1972) {
      status = SATTIME_ERANGE;
      break;
    }
    const std::size_t k = step_at(steps.unix_from, midnight);
    // Past 86399999 only on a day that ends with an inserted second.
    const bool inserted =
        k + 1 < steps.unix_from.size() && steps.unix_from[k + 1] == midnight + 86400;
    if (us > 999 || ms >= 86'400'000 + (inserted ? 1000 : 0)) {
      status = SATTIME_EBADTEXT;
      break;
    }
    out[i] = {midnight + kTai58AtUnix + steps.offset[k] + ms / 1000,
              ms % 1000 * 1'000'000'000'000'000 + us * 1'000'000'000'000};
  }
  keep(status);
  benchmark::ClobberMemory();
}

void cuc_ours(std::size_t b, std::size_t e) {
  keep(sattime_cuc_to_unix_n(e - b, &data.cuc[b * kCucSize], kCucSize, &kCuc42, &data.dbl[b]));
}
void cuc_hand(std::size_t b, std::size_t e) {
  double* out = data.dbl.data();
  int status = SATTIME_OK;
  for (std::size_t i = b; i < e; ++i) {
    const uint8_t* p = &data.cuc[i * kCucSize];
    const auto sec = static_cast<int64_t>(load_be(p, 4));
    if (sec < steps.tai_from[0]) {
      status = SATTIME_ERANGE;
      break;
    }
    const int64_t whole = sec - kTai58AtUnix - steps.offset[step_at(steps.tai_from, sec)];
    // Exact: 32 bits of seconds and 16 of fraction.
    out[i] = static_cast<double>(whole) + static_cast<double>(load_be(p + 4, 2)) * 0x1p-16;
  }
  keep(status);
  benchmark::ClobberMemory();
}

// Thread-scaling only.
void yds_ours(std::size_t b, std::size_t e) {
  unix2yds_n(e - b, &data.unix[b], &data.year[b], &data.day[b], &data.dbl[b]);
  benchmark::ClobberMemory();
}

// Where a case writes: text records of a width, instants or doubles.
enum class Out { kText, kInstant, kDouble };

struct Case {
  const char* op;
  const char* impl;
  Slice run;
  Out out = Out::kText;
  std::size_t width = 0;  // text record width, or bytes per element copied
};

// The output bytes of element i, and how many.
const char* output(const Case& c, std::size_t i, std::size_t* bytes) {
  switch (c.out) {
    case Out::kInstant:
      *bytes = sizeof(sattime_instant);
      return reinterpret_cast<const char*>(&data.instant[i]);
    case Out::kDouble:
      *bytes = sizeof(double);
      return reinterpret_cast<const char*>(&data.dbl[i]);
    case Out::kText:
      break;
  }
  *bytes = c.width;
  return &data.text[i * c.width];
}

const std::vector<Case>& cases() {
  static const std::vector<Case> v{
      {"unix2isodate_n", "sattime", iso_out_ours, Out::kText, SATTIME_ISODATE_SIZE},
      {"unix2isodate_n", "memcpy", copy<SATTIME_ISODATE_SIZE>, Out::kText, SATTIME_ISODATE_SIZE},
      {"unix2isodate_n", "hand", iso_out_hand, Out::kText, SATTIME_ISODATE_SIZE},
      {"ydhmsf_n", "sattime", ydhmsf_ours, Out::kText, SATTIME_YDHMSF_SIZE},
      {"ydhmsf_n", "memcpy", copy<SATTIME_YDHMSF_SIZE>, Out::kText, SATTIME_YDHMSF_SIZE},
      {"ydhmsf_n", "hand", ydhmsf_hand, Out::kText, SATTIME_YDHMSF_SIZE},
      {"isodate2unix_n", "sattime", iso_in_ours, Out::kDouble},
      {"isodate2unix_n", "memcpy", copy<kIsoWidth>, Out::kText, kIsoWidth},
      {"isodate2unix_n", "hand", iso_in_hand, Out::kDouble},
      {"sattime_parse_n", "sattime", parse_ours, Out::kInstant},
      {"sattime_parse_n", "memcpy", copy<kIsoWidth>, Out::kText, kIsoWidth},
      {"sattime_parse_n", "hand", parse_hand, Out::kInstant},
      {"sattime_format_n", "sattime", format_ours, Out::kText, kFormatWidth},
      {"sattime_format_n", "memcpy", copy<kFormatWidth>, Out::kText, kFormatWidth},
      {"sattime_format_n", "hand", format_hand, Out::kText, kFormatWidth},
      {"sattime_from_unix_n", "sattime", from_unix_ours, Out::kInstant},
      {"sattime_from_unix_n", "memcpy", copy<16>, Out::kText, 16},
      {"sattime_from_unix_n", "hand", from_unix_hand, Out::kInstant},
      {"sattime_to_unix_n", "sattime", to_unix_ours, Out::kDouble},
      {"sattime_to_unix_n", "memcpy", copy<16>, Out::kText, 16},
      {"sattime_to_unix_n", "hand", to_unix_hand, Out::kDouble},
      {"sattime_from_tai58_n", "sattime", from_tai58_ours, Out::kInstant},
      {"sattime_from_tai58_n", "memcpy", copy<16>, Out::kText, 16},
      {"sattime_from_tai58_n", "hand", from_tai58_hand, Out::kInstant},
      {"sattime_to_tai58_n", "sattime", to_tai58_ours, Out::kDouble},
      {"sattime_to_tai58_n", "memcpy", copy<16>, Out::kText, 16},
      {"sattime_to_tai58_n", "hand", to_tai58_hand, Out::kDouble},
      {"cds_decode_n", "sattime", cds_ours, Out::kInstant},
      {"cds_decode_n", "memcpy", copy<16>, Out::kText, 16},
      {"cds_decode_n", "hand", cds_hand, Out::kInstant},
      {"cuc_to_unix_n", "sattime", cuc_ours, Out::kDouble},
      {"cuc_to_unix_n", "memcpy", copy<8>, Out::kText, 8},
      {"cuc_to_unix_n", "hand", cuc_hand, Out::kDouble},
  };
  return v;
}

// The compute-bound forms whose speed-up over caller threads is measured.
const std::vector<Case>& threaded() {
  static const std::vector<Case> v{
      {"unix2yds_n", "sattime", yds_ours},
      {"unix2isodate_n", "sattime", iso_out_ours},
      {"isodate2unix_n", "sattime", iso_in_ours},
      {"sattime_from_unix_n", "sattime", from_unix_ours},
      {"cds_decode_n", "sattime", cds_ours},
  };
  return v;
}

// Every hand loop gives the library's output on every element.
void check_hand_loops() {
  const Case* ours = nullptr;
  int checked = 0;
  for (const Case& c : cases()) {
    if (std::strcmp(c.impl, "sattime") == 0) ours = &c;
    if (std::strcmp(c.impl, "hand") != 0) continue;
    std::size_t bytes = 0;
    ours->run(0, count);
    const char* first = output(*ours, 0, &bytes);
    std::memcpy(data.check.data(), first, count * bytes);
    c.run(0, count);
    if (std::memcmp(data.check.data(), first, count * bytes) != 0) {
      std::size_t i = 0;
      while (std::memcmp(&data.check[i * bytes], output(c, i, &bytes), bytes) == 0) ++i;
      std::fprintf(stderr, "%s: the hand loop differs from the library at element %zu\n", c.op, i);
      std::exit(1);
    }
    ++checked;
  }
  std::fprintf(stderr, "%d hand loops give the library's output on all %zu elements\n", checked,
               count);
}

int run_benchmarks(int argc, char** argv) {
  for (const Case& c : cases()) {
    const std::string name = std::string("floor/") + c.op + "/" + c.impl;
    const bool copies = std::strcmp(c.impl, "memcpy") == 0;
    benchmark::RegisterBenchmark(name.c_str(), [c, copies](benchmark::State& state) {
      for (auto _ : state) c.run(0, count);
      state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
      if (copies) state.counters["bytes"] = static_cast<double>(c.width);
    });
  }
  for (const Case& c : threaded()) {
    for (const int k : {1, 2, 4, 8}) {
      const std::string name = std::string("threads/") + c.op + "/" + std::to_string(k);
      benchmark::RegisterBenchmark(name.c_str(), [run = c.run, k](benchmark::State& state) {
        std::vector<std::thread> pool;
        for (auto _ : state) {
          for (int j = 0; j < k; ++j) pool.emplace_back(run, count * j / k, count * (j + 1) / k);
          for (std::thread& t : pool) t.join();
          pool.clear();
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
      })->UseRealTime();
    }
  }
  benchmark::AddCustomContext("count", std::to_string(count));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

int run_callgrind(const std::vector<std::string>& filters) {
  for (const Case& c : cases()) {
    const std::string name = std::string(c.op) + "/" + c.impl;
    bool wanted = filters.empty();
    for (const std::string& f : filters) wanted = wanted || name.find(f) != std::string::npos;
    if (!wanted) continue;
    c.run(0, count);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    c.run(0, count);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name.c_str());
  }
  std::printf("%zu\n", count);
  return 0;
}

}  // namespace
}  // namespace sattime::bench

int main(int argc, char** argv) {
  namespace sb = sattime::bench;
  bool callgrind = false, counted = false;
  std::vector<char*> rest{argv[0]};
  std::vector<std::string> filters;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--callgrind") {
      callgrind = true;
    } else if (arg.rfind("--count=", 0) == 0) {
      sb::count = std::strtoull(arg.c_str() + 8, nullptr, 10);
      counted = true;
    } else {
      rest.push_back(argv[a]);
      filters.push_back(arg);
    }
  }
  if (callgrind && !counted) sb::count = 100'000;
  if (sb::count == 0) return 2;
  sb::make_data();
  sb::check_hand_loops();
  if (callgrind) return sb::run_callgrind(filters);
  int n = static_cast<int>(rest.size());
  return sb::run_benchmarks(n, rest.data());
}
