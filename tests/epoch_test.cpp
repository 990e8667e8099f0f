// Counts since an epoch: every named epoch at 2017-01-01T00:00:00Z and inside
// the 2016 leap second; TT, J2000 and MJD against ERFA (eraDat, eraCal2jd)
// and every other against exact integer arithmetic, across every leap second
// 1972-2017; agreement with the Unix, TAI58 and TAI93 conversions; ticks that
// do not divide a second; int64 extremes; errors; the _n forms.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sattime.h"

namespace {

using i128 = __int128;
// Attoseconds in one second. A valid asec runs from 0 to kAtto - 1, and BadEpochsAndPointers
// checks that kAtto itself is refused.
constexpr int64_t kAtto = 1000000000000000000;

// Looks up a named epoch. An unknown name is recorded as a failure with that name, and the caller
// goes on with the returned value.
sattime_epoch named(const char* name) {
  sattime_epoch e{};
  EXPECT_EQ(SATTIME_OK, sattime_epoch_named(name, &e)) << name;
  return e;
}

// Reads UTC text, second 60 included, and reports the text when it does not parse.
sattime_instant utc(const char* text) {
  sattime_instant t{};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, SATTIME_UTC, &t)) << text;
  return t;
}

// A = 2017-01-01T00:00:00Z, B = 2016-12-31T23:59:60.5Z.
constexpr sattime_instant kA = {1861920037, 0};
// Halfway through the inserted second. Instants count TAI seconds from 1958, so that second has
// its own number, one below kA, and is not folded into a neighbour.
constexpr sattime_instant kB = {1861920036, kAtto / 2};

// Fixes each named epoch by literal values at two instants, so an error in an origin, a tick or a
// scale shows without any computed oracle.
TEST(EpochNamed, ValuesAtTheReferenceInstants) {
  struct Case {
    const char* name;
    int64_t at_a;   // floor count at A
    double at_a_f;  // nearest double at A
    int64_t at_b;   // floor count at B
    double at_b_f;
  };
  // Worked for gps at A: 1861920037 less 19 s and less 8040 days (694656000 s) is 1167264018. For
  // j2000, noon on 2000-01-01 to midnight is 6209.5 days or 536500800 s, and TT is ahead of UTC by
  // 37 + 32.184 s, giving 536500869.184. The integer column is the floor, so jd reads 2457754 at
  // both instants, as its day turns at noon.
  const Case kCases[] = {
      // POSIX counts read B as 23:59:59.5, the second before the inserted one.
      {"unix", 1483228800, 1483228800.0, 1483228799, 1483228799.5},
      {"ptp", 1483228837, 1483228837.0, 1483228836, 1483228836.5},
      {"ntp", 3692217600, 3692217600.0, 3692217599, 3692217599.5},
      {"gps", 1167264018, 1167264018.0, 1167264017, 1167264017.5},
      // Week 906 second 18 and week 574 second 4 at A.
      {"gst", 547948818, 547948818.0, 547948817, 547948817.5},
      {"bdt", 347155204, 347155204.0, 347155203, 347155203.5},
      {"tai58", 1861920037, 1861920037.0, 1861920036, 1861920036.5},
      {"tai93", 757382410, 757382410.0, 757382409, 757382409.5},
      {"j2000", 536500869, 536500869.184, 536500868, 536500868.684},
      {"tt2000", 536500869184000000, 536500869184000000.0, 536500868684000000,
       536500868684000000.0},
      // Exact numerators over 86400: one correctly rounded division.
      {"mjd", 57754, 57754.0, 57753, (57753.0 * 86400 + 86399.5) / 86400},
      {"jd", 2457754, 2457754.5, 2457754, (2457753.5 * 86400 + 86399.5) / 86400},
      {"cdf_epoch", 63650448000000, 63650448000000.0, 63650447999500, 63650447999500.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const sattime_epoch e = named(c.name);
    int64_t n = 0;
    double f = 0;
    // Integer and double forms are checked side by side: the first floors to a whole tick, the
    // second keeps the fraction.
    ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, kA, &n));
    EXPECT_EQ(c.at_a, n);
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&e, kA, &f));
    EXPECT_EQ(c.at_a_f, f);
    // At B the floor drops the half second, and for the POSIX counts the result is the number of
    // 23:59:59.
    ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, kB, &n));
    EXPECT_EQ(c.at_b, n);
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&e, kB, &f));
    EXPECT_EQ(c.at_b_f, f);
    sattime_instant t{};
    // The count must convert even where A falls between ticks, but then it leads to an earlier
    // instant. That is so for j2000 and jd, whose values end in .184 and .5, so the comparison
    // with A below leaves them out.
    ASSERT_EQ(SATTIME_OK, sattime_from_count(&e, c.at_a, &t));
    if (c.at_a_f == static_cast<double>(c.at_a)) {  // A is a whole count
      EXPECT_EQ(kA.sec, t.sec);
      EXPECT_EQ(kA.asec, t.asec);
    }
  }
}

