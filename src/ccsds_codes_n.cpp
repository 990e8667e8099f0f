// CUC and CDS time codes in bulk: n records at a byte stride, straight out
// of packet buffers. The format is checked once. A CUC layout is a template
// instance, so each record is a fixed set of loads, a multiply and an add
// (for the doubles of binary fractions, loads and one exact sum); each CDS
// layout has its own loop too. The CDS forms check every record's fields
// first (the TAI-UTC steps are looked at only for the first step and for a
// day's last second) and then keep one UTC cursor (utc.hpp) from record to
// record, so that sorted records look the steps up once per step. Nothing is
// written until every record has passed.
#include <array>
#include <utility>

#include "ccsds_codes.hpp"

using namespace sattime::detail;
using namespace sattime::detail::ccsds;

namespace {

// The instants of records [0, n) through a layout fixed at compile time;
// the epoch is added without a check, the caller having shown that no count
// can leave int64.
template <int kCoarse, int kFine>
void cuc_decode_fixed(size_t n, const uint8_t* t, size_t stride, const sattime_instant& epoch,
                      sattime_instant* out) noexcept {
  const int64_t sec = epoch.sec, asec = epoch.asec;
  if (asec == 0 && kFine <= 2) {
    // An exact fraction on a whole-second epoch never carries.
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* rec = t + i * stride;
      out[i] = {sec + static_cast<int64_t>(load_be(rec, kCoarse)),
                fine_to_atto(load_fine(rec + kCoarse, kFine), 8 * kFine)};
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* rec = t + i * stride;
    const uint64_t count = load_be(rec, kCoarse);
    const int64_t a = asec + fine_to_atto(load_fine(rec + kCoarse, kFine), 8 * kFine);
    const int64_t carry = a >= kAttoPerSecond;
    out[i] = {sec + static_cast<int64_t>(count) + carry, a - carry * kAttoPerSecond};
  }
}

// The codes of instants [0, n) through a layout fixed at compile time, so
// that the fraction's scaling divides by constants: first every instant is
// checked, then the codes are written.
template <int kCoarse, int kFine>
int cuc_encode_fixed(size_t n, const sattime_instant* t, const sattime_instant& epoch, uint8_t* out,
                     size_t stride) noexcept {
  const sattime_cuc_format f{kCoarse, kFine, epoch};
  for (size_t i = 0; i < n; ++i) {
    CucFields c{};
    const int status = asec_in_range(t[i]) ? cuc_fields(t[i], f, &c) : SATTIME_EARG;
    if (status != SATTIME_OK) return status;
  }
  for (size_t i = 0; i < n; ++i) {
    CucFields c{};
    cuc_fields(t[i], f, &c);
    cuc_store(c, f, out + i * stride);
  }
  return SATTIME_OK;
}

using CucDecoder = void (*)(size_t, const uint8_t*, size_t, const sattime_instant&,
                            sattime_instant*) noexcept;
using CucEncoder = int (*)(size_t, const sattime_instant*, const sattime_instant&, uint8_t*,
                           size_t) noexcept;

// Table of Fn<c, f> for every layout, at [c - 1][f].
template <class Fn, template <int, int> class Pick, int kCoarse, size_t... kFine>
constexpr std::array<Fn, sizeof...(kFine)> layout_row(std::index_sequence<kFine...>) {
  return {Pick<kCoarse, static_cast<int>(kFine)>::fn...};
}
template <class Fn, template <int, int> class Pick, size_t... kCoarse>
constexpr auto layout_table(std::index_sequence<kCoarse...>) {
  return std::array{layout_row<Fn, Pick, static_cast<int>(kCoarse) + 1>(
      std::make_index_sequence<kMaxFine + 1>{})...};
}
template <int kCoarse, int kFine>
struct PickDecoder {
  static constexpr CucDecoder fn = cuc_decode_fixed<kCoarse, kFine>;
};
template <int kCoarse, int kFine>
struct PickEncoder {
  static constexpr CucEncoder fn = cuc_encode_fixed<kCoarse, kFine>;
};
constexpr auto kCucDecoders =
    layout_table<CucDecoder, PickDecoder>(std::make_index_sequence<kMaxCoarse>{});
constexpr auto kCucEncoders =
    layout_table<CucEncoder, PickEncoder>(std::make_index_sequence<kMaxCoarse>{});

// SATTIME_OK when the records and the format can be read: n of them of
// `length` bytes at `stride`, their span within the address space (so that
// no record's address wraps).
template <class Format>
int check_records(size_t n, const void* t, size_t stride, const Format* f, const void* out,
                  bool (*format_ok)(const Format&) noexcept,
                  size_t (*length)(const Format&) noexcept) noexcept {
  if (f == nullptr || !format_ok(*f)) return SATTIME_EARG;
  const size_t len = length(*f);  // at least 1
  if (t == nullptr || out == nullptr || stride < len) return SATTIME_ESIZE;
  if (n > 0 && n - 1 > (SIZE_MAX - len) / stride) return SATTIME_ESIZE;
  return SATTIME_OK;
}

int cuc_decode_all(size_t n, const uint8_t* t, size_t stride, const sattime_cuc_format* f,
                   sattime_instant* out) noexcept {
  if (n == 0) return SATTIME_OK;
  const int status = check_records(n, t, stride, f, out, cuc_format_ok, cuc_length);
  if (status != SATTIME_OK) return status;
  // The largest count is below 2^(8 coarse) and the fraction's carry adds one.
  const int64_t room = int64_t{1} << (8 * f->coarse);
  if (f->epoch.sec > INT64_MAX - room) {
    for (size_t i = 0; i < n; ++i) {
      sattime_instant x{};
      const int s = cuc_decode_core(t + i * stride, *f, &x);
      if (s != SATTIME_OK) return s;
    }
  }
  kCucDecoders[static_cast<size_t>(f->coarse - 1)][static_cast<size_t>(f->fine)](n, t, stride,
                                                                                 f->epoch, out);
  return SATTIME_OK;
}

// The status of n CDS records: the first failing record's, else SATTIME_OK.
int cds_check_all(const UtcSteps& s, size_t n, const uint8_t* t, size_t stride,
                  const sattime_cds_format& f) noexcept {
  UtcCursor cursor(s);
  return with_cds_layout(f, [&](const auto& g) {
    for (size_t i = 0; i < n; ++i) {
      const int status = cds_check(cursor, cds_load(t + i * stride, g), g);
      if (status != SATTIME_OK) return status;
    }
    return SATTIME_OK;
  });
}

// Checks the format, loads the steps and checks every record: the common
// start of the CDS bulk forms.
int cds_start(size_t n, const uint8_t* t, size_t stride, const sattime_cds_format* f,
              const void* out, const UtcSteps** steps) noexcept {
  int status = check_records(n, t, stride, f, out, cds_format_ok, cds_length);
  if (status == SATTIME_OK) status = utc_steps(steps);
  if (status == SATTIME_OK) status = cds_check_all(**steps, n, t, stride, *f);
  return status;
}

// out[i] = convert(cursor, fields of record i, layout) for the n CDS records,
// once the format and every record have passed; one UTC cursor throughout.
template <class Out, class Convert>
int cds_convert_n(size_t n, const uint8_t* t, size_t stride, const sattime_cds_format* f, Out* out,
                  Convert convert) noexcept {
  if (n == 0) return SATTIME_OK;
  const UtcSteps* steps = nullptr;
  const int status = cds_start(n, t, stride, f, out, &steps);
  if (status != SATTIME_OK) return status;
  UtcCursor cursor(*steps);
  return with_cds_layout(*f, [&](const auto& g) {
    for (size_t i = 0; i < n; ++i) out[i] = convert(cursor, cds_load(t + i * stride, g), g);
    return SATTIME_OK;
  });
}

// ---- CUC codes whose fractions are whole 2^-18 s (at most two fine
// octets, an epoch in such units): a record is the count of seconds after
// the epoch's and a number of units (below 2^19, the epoch's added), read
// straight into doubles without the instants in between.

template <int kCoarse, int kFine>
struct CucLayout {
  static constexpr int coarse = kCoarse;
  static constexpr int fine = kFine;
};

// True when f's records take this path: binary fractions, and no count can
// take the epoch's seconds out of int64 (so epoch.sec + count never wraps).
bool cuc_binary(const sattime_cuc_format& f) noexcept {
  return f.fine <= 2 && f.epoch.asec % static_cast<int64_t>(kAttoPer2Pow18) == 0 &&
         f.epoch.sec <= INT64_MAX - (int64_t{1} << (8 * f.coarse));
}

// fn(layout) with f's layout (cuc_binary(f)) as a CucLayout.
template <class Fn, size_t... kIndex>
void with_cuc_binary_layout(const sattime_cuc_format& f, Fn fn,
                            std::index_sequence<kIndex...>) noexcept {
  const auto key = static_cast<size_t>((f.coarse - 1) * 3 + f.fine);
  (void)((key == kIndex ? (fn(CucLayout<kIndex / 3 + 1, kIndex % 3>{}), true) : false) || ...);
}
template <class Fn>
void with_cuc_binary_layout(const sattime_cuc_format& f, Fn fn) noexcept {
  with_cuc_binary_layout(f, fn, std::make_index_sequence<kMaxCoarse * 3>{});
}

// Record rec's seconds (epoch.sec + count, before the fraction's carry) and
// 2^-18 s units (the epoch's included).
struct CucBinary {
  int64_t whole;
  int64_t units;
};
template <class Layout>
[[gnu::always_inline]] inline CucBinary cuc_binary_record(const uint8_t* rec, Layout,
                                                          const CucBinary& epoch) noexcept {
  const auto count = static_cast<int64_t>(load_be(rec, Layout::coarse));
  const auto ticks = static_cast<int64_t>(load_be(rec + Layout::coarse, Layout::fine));
  return {epoch.whole + count, epoch.units + (ticks << (18 - 8 * Layout::fine))};
}
CucBinary cuc_binary_epoch(const sattime_cuc_format& f) noexcept {
  return {f.epoch.sec, f.epoch.asec / static_cast<int64_t>(kAttoPer2Pow18)};
}

// convert(instant) over the CUC records into out, through a stack block of
// decoded instants. The caller has made sure no record can fail.
constexpr size_t kBlock = 256;
template <class Convert>
void cuc_to_doubles(size_t n, const uint8_t* t, size_t stride, const sattime_cuc_format& f,
                    Convert convert, double* out) noexcept {
  sattime_instant buf[kBlock];
  for (size_t i = 0; i < n; i += kBlock) {
    const size_t m = n - i < kBlock ? n - i : kBlock;
    cuc_decode_all(m, t + i * stride, stride, &f, buf);
    for (size_t j = 0; j < m; ++j) out[i + j] = convert(buf[j]);
  }
}

}  // namespace

