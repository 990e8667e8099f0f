// The default leap-second table: the freshest of given files, the files
// sattime_leap_load(NULL) weighs, probing a file without using it, and the
// origin of the table in use. Each case runs in a child process, whose table
// starts unloaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child.hpp"
#include "sattime.h"
#include "scoped_env.hpp"
#include "temp_tree.hpp"

namespace {

using sattime::test::expect_passes_in_child;
using sattime::test::ScopedEnv;
using sattime::test::TempTree;

// The trailing slash lets a test append a bare file name, and lets the constant stand alone as the
// directory case of the probe test.
const std::string kFixtures = SATTIME_SOURCE_DIR "/tests/data/";
// Compared as text with the path the library reports for QXVARROOT=SATTIME_DATA_DIR, so both
// spellings must stay identical, slashes included.
const std::string kBundled = SATTIME_DATA_DIR "/common/tai-utc.dat";

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are on disk.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Unix seconds of 00:00 UTC on a date, by glibc.
double unix_of(int y, int m, int d) {
  // tm counts years from 1900 and months from 0, so 2027-06-28 is stored as 127, 5, 28. timegm
  // reads the fields as UTC, which keeps the result independent of the machine's time zone.
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  return static_cast<double>(timegm(&tm));
}

// A tai-utc.dat that the library reads with the given expiry in its first
// line and the bundled records after it.
std::string tai_utc_expiring(const char* date) {
  // find('\n') + 1 is the start of the second line, so the bundled first line, with its own
  // expiry, is dropped and the records stay unchanged.
  const std::string bundled = read_file(kBundled);
  return std::string("test table, expires ") + date + "\n" + bundled.substr(bundled.find('\n') + 1);
}

// Returns only the text; tests that need the origin code call sattime_leap_origin themselves.
// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value.
std::string origin_text() {
  char buf[4096];
  EXPECT_GT(sattime_leap_origin(buf, sizeof buf), 0);
  return buf;
}

using LeapStatus = struct sattime_leap_status;

// A null path becomes an empty string, since building a std::string from a null pointer is
// undefined; a comparison with a real path then simply fails.
std::string path_in_use() {
  LeapStatus st{};
  EXPECT_EQ(SATTIME_OK, sattime_leap_status(&st));
  return st.path != nullptr ? st.path : "";
}

TEST(LeapProbe, ReadsWithoutUsing) {
  struct Case {
    const char* what;
    std::string path;
    int status;
    double expiry;  // NaN for none
  };
  const Case cases[] = {
      {"bundled tree", kBundled, SATTIME_OK, unix_of(2027, 6, 28)},
      {"IERS file", kFixtures + "Leap_Second.dat", SATTIME_OK, unix_of(2023, 6, 28)},
      {"list", kFixtures + "leap-seconds-2015.list", SATTIME_OK, unix_of(2016, 6, 28)},
      {"missing", kFixtures + "no-such-file", SATTIME_ENOFILE, std::nan("")},
      {"a directory", kFixtures, SATTIME_ENOFILE, std::nan("")},
      {"empty name", "", SATTIME_ENOFILE, std::nan("")},
  };
  // Unset before the child starts, so that the classic search at the end has no tree to load from
  // and its status tells whether a probe published a table.
  ScopedEnv root("QXVARROOT", nullptr);
  expect_passes_in_child([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Starts as a number, so a NaN seen afterwards must have been written by the probe, on
      // failure too.
      double expiry = 0.0;
      EXPECT_EQ(c.status, sattime_leap_probe(c.path.c_str(), &expiry));
      // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
      if (std::isnan(c.expiry)) {
        EXPECT_TRUE(std::isnan(expiry));
      } else {
        EXPECT_EQ(c.expiry, expiry);
      }
      EXPECT_EQ(c.status, sattime_leap_probe(c.path.c_str(), nullptr));
    }
    EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_probe(nullptr, nullptr));
    // Nothing was loaded: the classic search still finds no QXVARROOT.
    EXPECT_EQ(SATTIME_ENOROOT, init_leapsecond_arrays_r());
  });
}

