"""Clock, calendar to and from Unix seconds, calendar arithmetic and the
year/day/millisecond triples."""

from __future__ import annotations

import ctypes
from typing import Any, NamedTuple

from . import _args as A
from ._library import C


__all__ = [
    "YDS", "YMDS", "YMDHMS", "MonthDay", "YearDay", "YDMsec", "now", "gmt_offset", "yds2unix",
    "ymds2unix", "unix2yds", "unix2ymds", "unix2ymdhms", "yd2md", "isleap", "jday", "jdate",
    "ymdhms2ydmsec", "date2ydmsec", "isodate2ydmsec", "addmsec", "unix2datetime64"
]

class YDS(NamedTuple):
    year: Any
    day: Any
    secs: Any


class YMDS(NamedTuple):
    year: Any
    month: Any
    day: Any
    secs: Any


class YMDHMS(NamedTuple):
    year: Any
    month: Any
    day: Any
    hour: Any
    minute: Any
    secs: Any


class MonthDay(NamedTuple):
    month: Any
    day: Any


class YearDay(NamedTuple):
    year: Any
    day: Any


class YDMsec(NamedTuple):
    year: Any
    day: Any
    msec: Any


_I16, _I32, _F64 = "int16", "int32", "float64"
_I16_TYPE, _F64_TYPE = (A.np.dtype(d) if A.np is not None else None for d in (_I16, _F64))


def _split(bulk: Any, t: Any, fields: int) -> Any:
    """Unix seconds through a bulk form that splits each into int16 fields
    and float64 seconds: the outputs, as arrays of t's shape, and the mask.
    Written out for the one input (no call_bulk): these are called on one
    value often."""
    ts, mask = A.time_array(t, "t")
    shape = ts.shape
    empty, pointer = A.np.empty, A.pointer
    outs = [empty(shape, _I16_TYPE) for _ in range(fields)]
    outs.append(empty(shape, _F64_TYPE))
    bulk(ts.size, A.source(ts), *[pointer(o) for o in outs])
    return outs, mask


def _fields(values: Any, names: Any, bits: Any) -> Any:
    """Integer and time arguments as broadcast arrays, the shape and the mask."""
    arrays = [A.real_array(v, n) if b == 0 else A.integer_array(v, b, n)
              for v, n, b in zip(values, names, bits)]
    ins, shape = A.broadcast(*arrays)
    return ins, shape, A.masks(*values)


def now() -> float:
    """Current host clock time as whole Unix seconds (-1.0 if the clock fails).

    >>> import sattime
    >>> sattime.now() > 1.6e9
    True
    """
    return float(C.now())


def gmt_offset() -> int:
    """Seconds by which the host zone's 1970 standard time lies behind UTC.

    0 under UTC, 18000 under EST5EDT; -1 if the host cannot tell.

    >>> import os, time, sattime
    >>> saved = os.environ.get("TZ", "")
    >>> os.environ["TZ"] = "EST5EDT"; time.tzset()
    >>> sattime.gmt_offset()
    18000
    >>> os.environ["TZ"] = saved; time.tzset()
    """
    return int(C.gmt_offset())


def yds2unix(year: Any, day: Any, secs: Any) -> Any:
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
                          A.real(secs, "secs"))
    ins, shape, mask = _fields((year, day, secs), ("year", "day", "secs"), (16, 16, 0))
    return A.masked(A.call_bulk(C.yds2unix_n, shape, ins, [_F64])[0], mask)


def ymds2unix(year: Any, month: Any, day: Any, secs: Any) -> Any:
    """Year, month (1 = January), day of month and seconds of day (UTC) to
    Unix seconds; months and days outside their range roll over.

    >>> import sattime
    >>> sattime.ymds2unix(2000, 2, 29, 43200.5)
    951825600.5
    """
    if not A.any_array(year, month, day, secs):
        return C.ymds2unix(A.integer(year, 16, "year"), A.integer(month, 16, "month"),
                           A.integer(day, 16, "day"), A.real(secs, "secs"))
    ins, shape, mask = _fields((year, month, day, secs), ("year", "month", "day", "secs"),
                               (16, 16, 16, 0))
    return A.masked(A.call_bulk(C.ymds2unix_n, shape, ins, [_F64])[0], mask)


