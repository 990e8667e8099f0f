// The satellite navigation scales and their weeks: GST, BDT, QZSST and IRNSST
// against ERFA's TAI less the systems' fixed offsets, GLONASS text against
// glibc's calendar three hours on and at every leap second of tzdata's list,
// the week epochs of each system, the worked values of 2017-01-01, week
// roll-over resolution on both sides of each half cycle, and the GLONASS day
// numbering checked day by day.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "civil_fields.hpp"
#include "glibc_time.hpp"
#include "sattime.h"
#include "tzdata_leaps.hpp"

namespace {

// Attoseconds in one second. An instant's or reading's asec must stay in 0..kAtto - 1; the error
// tests pass kAtto and -1 as the nearest values outside that range. 10^18 fits int64_t, whose
// maximum is about 9.2 * 10^18.
constexpr int64_t kAtto = 1000000000000000000;

using sattime::test::civil;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so need
// a void function. After a failed parse the test therefore runs on. The result starts at {-1, -1},
// which has an asec outside the legal range, so it does not pass for a real instant if the call
// leaves it alone.
sattime_instant parse(const char* text, int scale) {
  sattime_instant t{-1, -1};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, scale, &t)) << text;
  return t;
}

// Format letter 'A' writes year-month-day, while 'B', used in BulkForms, writes year and day of
// year. With digits at 0 no decimal point is written.
std::string format(sattime_instant t, int scale, int digits = 0) {
  char buf[64];
  EXPECT_EQ(SATTIME_OK, sattime_format(t, scale, 'A', digits, buf, sizeof buf));
  return buf;
}

struct Week {
  int32_t week, second;
  int64_t asec;
};
// Splits an instant into week, second of week (0..604799) and attoseconds on the system's own
// time. Weeks before the system's epoch come out negative.
Week week_of(int scale, sattime_instant t) {
  Week w{};
  EXPECT_EQ(SATTIME_OK, sattime_to_gnss_week(scale, t, &w.week, &w.second, &w.asec));
  return w;
}

// Inverse of week_of. It takes full week numbers, negative ones included, not the truncated
// numbers that are broadcast; those go through sattime_gnss_week_resolve first.
sattime_instant from_week(int scale, int32_t week, int32_t second, int64_t asec = 0) {
  sattime_instant t{};
  EXPECT_EQ(SATTIME_OK, sattime_from_gnss_week(scale, week, second, asec, &t));
  return t;
}

// The scales of a fixed offset from TAI, with that offset in seconds.
struct FixedScale {
  const char* name;
  int scale;
  // The scale's reading minus TAI, hence negative: when TAI reads 00:00:37, BDT reads 00:00:04.
  int offset;
};
constexpr FixedScale kFixedScales[] = {
    {"GST", SATTIME_GST, -19},
    {"BDT", SATTIME_BDT, -33},
    {"QZSST", SATTIME_QZSST, -19},
    {"IRNSST", SATTIME_IRNSST, -19},
};

TEST(GnssScales, FixedOffsetsAgainstErfa) {
  // The generator is seeded with a constant, so a failing run can be repeated with the same draws.
  std::mt19937_64 rng(24);
  for (int i = 0; i < 2000; ++i) {
    // Years run from 1972 to 2041. Days stop at 28 so that every month accepts them, and seconds
    // stop at 59 so that no draw needs an inserted second. The fraction is whole milliseconds
    // because ERFA's answer is read back below with three decimals.
    const sattime_civil c =
        civil(1972 + static_cast<int32_t>(rng() % 70), 1 + static_cast<int32_t>(rng() % 12),
              1 + static_cast<int32_t>(rng() % 28), static_cast<int32_t>(rng() % 24),
              static_cast<int32_t>(rng() % 60), static_cast<int32_t>(rng() % 60),
              static_cast<int64_t>(rng() % 1000) * (kAtto / 1000));
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_civil(&c, SATTIME_UTC, &t));
    double u1 = 0, u2 = 0, a1 = 0, a2 = 0;
    // ERFA returns negative numbers for errors and +1 as a warning for years too far ahead for its
    // leap second table, which the later draws can reach. Hence the check is for at least 0, not
    // for exactly 0.
    ASSERT_LE(0, eraDtf2d("UTC", c.year, c.month, c.day, c.hour, c.minute,
                          c.second + static_cast<double>(c.asec) / 1e18, &u1, &u2));
    ASSERT_LE(0, eraUtctai(u1, u2, &a1, &a2));
    for (const FixedScale& f : kFixedScales) {
      SCOPED_TRACE(f.name);
      int ymd[3] = {}, hmsf[4] = {};
      // The offset is turned into days and added to a2, the small half of the two-part Julian
      // date, where a double still resolves far below a millisecond. Adding it to the large half
      // would lose that. The label "TAI" keeps ERFA from applying leap second rules to the shifted
      // date.
      ASSERT_EQ(0,
                eraD2dtf("TAI", 3, a1, a2 + f.offset / 86400.0, &ymd[0], &ymd[1], &ymd[2], hmsf));
      sattime_civil got{};
      ASSERT_EQ(SATTIME_OK, sattime_to_civil(t, f.scale, &got));
      EXPECT_EQ(ymd[0], got.year);
      EXPECT_EQ(ymd[1], got.month);
      EXPECT_EQ(ymd[2], got.day);
      EXPECT_EQ(hmsf[0], got.hour);
      EXPECT_EQ(hmsf[1], got.minute);
      EXPECT_EQ(hmsf[2], got.second);
      // hmsf[3] counts milliseconds because three decimals were asked for, so 250 becomes 250 *
      // 10^15 attoseconds.
      EXPECT_EQ(int64_t{hmsf[3]} * (kAtto / 1000), got.asec);
      sattime_instant back{};
      // The reading must lead back to the same instant exactly, which checks the inverse without
      // depending on ERFA's rounding.
      ASSERT_EQ(SATTIME_OK, sattime_from_civil(&got, f.scale, &back));
      EXPECT_EQ(t.sec, back.sec);
      EXPECT_EQ(t.asec, back.asec);
      // No second 60 and no zone designator in these scales.
      sattime_civil sixty = got;
      sixty.second = 60;
      EXPECT_EQ(SATTIME_EFIELD, sattime_from_civil(&sixty, f.scale, &back));
    }
  }
  sattime_instant t{};
  // The date and time are valid, so only the trailing Z can cause the refusal. The next two lines
  // do the same for the scale numbers 4 and 10, which are not accepted as scales.
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_parse("2017-01-01T00:00:00Z", SATTIME_BDT, &t));
  EXPECT_EQ(SATTIME_EARG, sattime_parse("2017-01-01T00:00:00", 4, &t));
  EXPECT_EQ(SATTIME_EARG, sattime_parse("2017-01-01T00:00:00", 10, &t));
}