// Names must match exactly, unlike CF calendar names: capitals and a trailing blank are refused,
// and tai is a calendar there but not an epoch here.
TEST(EpochNamed, UnknownNames) {
  sattime_epoch e{};
  for (const char* name : {"", "UNIX", "tai", "gps ", "mjd2000"}) {
    EXPECT_EQ(SATTIME_EARG, sattime_epoch_named(name, &e)) << name;
  }
  EXPECT_EQ(SATTIME_EARG, sattime_epoch_named(nullptr, &e));
  // A missing output is ESIZE, a missing or unknown name EARG.
  EXPECT_EQ(SATTIME_ESIZE, sattime_epoch_named("unix", nullptr));
}

// The days after each TAI-UTC step from 1972 to 2017, by ERFA.
struct Ymd {
  int y, m, d;
};
std::vector<Ymd> erfa_leap_days() {
  std::vector<Ymd> days;
  // TAI-UTC was 10 s when 1972 began, so 1972-01-01 is no step and the first day found is
  // 1972-07-01, where it becomes 11.
  double prev = 10.0;
  for (int y = 1972; y <= 2017; ++y) {
    // The steps of these years fell at the end of June or December, so the first days of January
    // and July are enough to see each one.
    for (int m : {1, 7}) {
      double dat = 0;
      // eraDat returns a negative status for an error and a positive one for a dubious year, so
      // zero or more is accepted.
      EXPECT_LE(0, eraDat(y, m, 1, 0.0, &dat));
      if (dat != prev) days.push_back({y, m, 1});
      prev = dat;
    }
  }
  return days;
}

// The oracle of one UTC second: its MJD by ERFA, second of day (86400 for
// the inserted second) and TAI-UTC by ERFA.
struct UtcSecond {
  int64_t mjd;
  // Runs from 0 to 86399 on an ordinary day. 86400 stands for 23:59:60.
  int64_t sod;
  // Whole seconds, as TAI-UTC has been since 1972.
  int64_t dat;
};

// Expected counts at whole UTC second u, by integer arithmetic on ERFA's
// day numbers and TAI-UTC.
struct Expected {
  const char* name;
  // The lambdas below capture nothing, so each converts to this plain function pointer.
  int64_t (*count)(const UtcSecond& u);
};
// MJD of 1970-01-01. It is 4383 days after kMjdAt1958, the same 4383 that the ptp row takes off.
constexpr int64_t kMjdAt1970 = 40587;
constexpr int64_t kMjdAt1958 = 36204;
// For 2016-12-31, MJD 57753, the day starts at 17166 * 86400 = 1483142400. Seconds 86399 and 86400
// both give 1483228799, which is why a POSIX count cannot be turned back into the inserted second.
int64_t posix_seconds(const UtcSecond& u) {  // Unix time, inserted second as 23:59:59
  return (u.mjd - kMjdAt1970) * 86400 + (u.sod < 86400 ? u.sod : 86399);
}
// Here the inserted second counts like any other: for 2016-12-31, 21549 * 86400 + 86400 + 36 =
// 1861920036, and the next midnight has sod 0 and dat 37, giving 1861920037.
int64_t tai58_of(const UtcSecond& u) { return (u.mjd - kMjdAt1958) * 86400 + u.sod + u.dat; }
// The constants are day counts in seconds: 2208988800 is 25567 days from 1900 to 1970, and
// 1104537627 is 12784 days from 1958 to 1993 plus the 27 s of TAI-UTC then. The mjd row ignores
// the second of day because the integer count is a floor. j2000 and jd are not listed; the first
// has a test of its own against ERFA below.
const Expected kExpected[] = {
    {"unix", [](const UtcSecond& u) { return posix_seconds(u); }},
    {"ntp", [](const UtcSecond& u) { return posix_seconds(u) + 2208988800; }},
    {"cdf_epoch", [](const UtcSecond& u) { return (posix_seconds(u) + 62167219200) * 1000; }},
    {"mjd", [](const UtcSecond& u) { return u.mjd; }},
    {"tai58", [](const UtcSecond& u) { return tai58_of(u); }},
    {"ptp", [](const UtcSecond& u) { return tai58_of(u) - 4383 * 86400; }},
    {"gps", [](const UtcSecond& u) { return tai58_of(u) - 19 - 8040 * 86400; }},
    // Galileo from 1999-08-22 (15208 days after 1958) and BeiDou from
    // 2006-01-01 (17532 days), in TAI - 19 s and TAI - 33 s.
    {"gst", [](const UtcSecond& u) { return tai58_of(u) - 19 - 15208 * 86400; }},
    {"bdt", [](const UtcSecond& u) { return tai58_of(u) - 33 - 17532 * 86400; }},
    {"tai93", [](const UtcSecond& u) { return tai58_of(u) - 1104537627; }},
    // TT2000 as its definition writes it: days from J2000's date, the second
    // of day, TAI-UTC and 32.184 s, less the half day.
    {"tt2000",
     [](const UtcSecond& u) {
       // eraCal2jd splits the date into 2400000.5 and the MJD, so d2 alone is the day number,
       // 51544 for this date.
       double d1 = 0, d2 = 0;
       EXPECT_EQ(0, eraCal2jd(2000, 1, 1, &d1, &d2));
       const auto j2000_mjd = static_cast<int64_t>(d2);
       // At 2017-01-01, 6210 days + 37 s - 43200 s is 536500837 s, and with 32.184 s in
       // nanoseconds the count is 536500869184000000. Whole seconds are scaled first, so no
       // floating point enters.
       return ((u.mjd - j2000_mjd) * 86400 + u.sod + u.dat - 43200) * 1000000000 + 32184000000;
     }},
};