def unix2yds(t: Any) -> YDS:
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
        C.unix2yds(A.real(t, "t"), y, d, s)
        return YDS(y.value, d.value, s.value)
    outs, mask = _split(C.unix2yds_n, t, 2)
    return A.masked(YDS(*outs), mask)


def unix2ymds(t: Any) -> YMDS:
    """Unix seconds to UTC (year, month, day of month, seconds of day), with
    unix2yds's truncation and fill values.

    >>> import sattime
    >>> sattime.unix2ymds(951825600.5)
    YMDS(year=2000, month=2, day=29, secs=43200.5)
    """
    if not A.is_array(t):
        y, m, d = ctypes.c_int16(), ctypes.c_int16(), ctypes.c_int16()
        s = ctypes.c_double()
        C.unix2ymds(A.real(t, "t"), y, m, d, s)
        return YMDS(y.value, m.value, d.value, s.value)
    outs, mask = _split(C.unix2ymds_n, t, 3)
    return A.masked(YMDS(*outs), mask)


def unix2ymdhms(t: Any) -> YMDHMS:
    """Unix seconds to UTC (year, month, day, hour, minute, seconds of the
    minute), with unix2yds's truncation and fill values.

    >>> import sattime
    >>> sattime.unix2ymdhms(951825600.5)
    YMDHMS(year=2000, month=2, day=29, hour=12, minute=0, secs=0.5)
    """
    if not A.is_array(t):
        parts = [ctypes.c_int16() for _ in range(5)]
        s = ctypes.c_double()
        C.unix2ymdhms(A.real(t, "t"), *parts, s)
        return YMDHMS(parts[0].value, parts[1].value, parts[2].value, parts[3].value,
                      parts[4].value, s.value)
    outs, mask = _split(C.unix2ymdhms_n, t, 5)
    return A.masked(YMDHMS(*outs), mask)


def yd2md(year: Any, doy: Any) -> MonthDay:
    """Day of year to (month, day of month), rolling over as yds2unix does.

    >>> import sattime
    >>> sattime.yd2md(2000, 60), sattime.yd2md(2001, 60)
    (MonthDay(month=2, day=29), MonthDay(month=3, day=1))
    """
    if not A.any_array(year, doy):
        m, d = ctypes.c_int16(), ctypes.c_int16()
        C.yd2md(A.integer(year, 16, "year"), A.integer(doy, 16, "doy"), m, d)
        return MonthDay(m.value, d.value)
    ins, shape, mask = _fields((year, doy), ("year", "doy"), (16, 16))
    return A.masked(MonthDay(*A.call_bulk(C.yd2md_n, shape, ins, [_I16] * 2)), mask)


def isleap(year: Any) -> Any:
    """True if year is a Gregorian leap year (negative years alike).

    >>> import sattime
    >>> sattime.isleap(2000), sattime.isleap(1900)
    (True, False)
    """
    if not A.is_array(year):
        return bool(C.isleap(A.integer(year, 32, "year")))
    ins, shape, mask = _fields((year,), ("year",), (32,))
    return A.masked(A.call_bulk(C.isleap_n, shape, ins, [_I32])[0].astype(bool), mask)


def jday(year: Any, month: Any, day: Any) -> Any:
    """Julian day number by the four-year-rule formula; it equals the
    Gregorian Julian day number from 1900-03-01 to 2100-02-28 only.

    >>> import sattime
    >>> sattime.jday(2000, 1, 1)
    2451545
    """
    if not A.any_array(year, month, day):
        return C.jday(A.integer(year, 16, "year"), A.integer(month, 16, "month"),
                      A.integer(day, 16, "day"))
    ins, shape, mask = _fields((year, month, day), ("year", "month", "day"), (16, 16, 16))
    return A.masked(A.call_bulk(C.jday_n, shape, ins, [_I32])[0], mask)


def jdate(julian: Any) -> YearDay:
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
    ins, shape, mask = _fields((julian,), ("julian",), (32,))
    return A.masked(YearDay(*A.call_bulk(C.jdate_n, shape, ins, [_I32] * 2)), mask)


def ymdhms2ydmsec(year: Any, month: Any, day: Any, hour: Any, minute: Any,
                  second: Any) -> YDMsec:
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
    ins, shape, mask = _fields(fields, names, (32,) * 6)
    return A.masked(YDMsec(*A.call_bulk(C.ymdhms2ydmsec_n, shape, ins, [_I32] * 3)), mask)