TEST(GnssScales, QzssAndNavicReadAsGps) {
  // The first date lies before week 0 of GST and IRNSST, so this also shows that text in a scale
  // is not limited to the dates after its system's epoch.
  for (const char* text :
       {"1980-01-06T00:00:00", "2019-04-07T00:00:00.25", "2038-11-21T12:00:00"}) {
    SCOPED_TRACE(text);
    const sattime_instant g = parse(text, SATTIME_GPS);
    // These three scales share GPS's offset of -19 s from TAI, so one text has to name one and the
    // same instant in all four.
    for (int scale : {SATTIME_GST, SATTIME_QZSST, SATTIME_IRNSST}) {
      const sattime_instant t = parse(text, scale);
      EXPECT_EQ(g.sec, t.sec);
      EXPECT_EQ(g.asec, t.asec);
    }
    // BeiDou reads 14 s behind GPS.
    EXPECT_EQ(g.sec + 14, parse(text, SATTIME_BDT).sec);
  }
}

// The GLONASS reading is UTC's three hours on, away from inserted seconds.
TEST(GlonassScale, UtcThreeHoursOnAgainstGlibc) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // Seconds stay within 0..59 because time_t has no value of its own for an inserted second. The
    // fraction covers the full attosecond range, since glibc only handles whole seconds here and
    // asec is compared with the input itself.
    const sattime_civil c =
        civil(1972 + static_cast<int32_t>(rng() % 70), 1 + static_cast<int32_t>(rng() % 12),
              1 + static_cast<int32_t>(rng() % 28), static_cast<int32_t>(rng() % 24),
              static_cast<int32_t>(rng() % 60), static_cast<int32_t>(rng() % 60),
              static_cast<int64_t>(rng() % kAtto));
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_civil(&c, SATTIME_UTC, &t));
    // time_t arithmetic ignores leap seconds, so adding 10800 moves the calendar reading by
    // exactly three hours. A draw of 22:15:00 on 31 December becomes 01:15:00 on 1 January, so the
    // year, the month and the day of the year are tested for carry too.
    const auto moscow = static_cast<time_t>(
        sattime::test::timegm_of(c.year, c.month, c.day, c.hour, c.minute, c.second) + 10800);
    std::tm tm{};
    ASSERT_NE(nullptr, gmtime_r(&moscow, &tm));
    sattime_civil g{};
    ASSERT_EQ(SATTIME_OK, sattime_to_civil(t, SATTIME_GLONASS, &g));
    EXPECT_EQ(tm.tm_year + 1900, g.year);
    EXPECT_EQ(tm.tm_mon + 1, g.month);
    EXPECT_EQ(tm.tm_mday, g.day);
    // tm_yday counts from 0 and yday from 1, just as tm_mon and month differ by one.
    EXPECT_EQ(tm.tm_yday + 1, g.yday);
    EXPECT_EQ(tm.tm_hour, g.hour);
    EXPECT_EQ(tm.tm_min, g.minute);
    EXPECT_EQ(tm.tm_sec, g.second);
    EXPECT_EQ(c.asec, g.asec);
    sattime_instant back{};
    ASSERT_EQ(SATTIME_OK, sattime_from_civil(&g, SATTIME_GLONASS, &back));
    EXPECT_EQ(t.sec, back.sec);
    EXPECT_EQ(t.asec, back.asec);
  }
}

