/* sattime: time conversions for satellite instrument data.
 *
 * Scales and representations used throughout:
 *   Unix seconds   double, seconds since 1970-01-01 00:00:00 UTC, leap seconds
 *                  not counted; the fraction is the sub-second part.
 *   TAI93 seconds  double, seconds since 1993-01-01 00:00:00 UTC, counting the
 *                  leap seconds inserted since then.
 *   TAI58 seconds  double, TAI93 + 1104537600 + 27.
 *   year/day/secs  16-bit year, 16-bit day of year (1 = January 1) and a double
 *                  of seconds after that day's 00:00:00 UTC.
 *   year/day/msec  three 32-bit integers: year, day of year, ms of day.
 *
 * Every calendar conversion is exact UTC whatever the host time zone; only the
 * 'L' (local time) formatters and gmt_offset() read the host zone setting.
 * The 'L' formatters follow a changed zone without a system call per value:
 * a scalar call re-reads the host zone (tzset) when TZ differs from what the
 * calling thread last saw, and otherwise at most once per second per thread
 * (a changed /etc/localtime under an unset TZ shows within a second); a bulk
 * _n call re-reads it once, at its start.
 * All functions are safe to call from several threads at once. Formatters
 * return a per-thread buffer that the same formatter's next call in that
 * thread overwrites.
 *
 * The classic functions end the process (exit status 1, after one message)
 * on a bad zone selector, an unreadable zulu string or a missing or overfull
 * leap-second file. The _r variants report those as negative status codes
 * instead; see "Status codes".
 */
#ifndef SATTIME_H
#define SATTIME_H

#include <stddef.h>
#include <stdint.h>

#if defined(SATTIME_BUILDING_LIBRARY)
#define SATTIME_API __attribute__((visibility("default")))
#else
#define SATTIME_API
#endif

/* The version, defined here only: CMake, sattime_version() and the Python
 * package read it from these three lines. */
#define SATTIME_VERSION_MAJOR 1
#define SATTIME_VERSION_MINOR 2
#define SATTIME_VERSION_PATCH 0

/* Fill value: a time (or a date field) equal to this means "no time given". */
#define TIME_UNDEFINED (-32767)

/* Buffer sizes of the classic formatters, terminating zero included. */
#define SATTIME_ISODATE_SIZE 30
#define SATTIME_YDHMSF_SIZE 17

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes (returned by the _r and bulk variants) ------------- */

#define SATTIME_OK 0
#define SATTIME_NOEPOCH 1     /* not an error: a RINEX event record without a date */
#define SATTIME_EBADTEXT (-1) /* text not in the expected form */
#define SATTIME_EBADZONE (-2) /* zone selector other than 'G' or 'L' */
#define SATTIME_ERANGE (-3)   /* time not representable (NaN, inf, year) */
#define SATTIME_ESIZE (-4)    /* caller buffer too small */
#define SATTIME_ENOROOT (-5)  /* QXVARROOT not set */
#define SATTIME_ENOFILE (-6)  /* no leap-second file found */
#define SATTIME_EFULL (-7)    /* leap-second file has too many entries */
#define SATTIME_EREAD (-8)    /* leap-second file could not be read */
#define SATTIME_EHASH (-9)    /* leap-seconds.list whose #h hash does not match its data */
#define SATTIME_EFIELD (-10)  /* a calendar field out of range */
#define SATTIME_EARG (-11)    /* a scale, form, digits or format outside its documented values */
#define SATTIME_EEMPTY (-12)  /* leap-second file that holds no records */

/* Fixed English text for a status code; "unknown status" for any other.
 * The text is static and never changes. */
SATTIME_API const char* sattime_strerror(int code);

/* The library's version as "MAJOR.MINOR.PATCH"; static text. */
SATTIME_API const char* sattime_version(void);

/* ---- Clock and zone --------------------------------------------------- */

/* Current host clock time as whole Unix seconds; -1.0 if the clock fails. */
SATTIME_API double now(void);

/* The host's mktime() of 1970-01-01 00:00:00 read as local standard time:
 * the seconds by which the zone's 1970 standard time lies behind UTC
 * (0 under UTC, 18000 under EST5EDT, -3600 one hour east). Asked anew at each
 * call; daylight saving never enters. -1 if mktime fails. */
SATTIME_API int64_t gmt_offset(void);

/* ---- Calendar to Unix seconds ------------------------------------------ */

/* Year, day of year and seconds of day (UTC) to Unix seconds.
 *   day   1 = January 1; 0 and days past the year's end roll into the
 *         neighbouring years (day 0 is December 31 of the year before).
 *   secs  seconds after that day's 00:00:00, fraction included, unbounded;
 *         added after the whole-day part.
 * Exact in every host time zone. TIME_UNDEFINED is not recognised.
 * Example: yds2unix(2000, 60, 0.0) == 951782400.0 (2000-02-29). */
SATTIME_API double yds2unix(int16_t year, int16_t day, double secs);

/* yds2unix with every argument passed by address (the form a Fortran
 * implicit interface calls); reads all three, writes none.
 * Example: year 2005, day 1, secs 0.5 gives 1104537600.5. */
SATTIME_API double yds2unix_(const int16_t* year, const int16_t* day, const double* secs);

/* Year, month (1 = January), day of month and seconds of day (UTC) to Unix
 * seconds. Months outside 1..12 and days outside the month roll over
 * (month 13 is January of the next year). Exact in every host time zone.
 * Example: ymds2unix(2000, 2, 29, 43200.5) == 951825600.5. */
SATTIME_API double ymds2unix(int16_t year, int16_t month, int16_t day, double secs);

/* ---- Unix seconds to calendar ------------------------------------------ */

/* Unix seconds to UTC year, day of year (1..366) and seconds of day.
 * The whole second is the input truncated toward zero and the seconds of day
 * keep the input's signed fraction: -0.25 gives 1970, day 1, -0.25.
 * TIME_UNDEFINED, NaN, +-infinity and times whose year does not fit 16 bits
 * write -32767 to the integer outputs and -32767.0 to secs.
 * Example: unix2yds(-1.0) gives 1969, 365, 86399.0. */
SATTIME_API void unix2yds(double t, int16_t* year, int16_t* day, double* secs);

/* As unix2yds, giving month (1..12) and day of month instead of day of year.
 * Example: unix2ymds(951825600.5) gives 2000, 2, 29, 43200.5. */
SATTIME_API void unix2ymds(double t, int16_t* year, int16_t* month, int16_t* day, double* secs);

/* As unix2ymds, with hour and minute split off; secs is the second of the
 * minute with the fraction. Example: 951825600.5 gives 2000-02-29 12:00 0.5. */
SATTIME_API void unix2ymdhms(double t, int16_t* year, int16_t* month, int16_t* day, int16_t* hour,
                             int16_t* minute, double* secs);

/* Day of year to month and day of month, with yds2unix's roll-over rules.
 * Example: yd2md(2000, 60) gives 2, 29; yd2md(2001, 60) gives 3, 1.
 * A year/day whose result year leaves 16 bits writes -32767 to both. */
SATTIME_API void yd2md(int16_t year, int16_t doy, int16_t* month, int16_t* day);

/* ---- Calendar arithmetic ----------------------------------------------- */

/* 1 if year is a Gregorian leap year, else 0 (negative years alike). */
SATTIME_API int32_t isleap(int32_t year);

/* Julian day number by the four-year-rule formula
 *   367y - (7(y + (m+9)/12))/4 + (275m)/9 + d + 1721014  (divisions truncate).
 * Equals the Gregorian Julian day number from 1900-03-01 to 2100-02-28 only.
 * Example: jday(2000, 1, 1) == 2451545. */
SATTIME_API int32_t jday(int16_t year, int16_t month, int16_t day);

/* Julian day number to proleptic Gregorian year and day of year, with no
 * switch to the Julian calendar in 1582. There is no year 0: the year before
 * 1 is -1, and the leap rule applies to the year so written (-1 is common,
 * -4 leap). Day numbers below 0 give no meaningful date. Always returns 0.
 * Example: jdate(2451604, &y, &d) gives 2000, 60. */
SATTIME_API int32_t jdate(int32_t julian, int32_t* year, int32_t* day);

/* ---- Year/day/millisecond triples -------------------------------------- */

/* Calendar fields (UTC) to year, day of year and ms of day. Only the month is
 * checked: outside 1..12 all three outputs are -32767. Day and ms wrap as
 * 32-bit sums do (modulo 2^32) for fields too large for them.
 * Example: (2004, 3, 1, 0, 0, 1) gives 2004, 61, 1000. */
SATTIME_API void ymdhms2ydmsec(int32_t year, int32_t month, int32_t day, int32_t hour,
                               int32_t minute, int32_t second, int32_t* year_out, int32_t* day_out,
                               int32_t* msec);

/* A "YYYYMMDDhhmmsscc" text (cc = hundredths), read as scanf's
 * "%4d%2d%2d%2d%2d%2d%2d" reads it, to year, day of year and ms of day.
 * Fewer than 7 fields, a bad month or a NULL text: -32767 in all three outputs.
 * Example: "2004022912000050" gives 2004, 60, 43200500. */
SATTIME_API void date2ydmsec(const char* text, int32_t* year, int32_t* day, int32_t* msec);

/* An ISO 8601 "YYYY-MM-DDThh:mm:ss" text, read as scanf's
 * "%4d-%2d-%2dT%2d:%2d:%2dZ" reads it; a fraction or zone after the seconds is
 * ignored. Fewer than 6 fields, a bad month or a NULL text: -32767 in all
 * three outputs.
 * Example: "2004-02-29T12:00:00.75Z" gives 2004, 60, 43200000. */
SATTIME_API void isodate2ydmsec(const char* text, int32_t* year, int32_t* day, int32_t* msec);

/* Adds delta milliseconds to a year/day/ms triple in place, crossing day and
 * year ends either way (year and day are taken modulo 2^16, as yds2unix
 * takes them). The ms written is the new time's ms of day, rounded; a whole
 * second gets its own date (never 86400000 ms).
 * Before 1970 a sum with a fraction of a second keeps the next whole second's
 * date and a negative ms. A sum landing on Unix -32767.0 s writes -32767,
 * -32767, -32767000 (the fill value test of unix2yds).
 * Example: 2004, 366, 86399999 plus 1 gives 2005, 1, 0. */
SATTIME_API void addmsec(int32_t* year, int32_t* day, int32_t* msec, int32_t delta);