def _scan(function: Any, text: Any) -> YDMsec:
    y, d, ms = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
    function(A.text(text), y, d, ms)
    return YDMsec(y.value, d.value, ms.value)


def _scan_array(bulk: Any, texts: Any) -> YDMsec:
    block, shape, mask = A.text_block(texts)
    outs = A.empty(shape, [_I32] * 3)
    A.check(bulk(block.size, A.pointer(block), block.dtype.itemsize,
                 *(A.pointer(o) for o in outs)))
    return A.masked(YDMsec(*outs), mask)


def date2ydmsec(text: Any) -> YDMsec:
    """A "YYYYMMDDhhmmsscc" text (cc = hundredths) to (year, day, msec).

    A text that does not scan, or a bad month, gives -32767 in every field.

    >>> import sattime
    >>> sattime.date2ydmsec("2004022912000050")
    YDMsec(year=2004, day=60, msec=43200500)
    """
    if A.is_array(text):
        return _scan_array(C.date2ydmsec_n, text)
    return _scan(C.date2ydmsec, text)


def isodate2ydmsec(text: Any) -> YDMsec:
    """An ISO 8601 "YYYY-MM-DDThh:mm:ss" text to (year, day, msec); a
    fraction or zone after the seconds is ignored. A text that does not scan,
    or a bad month, gives -32767 in every field.

    >>> import sattime
    >>> sattime.isodate2ydmsec("2004-02-29T12:00:00.75Z")
    YDMsec(year=2004, day=60, msec=43200000)
    """
    if A.is_array(text):
        return _scan_array(C.isodate2ydmsec_n, text)
    return _scan(C.isodate2ydmsec, text)


def addmsec(year: Any, day: Any, msec: Any, delta: Any) -> YDMsec:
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
        cy, cd, cms = ctypes.c_int32(y), ctypes.c_int32(d), ctypes.c_int32(ms)
        C.addmsec(cy, cd, cms, dt)
        return YDMsec(cy.value, cd.value, cms.value)
    ins, shape, mask = _fields(fields, names, (32,) * 4)
    ay, ad, ams = (a.copy() for a in ins[:3])  # updated in place
    C.addmsec_n(ay.size, A.pointer(ay), A.pointer(ad), A.pointer(ams), A.pointer(ins[3]))
    return A.masked(YDMsec(ay, ad, ams), mask)


_UNITS = {"s": 1, "ms": 10**3, "us": 10**6, "ns": 10**9}


def unix2datetime64(t: Any, unit: str = "ns") -> Any:
    """Unix seconds to numpy datetime64 of unit "s", "ms", "us" or "ns",
    rounded to the nearest unit; NaN, infinities, TIME_UNDEFINED and times
    the unit cannot hold give NaT. A scalar gives a numpy.datetime64.

    >>> import sattime
    >>> sattime.unix2datetime64(1104537600.5)
    numpy.datetime64('2005-01-01T00:00:00.500000000')
    >>> sattime.unix2datetime64([0.25, float("nan")], "ms").tolist()
    [datetime.datetime(1970, 1, 1, 0, 0, 0, 250000), None]
    """
    if unit not in _UNITS:
        raise ValueError(f"unit must be one of {sorted(_UNITS)}, not {unit!r}")
    scalar = not A.is_array(t)
    ts, mask = (A.np.asarray(A.real(t, "t")), None) if scalar else A.time_array(t, "t")
    per = _UNITS[unit]
    # The whole seconds and the fraction apart, so the fraction keeps every
    # bit the double has; int64 counts of the unit reach about 2^63.
    limit = 9.2e18 / per
    good = A.np.isfinite(ts) & (A.np.abs(ts) < limit) & (ts != -32767.0)
    safe = A.np.where(good, ts, 0.0)
    whole = A.np.floor(safe)
    counts = whole.astype(A.np.int64) * per + A.np.rint((safe - whole) * per).astype(A.np.int64)
    nat = A.np.iinfo(A.np.int64).min  # NaT's count
    out = A.np.asarray(A.np.where(good, counts, nat)).view(f"datetime64[{unit}]")
    if scalar:
        return out[()]
    return A.masked(out, mask)
