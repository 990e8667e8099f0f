"""Clock, calendar conversions, Julian days and triples, checked against
Python's datetime and calendar (proleptic Gregorian, independent of the
library) and, for the zone offset, the host's mktime."""

import calendar
import datetime as dt
import math
import random
import time

import pytest

import sattime

np = pytest.importorskip("numpy")

EPOCH = dt.datetime(1970, 1, 1)
RNG = random.Random(20050101)


def unix_of(when):
    return (when - EPOCH) // dt.timedelta(seconds=1)


def sample_dates(count):
    """Random whole-second instants from 0001 to 9999, plus fixed edges."""
    low, high = unix_of(dt.datetime(1, 1, 2)), unix_of(dt.datetime(9999, 12, 31, 23, 59, 59))
    edges = [0, -1, 951782400, 951868799, 4107542400, unix_of(dt.datetime(1900, 3, 1))]
    return edges + [RNG.randint(low, high) for _ in range(count)]


def test_gmt_offset_is_hosts_1970_standard_offset(host_zone):
    oracle = int(time.mktime((1970, 1, 1, 0, 0, 0, 3, 1, 0)))
    assert sattime.gmt_offset() == oracle


def test_now_follows_host_clock():
    # The C clock may read the kernel's coarse clock, up to a tick behind
    # time.time(), so a second boundary between the two may fall either way.
    before = math.floor(time.time())
    got = sattime.now()
    assert got == math.floor(got)
    assert before - 1 <= got <= math.floor(time.time())


def yds_of(w):
    when = EPOCH + dt.timedelta(seconds=w)
    return when.year, when.timetuple().tm_yday, when.hour * 3600 + when.minute * 60 + when.second


def test_yds2unix_against_datetime_in_every_zone(host_zone):
    whole = sample_dates(300)
    for w in whole:
        year, day, sod = yds_of(w)
        assert sattime.yds2unix(year, day, sod + 0.25) == w + 0.25, (year, day, sod)
    year, day, sod = (np.array(column) for column in zip(*map(yds_of, whole)))
    assert sattime.yds2unix(year, day, sod + 0.25).tolist() == [w + 0.25 for w in whole]


@pytest.mark.parametrize("what,args,want", [
    ("day 0 is December 31 before", (2001, 0, 0.0), 978220800.0),
    ("day 366 of a common year is January 1 after", (2001, 366, 0.0), 1009843200.0),
    ("negative seconds reach the day before", (2000, 1, -0.5), 946684799.5),
    ("seconds past the day roll on", (2000, 1, 86400.0 * 2), 946857600.0),
])
def test_yds2unix_roll_over(what, args, want):
    assert sattime.yds2unix(*args) == want, what
    assert sattime.yds2unix(*(np.array([a]) for a in args)).tolist() == [want], what


def test_ymds2unix_against_timegm(host_zone):
    for w in sample_dates(200):
        when = EPOCH + dt.timedelta(seconds=w)
        secs = when.hour * 3600 + when.minute * 60 + when.second + 0.5
        assert sattime.ymds2unix(when.year, when.month, when.day, secs) == \
            calendar.timegm(when.timetuple()) + 0.5, when
    assert sattime.ymds2unix(2000, 13, 1, 0.0) == calendar.timegm((2001, 1, 1, 0, 0, 0))
    assert sattime.ymds2unix([2000, 2004], 2, 29, 43200.5).tolist() == \
        [951825600.5, calendar.timegm((2004, 2, 29, 12, 0, 0)) + 0.5]


def breakdown(t):
    """Oracle of the truncating breakdown: the whole second toward zero, the
    signed fraction kept in the seconds."""
    whole = math.trunc(t)
    when = EPOCH + dt.timedelta(seconds=whole)
    return when, t - whole


def test_unix_breakdowns_against_datetime():
    ts = [w + f for w in sample_dates(300) for f in (0.0, 0.75, -0.25)]
    for t in ts:
        when, frac = breakdown(t)
        sod = when.hour * 3600 + when.minute * 60 + when.second + frac
        yday = when.timetuple().tm_yday
        assert sattime.unix2yds(t) == (when.year, yday, sod), t
        assert sattime.unix2ymds(t) == (when.year, when.month, when.day, sod), t
        assert sattime.unix2ymdhms(t) == (when.year, when.month, when.day, when.hour,
                                          when.minute, when.second + frac), t
    arr = np.array(ts)
    for function in (sattime.unix2yds, sattime.unix2ymds, sattime.unix2ymdhms):
        columns = function(arr)
        rows = [function(t) for t in ts]
        assert [tuple(c.tolist() for c in columns)] == [tuple(list(c) for c in zip(*rows))]


@pytest.mark.parametrize("what,t", [
    ("fill value", -32767.0), ("NaN", math.nan), ("+inf", math.inf), ("-inf", -math.inf),
    ("year past 32767", 1.1e12), ("year before -32768", -1.1e12),
])
def test_unix_breakdowns_fill(what, t):
    assert sattime.unix2yds(t) == (-32767, -32767, -32767.0), what
    assert sattime.unix2ymds(t) == (-32767,) * 3 + (-32767.0,), what
    assert sattime.unix2ymdhms(t) == (-32767,) * 5 + (-32767.0,), what
    year, day, secs = sattime.unix2yds(np.array([t, 0.0]))
    assert (year.tolist(), day.tolist(), secs.tolist()) == ([-32767, 1970], [-32767, 1],
                                                            [-32767.0, 0.0]), what


def test_yd2md_against_datetime():
    for year in (1900, 1999, 2000, 2001, 2004, 2100):
        for doy in range(0, 368):
            when = dt.date(year, 1, 1) + dt.timedelta(days=doy - 1)
            assert sattime.yd2md(year, doy) == (when.month, when.day), (year, doy)
    month, day = sattime.yd2md(np.array([2000, 2001]), 60)
    assert (month.tolist(), day.tolist()) == ([2, 3], [29, 1])