/* ---- ISO 8601 text ----------------------------------------------------- */

/* Unix seconds to "YYYY-MM-DDThh:mm:ss.sssZ" (zone 'G', UTC) or
 * "YYYY-MM-DDThh:mm:ss.sss+hh" (zone 'L', host local time; the suffix is the
 * offset in whole hours, truncated: +05 in Asia/Kolkata).
 * Milliseconds are rounded half a microsecond up and carry into the seconds.
 * The whole second is taken downward: -0.25 is 1969-12-31T23:59:59.750Z.
 * TIME_UNDEFINED (tested before the zone), NaN, +-infinity, or a text that
 * would not fit 30 bytes: the constant text "Undefined time".
 * Any other zone: prints "-W- <file> line <n>: Bad timezone argument passed
 * to unix2isodate()." on stderr and exits with status 1.
 * Returns a per-thread buffer, overwritten by this function's next call in
 * the same thread. Example: 1104537600.5, 'G' gives 2005-01-01T00:00:00.500Z. */
SATTIME_API const char* unix2isodate(double t, char zone);

/* ISO 8601 "YYYY-MM-DDThh:mm:ss[.fff][zone]" (UTC) to Unix seconds, exact in
 * every host zone. Read as strptime's "%Y-%m-%dT%H:%M:%S": fields the reading
 * did not reach count as zero (an empty text is 1899-12-31 00:00:00,
 * -2209075200.0; NULL reads as ""). A zone designator is ignored; the text
 * from its first '.' on is added as strtod reads it in the C locale.
 * Example: "2005-01-01T00:00:00.5Z" is 1104537600.5. */
SATTIME_API double isodate2unix(const char* text);

/* ---- Year-day digit strings ------------------------------------------- */

/* Unix seconds to the 16 digits YYYYDDDhhmmssmmm (year, day of year, time,
 * milliseconds) in zone 'G' (UTC) or 'L' (host local time). Milliseconds are
 * rounded as unix2isodate rounds them, carrying into the seconds.
 * Undefined cases and the return buffer as unix2isodate (17 bytes). Any other
 * zone: "-W- <file> line <n>: Bad timezone argument passed to ydhmsf()." on
 * stderr, exit status 1. Example: 1104537600.5, 'G' gives 2005001000000500. */
SATTIME_API const char* ydhmsf(double t, char zone);

/* As ydhmsf, but the milliseconds are floored (no rounding, no carry):
 * 59.9999996 gives 1970001000059999 where ydhmsf gives 1970001000100000.
 * A bad zone prints the same text with the prefix "-E-". */
SATTIME_API const char* unix2ydhmsf(double t, char zone);

/* Writes the current UTC time as YYYYDDDhhmmss000 and a terminating zero into
 * buffer, which must hold 17 bytes; at most 17 bytes are written (a year of
 * five digits would write "Undefined time"). NULL: nothing is written. */
SATTIME_API void get_time(char* buffer);

/* ---- Zulu strings ------------------------------------------------------ */

/* A zulu digit string (UTC) to Unix seconds. The length picks the fields:
 *   7 YYYYDDD         9 +hh          11 +mm          13 +ss
 *  15 +cc (hundredths)  16 +mmm (milliseconds)  19 as 16, last 3 ignored
 * Fields are read as scanf's %d of that width reads them (leading blanks and a
 * sign accepted, a field may be short); values are not range-checked and roll
 * over as in yds2unix. Any other length: prints "<file> : unrecognized zulu
 * time format" on stdout and exits 1; fewer than two fields read: "<file> :
 * problem interpreting zulu time format", exit 1. NULL stops as a bad length.
 * Example: "2005001000000500" is 1104537600.5. */
SATTIME_API double zulu2unix(const char* text);

/* ---- CCSDS day-segmented time code ------------------------------------- */

/* The 8-byte CCSDS day-segmented code (big-endian, no preamble: 16-bit days
 * since 1958-01-01, signed 32-bit ms of day, 16-bit us of ms) to year, day of
 * year and seconds of day. Nothing is validated: ms of 86400000 and more give
 * secs of 86400 and more on the same day. Always returns 0.
 * Example: 31 F0 02 93 2E 00 01 F4 gives 1993, 1, 43200.0005. */
SATTIME_API int32_t ccsds_to_yds(const uint8_t* code, int32_t* year, int32_t* day, double* secs);

/* ---- Leap seconds ------------------------------------------------------ */

/* The leap-second table is read on first need from $SATTIME_LEAP_FILE when
 * it is set and not empty, else from the first of
 * $QXVARROOT/common/tai-utc.dat, $QXVARROOT/korvan/IETTime.dat and
 * $QXVARROOT/pelta/leapsec.dat that opens (only a regular file counts as
 * opening: a directory, FIFO or device at one of these paths is passed over;
 * the path is never shortened). The format comes from the content (see
 * sattime_leap_load). In the tai-utc.dat layout the file's first line is
 * skipped; then records ("1993 JUL  1 =JD 2449169.5 ...") are read until one
 * lacks its year or Julian date; records of 1992 and before are skipped and
 * each later record is one inserted leap second (31 at most), kept in file
 * order. In every format each TAI-UTC step dated 1993 or later is one.
 * The installed share/sattime directory holds such a tree with every step
 * through 2017-01-01: QXVARROOT=<prefix>/share/sattime is a valid setting.
 * The load happens on first need or here, once per process, safe with
 * threads; later changes to the file or to the variables are not seen (only
 * sattime_leap_load replaces the table). It stops the process (exit 1, one
 * message on stdout) when neither variable names a file ("-E- QXVARROOT
 * environment variable is not defined."), no file opens ("-E- <src>:<line> -
 * leap second file (<root>/common/tai-utc.dat) not found.", or "(<path>)"
 * for $SATTIME_LEAP_FILE), the file has a 32nd entry ("-E- <src>:<line> -
 * max leap seconds reached in <path>"), a leap-seconds.list fails its hash
 * ("-E- <src>:<line> - leap second file <path>: leap second list hash does
 * not match its data."), and when the file that opened cannot be read to its
 * end (a read error, more than 1 MiB, a list or IERS line out of form, or no
 * memory for its bytes: "-E- <src>:<line> - leap second file <path> could
 * not be read."). */
SATTIME_API void init_leapsecond_arrays(void);

/* Number of leap seconds inserted after 1993-01-01 up to and including the
 * given TAI93 instant (0..31): the index of the first entry above it in file
 * order, or all entries when none is (NaN counts them all). May load the
 * table (see above); takes no lock once it is loaded. */
SATTIME_API int32_t leapseconds_since_1993(double tai93);

/* As leapseconds_since_1993 for a Unix instant; the second counts from the
 * midnight after its insertion. Example: 741484800.0 (1993-07-01) gives 1. */
SATTIME_API int32_t leapseconds_since_1993_unix(double t);

/* ---- TAI93 and TAI58 --------------------------------------------------- */

/* Unix seconds to TAI93: (t - 725846400) + leap count. May load the table.
 * Example: unix_to_tai93(741484800.0) == 15638401.0. */
SATTIME_API double unix_to_tai93(double t);

/* TAI93 to Unix seconds; an inserted second maps onto 23:59:59 before it. */
SATTIME_API double tai93_to_unix(double tai93);

/* Unix seconds to TAI58: TAI93 + 1104537600 + 27.
 * Example: unix_to_tai58(725846400.0) == 1104537627.0. */
SATTIME_API double unix_to_tai58(double t);

/* TAI58 to Unix seconds. */
SATTIME_API double tai58_to_unix(double tai58);

/* Year, day of year and seconds of day (UTC) to TAI93; the leap count is
 * taken at the day's midnight, so secs 86400..86401 on an insertion day name
 * the inserted second. Example: yds2tai93(1993, 181, 86400.0) == 15638400.0. */
SATTIME_API double yds2tai93(int16_t year, int16_t day, double secs);

/* The files the leap-second search tries under $QXVARROOT, in order, as
 * paths relative to that root: i = 0 gives "common/tai-utc.dat", 1
 * "korvan/IETTime.dat", 2 "pelta/leapsec.dat"; NULL for any later i.
 * Static text. */
SATTIME_API const char* sattime_leap_search_path(size_t i);

/* ---- Non-fatal, reentrant variants (_r) ---------------------------------
 * Each returns SATTIME_OK or a negative status code and never ends the
 * process or touches static storage. Text goes into the caller's buffer of
 * size bytes (terminating zero included); on any error buf gets "" when
 * size > 0. */

/* unix2isodate into buf. TIME_UNDEFINED gives "Undefined time" and
 * SATTIME_OK; NaN, +-inf and years the host's gmtime_r/localtime_r cannot
 * give (beyond int) SATTIME_ERANGE; a text longer than size - 1 (or a NULL
 * buf) SATTIME_ESIZE; a bad zone SATTIME_EBADZONE. A buffer larger than the
 * classic 30 bytes takes texts the classic function gives up on. */
SATTIME_API int unix2isodate_r(double t, char zone, char* buf, size_t size);

/* ydhmsf and unix2ydhmsf into buf, with unix2isodate_r's outcomes. */
SATTIME_API int ydhmsf_r(double t, char zone, char* buf, size_t size);
SATTIME_API int unix2ydhmsf_r(double t, char zone, char* buf, size_t size);

/* zulu2unix: SATTIME_EBADTEXT (and *out untouched) where zulu2unix stops;
 * SATTIME_ESIZE for a NULL out. */
SATTIME_API int zulu2unix_r(const char* text, double* out);

/* isodate2unix, but a text that does not hold all six date-time fields, or
 * NULL, gives SATTIME_EBADTEXT (and *out untouched); a fraction that reads
 * as infinity (".5e400") SATTIME_ERANGE; a NULL out SATTIME_ESIZE. */
SATTIME_API int isodate2unix_r(const char* text, double* out);

/* Loads the leap-second table if it is not loaded, reporting SATTIME_ENOROOT,
 * SATTIME_ENOFILE, SATTIME_EFULL, SATTIME_EREAD or SATTIME_EHASH instead of
 * stopping; a failed load is
 * tried again at the next call. After it returns SATTIME_OK no call can stop
 * the process for the table. */
SATTIME_API int init_leapsecond_arrays_r(void);

/* Facts about the table in use (loading it if needed, as
 * init_leapsecond_arrays_r): the path of the file read (text valid for the
 * life of the process), the number of leap seconds after 1992 in it,
 * and the Unix seconds of the last one's following midnight (0.0 if none).
 * Any pointer may be NULL. */
