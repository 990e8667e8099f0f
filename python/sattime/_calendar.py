"""Clock, calendar to and from Unix seconds, calendar arithmetic and the
year/day/millisecond triples."""

import ctypes
from collections import namedtuple

from . import _args as A
from ._library import C

YDS = namedtuple("YDS", "year day secs")
YMDS = namedtuple("YMDS", "year month day secs")
YMDHMS = namedtuple("YMDHMS", "year month day hour minute secs")
MonthDay = namedtuple("MonthDay", "month day")
YearDay = namedtuple("YearDay", "year day")
YDMsec = namedtuple("YDMsec", "year day msec")


def now():
    """Current host clock time as whole Unix seconds (-1.0 if the clock fails).

    >>> import sattime
    >>> sattime.now() > 1.6e9
    True
    """
    return C.now()


def gmt_offset():
    """Seconds by which the host zone's 1970 standard time lies behind UTC.

    0 under UTC, 18000 under EST5EDT; -1 if the host cannot tell.

    >>> import os, time, sattime
    >>> saved = os.environ.get("TZ", "")
    >>> os.environ["TZ"] = "EST5EDT"; time.tzset()
    >>> sattime.gmt_offset()
    18000
    >>> os.environ["TZ"] = saved; time.tzset()
    """
    return C.gmt_offset()


def yds2unix(year, day, secs):
    """Year, day of year (1 = January 1) and seconds of day (UTC) to Unix seconds.

    Days and seconds past either end roll into the neighbouring days and years.
    Arrays broadcast together and give a float64 array.

    >>> import sattime
    >>> sattime.yds2unix(2000, 60, 0.0)
    951782400.0
    >>> sattime.yds2unix([2000, 2001], 60, 0.5).tolist()
    [951782400.5, 983404800.5]
    """
    if not A.any_array(year, day, secs):
        return C.yds2unix(A.integer(year, 16, "year"), A.integer(day, 16, "day"),
                          A.real(secs))
    (y, d, s), shape = A.broadcast(A.integer_array(year, 16, "year"),
                                   A.integer_array(day, 16, "day"), A.real_array(secs))
    out = A.np.empty(shape)
    C.yds2unix_n(y.size, A.pointer(y), A.pointer(d), A.pointer(s), A.pointer(out))
    return out


def ymds2unix(year, month, day, secs):
    """Year, month (1 = January), day of month and seconds of day (UTC) to
    Unix seconds; months and days outside their range roll over.

    >>> import sattime
    >>> sattime.ymds2unix(2000, 2, 29, 43200.5)
    951825600.5
    """
    if not A.any_array(year, month, day, secs):
        return C.ymds2unix(A.integer(year, 16, "year"), A.integer(month, 16, "month"),
                           A.integer(day, 16, "day"), A.real(secs))
    ins, shape = A.broadcast(A.integer_array(year, 16, "year"),
                             A.integer_array(month, 16, "month"),
                             A.integer_array(day, 16, "day"), A.real_array(secs))
    return A.loop(ymds2unix, shape, ins, [A.np.float64])[0]


def unix2yds(t):
    """Unix seconds to UTC (year, day of year, seconds of day).

    The whole second is truncated toward zero and secs keeps the signed
    fraction. NaN, infinities, TIME_UNDEFINED and years beyond 16 bits give
    the fill values (-32767, -32767, -32767.0).

    >>> import sattime
    >>> sattime.unix2yds(-1.0)
    YDS(year=1969, day=365, secs=86399.0)
    """
    if not A.is_array(t):
        y, d, s = ctypes.c_int16(), ctypes.c_int16(), ctypes.c_double()
        C.unix2yds(A.real(t), y, d, s)
        return YDS(y.value, d.value, s.value)
    ts = A.np.ascontiguousarray(A.real_array(t))
    y, d = A.np.empty(ts.shape, A.np.int16), A.np.empty(ts.shape, A.np.int16)
    s = A.np.empty(ts.shape)
    C.unix2yds_n(ts.size, A.pointer(ts), A.pointer(y), A.pointer(d), A.pointer(s))
    return YDS(y, d, s)


def unix2ymds(t):
    """Unix seconds to UTC (year, month, day of month, seconds of day), with
    unix2yds's truncation and fill values.

    >>> import sattime
    >>> sattime.unix2ymds(951825600.5)
    YMDS(year=2000, month=2, day=29, secs=43200.5)
    """
    if not A.is_array(t):
        y, m, d = ctypes.c_int16(), ctypes.c_int16(), ctypes.c_int16()
        s = ctypes.c_double()
        C.unix2ymds(A.real(t), y, m, d, s)
        return YMDS(y.value, m.value, d.value, s.value)
    ts = A.real_array(t)
    return YMDS(*A.loop(unix2ymds, ts.shape, [ts], [A.np.int16] * 3 + [A.np.float64]))


def unix2ymdhms(t):
    """Unix seconds to UTC (year, month, day, hour, minute, seconds of the
    minute), with unix2yds's truncation and fill values.

    >>> import sattime
    >>> sattime.unix2ymdhms(951825600.5)
    YMDHMS(year=2000, month=2, day=29, hour=12, minute=0, secs=0.5)
    """
    if not A.is_array(t):
        parts = [ctypes.c_int16() for _ in range(5)]
        s = ctypes.c_double()
        C.unix2ymdhms(A.real(t), *parts, s)
        return YMDHMS(*(p.value for p in parts), s.value)
    ts = A.real_array(t)
    return YMDHMS(*A.loop(unix2ymdhms, ts.shape, [ts], [A.np.int16] * 5 + [A.np.float64]))


