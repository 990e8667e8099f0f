// CUC and CDS T-fields on arbitrary bytes and arbitrary instants. For every
// layout the input picks: a CUC code decodes to the count plus the fraction
// rounded up to the attosecond (128-bit arithmetic here) and encodes back to
// the same bytes; a CDS code either is refused or encodes back to the same
// bytes; an instant encodes to the tick at or before it; the bulk forms give
// the scalar results record by record. Records sit in exact-size heap
// blocks so that AddressSanitizer sees any read past the last one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "check.hpp"
#include "sattime.h"

using namespace sattime::fuzz;

namespace {

using U128 = unsigned __int128;
constexpr int64_t kAtto = 1'000'000'000'000'000'000;

bool same(const sattime_instant& a, const sattime_instant& b) {
  return a.sec == b.sec && a.asec == b.asec;
}
bool before(const sattime_instant& a, const sattime_instant& b) {
  return a.sec < b.sec || (a.sec == b.sec && a.asec < b.asec);
}
U128 big_endian(const uint8_t* p, int k) {
  U128 v = 0;
  for (int i = 0; i < k; ++i) v = v * 256 + p[i];
  return v;
}

void check_cuc(const sattime_cuc_format& f, const std::vector<uint8_t>& block, size_t stride,
               size_t n, const sattime_instant& probe) {
  const size_t len = static_cast<size_t>(f.coarse + f.fine);
  const int k = 8 * f.fine;
  std::vector<sattime_instant> bulk(n);
  const int bulk_status = sattime_cuc_decode_n(n, block.data(), stride, &f, bulk.data());
  int first_bad = SATTIME_OK;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* code = block.data() + i * stride;
    sattime_instant t{};
    const int status = sattime_cuc_decode(code, len, &f, &t);
    const U128 count = big_endian(code, f.coarse);
    const auto atto = static_cast<int64_t>(
        (big_endian(code + f.coarse, f.fine) * kAtto + ((U128{1} << k) - 1)) >> k);
    const __int128 sec = __int128{f.epoch.sec} + static_cast<__int128>(count) +
                         (f.epoch.asec + atto >= kAtto);
    if (sec > INT64_MAX) {
      require(status == SATTIME_ERANGE, "CUC past int64 gave status %d", status);
      if (first_bad == SATTIME_OK) first_bad = status;
      continue;
    }
    require(status == SATTIME_OK, "CUC %d+%d decode failed: %d", f.coarse, f.fine, status);
    require(t.sec == static_cast<int64_t>(sec) && t.asec == (f.epoch.asec + atto) % kAtto,
            "CUC %d+%d decode gave %lld.%018lld", f.coarse, f.fine,
            static_cast<long long>(t.sec), static_cast<long long>(t.asec));
    std::vector<uint8_t> back(len);
    require(sattime_cuc_encode(t, &f, back.data(), len) == SATTIME_OK &&
                std::equal(back.begin(), back.end(), code),
            "CUC %d+%d encode(decode(c)) differs from c", f.coarse, f.fine);
    if (bulk_status == SATTIME_OK) require(same(bulk[i], t), "cuc_decode_n record %zu", i);
  }
  require(bulk_status == first_bad, "cuc_decode_n status %d, scalar %d", bulk_status, first_bad);

  std::vector<uint8_t> code(len);
  const int status = sattime_cuc_encode(probe, &f, code.data(), len);
  if (status == SATTIME_OK) {
    sattime_instant back{};
    require(sattime_cuc_decode(code.data(), len, &f, &back) == SATTIME_OK && !before(probe, back),
            "CUC decode(encode(t)) after t");
    const U128 next = big_endian(code.data(), static_cast<int>(len)) + 1;
    if (next >> (8 * len) == 0) {
      std::vector<uint8_t> up(len);
      for (size_t i = len; i-- > 0;) up[i] = static_cast<uint8_t>(next >> (8 * (len - 1 - i)));
      sattime_instant after{};
      if (sattime_cuc_decode(up.data(), len, &f, &after) == SATTIME_OK) {
        require(before(probe, after), "CUC t at or past decode(encode(t)) + one tick");
      }
    }
  } else {
    require(status == SATTIME_ERANGE, "CUC encode of a valid instant gave %d", status);
  }
}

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
    const int64_t tick = f.submilli_octets == 4 ? 1'000'000 : f.submilli_octets == 2 ? 1'000'000'000'000 : 1'000'000'000'000'000;
    const __int128 gap = (__int128{probe.sec} - back.sec) * kAtto + (probe.asec - back.asec);
    require(gap < tick, "CDS encode dropped more than one tick");
  } else {
    require(status == SATTIME_ERANGE, "CDS encode of a valid instant gave %d", status);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QXVARROOT", SATTIME_DATA_DIR, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool is_cds = in.ConsumeBool();
  sattime_cuc_format cuc{in.ConsumeIntegralInRange(1, 7), in.ConsumeIntegralInRange(0, 6),
                         {0, 0}};
  sattime_cds_format cds{in.ConsumeIntegralInRange(2, 3), 2 * in.ConsumeIntegralInRange(0, 2), 0};
  if (in.ConsumeBool()) {
    cuc.epoch = {in.ConsumeIntegral<int64_t>(), in.ConsumeIntegralInRange<int64_t>(0, kAtto - 1)};
    cds.epoch_days = in.ConsumeIntegral<int32_t>();
  }
  const sattime_instant probe{in.ConsumeIntegral<int64_t>(),
                              in.ConsumeIntegralInRange<int64_t>(0, kAtto - 1)};
  const size_t len = is_cds ? static_cast<size_t>(cds.day_octets + 4 + cds.submilli_octets)
                            : static_cast<size_t>(cuc.coarse + cuc.fine);
  const size_t stride = in.ConsumeIntegralInRange<size_t>(len, 2 * len);
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  if (bytes.size() < len) return 0;
  const size_t n = (bytes.size() - len) / stride + 1;
  const std::vector<uint8_t> block(bytes.begin(),
                                   bytes.begin() + static_cast<long>((n - 1) * stride + len));
  if (is_cds) {
    check_cds(cds, block, stride, n, probe);
  } else {
    check_cuc(cuc, block, stride, n, probe);
  }
  return 0;
}
