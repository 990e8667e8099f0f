// CUC, CDS and CCS T-fields on arbitrary bytes and arbitrary instants. For
// every layout the input picks: a CUC code decodes to the count plus the
// fraction rounded up to the attosecond (128-bit arithmetic here) and
// encodes back to the same bytes (up to 7 fine octets; above, to a code of
// the same instant); a CDS or CCS code either is refused or encodes back to
// the same bytes; an instant encodes to the tick at or before it; the bulk
// forms give the scalar results record by record. Records sit in exact-size heap
// blocks so that AddressSanitizer sees any read past the last one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "check.hpp"
#include "sattime.h"

using namespace sattime::fuzz;

namespace {

using U128 = unsigned __int128;
// One second in attoseconds. It fits in int64_t, whose limit is about 9.22e18, but a product with
// it generally needs 128 bits.
constexpr int64_t kAtto = 1'000'000'000'000'000'000;

// Comparing the two members suffices because asec is kept in 0..kAtto-1, which gives each instant
// one representation. The ordering in before() rests on the same rule.
bool same(const sattime_instant& a, const sattime_instant& b) {
  return a.sec == b.sec && a.asec == b.asec;
}
bool before(const sattime_instant& a, const sattime_instant& b) {
  return a.sec < b.sec || (a.sec == b.sec && a.asec < b.asec);
}
// Zero octets give 0, which is how a layout without a fraction or sub-millisecond field is
// handled.
U128 big_endian(const uint8_t* p, int k) {
  U128 v = 0;
  for (int i = 0; i < k; ++i) v = v * 256 + p[i];
  return v;
}

// ceil(ticks * 10^18 / 2^k), k <= 80: the product split at 2^64.
int64_t ticks_atto(U128 ticks, int k) {
  // Here ticks is below 2^64 and kAtto below 2^60, so the product fits in 128 bits. Adding 2^k - 1
  // before the shift rounds up: one tick at k = 24 is 59604644775.39 attoseconds and gives
  // 59604644776.
  if (k <= 64) return static_cast<int64_t>((ticks * kAtto + ((U128{1} << k) - 1)) >> k);
  // Beyond 64 bits the full product could pass 2^128, so it is built as hi * 2^64 plus the low
  // half of lo, with the carry of lo added to hi.
  const U128 lo = static_cast<uint64_t>(ticks) * U128{kAtto};
  const U128 hi = (ticks >> 64) * kAtto + (lo >> 64);
  const int m = k - 64;
  // Rounding up needs to know whether the shift drops a set bit, either in the low 64 bits or in
  // the lowest m bits of hi. With 64 or more fraction bits the result can reach kAtto itself, for
  // example when all of them are set.
  const bool rest = static_cast<uint64_t>(lo) != 0 || (hi & ((U128{1} << m) - 1)) != 0;
  return static_cast<int64_t>((hi >> m) + rest);
}

// The code after `code` as one big-endian number; false past the last.
bool successor(std::vector<uint8_t>* code) {
  // Adds one at the last octet and carries while an octet wraps to zero: 01 FF becomes 02 00. A
  // code of all FF octets has no successor.
  for (size_t i = code->size(); i-- > 0;) {
    if (++(*code)[i] != 0) return true;
  }
  return false;
}

// Two directions are tested. Each record is decoded, compared with 128-bit arithmetic and encoded
// again; then the arbitrary instant probe is encoded and its code decoded. The bulk calls run
// first so that the loop can compare them record by record.
void check_cuc(const sattime_cuc_format& f, const std::vector<uint8_t>& block, size_t stride,
               size_t n, const sattime_instant& probe) {
  const size_t len = static_cast<size_t>(f.coarse + f.fine);
  const int k = 8 * f.fine;
  std::vector<sattime_instant> bulk(n);
  std::vector<double> tai58(n), unix(n);
  const int bulk_status = sattime_cuc_decode_n(n, block.data(), stride, &f, bulk.data());
  const int tai58_status = sattime_cuc_to_tai58_n(n, block.data(), stride, &f, tai58.data());
  const int unix_status = sattime_cuc_to_unix_n(n, block.data(), stride, &f, unix.data());
  // A bulk call must report the status of its first failing record. Conversion to Unix seconds can
  // fail where decoding succeeds, so it has a separate record of its first failure.
  int first_bad = SATTIME_OK, first_bad_unix = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* code = block.data() + i * stride;
    sattime_instant t{};
    const int status = sattime_cuc_decode(code, len, &f, &t);
    // The doubles: the decoded instant's, bit for bit, alone and in bulk.
    double x = 0, u = 0;
    const int tai58_one = sattime_cuc_to_tai58(code, len, &f, &x);
    const int unix_one = sattime_cuc_to_unix(code, len, &f, &u);
    require(tai58_one == status, "cuc_to_tai58 status %d, decode %d", tai58_one, status);
    if (unix_one != SATTIME_OK && first_bad_unix == SATTIME_OK) first_bad_unix = unix_one;
    if (status == SATTIME_OK) {
      const double want = sattime_to_tai58(t);
      // memcmp compares the bits, so it is stricter than ==, which would accept -0.0 for 0.0.
      require(std::memcmp(&x, &want, sizeof x) == 0, "cuc_to_tai58 is not the instant's double");
      if (tai58_status == SATTIME_OK) {
        require(std::memcmp(&tai58[i], &x, sizeof x) == 0, "cuc_to_tai58_n record %zu", i);
      }
    }
    if (unix_one == SATTIME_OK) {
      const double want = sattime_to_unix(t);
      require(std::memcmp(&u, &want, sizeof u) == 0, "cuc_to_unix is not the instant's double");
      if (unix_status == SATTIME_OK) {
        require(std::memcmp(&unix[i], &u, sizeof u) == 0, "cuc_to_unix_n record %zu", i);
      }
    }
    const U128 count = big_endian(code, f.coarse);
    const int64_t atto = ticks_atto(big_endian(code + f.coarse, f.fine), k);
    // The epoch may be any int64_t second, so the sum is formed in 128 bits. The last term carries
    // a full second: an epoch asec of 5e17 plus a one-octet fraction of 80 hex, also 5e17, adds 1
    // and leaves asec 0.
    const __int128 sec =
        __int128{f.epoch.sec} + static_cast<__int128>(count) + (f.epoch.asec + atto >= kAtto);
    // The count is not negative, so the sum can pass int64_t at the top but not at the bottom.
    if (sec > INT64_MAX) {
      require(status == SATTIME_ERANGE, "CUC past int64 gave status %d", status);
      if (first_bad == SATTIME_OK) first_bad = status;
      continue;
    }
    require(status == SATTIME_OK, "CUC %d+%d decode failed: %d", f.coarse, f.fine, status);
    require(t.sec == static_cast<int64_t>(sec) && t.asec == (f.epoch.asec + atto) % kAtto,
            "CUC %d+%d decode gave %lld.%018lld", f.coarse, f.fine, static_cast<long long>(t.sec),
            static_cast<long long>(t.asec));
    std::vector<uint8_t> back(len);
    const int back_status = sattime_cuc_encode(t, &f, back.data(), len);
    // Seven fine octets make a tick of about 13.9 attoseconds, so rounding up to a whole
    // attosecond stays inside the tick and the code comes back unchanged. With eight octets, 18 or
    // so codes share one attosecond; the encoder may then return a later code of the same instant,
    // but not an earlier one.
    if (f.fine <= 7) {
      require(back_status == SATTIME_OK && std::equal(back.begin(), back.end(), code),
              "CUC %d+%d encode(decode(c)) differs from c", f.coarse, f.fine);
    } else if (back_status == SATTIME_OK) {
      sattime_instant again{};
      require(sattime_cuc_decode(back.data(), len, &f, &again) == SATTIME_OK && same(again, t) &&
                  !std::lexicographical_compare(back.begin(), back.end(), code, code + len),
              "CUC %d+%d encode(decode(c)) is no later code of the same instant", f.coarse, f.fine);
    } else {
      // If the fraction rounds up to a whole second while the coarse count is at its top, the
      // instant no longer fits the layout, so this refusal is accepted.
      require(back_status == SATTIME_ERANGE, "CUC %d+%d encode(decode(c)) gave %d", f.coarse,
              f.fine, back_status);
    }
    if (bulk_status == SATTIME_OK) require(same(bulk[i], t), "cuc_decode_n record %zu", i);
  }
  require(bulk_status == first_bad && tai58_status == first_bad,
          "cuc_decode_n status %d, cuc_to_tai58_n %d, scalar %d", bulk_status, tai58_status,
          first_bad);
  require(unix_status == first_bad_unix, "cuc_to_unix_n status %d, scalar %d", unix_status,
          first_bad_unix);

