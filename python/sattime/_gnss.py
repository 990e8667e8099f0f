"""Satellite navigation time: the weeks of GPS, Galileo, BeiDou, QZSS and
NavIC, broadcast weeks resolved to full ones, the GLONASS day numbering, and
the epoch records of RINEX observation files.

The week functions take one Instant or arrays of INSTANT_DTYPE (and the
week numbers as integer arrays), broadcast together; the scale is one of
GPS, GST, BDT, QZSST, IRNSST or its name.

>>> import sattime
>>> t = sattime.Instant.parse("2017-01-01T00:00:00Z")
>>> sattime.gnss_week(t, sattime.BDT)
GnssWeek(week=574, second=4, asec=0)
>>> sattime.resolve_week(190, 10, sattime.Instant.parse("2022-11-30", sattime.GPS))
2238
>>> sattime.rinex_epochs(["> 2017 01 01 00 00  0.0000000  0 12"]).instants["sec"].tolist()
[1861920019]
"""

from __future__ import annotations

import ctypes
import os
from typing import Any, Iterable, NamedTuple, Union

from . import _args as A
from . import _library
from ._errors import EBADTEXT, NOEPOCH, OK, check
from ._instant import (BDT, GLONASS, GPS, GST, INSTANT_DTYPE, IRNSST, QZSST, CInstant, Instant,
                       _scale, instant_array, one_instant)

__all__ = ["GnssWeek", "GlonassDay", "RinexEpochs", "gnss_week", "from_gnss_week",
           "resolve_week", "glonass_day", "from_glonass_day", "rinex_epochs",
           "rinex_epoch_format"]

_C: Any = _library.family("sattime_")

# RINEX's names of the file time systems.
_RINEX_SYSTEMS = {"GPS": GPS, "GLO": GLONASS, "GAL": GST, "BDT": BDT, "QZS": QZSST,
                  "IRN": IRNSST}


class GnssWeek(NamedTuple):
    week: Any
    second: Any
    asec: Any


class GlonassDay(NamedTuple):
    n4: Any      # four-year interval, 1 = 1996-1999
    nt: Any      # day of the interval, 1..1461
    second: Any  # SI seconds since 00:00:00 of the GLONASS day (10800 at 02:59:60)
    asec: Any


class RinexEpochs(NamedTuple):
    instants: Any  # INSTANT_DTYPE, masked where an event record has no date
    flags: Any     # epoch flags 0..6
    counts: Any    # satellites, or special records for flags 2-5


def _instants(t: Any, name: str) -> Any:
    one = one_instant(t, name)
    if one is not None:
        return A.np.array(one._key(), dtype=INSTANT_DTYPE), None, True
    a, mask = instant_array(t, name)
    return a, mask, False


def gnss_week(t: Any, scale: Union[int, str] = GPS) -> GnssWeek:
    """Week, second of week and attoseconds of t in the week numbering of
    scale: GPS and QZSST from 1980-01-06, GST and IRNSST from 1999-08-22
    (GPS week 1024), BDT from 2006-01-01 BDT; no roll-over.

    >>> import sattime
    >>> sattime.gnss_week(sattime.Instant.parse("2017-01-01T00:00:00Z"), "gst")
    GnssWeek(week=906, second=18, asec=0)
    """
    s = _scale(scale)
    one = one_instant(t, "t")
    w, sec, a = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int64()
    if one is not None:
        check(_C.to_gnss_week(s, one._c(), ctypes.byref(w), ctypes.byref(sec), ctypes.byref(a)),
              repr(one))
        return GnssWeek(w.value, sec.value, a.value)
    ts, mask = instant_array(t, "t")
    week = A.np.zeros(ts.shape, dtype=A.np.int32)
    second = A.np.zeros(ts.shape, dtype=A.np.int32)
    asec = A.np.zeros(ts.shape, dtype=A.np.int64)
    for i, (x, m) in enumerate(zip(ts.flat, _flat_mask(mask, ts.size))):
        if m:
            continue
        check(_C.to_gnss_week(s, CInstant(int(x["sec"]), int(x["asec"])), ctypes.byref(w),
                              ctypes.byref(sec), ctypes.byref(a)), f"element {i}")
        week.flat[i], second.flat[i], asec.flat[i] = w.value, sec.value, a.value
    return A.masked(GnssWeek(week, second, asec), mask)


