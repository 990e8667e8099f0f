// Year-day digit strings with the milliseconds floored: a fraction held just
// below a whole millisecond prints as the millisecond below, never carrying.
#include "text.hpp"

using namespace sattime::detail;

extern "C" {

SATTIME_API const char* unix2ydhmsf(double t, char zone) {
  // The stop names ydhmsf, as the classic message does.
  thread_local char text[SATTIME_YDHMSF_SIZE];
  return classic_text(
      t, zone,
      [](double x, char z, char* buf, size_t size) {
        return format_ydhmsf(x, z, MsRule::kFloored, buf, size);
      },
      text, 'E', "ydhmsf", __FILE__, __LINE__);
}

SATTIME_API int unix2ydhmsf_r(double t, char zone, char* buf, size_t size) {
  return format_ydhmsf(t, zone, MsRule::kFloored, buf, size);
}

SATTIME_API int unix2ydhmsf_n(size_t n, const double* t, char zone, char* out, size_t width) {
  return format_ydhmsf_n(n, t, zone, MsRule::kFloored, out, width);
}

}  // extern "C"
