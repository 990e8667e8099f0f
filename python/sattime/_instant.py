"""Exact instants: whole TAI seconds since 1958-01-01T00:00:00 TAI plus
attoseconds, read in the TAI, UTC (with second 60), GPS and TT scales.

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

import ctypes
import datetime as _dt
import fractions
from collections import namedtuple

from . import _args as A
from . import _library
from ._errors import ERANGE, SattimeError, check

TAI, UTC, GPS, TT = 0, 1, 2, 3
EFIELD = -10
EARG = -11
ATTO = 10**18

_SCALES = {"tai": TAI, "utc": UTC, "gps": GPS, "tt": TT}


class _CInstant(ctypes.Structure):
    _fields_ = [("sec", ctypes.c_int64), ("asec", ctypes.c_int64)]


class _CCivil(ctypes.Structure):
    _fields_ = [("year", ctypes.c_int32), ("month", ctypes.c_int32), ("day", ctypes.c_int32),
                ("yday", ctypes.c_int32), ("hour", ctypes.c_int32),
                ("minute", ctypes.c_int32), ("second", ctypes.c_int32),
                ("asec", ctypes.c_int64)]


def _bind():
    # The package's one handle; these names are declared nowhere else.
    lib = _library._lib
    i, d, p, v, n = ctypes.c_int, ctypes.c_double, ctypes.POINTER, ctypes.c_void_p, ctypes.c_size_t
    I64, I32 = ctypes.c_int64, ctypes.c_int32
    protos = {
        "sattime_from_civil": (i, [p(_CCivil), i, p(_CInstant)]),
        "sattime_to_civil": (i, [_CInstant, i, p(_CCivil)]),
        "sattime_parse": (i, [ctypes.c_char_p, i, p(_CInstant)]),
        "sattime_format": (i, [_CInstant, i, ctypes.c_char, i, v, n]),
        "sattime_from_unix": (i, [d, p(_CInstant)]),
        "sattime_to_unix": (d, [_CInstant]),
        "sattime_from_tai58": (i, [d, p(_CInstant)]),
        "sattime_to_tai58": (d, [_CInstant]),
        "sattime_from_tai93": (i, [d, p(_CInstant)]),
        "sattime_to_tai93": (d, [_CInstant]),
        "sattime_to_gps_week": (i, [_CInstant, p(I32), p(I32), p(I64)]),
        "sattime_from_gps_week": (i, [I32, I32, I64, p(_CInstant)]),
        "sattime_add": (i, [_CInstant, I64, I64, p(_CInstant)]),
        "sattime_diff": (i, [_CInstant, _CInstant, p(I64), p(I64)]),
        "sattime_from_unix_n": (i, [n, v, v, v]),
        "sattime_to_unix_n": (i, [n, v, v, v]),
        "sattime_parse_n": (i, [n, v, n, i, v, v]),
        "sattime_format_n": (i, [n, v, i, ctypes.c_char, i, v, n, v]),
    }
    funcs = {}
    for name, (restype, argtypes) in protos.items():
        f = getattr(lib, name)
        f.restype, f.argtypes = restype, argtypes
        funcs[name[len("sattime_"):]] = f
    return type("Instants", (), funcs)


_C = _bind()

Civil = namedtuple("Civil", "year month day yday hour minute second asec")
GpsWeek = namedtuple("GpsWeek", "week second asec")

INSTANT_DTYPE = A.np.dtype([("sec", "<i8"), ("asec", "<i8")]) if A.np is not None else None


def _scale(scale):
    if isinstance(scale, str):
        try:
            return _SCALES[scale.lower()]
        except KeyError:
            raise SattimeError(EARG, f"scale {scale!r}") from None
    return int(scale)


def _form(form):
    if isinstance(form, str) and len(form) == 1 and form.isascii():
        return form.encode("ascii")
    raise SattimeError(EARG, f"form {form!r}")


def _split_seconds(x):
    """An exact number of seconds (int, Fraction, Decimal, float, timedelta)
    as whole seconds (floor) and attoseconds rounded to nearest."""
    if isinstance(x, _dt.timedelta):
        x = fractions.Fraction(x.days * 86400 + x.seconds) + fractions.Fraction(x.microseconds,
                                                                                 10**6)
    q = fractions.Fraction(x)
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

    def __init__(self, sec, asec=0):
        sec, asec = int(sec), int(asec)
        if not 0 <= asec < ATTO:
            raise SattimeError(EARG, f"asec {asec}")
        if not -(1 << 63) <= sec < (1 << 63):
            raise SattimeError(ERANGE, f"sec {sec}")
        object.__setattr__(self, "_sec", sec)
        object.__setattr__(self, "_asec", asec)

    def __setattr__(self, name, value):
        raise AttributeError("Instant is immutable")

    @property
    def sec(self):
        return self._sec

    @property
    def asec(self):
        return self._asec

    def _c(self):
        return _CInstant(self._sec, self._asec)

    @classmethod
    def _of(cls, c):
        return cls(c.sec, c.asec)

    # ---- construction

    @classmethod
    def parse(cls, text, scale=UTC):
        """Strict ISO 8601 / CCSDS ASCII text (calendar or ordinal, extended or
        basic, 1..18 fraction digits; in UTC an optional Z or +hh[:mm] offset).

        >>> import sattime
        >>> sattime.Instant.parse("2016-12-31T18:59:60-05:00").format(digits=0)
        '2016-12-31T23:59:60Z'
        """
        out = _CInstant()
        check(_C.parse(A.text(text), _scale(scale), ctypes.byref(out)), repr(text))
        return cls._of(out)

    @classmethod
    def from_civil(cls, year, month=1, day=1, hour=0, minute=0, second=0, asec=0, scale=UTC,
                   yday=None):
        """Calendar fields in a scale; ``yday`` instead of month and day names
        the day of the year. Second 60 only in UTC, in an inserted second.

        >>> import sattime
        >>> sattime.Instant.from_civil(2016, 12, 31, 23, 59, 60)
        Instant(1861920036, 0)
        """
        c = _CCivil(A.integer(year, 32, "year"), 0 if yday is not None else
                    A.integer(month, 32, "month"), A.integer(day, 32, "day"),
                    A.integer(yday if yday is not None else 0, 32, "yday"),
                    A.integer(hour, 32, "hour"), A.integer(minute, 32, "minute"),
                    A.integer(second, 32, "second"), int(asec))
        if not 0 <= int(asec) < ATTO:
            raise SattimeError(EFIELD, f"asec {asec}")
        out = _CInstant()
        check(_C.from_civil(ctypes.byref(c), _scale(scale), ctypes.byref(out)))
        return cls._of(out)

    @classmethod
    def from_unix(cls, t):
        """Unix seconds (UTC) at the float's exact value, 1972 on.

        >>> import sattime
        >>> sattime.Instant.from_unix(1483228800.0)
        Instant(1861920037, 0)
        """
        out = _CInstant()
        check(_C.from_unix(float(t), ctypes.byref(out)), repr(t))
        return cls._of(out)

    @classmethod
    def from_tai58(cls, s):
        """Elapsed TAI seconds since 1958-01-01T00:00:00 TAI, exactly."""
        if not isinstance(s, float):
            whole, asec = _split_seconds(s)
            return cls(whole, asec)
        out = _CInstant()
        check(_C.from_tai58(s, ctypes.byref(out)), repr(s))
        return cls._of(out)

    @classmethod
    def from_tai93(cls, s):
        """TAI58 - 1104537627 (0 is 1993-01-01T00:00:00 UTC), exactly."""
        if not isinstance(s, float):
            whole, asec = _split_seconds(s)
            return cls(whole + 1104537627, asec)
        out = _CInstant()
        check(_C.from_tai93(s, ctypes.byref(out)), repr(s))
        return cls._of(out)

    @classmethod
    def from_gps_week(cls, week, second, asec=0):
        """GPS week (no roll-over), second of week 0..604799, attoseconds."""
        out = _CInstant()
        check(_C.from_gps_week(A.integer(week, 32, "week"), A.integer(second, 32, "second"),
                               int(asec), ctypes.byref(out)))
        return cls._of(out)

    @classmethod
    def from_datetime(cls, dt):
        """A datetime in UTC (naive ones are taken as UTC), to the microsecond.

        >>> import datetime, sattime
        >>> sattime.Instant.from_datetime(datetime.datetime(2017, 1, 1, 5, 30,
        ...     tzinfo=datetime.timezone(datetime.timedelta(hours=5, minutes=30))))
        Instant(1861920037, 0)
        """
        if dt.tzinfo is not None and dt.utcoffset() is not None:
            dt = (dt - dt.utcoffset()).replace(tzinfo=None)
        return cls.from_civil(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second,
                              dt.microsecond * 10**12)

    @classmethod
    def from_datetime64(cls, t):
        """A numpy datetime64 (UTC, any unit down to the nanosecond)."""
        a = from_datetime64_array(A.np.asarray(t)).reshape(-1)[0]
        return cls(int(a["sec"]), int(a["asec"]))

    # ---- readings

    def civil(self, scale=UTC):
        """Calendar fields in a scale (second 60 inside an inserted second)."""
        c = _CCivil()
        check(_C.to_civil(self._c(), _scale(scale), ctypes.byref(c)), repr(self))
        return Civil(c.year, c.month, c.day, c.yday, c.hour, c.minute, c.second, c.asec)

    def format(self, scale=UTC, form="A", digits=3):
        """Text form 'A' (YYYY-MM-DDThh:mm:ss) or 'B' (YYYY-DDDThh:mm:ss) with
        0..18 fraction digits, truncated; 'Z' in UTC only."""
        buf = ctypes.create_string_buffer(40)
        check(_C.format(self._c(), _scale(scale), _form(form), int(digits), buf, 40),
              repr(self))
        return buf.value.decode("ascii")

    def to_unix(self):
        """Unix seconds, the nearest float; an inserted second reads as the
        23:59:59 before it with its fraction. NaN before 1972."""
        return _C.to_unix(self._c())

    def to_tai58(self):
        """TAI58 seconds, the nearest float."""
        return _C.to_tai58(self._c())

    def to_tai93(self):
        """TAI93 seconds, the nearest float."""
        return _C.to_tai93(self._c())

    def gps_week(self):
        """(week, second of week, attoseconds) since 1980-01-06T00:00:00 GPS."""
        w, s, a = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int64()
        check(_C.to_gps_week(self._c(), ctypes.byref(w), ctypes.byref(s), ctypes.byref(a)))
        return GpsWeek(w.value, s.value, a.value)

    def to_datetime(self):
        """A naive datetime in UTC, truncated to the microsecond; an inserted
        second reads as 23:59:59 and its fraction, as Unix time does."""
        c = self.civil(UTC)
        second = min(c.second, 59)
        return _dt.datetime(c.year, c.month, c.day, c.hour, c.minute, second,
                            c.asec // 10**12)

    def to_datetime64(self, unit="ns"):
        """A numpy datetime64 in UTC in the unit given, truncated."""
        return to_datetime64_array(self.as_array(), unit).reshape(-1)[0]

    def as_array(self):
        """The instant as a 0-d array of INSTANT_DTYPE."""
        return A.np.array((self._sec, self._asec), dtype=INSTANT_DTYPE)

    # ---- arithmetic and value semantics

    def add(self, sec=0, asec=0):
        """The instant plus sec seconds and asec attoseconds (|asec| < 10**18)."""
        out = _CInstant()
        check(_C.add(self._c(), int(sec), int(asec), ctypes.byref(out)))
        return Instant._of(out)

    def diff(self, other):
        """self - other as (whole seconds, attoseconds 0..10**18-1)."""
        s, a = ctypes.c_int64(), ctypes.c_int64()
        check(_C.diff(self._c(), other._c(), ctypes.byref(s), ctypes.byref(a)))
        return s.value, a.value

    def __add__(self, x):
        if isinstance(x, Instant):
            return NotImplemented
        whole, asec = _split_seconds(x)
        return self.add(whole, asec)

    __radd__ = __add__

    def __sub__(self, x):
        if isinstance(x, Instant):
            s, a = self.diff(x)
            return fractions.Fraction(s) + fractions.Fraction(a, ATTO)
        whole, asec = _split_seconds(x)
        return self.add(-whole, -asec)

    def _key(self):
        return (self._sec, self._asec)

    def __eq__(self, other):
        return isinstance(other, Instant) and self._key() == other._key()

    def __lt__(self, other):
        return self._key() < other._key()

    def __le__(self, other):
        return self._key() <= other._key()

    def __gt__(self, other):
        return self._key() > other._key()

    def __ge__(self, other):
        return self._key() >= other._key()

    def __hash__(self):
        return hash(self._key())

    def __repr__(self):
        return f"Instant({self._sec}, {self._asec})"

    def __str__(self):
        try:
            return self.format(UTC, "A", 9)
        except SattimeError:
            return self.format(TAI, "A", 9) + " TAI"


# ---- arrays of INSTANT_DTYPE, through the bulk forms


def _instants(a):
    a = A.np.ascontiguousarray(a)
    if a.dtype != INSTANT_DTYPE:
        raise TypeError(f"instants must have INSTANT_DTYPE, not {a.dtype}")
    return a


def _status_check(first, status):
    """Raises for the first element that failed (or a table that did not load)."""
    if first != 0:
        bad = A.np.flatnonzero(status.reshape(-1) != 0)
        check(first, f"element {bad[0]}" if bad.size else None)


def _ascii_bytes(u):
    """A str array as bytes of the same width, code points above 127 (which
    no text can hold) as the byte 0x80; numpy's own cast is far slower."""
    width = u.dtype.itemsize // 4
    if width == 0:
        return A.np.zeros(u.shape, dtype="S1")
    points = A.np.ascontiguousarray(u).view(A.np.uint32).reshape(u.shape + (width,))
    wide = points >= 128
    if wide.any():
        points = points.copy()
        points[wide] = 128
    b = points.astype(A.np.uint8)
    return b.view(f"S{width}").reshape(u.shape)


