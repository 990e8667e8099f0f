// Year-day digit strings with the milliseconds floored: a fraction held just
// below a whole millisecond prints as the millisecond below, never carrying.
#include "internal.hpp"

#include <cstring>

using namespace sattime::detail;

extern "C" {

SATTIME_API const char* unix2ydhmsf(double t, char zone) {
  if (t == kFill) return kUndefinedText;
  if (zone != 'G' && zone != 'L') {
    fatal_stop(stderr, "-E- %s line %d: Bad timezone argument passed to ydhmsf().\n", __FILE__,
               __LINE__);
  }
  thread_local char text[SATTIME_YDHMSF_SIZE];
  return format_ydhmsf(t, zone, MsRule::kFloored, text, sizeof text) == SATTIME_OK
             ? text
             : kUndefinedText;
}

SATTIME_API int unix2ydhmsf_r(double t, char zone, char* buf, size_t size) {
  return format_ydhmsf(t, zone, MsRule::kFloored, buf, size);
}

SATTIME_API int unix2ydhmsf_n(size_t n, const double* t, char zone, char* out, size_t width) {
  if (n == 0) return SATTIME_OK;
  if (width < SATTIME_YDHMSF_SIZE) return SATTIME_ESIZE;
  if (zone != 'G' && zone != 'L') return SATTIME_EBADZONE;
  for (size_t i = 0; i < n; ++i) {
    char* rec = out + i * width;
    if (format_ydhmsf(t[i], zone, MsRule::kFloored, rec, SATTIME_YDHMSF_SIZE) != SATTIME_OK) {
      std::memcpy(rec, kUndefinedText, sizeof kUndefinedText);
    }
  }
  return SATTIME_OK;
}

}  // extern "C"
