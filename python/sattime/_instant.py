"""Exact instants: whole TAI seconds since 1958-01-01T00:00:00 TAI plus
attoseconds, read in the TAI, UTC (with second 60), GPS and TT scales and the
satellite navigation times GST, BDT, GLONASS (with second 60 at 02:59:60),
QZSST and IRNSST.

``Instant`` is an immutable value; ``INSTANT_DTYPE`` is the same pair as a
numpy structured dtype of two int64 fields ("sec", "asec") for arrays, which
the ``*_array`` functions convert through the library's bulk forms. Nothing
here goes through a float unless asked to: text, calendar fields, datetime
and datetime64 values are converted exactly (datetime64 to the nanosecond);
floats are taken at their exact binary value.

>>> import sattime
>>> t = sattime.Instant.parse("2016-12-31T23:59:60.5Z")
>>> t.format(digits=1)
'2016-12-31T23:59:60.5Z'
>>> t.format(scale=sattime.TAI, form="B", digits=3)
'2017-001T00:00:36.500'
>>> (sattime.Instant.parse("2017-01-01T00:00:00Z") - sattime.Instant.parse("2016-12-31T23:59:59Z"))
Fraction(2, 1)
"""

from __future__ import annotations

import ctypes
import datetime as _dt
import decimal
import fractions
import functools
import math
import numbers
import operator
from typing import Any, Callable, NamedTuple, Optional, Tuple, Union, overload

from . import _args as A
from . import _library
from ._errors import EARG, EFIELD, ERANGE, SattimeError, check

__all__ = ["TAI", "UTC", "GPS", "TT", "GST", "BDT", "GLONASS", "QZSST", "IRNSST", "ATTO", "Instant", "Civil", "GpsWeek",
           "INSTANT_DTYPE", "parse_array", "format_array", "from_unix_array", "to_unix_array",
           "from_datetime64_array", "to_datetime64_array"]

TAI, UTC, GPS, TT = 0, 1, 2, 3
# The satellite navigation times: Galileo and BeiDou (TAI - 19 s, TAI - 33 s),
# GLONASS (UTC + 3 h, second 60 at 02:59:60), QZSS and NavIC (as GPS).
GST, BDT, GLONASS, QZSST, IRNSST = 5, 6, 7, 8, 9
ATTO = 10**18

_SCALES = {"tai": TAI, "utc": UTC, "gps": GPS, "tt": TT, "gst": GST, "bdt": BDT,
           "glonass": GLONASS, "qzsst": QZSST, "irnsst": IRNSST}
# An exact number of seconds: what Instant arithmetic and from_tai58/93 take.
Seconds = Union[int, float, fractions.Fraction, decimal.Decimal, _dt.timedelta]


CInstant = _library.CInstant  # sattime_instant, for the modules that pass instants to C
_CCivil = _library.CCivil
_C: Any = _library.family("sattime_")


class Civil(NamedTuple):
    year: int
    month: int
    day: int
    yday: int
    hour: int
    minute: int
    second: int
    asec: int


class GpsWeek(NamedTuple):
    week: int
    second: int
    asec: int


INSTANT_DTYPE: Any = A.np.dtype([("sec", "<i8"), ("asec", "<i8")]) if A.np is not None else None


_INT32 = range(-(1 << 31), 1 << 31)
_FORMS = {"A": b"A", "B": b"B"}


def _scale(scale: Any) -> int:
    if type(scale) is int and scale in _INT32:
        return scale
    if isinstance(scale, str):
        try:
            return _SCALES[scale.lower()]
        except KeyError:
            raise SattimeError(EARG, f"scale {scale!r}") from None
    return A.integer(scale, 32, "scale")


def _form(form: Any) -> bytes:
    if type(form) is str and form in _FORMS:
        return _FORMS[form]
    if isinstance(form, str) and len(form) == 1 and form.isascii():
        return form.encode("ascii")
    raise SattimeError(EARG, f"form {form!r}")


