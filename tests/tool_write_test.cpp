// The sattime command's tests of tools/write.cpp: the writers of the forms. UTC texts against
// gmtime_r, the shortest CCSDS text, local forms in several zones, listings and JSON, CCSDS out of
// its range, every inserted second written as second 60, and times before 1972.
#include <erfa.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "epochs.hpp"
#include "forms.hpp"
#include "glibc_time.hpp"
#include "options.hpp"
#include "output.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"
#include "tool_cli.hpp"

namespace {

using namespace sattime::test::cli;
using sattime::test::cli::sattime;

// Unix texts of every fraction length, inside and outside the years where the
// classic formatters write the UTC texts (1697 to 2242) and at their edges,
// give the texts that gmtime_r and the fraction's first three digits,
// truncated, give.
TEST(ToolForms, UnixToUtcTextsAgainstGmtime) {
  std::mt19937_64 rng(2242);
  const int64_t kEdge = int64_t{1} << 33;
  const int64_t centres[] = {
      0, kEdge, -kEdge, 1104537600, -62135596800 + 86400, 253402300799 - 86400};
  std::string input;
  std::vector<std::string> iso;
  std::vector<std::string> ydhmsf;
  std::vector<std::string> ymdhms;
  for (int i = 0; i < 3000; ++i) {
    const int64_t centre = centres[static_cast<size_t>(i) % std::size(centres)];
    const int64_t span = i % 3 == 0 ? 3 : int64_t{86400} * 3660;
    // Kept inside the years 1 to 9999.
    int64_t whole = std::clamp<int64_t>(
        centre + static_cast<int64_t>(rng() % static_cast<uint64_t>(2 * span)) - span,
        -62135596800 + 1, 253402300799 - 1);
    int digits = static_cast<int>(rng() % 10);
    std::string frac;
    for (int k = 0; k < digits; ++k) frac += static_cast<char>('0' + rng() % 10);
    if (i < 2) {
      // The classic formatters' fill value is a time like any other here:
      // -32767 and -32767.000 (written from the second after a negative one).
      whole = TIME_UNDEFINED - i;
      digits = 3 * i;
      frac = std::string(static_cast<size_t>(digits), '0');
    }
    // A negative whole second with a fraction is written from the second after it.
    int64_t ms = 0;
    if (digits > 0) ms = std::stoll((frac + "000").substr(0, 3));
    const int64_t shown = whole < 0 && digits > 0 ? whole + 1 : whole;
    std::string text = (whole < 0 && shown == 0 ? "-" : "") + std::to_string(shown);
    if (digits > 0) text += "." + frac;
    input += text + "\n";
    int64_t w = whole;
    if (whole < 0 && digits > 0) {
      // -5.25 is -6 and 0.75 s: the fraction counted from the second before.
      const std::string padded = (frac + std::string(18, '0')).substr(0, 18);
      const int64_t attos = std::stoll(padded);
      const int64_t after = attos == 0 ? 0 : 1000000000000000000 - attos;
      w = attos == 0 ? shown : shown - 1;
      ms = after / 1000000000000000;
    }
    std::tm tm{};
    const time_t tt = static_cast<time_t>(w);
    ASSERT_NE(nullptr, gmtime_r(&tt, &tm));
    const long long year = tm.tm_year + 1900LL;
    iso.push_back(printed("%04lld-%02d-%02dT%02d:%02d:%02d.%03lldZ", year, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                          static_cast<long long>(ms)));
    ydhmsf.push_back(printed("%04lld%03d%02d%02d%02d%03lld", year, tm.tm_yday + 1, tm.tm_hour,
                             tm.tm_min, tm.tm_sec, static_cast<long long>(ms)));
    ymdhms.push_back(iso.back().substr(0, 10) + " " + iso.back().substr(11, 12));
  }
  const struct {
    const char* to;
    const std::vector<std::string>& want;
  } cases[] = {{"iso", iso}, {"ydhmsf", ydhmsf}, {"ymdhms", ymdhms}};
  for (const auto& c : cases) {
    const ChildResult r = sattime({"--from", "unix", "--to", c.to}, input);
    EXPECT_EQ(0, r.exit_status) << c.to << ": " << r.err;
    EXPECT_EQ(joined(c.want), r.out) << c.to;
  }
}

// CCSDS codes in either case to Unix seconds: the shortest text of the
// nearest double of the code's exact time, as to_chars writes it.
TEST(ToolForms, CcsdsToUnixIsTheShortestText) {
  std::mt19937_64 rng(2137);
  constexpr int64_t kDaysAt1972 = 5113;
  constexpr int64_t kMaxDay = 65535;
  std::string input;
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    const int64_t day = kDaysAt1972 + static_cast<int64_t>(rng() % (kMaxDay - kDaysAt1972 + 1));
    // Whole seconds, milliseconds and microseconds, so every fraction length is met.
    int64_t ms = static_cast<int64_t>(rng() % 86400000);
    int64_t us = static_cast<int64_t>(rng() % 1000);
    if (i % 4 == 0) ms -= ms % 1000;
    if (i % 2 == 0) us = 0;
    const uint64_t code = static_cast<uint64_t>(day) << 48 | static_cast<uint64_t>(ms) << 16 |
                          static_cast<uint64_t>(us);
    input += printed(i % 3 == 0 ? "%016llx\n" : "%016llX\n", static_cast<unsigned long long>(code));
    const int64_t micros = ((day - sattime::tool::kCcsdsDaysTo1970) * 86400000 + ms) * 1000 + us;
    // Below 2^53, so the quotient is the nearest double of the exact time.
    const double unix = static_cast<double>(micros) / 1e6;
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, unix, std::chars_format::fixed);
    ASSERT_EQ(std::errc(), ec);
    want += std::string(text, end) + "\n";
  }
  const ChildResult r = sattime({"--from", "ccsds", "--to", "unix"}, input);
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ(want, r.out);
}

