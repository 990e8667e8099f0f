// Moments: exact instants where the library's UTC has them, Unix seconds and
// their exact parts elsewhere.
#include "moment.hpp"

#include <cmath>

namespace sattime::tool {
namespace {

bool g_exact_on = false;

sattime_epoch named_epoch(const char* name) {
  sattime_epoch e{};
  sattime_epoch_named(name, &e);
  return e;
}

}  // namespace

const sattime_epoch& mjd_epoch() {
  static const sattime_epoch e = named_epoch("mjd");
  return e;
}

const sattime_epoch& gps_seconds_epoch() {
  static const sattime_epoch e = named_epoch("gps");
  return e;
}

void use_exact_instants(bool on) { g_exact_on = on; }

bool exact_instants() { return g_exact_on; }

bool set_exact(const sattime_instant& t, Moment* m) { return set_exact(t, sattime_to_unix(t), m); }

bool set_exact(const sattime_instant& t, double unix, Moment* m) {
  if (std::isnan(unix)) return false;
  m->exact = true;
  m->t = t;
  m->unix = unix;
  return true;
}

void set_unix(int64_t whole, int64_t asec, double unix, Moment* m) {
  m->unix = unix;
  m->exact = false;
  m->parts = true;
  m->whole = whole;
  m->asec = asec;
}

void set_unix_double(double unix, Moment* m) {
  m->unix = unix;
  m->exact = false;
  m->parts = false;
  sattime_instant t{};
  if (g_exact_on && unix >= static_cast<double>(kUnixAt1972) &&
      sattime_from_unix(unix, &t) == SATTIME_OK) {
    m->exact = true;
    m->t = t;
  }
}

bool instant_of(const Moment& m, sattime_instant* t) {
  if (m.exact) {
    *t = m.t;
    return true;
  }
  sattime_instant u{};
  return g_exact_on && m.parts && m.whole >= kUnixAt1972 &&
         sattime_from_unix(static_cast<double>(m.whole), &u) == SATTIME_OK &&
         sattime_add(u, 0, m.asec, t) == SATTIME_OK;
}

bool utc_fields(const Moment& m, sattime_civil* c) {
  return m.exact && sattime_to_civil(m.t, SATTIME_UTC, c) == SATTIME_OK;
}

bool unix_parts(const Moment& m, int64_t* whole, int64_t* asec, bool* sixty) {
  if (m.parts) {
    *whole = m.whole;
    *asec = m.asec;
    *sixty = false;
    return true;
  }
  sattime_civil c{};
  if (utc_fields(m, &c)) {
    const int32_t sod = (c.hour * 60 + c.minute) * 60 + (c.second == 60 ? 59 : c.second);
    *whole =
        static_cast<int64_t>(ymds2unix(static_cast<int16_t>(c.year), static_cast<int16_t>(c.month),
                                       static_cast<int16_t>(c.day), sod));
    *asec = c.asec;
    *sixty = c.second == 60;
    return true;
  }
  *sixty = false;
  if (!(m.unix >= kMinUnix && m.unix < kMaxUnix)) return false;
  // A double no text gave exactly (a Julian date, a classic code or scale)
  // holds some tenths of a microsecond; it is shown to the nearest
  // microsecond, as the classic formatters do, not a rounding error below.
  constexpr int64_t kMicrosPerSecond = 1000000;
  const int64_t micros = std::llround(m.unix * static_cast<double>(kMicrosPerSecond));
  *whole = floor_div(micros, kMicrosPerSecond);
  *asec = floor_mod(micros, kMicrosPerSecond) * (kAttosPerSecond / kMicrosPerSecond);
  return true;
}

}  // namespace sattime::tool