def _ascii_str(b):
    """An ASCII bytes array as str of the same width."""
    width = b.dtype.itemsize
    points = A.np.ascontiguousarray(b).view(A.np.uint8).reshape(b.shape + (width,))
    return points.astype(A.np.uint32).view(f"U{width}").reshape(b.shape)


def parse_array(texts, scale=UTC):
    """Texts (str or bytes, any shape) to an array of INSTANT_DTYPE.

    >>> import sattime
    >>> sattime.parse_array(["2016-12-31T23:59:60Z", "2017-001"])["sec"].tolist()
    [1861920036, 1861920037]
    """
    b = A.np.asarray(texts)
    if b.dtype.kind == "U":
        b = _ascii_bytes(b)
    elif b.dtype.kind != "S":
        b = A.np.asarray(b, dtype=bytes)
    # Fixed-width records, zero-padded: each ends at its first zero byte.
    b = A.np.ascontiguousarray(b if b.dtype.itemsize > 0 else b.astype("S1"))
    width = b.dtype.itemsize
    out = A.np.zeros(b.shape, dtype=INSTANT_DTYPE)
    status = A.np.zeros(b.shape, dtype=A.np.intc)
    first = _C.parse_n(b.size, A.pointer(b), width, _scale(scale), A.pointer(out),
                       A.pointer(status))
    _status_check(first, status)
    return out