// A Unix double that no decimal text gave is written as the shortest fixed
// text that reads back as it, the text to_chars gives: doubles of whole
// milliseconds and microseconds (which the fast writer takes) of every digit
// count and sign, the edges of its range and of its eight-digit words, and
// doubles of every magnitude with arbitrary bits.
TEST(ToolWrite, UnixDoublesAreTheShortestText) {
  std::mt19937_64 rng(1e8);
  std::vector<double> values = {0.0,          -0.0,         1e-6,         -1e-6,
                                0.5,          99999999.999, 100000000.0,  999999999.5,
                                1e9,          9999999999.0, 8589934591.5, -8589934591.5,
                                8589934592.0, 1e10 + 0.25,  1e11};
  for (int64_t p = 1; p <= 10000000000; p *= 10) {
    for (const double d : {-1.0, 0.0, 1.0}) {
      values.push_back(static_cast<double>(p) + d);
      values.push_back(-static_cast<double>(p) - d);
      values.push_back((static_cast<double>(p) + d) / 1e3);
      values.push_back((static_cast<double>(p) + d) / 1e6);
    }
  }
  constexpr int64_t kBound = int64_t{1} << 33;
  for (int i = 0; i < 20000; ++i) {
    const int64_t whole = static_cast<int64_t>(rng() % (2 * kBound)) - kBound;
    const int64_t digits = static_cast<int64_t>(rng() % 1000000);
    // Milliseconds, microseconds, and every shorter fraction.
    const int64_t scale[] = {1000, 1000000, 10, 100};
    const int64_t s = scale[i % 4];
    values.push_back(static_cast<double>(whole) +
                     static_cast<double>(digits % s) / static_cast<double>(s));
    uint64_t bits = rng();
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x) && std::fabs(x) < 1e15) values.push_back(x);
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 90)));
  }
  sattime::tool::Moment m;
  const sattime::tool::WriteOptions opt;
  for (const double v : values) {
    SCOPED_TRACE(printed("%.17g", v));
    m.unix = v;
    char want[512];
    const auto [end, ec] =
        std::to_chars(want, want + sizeof want, v + 0.0, std::chars_format::fixed);
    ASSERT_EQ(std::errc(), ec);
    char got[sattime::tool::kFieldMax];
    const int n = sattime::tool::write_time(sattime::tool::Form::kUnix, m, opt, got);
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(want, end), std::string(got, static_cast<size_t>(n)));
  }
}