// TAI-UTC is asked for the start of the day. It holds until the day ends, the inserted second
// included, because the step belongs to the next day.
UtcSecond oracle(int y, int m, int d, int64_t sod) {
  double d1 = 0, d2 = 0, dat = 0;
  EXPECT_EQ(0, eraCal2jd(y, m, d, &d1, &d2));
  EXPECT_LE(0, eraDat(y, m, d, 0.0, &dat));
  return {static_cast<int64_t>(d2), sod, static_cast<int64_t>(dat)};
}

// Builds the instant through sattime_from_civil, independently of the oracle's day numbers, so the
// two can be compared.
sattime_instant utc_fields(int y, int m, int d, int64_t sod, int64_t asec = 0) {
  sattime_civil c{};
  c.year = y;
  c.month = m;
  c.day = d;
  // Plain division would turn sod 86400 into 24:00:00, so the inserted second is written out field
  // by field as 23:59:60.
  c.hour = static_cast<int32_t>(sod < 86400 ? sod / 3600 : 23);
  c.minute = static_cast<int32_t>(sod < 86400 ? sod / 60 % 60 : 59);
  c.second = static_cast<int32_t>(sod < 86400 ? sod % 60 : 60);
  c.asec = asec;
  sattime_instant t{};
  EXPECT_EQ(SATTIME_OK, sattime_from_civil(&c, SATTIME_UTC, &t));
  return t;
}

// Compares each epoch in kExpected with the oracle at one whole second, then converts the count
// back. A failed ASSERT leaves this helper but not the test that called it.
void expect_counts(const sattime_instant& t, const UtcSecond& u) {
  for (const Expected& x : kExpected) {
    SCOPED_TRACE(x.name);
    const sattime_epoch e = named(x.name);
    int64_t n = 0;
    ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, t, &n));
    EXPECT_EQ(x.count(u), n);
    if (u.sod < 86400) {  // no POSIX count names the inserted second
      sattime_instant back{};
      ASSERT_EQ(SATTIME_OK, sattime_from_count(&e, n, &back));
      // The mjd count is a floor, so going back gives midnight and not t. The other ticks are a
      // second or a fraction of one that divides it, so whole seconds return unchanged.
      if (std::strcmp(x.name, "mjd") != 0) {
        EXPECT_EQ(t.sec, back.sec);
        EXPECT_EQ(t.asec, back.asec);
      }
    }
  }
}

// Checks the last day before each step and the first second after it, where an error of one in
// TAI-UTC or in the day length would show.
TEST(EpochCounts, EveryLeapSecondAgainstErfa) {
  for (const Ymd& after : erfa_leap_days()) {
    SCOPED_TRACE(std::to_string(after.y) + "-" + std::to_string(after.m));
    // The day before the step: 2017-01-01 gives 2016-12-31, and 1972-07-01 gives 1972-06-30.
    const int py = after.m == 1 ? after.y - 1 : after.y;
    const int pm = after.m == 1 ? 12 : 6;
    const int pd = after.m == 1 ? 31 : 30;
    if (after.y == 1972 && after.m == 1) continue;  // UTC's first day: no second before it
    // Midnight, noon, the last two ordinary seconds and the inserted one. 86399 and 86400 must
    // share a POSIX count yet differ by one in the TAI-based counts.
    for (int64_t sod : {0, 43200, 86398, 86399, 86400}) {
      expect_counts(utc_fields(py, pm, pd, sod), oracle(py, pm, pd, sod));
    }
    // Midnight after the step, with the new TAI-UTC: POSIX counts move on by one from the inserted
    // second, as do the others.
    expect_counts(utc_fields(after.y, after.m, after.d, 0), oracle(after.y, after.m, after.d, 0));
  }
}

