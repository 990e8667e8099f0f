// Keeping the host zone current for localtime_r without a system call per
// value. glibc's tzset() re-reads TZ and, with TZ unset, stats
// /etc/localtime on every call; localtime_r itself never looks again.
#ifndef SATTIME_ZONE_HPP
#define SATTIME_ZONE_HPP

namespace sattime::detail {

// Calls tzset() when TZ differs from what this thread saw at its last call
// of tzset() here, or when the coarse monotonic clock has reached another
// second since then; otherwise does nothing. Inside a ZoneRefreshOnce scope
// of this thread it does nothing at all.
void refresh_zone() noexcept;

// For a bulk formatter: calls tzset() once at the start of the call for zone
// 'L', and makes refresh_zone() a no-op in this thread until the scope ends.
class ZoneRefreshOnce {
 public:
  explicit ZoneRefreshOnce(char zone) noexcept;
  ~ZoneRefreshOnce();
  ZoneRefreshOnce(const ZoneRefreshOnce&) = delete;
  ZoneRefreshOnce& operator=(const ZoneRefreshOnce&) = delete;
};

}  // namespace sattime::detail

#endif  // SATTIME_ZONE_HPP