// The local forms follow TZ, as localtime_r does; offsets with minutes are
// written +hh:mm, and iso-local reads back as the same instant.
TEST(ToolForms, LocalFormsInSeveralZones) {
  std::string input;
  for (const Instant& in : kInstants) input += in.text("unix") + "\n";
  std::vector<const char*> zones(std::begin(kZones), std::end(kZones));
  zones.insert(zones.end(), {"Asia/Kolkata", "Australia/Adelaide"});
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const ChildResult r = sattime({"--from", "unix", "--to", "iso-local"}, input);
    EXPECT_EQ(0, r.exit_status);
    const ChildResult back = sattime({"--from", "iso", "--to", "unix"}, r.out);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(numbers_of(input), numbers_of(back.out));
    const ChildResult l = sattime({"--from", "unix", "--to", "iso", "--local"}, input);
    EXPECT_EQ(r.out, l.out);
    const ChildResult y = sattime({"--from", "unix", "--to", "ydhmsf", "--local"}, input);
    std::string want;
    std::string want_ydhmsf;
    for (const Instant& in : kInstants) {
      want += in.text("iso-local") + "\n";
      const time_t tt = static_cast<time_t>(in.whole());
      std::tm tm{};
      localtime_r(&tt, &tm);
      char buf[32];
      std::strftime(buf, sizeof buf, "%Y%j%H%M%S", &tm);
      want_ydhmsf += buf + printed("%03d\n", in.ms);
    }
    EXPECT_EQ(want, r.out);
    EXPECT_EQ(want_ydhmsf, y.out);
    // The UTC forms do not move with the zone.
    const ChildResult u = sattime({"--from", "unix", "--to", "iso"}, input);
    std::string want_utc;
    for (const Instant& in : kInstants) want_utc += in.text("iso") + "\n";
    EXPECT_EQ(want_utc, u.out);
  }
}

// The full listing: one aligned, labelled line per form, and one JSON object.
TEST(ToolForms, ListingAndJson) {
  const Instant& in = kInstants[1];
  const ChildResult r = sattime({"2005-01-01T12:00:00.5Z"});
  EXPECT_EQ(0, r.exit_status);
  std::string want = printed("%-11s%s\n", "input", "2005-01-01T12:00:00.5Z (iso)");
  std::string json = "{\"input\":\"2005-01-01T12:00:00.5Z\"";
  for (const std::string& f : all_output_forms()) {
    // mjd: the nearest double to 53371 + 43200.5 / 86400 (an exact numerator, one rounding).
    std::string v = f == "jd"      ? "2453372.0000057872"
                    : f == "yds"   ? "2005 1 43200.5"
                    : f == "mjd"   ? printed("%.17g", (53371.0 * 86400 + 43200.5) / 86400)
                    : f == "unix"  ? "1104580800.5"
                    : f == "tai93" ? "378734405.5"
                    : f == "tai58" ? "1483272032.5"
                                   : in.text(f);
    want += printed("%-11s%s\n", f.c_str(), v.c_str());
    const bool quoted = f == "iso" || f == "iso-local" || f == "ydhmsf" || f == "ymdhms" ||
                        f == "ccsds" || f == "tai" || f == "tt" || f == "cuc" || f == "cds" ||
                        f == "glonass";
    if (f == "yds" || f == "ydmsec" || f == "gps" || f == "gst" || f == "bdt") {
      for (char& c : v) c = c == ' ' ? ',' : c;
      v = "[" + v + "]";
    }
    json += ",\"" + f + "\":" + (quoted ? "\"" + v + "\"" : v);
  }
  EXPECT_EQ(in.tai93(), 378734405.5);
  EXPECT_EQ(want, r.out);
  const ChildResult j = sattime({"--json", "2005-01-01T12:00:00.5Z"});
  EXPECT_EQ(json + "}\n", j.out);
  const ChildResult one = sattime({"--json", "--to", "ccsds", "--tai93", "378734405.5"});
  EXPECT_EQ("{\"input\":\"378734405.5\",\"ccsds\":\"430F02932FF40000\"}\n", one.out);
}