def format_array(instants, scale=UTC, form="A", digits=3):
    """An array of INSTANT_DTYPE to an array of str."""
    t = _instants(instants)
    # The text's length plus its zero: form A is 19 characters, B 17.
    width = (19 if form == "A" else 17) + (int(digits) + 1 if int(digits) > 0 else 0) + 2
    width = min(max(width, 1), 40)
    buf = A.np.zeros(t.shape, dtype=f"S{width}")
    status = A.np.zeros(t.shape, dtype=A.np.intc)
    first = _C.format_n(t.size, A.pointer(t), _scale(scale), _form(form), int(digits),
                        A.pointer(buf), width, A.pointer(status))
    _status_check(first, status)
    return _ascii_str(buf)


def from_unix_array(t):
    """Unix seconds (float array, UTC, 1972 on) to instants, exactly."""
    ts = A.np.ascontiguousarray(A.real_array(t))
    out = A.np.zeros(ts.shape, dtype=INSTANT_DTYPE)
    status = A.np.zeros(ts.shape, dtype=A.np.intc)
    _status_check(_C.from_unix_n(ts.size, A.pointer(ts), A.pointer(out), A.pointer(status)),
                  status)
    return out


def to_unix_array(instants):
    """Instants to Unix seconds (nearest floats; NaN before 1972)."""
    t = _instants(instants)
    out = A.np.empty(t.shape)
    status = A.np.zeros(t.shape, dtype=A.np.intc)
    first = _C.to_unix_n(t.size, A.pointer(t), A.pointer(out), A.pointer(status))
    if first not in (0, ERANGE):
        check(first)
    return out


def from_datetime64_array(t):
    """datetime64 values (UTC, any unit down to ns) to instants, exactly:
    the whole Unix seconds go through the bulk form, the rest is added."""
    ns = A.np.asarray(t, dtype="datetime64[ns]").astype(A.np.int64)
    whole = ns // 10**9
    out = from_unix_array(whole.astype(A.np.float64))
    out["asec"] = (ns - whole * 10**9) * 10**9
    return out


def to_datetime64_array(instants, unit="ns"):
    """Instants to datetime64 in UTC, truncated to the unit; an inserted
    second reads as 23:59:59 and its fraction."""
    t = _instants(instants)
    whole = t.copy()
    whole["asec"] = 0
    secs = to_unix_array(whole)
    if A.np.isnan(secs).any():
        raise SattimeError(ERANGE, "an instant before 1972 has no UTC reading")
    ns = secs.astype(A.np.int64) * 10**9 + t["asec"] // 10**9
    return ns.astype("datetime64[ns]").astype(f"datetime64[{unit}]")