def _split_seconds(x: Any, name: str = "seconds") -> Tuple[int, int]:
    """An exact number of seconds (int, Fraction, Decimal, float, timedelta)
    as whole seconds (floor) and attoseconds rounded to nearest."""
    if isinstance(x, _dt.timedelta):
        q = fractions.Fraction(x.days * 86400 + x.seconds) + fractions.Fraction(x.microseconds,
                                                                                 10**6)
    elif isinstance(x, (numbers.Rational, float, decimal.Decimal)) and not isinstance(x, bool):
        if isinstance(x, decimal.Decimal) and not x.is_finite() or \
                isinstance(x, float) and not math.isfinite(x):
            raise SattimeError(ERANGE, f"{name} {x!r}")
        q = fractions.Fraction(x)
    elif isinstance(x, numbers.Real) and not isinstance(x, bool):  # numpy floats of any width
        return _split_seconds(float(x), name)
    else:
        raise TypeError(f"{name} must be a number of seconds or a timedelta, "
                        f"not {type(x).__name__}")
    whole = q.numerator // q.denominator
    asec = round((q - whole) * ATTO)
    if asec == ATTO:
        whole, asec = whole + 1, 0
    return whole, asec


class Instant:
    """An exact instant: ``sec`` whole TAI seconds since 1958-01-01T00:00:00
    TAI and ``asec`` attoseconds after them (0 <= asec < 10**18).

    Instants compare and hash by value; ``t + x`` and ``t - x`` take seconds
    as int, Fraction, Decimal, float (its exact value) or timedelta, and
    ``a - b`` of two instants is the exact elapsed time as a Fraction of
    seconds (leap seconds counted).

    >>> import sattime
    >>> t = sattime.Instant.from_civil(2017, 1, 1)
    >>> t
    Instant(1861920037, 0)
    >>> t.gps_week()
    GpsWeek(week=1930, second=18, asec=0)
    >>> (t - 1).civil().second
    60
    """

    __slots__ = ("_sec", "_asec")
    _sec: int
    _asec: int

    def __init__(self, sec: int, asec: int = 0) -> None:
        sec, asec = A.integer(sec, 64, "sec"), A.integer(asec, 64, "asec")
        if not 0 <= asec < ATTO:
            raise SattimeError(EARG, f"asec {asec}")
        object.__setattr__(self, "_sec", sec)
        object.__setattr__(self, "_asec", asec)

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("Instant is immutable")

    @property
    def sec(self) -> int:
        return self._sec

    @property
    def asec(self) -> int:
        return self._asec

    def _c(self) -> CInstant:
        return CInstant(self._sec, self._asec)

    @classmethod
    def _of(cls, c: CInstant) -> Instant:
        return cls(c.sec, c.asec)

    # ---- construction

    @classmethod
    def parse(cls, text: Union[str, bytes], scale: Union[int, str] = UTC) -> Instant:
        """Strict ISO 8601 / CCSDS ASCII text (calendar or ordinal, extended or
        basic, 1..18 fraction digits; in UTC an optional Z or +hh[:mm] offset).

        >>> import sattime
        >>> sattime.Instant.parse("2016-12-31T18:59:60-05:00").format(digits=0)
        '2016-12-31T23:59:60Z'
        """
        out = CInstant()
        check(_C.parse(A.text(text), _scale(scale), ctypes.byref(out)), repr(text))
        return cls._of(out)

    @classmethod
    def from_civil(cls, year: int, month: int = 1, day: int = 1, hour: int = 0, minute: int = 0,
                   second: int = 0, asec: int = 0, scale: Union[int, str] = UTC,
                   yday: Optional[int] = None) -> Instant:
        """Calendar fields in a scale; ``yday`` instead of month and day names
        the day of the year. Second 60 only in UTC, in an inserted second.

        >>> import sattime
        >>> sattime.Instant.from_civil(2016, 12, 31, 23, 59, 60)
        Instant(1861920036, 0)
        """
        atto = A.integer(asec, 64, "asec")
        if not 0 <= atto < ATTO:
            raise SattimeError(EFIELD, f"asec {asec}")
        c = _CCivil(A.integer(year, 32, "year"), 0 if yday is not None else
                    A.integer(month, 32, "month"), A.integer(day, 32, "day"),
                    A.integer(yday if yday is not None else 0, 32, "yday"),
                    A.integer(hour, 32, "hour"), A.integer(minute, 32, "minute"),
                    A.integer(second, 32, "second"), atto)
        out = CInstant()
        check(_C.from_civil(ctypes.byref(c), _scale(scale), ctypes.byref(out)))
        return cls._of(out)

    @classmethod
    def from_unix(cls, t: Any) -> Instant:
        """Unix seconds (UTC) at the float's exact value, 1972 on; a datetime
        or datetime64 is read as the other functions read it.

        >>> import sattime
        >>> sattime.Instant.from_unix(1483228800.0)
        Instant(1861920037, 0)
        """
        out = CInstant()
        check(_C.from_unix(A.real(t, "t"), ctypes.byref(out)), repr(t))
        return cls._of(out)

    @classmethod
    def from_tai58(cls, s: Seconds) -> Instant:
        """Elapsed TAI seconds since 1958-01-01T00:00:00 TAI, exactly."""
        if not isinstance(s, float):
            whole, asec = _split_seconds(s, "s")
            return cls(whole, asec)
        out = CInstant()
        check(_C.from_tai58(s, ctypes.byref(out)), repr(s))
        return cls._of(out)

    @classmethod
    def from_tai93(cls, s: Seconds) -> Instant:
        """TAI58 - 1104537627 (0 is 1993-01-01T00:00:00 UTC), exactly."""
        if not isinstance(s, float):
            whole, asec = _split_seconds(s, "s")
            return cls(whole + 1104537627, asec)
        out = CInstant()
        check(_C.from_tai93(s, ctypes.byref(out)), repr(s))
        return cls._of(out)

    @classmethod
    def from_gps_week(cls, week: int, second: int, asec: int = 0) -> Instant:
        """GPS week (no roll-over), second of week 0..604799, attoseconds."""
        out = CInstant()
        check(_C.from_gps_week(A.integer(week, 32, "week"), A.integer(second, 32, "second"),
                               A.integer(asec, 64, "asec"), ctypes.byref(out)))
        return cls._of(out)

    @classmethod
    def from_datetime(cls, dt: _dt.datetime) -> Instant:
        """A datetime in UTC (naive ones are taken as UTC), to the microsecond.

        >>> import datetime, sattime
        >>> sattime.Instant.from_datetime(datetime.datetime(2017, 1, 1, 5, 30,
        ...     tzinfo=datetime.timezone(datetime.timedelta(hours=5, minutes=30))))
        Instant(1861920037, 0)
        """
        if not isinstance(dt, _dt.datetime):
            raise TypeError(f"dt must be a datetime, not {type(dt).__name__}")
        offset = dt.utcoffset() if dt.tzinfo is not None else None
        if offset is not None:
            dt = (dt - offset).replace(tzinfo=None)
        return cls.from_civil(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second,
                              dt.microsecond * 10**12)

    @classmethod
    def from_datetime64(cls, t: Any) -> Instant:
        """A numpy datetime64 (UTC, any unit down to the nanosecond)."""
        if A.np is None or not isinstance(t, A.np.datetime64):
            raise TypeError(f"t must be a numpy.datetime64, not {type(t).__name__}")
        a = from_datetime64_array(A.np.asarray(t))[()]
        return cls(int(a["sec"]), int(a["asec"]))

    # ---- readings

    def civil(self, scale: Union[int, str] = UTC) -> Civil:
        """Calendar fields in a scale (second 60 inside an inserted second)."""
        c = _CCivil()
        check(_C.to_civil(self._c(), _scale(scale), ctypes.byref(c)), repr(self))
        return Civil(c.year, c.month, c.day, c.yday, c.hour, c.minute, c.second, c.asec)

    def format(self, scale: Union[int, str] = UTC, form: str = "A", digits: int = 3) -> str:
        """Text form 'A' (YYYY-MM-DDThh:mm:ss) or 'B' (YYYY-DDDThh:mm:ss) with
        0..18 fraction digits, truncated; 'Z' in UTC only."""
        buf = ctypes.create_string_buffer(40)
        check(_C.format(self._c(), _scale(scale), _form(form), A.integer(digits, 32, "digits"),
                        buf, 40), repr(self))
        return buf.value.decode("ascii")

    def to_unix(self) -> float:
        """Unix seconds, the nearest float; an inserted second reads as the
        23:59:59 before it with its fraction. NaN before 1972."""
        return float(_C.to_unix(self._c()))

    def to_tai58(self) -> float:
        """TAI58 seconds, the nearest float."""
        return float(_C.to_tai58(self._c()))

    def to_tai93(self) -> float:
        """TAI93 seconds, the nearest float."""
        return float(_C.to_tai93(self._c()))

    def gps_week(self) -> GpsWeek:
        """(week, second of week, attoseconds) since 1980-01-06T00:00:00 GPS."""
        w, s, a = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int64()
        check(_C.to_gps_week(self._c(), ctypes.byref(w), ctypes.byref(s), ctypes.byref(a)))
        return GpsWeek(w.value, s.value, a.value)

    def to_datetime(self) -> _dt.datetime:
        """An aware datetime in UTC (tzinfo datetime.timezone.utc), truncated
        to the microsecond; an inserted second reads as 23:59:59 and its
        fraction, as Unix time does.

        >>> import sattime
        >>> sattime.Instant.parse("2005-01-01T12:00:00.5Z").to_datetime().isoformat()
        '2005-01-01T12:00:00.500000+00:00'
        """
        c = self.civil(UTC)
        second = min(c.second, 59)
        return _dt.datetime(c.year, c.month, c.day, c.hour, c.minute, second,
                            c.asec // 10**12, tzinfo=_dt.timezone.utc)

    def to_datetime64(self, unit: str = "ns") -> Any:
        """A numpy datetime64 in UTC in the unit given, truncated."""
        return to_datetime64_array(self.as_array(), unit)[()]

    def as_array(self) -> Any:
        """The instant as a 0-d array of INSTANT_DTYPE."""
        return A.np.array((self._sec, self._asec), dtype=INSTANT_DTYPE)

    # ---- arithmetic and value semantics

    def add(self, sec: int = 0, asec: int = 0) -> Instant:
        """The instant plus sec seconds and asec attoseconds (|asec| < 10**18)."""
        out = CInstant()
        check(_C.add(self._c(), A.integer(sec, 64, "sec"), A.integer(asec, 64, "asec"),
                     ctypes.byref(out)))
        return Instant._of(out)

    def diff(self, other: Instant) -> Tuple[int, int]:
        """self - other as (whole seconds, attoseconds 0..10**18-1)."""
        if not isinstance(other, Instant):
            raise TypeError(f"other must be an Instant, not {type(other).__name__}")
        s, a = ctypes.c_int64(), ctypes.c_int64()
        check(_C.diff(self._c(), other._c(), ctypes.byref(s), ctypes.byref(a)))
        return s.value, a.value

    def __add__(self, x: Seconds) -> Instant:
        if isinstance(x, Instant):
            return NotImplemented
        whole, asec = _split_seconds(x)
        return self.add(whole, asec)

    __radd__ = __add__

    @overload
    def __sub__(self, x: Instant) -> fractions.Fraction: ...

    @overload
    def __sub__(self, x: Seconds) -> Instant: ...

    def __sub__(self, x: Union[Instant, Seconds]) -> Union[fractions.Fraction, Instant]:
        if isinstance(x, Instant):
            s, a = self.diff(x)
            return fractions.Fraction(s) + fractions.Fraction(a, ATTO)
        whole, asec = _split_seconds(x)
        return self.add(-whole, -asec)

    def _key(self) -> Tuple[int, int]:
        return (self._sec, self._asec)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Instant) and self._key() == other._key()

    def __lt__(self, other: Instant) -> bool:
        if not isinstance(other, Instant):
            return NotImplemented
        return self._key() < other._key()

    def __le__(self, other: Instant) -> bool:
        if not isinstance(other, Instant):
            return NotImplemented
        return self._key() <= other._key()

    def __gt__(self, other: Instant) -> bool:
        if not isinstance(other, Instant):
            return NotImplemented
        return self._key() > other._key()

    def __ge__(self, other: Instant) -> bool:
        if not isinstance(other, Instant):
            return NotImplemented
        return self._key() >= other._key()

    def __hash__(self) -> int:
        return hash(self._key())

    def __repr__(self) -> str:
        return f"Instant({self._sec}, {self._asec})"

    def __str__(self) -> str:
        try:
            return self.format(UTC, "A", 9)
        except SattimeError:
            return self.format(TAI, "A", 9) + " TAI"


