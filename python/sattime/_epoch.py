"""Counts since an epoch: ``Epoch`` (a named epoch or CF time attributes)
and its conversions of counts, of any integer or float dtype, to instants,
datetime64 or text and back.

An epoch is elapsed (scales TAI, UTC, GPS, TT: every SI second counts, leap
seconds too) or POSIX (86400 s a day, as Unix, NTP, MJD and CF's standard
and proleptic_gregorian counts are). POSIX counts to datetime64 or text are
calendar arithmetic, with no leap table and in every year 1..9999 (climate
"days since 1850-01-01" decode); to instants they go through UTC and start
in 1972, as Unix seconds do. Integer counts are exact; float counts are
taken at their exact binary value, rounded to the attosecond. Fill values
(an epoch's ``fill``, a CF ``_FillValue`` or ``missing_value``, CDF's
TT2000 fill INT64_MIN, and NaN) come out masked for instants and text and
NaT for datetime64. datetime64 cannot show second 60: an instant inside an
inserted second reads as 23:59:59 and its fraction there.

>>> import sattime
>>> e = sattime.Epoch(units="seconds since 1993-01-01 00:00:00", calendar="utc")
>>> e.from_count(757382400, to="text")
'2016-12-31T23:59:51.000Z'
>>> sattime.Epoch("tt2000").to_count(sattime.Instant.parse("2017-01-01T00:00:00Z"))
536500869184000000
>>> str(sattime.Epoch(units="days since 1850-01-01").from_count(1, to="datetime64"))
'1850-01-02T00:00:00.000000000'
"""

from __future__ import annotations

import ctypes
import re
from typing import Any, Mapping, Optional, Tuple, Union

from . import _args as A
from . import _library
from ._errors import EARG, EBADTEXT, EFIELD, ERANGE, SattimeError
from ._instant import (INSTANT_DTYPE, TAI, UTC, Instant, _scale, format_array,
                       from_datetime64_array, instant_array, to_datetime64_array)

__all__ = ["POSIX", "Epoch", "INT64_MIN"]

POSIX = 4
INT64_MIN = -(2**63)
_C: Any = _library.family("sattime_")
CEpoch = _library.CEpoch
# The TAI58 count whose TAI calendar reading is 1970-01-01T00:00:00: a POSIX
# epoch moved by it is an elapsed TAI epoch whose instants read, on the TAI
# calendar, as the POSIX times themselves.
_CALENDAR_AT_1970 = 4383 * 86400
# 1582-10-15T00:00:00, where the standard calendar turns Gregorian, as such
# a calendar count.
_GREGORIAN_START = -141427 * 86400 + _CALENDAR_AT_1970
_SECONDS_PER_UNIT = {"W": 604800, "D": 86400, "h": 3600, "m": 60, "s": 1}
_SHIFT = re.compile(r"^\s*(\S+?)\s*(?:\s(?:since|after|from|ref)\s|@)", re.IGNORECASE)
_YEARS = re.compile(r"^(year|yr|month|common_year|leap_year|julian_year|gregorian_year|"
                    r"tropical_year|sidereal_year)s?$", re.IGNORECASE)
_NAMES = "unix, ptp, ntp, gps, gst, bdt, tai58, tai93, j2000, tt2000, mjd, jd, cdf_epoch"


def _text_or_none(value: Optional[str], name: str) -> Optional[bytes]:
    return None if value is None else A.text(value, name)