def yd2md(year, doy):
    """Day of year to (month, day of month), rolling over as yds2unix does.

    >>> import sattime
    >>> sattime.yd2md(2000, 60), sattime.yd2md(2001, 60)
    (MonthDay(month=2, day=29), MonthDay(month=3, day=1))
    """
    if not A.any_array(year, doy):
        m, d = ctypes.c_int16(), ctypes.c_int16()
        C.yd2md(A.integer(year, 16, "year"), A.integer(doy, 16, "doy"), m, d)
        return MonthDay(m.value, d.value)
    ins, shape = A.broadcast(A.integer_array(year, 16, "year"),
                             A.integer_array(doy, 16, "doy"))
    return MonthDay(*A.loop(yd2md, shape, ins, [A.np.int16] * 2))


def isleap(year):
    """True if year is a Gregorian leap year (negative years alike).

    >>> import sattime
    >>> sattime.isleap(2000), sattime.isleap(1900)
    (True, False)
    """
    if not A.is_array(year):
        return bool(C.isleap(A.integer(year, 32, "year")))
    years = A.integer_array(year, 32, "year")
    return A.loop(isleap, years.shape, [years], [A.np.bool_])[0]


def jday(year, month, day):
    """Julian day number by the four-year-rule formula; it equals the
    Gregorian Julian day number from 1900-03-01 to 2100-02-28 only.

    >>> import sattime
    >>> sattime.jday(2000, 1, 1)
    2451545
    """
    if not A.any_array(year, month, day):
        return C.jday(A.integer(year, 16, "year"), A.integer(month, 16, "month"),
                      A.integer(day, 16, "day"))
    ins, shape = A.broadcast(A.integer_array(year, 16, "year"),
                             A.integer_array(month, 16, "month"),
                             A.integer_array(day, 16, "day"))
    return A.loop(jday, shape, ins, [A.np.int32])[0]


def jdate(julian):
    """Julian day number to proleptic Gregorian (year, day of year); the year
    before 1 is -1.

    >>> import sattime
    >>> sattime.jdate(2451604)
    YearDay(year=2000, day=60)
    """
    if not A.is_array(julian):
        y, d = ctypes.c_int32(), ctypes.c_int32()
        C.jdate(A.integer(julian, 32, "julian"), y, d)
        return YearDay(y.value, d.value)
    days = A.integer_array(julian, 32, "julian")
    return YearDay(*A.loop(jdate, days.shape, [days], [A.np.int32] * 2))


def ymdhms2ydmsec(year, month, day, hour, minute, second):
    """Calendar fields (UTC) to (year, day of year, milliseconds of day).

    Only the month is checked: outside 1..12 every field is -32767.

    >>> import sattime
    >>> sattime.ymdhms2ydmsec(2004, 3, 1, 0, 0, 1)
    YDMsec(year=2004, day=61, msec=1000)
    """
    fields = (year, month, day, hour, minute, second)
    names = ("year", "month", "day", "hour", "minute", "second")
    if not A.any_array(*fields):
        y, d, ms = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
        C.ymdhms2ydmsec(*(A.integer(f, 32, n) for f, n in zip(fields, names)), y, d, ms)
        return YDMsec(y.value, d.value, ms.value)
    ins, shape = A.broadcast(*(A.integer_array(f, 32, n) for f, n in zip(fields, names)))
    return YDMsec(*A.loop(ymdhms2ydmsec, shape, ins, [A.np.int32] * 3))


def _scan(function, text):
    y, d, ms = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
    function(A.text(text), y, d, ms)
    return YDMsec(y.value, d.value, ms.value)


def _scan_array(scalar, texts):
    a = A.np.asarray(texts)
    return YDMsec(*A.loop(scalar, a.shape, [a], [A.np.int32] * 3))


def date2ydmsec(text):
    """A "YYYYMMDDhhmmsscc" text (cc = hundredths) to (year, day, msec).

    A text that does not scan, or a bad month, gives -32767 in every field.

    >>> import sattime
    >>> sattime.date2ydmsec("2004022912000050")
    YDMsec(year=2004, day=60, msec=43200500)
    """
    if A.is_array(text):
        return _scan_array(date2ydmsec, text)
    return _scan(C.date2ydmsec, text)


def isodate2ydmsec(text):
    """An ISO 8601 "YYYY-MM-DDThh:mm:ss" text to (year, day, msec); a
    fraction or zone after the seconds is ignored. A text that does not scan,
    or a bad month, gives -32767 in every field.

    >>> import sattime
    >>> sattime.isodate2ydmsec("2004-02-29T12:00:00.75Z")
    YDMsec(year=2004, day=60, msec=43200000)
    """
    if A.is_array(text):
        return _scan_array(isodate2ydmsec, text)
    return _scan(C.isodate2ydmsec, text)


def addmsec(year, day, msec, delta):
    """Adds delta milliseconds to a (year, day, msec) triple and returns the
    new triple, crossing day and year ends either way.

    >>> import sattime
    >>> sattime.addmsec(2004, 366, 86399999, 1)
    YDMsec(year=2005, day=1, msec=0)
    """
    fields = (year, day, msec, delta)
    names = ("year", "day", "msec", "delta")
    if not A.any_array(*fields):
        y, d, ms, dt = (A.integer(f, 32, n) for f, n in zip(fields, names))
        y, d, ms = ctypes.c_int32(y), ctypes.c_int32(d), ctypes.c_int32(ms)
        C.addmsec(y, d, ms, dt)
        return YDMsec(y.value, d.value, ms.value)
    ins, shape = A.broadcast(*(A.integer_array(f, 32, n) for f, n in zip(fields, names)))
    return YDMsec(*A.loop(addmsec, shape, ins, [A.np.int32] * 3))