def test_isleap_against_calendar():
    years = list(range(-2400, 2401)) + [-(1 << 31), (1 << 31) - 1]
    assert [sattime.isleap(y) for y in years] == [calendar.isleap(y) for y in years]
    assert sattime.isleap(np.array(years)).tolist() == [calendar.isleap(y) for y in years]


def julian_day(date):
    return date.toordinal() + 1721425  # 0001-01-01 is ordinal 1, JDN 1721426


def test_jday_against_ordinal_in_its_valid_range():
    day = dt.date(1900, 3, 1)
    while day <= dt.date(2100, 2, 28):
        assert sattime.jday(day.year, day.month, day.day) == julian_day(day), day
        day += dt.timedelta(days=13)
    assert sattime.jday(np.array([2000, 2000]), 1, np.array([1, 2])).tolist() == \
        [2451545, 2451546]


def test_jdate_against_ordinal():
    julians = list(range(julian_day(dt.date(1, 1, 1)), julian_day(dt.date(9999, 12, 31)), 97))
    for jd in julians:
        day = dt.date.fromordinal(jd - 1721425)
        assert sattime.jdate(jd) == (day.year, day.timetuple().tm_yday), jd
    years, days = sattime.jdate(np.array(julians[:50]))
    assert list(zip(years.tolist(), days.tolist())) == [tuple(sattime.jdate(j)) for j in julians[:50]]


def test_triples_against_datetime():
    for w in sample_dates(200):
        when = EPOCH + dt.timedelta(seconds=w)
        if not 1000 <= when.year <= 9999:
            continue
        want = (when.year, when.timetuple().tm_yday,
                (when.hour * 3600 + when.minute * 60 + when.second) * 1000)
        fields = (when.year, when.month, when.day, when.hour, when.minute, when.second)
        assert sattime.ymdhms2ydmsec(*fields) == want, when
        assert sattime.date2ydmsec(when.strftime("%Y%m%d%H%M%S") + "50") == \
            (want[0], want[1], want[2] + 500), when
        assert sattime.isodate2ydmsec(when.strftime("%Y-%m-%dT%H:%M:%S") + ".9Z") == want, when


@pytest.mark.parametrize("what,function,text", [
    ("date text too short", sattime.date2ydmsec, "200402"),
    ("date text month 13", sattime.date2ydmsec, "2004130112000000"),
    ("ISO text without time", sattime.isodate2ydmsec, "2004-02-29"),
    ("ISO text month 0", sattime.isodate2ydmsec, "2004-00-29T12:00:00"),
    ("empty text", sattime.isodate2ydmsec, ""),
])
def test_triple_scanners_fill(what, function, text):
    assert function(text) == (-32767, -32767, -32767), what
    year, day, msec = function(np.array([text, "2004-02-29T12:00:00" if function is
                                         sattime.isodate2ydmsec else "2004022912000000"]))
    assert year.tolist() == [-32767, 2004] and msec.tolist() == [-32767, 43200000], what


def test_addmsec_against_datetime():
    for w in sample_dates(200):
        when = EPOCH + dt.timedelta(seconds=w)
        if when.year < 1970 or when.year > 9000:
            continue
        start = (when.year, when.timetuple().tm_yday,
                 (when.hour * 3600 + when.minute * 60 + when.second) * 1000 + 250)
        for delta in (1, -1, 86400000, -86400000, 2_000_000_000, -2_000_000_000, 0):
            after = when + dt.timedelta(milliseconds=250 + delta)
            want = (after.year, after.timetuple().tm_yday,
                    (after.hour * 3600 + after.minute * 60 + after.second) * 1000
                    + after.microsecond // 1000)
            assert sattime.addmsec(*start, delta) == want, (when, delta)
    year, day, msec = sattime.addmsec(np.array([2004, 2005]), np.array([366, 1]), 86399999, 1)
    assert (year.tolist(), day.tolist(), msec.tolist()) == ([2005, 2005], [1, 2], [0, 0])


@pytest.mark.parametrize("what,call", [
    ("year above int16", lambda: sattime.yds2unix(32768, 1, 0.0)),
    ("day below int16", lambda: sattime.yd2md(2000, -32769)),
    ("array month above int16", lambda: sattime.jday(2000, np.array([1, 40000]), 1)),
    ("julian above int32", lambda: sattime.jdate(1 << 31)),
    ("delta below int32", lambda: sattime.addmsec(2000, 1, 0, -(1 << 31) - 1)),
])
def test_integers_that_do_not_fit_raise(what, call):
    with pytest.raises(sattime.SattimeError) as caught:
        call()
    assert caught.value.code == sattime.ERANGE, what
    assert str(caught.value).startswith("time is not representable: "), what


@pytest.mark.parametrize("what,call", [
    ("float year", lambda: sattime.yds2unix(2000.0, 1, 0.0)),
    ("float year array", lambda: sattime.yds2unix(np.array([2000.0]), 1, 0.0)),
    ("text year", lambda: sattime.isleap("2000")),
])
def test_non_integer_fields_are_type_errors(what, call):
    with pytest.raises(TypeError):
        call()


def test_arrays_keep_their_shape():
    t = np.arange(6, dtype=float).reshape(2, 3) * 86400.0
    year, day, secs = sattime.unix2yds(t)
    assert year.shape == day.shape == secs.shape == (2, 3)
    assert day.tolist() == [[1, 2, 3], [4, 5, 6]]
    assert sattime.yds2unix(1970, day, secs).tolist() == t.tolist()
    assert sattime.yds2unix(np.array([], dtype=np.int16), 1, 0.0).shape == (0,)