def cf_trouble(status: int, units: str, calendar: Optional[str],
               units_metadata: Optional[str]) -> str:
    """Why the library refused a CF units, calendar, units_metadata triple."""
    probe = CEpoch()
    cal = _text_or_none(calendar, "calendar")
    if status == EARG:
        if _C.epoch_cf(b"s since 2000-01-01", cal, None, ctypes.byref(probe)) == EARG:
            return (f"calendar {calendar!r}: sattime decodes standard, gregorian, "
                    "proleptic_gregorian, utc and tai; model calendars (noleap, 360_day, "
                    "julian, ...) are cftime's")
        if _C.epoch_cf(b"s since 2000-01-01", cal, _text_or_none(units_metadata, "units_metadata"),
                       ctypes.byref(probe)) == EARG:
            return (f"units_metadata {units_metadata!r} is not 'leap_seconds: none', 'utc' or "
                    "'unknown' on a Gregorian calendar")
        m = _SHIFT.match(units)
        if m and _YEARS.match(m.group(1)):
            return (f"units {units!r}: UDUNITS' year is the tropical year (365.242198781 days) "
                    "and its month a twelfth of it, not calendar years or months; CF advises "
                    "against both; use days or seconds")
        return f"units {units!r}: a utc or tai reference takes no zone offset but zero"
    if status == ERANGE:
        return (f"units {units!r}: reference outside its calendar (standard: from 1582-10-15, "
                "Julian before; utc: from 1972-01-01; tai: from 1958-01-01)")
    if status == EFIELD:
        return f"units {units!r}: a field of the reference is out of range"
    if status == EBADTEXT:
        return f"units {units!r} is not '<unit> since <reference>' with a time unit"
    return f"units {units!r}"


