// Year-day digit strings with the milliseconds floored: a fraction held just
// below a whole millisecond prints as the millisecond below, never carrying.
#include "internal.hpp"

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
  return format_ydhmsf_n(n, t, zone, MsRule::kFloored, out, width);
}

}  // extern "C"
