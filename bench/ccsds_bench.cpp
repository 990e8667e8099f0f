// The 8-byte CCSDS day-segmented code to year/day/seconds and Unix seconds.
#include "inputs.hpp"

#include <erfa.h>
#include <sattime.h>

#include <chrono>

namespace sattime::bench {
namespace {

namespace chr = std::chrono;

constexpr std::size_t kStride = 8;

struct Yds {
  int32_t year, day;
  double secs;
};

struct Fields {
  int32_t days1958;
  double secs;
};
inline Fields decode(const uint8_t* c) {
  const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(c[2]) << 24 |
                                          static_cast<uint32_t>(c[3]) << 16 |
                                          static_cast<uint32_t>(c[4]) << 8 | c[5]);
  return {c[0] << 8 | c[1], ms / 1000.0 + (c[6] << 8 | c[7]) / 1000000.0};
}

void ccsds_ours(std::size_t i) {
  Yds x{};
  keep(ccsds_to_yds(&in.ccsds[kStride * i], &x.year, &x.day, &x.secs));
  keep(x);
}
void ccsds_chrono(std::size_t i) {
  const Fields f = decode(&in.ccsds[kStride * i]);
  const chr::sys_days day = chr::sys_days{chr::year{1958} / chr::January / 1} +
                            chr::days{f.days1958};
  const chr::year y = chr::year_month_day{day}.year();
  keep(Yds{static_cast<int>(y),
           static_cast<int32_t>((day - chr::sys_days{y / chr::January / 1}).count()) + 1, f.secs});
}
void ccsds_erfa(std::size_t i) {
  const Fields f = decode(&in.ccsds[kStride * i]);
  int y = 0, m = 0, d = 0;
  double fd = 0, jd0 = 0, mjd = 0, mjd1 = 0;
  eraJd2cal(2436204.5, f.days1958, &y, &m, &d, &fd);
  eraCal2jd(y, m, d, &jd0, &mjd);
  eraCal2jd(y, 1, 1, &jd0, &mjd1);
  keep(Yds{y, static_cast<int32_t>(mjd - mjd1) + 1, f.secs});
}

int32_t years[kCount], days[kCount];
double secs[kCount];

void yds_n_ours() {
  ccsds_to_yds_n(kCount, in.ccsds.data(), kStride, years, days, secs);
  keep(secs[kCount - 1]);
}
void yds_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i)
    ccsds_to_yds(&in.ccsds[kStride * i], &years[i], &days[i], &secs[i]);
  keep(secs[kCount - 1]);
}
void unix_n_ours() {
  ccsds_to_unix_n(kCount, in.ccsds.data(), kStride, secs);
  keep(secs[kCount - 1]);
}
void unix_n_loop() {
  for (std::size_t i = 0; i < kCount; ++i) {
    Yds x{};
    ccsds_to_yds(&in.ccsds[kStride * i], &x.year, &x.day, &x.secs);
    secs[i] = yds2unix(static_cast<int16_t>(x.year), static_cast<int16_t>(x.day), x.secs);
  }
  keep(secs[kCount - 1]);
}

const Register kCases{
    {"ccsds_to_yds", "sattime", each<ccsds_ours>},
    {"ccsds_to_yds", "chrono", each<ccsds_chrono>},
    {"ccsds_to_yds", "erfa", each<ccsds_erfa>},
    {"ccsds_to_yds_n", "sattime", yds_n_ours},
    {"ccsds_to_yds_n", "loop", yds_n_loop},
    {"ccsds_to_unix_n", "sattime", unix_n_ours},
    {"ccsds_to_unix_n", "loop", unix_n_loop},
};

}  // namespace
}  // namespace sattime::bench