// The UTC dates (year, month, day) of the midnights that follow each
// inserted second in tzdata's list.
struct Ymd {
  int y, m, d;
};
// Returns the dates in the order of tzdata's list. The second inserted at the end of 2016 gives
// {2017, 1, 1}, which is also the GLONASS day that contains it, because there it reads 02:59:60.
std::vector<Ymd> tzdata_leap_midnights() {
  std::vector<Ymd> days;
  for (const sattime::test::TzdataStep& s : sattime::test::tzdata_leap_steps()) {
    // Steps that do not insert a second have no reading with second 60, so they are left out.
    if (!s.inserted) continue;
    const auto unix_secs = static_cast<time_t>(s.unix_secs);
    std::tm tm{};
    gmtime_r(&unix_secs, &tm);
    days.push_back({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
  }
  return days;
}

TEST(GlonassScale, EveryLeapSecondInText) {
  const std::vector<Ymd> days = tzdata_leap_midnights();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(days.empty());
  for (const Ymd& d : days) {
    char glonass[40], utc[40], before[40], wrong_day[40], wrong_hour[40];
    std::snprintf(glonass, sizeof glonass, "%04d-%02d-%02dT02:59:60", d.y, d.m, d.d);
    // Eighteen nines give the last attosecond before the inserted second, the finest fraction an
    // instant holds.
    std::snprintf(before, sizeof before, "%04d-%02d-%02dT02:59:59.999999999999999999", d.y, d.m,
                  d.d);
    std::snprintf(wrong_hour, sizeof wrong_hour, "%04d-%02d-%02dT03:59:60", d.y, d.m, d.d);
    // It is the month that moves here: 1 January turns into 1 February and 1 July into 1 August.
    // The clock reading stays at 02:59:60, so only the date can make the text invalid.
    std::snprintf(wrong_day, sizeof wrong_day, "%04d-%02d-%02dT02:59:60", d.y,
                  d.m == 1 ? 2 : d.m + 1, d.d);
    // The UTC day before the midnight, by glibc.
    const auto eve = static_cast<time_t>(sattime::test::timegm_of(d.y, d.m, d.d) - 86400);
    std::tm tm{};
    gmtime_r(&eve, &tm);
    std::snprintf(utc, sizeof utc, "%04d-%02d-%02dT23:59:60Z", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    SCOPED_TRACE(glonass);
    const sattime_instant t = parse(glonass, SATTIME_GLONASS);
    const sattime_instant u = parse(utc, SATTIME_UTC);
    // Both texts name the inserted second itself, so the GLONASS and UTC parsers have to agree on
    // one instant.
    EXPECT_EQ(u.sec, t.sec);
    EXPECT_EQ(0, t.asec);
    // The way back must show second 60 again. Writing 02:59:59 or 03:00:00 would merge two
    // different instants into one text.
    EXPECT_EQ(glonass, format(t, SATTIME_GLONASS));
    EXPECT_EQ(std::string(glonass) + ".5", format({t.sec, kAtto / 2}, SATTIME_GLONASS, 1));
    const sattime_instant b = parse(before, SATTIME_GLONASS);
    // Instants count every elapsed second, the inserted one included. So 02:59:59, 02:59:60 and
    // 03:00:00 lie at t.sec - 1, t.sec and t.sec + 1.
    EXPECT_EQ(t.sec - 1, b.sec);
    EXPECT_EQ(kAtto - 1, b.asec);
    EXPECT_EQ(
        t.sec + 1,
        parse((std::string(glonass).substr(0, 11) + "03:00:00").c_str(), SATTIME_GLONASS).sec);
    sattime_instant x{};
    // EFIELD is for text that is well formed but names a time that does not exist. A zone
    // designator, tried after these two, breaks the form itself and gives EBADTEXT.
    EXPECT_EQ(SATTIME_EFIELD, sattime_parse(wrong_hour, SATTIME_GLONASS, &x));
    EXPECT_EQ(SATTIME_EFIELD, sattime_parse(wrong_day, SATTIME_GLONASS, &x));
    EXPECT_EQ(SATTIME_EBADTEXT,
              sattime_parse((std::string(glonass) + "Z").c_str(), SATTIME_GLONASS, &x));
    EXPECT_EQ(SATTIME_EBADTEXT,
              sattime_parse((std::string(glonass) + "+03:00").c_str(), SATTIME_GLONASS, &x));
    // The UTC 23:59:60 itself is no GLONASS reading.
    std::string utc_clock(utc);
    // Drops the Z, which would otherwise be refused as bad text before the fields could be judged.
    utc_clock.pop_back();
    EXPECT_EQ(SATTIME_EFIELD, sattime_parse(utc_clock.c_str(), SATTIME_GLONASS, &x));
  }
}

TEST(GlonassScale, StartsWithUtc) {
  sattime_instant t{};
  // One millisecond before 03:00:00, the GLONASS reading of 1972-01-01T00:00:00Z. The fields are
  // valid, so the answer is ERANGE, not EFIELD.
  EXPECT_EQ(SATTIME_ERANGE, sattime_parse("1972-01-01T02:59:59.999", SATTIME_GLONASS, &t));
  EXPECT_EQ(SATTIME_ERANGE, sattime_parse("1971-06-01T12:00:00", SATTIME_GLONASS, &t));
  const sattime_instant first = parse("1972-01-01T03:00:00", SATTIME_GLONASS);
  EXPECT_EQ(parse("1972-01-01T00:00:00Z", SATTIME_UTC).sec, first.sec);
  char buf[64];
  EXPECT_EQ(SATTIME_ERANGE,
            sattime_format({first.sec - 1, 0}, SATTIME_GLONASS, 'A', 0, buf, sizeof buf));
  // A failed format leaves an empty string in the buffer, not part of a text.
  EXPECT_STREQ("", buf);
  // The last GLONASS day of the calendar ends three hours before UTC's.
  EXPECT_EQ(SATTIME_OK, sattime_parse("9999-12-31T23:59:59", SATTIME_GLONASS, &t));
  // Three hours on, this instant would read 10000-01-01T00:00:00, past the last year of the
  // calendar, although UTC can still write it.
  const sattime_instant late = parse("9999-12-31T21:00:00Z", SATTIME_UTC);
  EXPECT_EQ(SATTIME_ERANGE, sattime_format(late, SATTIME_GLONASS, 'A', 0, buf, sizeof buf));
}

TEST(GnssScales, BulkForms) {
  // Each record is 19 characters padded with zeros to the stride of 24 that is passed below. The
  // third has second 60 in minute 58, where no second is ever inserted.
  const char records[3][24] = {"2017-01-01T02:59:60", "2017-01-01T03:00:00", "2017-01-01T02:58:60"};
  sattime_instant out[3] = {};
  int status[3] = {};
  // One bad record sets the return value, but the good ones are still converted and each record
  // has its own status.
  EXPECT_EQ(SATTIME_EFIELD, sattime_parse_n(3, records[0], 24, SATTIME_GLONASS, out, status));
  EXPECT_EQ(SATTIME_OK, status[0]);
  EXPECT_EQ(SATTIME_OK, status[1]);
  EXPECT_EQ(SATTIME_EFIELD, status[2]);
  // The inserted second and the one after it are neighbours in the instant count.
  EXPECT_EQ(out[0].sec + 1, out[1].sec);
  char text[2][32] = {};
  // Only the first two instants are formatted, as the third record did not parse. The output rows
  // are 32 bytes apart.
  EXPECT_EQ(SATTIME_OK, sattime_format_n(2, out, SATTIME_GLONASS, 'B', 0, text[0], 32, status));
  EXPECT_STREQ("2017-001T02:59:60", text[0]);
  EXPECT_STREQ("2017-001T03:00:00", text[1]);
  EXPECT_EQ(SATTIME_OK, sattime_format_n(2, out, SATTIME_BDT, 'A', 0, text[0], 32, status));
  // The instant is 2016-12-31T23:59:60Z. TAI was 36 s ahead of UTC then and so reads 00:00:36, and
  // 36 - 33 = 3.
  EXPECT_STREQ("2017-01-01T00:00:03", text[0]);  // TAI - 33 s, no second 60
  EXPECT_STREQ("2017-01-01T00:00:04", text[1]);
  EXPECT_EQ(SATTIME_EARG, sattime_format_n(2, out, 4, 'A', 0, text[0], 32, status));
}

// ---- Weeks.

TEST(GnssWeeks, WorkedValues) {
  const sattime_instant a = parse("2017-01-01T00:00:00Z", SATTIME_UTC);
  struct Case {
    const char* what;
    int scale;
    int32_t week, second;
  };
  // TAI reads 00:00:37 at this instant, so the GPS-like scales are at 37 - 19 = 18 s and BDT at 37
  // - 33 = 4 s into a Sunday. The weeks differ by the epochs: 1930 - 1024 = 906 and 1930 - 1356 =
  // 574.
  const Case kCases[] = {
      {"GPS", SATTIME_GPS, 1930, 18},
      {"GST", SATTIME_GST, 906, 18},
      {"BDT", SATTIME_BDT, 574, 4},
      {"QZSST counts GPS weeks", SATTIME_QZSST, 1930, 18},
      {"IRNSST counts GPS week - 1024", SATTIME_IRNSST, 906, 18},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The odd 123 attoseconds show that the fraction passes through unchanged in both directions.
    const Week w = week_of(c.scale, {a.sec, 123});
    EXPECT_EQ(c.week, w.week);
    EXPECT_EQ(c.second, w.second);
    EXPECT_EQ(123, w.asec);
    const sattime_instant back = from_week(c.scale, c.week, c.second, 123);
    EXPECT_EQ(a.sec, back.sec);
    EXPECT_EQ(123, back.asec);
  }
  // The GPS week functions are the GNSS ones for SATTIME_GPS.
  int32_t week = 0, second = 0;
  int64_t asec = 0;
  ASSERT_EQ(SATTIME_OK, sattime_to_gps_week(a, &week, &second, &asec));
  EXPECT_EQ(1930, week);
  EXPECT_EQ(18, second);
  // GLONASS: 2017-01-01T03:00:00, interval 6, day 367.
  EXPECT_EQ("2017-01-01T03:00:00", format(a, SATTIME_GLONASS));
  int32_t n4 = 0, nt = 0;
  // Interval 6 starts in 1996 + 4 * 5 = 2016, a leap year with 366 days, so 1 January 2017 is day
  // 367.
  ASSERT_EQ(SATTIME_OK, sattime_to_glonass_day(a, &n4, &nt, &second, &asec));
  EXPECT_EQ(6, n4);
  EXPECT_EQ(367, nt);
  EXPECT_EQ(10801, second);  // 02:59:60 was second 10800 of that day
}

TEST(GnssWeeks, EpochsOfEachSystem) {
  struct Case {
    const char* what;
    int scale;
    const char* week0_own;  // in the system's own time
    const char* week0_utc;
    int32_t gps_week;  // the GPS week holding it
    int32_t gps_second;
  };
  // The two texts of a row name the same instant. They look alike for GPS and BeiDou because those
  // scales agreed with UTC at their epochs, while by August 1999 GPS time was 13 s ahead, which
  // puts Galileo's start at 23:59:47Z. BeiDou's 14 s is its constant lag behind GPS: 33 - 19.
  const Case kCases[] = {
      {"GPS", SATTIME_GPS, "1980-01-06T00:00:00", "1980-01-06T00:00:00Z", 0, 0},
      {"QZSS", SATTIME_QZSST, "1980-01-06T00:00:00", "1980-01-06T00:00:00Z", 0, 0},
      {"Galileo", SATTIME_GST, "1999-08-22T00:00:00", "1999-08-21T23:59:47Z", 1024, 0},
      {"NavIC", SATTIME_IRNSST, "1999-08-22T00:00:00", "1999-08-21T23:59:47Z", 1024, 0},
      {"BeiDou", SATTIME_BDT, "2006-01-01T00:00:00", "2006-01-01T00:00:00Z", 1356, 14},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const sattime_instant zero = from_week(c.scale, 0, 0);
    EXPECT_EQ(parse(c.week0_own, c.scale).sec, zero.sec);
    EXPECT_EQ(parse(c.week0_utc, SATTIME_UTC).sec, zero.sec);
    const Week g = week_of(SATTIME_GPS, zero);
    EXPECT_EQ(c.gps_week, g.week);
    EXPECT_EQ(c.gps_second, g.second);
    // Every week starts at 00:00:00 on a Sunday of the system's own time.
    for (int32_t w : {-1, 1, 1023, 1024, 2048, 4096, 8192}) {
      sattime_civil f{};
      ASSERT_EQ(SATTIME_OK, sattime_to_civil(from_week(c.scale, w, 0), c.scale, &f));
      // None of the three fields can be negative, so their sum is 0 only when each of them is 0.
      EXPECT_EQ(0, f.hour + f.minute + f.second);
      const time_t day = static_cast<time_t>(sattime::test::timegm_of(f.year, f.month, f.day));
      std::tm tm{};
      gmtime_r(&day, &tm);
      // tm_wday is 0 for Sunday. The calendar date alone is passed to glibc, so leap seconds and
      // scale offsets play no part.
      EXPECT_EQ(0, tm.tm_wday) << w;
    }
    // The second before week 0 is week -1, second 604799.
    const Week before = week_of(c.scale, {zero.sec - 1, kAtto - 1});
    EXPECT_EQ(-1, before.week);
    EXPECT_EQ(604799, before.second);
    EXPECT_EQ(kAtto - 1, before.asec);
  }
  // Roll-overs of the broadcast weeks as the reference dates them.
  EXPECT_EQ(parse("2019-04-07T00:00:00", SATTIME_GPS).sec, from_week(SATTIME_GPS, 2048, 0).sec);
  EXPECT_EQ(parse("2038-11-21T00:00:00", SATTIME_GPS).sec, from_week(SATTIME_GPS, 3072, 0).sec);
  EXPECT_EQ(parse("2078-02-20T00:00:00", SATTIME_GST).sec, from_week(SATTIME_GST, 4096, 0).sec);
  EXPECT_EQ(parse("2163-01-02T00:00:00", SATTIME_BDT).sec, from_week(SATTIME_BDT, 8192, 0).sec);
  EXPECT_EQ(parse("2019-04-07T00:00:00", SATTIME_IRNSST).sec,
            from_week(SATTIME_IRNSST, 1024, 0).sec);
}

TEST(GnssWeeks, Errors) {
  int32_t week = 0, second = 0;
  int64_t asec = 0;
  sattime_instant t{};
  // None of these has a week count. GLONASS is a valid scale, but its dates are counted in days of
  // four-year intervals through the glonass_day functions.
  for (int scale : {SATTIME_TAI, SATTIME_UTC, SATTIME_TT, 4, SATTIME_GLONASS, 10, -1}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(SATTIME_EARG, sattime_to_gnss_week(scale, {0, 0}, &week, &second, &asec));
    EXPECT_EQ(SATTIME_EARG, sattime_from_gnss_week(scale, 0, 0, 0, &t));
    EXPECT_EQ(SATTIME_EARG, sattime_gnss_week_resolve(scale, 0, 10, {0, 0}, &week));
  }
  // The second of the week runs over 0..604799. A value of 604800 is refused instead of being
  // carried into the next week.
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_gnss_week(SATTIME_BDT, 0, 604800, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_gnss_week(SATTIME_BDT, 0, -1, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_gnss_week(SATTIME_BDT, 0, 0, kAtto, &t));
  EXPECT_EQ(SATTIME_EARG, sattime_to_gnss_week(SATTIME_GST, {0, -1}, &week, &second, &asec));
  // INT64_MAX seconds are about 1.5 * 10^13 weeks, far more than int32_t holds, so the call must
  // report it and not return a truncated week.
  EXPECT_EQ(SATTIME_ERANGE,
            sattime_to_gnss_week(SATTIME_GST, {INT64_MAX, 0}, &week, &second, &asec));
  // A missing output pointer has its own code, ESIZE, distinct from a bad argument.
  EXPECT_EQ(SATTIME_ESIZE, sattime_to_gnss_week(SATTIME_GST, {0, 0}, nullptr, &second, &asec));
  EXPECT_EQ(SATTIME_ESIZE, sattime_from_gnss_week(SATTIME_GST, 0, 0, 0, nullptr));
  // The bit count must lie in 1..16; 0 and 17 are the nearest values outside.
  // BothSidesOfEachHalfCycle covers 1 and 16 themselves.
  EXPECT_EQ(SATTIME_EARG, sattime_gnss_week_resolve(SATTIME_GPS, 0, 0, {0, 0}, &week));
  EXPECT_EQ(SATTIME_EARG, sattime_gnss_week_resolve(SATTIME_GPS, 0, 17, {0, 0}, &week));
  // Ten bits hold 0..1023, so 1024 is refused and not reduced to 0.
  EXPECT_EQ(SATTIME_EFIELD, sattime_gnss_week_resolve(SATTIME_GPS, 1024, 10, {0, 0}, &week));
  EXPECT_EQ(SATTIME_EFIELD, sattime_gnss_week_resolve(SATTIME_GPS, -1, 10, {0, 0}, &week));
  EXPECT_EQ(SATTIME_EARG, sattime_gnss_week_resolve(SATTIME_GPS, 0, 10, {0, kAtto}, &week));
  EXPECT_EQ(SATTIME_ESIZE, sattime_gnss_week_resolve(SATTIME_GPS, 0, 10, {0, 0}, nullptr));
}

// The reference's dates: GPS week 2238 (2022-11-27) broadcast in 10 bits is
// 190, resolved from any date in GPS weeks 1726..2749.
TEST(GnssWeekResolve, ReferenceDates) {
  struct Case {
    const char* what;
    int scale;
    int32_t broadcast;
    int bits;
    const char* near;  // in the system's own time
    int32_t want;
  };
  // 2238 = 2 * 1024 + 190. The near weeks that resolve to it run from 2238 - 512 = 1726 to 2238 +
  // 511 = 2749. One week earlier gives 2238 - 1024 = 1214 and one week later 2238 + 1024 = 3262.
  // The other systems count the same week from their own epochs: 2238 - 1024 = 1214 and 2238 -
  // 1356 = 882.
  const Case kCases[] = {
      {"first second of GPS week 1726", SATTIME_GPS, 190, 10, "2013-02-03T00:00:00", 2238},
      {"last instant of GPS week 1725", SATTIME_GPS, 190, 10,
       "2013-02-02T23:59:59.999999999999999999", 1214},
      {"last instant of GPS week 2749", SATTIME_GPS, 190, 10,
       "2032-09-18T23:59:59.999999999999999999", 2238},
      {"first second of GPS week 2750", SATTIME_GPS, 190, 10, "2032-09-19T00:00:00", 3262},
      {"from the 2019 roll-over", SATTIME_GPS, 190, 10, "2019-04-07T00:00:00", 2238},
      {"in the week itself", SATTIME_GPS, 190, 10, "2022-11-30T12:00:00", 2238},
      {"CNAV 13 bits", SATTIME_GPS, 2238, 13, "2022-11-30T12:00:00", 2238},
      {"QZSS 10 bits", SATTIME_QZSST, 190, 10, "2022-11-30T12:00:00", 2238},
      {"Galileo 12 bits", SATTIME_GST, 1214, 12, "2022-11-30T12:00:00", 1214},
      {"NavIC 10 bits", SATTIME_IRNSST, 190, 10, "2022-11-30T12:00:00", 1214},
      {"BeiDou 13 bits", SATTIME_BDT, 882, 13, "2022-11-30T12:00:00", 882},
      {"BeiDou from 2006", SATTIME_BDT, 882, 13, "2006-01-01T00:00:00", 882},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Starts at a value that no row expects, so an output left unwritten fails the comparison.
    int32_t week = -1;
    ASSERT_EQ(SATTIME_OK, sattime_gnss_week_resolve(c.scale, c.broadcast, c.bits,
                                                    parse(c.near, c.scale), &week));
    EXPECT_EQ(c.want, week);
  }
  // The reference's week 2238 starts 2022-11-26T23:59:42 UTC.
  EXPECT_EQ(parse("2022-11-26T23:59:42Z", SATTIME_UTC).sec, from_week(SATTIME_GPS, 2238, 0).sec);
}

// Both sides of each half cycle: with N = 2^bits, a near week N/2 before the
// true week still resolves to it and one more before gives the week N less;
// N/2 - 1 after resolves to it and N/2 after gives the week N more. Near
// instants at the first and the last attosecond of their week.
TEST(GnssWeekResolve, BothSidesOfEachHalfCycle) {
  struct System {
    const char* what;
    int scale;
    int bits;
  };
  const System kSystems[] = {
      {"GPS LNAV", SATTIME_GPS, 10}, {"GPS CNAV", SATTIME_GPS, 13},     {"QZSS", SATTIME_QZSST, 10},
      {"Galileo", SATTIME_GST, 12},  {"NavIC", SATTIME_IRNSST, 10},     {"BeiDou", SATTIME_BDT, 13},
      {"one bit", SATTIME_GPS, 1},   {"sixteen bits", SATTIME_GPS, 16},
  };
  for (const System& s : kSystems) {
    const int64_t n = int64_t{1} << s.bits;
    // The weeks sit at the start, middle and end of a cycle and in later cycles. Week 0 with a
    // near week before it leads to negative weeks, which must resolve by the same rule.
    for (int64_t w : {int64_t{0}, n / 2, n - 1, n, 2 * n + n / 2 + 1, 3 * n - 1, 5 * n + 3}) {
      const auto broadcast = static_cast<int32_t>(w % n);
      struct Side {
        int64_t near, want;
      };
      // With 10 bits and w = 1024, near weeks 512 and 1535 both give 1024, while 511 gives 0 and
      // 1536 gives 2048. The result thus lies in near - N/2 + 1 .. near + N/2, and an exact half
      // cycle resolves forwards.
      const Side kSides[] = {
          {w - n / 2, w}, {w - n / 2 - 1, w - n}, {w + n / 2 - 1, w}, {w + n / 2, w + n}};
      for (const Side& side : kSides) {
        // Both ends of the near week must give the same answer: the distance is counted in whole
        // weeks, so the second within the week must not tip the result.
        for (const auto& at : {std::pair<int32_t, int64_t>{0, 0}, {604799, kAtto - 1}}) {
          SCOPED_TRACE(std::string(s.what) + " week " + std::to_string(w) + " near " +
                       std::to_string(side.near) + " second " + std::to_string(at.first));
          const sattime_instant near =
              from_week(s.scale, static_cast<int32_t>(side.near), at.first, at.second);
          int32_t week = -1;
          ASSERT_EQ(SATTIME_OK, sattime_gnss_week_resolve(s.scale, broadcast, s.bits, near, &week));
          EXPECT_EQ(side.want, week);
          // The % operator keeps the sign of its left side, so n is added before the second %.
          // With n = 1024, week -512 gives -512 + 1024 = 512.
          EXPECT_EQ(broadcast, ((week % n) + n) % n);  // congruent, negative weeks included
        }
      }
    }
  }
}

// ---- GLONASS days.

TEST(GlonassDays, DayByDayAgainstTheCalendar) {
  // Every GLONASS day from 1996-01-01 to 2120-12-31: N4 and N_T count on by
  // one, and the year follows the reference's formula for N_T.
  const auto day_number = [](const std::tm& tm) {
    // Packs a date into one integer such as 20170101, in the same way as the leap_days keys below,
    // so that the two can be matched.
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  };
  std::set<int> leap_days;
  for (const Ymd& d : tzdata_leap_midnights()) leap_days.insert(d.y * 10000 + d.m * 100 + d.d);
  int32_t prev_n4 = 0, prev_nt = 0;
  for (int64_t day = 0;; ++day) {
    // glibc serves only as a calendar here. Its time_t days are all 86400 s long, so each step
    // lands on noon of the next date, which is then written as text and read as GLONASS time.
    const auto noon = static_cast<time_t>(sattime::test::timegm_of(1996, 1, 1, 12) + day * 86400);
    std::tm tm{};
    gmtime_r(&noon, &tm);
    if (tm.tm_year + 1900 > 2120) break;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT12:00:00", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    const sattime_instant t = parse(text, SATTIME_GLONASS);
    int32_t n4 = 0, nt = 0, second = 0;
    int64_t asec = 0;
    ASSERT_EQ(SATTIME_OK, sattime_to_glonass_day(t, &n4, &nt, &second, &asec)) << text;
    if (day == 0) {
      EXPECT_EQ(1, n4);
      EXPECT_EQ(1, nt);
    } else if (nt == 1) {
      EXPECT_EQ(prev_n4 + 1, n4) << text;
    } else {
      EXPECT_EQ(prev_n4, n4) << text;
      EXPECT_EQ(prev_nt + 1, nt) << text;
    }
    // The reference's year: 1996 + 4(N4 - 1) + (J - 1), J by N_T's range;
    // it holds while each interval starts with a leap year (not 2100).
    const int j = nt <= 366 ? 1 : nt <= 731 ? 2 : nt <= 1096 ? 3 : 4;
    // Interval 27 starts in 1996 + 4 * 26 = 2100, which has 365 days. Its day 366 is already
    // 2101-01-01, while the formula would still place it in 2100.
    if (n4 != 27) {
      EXPECT_EQ(tm.tm_year + 1900, 1996 + 4 * (n4 - 1) + (j - 1)) << text;
    }
    // Noon is 43200 s into the day, or 43201 after a 02:59:60.
    EXPECT_EQ(43200 + (leap_days.count(day_number(tm)) ? 1 : 0), second) << text;
    sattime_instant back{};
    ASSERT_EQ(SATTIME_OK, sattime_from_glonass_day(n4, nt, second, 0, &back));
    EXPECT_EQ(t.sec, back.sec);
    prev_n4 = n4;
    prev_nt = nt;
  }
  // 2120 = 1996 + 4 * 31 falls in interval 32, so this also confirms that the loop ran to its last
  // year.
  EXPECT_EQ(32, prev_n4);
  sattime_instant t{};
  // Without a leap day the interval has 4 * 365 = 1460 days, one fewer than the usual 1461, so the
  // limit on N_T depends on N4.
  EXPECT_EQ(SATTIME_OK, sattime_from_glonass_day(27, 1460, 0, 0, &t));
  EXPECT_EQ("2103-12-31T00:00:00", format(t, SATTIME_GLONASS));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(27, 1461, 0, 0, &t));  // 2100 is common
  EXPECT_EQ(SATTIME_OK, sattime_from_glonass_day(6, 1461, 0, 0, &t));
  EXPECT_EQ("2019-12-31T00:00:00", format(t, SATTIME_GLONASS));
}

TEST(GlonassDays, SecondsOfTheDayAcrossLeapSeconds) {
  for (const Ymd& d : tzdata_leap_midnights()) {
    char midnight[32];
    std::snprintf(midnight, sizeof midnight, "%04d-%02d-%02dT00:00:00", d.y, d.m, d.d);
    SCOPED_TRACE(midnight);
    const sattime_instant m = parse(midnight, SATTIME_GLONASS);
    int32_t n4 = 0, nt = 0, second = 0;
    int64_t asec = 0;
    // The day holds 86401 s: elapsed seconds run on through 02:59:60.
    for (int64_t k : {int64_t{0}, int64_t{10799}, int64_t{10800}, int64_t{10801}, int64_t{86400}}) {
      const sattime_instant t = {m.sec + k, 5};
      ASSERT_EQ(SATTIME_OK, sattime_to_glonass_day(t, &n4, &nt, &second, &asec));
      EXPECT_EQ(k, second);
      EXPECT_EQ(5, asec);
      sattime_instant back{};
      ASSERT_EQ(SATTIME_OK, sattime_from_glonass_day(n4, nt, second, 5, &back));
      EXPECT_EQ(t.sec, back.sec);
      EXPECT_EQ(5, back.asec);
    }
    // After 86401 s the count starts again at 0 on the next day.
    ASSERT_EQ(SATTIME_OK, sattime_to_glonass_day({m.sec + 86401, 0}, &n4, &nt, &second, &asec));
    EXPECT_EQ(0, second);
    sattime_instant back{};
    // The call above left n4 and nt on the following day, so they are read again for the long day
    // before the limits are tried.
    ASSERT_EQ(SATTIME_OK, sattime_to_glonass_day(m, &n4, &nt, &second, &asec));
    EXPECT_EQ(SATTIME_OK, sattime_from_glonass_day(n4, nt, 86400, 0, &back));
    // The next day has no inserted second and ends at 86399, so the same second 86400 is refused
    // there.
    EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(n4, nt + 1, 86400, 0, &back));
  }
}

TEST(GlonassDays, Errors) {
  int32_t n4 = 0, nt = 0, second = 0;
  int64_t asec = 0;
  sattime_instant t{};
  const sattime_instant first = parse("1972-01-01T03:00:00", SATTIME_GLONASS);
  ASSERT_EQ(SATTIME_OK, sattime_to_glonass_day(first, &n4, &nt, &second, &asec));
  // Intervals count back below 1: 1996 + 4 * (-5 - 1) = 1972.
  EXPECT_EQ(-5, n4);
  EXPECT_EQ(1, nt);
  EXPECT_EQ(10800, second);
  EXPECT_EQ(SATTIME_OK, sattime_from_glonass_day(-5, 1, 10800, 0, &t));
  EXPECT_EQ(first.sec, t.sec);
  // One second before the first GLONASS instant. The day itself is valid, but its first three
  // hours precede the start of UTC.
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_glonass_day(-5, 1, 10799, 0, &t));
  EXPECT_EQ(SATTIME_ERANGE, sattime_to_glonass_day({first.sec - 1, 0}, &n4, &nt, &second, &asec));
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_glonass_day(-6, 1, 0, 0, &t));
  // The year of such an interval does not fit in 32 bits. Both extremes must end in ERANGE, not in
  // a wrapped year that looks valid.
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_glonass_day(INT32_MAX, 1, 0, 0, &t));
  EXPECT_EQ(SATTIME_ERANGE, sattime_from_glonass_day(INT32_MIN, 1, 0, 0, &t));
  // N_T counts from 1 and ends at 1461 in this interval, so 0 and 1462 are the nearest values
  // outside.
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(6, 0, 0, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(6, 1462, 0, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(6, 1, -1, 0, &t));
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(6, 1, 86400, 0, &t));  // no leap second
  EXPECT_EQ(SATTIME_EFIELD, sattime_from_glonass_day(6, 1, 0, kAtto, &t));
  EXPECT_EQ(SATTIME_EARG, sattime_to_glonass_day({0, kAtto}, &n4, &nt, &second, &asec));
  EXPECT_EQ(SATTIME_ESIZE, sattime_to_glonass_day(first, &n4, nullptr, &second, &asec));
  EXPECT_EQ(SATTIME_ESIZE, sattime_from_glonass_day(6, 1, 0, 0, nullptr));
}

}  // namespace