# ---- arrays of INSTANT_DTYPE, through the bulk forms


def one_instant(value: Any, name: str) -> Optional[Instant]:
    """value as one Instant when it is one (an Instant or an INSTANT_DTYPE
    record), None when it is an array; anything else is a TypeError."""
    if isinstance(value, Instant):
        return value
    if A.np is not None and isinstance(value, A.np.void) and value.dtype == INSTANT_DTYPE:
        return Instant(int(value["sec"]), int(value["asec"]))
    if A.is_array(value):
        return None
    raise TypeError(f"{name} must be an Instant or an array of INSTANT_DTYPE, "
                    f"not {type(value).__name__}")


def _record_mask(mask: Any) -> Any:
    """A masked structured array's mask as one boolean per record."""
    if mask.dtype.names:
        return functools.reduce(operator.or_, (mask[n] for n in mask.dtype.names))
    return mask


def instant_array(value: Any, name: str = "instants") -> Tuple[Any, A.Mask]:
    """Instants as a C-contiguous INSTANT_DTYPE array, plus its mask.

    Takes INSTANT_DTYPE arrays (masked ones too) and sequences of Instants;
    masked elements become the CCSDS epoch, which every conversion accepts
    or reports for that element alone.
    """
    if type(value) is A.np.ndarray and value.dtype is INSTANT_DTYPE and value.flags.c_contiguous:
        return value, None  # the usual argument, as it is
    mask = None
    if isinstance(value, A.ma.MaskedArray):
        mask = _record_mask(A.ma.getmaskarray(value))
        value = value.data
    a = A.np.asarray(value)
    if a.size == 0 and isinstance(value, (list, tuple)):  # numpy reads [] as float64
        a = A.np.zeros(a.shape, dtype=INSTANT_DTYPE)
    if a.dtype.kind == "O" and all(isinstance(v, Instant) for v in a.flat):
        a = A.np.array([v._key() for v in a.flat], dtype=INSTANT_DTYPE).reshape(a.shape)
    elif a.dtype != INSTANT_DTYPE:
        raise TypeError(f"{name} must be Instants or an array of INSTANT_DTYPE, not {a.dtype}")
    a = A.np.asarray(a, order="C")
    if mask is not None and mask.any():
        a = a.copy()
        a[mask] = (0, 0)
    return a, mask