  // The encoder must round down: the decoded code may not lie after probe, and the next code, if
  // there is one, must lie after it. Together these pin the code to a single tick.
  std::vector<uint8_t> code(len);
  const int status = sattime_cuc_encode(probe, &f, code.data(), len);
  if (status == SATTIME_OK) {
    sattime_instant back{};
    require(sattime_cuc_decode(code.data(), len, &f, &back) == SATTIME_OK && !before(probe, back),
            "CUC decode(encode(t)) after t");
    // With eight or more fine octets a tick is shorter than an attosecond, so nothing may be lost.
    if (f.fine >= 8) require(same(probe, back), "CUC of 8+ fine octets: decode(encode(t)) != t");
    std::vector<uint8_t> up = code;
    if (successor(&up)) {
      sattime_instant after{};
      // The next tick can fall past int64_t seconds. Decoding then fails and leaves no upper bound
      // to compare.
      if (sattime_cuc_decode(up.data(), len, &f, &after) == SATTIME_OK) {
        require(before(probe, after), "CUC t at or past decode(encode(t)) + one tick");
      }
    }
  } else {
    require(status == SATTIME_ERANGE, "CUC encode of a valid instant gave %d", status);
  }
}

// Follows the plan of check_cuc, but a CDS code can hold field values that mean nothing, so a
// refusal is a legitimate result and an accepted code must come back byte for byte.
void check_cds(const sattime_cds_format& f, const std::vector<uint8_t>& block, size_t stride,
               size_t n, const sattime_instant& probe) {
  const size_t len = static_cast<size_t>(f.day_octets + 4 + f.submilli_octets);
  std::vector<sattime_instant> bulk(n);
  std::vector<double> unix(n);
  const int bulk_status = sattime_cds_decode_n(n, block.data(), stride, &f, bulk.data());
  const int unix_status = sattime_cds_to_unix_n(n, block.data(), stride, &f, unix.data());
  int first_bad = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* code = block.data() + i * stride;
    sattime_instant t{};
    const int status = sattime_cds_decode(code, len, &f, &t);
    // The four octets after the day hold milliseconds of the day. The bound below is 86,401,000
    // because a day with an inserted second lasts 86,401 s. The sub-millisecond part must stay
    // under one millisecond: 1000 microseconds in two octets, 10^9 picoseconds in four.
    const U128 ms = big_endian(code + f.day_octets, 4);
    const U128 sub = big_endian(code + f.day_octets + 4, f.submilli_octets);
    if (ms >= 86'401'000 || (f.submilli_octets == 2 && sub >= 1000) ||
        (f.submilli_octets == 4 && sub >= 1'000'000'000)) {
      // Unless the day itself is out of range (before 1972), which is told first.
      require(status == SATTIME_EBADTEXT || status == SATTIME_ERANGE,
              "CDS field out of range gave %d", status);
    }
    if (status != SATTIME_OK) {
      require(status == SATTIME_EBADTEXT || status == SATTIME_ERANGE, "CDS status %d", status);
      if (first_bad == SATTIME_OK) first_bad = status;
      continue;
    }
    std::vector<uint8_t> back(len);
    require(sattime_cds_encode(t, &f, back.data(), len) == SATTIME_OK &&
                std::equal(back.begin(), back.end(), code),
            "CDS encode(decode(c)) differs from c");
    double u = 0;
    // A code that decodes must also convert to Unix seconds, so one first_bad serves both bulk
    // calls here, unlike in check_cuc.
    require(sattime_cds_to_unix(code, len, &f, &u) == SATTIME_OK, "cds_to_unix failed");
    if (bulk_status == SATTIME_OK) {
      require(same(bulk[i], t) && unix[i] == u, "cds_decode_n record %zu", i);
    }
  }
  require(bulk_status == first_bad && unix_status == first_bad, "cds _n status %d, scalar %d",
          bulk_status, first_bad);

  std::vector<uint8_t> code(len);
  const int status = sattime_cds_encode(probe, &f, code.data(), len);
  if (status == SATTIME_OK) {
    sattime_instant back{};
    require(sattime_cds_decode(code.data(), len, &f, &back) == SATTIME_OK && !before(probe, back),
            "CDS decode(encode(t)) after t");
    // The smallest step in attoseconds: a picosecond with four sub-millisecond octets, a
    // microsecond with two, a millisecond with none.
    const int64_t tick = f.submilli_octets == 4   ? 1'000'000
                         : f.submilli_octets == 2 ? 1'000'000'000'000
                                                  : 1'000'000'000'000'000;
    // The widening to 128 bits comes before the subtraction and the product, since seconds times
    // 10^18 would soon overflow int64_t. The check above has already shown that the gap is not
    // negative.
    const __int128 gap = (__int128{probe.sec} - back.sec) * kAtto + (probe.asec - back.asec);
    require(gap < tick, "CDS encode dropped more than one tick");
  } else {
    require(status == SATTIME_ERANGE, "CDS encode of a valid instant gave %d", status);
  }
}