TEST(EpochCounts, RandomSecondsAgainstErfa) {
  std::mt19937_64 rng(23);
  // Days after 1972-01-01. 16425 of them end on 2016-12-20, so the draws stay within UTC's 1972
  // start and the last step of the suite.
  std::uniform_int_distribution<int64_t> day(0, 45 * 365);
  std::uniform_int_distribution<int64_t> sod(0, 86399);
  for (int i = 0; i < 2000; ++i) {
    int iy = 0, im = 0, id = 0;
    double fd = 0;
    // 2441317.5 is the Julian date of 1972-01-01T00:00. ERFA turns the day number into a calendar
    // date, so the library's own calendar does not choose its test data.
    ASSERT_EQ(0, eraJd2cal(2441317.5, static_cast<double>(day(rng)), &iy, &im, &id, &fd));
    const int64_t s = sod(rng);
    expect_counts(utc_fields(iy, im, id, s), oracle(iy, im, id, s));
  }
}

// J2000 seconds and TT days against ERFA's TT Julian dates (eraUtctai,
// eraTaitt): within ERFA's double resolution.
TEST(EpochCounts, TtAgainstErfaJulianDates) {
  std::mt19937_64 rng(2000);
  std::uniform_real_distribution<double> day(0, 45 * 365);
  const sattime_epoch j2000 = named("j2000");
  // Copied to keep the scale of j2000; the tick and the origin are then replaced, which also tests
  // an epoch that has no name.
  sattime_epoch tt_mjd = j2000;  // TT days since MJD 0 TT
  tt_mjd.unit_num = 86400;
  ASSERT_EQ(SATTIME_OK, sattime_from_civil(
                            [] {
                              // Static, because the lambda returns its address and
                              // sattime_from_civil reads it after the lambda has ended.
                              static sattime_civil c{};
                              c.year = 1858, c.month = 11, c.day = 17;
                              return &c;
                            }(),
                            SATTIME_TT, &tt_mjd.origin));
  for (int i = 0; i < 1000; ++i) {
    // Floored to a whole second, so the same moment can be given to utc_fields without a fraction.
    const double u2 = std::floor(day(rng) * 86400.0) / 86400.0;
    double a1 = 0, a2 = 0, t1 = 0, t2 = 0;
    ASSERT_LE(0, eraUtctai(2441317.5, u2, &a1, &a2));
    ASSERT_LE(0, eraTaitt(a1, a2, &t1, &t2));
    int iy = 0, im = 0, id = 0;
    double fd = 0;
    ASSERT_EQ(0, eraJd2cal(2441317.5, u2, &iy, &im, &id, &fd));
    // The day fraction is a rounded double, so it is rounded back to the nearest second;
    // truncation could land one second early.
    const sattime_instant t = utc_fields(iy, im, id, std::llround(fd * 86400.0));
    double secs = 0, days = 0;
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&j2000, t, &secs));
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&tt_mjd, t, &days));
    // The large part is subtracted first, which keeps the digits of the small part. The tolerances
    // agree: 1e-9 day in the next check is about 86 microseconds, close to the 1e-4 s here.
    EXPECT_NEAR(((t1 - 2451545.0) + t2) * 86400.0, secs, 1e-4);
    EXPECT_NEAR((t1 - 2400000.5) + t2, days, 1e-9);
  }
}

// MJD is POSIX days: inside a day that ends with an inserted second it runs
// 86400 s a day where ERFA's UTC quasi-JD runs 86401.
TEST(EpochCounts, MjdIsPosixDays) {
  const sattime_epoch mjd = named("mjd");
  double ours = 0;
  ASSERT_EQ(SATTIME_OK, sattime_to_countf(&mjd, utc("2016-12-31T12:00:00Z"), &ours));
  // Noon is 43200 of 86400 POSIX seconds, exactly half, even though this day has 86401 seconds.
  EXPECT_EQ(57753.5, ours);
  double u1 = 0, u2 = 0;
  ASSERT_LE(0, eraDtf2d("UTC", 2016, 12, 31, 12, 0, 0.0, &u1, &u2));
  const double erfa = (u1 - 2400000.5) + u2;
  EXPECT_NEAR(57753.0 + 43200.0 / 86401.0, erfa, 1e-9);
  // 0.5 - 43200/86401 is about 0.5/86400 of a day, half a second at noon. The two bounds admit
  // that difference and rule out both agreement and a full second.
  EXPECT_GT(ours - erfa, 0.4 / 86400.0);
  EXPECT_LT(ours - erfa, 1.0 / 86400.0);
  // On a day without one they agree.
  ASSERT_EQ(SATTIME_OK, sattime_to_countf(&mjd, utc("2016-12-30T12:00:00Z"), &ours));
  ASSERT_LE(0, eraDtf2d("UTC", 2016, 12, 30, 12, 0, 0.0, &u1, &u2));
  EXPECT_NEAR((u1 - 2400000.5) + u2, ours, 1e-9);
}