def _clear_failed(status: Any, out: Any) -> None:
    """Zeroes the instants of the elements that failed, which the C side
    leaves unwritten (only masked ones remain once the status is checked)."""
    if status is not None:
        out[status != 0] = (0, 0)


def _run_with_statuses(run: Callable[[Optional[int]], Any], shape: Any, mask: A.Mask) -> Any:
    """Runs a bulk call, run(address of the statuses or None), and checks it
    as A.status_check does. The statuses are asked for only when an element
    may fail: a masked array, or a first run that reported a failure, which
    is run again with them. Gives them (zeros where none was written: a call
    refused as a whole writes none), or None when every element succeeded."""
    status = None
    first = run(None) if mask is None else 1
    if first != 0:
        status = A.np.zeros(shape, dtype=A.np.intc)
        first = run(A.pointer(status))
        A.status_check(first, status, mask)
        if first == 0:
            status = None
    return status


def _text_input(texts: Any) -> Tuple[Any, A.Mask]:
    """Texts as an ndarray (an empty sequence as bytes), and the mask."""
    b, mask = A.text_input(texts)
    if b.size == 0 and isinstance(texts, (list, tuple)):  # numpy reads [] as float64
        b = A.np.zeros(b.shape, dtype="S1")
    return b, mask


def _text_records(texts: Any) -> Tuple[Any, A.Mask]:
    """Texts as a C-contiguous "S" array of fixed-width records, and the mask."""
    b, mask = _text_input(texts)
    if b.dtype.kind in "SU":
        records = A.whole_records(b)
        if records is not None:
            return records, mask
    if b.dtype.kind == "U":
        b = A.ascii_bytes(b)
    elif b.dtype.kind != "S":
        b = A.text_block(b, "texts")[0]  # str and bytes objects, else a TypeError
    # Fixed-width records, zero-padded: each ends at its first zero byte.
    b = A.np.asarray(b if b.dtype.itemsize > 0 else b.astype("S1"), order="C")
    A.refuse_inner_zero(b)
    return b, mask


