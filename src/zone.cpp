// When the host zone is read again: at a change of TZ, at most once a second
// otherwise (a changed /etc/localtime is seen within a second), once per
// bulk call. The state is per thread, so no call waits on another.
#include "zone.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace sattime::detail {
namespace {

// TZ values up to this length are compared; longer ones refresh every time.
constexpr size_t kTzMax = 256;

struct ZoneCheck {
  int64_t second = INT64_MIN;  // coarse clock second of the last tzset()
  bool tz_set = false;         // TZ was set then
  size_t tz_len = 0;           // its length, kTzMax when too long to keep
  char tz[kTzMax] = {};
  int bulk_depth = 0;  // ZoneRefreshOnce scopes open in this thread
};

thread_local ZoneCheck check;

int64_t coarse_second() noexcept {
  timespec ts{};
  // Read from the vDSO, no system call; INT64_MIN + 1 (never equal to a
  // reading) if the clock fails, so the zone is then re-read each time.
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return INT64_MIN + 1;
  return static_cast<int64_t>(ts.tv_sec);
}

bool tz_unchanged(const char* tz) noexcept {
  if (tz == nullptr) return !check.tz_set;
  if (!check.tz_set || check.tz_len == kTzMax) return false;
  const size_t n = strnlen(tz, kTzMax);
  return n == check.tz_len && std::memcmp(tz, check.tz, n) == 0;
}

void reread(const char* tz, int64_t second) noexcept {
  tzset();
  check.second = second;
  check.tz_set = tz != nullptr;
  check.tz_len = tz == nullptr ? 0 : strnlen(tz, kTzMax);
  if (check.tz_len < kTzMax) std::memcpy(check.tz, tz == nullptr ? "" : tz, check.tz_len);
}

}  // namespace

void refresh_zone() noexcept {
  if (check.bulk_depth > 0) return;
  const char* tz = std::getenv("TZ");
  const int64_t second = coarse_second();
  if (second == check.second && tz_unchanged(tz)) return;
  reread(tz, second);
}

ZoneRefreshOnce::ZoneRefreshOnce(char zone) noexcept {
  if (zone == 'L' && check.bulk_depth == 0) reread(std::getenv("TZ"), coarse_second());
  ++check.bulk_depth;
}

ZoneRefreshOnce::~ZoneRefreshOnce() { --check.bulk_depth; }

}  // namespace sattime::detail