// The general epoch functions must give bit for bit what the dedicated conversions give, so
// doubles are compared with EXPECT_EQ and no tolerance.
TEST(EpochCounts, AgreesWithUnixTai58Tai93) {
  const sattime_epoch unix_e = named("unix"), tai58 = named("tai58"), tai93 = named("tai93");
  std::mt19937_64 rng(58);
  std::uniform_real_distribution<double> secs(63072000.0, 4102444800.0);  // 1972 .. 2100
  for (int i = 0; i < 5000; ++i) {
    // Alternates values with a fraction and whole seconds, so both rounding and exact cases are
    // met.
    const double u = i % 2 == 0 ? secs(rng) : std::floor(secs(rng));
    sattime_instant want{}, got{};
    ASSERT_EQ(SATTIME_OK, sattime_from_unix(u, &want));
    ASSERT_EQ(SATTIME_OK, sattime_from_countf(&unix_e, u, &got));
    EXPECT_EQ(want.sec, got.sec);
    EXPECT_EQ(want.asec, got.asec);
    double back = 0;
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&unix_e, want, &back));
    EXPECT_EQ(sattime_to_unix(want), back);
    const double s58 = sattime_to_tai58(want);
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&tai58, want, &back));
    EXPECT_EQ(s58, back);
    ASSERT_EQ(SATTIME_OK, sattime_from_countf(&tai58, s58, &got));
    // want is made anew from s58, since that double is rounded: near 1.8e9 neighbouring doubles
    // are 2^-22 s apart, so the earlier instant need not come back. The tai93 part below starts
    // from this new instant.
    ASSERT_EQ(SATTIME_OK, sattime_from_tai58(s58, &want));
    EXPECT_EQ(want.sec, got.sec);
    EXPECT_EQ(want.asec, got.asec);
    const double s93 = sattime_to_tai93(want);
    ASSERT_EQ(SATTIME_OK, sattime_to_countf(&tai93, want, &back));
    EXPECT_EQ(s93, back);
    ASSERT_EQ(SATTIME_OK, sattime_from_countf(&tai93, s93, &got));
    ASSERT_EQ(SATTIME_OK, sattime_from_tai93(s93, &want));
    EXPECT_EQ(want.sec, got.sec);
    EXPECT_EQ(want.asec, got.asec);
  }
}

// An epoch with ticks of num/den seconds and an origin well away from zero, so leaving the origin
// out of a conversion gives a visibly wrong result. The tables below state their wanted instants
// relative to it.
sattime_epoch ticks_of(int64_t num, int64_t den, int scale = SATTIME_TAI) {
  return {scale, {1000000000, 0}, num, den};
}

// Exact check of a from_count result: t - origin = c ticks rounded up to
// the attosecond, i.e. c num 10^18 <= d den < c num 10^18 + den, where d is
// t - origin in attoseconds. Values kept small enough for 128 bits.
void expect_exact(const sattime_epoch& e, int64_t c, const sattime_instant& t) {
  // Needs 128 bits: ten seconds in attoseconds already pass the range of int64.
  const i128 d = (static_cast<i128>(t.sec) - e.origin.sec) * kAtto + (t.asec - e.origin.asec);
  const i128 lhs = static_cast<i128>(c) * e.unit_num * kAtto;
  // Multiplied through by unit_den to avoid division. For one tick of 1/3 s, d is
  // 333333333333333334 and d * 3 is 10^18 + 2, inside the allowed 10^18 up to but not including
  // 10^18 + 3. One attosecond less would fall below the first bound.
  EXPECT_LE(lhs, d * e.unit_den);
  EXPECT_LT(d * e.unit_den, lhs + e.unit_den);
}

TEST(EpochTicks, TicksThatDoNotDivideASecond) {
  struct Case {
    const char* what;
    int64_t num, den, count;
    sattime_instant want;  // less the origin {1000000000, 0}
  };
  // Rounding is towards later time on both sides of the origin: minus a third is
  // -333333333333333333.3 as, which goes up to -333333333333333333. Since asec is not negative,
  // that is written as second -1 plus the rest. 1/65536 s is a whole 15258789062500 as and needs
  // no rounding.
  const Case kCases[] = {
      {"a CUC fine tick", 1, 65536, 1, {0, 15258789062500}},
      {"minus one CUC fine tick", 1, 65536, -1, {-1, kAtto - 15258789062500}},
      {"a third, rounded up", 1, 3, 1, {0, 333333333333333334}},
      {"minus a third, rounded up", 1, 3, -1, {-1, kAtto - 333333333333333333}},
      {"two thirds of 65536 ticks", 2, 3, 65536, {43690, 666666666666666667}},
      {"days", 86400, 1, -3, {-259200, 0}},
      {"ms in lowest terms", 5, 5000, 1500, {1, 500000000000000000}},
      {"tiny tick of 1/2^62", 1, int64_t{1} << 62, int64_t{1} << 61, {0, 500000000000000000}},
      {"one tick of 1/(2^63 - 1), rounded up", 1, INT64_MAX, 1, {0, 1}},
  };
  // Ticks shorter than an attosecond share attoseconds: that one is tick 9.
  const sattime_epoch tiny = ticks_of(1, INT64_MAX);
  int64_t nine = 0;
  // One attosecond holds 9.22 ticks of this length, and the floor is 9.
  ASSERT_EQ(SATTIME_OK, sattime_to_count(&tiny, {1000000000, 1}, &nine));
  EXPECT_EQ(9, nine);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_epoch e = ticks_of(c.num, c.den);
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_count(&e, c.count, &t));
    EXPECT_EQ(1000000000 + c.want.sec, t.sec);
    EXPECT_EQ(c.want.asec, t.asec);
    // With these numerators a denominator above 10^18 makes a tick shorter than an attosecond.
    // Several ticks then share one instant, and the way back cannot tell which was meant.
    if (c.den > kAtto) continue;
    int64_t back = 0;
    ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, t, &back));
    EXPECT_EQ(c.count, back);
  }
}

