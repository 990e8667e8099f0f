// Scoped setters for the environment a test depends on: the host time zone
// and any other variable (QXVARROOT). They restore the old value on exit.
#ifndef SATTIME_TEST_SCOPED_ENV_HPP
#define SATTIME_TEST_SCOPED_ENV_HPP

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sattime::test {

class ScopedEnv {
 public:
  // value nullptr unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class ScopedTz {
 public:
  explicit ScopedTz(const char* zone) : env_("TZ", zone) { tzset(); }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  struct Restore {
    ~Restore() { tzset(); }
  } restore_;  // destroyed after env_, so tzset sees the restored TZ
  ScopedEnv env_;
};

// Zones the zone-dependent tests run under: UTC, five hours west with
// daylight saving, and zones whose standard offset changed since 1970.
inline constexpr const char* kZones[] = {
    "UTC", "EST5EDT", "Europe/Moscow", "Asia/Kathmandu", "Pacific/Apia", "America/Caracas",
};

}  // namespace sattime::test

#endif  // SATTIME_TEST_SCOPED_ENV_HPP