SATTIME_API int sattime_leapsecond_info(const char** path, int32_t* count, double* last_unix);

/* ---- Leap-second data: formats, status, reload ------------------------ */

#define SATTIME_LEAP_TAIUTC 1 /* tai-utc.dat records */
#define SATTIME_LEAP_LIST 2   /* IETF/IANA leap-seconds.list */
#define SATTIME_LEAP_IERS 3   /* IERS Leap_Second.dat */

struct sattime_leap_status {
  const char* path;      /* file in use (valid for the life of the process) */
  int format;            /* SATTIME_LEAP_TAIUTC, _LIST or _IERS */
  int32_t steps;         /* TAI-UTC steps from 1972-01-01 on, that first one included */
  int32_t tai_utc;       /* TAI-UTC in whole seconds after the last step */
  double last_step_unix; /* Unix seconds at which the last step took effect */
  double expiry_unix;    /* NaN when the file carries no expiry */
  int expired;           /* 1 when the time of the call is past the expiry */
  int32_t
      stopped_line; /* tai-utc.dat: 1-based line where reading stopped before the end; 0 if none */
  int32_t irregular_step; /* 1-based index of the first step that is not one more than the last; 0
                             if none */
  int32_t records;        /* records (data lines) read from the file; 0: it holds none, and
                             the table is TAI-UTC 10 s throughout */
};

/* Reads the leap-second file at path now and uses it from then on in place
 * of the $SATTIME_LEAP_FILE / $QXVARROOT search; may be called again at any
 * time from any thread (hot reload): each conversion sees the old table or
 * the new one whole, and lookups take no lock. The format comes from the
 * content, not the name:
 *   SATTIME_LEAP_LIST   IETF/IANA leap-seconds.list: a file starting with '#'
 *                       that holds a "#@", "#$" or "#h" line, or whose first
 *                       data line is "<NTP seconds> <TAI-UTC>". Its "#h"
 *                       SHA-1 (of the "#$" and "#@" numbers and each data
 *                       line's two numbers, as the list's README defines it)
 *                       must be present and match; "#@" is the expiry.
 *   SATTIME_LEAP_IERS   IERS Leap_Second.dat: '#' lines, one of them "File
 *                       expires on 28 June 2023", then rows "MJD day month
 *                       year TAI-UTC".
 *   SATTIME_LEAP_TAIUTC anything else, read by the classic tai-utc.dat rules
 *                       (see init_leapsecond_arrays); an "expires YYYY-MM-DD"
 *                       in its skipped first line is its expiry.
 * Whatever the format, each TAI-UTC step dated 1993 or later counts as one
 * inserted leap second (31 at most). Only regular files count as opening;
 * files above 1 MiB are refused after reading at most that much.
 * path NULL loads the default table: the file $SATTIME_LEAP_FILE names when
 * set and not empty, else the $QXVARROOT search when QXVARROOT is set, else
 * the freshest of sattime_leap_default_path's files (see
 * sattime_leap_load_freshest); a program that calls it needs no variable,
 * where the classic functions without QXVARROOT stop.
 * Returns SATTIME_OK; SATTIME_ENOFILE ("", missing, or not a regular file),
 * SATTIME_EREAD (read error, over 1 MiB, a list or IERS line not in its
 * form), SATTIME_EHASH (a list whose "#h" is missing or does not match),
 * SATTIME_EFULL, SATTIME_EEMPTY (a file with no record: empty, a first line
 * only, comments only; such a table would put TAI-UTC at 10 s for ever). A
 * failed load leaves the table in use unchanged; sattime_leap_error then
 * tells the calling thread the line at fault and what is wrong. The path
 * is kept as given. Example: sattime_leap_load("/usr/share/zoneinfo/leap-seconds.list"). */
SATTIME_API int sattime_leap_load(const char* path);

/* Describes the table in use in *out, loading it first if needed (as
 * init_leapsecond_arrays_r, with $SATTIME_LEAP_FILE when set and non-empty
 * in place of the $QXVARROOT search); returns that load's status, with *out
 * untouched unless SATTIME_OK, and SATTIME_ESIZE for a NULL out. steps,
 * tai_utc and last_step_unix describe the TAI-UTC steps from 1972-01-01 on
 * (10 s that day; a file that lacks that step gets it as step 1, at 10 s,
 * or at one second less than the file's first step when that step is not
 * one second from 10 s: a file that starts later in the history);
 * irregular_step also marks a step whose value cannot be read, that is not
 * after the one before, past 128 steps, or whose value is not one second
 * more or less than the one before (these left out: UTC days have 86399 to
 * 86401 seconds). records counts the file's data lines; 0 flags a file
 * with none, which only the classic search accepts. expired compares the
 * expiry with the time of this call. For the bundled data tree the expiry
 * comes from the first line of common/tai-utc.dat.
 * Example: with the bundled tree, steps == 28 and tai_utc == 37. */
SATTIME_API int sattime_leap_status(struct sattime_leap_status* out);

/* ---- Exact instants and time scales ----------------------------------- */

typedef struct sattime_instant {
  int64_t sec;  /* whole TAI seconds since 1958-01-01T00:00:00 TAI: the TAI58 count */
  int64_t asec; /* attoseconds after sec, 0 <= asec < 1000000000000000000 */
} sattime_instant;

#define SATTIME_TAI 0
#define SATTIME_UTC 1
#define SATTIME_GPS 2 /* TAI - 19 s exactly */
#define SATTIME_TT 3  /* TAI + 32.184 s exactly */
/* The satellite navigation system times. */
#define SATTIME_GST 5 /* Galileo System Time: TAI - 19 s, weeks from 1999-08-22 (GPS week 1024) */
#define SATTIME_BDT 6 /* BeiDou Time: TAI - 33 s, weeks from 2006-01-01T00:00:00 BDT */
#define SATTIME_GLONASS 7 /* GLONASS time: UTC(SU) + 3 h, with UTC's leap seconds */
/* QZSS and NavIC time equal GPS time: SATTIME_QZSST 8 and SATTIME_IRNSST 9
 * read as GPS does; their weeks: QZSS counts GPS weeks, NavIC GPS week - 1024. */
#define SATTIME_QZSST 8
#define SATTIME_IRNSST 9

typedef struct sattime_civil {
  int32_t year;                 /* 1..9999 */
  int32_t month, day;           /* 1..12, 1..31; month 0 on input: use yday */
  int32_t yday;                 /* 1..366 */
  int32_t hour, minute, second; /* second 60 only in UTC and GLONASS, in an inserted second */
  int64_t asec;                 /* attoseconds of the second, 0..10^18-1 */
} sattime_civil;

/* An instant is its TAI58 count: whole TAI seconds since 1958-01-01T00:00:00
 * TAI and attoseconds after them. The scales read it as calendar fields:
 *   TAI  the count itself on the proleptic Gregorian calendar, years 1..9999;
 *   GPS  TAI - 19 s exactly;  TT  TAI + 32.184 s exactly;
 *   GST, QZSST, IRNSST  TAI - 19 s exactly (as GPS);  BDT  TAI - 33 s exactly;
 *   UTC  TAI less TAI-UTC from the loaded leap table, from 1972-01-01 on,
 *        with second 60 inside each inserted second;
 *   GLONASS  UTC + 3 h, from 1972-01-01T03:00:00 on, its second 60 at
 *        02:59:60 (the UTC 23:59:60).
 * The functions below never end the process and are safe with threads. Those
 * that read UTC load the leap table on first need as init_leapsecond_arrays_r
 * does and return its status when that fails; the scales of a fixed offset
 * from TAI need no table.
 * An input instant whose asec lies outside 0..10^18-1 is SATTIME_EARG; a NULL
 * output pointer is SATTIME_ESIZE. Outputs are written only on SATTIME_OK
 * (sattime_format clears its buffer on an error). */

/* Calendar fields in `scale` to an instant. Every field must be in range for
 * its month and year (year 1..9999; month 1..12 with day 1..28/29/30/31, or
 * month 0 with yday 1..365/366 and day ignored; hour 0..23, minute 0..59,
 * second 0..59, asec 0..10^18-1), else SATTIME_EFIELD. Second 60 only in UTC
 * at 23:59:60 of a day that the loaded table ends with an inserted second,
 * and in GLONASS at the 02:59:60 after such a day's end.
 * UTC before 1972-01-01 (GLONASS before 1972-01-01T03:00:00): SATTIME_ERANGE. An unknown scale or a
 * NULL c: SATTIME_EARG. Example: 2016-12-31 23:59:60 UTC gives {1861920036, 0}. */
SATTIME_API int sattime_from_civil(const sattime_civil* c, int scale, sattime_instant* out);

/* An instant to calendar fields in `scale`, month/day and yday both filled
 * (second 60 inside an inserted second, UTC and GLONASS only). SATTIME_ERANGE
 * when the reading falls outside years 1..9999 or, in UTC and GLONASS, before
 * 1972-01-01T00:00:00 UTC;
 * SATTIME_EARG for an unknown scale.
 * Example: {1861920037, 0} in UTC gives 2017-01-01 (yday 1) 00:00:00. */
SATTIME_API int sattime_to_civil(sattime_instant t, int scale, sattime_civil* out);

/* Strict text to an instant, the whole string with no surrounding blanks:
 *   YYYY-MM-DDThh:mm:ss[.f]  YYYY-DDDThh:mm:ss[.f]  (extended calendar and
 *   ordinal) and YYYYMMDDThhmmss[.f]  YYYYDDDThhmmss[.f] (basic), where .f is
 *   1 to 18 fraction digits after '.' or ','; the time may stop after the
 *   minutes or the hours, or be left out with its 'T' (midnight).
 * In UTC a zone may follow the time: 'Z', or +hh, +hh:mm, +hhmm (or '-'),
 * applied as the offset east of UTC (hh 0..23, mm 0..59); in other scales a
 * zone is SATTIME_EBADTEXT (GLONASS text is Moscow time as it stands, second
 * 60 at 02:59:60). Fields out of range (as sattime_from_civil,
 * second 60 checked in UTC after the offset): SATTIME_EFIELD; any other shape
 * or a NULL text: SATTIME_EBADTEXT; UTC before 1972: SATTIME_ERANGE.
 * Example: "2016-12-31T18:59:60.5-05:00" in UTC gives {1861920036, 5e17}. */
SATTIME_API int sattime_parse(const char* text, int scale, sattime_instant* out);