// Rounding up in from_count and flooring in to_count fit together: the instant is the first
// attosecond at or after the tick, so the floor finds the same tick again.
TEST(EpochTicks, RoundTripsAndExactness) {
  const int64_t kTicks[][2] = {{1, 1}, {1, 1000},   {1, 1000000000}, {1, 65536},
                               {1, 3}, {7, 11},     {86400, 1},      {3, 1000},
                               {1, 7}, {604800, 1}, {1, 1 << 30},    {13, 17}};
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> small(-1000000000000, 1000000000000);
  for (const auto& k : kTicks) {
    const sattime_epoch e = ticks_of(k[0], k[1]);
    SCOPED_TRACE(std::to_string(k[0]) + "/" + std::to_string(k[1]));
    for (int i = 0; i < 2000; ++i) {
      int64_t c = small(rng);
      if (k[0] >= 86400) c /= 100000;  // stay within the instant range
      sattime_instant t{};
      ASSERT_EQ(SATTIME_OK, sattime_from_count(&e, c, &t));
      expect_exact(e, c, t);
      int64_t back = 0;
      ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, t, &back));
      EXPECT_EQ(c, back);
      // One attosecond earlier is the tick before.
      sattime_instant earlier{};
      // If from_count had rounded a tick up too far, this instant would still read c; if it had
      // rounded down, the round trip above would have lost one.
      ASSERT_EQ(SATTIME_OK, sattime_add(t, 0, -1, &earlier));
      ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, earlier, &back));
      EXPECT_EQ(c - 1, back);
      // The double form: the nearest double of an exactly representable count.
      double f = 0;
      ASSERT_EQ(SATTIME_OK, sattime_to_countf(&e, t, &f));
      // When the denominator divides 10^18 a tick boundary is a whole attosecond, so the instant
      // is exact and the double must equal the count. That holds for 1000 and 65536 but not for 3,
      // 7 or 2^30, which are left to the tolerance below.
      if (k[1] <= kAtto && kAtto % k[1] == 0) {
        EXPECT_EQ(static_cast<double>(c), f);
      }
      EXPECT_NEAR(static_cast<double>(c), f, std::fabs(static_cast<double>(c)) * 1e-15 + 1e-9);
    }
  }
}