def parse_array(texts: Any, scale: Union[int, str] = UTC) -> Any:
    """Texts (str or bytes, any shape, 0-d and masked arrays included) to an
    array of INSTANT_DTYPE; the first text that does not read raises
    SattimeError naming its element.

    >>> import sattime
    >>> sattime.parse_array(["2016-12-31T23:59:60Z", "2017-001"])["sec"].tolist()
    [1861920036, 1861920037]
    """
    a, mask = _text_input(texts)
    try:
        c_scale = _scale(scale)
    except SattimeError:
        _text_records(texts)  # a text that cannot be read is reported first
        raise
    out = A.np.empty(a.shape, dtype=INSTANT_DTYPE)
    to = A.pointer(out)

    def parse(ts: Optional[int]) -> int:
        first = A.read_records(a, lambda count, text, width, start: _C.parse_n(
            count, text, width, c_scale, to + 16 * start, ts and ts + 4 * start))
        if first is None:  # no str or bytes array, or a text cut short: the slower way
            b = _text_records(a)[0]
            first = _C.parse_n(b.size, A.pointer(b), b.dtype.itemsize, c_scale, to, ts)
        return first

    status = _run_with_statuses(parse, a.shape, mask)
    _clear_failed(status, out)
    return A.masked(out, mask)