/* An instant as text in `scale` into buf of size bytes (zero included):
 * form 'A' YYYY-MM-DDThh:mm:ss or 'B' YYYY-DDDThh:mm:ss, then '.' and
 * `digits` (0..18; 0 writes no '.') fraction digits truncated toward the
 * earlier instant, then 'Z' in UTC only; second 60 inside an inserted second.
 * 20 to 39 bytes with the zero. SATTIME_EARG for another form, digits or
 * scale; SATTIME_ERANGE as sattime_to_civil; SATTIME_ESIZE when the text does
 * not fit (or buf is NULL). On any error buf gets "" when size > 0.
 * Example: {1861920036, 999999999999999999}, UTC, 'A', 3 gives
 * "2016-12-31T23:59:60.999Z". */
SATTIME_API int sattime_format(sattime_instant t, int scale, char form, int digits, char* buf,
                               size_t size);

/* Unix seconds (UTC, leap seconds not counted) to the instant, the double's
 * exact value rounded to the nearest attosecond (ties to even). NaN, +-inf,
 * |t| >= 2^62 and times before 1972-01-01: SATTIME_ERANGE. No Unix time names
 * an inserted second. Example: 1483228800.0 gives {1861920037, 0}. */
SATTIME_API int sattime_from_unix(double t, sattime_instant* out);

/* The instant as Unix seconds, the nearest double (ties to even); an instant
 * inside an inserted second gives second 59 of that minute plus its fraction,
 * as tai93_to_unix does; any sec from 1972-01-01 UTC on. NaN before that,
 * for a bad asec or when the leap table does not load. Example: {1861920036, 5e17} gives
 * 1483228799.5. */
SATTIME_API double sattime_to_unix(sattime_instant t);

/* Exact elapsed TAI seconds as doubles: TAI58 is sec + asec / 10^18 and
 * TAI93 is TAI58 - 1104537627 (TAI93 0 is 1993-01-01T00:00:00 UTC). They
 * agree with unix_to_tai58/unix_to_tai93 from 1993 on; before that these
 * count every leap second and the classic scales none. The from_ forms take
 * the double's exact value rounded to the nearest attosecond (ties to even;
 * NaN, +-inf and |s| >= 2^62: SATTIME_ERANGE); the to_ forms give the nearest
 * double (NaN for a bad asec). Example: sattime_from_tai93(0.25) gives
 * {1104537627, 250000000000000000}. */
SATTIME_API int sattime_from_tai58(double s, sattime_instant* out);
SATTIME_API double sattime_to_tai58(sattime_instant t);
SATTIME_API int sattime_from_tai93(double s, sattime_instant* out);
SATTIME_API double sattime_to_tai93(sattime_instant t);

/* GPS week (since 1980-01-06T00:00:00 GPS, no 1024-week roll-over; negative
 * before it), second of week 0..604799 and attoseconds. SATTIME_ERANGE when
 * |sec| exceeds the calendar range. Example: {1861920037, 0} (2017-01-01
 * 00:00:00 UTC) gives week 1930, second 18. The same as
 * sattime_to_gnss_week(SATTIME_GPS, ...). */
SATTIME_API int sattime_to_gps_week(sattime_instant t, int32_t* week, int32_t* second,
                                    int64_t* asec);

/* The inverse: second outside 0..604799 or asec outside 0..10^18-1 is
 * SATTIME_EFIELD; any week. Example: week 0, second 0 gives {694656019, 0}. */
SATTIME_API int sattime_from_gps_week(int32_t week, int32_t second, int64_t asec,
                                      sattime_instant* out);

/* t plus sec seconds and asec attoseconds, |asec| < 10^18 of either sign
 * (else SATTIME_EARG); SATTIME_ERANGE when the result's second count does not
 * fit int64 (operands near the ends whose sum fits are fine).
 * Elapsed time: a leap second counts like any other.
 * Example: {100, 9e17} plus (0, 2e17) gives {101, 1e17}. */
SATTIME_API int sattime_add(sattime_instant t, int64_t sec, int64_t asec, sattime_instant* out);

/* a - b as whole seconds (floor) plus attoseconds 0..10^18-1: -0.25 s is
 * sec -1, asec 75e16. Leap seconds count: 2016-12-31T23:59:59Z to
 * 2017-01-01T00:00:00Z is 2 s. SATTIME_ERANGE when the result's sec does not
 * fit int64. */
SATTIME_API int sattime_diff(sattime_instant a, sattime_instant b, int64_t* sec, int64_t* asec);

/* ---- Civil fields as text, and the loaded steps ----------------------- */

/* Civil fields on the proleptic Gregorian calendar with no time scale and no
 * leap-second table: the fields are only a date and a clock reading.
 *   year    1..9999, else SATTIME_ERANGE;
 *   month   1..12 with day 1..28/29/30/31, or month 0 with yday 1..365/366
 *           (day ignored); hour 0..23, minute 0..59; second 0..60 at any
 *           minute (60 is a leap second the caller vouches for); asec
 *           0..10^18-1; else SATTIME_EFIELD.
 * SATTIME_OK when every field is in range; a NULL c: SATTIME_EARG. When why
 * is not NULL and size > 0 it gets the first field out of range in words,
 * cut to size bytes ("" on SATTIME_OK); month 0 with a day and yday 0 is
 * named as month 00.
 * Example: {2005, 2, 29, ...} gives SATTIME_EFIELD and "day 29 is not 01 to
 * 28 in 2005-02". */
SATTIME_API int sattime_civil_check(const sattime_civil* c, char* why, size_t size);

/* Civil fields (checked as sattime_civil_check) as text into buf of size
 * bytes, zero included: form 'A' YYYY-MM-DDThh:mm:ss or 'B'
 * YYYY-DDDThh:mm:ss, then '.' and `digits` (0..18; 0 writes no '.') fraction
 * digits of asec, truncated; no zone designator. Month 0 takes the date from
 * yday; 'B' of a month and day writes its day of year. SATTIME_EARG for
 * another form or digits or a NULL c; SATTIME_ESIZE when the text does not
 * fit (or buf is NULL); on any error buf gets "" when size > 0.
 * Example: {1965, 6, 30, 0, 23, 59, 60, 5e17}, 'A', 1 gives
 * "1965-06-30T23:59:60.5". */
SATTIME_API int sattime_civil_format(const sattime_civil* c, char form, int digits, char* buf,
                                     size_t size);

/* Text to civil fields on the proleptic calendar, the whole string: the
 * forms sattime_parse reads, and after a time of day an optional zone 'Z',
 * +hh, +hhmm, +hh:mm or +hh:mm:ss (or '-'; hh 0..23, mm and ss 0..59) whose
 * offset east of UTC in seconds goes to *east (0 for 'Z' or no zone). The
 * fields are those written, not moved by the zone; month, day and yday are
 * all filled. Fields out of range as sattime_civil_check (SATTIME_EFIELD or
 * SATTIME_ERANGE; a zone field: SATTIME_EFIELD), any other shape or a NULL
 * text: SATTIME_EBADTEXT, a NULL out or east: SATTIME_ESIZE. Outputs are
 * written only on SATTIME_OK.
 * Example: "1965-06-30T23:59:60.5+00:30:15" gives 1965-06-30 (yday 181)
 * 23:59:60, asec 5e17, *east == 1815. */
SATTIME_API int sattime_civil_parse(const char* text, sattime_civil* out, int32_t* east);

/* Step i (from 0) of the TAI-UTC steps of the table in use, the steps that
 * sattime_leap_status counts: *unix_secs the Unix seconds of the UTC
 * midnight from which it holds, *tai_utc TAI-UTC in seconds from then on.
 * Step 0 is 1972-01-01 with 10 s. Loads the table first as
 * init_leapsecond_arrays_r does. SATTIME_OK; SATTIME_ERANGE for i at or past
 * the count; SATTIME_ESIZE for a NULL output; or the load status. Outputs
 * are written only on SATTIME_OK. A reload between two calls changes the
 * table they read.
 * Example: with the bundled tree, i = 27 gives 1483228800.0 and 37. */
SATTIME_API int sattime_leap_step(size_t i, double* unix_secs, int32_t* tai_utc);

/* ---- Satellite navigation time: weeks, GLONASS days, RINEX epochs ----- */

/* Week, second of week 0..604799 and attoseconds of t in the week numbering
 * of `scale`, continuous from the system's week 0 (negative before it, no
 * roll-over):
 *   SATTIME_GPS, SATTIME_QZSST  weeks from 1980-01-06T00:00:00 GPS;
 *   SATTIME_GST, SATTIME_IRNSST weeks from 1999-08-22T00:00:00 (GPS week 1024);
 *   SATTIME_BDT                 weeks from 2006-01-01T00:00:00 BDT, whose
 *                               seconds are 14 s behind GPS's.
 * Another scale: SATTIME_EARG; a bad asec SATTIME_EARG; |sec| beyond the
 * calendar range SATTIME_ERANGE; a NULL output SATTIME_ESIZE.
 * Example: {1861920037, 0} (2017-01-01T00:00:00Z) gives GPS week 1930
 * second 18, GST week 906 second 18, BDT week 574 second 4. */
SATTIME_API int sattime_to_gnss_week(int scale, sattime_instant t, int32_t* week, int32_t* second,
                                     int64_t* asec);

/* The inverse, any week: an unknown scale is SATTIME_EARG; second outside
 * 0..604799 or asec outside 0..10^18-1 SATTIME_EFIELD.
 * Example: SATTIME_BDT, week 0, second 0 gives {1514764833, 0}. */
SATTIME_API int sattime_from_gnss_week(int scale, int32_t week, int32_t second, int64_t asec,
                                       sattime_instant* out);

/* A week broadcast in `bits` bits (10 for GPS LNAV, QZSS and NavIC, 12 for
 * Galileo, 13 for BeiDou and GPS CNAV; any 1..16) to the full week W of
 * `scale`'s numbering congruent to it modulo 2^bits with
 * W - W_near in (-2^(bits-1), 2^(bits-1)], W_near the week holding `near`
 * (so a tie goes to the later week). bits outside 1..16 or a scale without
 * weeks: SATTIME_EARG; broadcast_week outside 0..2^bits-1: SATTIME_EFIELD;
 * `near` as sattime_to_gnss_week; a W beyond int32: SATTIME_ERANGE.
 * Example: GPS, 190, 10 bits, near any instant in GPS weeks 1726..2749
 * (2013-02-03 to 2032-09-18) gives 2238. */