// Double counts round to nearest, with ties to even, where integer counts round up.
TEST(EpochTicks, DoubleCountsRoundToTheNearestAttosecond) {
  struct Case {
    const char* what;
    int64_t num, den;
    double count;
    sattime_instant want;  // less the origin
  };
  // The double nearest 0.1 is a little above it, 100000000000000005.55 as, hence the final 6; -0.1
  // mirrors that as 10^18 - 100000000000000006 in the second before. The last rows are ties: 0.5
  // goes to 0, and 1.5 and 2.5 both go to 2.
  const Case kCases[] = {
      {"1.5 ms", 1, 1000, 1.5, {0, 1500000000000000}},
      {"0.1 s, the double's exact value", 1, 1, 0.1, {0, 100000000000000006}},
      {"-0.1 s", 1, 1, -0.1, {-1, 899999999999999994}},
      {"half a day", 86400, 1, 0.5, {43200, 0}},
      {"a third of a day", 86400, 1, 1.0 / 3.0, {28799, 999999999998401279}},
      {"2^-70 s rounds to 0", 1, 1, 0x1p-70, {0, 0}},
      {"3 * 2^-61 s (1.3 as) to 1", 1, 1, 3 * 0x1p-61, {0, 1}},
      {"2^-61 s = 0.43 as rounds to 0", 1, 1, 0x1p-61, {0, 0}},
      {"half an attosecond: 2^-1 ticks of 1e-18 s", 1, kAtto, 0.5, {0, 0}},
      {"1.5 attoseconds to even 2", 1, kAtto, 1.5, {0, 2}},
      {"2.5 attoseconds to even 2", 1, kAtto, 2.5, {0, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_epoch e = ticks_of(c.num, c.den);
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_countf(&e, c.count, &t));
    EXPECT_EQ(1000000000 + c.want.sec, t.sec);
    EXPECT_EQ(c.want.asec, t.asec);
  }
}

TEST(EpochTicks, Int64Extremes) {
  const sattime_epoch tt2000 = named("tt2000");
  // Nanoseconds in int64 reach about 292 years either side of 2000, well inside the instant range,
  // so even the two ends must survive a round trip.
  for (int64_t c : {INT64_MIN, INT64_MIN + 1, int64_t{-1}, int64_t{0}, INT64_MAX}) {
    SCOPED_TRACE(c);
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_count(&tt2000, c, &t));
    int64_t back = 0;
    ASSERT_EQ(SATTIME_OK, sattime_to_count(&tt2000, t, &back));
    EXPECT_EQ(c, back);
  }
  // One nanosecond past INT64_MAX, and far years, leave int64.
  sattime_instant t{};
  ASSERT_EQ(SATTIME_OK, sattime_from_count(&tt2000, INT64_MAX, &t));
  // 10^9 attoseconds are one nanosecond, so the count would be 2^63.
  ASSERT_EQ(SATTIME_OK, sattime_add(t, 0, 1000000000, &t));
  int64_t n = 0;
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_count(&tt2000, t, &n));
  double f = 0;
  // The double form has no such limit, and 2^63 is a power of two, so it is exact.
  EXPECT_EQ(SATTIME_OK, sattime_to_countf(&tt2000, t, &f));
  EXPECT_EQ(0x1p63, f);
  const sattime_epoch secs = named("tai58");
  // With ticks of a second the int64 ends lie far outside the range of an instant, and so does
  // 2^50 s, some 35 million years.
  for (int64_t c : {INT64_MIN, INT64_MAX, int64_t{1} << 50}) {
    EXPECT_EQ(SATTIME_ERANGE, sattime_from_count(&secs, c, &t)) << c;
  }
  const sattime_epoch days = {SATTIME_TAI, {0, 0}, 86400, 1};
  // The count fits int64 but the count times 86400 does not, so this must be reported and not wrap
  // round.
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_count(&days, INT64_MAX / 1000, &t));
  // A tick just longer than a second. 1000 * INT64_MAX does not fit 64 bits, yet the result is
  // 1000 s and about 108 as, so the product has to be formed in wider arithmetic.
  const sattime_epoch big = {SATTIME_TAI, {0, 0}, INT64_MAX, INT64_MAX - 1};
  ASSERT_EQ(SATTIME_OK, sattime_from_count(&big, 1000, &t));
  EXPECT_EQ(1000, t.sec);
  // Doubles of magnitude 2^63 are refused on both sides, although the integer form accepts
  // INT64_MIN, which has the value -2^63.
  for (double x : {double{NAN}, double{INFINITY}, -double{INFINITY}, 0x1p63, -0x1p63, 1e300}) {
    EXPECT_EQ(SATTIME_ERANGE, sattime_from_countf(&tt2000, x, &t)) << x;
  }
  // Doubles just below 2^63 in magnitude are 1024 apart, so this is the first one inside the
  // limit.
  ASSERT_EQ(SATTIME_OK, sattime_from_countf(&tt2000, -0x1p63 + 1024, &t));
}

TEST(EpochErrors, BadEpochsAndPointers) {
  const sattime_epoch good = named("tai93");
  // Each copy of a good epoch gets one bad field, so a rejection can be traced to that field.
  // Together they cover the tick, the scale and both parts of the origin.
  sattime_epoch bad[6] = {good, good, good, good, good, good};
  bad[0].unit_num = 0;
  bad[1].unit_den = -1;
  bad[2].scale = 99;
  bad[3].origin.asec = -1;
  bad[4].origin.asec = kAtto;
  bad[5].origin.sec = INT64_MAX;
  sattime_instant t{};
  int64_t n = 0;
  double f = 0;
  int st = 0;
  for (const sattime_epoch& e : bad) {
    EXPECT_EQ(SATTIME_EARG, sattime_from_count(&e, 0, &t));
    EXPECT_EQ(SATTIME_EARG, sattime_from_countf(&e, 0.0, &t));
    EXPECT_EQ(SATTIME_EARG, sattime_to_count(&e, kA, &n));
    EXPECT_EQ(SATTIME_EARG, sattime_to_countf(&e, kA, &f));
    // The bulk forms return EARG for a bad epoch, just as the scalar forms do.
    EXPECT_EQ(SATTIME_EARG, sattime_from_count_n(1, &e, &n, &t, &st));
    EXPECT_EQ(SATTIME_EARG, sattime_from_countf_n(1, &e, &f, &t, &st));
    EXPECT_EQ(SATTIME_EARG, sattime_to_count_n(1, &e, &kA, &n, &st));
    EXPECT_EQ(SATTIME_EARG, sattime_to_countf_n(1, &e, &kA, &f, &st));
  }
  // A null epoch counts as a bad argument, while a null output is ESIZE.
  EXPECT_EQ(SATTIME_EARG, sattime_from_count(nullptr, 0, &t));
  EXPECT_EQ(SATTIME_ESIZE, sattime_from_count(&good, 0, nullptr));
  EXPECT_EQ(SATTIME_ESIZE, sattime_to_count(&good, kA, nullptr));
  EXPECT_EQ(SATTIME_ESIZE, sattime_to_countf(&good, kA, nullptr));
  EXPECT_EQ(SATTIME_ESIZE, sattime_from_countf(&good, 0, nullptr));
  // A bad instant, and POSIX before 1972.
  EXPECT_EQ(SATTIME_EARG, sattime_to_count(&good, {0, -1}, &n));
  const sattime_epoch unix_e = named("unix");
  // 63072000 is 730 days after 1970, the start of 1972. One second earlier there is no UTC for a
  // POSIX count to stand for.
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_count(&unix_e, 63071999, &t));
  EXPECT_EQ(SATTIME_OK, sattime_from_count(&unix_e, 63072000, &t));
  // The instant {0, 0} is the start of 1958 in TAI, which a POSIX count refuses even though the
  // instant itself is valid.
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_count(&unix_e, {0, 0}, &n));
  const sattime_epoch mjd = named("mjd");
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_countf(&mjd, 0.0, &t));
  // The scale is rejected by the instant functions.
  sattime_civil c{};
  // SATTIME_POSIX describes counts and is not a scale for calendar fields.
  EXPECT_EQ(SATTIME_EARG, sattime_to_civil(kA, SATTIME_POSIX, &c));
}