def format_width(form: str, digits: int) -> int:
    """Bytes of a formatted instant plus its zero: form A is 19 characters,
    B 17, then the point and digits, and a "Z"."""
    return min((19 if form == "A" else 17) + (digits + 1 if digits > 0 else 0) + 2, 40)


def format_array(instants: Any, scale: Union[int, str] = UTC, form: str = "A",
                 digits: int = 3, dtype: Any = None) -> Any:
    """An array of INSTANT_DTYPE (or a sequence of Instants) to text, as a
    fixed-width bytes array of its shape, or of the given dtype (str for a
    unicode array); the texts are those of Instant.format.

    >>> import sattime
    >>> t = sattime.parse_array(["2016-12-31T23:59:60.5Z"])
    >>> sattime.format_array(t, sattime.TAI, "B", 1).tolist()
    [b'2017-001T00:00:36.5']
    """
    t, mask = instant_array(instants)
    digits = A.integer(digits, 32, "digits")
    width = format_width(form, digits)
    buf = A.np.empty(t.shape, dtype=A.records_type(width))  # every byte written
    n, tt, c_scale, c_form, to = t.size, A.source(t), _scale(scale), _form(form), A.pointer(buf)
    _run_with_statuses(lambda ts: _C.format_n(n, tt, c_scale, c_form, digits, to, width, ts),
                       t.shape, mask)
    return A.masked(A.as_text_dtype(buf, dtype), mask)


def from_unix_array(t: Any) -> Any:
    """Unix seconds (a float array or any time array, UTC, 1972 on) to
    instants, exactly."""
    ts, mask = A.time_array(t, "t")
    out = A.np.empty(ts.shape, dtype=INSTANT_DTYPE)
    n, tt, to = ts.size, A.source(ts), A.pointer(out)
    status = _run_with_statuses(lambda st: _C.from_unix_n(n, tt, to, st), ts.shape, mask)
    _clear_failed(status, out)
    return A.masked(out, mask)


def to_unix_array(instants: Any) -> Any:
    """Instants to Unix seconds (nearest floats; NaN before 1972)."""
    t, mask = instant_array(instants)
    out = A.np.empty(t.shape)
    first = _C.to_unix_n(t.size, A.source(t), A.pointer(out), None)  # NaN tells the failures
    if first not in (0, ERANGE):
        check(first)
    return A.masked(out, mask)