SATTIME_API int sattime_gnss_week_resolve(int scale, int32_t broadcast_week, int bits,
                                          sattime_instant near, int32_t* week);

/* GLONASS day numbering of t: the four-year interval n4 (1 = 1996-1999; it
 * counts on past the 5-bit field's 31, and down to -5 for 1972-1975), the
 * day nt of that interval (1 = January 1 of its leap year, 1..1461; 1..1460
 * in 2100-2103, which have no February 29), the elapsed SI seconds since
 * 00:00:00 of the GLONASS day (0..86399; 0..86400 on a day that holds an
 * inserted second, where 02:59:60 Moscow time is 10800) and attoseconds.
 * Before 1972-01-01T03:00:00 GLONASS (1972-01-01 UTC) or past year 9999:
 * SATTIME_ERANGE; a bad asec SATTIME_EARG; a NULL output SATTIME_ESIZE.
 * Reads the leap table as UTC does.
 * Example: {1861920037, 0} (2017-01-01T03:00:00 GLONASS) gives n4 6, nt 367,
 * second 10801 (the day held 02:59:60, second 10800). */
SATTIME_API int sattime_to_glonass_day(sattime_instant t, int32_t* n4, int32_t* nt, int32_t* second,
                                       int64_t* asec);

/* The inverse: nt outside the interval's days, second past the day's
 * length or asec outside 0..10^18-1: SATTIME_EFIELD; a day outside the
 * range above: SATTIME_ERANGE. Example: 6, 367, 10800, 0 gives
 * {1861920037, 0}. */
SATTIME_API int sattime_from_glonass_day(int32_t n4, int32_t nt, int32_t second, int64_t asec,
                                         sattime_instant* out);

/* Reads the epoch record of a RINEX observation file from line[0..n) (no
 * terminating zero needed; what follows the satellite count, such as a
 * satellite list, the reserved columns or a clock offset, is not read):
 *   RINEX 2.11 " yy mm dd hh mi ss.sssssss  f nnn" (columns 2-32; years
 *              80-99 are 19yy, 00-79 20yy),
 *   RINEX 3/4  "> yyyy mm dd hh mi ss.sssssss  f nnn" (columns 1-35),
 * told apart by the '>'. Numbers are right-justified in their columns, the
 * seconds F11.7 read exactly. The epoch is in `scale`, the file's time
 * system: SATTIME_GPS, SATTIME_GST, SATTIME_BDT, SATTIME_QZSST,
 * SATTIME_IRNSST, or SATTIME_GLONASS, whose RINEX epochs are UTC (second
 * 60 inside an inserted second); another scale is SATTIME_EARG.
 *   SATTIME_OK       *out, *flag (0..6) and *count (satellites, or special
 *                    records for flags 2-5) written;
 *   SATTIME_NOEPOCH  (1, not an error) an event record, flag 2-5, whose
 *                    date and time columns are blank: *flag and *count
 *                    written, *out untouched;
 *   SATTIME_EBADTEXT a line shorter than the record, letters or blanks in
 *                    its number columns, a flag other than 0..6, or NULL;
 *   SATTIME_EFIELD   a field out of range (month 13, second 60 outside an
 *                    inserted second); SATTIME_ERANGE GLONASS before 1972;
 *   SATTIME_ESIZE    a NULL output pointer.
 * Nothing is written on an error. Example: "> 2017 01 01 00 00  0.0000000
 * 0 12" in GPS gives {1861920019, 0} (2016-12-31T23:59:43Z), flag 0, count 12. */
SATTIME_API int sattime_rinex_epoch_parse(const char* line, size_t n, int scale,
                                          sattime_instant* out, int* flag, int* count);

/* Writes the epoch record of t read in `scale` (as the parser takes it)
 * through the satellite count, column-exact and with no satellite list,
 * clock offset or newline: version 2, 32 columns, two-digit year (1980-2079,
 * else SATTIME_ERANGE); version 3 or 4, 35 columns. The seconds get seven
 * decimals, truncated toward the earlier instant. A version other than 2, 3
 * or 4, flag outside 0..6, count outside 0..999 or another scale:
 * SATTIME_EARG; a buffer shorter than the record and its zero byte (or
 * NULL): SATTIME_ESIZE. On any error buf gets "" when size > 0.
 * Example: {1861920019, 0}, GPS, version 2, flag 0, count 3 gives
 * " 17  1  1  0  0  0.0000000  0  3". */
SATTIME_API int sattime_rinex_epoch_format(int version, sattime_instant t, int scale, int flag,
                                           int count, char* buf, size_t size);

/* ---- Counts since an epoch -------------------------------------------- */

/* UTC calendar time at exactly 86400 s per day, leap seconds not counted, as
 * Unix, NTP, MJD and CF "standard" counts reckon it. An epoch scale only: the
 * instant functions above give SATTIME_EARG for it. */
#define SATTIME_POSIX 4

/* A count of ticks since an origin. instant = origin + count ticks:
 *   elapsed scales (every scale but SATTIME_POSIX: TAI, UTC, GPS, TT and the
 *       satellite navigation times GST, BDT, GLONASS, QZSST, IRNSST): origin
 *       is the instant the count starts from and every SI second counts, a
 *       leap second like any other; the scale names the clock the origin was
 *       read on and changes no arithmetic.
 *   SATTIME_POSIX: origin.sec is the origin's Unix seconds (any year; asec
 *       its attoseconds) and origin + count ticks is Unix time, mapped onto
 *       UTC as sattime_from_unix maps it (from 1972-01-01 on).
 * One tick is unit_num / unit_den seconds (1/1 s, 1/1000 ms, 86400/1 days,
 * 1/65536 a CUC fine tick); both > 0. */
typedef struct sattime_epoch {
  int scale;
  sattime_instant origin;
  int64_t unit_num;
  int64_t unit_den;
} sattime_epoch;

/* The epoch named `name` (lower case) into *out:
 *   unix       POSIX s since 1970-01-01        ptp    TAI s since 1970-01-01T00:00:00 TAI
 *   ntp        POSIX s since 1900-01-01 (era 0; the 2036 roll-over is the caller's)
 *   gps        GPS s since 1980-01-06T00:00:00 GPS (TAI - 19 s)
 *   gst        GST s since 1999-08-22T00:00:00 GST (Galileo week 0, GPS week 1024)
 *   bdt        BDT s since 2006-01-01T00:00:00 BDT (BeiDou week 0; TAI - 33 s)
 *   tai58      TAI s since 1958-01-01 TAI      tai93  elapsed s since 1993-01-01T00:00:00Z
 *   j2000      TT s since 2000-01-01T12:00:00 TT;  tt2000  TT ns since then (CDF TT2000)
 *   mjd        POSIX days since 1858-11-17     jd     POSIX days since -4713-11-24T12:00
 *   cdf_epoch  POSIX ms since 0000-01-01 (proleptic Gregorian; CDF EPOCH)
 * mjd and jd are POSIX days: a UTC day with an inserted second still counts
 * 86400 s, so inside such a day they differ by up to 1 s from ERFA's UTC
 * quasi-Julian dates, which stretch that day to 86401 s (TT or TAI days, as
 * an epoch of scale SATTIME_TT or SATTIME_TAI with unit 86400/1, agree with
 * ERFA exactly). SATTIME_OK; an unknown name or NULL: SATTIME_EARG; a NULL
 * out: SATTIME_ESIZE.
 * Example: "tt2000" at 2017-01-01T00:00:00Z counts 536500869184000000. */
SATTIME_API int sattime_epoch_named(const char* name, sattime_epoch* out);

/* The epoch of CF time coordinate attributes:
 *   units           "<unit> <shift> <reference>":
 *     unit       second(s), sec(s), s, minute(s), min, hour(s), h, hr, day(s),
 *                d, week(s), fortnight(s), or an SI-prefixed second, atto to
 *                tera (millisecond(s), ms, msec, us, ns, ks, ...); names in
 *                any case, symbols as written. year, month and their kin
 *                (UDUNITS' tropical year and its twelfth, not calendar
 *                years or months, which CF advises against): SATTIME_EARG.
 *     shift      since, after, from, ref (any case) or @.
 *     reference  [+-]Y-M-D[(T|blanks)H:M[:S[.f]]][blanks][zone], one or more
 *                digits a field, up to 18 fraction digits (date only is
 *                midnight); zone Z, UTC, GMT or an offset +-h, +-hh, +-hmm,
 *                +-hhmm, +-h:mm, +-hh:mm up to 14:00, subtracted; after a
 *                date alone only Z, UTC or GMT. No zone is UTC.
 *   calendar        any case; NULL or "" is "standard".
 *     standard, gregorian  SATTIME_POSIX, reference from 1582-10-15 on
 *                          (earlier dates are Julian there: SATTIME_ERANGE)
 *     proleptic_gregorian  SATTIME_POSIX, any year within +-10^6
 *     utc                  SATTIME_UTC, elapsed; reference from 1972-01-01
 *                          (23:59:60 allowed in an inserted second)
 *     tai                  SATTIME_TAI, elapsed; reference read on TAI,
 *                          from 1958-01-01
 *     any other (noleap, 365_day, all_leap, 366_day, 360_day, julian, none,
 *     explicit month lengths): SATTIME_EARG.
 *   units_metadata  NULL, "" or "leap_seconds: none|utc|unknown", the last
 *                   only with standard, gregorian or proleptic_gregorian; it
 *                   says what the numbers mean and never changes the
 *                   decoding. Anything else: SATTIME_EARG.
 * A non-zero zone offset with utc or tai: SATTIME_EARG. Fields out of range
 * (second 60 outside utc or not at an inserted second included):
 * SATTIME_EFIELD. Any other text (an unknown unit, NULL units):
 * SATTIME_EBADTEXT; a NULL out SATTIME_ESIZE. utc reads the leap table and
 * returns its load status when that fails.
 * Example: "seconds since 1993-01-01 00:00:00" with "utc" is tai93's epoch;
 * its count 757382400 is 2016-12-31T23:59:51Z, under "tai" 2017-01-01T00:00:00
 * TAI and under "standard" 2017-01-01T00:00:00Z. */
SATTIME_API int sattime_epoch_cf(const char* units, const char* calendar,
                                 const char* units_metadata, sattime_epoch* out);