class Epoch:
    """A count's epoch: ``Epoch(name)`` for a named one (unix, ptp, ntp,
    gps, gst, bdt, tai58, tai93, j2000, tt2000, mjd, jd, cdf_epoch) or
    ``Epoch(units=..., calendar=..., units_metadata=...)`` for CF time
    attributes; ``Epoch.from_cf(attrs)`` reads them, with the fill value,
    from a mapping. ``fill`` is a count that means "no time" (tt2000's is
    INT64_MIN). What the library refuses raises SattimeError saying why.
    """

    __slots__ = ("_c", "name", "units", "calendar", "units_metadata", "fill", "_julian_before")

    def __init__(self, name: Optional[str] = None, *, units: Optional[str] = None,
                 calendar: Optional[str] = None, units_metadata: Optional[str] = None,
                 fill: Any = None) -> None:
        if (name is None) == (units is None):
            raise TypeError("Epoch takes a name or CF units, not both")
        c = CEpoch()
        if name is not None:
            status = _C.epoch_named(A.text(name, "name"), ctypes.byref(c))
            if status != 0:
                raise SattimeError(status, f"no epoch is named {name!r} (names: {_NAMES})")
        else:
            assert units is not None
            status = _C.epoch_cf(A.text(units, "units"), _text_or_none(calendar, "calendar"),
                                 _text_or_none(units_metadata, "units_metadata"),
                                 ctypes.byref(c))
            if status != 0:
                raise SattimeError(status, cf_trouble(status, units, calendar, units_metadata))
        self._c = c
        self.name = name
        self.units = units
        self.calendar = calendar
        self.units_metadata = units_metadata
        self.fill = INT64_MIN if fill is None and name == "tt2000" else fill
        # CF's standard calendar is Julian before 1582-10-15, which no POSIX
        # count of it may reach.
        self._julian_before = units is not None and (calendar or "standard").strip().lower() in (
            "", "standard", "gregorian")

    def _check_gregorian(self, calendar_instants: Any, mask: Any) -> None:
        if not self._julian_before:
            return
        early = calendar_instants["sec"] < _GREGORIAN_START
        if mask is not None:
            early &= ~mask
        if early.any():
            raise SattimeError(ERANGE, "a time before 1582-10-15 in the standard calendar, "
                                       "which is Julian there (proleptic_gregorian is not)")

    @classmethod
    def from_cf(cls, attrs: Mapping[str, Any], fill: Any = None) -> Epoch:
        """The epoch of a variable's CF attributes (units, calendar,
        units_metadata); fill, else _FillValue, else missing_value."""
        if fill is None:
            fill = attrs.get("_FillValue", attrs.get("missing_value"))
        calendar = attrs.get("calendar")
        metadata = attrs.get("units_metadata")
        return cls(units=str(attrs["units"]), calendar=None if calendar is None else str(calendar),
                   units_metadata=None if metadata is None else str(metadata), fill=fill)

    @property
    def scale(self) -> int:
        return int(self._c.scale)

    @property
    def posix(self) -> bool:
        """True for counts at 86400 s a day."""
        return self.scale == POSIX

    @property
    def origin(self) -> Union[Instant, Tuple[int, int]]:
        """The instant counts start from; for POSIX its Unix seconds and
        attoseconds."""
        o = self._c.origin
        return (int(o.sec), int(o.asec)) if self.posix else Instant(int(o.sec), int(o.asec))

    @property
    def unit(self) -> Tuple[int, int]:
        """One tick as (unit_num, unit_den): unit_num / unit_den seconds."""
        return int(self._c.unit_num), int(self._c.unit_den)

    def __repr__(self) -> str:
        if self.name is not None:
            return f"Epoch({self.name!r})"
        return (f"Epoch(units={self.units!r}, calendar={self.calendar!r}, "
                f"units_metadata={self.units_metadata!r})")

    def _calendar_c(self) -> Any:
        """This epoch, POSIX ones as elapsed TAI on the TAI calendar."""
        if not self.posix:
            return self._c
        o = self._c.origin
        return CEpoch(TAI, _library.CInstant(o.sec + _CALENDAR_AT_1970, o.asec),
                      self._c.unit_num, self._c.unit_den)

    def _counts(self, counts: Any) -> Tuple[Any, Any, bool]:
        """counts as contiguous int64 or float64, the mask of fills (and
        NaN), and whether they are floats."""
        mask = A.masks(counts)
        a = A.np.asarray(A.ma.getdata(counts))
        if a.dtype.kind == "u" and a.dtype.itemsize == 8 and a.size and a.max() > A.np.uint64(2**63 - 1):
            raise SattimeError(ERANGE, f"count {int(a.max())} does not fit int64")
        if a.dtype.kind in "iub":
            a = A.np.asarray(a, dtype=A.np.int64, order="C")
            is_float = False
        elif a.dtype.kind == "f":
            a = A.np.asarray(a, dtype=A.np.float64, order="C")
            is_float = True
        else:
            raise TypeError(f"counts must be integers or floats, not {a.dtype}")
        fills = A.np.zeros(a.shape, dtype=bool)
        if is_float:
            fills |= A.np.isnan(a)
        if self.fill is not None:
            fills |= a == self.fill
        if mask is not None:
            fills |= A.np.broadcast_to(mask, a.shape)
        if fills.any():
            a = a.copy()
            a[fills] = 0
        return a, (fills if fills.any() else None), is_float

    def _instants(self, counts: Any, calendar: bool) -> Tuple[Any, Any]:
        a, mask, is_float = self._counts(counts)
        out = A.np.zeros(a.shape, dtype=INSTANT_DTYPE)
        status = A.np.zeros(a.shape, dtype=A.np.intc)  # none written by a call refused as a whole
        c = self._calendar_c() if calendar else self._c
        f = _C.from_countf_n if is_float else _C.from_count_n
        first = f(a.size, ctypes.byref(c), A.pointer(a), A.pointer(out), A.pointer(status))
        if first != 0:
            A.status_check(first, status, mask,
                           lambda i: f"count {a.reshape(-1)[i]!r} (element {i})")
            out[status != 0] = (0, 0)
        return out, mask

    def from_count(self, counts: Any, to: str = "instant", *, unit: str = "ns",
                   scale: Union[int, str] = UTC, form: str = "A", digits: int = 3) -> Any:
        """Counts (a number or an array of any integer or float dtype) to
        instants (an Instant, or INSTANT_DTYPE masked where a count is a
        fill), "datetime64" (of the unit, NaT for fills) or "text" (form
        and digits as Instant.format; POSIX text is the calendar time with
        a Z, elapsed text is in `scale`)."""
        scalar = not A.is_array(counts)
        calendar = self.posix and to != "instant"
        out, mask = self._instants(counts, calendar)
        if calendar:
            self._check_gregorian(out, mask)
        if to == "instant":
            result: Any = A.masked(out, mask)
            if scalar:
                return None if mask is not None else Instant(int(out["sec"]), int(out["asec"]))
            return result
        if to == "datetime64":
            result = self._datetime64(out, mask, unit)
        elif to == "text":
            if calendar:
                text = format_array(A.masked(out, mask), TAI, form, digits, dtype=str)
                result = A.np.char.add(A.ma.getdata(text), "Z")
                result = A.masked(result, mask)
            else:
                result = format_array(A.masked(out, mask), scale, form, digits, dtype=str)
        else:
            raise ValueError(f"to must be 'instant', 'datetime64' or 'text', not {to!r}")
        if scalar:
            value = A.ma.getdata(result)[()]
            return None if mask is not None and to == "text" else value
        return result

    def _datetime64(self, out: Any, mask: Any, unit: str) -> Any:
        if not self.posix:
            t = to_datetime64_array(A.masked(out, mask), unit)
            data = A.np.array(A.ma.getdata(t))
        else:
            # Calendar instants: Unix seconds are sec less the 1970 count.
            secs = out["sec"] - _CALENDAR_AT_1970
            if mask is not None:
                secs = A.np.where(mask, 0, secs)
            if unit in A._SUBSECOND:
                per = A._SUBSECOND[unit]
                limit = (2**63 - 1) // per - 1
                if secs.size and (secs.max() > limit or secs.min() < -limit):
                    raise SattimeError(ERANGE, f"a time outside datetime64[{unit}]")
                ticks = secs * per + out["asec"] // (10**18 // per)
            else:
                ticks = A.np.floor_divide(secs, _SECONDS_PER_UNIT[unit])
            data = A.np.asarray(ticks, dtype=A.np.int64).astype(f"datetime64[{unit}]")
        if mask is not None:
            data[mask] = A.np.datetime64("NaT")
        return data

    def to_count(self, times: Any, dtype: Any = A.np.int64 if A.np is not None else None) -> Any:
        """Instants (an Instant or INSTANT_DTYPE array) or datetime64 values
        (UTC) to counts: int64, the whole ticks at or before each (floor),
        or float64, the nearest double. Masked elements and NaT give the
        epoch's fill (INT64_MIN without one) or NaN, masked."""
        scalar = isinstance(times, Instant) or (not A.is_array(times) and not isinstance(
            times, A.np.ndarray))
        t, mask, c = self._as_instants(times)
        is_float = A.np.dtype(dtype).kind == "f"
        out = A.np.empty(t.shape, dtype=A.np.float64 if is_float else A.np.int64)
        status = A.np.zeros(t.shape, dtype=A.np.intc)  # none written by a call refused as a whole
        f = _C.to_countf_n if is_float else _C.to_count_n
        first = f(t.size, ctypes.byref(c), A.pointer(t), A.pointer(out), A.pointer(status))
        A.status_check(first, status, mask)
        if mask is not None:
            out[mask] = A.np.nan if is_float else (INT64_MIN if self.fill is None else self.fill)
        if scalar:
            return out[()].item()
        return A.masked(out, mask)

    def _as_instants(self, times: Any) -> Tuple[Any, Any, Any]:
        """times as contiguous INSTANT_DTYPE, its mask, and the epoch to
        count them with (POSIX datetime64 go by the calendar, any year)."""
        if isinstance(times, Instant):
            return A.np.array([times._key()], dtype=INSTANT_DTYPE).reshape(()), None, self._c
        raw = A.np.asarray(A.ma.getdata(times))
        if raw.dtype.kind != "M":
            t, mask = instant_array(times, "times")
            return t, mask, self._c
        mask = A.masks(times)
        nat = A.np.isnat(raw)
        mask = nat if mask is None else (A.np.broadcast_to(mask, raw.shape) | nat)
        if not mask.any():
            mask = None
        if not self.posix:
            t, m2 = instant_array(from_datetime64_array(A.ma.MaskedArray(raw, mask=nat)))
            return t, mask, self._c
        unit, _ = A.np.datetime_data(raw.dtype)
        if unit in ("generic", "Y", "M"):
            raw, unit = raw.astype("datetime64[s]"), "s"
        v = raw.view(A.np.int64).reshape(-1)
        t = A.np.zeros(v.shape, dtype=INSTANT_DTYPE)
        if unit in A._SUBSECOND:
            per = A._SUBSECOND[unit]
            whole, rest = A.np.divmod(v, per)
            t["sec"] = whole + _CALENDAR_AT_1970
            t["asec"] = rest * (10**18 // per)
        else:
            t["sec"] = v * _SECONDS_PER_UNIT[unit] + _CALENDAR_AT_1970
        t = t.reshape(raw.shape)
        if mask is not None:
            t[mask] = (0, 0)
        self._check_gregorian(t, mask)
        return A.np.asarray(t, order="C"), mask, self._calendar_c()
