// Year-day digit strings YYYYDDDhhmmssmmm: one printer behind ydhmsf
// (milliseconds rounded, with carry), unix2ydhmsf (floored) and get_time.
#include <cstring>
#include <ctime>

#include "civil.hpp"
#include "text.hpp"
#include "text_lanes.hpp"
#include "zone.hpp"

using namespace sattime::detail;

namespace sattime::detail {

int format_ydhmsf(double t, char zone, MsRule rule, char* buf, size_t size) noexcept {
  if (t == kFill) return put_result(kUndefinedText, sizeof kUndefinedText - 1, buf, size);
  if (zone != 'G' && zone != 'L') return fail_text(SATTIME_EBADZONE, buf, size);
  int64_t whole = 0;
  int32_t ms = 0;
  BrokenDownTime f{};
  if (!split_ms(t, rule, &whole, &ms)) return fail_text(SATTIME_ERANGE, buf, size);
  char* p = nullptr;
  if (zone == 'G') {
    utc_fields(whole, &f);
    if (f.year >= 1000 && f.year <= 9999 && buf != nullptr && size > 16) {
      // The usual text: a four-digit UTC year, sixteen characters.
      p = put_year4(buf, f.year);
    } else if (f.year - 1900 < INT32_MIN || f.year - 1900 > INT32_MAX) {
      return fail_text(SATTIME_ERANGE, buf, size);
    }
  } else if (!zone_fields(whole, zone, &f)) {
    return fail_text(SATTIME_ERANGE, buf, size);
  }
  if (p == nullptr) {
    const size_t len = int_length(f.year) + 12;
    if (buf == nullptr || len >= size) return fail_text(SATTIME_ESIZE, buf, size);
    p = put_int(buf, f.year);
  }
  p = put3(p, f.yday);
  p = put2(p, f.hour);
  p = put2(p, f.minute);
  p = put2(p, f.second);
  p = put3(p, ms);
  *p = '\0';
  return SATTIME_OK;
}

}  // namespace sattime::detail

namespace {

// The bulk year-day forms: the checks, then the lanes.
int format_ydhmsf_n(size_t n, const double* t, char zone, MsRule rule, char* out,
                    size_t width) noexcept {
  if (n == 0) return SATTIME_OK;
  if (width < SATTIME_YDHMSF_SIZE) return SATTIME_ESIZE;
  if (zone != 'G' && zone != 'L') return SATTIME_EBADZONE;
  const ZoneRefreshOnce zone_once(zone);
  ydhmsf_out_lanes(best_lane_target(), n, t, zone, rule == MsRule::kFloored, out, width);
  return SATTIME_OK;
}

}  // namespace

namespace {

// The classic year-day formatter of one millisecond rule: a per-thread buffer
// of its own (one per instantiation), and the stop for a bad zone, which names
// ydhmsf for both formatters, at the classic message level of each.
template <MsRule kRule, char kLevel>
const char* classic_ydhmsf(double t, char zone) {
  thread_local char text[SATTIME_YDHMSF_SIZE];
  return classic_text(
      t, zone,
      [](double x, char z, char* buf, size_t size) {
        return format_ydhmsf(x, z, kRule, buf, size);
      },
      text, kLevel, "ydhmsf", __FILE__, __LINE__);
}

}  // namespace

extern "C" {

SATTIME_API const char* ydhmsf(double t, char zone) {
  return classic_ydhmsf<MsRule::kRounded, 'W'>(t, zone);
}

SATTIME_API int ydhmsf_r(double t, char zone, char* buf, size_t size) {
  return format_ydhmsf(t, zone, MsRule::kRounded, buf, size);
}

SATTIME_API int ydhmsf_n(size_t n, const double* t, char zone, char* out, size_t width) {
  return format_ydhmsf_n(n, t, zone, MsRule::kRounded, out, width);
}

SATTIME_API void get_time(char* buffer) {
  if (buffer == nullptr) return;
  const std::time_t clock = std::time(nullptr);
  BrokenDownTime f{};
  char year[24];
  const size_t year_len = zone_fields(static_cast<int64_t>(clock), 'G', &f)
                              ? static_cast<size_t>(put_int(year, f.year) - year)
                              : sizeof year;
  // The year as "%4d" prints it, right-aligned in four characters; a text
  // longer than 16 characters would overrun the documented 17 bytes.
  const size_t pad = year_len < 4 ? 4 - year_len : 0;
  if (pad + year_len + 12 >= SATTIME_YDHMSF_SIZE) {
    std::memcpy(buffer, kUndefinedText, sizeof kUndefinedText);
    return;
  }
  char* p = buffer;
  for (size_t i = 0; i < pad; ++i) *p++ = ' ';
  std::memcpy(p, year, year_len);
  p = put3(p + year_len, f.yday);
  p = put2(p, f.hour);
  p = put2(p, f.minute);
  p = put2(p, f.second);
  p = put3(p, 0);
  *p = '\0';
}

// unix2ydhmsf: the milliseconds floored, a fraction held just below a whole
// millisecond printing as the millisecond below, never carrying.

SATTIME_API const char* unix2ydhmsf(double t, char zone) {
  return classic_ydhmsf<MsRule::kFloored, 'E'>(t, zone);
}

SATTIME_API int unix2ydhmsf_r(double t, char zone, char* buf, size_t size) {
  return format_ydhmsf(t, zone, MsRule::kFloored, buf, size);
}

SATTIME_API int unix2ydhmsf_n(size_t n, const double* t, char zone, char* out, size_t width) {
  return format_ydhmsf_n(n, t, zone, MsRule::kFloored, out, width);
}

}  // extern "C"