void check_ccs(const sattime_ccs_format& f, const std::vector<uint8_t>& block, size_t stride,
               size_t n, const sattime_instant& probe) {
  const size_t len = static_cast<size_t>(7 + f.subsec_octets);
  // The value {7, 7} marks untouched output. A refused code must leave its instant alone, and one
  // bad record must leave the whole bulk output unwritten, including records decoded before it.
  std::vector<sattime_instant> bulk(n, sattime_instant{7, 7});
  const int bulk_status = sattime_ccs_decode_n(n, block.data(), stride, &f, bulk.data());
  int first_bad = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* code = block.data() + i * stride;
    sattime_instant t{7, 7};
    const int status = sattime_ccs_decode(code, len, &f, &t);
    if (status != SATTIME_OK) {
      require(status == SATTIME_EFIELD || status == SATTIME_ERANGE, "CCS status %d", status);
      require(same(t, sattime_instant{7, 7}), "a refused CCS code wrote its instant");
      if (first_bad == SATTIME_OK) first_bad = status;
      continue;
    }
    std::vector<uint8_t> back(len);
    require(sattime_ccs_encode(t, &f, back.data(), len) == SATTIME_OK &&
                std::equal(back.begin(), back.end(), code),
            "CCS encode(decode(c)) differs from c");
    if (bulk_status == SATTIME_OK) require(same(bulk[i], t), "ccs_decode_n record %zu", i);
  }
  require(bulk_status == first_bad, "ccs_decode_n status %d, scalar %d", bulk_status, first_bad);
  if (bulk_status != SATTIME_OK) {
    for (const sattime_instant& x : bulk) require(same(x, {7, 7}), "a failed ccs_decode_n wrote");
  }

  std::vector<uint8_t> code(len);
  const int status = sattime_ccs_encode(probe, &f, code.data(), len);
  if (status == SATTIME_OK) {
    sattime_instant back{};
    require(sattime_ccs_decode(code.data(), len, &f, &back) == SATTIME_OK && !before(probe, back),
            "CCS decode(encode(t)) after t");
    // Each sub-second octet carries two decimal digits, so the unit shrinks a hundredfold per
    // octet: two octets give 10^14 attoseconds, or 100 microseconds.
    int64_t unit = kAtto;
    for (int i = 0; i < f.subsec_octets; ++i) unit /= 100;
    // Dropping digits may not change the second, so the seconds must match exactly and the
    // subtraction of asec stays within one second.
    require(probe.sec == back.sec && probe.asec - back.asec < unit,
            "CCS encode dropped more than one unit");
  } else {
    require(status == SATTIME_ERANGE, "CCS encode of a valid instant gave %d", status);
  }
}

}  // namespace