TEST(EpochBulk, EachElementIsTheScalarResult) {
  const char* kNames[] = {"unix", "tai93", "tt2000", "mjd", "cdf_epoch", "gps"};
  std::mt19937_64 rng(11);
  // Instants from 1958 to about 2084. Those before 1972 make the POSIX epochs fail at random
  // places too, besides the two planted below.
  std::uniform_int_distribution<int64_t> secs(0, 4000000000);
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const sattime_epoch e = named(name);
    std::vector<sattime_instant> t(300);
    for (size_t i = 0; i < t.size(); ++i) t[i] = {secs(rng), static_cast<int64_t>(rng() % kAtto)};
    t[7] = {0, 0};      // before 1972: a POSIX failure
    t[8] = {5, kAtto};  // a bad instant
    // Both integer arrays start with the same mark, so the comparison of n1 and n also shows that
    // the scalar and bulk forms treat the output of a failed element alike.
    std::vector<int64_t> n(t.size(), -7), n1(t.size(), -7);
    std::vector<double> f(t.size()), f1(t.size());
    std::vector<int> st(t.size()), stf(t.size());
    const int first = sattime_to_count_n(t.size(), &e, t.data(), n.data(), st.data());
    const int firstf = sattime_to_countf_n(t.size(), &e, t.data(), f.data(), stf.data());
    int want_first = SATTIME_OK;
    for (size_t i = 0; i < t.size(); ++i) {
      const int s = sattime_to_count(&e, t[i], &n1[i]);
      EXPECT_EQ(s, st[i]);
      EXPECT_EQ(n1[i], n[i]);
      // The bulk return value is the status of the first failing element in index order. For tai93
      // that is element 8, as element 7 is valid outside the POSIX scale.
      if (want_first == SATTIME_OK) want_first = s;
      const int sf = sattime_to_countf(&e, t[i], &f1[i]);
      EXPECT_EQ(sf, stf[i]);
      if (sf == SATTIME_OK) {
        EXPECT_EQ(f1[i], f[i]);
      } else {
        // A failed element becomes NaN in the double array, so it cannot be taken for a count.
        EXPECT_TRUE(std::isnan(f[i]));
      }
    }
    EXPECT_EQ(want_first, first);
    EXPECT_EQ(want_first, firstf);
    std::vector<sattime_instant> back(t.size(), {-1, -1}), back1(t.size(), {-1, -1});
    // Elements that failed above are converted back as well: their NaN goes into the double form,
    // so the errors of this direction are covered. The statuses are compared one by one below.
    sattime_from_count_n(n.size(), &e, n.data(), back.data(), st.data());
    sattime_from_countf_n(f.size(), &e, f.data(), back1.data(), stf.data());
    for (size_t i = 0; i < t.size(); ++i) {
      sattime_instant one{-1, -1};
      EXPECT_EQ(sattime_from_count(&e, n[i], &one), st[i]);
      EXPECT_EQ(one.sec, back[i].sec);
      EXPECT_EQ(one.asec, back[i].asec);
      // Reset to the same mark as the bulk arrays, so that a failing element is compared with its
      // starting value and not with the previous result.
      one = {-1, -1};
      EXPECT_EQ(sattime_from_countf(&e, f[i], &one), stf[i]);
      EXPECT_EQ(one.sec, back1[i].sec);
      EXPECT_EQ(one.asec, back1[i].asec);
    }
  }
  const sattime_epoch e = named("unix");
  // With no elements the array pointers are not needed and may be null.
  EXPECT_EQ(SATTIME_OK, sattime_from_count_n(0, &e, nullptr, nullptr, nullptr));
}

}  // namespace