TEST(LeapFreshest, LatestExpiryWins) {
  TempTree tree;
  tree.write("a.dat", tai_utc_expiring("2030-01-01"));
  // b.dat and b2.dat share one expiry under two names, which is what the tie case needs.
  tree.write("b.dat", tai_utc_expiring("2031-06-28"));
  tree.write("b2.dat", tai_utc_expiring("2031-06-28"));
  tree.write("none.dat",
             "no expiry here\n" + read_file(kBundled).substr(read_file(kBundled).find('\n') + 1));
  // Has the form of a leap-seconds.list, but its "#h" line does not match its data, so loading it
  // alone ends in SATTIME_EHASH.
  tree.write("bad.list", "#$\t3000000000\n#@\t4000000000\n3692217600\t37\n#h\t0 0 0 0 0\n");
  const std::string a = tree.path("a.dat"), b = tree.path("b.dat"), b2 = tree.path("b2.dat");
  const std::string none = tree.path("none.dat"), bad = tree.path("bad.list");
  const std::string missing = tree.path("missing.dat");
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    int status;
    std::string chosen;  // "" when nothing loads
  };
  // With {missing, bad} the status is SATTIME_EHASH although the missing file comes first: a file
  // that was found and refused outranks one that was not found. SATTIME_ENOFILE is left for the
  // cases where no candidate exists.
  const Case cases[] = {
      {"the later of two", {a, b}, SATTIME_OK, b},
      {"order does not matter", {b, a}, SATTIME_OK, b},
      {"a tie goes to the earlier", {b2, b}, SATTIME_OK, b2},
      {"missing and refused files are passed over", {missing, bad, a}, SATTIME_OK, a},
      {"no expiry ranks below any", {none, a}, SATTIME_OK, a},
      {"but loads when it is all there is", {missing, none}, SATTIME_OK, none},
      {"none loads: the first failure", {missing, bad}, SATTIME_EHASH, ""},
      {"none exists", {missing}, SATTIME_ENOFILE, ""},
      {"no paths", {}, SATTIME_ENOFILE, ""},
  };
  // Both variables are cleared, so that settings of the shell running the tests cannot supply a
  // table.
  ScopedEnv root("QXVARROOT", nullptr);
  ScopedEnv file("SATTIME_LEAP_FILE", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_passes_in_child([&] {
      std::vector<const char*> paths;
      for (const std::string& p : c.paths) paths.push_back(p.c_str());
      paths.push_back(nullptr);  // passed over
      // The size counts the null entry too, so the case without paths passes an array of one null,
      // not an empty array.
      EXPECT_EQ(c.status, sattime_leap_load_freshest(paths.data(), paths.size()));
      if (c.chosen.empty()) {
        EXPECT_EQ(SATTIME_ENOROOT, init_leapsecond_arrays_r()) << "no table was published";
        return;
      }
      EXPECT_EQ(c.chosen, path_in_use());
      char buf[4096];
      EXPECT_EQ(SATTIME_LEAP_FROM_FRESHEST, sattime_leap_origin(buf, sizeof buf));
      const std::string why = buf;
      // A find result of 0 means the text starts with this phrase. The loop below then wants the
      // path of each candidate in it, the losers and the missing file included.
      EXPECT_EQ(0u, why.find("the latest expiry among: ")) << why;
      for (const std::string& p : c.paths) EXPECT_NE(std::string::npos, why.find(p)) << why;
    });
  }
  // A null array must be answered before any of the three claimed entries is read.
  expect_passes_in_child(
      [] { EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load_freshest(nullptr, 3)); });
}

// The origin text names each candidate's outcome.
TEST(LeapFreshest, OriginNamesEachCandidate) {
  TempTree tree;
  tree.write("a.dat", tai_utc_expiring("2030-01-01"));
  tree.write("old.dat", tai_utc_expiring("2001-01-01"));
  tree.write("bad.dat", "#  File expires on 28 June 2023\n41318.0 1 1 1972 10\n");
  tree.write("empty.dat", "");
  const std::string a = tree.path("a.dat"), old = tree.path("old.dat");
  const std::string bad = tree.path("bad.dat"), empty = tree.path("empty.dat");
  const std::string missing = tree.path("missing.dat");
  ScopedEnv root("QXVARROOT", nullptr);
  expect_passes_in_child([&] {
    // The winner stands last on purpose: the origin text keeps the order given here, not the order
    // of the expiries.
    const char* paths[] = {old.c_str(), missing.c_str(), bad.c_str(), empty.c_str(), a.c_str()};
    ASSERT_EQ(SATTIME_OK, sattime_leap_load_freshest(paths, 5));
    EXPECT_EQ(
        "the latest expiry among: " + old + " (expired 2001-01-01), " + missing + " (not found), " +
            bad + " (refused: line 2: MJD 41318 is 1972-01-02, not the row's date 1972-01-01), " +
            empty + " (refused: leap second file holds no records), " + a + " (expires 2030-01-01)",
        origin_text());
    // Eight bytes hold seven characters and the terminator, hence "the lat". Truncation does not
    // change the returned code, and a null buffer of size 0 asks for the code alone.
    char small[8];
    EXPECT_EQ(SATTIME_LEAP_FROM_FRESHEST, sattime_leap_origin(small, sizeof small));
    EXPECT_EQ("the lat", std::string(small));
    EXPECT_EQ(SATTIME_LEAP_FROM_FRESHEST, sattime_leap_origin(nullptr, 0));
    // A later load by path is the caller's choice.
    ASSERT_EQ(SATTIME_OK, sattime_leap_load(old.c_str()));
    char buf[256];
    EXPECT_EQ(SATTIME_LEAP_FROM_LOAD, sattime_leap_origin(buf, sizeof buf));
    EXPECT_EQ("loaded by sattime_leap_load", std::string(buf));
  });
}