extern "C" {

SATTIME_API int sattime_cuc_decode_n(size_t n, const uint8_t* t, size_t stride,
                                     const sattime_cuc_format* f, sattime_instant* out) {
  return cuc_decode_all(n, t, stride, f, out);
}

SATTIME_API int sattime_cuc_encode_n(size_t n, const sattime_instant* t,
                                     const sattime_cuc_format* f, uint8_t* out, size_t stride) {
  if (n == 0) return SATTIME_OK;
  const int status = check_records(n, t, stride, f, out, cuc_format_ok, cuc_length);
  if (status != SATTIME_OK) return status;
  return kCucEncoders[static_cast<size_t>(f->coarse - 1)][static_cast<size_t>(f->fine)](
      n, t, f->epoch, out, stride);
}

SATTIME_API int sattime_cds_decode_n(size_t n, const uint8_t* t, size_t stride,
                                     const sattime_cds_format* f, sattime_instant* out) {
  return cds_convert_n(n, t, stride, f, out,
                       [](UtcCursor& cursor, const CdsFields& c, const auto& g) {
                         return cds_instant(cursor, c, g);
                       });
}

SATTIME_API int sattime_cds_encode_n(size_t n, const sattime_instant* t,
                                     const sattime_cds_format* f, uint8_t* out, size_t stride) {
  if (n == 0) return SATTIME_OK;
  int status = check_records(n, t, stride, f, out, cds_format_ok, cds_length);
  const UtcSteps* steps = nullptr;
  if (status == SATTIME_OK) status = utc_steps(&steps);
  for (int pass = 0; pass < 2 && status == SATTIME_OK; ++pass) {
    UtcCursor cursor(*steps);
    for (size_t i = 0; status == SATTIME_OK && i < n; ++i) {
      CdsFields c{};
      status = asec_in_range(t[i]) ? cds_fields(cursor, t[i], *f, &c) : SATTIME_EARG;
      if (pass == 1) cds_store(c, *f, out + i * stride);
    }
  }
  return status;
}

SATTIME_API int sattime_cuc_to_tai58_n(size_t n, const uint8_t* t, size_t stride,
                                       const sattime_cuc_format* f, double* out) {
  if (n == 0) return SATTIME_OK;
  int status = check_records(n, t, stride, f, out, cuc_format_ok, cuc_length);
  if (status != SATTIME_OK) return status;
  if (cuc_binary(*f)) {
    const CucBinary epoch = cuc_binary_epoch(*f);
    with_cuc_binary_layout(*f, [&](auto layout) {
      for (size_t i = 0; i < n; ++i) {
        const CucBinary r = cuc_binary_record(t + i * stride, layout, epoch);
        out[i] = nearest_double_units(r.whole, r.units);
      }
    });
    return SATTIME_OK;
  }
  // Only an epoch near the end of int64 can fail; its records decode once to check.
  sattime_instant buf[kBlock];
  if (f->epoch.sec > INT64_MAX - (int64_t{1} << (8 * f->coarse))) {
    for (size_t i = 0; status == SATTIME_OK && i < n; i += kBlock) {
      status = cuc_decode_all(n - i < kBlock ? n - i : kBlock, t + i * stride, stride, f, buf);
    }
  }
  if (status != SATTIME_OK) return status;
  cuc_to_doubles(
      n, t, stride, *f, [](const sattime_instant& x) { return nearest_double(x, 0); }, out);
  return SATTIME_OK;
}

SATTIME_API int sattime_cuc_to_unix_n(size_t n, const uint8_t* t, size_t stride,
                                      const sattime_cuc_format* f, double* out) {
  if (n == 0) return SATTIME_OK;
  int status = check_records(n, t, stride, f, out, cuc_format_ok, cuc_length);
  const UtcSteps* steps = nullptr;
  if (status == SATTIME_OK) status = utc_steps(&steps);
  if (status != SATTIME_OK) return status;
  // UTC in whole seconds runs from the first step to the mapping's limit.
  UtcCursor cursor(*steps);
  int64_t first = 0;
  cursor.to_tai58(steps->day[0], 0, &first);
  const auto in_range = [&](int64_t sec) { return sec >= first && sec < kUtcCodeLimit; };
  if (cuc_binary(*f)) {
    const CucBinary epoch = cuc_binary_epoch(*f);
    with_cuc_binary_layout(*f, [&](auto layout) {
      for (size_t i = 0; status == SATTIME_OK && i < n; ++i) {
        const CucBinary r = cuc_binary_record(t + i * stride, layout, epoch);
        if (!in_range(r.whole + (r.units >> 18))) status = SATTIME_ERANGE;
      }
      if (status != SATTIME_OK) return;
      // Every record lies in the mapping's range: the cursor gives its seconds.
      for (size_t i = 0; i < n; ++i) {
        const CucBinary r = cuc_binary_record(t + i * stride, layout, epoch);
        const int64_t carry = r.units >> 18;
        int64_t secs = 0, extra = 0;
        cursor.to_unix_seconds(r.whole + carry, &secs, &extra);
        out[i] = nearest_double_units(secs, r.units - (carry << 18));
      }
    });
    return status;
  }
  sattime_instant buf[kBlock];
  for (size_t i = 0; i < n; i += kBlock) {
    const size_t m = n - i < kBlock ? n - i : kBlock;
    status = cuc_decode_all(m, t + i * stride, stride, f, buf);
    if (status != SATTIME_OK) return status;
    for (size_t j = 0; j < m; ++j) {
      if (!in_range(buf[j].sec)) return SATTIME_ERANGE;
    }
  }
  // Every record lies in the mapping's range: the cursor gives its seconds.
  cuc_to_doubles(
      n, t, stride, *f,
      [&](const sattime_instant& x) {
        int64_t secs = 0, extra = 0;
        cursor.to_unix_seconds(x.sec, &secs, &extra);
        return nearest_double(secs, x.asec);
      },
      out);
  return SATTIME_OK;
}

SATTIME_API int sattime_cds_to_tai58_n(size_t n, const uint8_t* t, size_t stride,
                                       const sattime_cds_format* f, double* out) {
  return cds_convert_n(n, t, stride, f, out,
                       [](UtcCursor& cursor, const CdsFields& c, const auto& g) {
                         return nearest_double(cds_instant(cursor, c, g), 0);
                       });
}

SATTIME_API int sattime_cds_to_unix_n(size_t n, const uint8_t* t, size_t stride,
                                      const sattime_cds_format* f, double* out) {
  return cds_convert_n(n, t, stride, f, out, [](UtcCursor&, const CdsFields& c, const auto& g) {
    return cds_unix(c, g);
  });
}

}  // extern "C"