/* Counts to instants and back. An epoch with unit_num or unit_den <= 0, an
 * unknown scale or an origin asec outside 0..10^18-1 is SATTIME_EARG from
 * every count function (a NULL epoch too; an origin sec of 2^32 days or
 * more, too); a NULL output SATTIME_ESIZE.
 *   from_count   exact; a tick that does not divide into attoseconds gives
 *                the attosecond at or after the count, so to_count returns
 *                the count again (ticks of an attosecond or more).
 *   from_countf  the double's exact value, rounded to the nearest attosecond
 *                (ties to even); |count| >= 2^63, NaN or inf: SATTIME_ERANGE.
 *   to_count     the whole ticks at or before t (floor), int64 or SATTIME_ERANGE.
 *   to_countf    the nearest double to the exact count (ties to even).
 * A result outside the instants' range (|sec| of 2^32 days or more) or,
 * for to_count, outside int64: SATTIME_ERANGE.
 * SATTIME_POSIX: an instant before 1972-01-01 is SATTIME_ERANGE, as in
 * sattime_from_unix; no POSIX count names an inserted second, and an instant
 * inside one counts as the 23:59:59 before it (as sattime_to_unix); POSIX
 * epochs read the leap table and return its load status when it fails.
 * Example: epoch tai93, count 757382400 gives {1861920027, 0},
 * 2016-12-31T23:59:51Z. */
SATTIME_API int sattime_from_count(const sattime_epoch* e, int64_t count, sattime_instant* out);
SATTIME_API int sattime_from_countf(const sattime_epoch* e, double count, sattime_instant* out);
SATTIME_API int sattime_to_count(const sattime_epoch* e, sattime_instant t, int64_t* count);
SATTIME_API int sattime_to_countf(const sattime_epoch* e, sattime_instant t, double* count);

/* The count functions over n values, each element the scalar result, with
 * the bulk instants' status rules (status may be NULL; the first failing
 * element's status is returned; a bad epoch or a leap table that does not
 * load is returned at once, with nothing written). A failing element of
 * to_countf_n gets NaN; the others leave a failing element's output as it was. */
SATTIME_API int sattime_from_count_n(size_t n, const sattime_epoch* e, const int64_t* count,
                                     sattime_instant* out, int* status);
SATTIME_API int sattime_from_countf_n(size_t n, const sattime_epoch* e, const double* count,
                                      sattime_instant* out, int* status);
SATTIME_API int sattime_to_count_n(size_t n, const sattime_epoch* e, const sattime_instant* t,
                                   int64_t* count, int* status);
SATTIME_API int sattime_to_countf_n(size_t n, const sattime_epoch* e, const sattime_instant* t,
                                    double* count, int* status);

/* ---- CCSDS time codes: CUC and CDS ------------------------------------ */

typedef struct sattime_cuc_format {
  int coarse;            /* 1..7 octets */
  int fine;              /* 0..10 octets */
  sattime_instant epoch; /* {0, 0} is the CCSDS epoch */
} sattime_cuc_format;

typedef struct sattime_cds_format {
  int day_octets;      /* 2 or 3 */
  int submilli_octets; /* 0, 2 (microseconds) or 4 (picoseconds) */
  int32_t epoch_days;  /* the epoch's UTC date as days after 1958-01-01 (0 = CCSDS epoch) */
} sattime_cds_format;

/* The codes are big-endian T-fields, without their P-field unless a function
 * says otherwise. CUC: `coarse` octets of whole SI seconds since the epoch,
 * then `fine` octets of binary fraction (the first fine octet counts 2^-8 s).
 * CDS: `day_octets` of UTC days since the epoch date, 4 octets of
 * milliseconds of the day (86400000..86400999 inside an inserted second),
 * then 2 octets of microseconds (0..999) or 4 of picoseconds (0..999999999)
 * of the millisecond, or nothing.
 * Every function here returns SATTIME_OK or a status and writes nothing on
 * error: a NULL format, a format outside the ranges of its struct or an
 * instant with asec outside 0..10^18-1 is SATTIME_EARG; a NULL code or
 * result pointer, or a buffer of n (size) bytes shorter than the T-field,
 * SATTIME_ESIZE; a field a valid code cannot hold (a sub-millisecond count
 * too large, a millisecond past the end of its UTC day) SATTIME_EBADTEXT;
 * an instant or code outside what the code or the result can hold (before
 * the epoch, past the largest count, UTC before 1972-01-01) SATTIME_ERANGE.
 * The CDS functions and those giving Unix seconds read the leap-second
 * table, loading it as init_leapsecond_arrays_r does and returning its
 * status instead of stopping.
 * Decoding is exact except a CUC fraction finer than an attosecond, which
 * gives the attosecond at or after it. Encoding truncates to the code's
 * resolution (CUC fine octets are written from the exact attoseconds), so
 * decode(encode(t)) <= t < decode(encode(t)) + one tick, and
 * encode(decode(c)) gives back every valid code c byte for byte up to 7 fine
 * octets. With 8 to 10 fine octets a tick (2^-64 s and less) is finer than
 * an attosecond: decode(encode(t)) == t for every t, and encode(decode(c))
 * is the last code whose tick is not after decode(c), c itself or a later
 * code of the same instant (SATTIME_ERANGE when a fraction within an
 * attosecond of the next second rounds up past the largest count). */

/* The CUC T-field at t[0..coarse+fine) to an instant: epoch + count.
 * Example: 00 00 00 0A 80 00 (coarse 4, fine 2, CCSDS epoch: P-field 2E)
 * give {10, 500000000000000000}, 1958-01-01T00:00:10.5 TAI. */
SATTIME_API int sattime_cuc_decode(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                   sattime_instant* out);

/* An instant to the CUC T-field out[0..coarse+fine): the tick at or before
 * t, counted from the epoch. Before the epoch or at 2^(8 coarse) seconds
 * after it or later: SATTIME_ERANGE.
 * Example: {10, 500000000000000001}, coarse 4, fine 2, CCSDS epoch, gives
 * 00 00 00 0A 80 00. */
SATTIME_API int sattime_cuc_encode(sattime_instant t, const sattime_cuc_format* f, uint8_t* out,
                                   size_t size);

/* The CDS T-field at t[0..day_octets+4+submilli_octets) to an instant: the
 * UTC day epoch_days + days and the millisecond of that day, with the
 * inserted second of a leap-second day counted. A day before 1972-01-01:
 * SATTIME_ERANGE. Example: 3A 7F 00 00 00 00 (2 day octets, no sub-ms,
 * epoch 0) is 1999-01-01T00:00:00Z, {1293840032, 0}. */
SATTIME_API int sattime_cds_decode(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                   sattime_instant* out);

/* An instant to the CDS T-field out[0..day_octets+4+submilli_octets): its
 * UTC day and the millisecond and sub-millisecond at or before it (the
 * inserted second as ms 86400000..86400999). Before 1972-01-01, before the
 * epoch date, or past the largest day count: SATTIME_ERANGE.
 * Example: {1293840031, 0}, 2 day octets, no sub-ms, epoch 0, is
 * 1998-12-31T23:59:60Z: 3A 7E 05 26 5C 00. */
SATTIME_API int sattime_cds_encode(sattime_instant t, const sattime_cds_format* f, uint8_t* out,
                                   size_t size);

/* The codes straight to Unix seconds and to TAI58 seconds (doubles, the
 * nearest to sec + asec / 10^18 or to its Unix seconds). Unix seconds are
 * UTC: an instant before 1972-01-01 is SATTIME_ERANGE, and an inserted
 * second maps onto the 23:59:59 before it, as tai58_to_unix does.
 * Example: CUC 00 00 00 0A 80 00 (4+2, CCSDS epoch) gives TAI58 10.5. */
SATTIME_API int sattime_cuc_to_unix(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                    double* out);
SATTIME_API int sattime_cuc_to_tai58(const uint8_t* t, size_t n, const sattime_cuc_format* f,
                                     double* out);
SATTIME_API int sattime_cds_to_unix(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                    double* out);
SATTIME_API int sattime_cds_to_tai58(const uint8_t* t, size_t n, const sattime_cds_format* f,
                                     double* out);

/* P-field codes: the 3-bit time code ID, bits 1-3 of the first octet (bit 0
 * the most significant) as CCSDS 301.0-B-4 numbers them. */
#define SATTIME_PFIELD_CUC 1        /* CUC, CCSDS epoch 1958-01-01T00:00:00 TAI (level 1) */
#define SATTIME_PFIELD_CUC_AGENCY 2 /* CUC, agency-defined epoch (level 2) */
#define SATTIME_PFIELD_CDS 4        /* CDS, either epoch */
#define SATTIME_PFIELD_CCS 5        /* CCS, calendar segmented (UTC) */

/* Reads the P-field at p[0..n): *code gets its time code ID and the format
 * it announces goes into *cuc (IDs 1 and 2) or *cds (ID 4), *used gets its
 * length, 1 or 2 octets.
 *   octet 1  bit 0 extension flag, bits 1-3 the ID; CUC: bits 4-5 coarse
 *            octets - 1, bits 6-7 fine octets; CDS: bit 4 agency epoch,
 *            bit 5 24-bit days, bits 6-7 sub-ms (00, 01 us, 10 ps).
 *   octet 2  (CUC with the extension flag) bit 0 extension flag, bits 1-2
 *            more coarse octets, bits 3-5 more fine octets, bits 6-7
 *            reserved for the mission (ignored): coarse 1..7, fine 0..10.
 * A P-field cannot carry an agency epoch: for ID 2, and a CDS P-field with
 * its epoch bit set, the caller's epoch (epoch_days) is left as it was; for
 * the CCSDS epoch it is set to {0, 0} (0). The other format pointer may be
 * NULL. A CCS octet (ID 5) that sattime_pfield_read_ccs reads gives code 5
 * and used 1 and leaves both formats alone. Another ID (agency-defined code
 * 6, reserved 0, 3, 7), a CDS or CCS P-field with its extension flag set, a
 * CUC extension octet with its own extension flag set, the reserved CDS
 * sub-millisecond code 11 or the CCS sub-second code 111: SATTIME_EBADTEXT;
 * n too short for the P-field (or p NULL), SATTIME_ESIZE; a NULL code, used
 * or needed format, SATTIME_EARG.
 * Example: 1E gives code 1, coarse 4, fine 2, epoch {0, 0}, used 1; 9F 04
 * gives code 1, coarse 4, fine 4, used 2; 41 gives code 4, 2 day octets, 2
 * sub-ms octets (microseconds), epoch_days 0. */
SATTIME_API int sattime_pfield_read(const uint8_t* p, size_t n, int* code, sattime_cuc_format* cuc,
                                    sattime_cds_format* cds, size_t* used);