def _flat_mask(mask: Any, n: int) -> Any:
    return [False] * n if mask is None else A.np.asarray(mask).reshape(-1).tolist()


def from_gnss_week(week: Any, second: Any, asec: Any = 0,
                   scale: Union[int, str] = GPS) -> Any:
    """The inverse of gnss_week: an Instant for scalars, else an array of
    INSTANT_DTYPE of the broadcast shape.

    >>> import sattime
    >>> sattime.from_gnss_week(0, 0, scale=sattime.BDT).format(digits=0)
    '2006-01-01T00:00:00Z'
    """
    s = _scale(scale)
    out = CInstant()
    if not A.any_array(week, second, asec):
        check(_C.from_gnss_week(s, A.integer(week, 32, "week"), A.integer(second, 32, "second"),
                                A.integer(asec, 64, "asec"), ctypes.byref(out)))
        return Instant._of(out)
    mask = A.masks(week, second, asec)
    (w, sec, a), shape = A.broadcast(A.integer_array(week, 32, "week"),
                                     A.integer_array(second, 32, "second"),
                                     _int64_array(asec, "asec"))
    result = A.np.zeros(shape, dtype=INSTANT_DTYPE)
    for i, m in enumerate(_flat_mask(None if mask is None else A.np.broadcast_to(mask, shape),
                                     result.size)):
        if m:
            continue
        check(_C.from_gnss_week(s, int(w.flat[i]), int(sec.flat[i]), int(a.flat[i]),
                                ctypes.byref(out)), f"element {i}")
        result.flat[i] = (out.sec, out.asec)
    return A.masked(result, mask)


def _int64_array(value: Any, name: str) -> Any:
    a = A.np.asarray(value.filled(0) if isinstance(value, A.ma.MaskedArray) else value)
    if a.dtype.kind not in "iub":
        raise TypeError(f"{name} must hold integers, not {a.dtype}")
    return a.astype(A.np.int64)


def resolve_week(broadcast_week: Any, bits: int, near: Any,
                 scale: Union[int, str] = GPS) -> Any:
    """A week broadcast in `bits` bits (10 GPS LNAV, QZSS, NavIC; 12 Galileo;
    13 BeiDou and GPS CNAV; any 1..16) to the full week congruent to it
    modulo 2**bits nearest the week holding `near` (a tie goes to the later
    week). broadcast_week and near broadcast together: ints and Instants
    give an int, arrays an int32 array.

    >>> import sattime, numpy
    >>> near = sattime.parse_array(["2013-02-03", "2013-02-02T23:59:59"], sattime.GPS)
    >>> sattime.resolve_week(190, 10, near).tolist()
    [2238, 1214]
    """
    s = _scale(scale)
    b = A.integer(bits, 32, "bits")
    out = ctypes.c_int32()
    one = one_instant(near, "near")
    if one is not None and not A.any_array(broadcast_week):
        check(_C.gnss_week_resolve(s, A.integer(broadcast_week, 32, "broadcast_week"), b,
                                   one._c(), ctypes.byref(out)))
        return out.value
    ts, tmask = _instants(near, "near")[:2]
    mask = A.masks(broadcast_week)
    if tmask is not None:
        mask = tmask if mask is None else mask | tmask
    (w, t), shape = A.broadcast(A.integer_array(broadcast_week, 32, "broadcast_week"), ts)
    result = A.np.zeros(shape, dtype=A.np.int32)
    flat_mask = _flat_mask(None if mask is None else A.np.broadcast_to(mask, shape), result.size)
    for i, m in enumerate(flat_mask):
        if m:
            continue
        x = t.flat[i]
        check(_C.gnss_week_resolve(s, int(w.flat[i]), b, CInstant(int(x["sec"]), int(x["asec"])),
                                   ctypes.byref(out)), f"element {i}")
        result.flat[i] = out.value
    return A.masked(result, None if mask is None else A.np.broadcast_to(mask, shape))


def glonass_day(t: Instant) -> GlonassDay:
    """GLONASS four-year interval N4, day N_T and elapsed seconds of the day.

    >>> import sattime
    >>> sattime.glonass_day(sattime.Instant.parse("2017-01-01T00:00:00Z"))
    GlonassDay(n4=6, nt=367, second=10801, asec=0)
    """
    if not isinstance(t, Instant):
        raise TypeError(f"t must be an Instant, not {type(t).__name__}")
    n4, nt, sec, a = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int64()
    check(_C.to_glonass_day(t._c(), ctypes.byref(n4), ctypes.byref(nt), ctypes.byref(sec),
                            ctypes.byref(a)), repr(t))
    return GlonassDay(n4.value, nt.value, sec.value, a.value)