// libFuzzer calls this once before the first input. The final 0 keeps a QXVARROOT that is already
// set, so another data directory can be chosen from outside.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QXVARROOT", SATTIME_DATA_DIR, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int kind = in.ConsumeIntegralInRange(0, 2);  // CUC, CDS, CCS
  const bool is_cds = kind == 1;
  // Ten fine octets are 80 bits, the most ticks_atto can handle; a wider range here needs a change
  // there. All three layouts are drawn whatever the kind, so the bytes that follow keep their
  // position in the input.
  sattime_cuc_format cuc{in.ConsumeIntegralInRange(1, 7), in.ConsumeIntegralInRange(0, 10), {0, 0}};
  const sattime_ccs_format ccs{in.ConsumeIntegralInRange(0, 1), in.ConsumeIntegralInRange(0, 6)};
  sattime_cds_format cds{in.ConsumeIntegralInRange(2, 3), 2 * in.ConsumeIntegralInRange(0, 2), 0};
  // Without this draw both epochs keep their zeros. With it, extreme epochs exercise the overflow
  // paths of the decoders.
  if (in.ConsumeBool()) {
    cuc.epoch = {in.ConsumeIntegral<int64_t>(), in.ConsumeIntegralInRange<int64_t>(0, kAtto - 1)};
    cds.epoch_days = in.ConsumeIntegral<int32_t>();
  }
  const sattime_instant probe{in.ConsumeIntegral<int64_t>(),
                              in.ConsumeIntegralInRange<int64_t>(0, kAtto - 1)};
  const size_t len = kind == 2 ? static_cast<size_t>(7 + ccs.subsec_octets)
                     : is_cds  ? static_cast<size_t>(cds.day_octets + 4 + cds.submilli_octets)
                               : static_cast<size_t>(cuc.coarse + cuc.fine);
  // The stride is at least one code long, so records do not overlap; a larger one leaves gap bytes
  // that the bulk decoders must skip.
  const size_t stride = in.ConsumeIntegralInRange<size_t>(len, 2 * len);
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  if (bytes.size() < len) return 0;
  // Counts the records that fit when the last one needs no padding: 20 bytes with len 6 and stride
  // 8 give 14 / 8 + 1 = 2 records. The block is then cut to 8 + 6 = 14 bytes, so it ends exactly
  // at the last code.
  const size_t n = (bytes.size() - len) / stride + 1;
  const std::vector<uint8_t> block(bytes.begin(),
                                   bytes.begin() + static_cast<long>((n - 1) * stride + len));
  if (kind == 2) {
    check_ccs(ccs, block, stride, n, probe);
  } else if (is_cds) {
    check_cds(cds, block, stride, n, probe);
  } else {
    check_cuc(cuc, block, stride, n, probe);
  }
  return 0;
}
