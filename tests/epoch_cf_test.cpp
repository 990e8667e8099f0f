// CF time coordinates: a table of units strings (valid and invalid) with the
// tick and origin each gives, the calendars and units_metadata, and the
// worked examples (the TAI93 count under three calendars, the 2016 leap
// second, zone offsets, the 1582 switch). Origins are checked against
// sattime_parse and integer day counts.
#include <gtest/gtest.h>

#include <string>

#include "sattime.h"

namespace {

// Attoseconds in one second, the unit of every asec field here, so half a second is kAtto / 2 and
// a fraction of 18 digits is held exactly.
constexpr int64_t kAtto = 1000000000000000000;

// Reads text in the given scale. A failed parse is recorded by a non-fatal EXPECT together with
// the text, and the caller goes on with whatever t holds, so a wrong value further down may follow
// from that first failure.
sattime_instant parse(const char* text, int scale = SATTIME_UTC) {
  sattime_instant t{};
  EXPECT_EQ(SATTIME_OK, sattime_parse(text, scale, &t)) << text;
  return t;
}

// Unix seconds of a date by the days-from-civil count (the oracle here is
// the library's own calendar, which has its own sweep tests).
int64_t unix_of(const char* utc_text) {
  // The texts passed in are whole seconds, so the double from sattime_to_unix holds them exactly
  // and the cast drops nothing.
  const sattime_instant t = parse(utc_text);
  return static_cast<int64_t>(sattime_to_unix(t));
}

// Calendar and metadata are null for each row, so the table covers the units grammar and the
// standard calendar's limits alone. Rows that expect an error are compared by status, and their
// zeros are not looked at.
TEST(EpochCf, UnitsTable) {
  struct Case {
    const char* units;
    int status;
    // Length of one tick in seconds as a fraction: 1/1000 for milliseconds, 86400/1 for days.
    int64_t num, den;
    // The origin after the zone offset is taken off: midnight at +05:30 is 19800 s earlier than
    // midnight UTC, and midnight at -14 is 50400 s later.
    int64_t origin_unix;  // POSIX origin seconds (standard calendar)
    // The fraction of the origin second. A 19th digit passes when it is zero, as in .5 followed by
    // eighteen zeros, and is refused otherwise.
    int64_t origin_asec;
  };
  // 1993-01-01 in Unix seconds: 23 years of 365 days plus 6 leap days is 8401 days, times 86400.
  constexpr int64_t k1993 = 725846400;
  // The rows also fix which error wins. Written-out names ignore case (DAYS), but the symbol S is
  // not s. Years and months are recognised yet have no fixed length here, giving EARG, while an
  // unknown unit or malformed reference gives EBADTEXT. A well-formed date or time with an
  // impossible field gives EFIELD, including 23:59:60, which a POSIX count cannot name. A
  // reference before 1582-10-15 gives ERANGE.
  const Case kCases[] = {
      {"seconds since 1993-01-01 00:00:00", SATTIME_OK, 1, 1, k1993, 0},
      {"  Seconds   SINCE   1993-1-1  ", SATTIME_OK, 1, 1, k1993, 0},
      {"second since 1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"secs since 1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"s since 1993-01-01T00:00:00Z", SATTIME_OK, 1, 1, k1993, 0},
      {"s since 1993-01-01 00:00:00 Z", SATTIME_OK, 1, 1, k1993, 0},
      {"s since 1993-01-01 00:00:00 UTC", SATTIME_OK, 1, 1, k1993, 0},
      {"s since 1993-01-01 00:00:00 gmt", SATTIME_OK, 1, 1, k1993, 0},
      {"s since 1993-01-01Z", SATTIME_OK, 1, 1, k1993, 0},
      {"s after 1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"s from 1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"s ref 1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"s @ 1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"s@1993-01-01", SATTIME_OK, 1, 1, k1993, 0},
      {"milliseconds since 1993-01-01", SATTIME_OK, 1, 1000, k1993, 0},
      {"ms since 1993-01-01", SATTIME_OK, 1, 1000, k1993, 0},
      {"msec since 1993-01-01", SATTIME_OK, 1, 1000, k1993, 0},
      {"microseconds since 1993-01-01", SATTIME_OK, 1, 1000000, k1993, 0},
      {"us since 1993-01-01", SATTIME_OK, 1, 1000000, k1993, 0},
      {"\xc2\xb5s since 1993-01-01", SATTIME_OK, 1, 1000000, k1993, 0},
      {"ns since 1993-01-01", SATTIME_OK, 1, 1000000000, k1993, 0},
      {"nanoseconds since 1993-01-01", SATTIME_OK, 1, 1000000000, k1993, 0},
      {"as since 1993-01-01", SATTIME_OK, 1, kAtto, k1993, 0},
      {"ks since 1993-01-01", SATTIME_OK, 1000, 1, k1993, 0},
      {"minutes since 1993-01-01", SATTIME_OK, 60, 1, k1993, 0},
      {"min since 1993-01-01", SATTIME_OK, 60, 1, k1993, 0},
      {"hours since 1993-01-01", SATTIME_OK, 3600, 1, k1993, 0},
      {"h since 1993-01-01", SATTIME_OK, 3600, 1, k1993, 0},
      {"hr since 1993-01-01", SATTIME_OK, 3600, 1, k1993, 0},
      {"days since 1993-01-01", SATTIME_OK, 86400, 1, k1993, 0},
      {"d since 1993-01-01", SATTIME_OK, 86400, 1, k1993, 0},
      {"DAYS since 1993-01-01", SATTIME_OK, 86400, 1, k1993, 0},
      {"weeks since 1993-01-01", SATTIME_OK, 604800, 1, k1993, 0},
      {"fortnight since 1993-01-01", SATTIME_OK, 1209600, 1, k1993, 0},
      // Reference forms.
      {"s since 1992-10-8 09:15:42.5 -6", SATTIME_OK, 1, 1, 718557342, kAtto / 2},
      {"s since 1992-10-08T09:15:42.5-06:00", SATTIME_OK, 1, 1, 718557342, kAtto / 2},
      {"s since 1993-01-01 00:00:00+05:30", SATTIME_OK, 1, 1, k1993 - 19800, 0},
      {"s since 1993-01-01 00:00:00 +0530", SATTIME_OK, 1, 1, k1993 - 19800, 0},
      {"s since 1993-01-01 00:00:00 +530", SATTIME_OK, 1, 1, k1993 - 19800, 0},
      {"s since 1993-01-01 00:00:00 +5:30", SATTIME_OK, 1, 1, k1993 - 19800, 0},
      {"s since 1993-01-01 00:00:00 -14", SATTIME_OK, 1, 1, k1993 + 50400, 0},
      {"s since 1993-01-01 00:00", SATTIME_OK, 1, 1, k1993, 0},
      {"s since 1993-01-01 12:30:15.123456789012345678", SATTIME_OK, 1, 1, k1993 + 45015,
       123456789012345678},
      {"s since 1993-01-01 00:00:00.5000000000000000000", SATTIME_OK, 1, 1, k1993, kAtto / 2},
      {"days since 1850-01-01", SATTIME_OK, 86400, 1, -3786825600, 0},
      {"days since 1582-10-15", SATTIME_OK, 86400, 1, -12219292800, 0},
      // Invalid.
      {"years since 2000-01-01", SATTIME_EARG, 0, 0, 0, 0},
      {"yr since 2000-01-01", SATTIME_EARG, 0, 0, 0, 0},
      {"months since 2000-01-01", SATTIME_EARG, 0, 0, 0, 0},
      {"common_years since 2000-01-01", SATTIME_EARG, 0, 0, 0, 0},
      {"meters since 2000-01-01", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"S since 2000-01-01", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds until 2000-01-01", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 20000101", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01-01 12", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 1992-10-08 +05:30", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01-01 00:00:00 EST", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01-01 00:00:00 +15", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01-01 00:00:00 +05:60", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01-01 00:00:00 +05:3", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-01-01 00:00:00.1234567890123456789", SATTIME_EBADTEXT, 0, 0, 0, 0},
      {"seconds since 2000-13-01", SATTIME_EFIELD, 0, 0, 0, 0},
      {"seconds since 2001-02-29", SATTIME_EFIELD, 0, 0, 0, 0},
      {"seconds since 2000-01-01 24:00:00", SATTIME_EFIELD, 0, 0, 0, 0},
      {"seconds since 2016-12-31 23:59:60", SATTIME_EFIELD, 0, 0, 0, 0},
      {"days since 1582-10-04", SATTIME_ERANGE, 0, 0, 0, 0},
      {"days since 1582-10-10", SATTIME_ERANGE, 0, 0, 0, 0},
      {"days since 0000-01-01", SATTIME_ERANGE, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.units);
    // A fresh zeroed epoch for each row, so values left by the row before cannot satisfy the
    // checks.
    sattime_epoch e{};
    // ASSERT leaves the test at the first wrong status, so later rows do not run until that one is
    // mended.
    ASSERT_EQ(c.status, sattime_epoch_cf(c.units, nullptr, nullptr, &e));
    if (c.status != SATTIME_OK) continue;
    // No calendar means the standard one, whose counts are POSIX: 86400 s a day, with inserted
    // seconds left out.
    EXPECT_EQ(SATTIME_POSIX, e.scale);
    EXPECT_EQ(c.num, e.unit_num);
    EXPECT_EQ(c.den, e.unit_den);
    // In the POSIX scale origin.sec holds Unix seconds, unlike the utc and tai calendars, where it
    // counts TAI seconds from 1958.
    EXPECT_EQ(c.origin_unix, e.origin.sec);
    EXPECT_EQ(c.origin_asec, e.origin.asec);
  }
  // The output pointer is tested before the text: with both null the answer is ESIZE, not
  // EBADTEXT.
  EXPECT_EQ(SATTIME_ESIZE, sattime_epoch_cf(nullptr, nullptr, nullptr, nullptr));
  sattime_epoch e{};
  // Null units with a usable output give the same status as the empty string in the table.
  EXPECT_EQ(SATTIME_EBADTEXT, sattime_epoch_cf(nullptr, nullptr, nullptr, &e));
  EXPECT_EQ(SATTIME_ESIZE, sattime_epoch_cf("s since 2000-01-01", nullptr, nullptr, nullptr));
}

// The reference origins above, checked against the library's Unix text.
TEST(EpochCf, OriginsAgreeWithUnixText) {
  EXPECT_EQ(725846400, unix_of("1993-01-01T00:00:00Z"));
  // The table's 09:15:42.5 at -6 is 15:15:42.5 UTC. The half second is checked there through
  // origin_asec, so the whole second is enough here.
  EXPECT_EQ(718557342, unix_of("1992-10-08T15:15:42Z"));
  sattime_epoch e{};
  ASSERT_EQ(SATTIME_OK, sattime_epoch_cf("days since 1850-01-01", "proleptic_gregorian", "", &e));
  // 1900 is not a leap year, hence 29 and not 30: 43829 days. The int64_t factor matters, since
  // the product, 3786825600, does not fit a 32-bit int.
  EXPECT_EQ(-(120 * 365 + 29) * int64_t{86400}, e.origin.sec);  // 29 leap days in 1850..1969
  // The first day the standard calendar takes. The table above shows 1582-10-10 and 1582-10-04
  // refused under the same calendar.
  ASSERT_EQ(SATTIME_OK, sattime_epoch_cf("days since 1582-10-15", "standard", "", &e));
  EXPECT_EQ(-141427 * int64_t{86400}, e.origin.sec);
  // Year 0 is a valid reference once the calendar is proleptic, 719528 days before 1970, although
  // the default calendar answers ERANGE for the same text.
  ASSERT_EQ(SATTIME_OK, sattime_epoch_cf("days since 0000-01-01", "proleptic_gregorian", "", &e));
  EXPECT_EQ(-62167219200, e.origin.sec);
  ASSERT_EQ(SATTIME_OK,
            sattime_epoch_cf("days since -4713-11-24 12:00", "proleptic_gregorian", nullptr, &e));
  // The reference just parsed is the zero of the Julian date, noon on -4713-11-24 with a year 0 in
  // the count. It must give the same origin and the same day-long tick as the named epoch.
  sattime_epoch jd{};
  ASSERT_EQ(SATTIME_OK, sattime_epoch_named("jd", &jd));
  EXPECT_EQ(jd.origin.sec, e.origin.sec);
  EXPECT_EQ(jd.unit_num, e.unit_num);
}

// The units string stays fixed, so a row can differ from the others through its calendar and
// metadata alone.
TEST(EpochCf, CalendarsAndMetadata) {
  struct Case {
    const char* calendar;
    const char* metadata;
    int status;
    // The scale the calendar selects, compared when the status is OK.
    int scale;
  };
  // Calendar names ignore case, and null or empty means standard. With a POSIX calendar,
  // leap_seconds may be none, utc or unknown, with free blanks and case, and the scale stays POSIX
  // for each. The utc and tai calendars already settle the matter, so a leap_seconds entry beside
  // them is refused even when it seems to agree. Calendars with other month or year lengths are
  // refused.
  const Case kCases[] = {
      {nullptr, nullptr, SATTIME_OK, SATTIME_POSIX},
      {"", "", SATTIME_OK, SATTIME_POSIX},
      {"standard", nullptr, SATTIME_OK, SATTIME_POSIX},
      {"Gregorian", nullptr, SATTIME_OK, SATTIME_POSIX},
      {"PROLEPTIC_GREGORIAN", nullptr, SATTIME_OK, SATTIME_POSIX},
      {"utc", nullptr, SATTIME_OK, SATTIME_UTC},
      {"UTC", "", SATTIME_OK, SATTIME_UTC},
      {"tai", nullptr, SATTIME_OK, SATTIME_TAI},
      {"standard", "leap_seconds: none", SATTIME_OK, SATTIME_POSIX},
      {"standard", "leap_seconds: utc", SATTIME_OK, SATTIME_POSIX},
      {"proleptic_gregorian", "leap_seconds:unknown", SATTIME_OK, SATTIME_POSIX},
      {nullptr, " leap_seconds: UTC ", SATTIME_OK, SATTIME_POSIX},
      {"standard", "leap_seconds: some", SATTIME_EARG, 0},
      {"standard", "temperature: difference", SATTIME_EARG, 0},
      {"utc", "leap_seconds: utc", SATTIME_EARG, 0},
      {"tai", "leap_seconds: none", SATTIME_EARG, 0},
      {"noleap", nullptr, SATTIME_EARG, 0},
      {"365_day", nullptr, SATTIME_EARG, 0},
      {"all_leap", nullptr, SATTIME_EARG, 0},
      {"366_day", nullptr, SATTIME_EARG, 0},
      {"360_day", nullptr, SATTIME_EARG, 0},
      {"julian", nullptr, SATTIME_EARG, 0},
      {"julian", "leap_seconds: none", SATTIME_EARG, 0},
      {"none", nullptr, SATTIME_EARG, 0},
      {"my_calendar", nullptr, SATTIME_EARG, 0},
  };
  for (const Case& c : kCases) {
    // Building a std::string from a null pointer is undefined, so null entries are spelled out for
    // the trace.
    SCOPED_TRACE(std::string(c.calendar ? c.calendar : "(null)") + " / " +
                 (c.metadata ? c.metadata : "(null)"));
    sattime_epoch e{};
    ASSERT_EQ(c.status,
              sattime_epoch_cf("seconds since 1993-01-01 00:00:00", c.calendar, c.metadata, &e));
    if (c.status == SATTIME_OK) {
      EXPECT_EQ(c.scale, e.scale);
    }
  }
}

// Limits that depend on the calendar: utc starts in 1972 and tai in 1958, and a written zone
// offset must be zero for both.
TEST(EpochCf, UtcAndTaiReferences) {
  struct Case {
    const char* units;
    const char* calendar;
    int status;
  };
  // Second 60 is accepted under utc on a day that really ends with an inserted second, so
  // 2016-12-31 passes and 2016-12-30 does not. Under tai no minute has 61 seconds, so the same
  // text is EFIELD. A nonzero offset is EARG, while +00:00 and Z are accepted.
  const Case kCases[] = {
      {"s since 2016-12-31 23:59:60", "utc", SATTIME_OK},
      {"s since 2016-12-30 23:59:60", "utc", SATTIME_EFIELD},
      {"s since 2016-12-31 23:59:60", "tai", SATTIME_EFIELD},
      {"s since 1971-12-31 23:59:59", "utc", SATTIME_ERANGE},
      {"s since 1972-01-01", "utc", SATTIME_OK},
      {"s since 1957-12-31", "tai", SATTIME_ERANGE},
      {"s since 1958-01-01", "tai", SATTIME_OK},
      {"s since 1993-01-01 00:00:00 +01", "utc", SATTIME_EARG},
      {"s since 1993-01-01 00:00:00 -00:30", "tai", SATTIME_EARG},
      {"s since 1993-01-01 00:00:00 +00:00", "utc", SATTIME_OK},
      {"s since 1993-01-01 00:00:00Z", "tai", SATTIME_OK},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.units) + " / " + c.calendar);
    sattime_epoch e{};
    EXPECT_EQ(c.status, sattime_epoch_cf(c.units, c.calendar, nullptr, &e));
  }
  sattime_epoch e{};
  ASSERT_EQ(SATTIME_OK, sattime_epoch_cf("s since 2016-12-31 23:59:60.5", "utc", nullptr, &e));
  // TAI seconds since 1958: 2016-12-31 starts at day 21549, or 1861833600 s. Adding 86400 s for
  // the end of the day and the TAI-UTC of 36 s gives the inserted second, one less than
  // 2017-01-01T00:00:00Z.
  EXPECT_EQ(1861920036, e.origin.sec);
  EXPECT_EQ(kAtto / 2, e.origin.asec);
}

