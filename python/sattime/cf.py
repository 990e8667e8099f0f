"""CF time coordinates: counts with ``units``, ``calendar`` and
``units_metadata`` attributes, decoded and encoded by the library.

Calendars: ``standard``/``gregorian`` (the default; references from
1582-10-15) and ``proleptic_gregorian`` count 86400 s a day, whatever CF
1.12's ``units_metadata = "leap_seconds: ..."`` says (it tells what the
numbers mean, not how to decode them); ``utc`` counts elapsed seconds with
the leap seconds (references from 1972); ``tai`` counts TAI seconds. Model
calendars (noleap, 360_day, julian, ...) raise SattimeError: cftime decodes
those. ``year`` and ``month`` units (UDUNITS' tropical year, not calendar
ones) raise too, saying so.

>>> import sattime.cf as cf
>>> u = "seconds since 1993-01-01 00:00:00"
>>> [str(cf.decode(757382400, u, c)) for c in ("tai", "utc", "standard")]
['2016-12-31T23:59:24.000000000', '2016-12-31T23:59:51.000000000', '2017-01-01T00:00:00.000000000']
>>> cf.decode(757382400, u, "utc", to="text")
'2016-12-31T23:59:51.000Z'
>>> cf.encode(cf.decode([0, 757382410], u, "utc", to="instant"), u, "utc").tolist()
[0, 757382410]
"""

from __future__ import annotations

from typing import Any, Optional

from . import _args as A
from ._epoch import Epoch
from ._instant import INSTANT_DTYPE

__all__ = ["decode", "encode", "Epoch"]


def decode(values: Any, units: str, calendar: Optional[str] = None,
           units_metadata: Optional[str] = None, *, fill_value: Any = None,
           to: str = "datetime64", unit: str = "ns") -> Any:
    """Counts to datetime64 (of the unit; NaT for fill_value and NaN; an
    inserted second reads as 23:59:59 and its fraction), or with
    to="instant" to instants (masked where filled), which keep it, or
    to="text"."""
    epoch = Epoch(units=units, calendar=calendar, units_metadata=units_metadata,
                  fill=fill_value)
    return epoch.from_count(values, to=to, unit=unit)


def encode(times: Any, units: str, calendar: Optional[str] = None,
           units_metadata: Optional[str] = None, *, dtype: Any = None,
           fill_value: Any = None) -> Any:
    """Instants or datetime64 values to counts. dtype None gives int64 when
    every time is a whole number of ticks (decode gives them back exactly),
    else float64 (the nearest doubles); masked values and NaT give
    fill_value (INT64_MIN for int64, NaN for float64)."""
    epoch = Epoch(units=units, calendar=calendar, units_metadata=units_metadata,
                  fill=fill_value)
    if dtype is not None:
        return epoch.to_count(times, dtype)
    counts = epoch.to_count(times, A.np.int64)
    if not exact(epoch, times, counts):
        return epoch.to_count(times, A.np.float64)
    return counts


def exact(epoch: Epoch, times: Any, counts: Any) -> bool:
    """Whether the int64 counts give the times back exactly."""
    raw = A.np.asarray(A.ma.getdata(times)) if not hasattr(times, "_key") else None
    if raw is not None and raw.dtype.kind == "M":
        back = epoch.from_count(counts, to="datetime64", unit=A.np.datetime_data(raw.dtype)[0])
        same = (A.np.asarray(back) == raw) | A.np.isnat(raw)
        return bool(A.np.all(same))
    back = A.np.asarray(A.ma.getdata(epoch.from_count(counts, to="instant")))
    want = A.np.asarray(A.ma.getdata(times)) if raw is not None else None
    if want is None:
        return bool(back["sec"] == times.sec and back["asec"] == times.asec)
    if want.dtype != INSTANT_DTYPE:
        return False
    mask = A.masks(times)
    same = (back["sec"] == want["sec"]) & (back["asec"] == want["asec"])
    if mask is not None:
        same |= mask
    return bool(A.np.all(same))
