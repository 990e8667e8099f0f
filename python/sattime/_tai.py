"""The leap-second table and the TAI93 and TAI58 scales.

The table is read once per process from the data tree named by QXVARROOT.
Every function here makes sure it is loaded through the reporting loader
first, so a missing variable or file raises SattimeError instead of ending
the process; a failed load is tried again at the next call.
"""

from __future__ import annotations

import ctypes
from typing import Any, NamedTuple

from . import _args as A
from . import _leap
from ._errors import check
from ._calendar import unix2datetime64
from ._library import C


__all__ = [
    "LeapSecondInfo", "init_leapsecond_arrays", "leapsecond_info", "leapseconds_since_1993",
    "leapseconds_since_1993_unix", "unix_to_tai93", "tai93_to_unix", "unix_to_tai58",
    "tai58_to_unix", "yds2tai93", "tai93_to_datetime64", "tai58_to_datetime64"
]

class LeapSecondInfo(NamedTuple):
    path: str
    count: int  # type: ignore[assignment]
    last_unix: float


def init_leapsecond_arrays() -> None:
    """Loads the leap-second table if it is not loaded yet.

    Raises SattimeError when QXVARROOT is unset, no leap-second file opens
    under it, or the file holds too many entries.

    >>> import sattime
    >>> sattime.init_leapsecond_arrays()
    """
    check(C.init_leapsecond_arrays_r())
    _leap.check_age()


def leapsecond_info() -> LeapSecondInfo:
    """(path of the file read, leap seconds after 1992 in it, Unix seconds of
    the midnight after the last one), loading the table if needed.

    >>> import sattime
    >>> sattime.leapsecond_info().path.endswith("tai-utc.dat")
    True
    """
    path, count, last = ctypes.c_char_p(), ctypes.c_int32(), ctypes.c_double()
    check(C.sattime_leapsecond_info(ctypes.byref(path), count, last))
    raw = path.value or b""
    return LeapSecondInfo(raw.decode(errors="surrogateescape"), count.value, last.value)


def _counted(scalar_c: Any, bulk: Any, t: Any, name: str) -> Any:
    init_leapsecond_arrays()  # after it succeeds the classic call cannot stop
    if not A.is_array(t):
        return int(scalar_c(A.real(t, name)))
    ts, mask = A.time_array(t, name)
    return A.masked(A.call_bulk(bulk, ts.shape, [ts], ["int32"])[0], mask)


def leapseconds_since_1993(tai93: Any) -> Any:
    """Leap seconds inserted after 1993-01-01 up to the given TAI93 instant.

    >>> import sattime
    >>> sattime.leapseconds_since_1993(15638401.0)
    1
    """
    return _counted(C.leapseconds_since_1993, C.leapseconds_since_1993_n, tai93, "tai93")


def leapseconds_since_1993_unix(t: Any) -> Any:
    """Leap seconds inserted after 1993-01-01 up to a Unix instant, each
    counting from the midnight after its insertion.

    >>> import sattime
    >>> sattime.leapseconds_since_1993_unix(741484800.0)
    1
    """
    return _counted(C.leapseconds_since_1993_unix, C.leapseconds_since_1993_unix_n, t, "t")


def _scale(bulk: Any, t: Any, name: str) -> Any:
    if not A.is_array(t):
        x, out = ctypes.c_double(A.real(t, name)), ctypes.c_double()
        check(bulk(1, ctypes.addressof(x), ctypes.addressof(out)))
        _leap.check_age()
        return float(out.value)
    ts, mask = A.time_array(t, name)
    result = A.masked(A.call_bulk(bulk, ts.shape, [ts], ["float64"])[0], mask)
    _leap.check_age()
    return result


def unix_to_tai93(t: Any) -> Any:
    """Unix seconds to TAI93: (t - 725846400) plus the leap-second count.

    >>> import sattime
    >>> sattime.unix_to_tai93(741484800.0)
    15638401.0
    """
    return _scale(C.unix_to_tai93_n, t, "t")


def tai93_to_unix(tai93: Any) -> Any:
    """TAI93 to Unix seconds; an inserted second maps onto the 23:59:59
    before it.

    >>> import sattime
    >>> sattime.tai93_to_unix(15638401.0)
    741484800.0
    """
    return _scale(C.tai93_to_unix_n, tai93, "tai93")


def unix_to_tai58(t: Any) -> Any:
    """Unix seconds to TAI58: TAI93 + 1104537600 + 27.

    >>> import sattime
    >>> sattime.unix_to_tai58(725846400.0)
    1104537627.0
    """
    return _scale(C.unix_to_tai58_n, t, "t")


def tai58_to_unix(tai58: Any) -> Any:
    """TAI58 to Unix seconds.

    >>> import sattime
    >>> sattime.tai58_to_unix(1104537627.0)
    725846400.0
    """
    return _scale(C.tai58_to_unix_n, tai58, "tai58")


def yds2tai93(year: Any, day: Any, secs: Any) -> Any:
    """Year, day of year and seconds of day (UTC) to TAI93; the leap count is
    taken at the day's midnight, so secs 86400..86401 on an insertion day
    name the inserted second.

    >>> import sattime
    >>> sattime.yds2tai93(1993, 181, 86400.0)
    15638400.0
    """
    init_leapsecond_arrays()
    if not A.any_array(year, day, secs):
        return float(C.yds2tai93(A.integer(year, 16, "year"), A.integer(day, 16, "day"),
                                 A.real(secs, "secs")))
    ins, shape = A.broadcast(A.integer_array(year, 16, "year"),
                             A.integer_array(day, 16, "day"), A.real_array(secs, "secs"))
    out = A.call_bulk(C.yds2tai93_n, shape, ins, ["float64"])[0]
    return A.masked(out, A.masks(year, day, secs))


def tai93_to_datetime64(tai93: Any, unit: str = "ns") -> Any:
    """TAI93 to UTC as numpy datetime64 (unix2datetime64 of tai93_to_unix).

    >>> import sattime
    >>> sattime.tai93_to_datetime64(15638401.0, "s")
    numpy.datetime64('1993-07-01T00:00:00')
    """
    return unix2datetime64(tai93_to_unix(tai93), unit)


def tai58_to_datetime64(tai58: Any, unit: str = "ns") -> Any:
    """TAI58 to UTC as numpy datetime64 (unix2datetime64 of tai58_to_unix).

    >>> import sattime
    >>> sattime.tai58_to_datetime64(1104537627.0, "s")
    numpy.datetime64('1993-01-01T00:00:00')
    """
    return unix2datetime64(tai58_to_unix(tai58), unit)