// The worked examples: one units string, one count, three calendars.
TEST(EpochCf, WorkedExamples) {
  struct Case {
    const char* what;
    const char* units;
    const char* calendar;
    int64_t count;
    const char* want;  // the instant as UTC text, or TAI text for "tai"
    // Scale in which want is read. The first two rows name one instant twice, as TAI text and as
    // UTC text 36 s behind.
    int want_scale;
  };
  // From 1993 to 2017 there are 8766 days, or 757382400 s, and TAI-UTC grew from 27 to 37 s. The
  // standard calendar therefore reaches midnight at 757382400, while utc counts the 10 inserted
  // seconds and needs 757382410. Read as utc, the smaller count ends 10 s short, at 23:59:51,
  // because 23:59:60 takes one of those ten. Under tai the origin is 27 s earlier than the UTC
  // midnight, which the row with 00:00:27 makes up for.
  const Case kCases[] = {
      {"TAI93 count under tai", "seconds since 1993-01-01 00:00:00", "tai", 757382400,
       "2017-01-01T00:00:00", SATTIME_TAI},
      {"under tai it is 23:59:24 UTC", "seconds since 1993-01-01 00:00:00", "tai", 757382400,
       "2016-12-31T23:59:24Z", SATTIME_UTC},
      {"TAI93 count under utc", "seconds since 1993-01-01 00:00:00", "utc", 757382400,
       "2016-12-31T23:59:51Z", SATTIME_UTC},
      {"TAI93 count under standard", "seconds since 1993-01-01 00:00:00", "standard", 757382400,
       "2017-01-01T00:00:00Z", SATTIME_UTC},
      {"a real TAI93 count under utc", "seconds since 1993-01-01 00:00:00", "utc", 757382410,
       "2017-01-01T00:00:00Z", SATTIME_UTC},
      {"the same written for tai", "seconds since 1993-01-01 00:00:27", "tai", 757382410,
       "2017-01-01T00:00:00Z", SATTIME_UTC},
      {"TAI93 FAQ: 23:59:59", "seconds since 1993-01-01", "utc", 410227204, "2005-12-31T23:59:59Z",
       SATTIME_UTC},
      {"TAI93 FAQ: 23:59:60", "seconds since 1993-01-01", "utc", 410227205, "2005-12-31T23:59:60Z",
       SATTIME_UTC},
      {"TAI93 FAQ: 00:00:00", "seconds since 1993-01-01", "utc", 410227206, "2006-01-01T00:00:00Z",
       SATTIME_UTC},
      {"2 s after 23:59:58, utc", "seconds since 2016-12-31 23:59:58", "utc", 2,
       "2016-12-31T23:59:60Z", SATTIME_UTC},
      {"2 s after 23:59:58, tai", "seconds since 2016-12-31 23:59:58", "tai", 2,
       "2017-01-01T00:00:00", SATTIME_TAI},
      {"2 s after 23:59:58, standard", "seconds since 2016-12-31 23:59:58", "standard", 2,
       "2017-01-01T00:00:00Z", SATTIME_UTC},
      {"4 s in utc is 00:00:01", "seconds since 2016-12-31 23:59:58", "utc", 4,
       "2017-01-01T00:00:01Z", SATTIME_UTC},
      {"3 s in standard is 00:00:01", "seconds since 2016-12-31 23:59:58", "standard", 3,
       "2017-01-01T00:00:01Z", SATTIME_UTC},
      {"86401 s in utc", "seconds since 2016-12-31 23:59:58", "utc", 86401, "2017-01-01T23:59:58Z",
       SATTIME_UTC},
      {"86400 s in standard", "seconds since 2016-12-31 23:59:58", "standard", 86400,
       "2017-01-01T23:59:58Z", SATTIME_UTC},
      {"offset -6 applied", "seconds since 1992-10-8 09:15:42.5 -6", nullptr, 0,
       "1992-10-08T15:15:42.5Z", SATTIME_UTC},
      {"offset +05:30 applied", "seconds since 1993-01-01 00:00:00+05:30", nullptr, 0,
       "1992-12-31T18:30:00Z", SATTIME_UTC},
      {"a leap day", "days since 2020-02-28 23:10:00", nullptr, 1, "2020-02-29T23:10:00Z",
       SATTIME_UTC},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    sattime_epoch e{};
    ASSERT_EQ(SATTIME_OK, sattime_epoch_cf(c.units, c.calendar, nullptr, &e));
    sattime_instant t{};
    ASSERT_EQ(SATTIME_OK, sattime_from_count(&e, c.count, &t));
    // The wanted text is parsed to an instant, so the comparison is of exact integers and needs no
    // formatting.
    const sattime_instant want = parse(c.want, c.want_scale);
    EXPECT_EQ(want.sec, t.sec);
    EXPECT_EQ(want.asec, t.asec);
    int64_t back = 0;
    // The way back must give the same count. No row lands inside an inserted second under a POSIX
    // calendar, where two instants would share a count.
    ASSERT_EQ(SATTIME_OK, sattime_to_count(&e, t, &back));
    EXPECT_EQ(c.count, back);
  }
  // utc with the TAI93 epoch is the tai93 named epoch.
  sattime_epoch cf{}, tai93{};
  ASSERT_EQ(SATTIME_OK, sattime_epoch_cf("seconds since 1993-01-01 00:00:00", "utc", "", &cf));
  ASSERT_EQ(SATTIME_OK, sattime_epoch_named("tai93", &tai93));
  // Scale, origin and tick are the whole of an epoch, so equality in these five fields means that
  // both give the same count for any instant.
  EXPECT_EQ(tai93.scale, cf.scale);
  EXPECT_EQ(tai93.origin.sec, cf.origin.sec);
  EXPECT_EQ(tai93.origin.asec, cf.origin.asec);
  EXPECT_EQ(tai93.unit_num, cf.unit_num);
  EXPECT_EQ(tai93.unit_den, cf.unit_den);
}

}  // namespace