/* Writes the P-field of code (1, 2 or 4) with the format *cuc or *cds (the
 * other may be NULL) into out[0..size), *written getting 1 or 2. Up to 4
 * coarse and 3 fine octets go in the first octet, the rest in an extension
 * octet (reserved bits 0) written only when needed. The CDS epoch bit is set
 * when epoch_days is not 0. Code 1 with an epoch other than {0, 0}, another
 * code (CCS: sattime_pfield_write_ccs), or a NULL or out-of-range format:
 * SATTIME_EARG; size too short, SATTIME_ESIZE. Example: code 1, coarse 4,
 * fine 2 gives 1E (code 2: 2E); coarse 4, fine 4 gives 9F 04; coarse 5,
 * fine 3 gives 9F 20; coarse 7, fine 10 gives 9F 7C. */
SATTIME_API int sattime_pfield_write(int code, const sattime_cuc_format* cuc,
                                     const sattime_cds_format* cds, uint8_t* out, size_t size,
                                     size_t* written);

/* ---- CCSDS calendar segmented time code (CCS) -------------------------- */

typedef struct sattime_ccs_format {
  int doy;           /* 0: month and day of month, 1: day of year */
  int subsec_octets; /* 0..6 */
} sattime_ccs_format;

/* The CCS T-field is UTC in BCD, two decimal digits per octet: year (2
 * octets, 0001..9999), month and day of month (1 + 1) or day of year (2
 * octets, top nibble 0, 001..366), hour, minute, second (1 each; second 60
 * inside an inserted second), then subsec_octets octets of 10^-2 s, 10^-4 s,
 * ... down to 10^-12 s. 7 + subsec_octets octets.
 *   SATTIME_OK
 *   SATTIME_EFIELD  (decode) a nibble that is no decimal digit, a non-zero
 *                   top nibble of the day of year, a field out of range for
 *                   its month and year, second 60 outside an inserted second
 *   SATTIME_ERANGE  UTC before 1972-01-01 (and, encoding, after year 9999)
 *   SATTIME_ESIZE   NULL code or result, a buffer (or stride) shorter than
 *                   the T-field
 *   SATTIME_EARG    NULL or out-of-range format, an instant's asec outside
 *                   0..10^18-1
 * Encoding truncates to the code's resolution; decoding is exact, so
 * encode(decode(c)) == c for every valid code. They read the leap table as
 * the CDS functions do, and write nothing on an error; the bulk forms take
 * record i at t + i * stride (out + i * stride) and fail whole, writing
 * nothing, with the first bad record's status.
 * Example: 2016-12-31T23:59:60.5Z, month/day, 2 sub-second octets, is
 * 20 16 12 31 23 59 60 50 00 (P-field 52); day of year: 20 16 03 66 23 59 60
 * 50 00 (P-field 5A). */
SATTIME_API int sattime_ccs_decode(const uint8_t* t, size_t n, const sattime_ccs_format* f,
                                   sattime_instant* out);
SATTIME_API int sattime_ccs_encode(sattime_instant t, const sattime_ccs_format* f, uint8_t* out,
                                   size_t size);
SATTIME_API int sattime_ccs_decode_n(size_t n, const uint8_t* t, size_t stride,
                                     const sattime_ccs_format* f, sattime_instant* out);
SATTIME_API int sattime_ccs_encode_n(size_t n, const sattime_instant* t,
                                     const sattime_ccs_format* f, uint8_t* out, size_t stride);

/* The one-octet CCS P-field: bit 0 extension flag (0), bits 1-3 ID 101,
 * bit 4 doy, bits 5-7 subsec_octets. Reading: *f and *used (1) are written
 * on SATTIME_OK only; another ID, the extension flag set or sub-second code
 * 111: SATTIME_EBADTEXT; n < 1 or p NULL: SATTIME_ESIZE; NULL f or used:
 * SATTIME_EARG. Writing: a NULL or out-of-range format or NULL written:
 * SATTIME_EARG; size < 1 or out NULL: SATTIME_ESIZE.
 * Example: 52 is month/day with 2 sub-second octets; {1, 6} writes 5E. */
SATTIME_API int sattime_pfield_read_ccs(const uint8_t* p, size_t n, sattime_ccs_format* f,
                                        size_t* used);
SATTIME_API int sattime_pfield_write_ccs(const sattime_ccs_format* f, uint8_t* out, size_t size,
                                         size_t* written);

/* ---- Bulk variants ------------------------------------------------------
 * Naming rule: NAME_n is the scalar NAME applied to n values, with the count
 * first and then each per-value parameter as an array in the same order;
 * parameters shared by all values (zone, stride, width) stay single. Each
 * element gets exactly the scalar function's result, fill values and
 * "Undefined time" included. Those that can fail return a status and write
 * nothing on failure; n == 0 does nothing and succeeds. */

SATTIME_API void yds2unix_n(size_t n, const int16_t* year, const int16_t* day, const double* secs,
                            double* out);
SATTIME_API void unix2yds_n(size_t n, const double* t, int16_t* year, int16_t* day, double* secs);

/* The TAI conversions load the table as init_leapsecond_arrays_r does and
 * return its status instead of stopping. */
SATTIME_API int unix_to_tai93_n(size_t n, const double* t, double* out);
SATTIME_API int tai93_to_unix_n(size_t n, const double* tai93, double* out);
SATTIME_API int unix_to_tai58_n(size_t n, const double* t, double* out);
SATTIME_API int tai58_to_unix_n(size_t n, const double* tai58, double* out);

/* n CCSDS codes of 8 bytes, record i at code + i * stride (stride >= 8 lets
 * them be read straight out of packet buffers). */
SATTIME_API void ccsds_to_yds_n(size_t n, const uint8_t* code, size_t stride, int32_t* year,
                                int32_t* day, double* secs);

/* CCSDS codes to Unix seconds: yds2unix of ccsds_to_yds's result. */
SATTIME_API void ccsds_to_unix_n(size_t n, const uint8_t* code, size_t stride, double* out);

/* n CUC or CDS T-fields, record i at t + i * stride; the stride is each
 * record's buffer length (at least the T-field's, else SATTIME_ESIZE), and
 * the last record needs only its T-field. Encoding writes the T-fields at
 * out + i * stride and leaves the bytes between them alone. One bad record
 * fails the call with its status. */
SATTIME_API int sattime_cuc_decode_n(size_t n, const uint8_t* t, size_t stride,
                                     const sattime_cuc_format* f, sattime_instant* out);
SATTIME_API int sattime_cuc_encode_n(size_t n, const sattime_instant* t,
                                     const sattime_cuc_format* f, uint8_t* out, size_t stride);
SATTIME_API int sattime_cds_decode_n(size_t n, const uint8_t* t, size_t stride,
                                     const sattime_cds_format* f, sattime_instant* out);
SATTIME_API int sattime_cds_encode_n(size_t n, const sattime_instant* t,
                                     const sattime_cds_format* f, uint8_t* out, size_t stride);
SATTIME_API int sattime_cuc_to_unix_n(size_t n, const uint8_t* t, size_t stride,
                                      const sattime_cuc_format* f, double* out);
SATTIME_API int sattime_cuc_to_tai58_n(size_t n, const uint8_t* t, size_t stride,
                                       const sattime_cuc_format* f, double* out);
SATTIME_API int sattime_cds_to_unix_n(size_t n, const uint8_t* t, size_t stride,
                                      const sattime_cds_format* f, double* out);
SATTIME_API int sattime_cds_to_tai58_n(size_t n, const uint8_t* t, size_t stride,
                                       const sattime_cds_format* f, double* out);

/* Text into a caller block of n fixed-width records: record i starts at
 * out + i * width and is zero-terminated, its bytes after the text zeroed up
 * to width (every byte of the block is written). width must be at least
 * SATTIME_ISODATE_SIZE (unix2isodate_n) or SATTIME_YDHMSF_SIZE (the
 * others), else SATTIME_ESIZE; a bad zone gives SATTIME_EBADZONE, checked
 * before any value is looked at (fill values included). */
SATTIME_API int unix2isodate_n(size_t n, const double* t, char zone, char* out, size_t width);
SATTIME_API int ydhmsf_n(size_t n, const double* t, char zone, char* out, size_t width);
SATTIME_API int unix2ydhmsf_n(size_t n, const double* t, char zone, char* out, size_t width);

/* More calendar conversions, each element exactly its scalar's result.
 * addmsec_n updates its three arrays in place, as addmsec does its fields. */
SATTIME_API void ymds2unix_n(size_t n, const int16_t* year, const int16_t* month,
                             const int16_t* day, const double* secs, double* out);
SATTIME_API void unix2ymds_n(size_t n, const double* t, int16_t* year, int16_t* month, int16_t* day,
                             double* secs);
SATTIME_API void unix2ymdhms_n(size_t n, const double* t, int16_t* year, int16_t* month,
                               int16_t* day, int16_t* hour, int16_t* minute, double* secs);
SATTIME_API void yd2md_n(size_t n, const int16_t* year, const int16_t* doy, int16_t* month,
                         int16_t* day);
SATTIME_API void isleap_n(size_t n, const int32_t* year, int32_t* out);
SATTIME_API void jday_n(size_t n, const int16_t* year, const int16_t* month, const int16_t* day,
                        int32_t* out);
SATTIME_API void jdate_n(size_t n, const int32_t* julian, int32_t* year, int32_t* day);
SATTIME_API void ymdhms2ydmsec_n(size_t n, const int32_t* year, const int32_t* month,
                                 const int32_t* day, const int32_t* hour, const int32_t* minute,
                                 const int32_t* second, int32_t* year_out, int32_t* day_out,
                                 int32_t* msec);
SATTIME_API void addmsec_n(size_t n, int32_t* year, int32_t* day, int32_t* msec,
                           const int32_t* delta);

/* Leap-second counts and yds2tai93 over arrays; they load the table as
 * init_leapsecond_arrays_r does and return its status instead of stopping.
 * Example: t = 741484800.0 (1993-07-01) gives leapseconds_since_1993_unix_n
 * out[0] == 1. */
SATTIME_API int leapseconds_since_1993_n(size_t n, const double* tai93, int32_t* out);
SATTIME_API int leapseconds_since_1993_unix_n(size_t n, const double* t, int32_t* out);
SATTIME_API int yds2tai93_n(size_t n, const int16_t* year, const int16_t* day, const double* secs,
                            double* out);