// A form that cannot show the time is a dash in the listing and null in JSON.
TEST(ToolForms, CcsdsOutsideItsRange) {
  const ChildResult r = sattime({"1957-12-31T23:59:59Z"});
  EXPECT_EQ(0, r.exit_status);
  EXPECT_NE(std::string::npos, r.out.find("\nccsds      -\n")) << r.out;
  const ChildResult j = sattime({"--json", "2137-06-07T00:00:00Z"});
  EXPECT_NE(std::string::npos, j.out.find(",\"ccsds\":null,")) << j.out;
  const ChildResult last = sattime({"--to", "ccsds", "2137-06-06T23:59:59.999Z"});
  EXPECT_EQ("FFFF05265BFF0000\n", last.out);
}

// TAI inside every inserted second after 1992 keeps its value and shows
// second 60, or seconds of day from 86400 in the day-segmented forms; each of
// those texts reads back to the same TAI93 and TAI58.
TEST(ToolLeapSeconds, InsideEveryInsertedSecond) {
  const std::vector<LeapInstant> leaps = leap_instants(0.5);
  ASSERT_FALSE(leaps.empty());
  std::string tai93;
  for (const LeapInstant& l : leaps) tai93 += l.text("tai93") + "\n";
  for (const std::string to :
       {"tai93", "tai58", "iso", "ymdhms", "ydhmsf", "yds", "ydmsec", "ccsds", "unix", "leap"}) {
    SCOPED_TRACE("--from tai93 --to " + to);
    const ChildResult r = sattime({"--from", "tai93", "--to", to}, tai93);
    EXPECT_EQ(0, r.exit_status) << r.err;
    std::string want;
    for (const LeapInstant& l : leaps) want += l.text(to) + "\n";
    if (to == "unix" || to == "tai93" || to == "tai58") {
      EXPECT_EQ(numbers_of(want), numbers_of(r.out));
    } else {
      EXPECT_EQ(want, r.out);
    }
    if (to == "unix" || to == "leap") continue;  // the Unix time names the second before
    const ChildResult back93 = sattime({"--from", to, "--to", "tai93"}, r.out);
    const ChildResult back58 = sattime({"--from", to, "--to", "tai58"}, r.out);
    EXPECT_EQ(0, back93.exit_status) << back93.err;
    std::string want58;
    for (const LeapInstant& l : leaps) want58 += l.text("tai58") + "\n";
    EXPECT_EQ(numbers_of(tai93), numbers_of(back93.out));
    EXPECT_EQ(numbers_of(want58), numbers_of(back58.out));
  }
  for (const char* zone : {"Asia/Kolkata", "America/Caracas", "Australia/Adelaide"}) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    const ChildResult r = sattime({"--from", "tai93", "--to", "iso-local"}, tai93);
    std::string want;
    for (const LeapInstant& l : leaps) want += l.text("iso-local") + "\n";
    EXPECT_EQ(want, r.out);
    const ChildResult back = sattime({"--from", "iso", "--to", "tai93"}, r.out);
    EXPECT_EQ(numbers_of(tai93), numbers_of(back.out));
  }
}