def from_glonass_day(n4: int, nt: int, second: int, asec: int = 0) -> Instant:
    """The inverse of glonass_day."""
    out = CInstant()
    check(_C.from_glonass_day(A.integer(n4, 32, "n4"), A.integer(nt, 32, "nt"),
                              A.integer(second, 32, "second"), A.integer(asec, 64, "asec"),
                              ctypes.byref(out)))
    return Instant._of(out)


def _rinex_scale(system: Union[int, str]) -> int:
    if isinstance(system, str) and system.upper() in _RINEX_SYSTEMS:
        return _RINEX_SYSTEMS[system.upper()]
    return _scale(system)


def _lines(path_or_lines: Any) -> Iterable[bytes]:
    if isinstance(path_or_lines, (str, bytes, os.PathLike)):
        with open(path_or_lines, "rb") as f:
            yield from f
        return
    for line in path_or_lines:
        if isinstance(line, str):
            line = line.encode("ascii", "replace")
        elif not isinstance(line, (bytes, bytearray, memoryview)):
            raise TypeError(f"lines must be str or bytes, not {type(line).__name__}")
        yield bytes(line)


def rinex_epochs(path_or_lines: Any, system: Union[int, str] = GPS,
                 skip: bool = True) -> RinexEpochs:
    """The epoch records of a RINEX 2.11 or 3/4 observation file (a path) or
    of lines (str or bytes): their instants, epoch flags and counts, in file
    order. system is the file's time system (GPS, GLO, GAL, BDT, QZS, IRN or
    a scale; GLONASS epochs are UTC). Event records whose date is blank are
    kept with their instant masked. Lines that are no epoch record (header,
    observations, special records) are passed over with skip, else raise;
    an epoch record with a field out of range always raises, naming its line.

    >>> import sattime
    >>> e = sattime.rinex_epochs([" 17  1  1  0  0  0.0000000  0  3G05G16R09",
    ...                           "                            4  1",
    ...                           " COMMENT"])
    >>> e.flags.tolist(), e.counts.tolist(), e.instants.mask["sec"].tolist()
    ([0, 4], [3, 1], [False, True])
    """
    s = _rinex_scale(system)
    out = CInstant()
    flag, count = ctypes.c_int(), ctypes.c_int()
    records, flags, counts, blank = [], [], [], []
    for number, line in enumerate(_lines(path_or_lines), 1):
        line = line.rstrip(b"\r\n")
        st = _C.rinex_epoch_parse(line, len(line), s, ctypes.byref(out), ctypes.byref(flag),
                                  ctypes.byref(count))
        if st == EBADTEXT and skip:
            continue
        if st not in (OK, NOEPOCH):
            check(st, f"line {number}: {line!r}")
        records.append((out.sec, out.asec) if st == OK else (0, 0))
        flags.append(flag.value)
        counts.append(count.value)
        blank.append(st == NOEPOCH)
    instants = A.np.array(records, dtype=INSTANT_DTYPE).reshape(len(records))
    mask = A.np.array(blank, dtype=bool) if any(blank) else None
    return RinexEpochs(A.masked(instants, mask), A.np.array(flags, dtype=A.np.int32),
                       A.np.array(counts, dtype=A.np.int32))


def rinex_epoch_format(t: Instant, system: Union[int, str] = GPS, version: int = 3,
                       flag: int = 0, count: int = 0) -> str:
    """The epoch record of t through its satellite count (32 columns for
    RINEX 2, 35 for RINEX 3 and 4), seconds truncated to 100 ns.

    >>> import sattime
    >>> sattime.rinex_epoch_format(sattime.Instant(1861920019), version=2, count=3)
    ' 17  1  1  0  0  0.0000000  0  3'
    """
    if not isinstance(t, Instant):
        raise TypeError(f"t must be an Instant, not {type(t).__name__}")
    buf = ctypes.create_string_buffer(40)
    check(_C.rinex_epoch_format(A.integer(version, 32, "version"), t._c(), _rinex_scale(system),
                                A.integer(flag, 32, "flag"), A.integer(count, 32, "count"), buf,
                                40), repr(t))
    return buf.value.decode("ascii")