// sattime_leap_load(NULL): the variables first, exactly as the classic
// search reads them; with neither, the freshest of the default files.
TEST(LeapDefault, VariablesFirstThenTheFreshestDefault) {
  // Each setting lives in its own block, so that its ScopedEnv objects end before the next setting
  // begins.
  const std::string iers = kFixtures + "Leap_Second.dat";
  {
    ScopedEnv file("SATTIME_LEAP_FILE", iers.c_str());
    ScopedEnv root("QXVARROOT", SATTIME_DATA_DIR);
    expect_passes_in_child([&] {
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(nullptr));
      EXPECT_EQ(iers, path_in_use());
      char buf[256];
      EXPECT_EQ(SATTIME_LEAP_FROM_FILE, sattime_leap_origin(buf, sizeof buf));
      EXPECT_EQ("named by SATTIME_LEAP_FILE", std::string(buf));
    });
  }
  {
    ScopedEnv file("SATTIME_LEAP_FILE", nullptr);
    ScopedEnv root("QXVARROOT", SATTIME_DATA_DIR);
    expect_passes_in_child([&] {
      ASSERT_EQ(SATTIME_OK, sattime_leap_load(nullptr));
      EXPECT_EQ(kBundled, path_in_use());
      EXPECT_EQ(std::string("the first leap-second file under QXVARROOT=") + SATTIME_DATA_DIR,
                origin_text());
    });
    // The first-need load tells the same.
    expect_passes_in_child([&] {
      // 1483228800 is 2017-01-01T00:00:00Z, when TAI-UTC became 37 s; it was 27 s at the start of
      // 1993, hence 10. This call itself triggers the load, as no load was asked for before it.
      EXPECT_EQ(10, leapseconds_since_1993_unix(1483228800.0));
      char buf[512];
      EXPECT_EQ(SATTIME_LEAP_FROM_ROOT, sattime_leap_origin(buf, sizeof buf));
    });
  }
  {
    // The tree exists but holds no leap-second file. The load must fail and not fall back to the
    // default files, even where the machine has them.
    TempTree empty;
    ScopedEnv file("SATTIME_LEAP_FILE", nullptr);
    ScopedEnv root("QXVARROOT", empty.root().c_str());
    expect_passes_in_child([] {
      EXPECT_EQ(SATTIME_ENOFILE, sattime_leap_load(nullptr)) << "QXVARROOT is used exactly";
    });
  }
  ScopedEnv file("SATTIME_LEAP_FILE", nullptr);
  ScopedEnv root("QXVARROOT", nullptr);
  // The oracle: each default file probed, the latest expiry kept.
  std::vector<std::string> defaults;
  for (size_t i = 0; const char* p = sattime_leap_default_path(i); ++i) defaults.push_back(p);
  // ASSERT, because the indexes below need three entries.
  ASSERT_EQ(3u, defaults.size());
  EXPECT_EQ("/usr/share/zoneinfo/leap-seconds.list", defaults[1]);
  EXPECT_EQ("/var/lib/sattime/Leap_Second.dat", defaults[2]);
  EXPECT_NE(std::string::npos, defaults[0].find("/sattime/common/tai-utc.dat"));
  EXPECT_EQ(nullptr, sattime_leap_default_path(3));
  std::string best;
  double best_expiry = 0.0;
  for (const std::string& p : defaults) {
    double e = 0.0;
    if (sattime_leap_probe(p.c_str(), &e) != SATTIME_OK) continue;
    // The first file that loads is taken even without an expiry. Later ones replace it only with a
    // strictly later expiry, or with any expiry when it had none, so a tie stays with the earlier:
    // of expiries NaN, 5, 5 the second file is kept.
    if (best.empty() || (!std::isnan(e) && (std::isnan(best_expiry) || e > best_expiry))) {
      best = p;
      best_expiry = e;
    }
  }
  expect_passes_in_child([&] {
    const int status = sattime_leap_load(nullptr);
    // A machine may have none of the default files; then the load only has to fail, and there is
    // no path to compare.
    if (best.empty()) {
      EXPECT_NE(SATTIME_OK, status);
      return;
    }
    ASSERT_EQ(SATTIME_OK, status);
    EXPECT_EQ(best, path_in_use());
    char buf[4096];
    EXPECT_EQ(SATTIME_LEAP_FROM_FRESHEST, sattime_leap_origin(buf, sizeof buf));
    // The classic functions now use it too, without a stop.
    EXPECT_GE(leapseconds_since_1993_unix(1483228800.0), 0);
  });
  // Without a call, the classic search keeps its documented stop.
  const sattime::test::ChildResult r =
      sattime::test::run_in_child([] { init_leapsecond_arrays(); });
  // The classic call ends the process itself, so its exit status and printed message are what can
  // be checked from outside the child.
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("-E- QXVARROOT environment variable is not defined.\n", r.out);
}

}  // namespace