# Seconds per count of the datetime64 units of a second and longer.
_UNIT_SECONDS = {"s": 1, "m": 60, "h": 3600, "D": 86400, "W": 604800}
# Whole seconds a double holds exactly: the bulk form takes them as doubles.
_EXACT_WHOLE = 1 << 53


def _whole_and_atto(raw: Any) -> Tuple[Any, Any, Any]:
    """Flat int64 whole seconds (floor), attoseconds and NaT flags of a
    native datetime64 array, in its own unit (no pass through nanoseconds,
    whose counts end in 2262). Counts whose seconds leave int64 raise."""
    unit, _ = A.np.datetime_data(raw.dtype)
    if unit in ("Y", "M", "generic"):  # calendar units: as days
        raw = raw.astype("datetime64[D]")
        unit = "D"
    flat = raw.reshape(-1)
    nat = A.np.isnat(flat)
    counts = A.np.where(nat, 0, flat.view(A.np.int64))
    if unit in A._SUBSECOND:
        per = A._SUBSECOND[unit]
        whole, rest = A.np.divmod(counts, per)
        return whole, rest * (10**18 // per), nat
    per = _UNIT_SECONDS[unit]
    if counts.size and int(abs(counts).max()) > (2**62) // per:
        raise SattimeError(ERANGE, f"datetime64[{unit}] beyond 2^62 seconds")
    return counts * per, A.np.zeros(counts.shape, dtype=A.np.int64), nat


def from_datetime64_array(t: Any) -> Any:
    """datetime64 values (UTC, any unit, either byte order) to instants,
    exactly: the whole Unix seconds go through the bulk form, the rest is
    added."""
    mask = A.masks(t)
    raw = A.np.asarray(A.ma.getdata(t))
    if raw.dtype.kind != "M":
        raise TypeError(f"t must hold datetime64 values, not {raw.dtype}")
    whole, atto, nat = _whole_and_atto(A.native_order(raw))
    if whole.size and int(abs(whole).max()) >= _EXACT_WHOLE:
        raise SattimeError(ERANGE, "datetime64 beyond 2^53 seconds")
    secs = whole.astype(A.np.float64)
    secs[nat] = A.np.nan
    out = A.ma.getdata(from_unix_array(A.masked(secs.reshape(raw.shape), mask)))
    out["asec"] = atto.reshape(raw.shape)
    return A.masked(out, mask)


def to_datetime64_array(instants: Any, unit: str = "ns") -> Any:
    """Instants to datetime64 in UTC, truncated to the unit (counted in it:
    years past 2262 in "s" or "us" are fine); an inserted second reads as
    23:59:59 and its fraction. An instant the unit cannot count raises."""
    t, mask = instant_array(instants)
    whole = t.copy()
    whole["asec"] = 0
    secs = A.ma.getdata(to_unix_array(whole))
    undefined = A.np.isnan(secs)
    if mask is not None:
        undefined &= ~mask
        secs = A.np.where(mask, 0.0, secs)
    if undefined.any():
        raise SattimeError(ERANGE, "an instant before 1972 has no UTC reading")
    if secs.size and float(A.np.abs(secs).max()) >= _EXACT_WHOLE:
        raise SattimeError(ERANGE, "an instant beyond 2^53 Unix seconds")
    seconds = A.np.asarray(secs.astype(A.np.int64))
    base = unit if unit in A._SUBSECOND or unit in _UNIT_SECONDS else "s"
    if base in A._SUBSECOND:
        per = A._SUBSECOND[base]
        if seconds.size and int(abs(seconds).max()) > (2**63 - 1) // per - 1:
            raise SattimeError(ERANGE, f"an instant datetime64[{unit}] cannot count")
        counts = seconds * per + t["asec"] // (10**18 // per)
    else:
        counts = seconds // _UNIT_SECONDS[base]  # floor: truncated toward the earlier
    out = A.np.asarray(counts).astype(f"datetime64[{base}]")
    return A.masked(out if base == unit else out.astype(f"datetime64[{unit}]"), mask)