/* Text in from a block of n fixed-width records: record i starts at
 * text + i * width and ends at its first zero byte or after width bytes, so
 * a numpy "S" array is passed as it is. width 0 gives SATTIME_ESIZE and
 * writes nothing.
 *   isodate2unix_n, zulu2unix_n  each element gets the _r form's value; a
 *       record that does not read gets NaN, every record is still
 *       converted, and the status is then that of the first failure
 *       (SATTIME_EBADTEXT, or SATTIME_ERANGE for an infinite ISO fraction)
 *       instead of SATTIME_OK. A successful value is never NaN.
 *   date2ydmsec_n, isodate2ydmsec_n  the classic results, -32767 in all
 *       three outputs of a record that does not scan.
 * Example: the records "2005001" and "2005001120000" (width 13) give
 * zulu2unix_n out == {1104537600.0, 1104580800.0}. */
SATTIME_API int isodate2unix_n(size_t n, const char* text, size_t width, double* out);
SATTIME_API int zulu2unix_n(size_t n, const char* text, size_t width, double* out);
SATTIME_API int date2ydmsec_n(size_t n, const char* text, size_t width, int32_t* year, int32_t* day,
                              int32_t* msec);
SATTIME_API int isodate2ydmsec_n(size_t n, const char* text, size_t width, int32_t* year,
                                 int32_t* day, int32_t* msec);
/* Exact instants, n at a time, with the scalar function's result per element
 * and its status in status[i] (status may be NULL). Each returns SATTIME_OK
 * when every element succeeded, else the first failing element's status; an
 * element that fails leaves its output as the scalar form leaves it. A leap
 * table that does not load (or a bad scale, form or digits) is returned at
 * once and nothing is written. */
SATTIME_API int sattime_from_unix_n(size_t n, const double* t, sattime_instant* out, int* status);
/* NaN and SATTIME_ERANGE where sattime_to_unix gives NaN. */
SATTIME_API int sattime_to_unix_n(size_t n, const sattime_instant* t, double* out, int* status);
/* Record i is text + i * width: its bytes up to the first zero byte or width,
 * trailing blanks dropped (blank- or zero-padded fixed-width fields). */
SATTIME_API int sattime_parse_n(size_t n, const char* text, size_t width, int scale,
                                sattime_instant* out, int* status);
/* Record i is out + i * width, zero-terminated, "" where an element fails;
 * its bytes after the text are zeroed up to width. */
SATTIME_API int sattime_format_n(size_t n, const sattime_instant* t, int scale, char form,
                                 int digits, char* out, size_t width, int* status);

/* Exact TAI58 and TAI93 doubles, n at a time: element i gets exactly what
 * sattime_from_tai58(s[i], &out[i]), sattime_to_tai58(t[i]) (and the TAI93
 * forms) give, its status in status[i] (status may be NULL). Each returns
 * SATTIME_OK when every element succeeded, else the first failing element's
 * status; n 0 writes nothing and gives SATTIME_OK. No leap table is read.
 *   from_ forms  NaN, +-inf and |s| >= 2^62: SATTIME_ERANGE, out[i] left as
 *                it was; any other double, subnormals and -0.0 included, is
 *                its exact value rounded to the nearest attosecond (ties to
 *                even).
 *   to_ forms    an asec outside 0..10^18-1: NaN and SATTIME_ERANGE; any
 *                other instant, every sec, gives its nearest double.
 * Example: sattime_from_tai93_n over {0.25, NAN} gives out[0] ==
 * {1104537627, 250000000000000000}, status {SATTIME_OK, SATTIME_ERANGE} and
 * returns SATTIME_ERANGE; sattime_to_tai58_n over {{1, 5e17}} gives 1.5. */
SATTIME_API int sattime_from_tai58_n(size_t n, const double* s, sattime_instant* out, int* status);
SATTIME_API int sattime_to_tai58_n(size_t n, const sattime_instant* t, double* out, int* status);
SATTIME_API int sattime_from_tai93_n(size_t n, const double* s, sattime_instant* out, int* status);
SATTIME_API int sattime_to_tai93_n(size_t n, const sattime_instant* t, double* out, int* status);

/* ---- Text records checked for the text-in bulk forms ----------------- */

/* Checks n fixed-width text records before a text-in bulk form reads them,
 * narrowing records of code points to bytes on the way.
 *   unit 1  record i is the width bytes at text + i * width (a numpy "S"
 *           array); ascii is not used and may be NULL.
 *   unit 4  record i is the width code points (uint32_t in the host's byte
 *           order, a numpy "U" array) at text + 4 * i * width; each becomes
 *           one byte of record i of ascii (n * width bytes).
 * A record is refused when it holds a zero before a nonzero unit (the bulk
 * forms would read it only up to the zero) or, unit 4, a code point above
 * 127. Returns the index of the first refused record (ascii records after it
 * on unwritten), or n when none is. width 0 gives n; a unit other than 1 or
 * 4, a NULL text (n > 0) or, unit 4, a NULL ascii gives 0.
 * Example: the 4-byte records "2005", {'2', '0', 0, 0} and {'2', 0, '0', '5'}
 * (unit 1) give 2. */
SATTIME_API size_t sattime_text_check_n(size_t n, const void* text, size_t width, int unit,
                                        char* ascii);

/* ---- Leap-second data: the default table and why it is in use -------- */

/* Where the table in use came from, as sattime_leap_origin tells. */
#define SATTIME_LEAP_FROM_LOAD 1     /* sattime_leap_load(path) with a path */
#define SATTIME_LEAP_FROM_FILE 2     /* $SATTIME_LEAP_FILE */
#define SATTIME_LEAP_FROM_ROOT 3     /* the $QXVARROOT search */
#define SATTIME_LEAP_FROM_FRESHEST 4 /* the latest expiry among candidates */

/* The files sattime_leap_load(NULL) chooses among when neither
 * $SATTIME_LEAP_FILE nor $QXVARROOT is set, in order; NULL for any later i:
 *   0  <datadir>/sattime/common/tai-utc.dat, the installed data tree (the
 *      directory compiled in, pkg-config's datadir, CMake's SATTIME_DATADIR)
 *   1  /usr/share/zoneinfo/leap-seconds.list, tzdata's list
 *   2  /var/lib/sattime/Leap_Second.dat, an IERS file put there by hand
 * Static text. Example: sattime_leap_default_path(1) is tzdata's list. */
SATTIME_API const char* sattime_leap_default_path(size_t i);

/* Loads, among paths[0..n-1], the file that loads (as sattime_leap_load)
 * and carries the latest expiry; a file without an expiry ranks below any
 * with one, and a tie goes to the earlier path. NULL entries are passed
 * over. Returns SATTIME_OK, else (no file loads; the table in use stays)
 * the status of the first path that exists but fails, or SATTIME_ENOFILE.
 * sattime_leap_origin then names every candidate and why this one won.
 * Example: {"data/common/tai-utc.dat", "/usr/share/zoneinfo/leap-seconds.list"}
 * takes the tree unless the system's list expires later. */
SATTIME_API int sattime_leap_load_freshest(const char* const* paths, size_t n);

/* Reads the leap-second file at path as sattime_leap_load would, without
 * using it: its status, and in *expiry_unix (may be NULL) its expiry, NaN
 * when it has none or does not load (sattime_leap_error then tells why). */
SATTIME_API int sattime_leap_probe(const char* path, double* expiry_unix);

/* Why the table in use is in use: a SATTIME_LEAP_FROM_ code, and one line of
 * text in buf (size bytes, cut to fit, terminating zero included; buf may be
 * NULL when size is 0), e.g. "named by SATTIME_LEAP_FILE" or "the latest
 * expiry among: A (expires 2027-06-28), B (expired 2026-06-28), C (not
 * found)". Loads the table first if needed, as sattime_leap_status, and
 * returns that load's negative status (buf "") when none can be had. */
SATTIME_API int sattime_leap_origin(char* buf, size_t size);

/* ---- Leap-second data: why a load failed ------------------------------- */

/* Why this thread's last failed leap-second load failed: a load through
 * sattime_leap_load (with a path or NULL), sattime_leap_probe,
 * sattime_leap_load_freshest, or the first-need load of any function that
 * reads the table. Returns that load's negative status, or SATTIME_OK when
 * no load of this thread has failed (a load that succeeds leaves the record
 * of an earlier failure as it is: ask right after the failed call).
 *   path  the file concerned (for the $QXVARROOT search that finds none,
 *         the root); NULL when none is, or no load has failed. Text valid
 *         until this thread's next failed load.
 *   line  the 1-based line at fault in a leap-seconds.list or IERS file (a
 *         data line not in its form, a malformed "#$", "#@" or "#h", a
 *         second "#h", the "#h" whose hash the data does not match, a 32nd
 *         leap second after 1992); 0 when no one line is (a missing "#h",
 *         a file that does not open, is over 1 MiB or holds no records).
 *   buf   what is wrong, one line of text (size bytes, cut to fit,
 *         terminating zero included; "" when no load has failed).
 * Any pointer may be NULL (buf when size is 0). Other threads' loads do not
 * change what a thread is told.
 * Example: a list whose line 7 reads "2272060800 x10" gives SATTIME_EREAD,
 * line 7 and "data line not in the form \"<NTP seconds> <TAI-UTC>\"". */
SATTIME_API int sattime_leap_error(const char** path, int32_t* line, char* buf, size_t size);

/* ---- Decimal seconds as text ------------------------------------------ */

/* A count of seconds written as a plain decimal, read exactly: the n bytes
 * at text (no terminating zero needed) are "[+|-]W[.F]", W 0 to 18 digits
 * and F any number of digits, at least one digit in all; no blank, no
 * exponent. *sec gets the floor of the value and *asec the attoseconds after
 * it (0 to 10^18-1); fraction digits past the 18th are dropped (the value is
 * cut toward zero at the attosecond, then floored). Any other text, or a
 * NULL text: SATTIME_EBADTEXT; a NULL sec or asec: SATTIME_ESIZE. Outputs are
 * written only on SATTIME_OK. No scale is implied: Unix, TAI or count
 * seconds alike. Never ends the process; safe with threads.
 * Example: "-1.25" (n 5) gives *sec == -2, *asec == 750000000000000000. */
SATTIME_API int sattime_decimal_parse(const char* text, size_t n, int64_t* sec, int64_t* asec);

#ifdef __cplusplus
}
#endif

#endif /* SATTIME_H */