// Times before 1972, where the command writes the proleptic calendar's fields
// of the wall clock: every UTC text form and iso-local against gmtime_r and
// localtime_r, in zones whose local mean time has offsets with seconds, and
// iso-local read back to the same Unix seconds.
TEST(ToolWrite, TimesBefore1972InEveryTextForm) {
  std::mt19937_64 rng(1972);
  constexpr int64_t kYear1 = -62135596800;  // 0001-01-01T00:00:00Z
  constexpr int64_t kUnix1972 = 63072000;
  // The first day left out: west of Greenwich its wall clock is in year 0.
  std::uniform_int_distribution<int64_t> whole(kYear1 + 86400, kUnix1972 - 1);
  std::uniform_int_distribution<int> ms(0, 999);
  std::vector<std::pair<int64_t, int>> times = {
      {kYear1 + 86400, 0}, {-1, 999}, {kUnix1972 - 1, 500}, {-2208988800, 0}, {-32767, 0}};
  for (int i = 0; i < 300; ++i) times.emplace_back(whole(rng), ms(rng));
  std::string input;
  // w + f / 1000 s exactly, as a decimal: -1.999 is the second -2 and 1 ms.
  for (const auto& [w, f] : times) {
    const long long ms_total = static_cast<long long>(w) * 1000 + f;
    const long long a = ms_total < 0 ? -ms_total : ms_total;
    input += printed("%s%lld.%03lld\n", ms_total < 0 ? "-" : "", a / 1000, a % 1000);
  }
  const auto fields = [](const std::tm& tm, const char* sep) {
    return printed("%04d-%02d-%02d%s%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                   sep, tm.tm_hour, tm.tm_min, tm.tm_sec);
  };
  std::string iso, ymdhms, ydhmsf;
  for (const auto& [w, f] : times) {
    const time_t tt = static_cast<time_t>(w);
    std::tm tm{};
    ASSERT_NE(nullptr, gmtime_r(&tt, &tm));
    iso += fields(tm, "T") + printed(".%03dZ\n", f);
    ymdhms += fields(tm, " ") + printed(".%03d\n", f);
    ydhmsf += printed("%04d%03d%02d%02d%02d%03d\n", tm.tm_year + 1900, tm.tm_yday + 1, tm.tm_hour,
                      tm.tm_min, tm.tm_sec, f);
  }
  const ChildResult r_iso = sattime({"--from", "unix", "--to", "iso", "--digits", "3"}, input);
  EXPECT_EQ(0, r_iso.exit_status) << r_iso.err;
  EXPECT_EQ(iso, r_iso.out);
  const ChildResult r_ymdhms =
      sattime({"--from", "unix", "--to", "ymdhms", "--digits", "3"}, input);
  EXPECT_EQ(ymdhms, r_ymdhms.out);
  const ChildResult r_ydhmsf = sattime({"--from", "unix", "--to", "ydhmsf"}, input);
  EXPECT_EQ(ydhmsf, r_ydhmsf.out);
  for (const char* zone : {"UTC", "Asia/Kathmandu", "Europe/Amsterdam", "America/New_York"}) {
    SCOPED_TRACE(zone);
    ScopedTz tz(zone);
    std::string local;
    for (const auto& [w, f] : times) {
      const time_t tt = static_cast<time_t>(w);
      std::tm tm{};
      ASSERT_NE(nullptr, localtime_r(&tt, &tm));
      local += fields(tm, "T") + printed(".%03d", f) + offset_text(tm.tm_gmtoff) + "\n";
    }
    const ChildResult r = sattime({"--from", "unix", "--to", "iso-local", "--digits", "3"}, input);
    EXPECT_EQ(0, r.exit_status) << r.err;
    EXPECT_EQ(local, r.out);
    const ChildResult back = sattime({"--from", "iso", "--to", "unix"}, r.out);
    EXPECT_EQ(0, back.exit_status) << back.err;
    EXPECT_EQ(numbers_of(input), numbers_of(back.out));
  }
}

}  // namespace
