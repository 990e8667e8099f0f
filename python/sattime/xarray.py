"""CF time variables of an xarray Dataset, decoded and encoded by the
library, lazily on Dask.

``decode_times(ds)`` decodes every variable whose ``units`` are
"<unit> since <reference>" (coordinates, data variables and the ``bounds``
variables they name, which take their parent's units and calendar) with the
calendars of ``sattime.cf``: to datetime64 (an inserted second reads as
23:59:59 and its fraction there, as datetime64 has no second 60), or with
``to="instant"`` to arrays of INSTANT_DTYPE, which keep it (fills become
``(INT64_MIN, 0)``). Variables in model calendars (noleap, 360_day, ...)
are left as they are, for cftime. Open the file with ``decode_times=False``
(and ``mask_and_scale=False`` to keep int64 counts exact); _FillValue and
missing_value become NaT. The units, calendar and units_metadata go to the
variable's encoding, and units_metadata stays in its attributes.
``encode_times(ds, units, calendar)`` writes counts and the CF attributes
back; decode_times(encode_times(x)) == x exactly for instants (and for
datetime64) whenever the units' tick divides them.

>>> import numpy as np, xarray as xr, sattime.xarray as sx
>>> ds = xr.Dataset({"t": ("n", np.array([757382400, 757382410]),
...                        {"units": "seconds since 1993-01-01", "calendar": "utc"})})
>>> [str(v) for v in sx.decode_times(ds)["t"].values]
['2016-12-31T23:59:51.000000000', '2017-01-01T00:00:00.000000000']
>>> sx.encode_times(sx.decode_times(ds), "seconds since 1993-01-01", "utc")["t"].values.tolist()
[757382400, 757382410]
"""

from __future__ import annotations

import functools
import importlib
import re
from typing import Any, Dict, Optional

import numpy as np

from . import _args as A
from . import cf as _cf
from ._epoch import INT64_MIN, Epoch
from ._errors import SattimeError
from ._instant import INSTANT_DTYPE

_xr: Any = importlib.import_module("xarray")
_da: Optional[Any]
try:
    _da = importlib.import_module("dask.array")
except ImportError:  # numpy-backed datasets work without Dask
    _da = None

__all__ = ["decode_times", "encode_times", "UNDEFINED"]

# The instant that stands for a fill in an INSTANT_DTYPE variable.
UNDEFINED = np.array((INT64_MIN, 0), dtype=INSTANT_DTYPE)
_TIME_UNITS = re.compile(r"^\s*\S+?\s*(\s(since|after|from|ref)\s|@)", re.IGNORECASE)
_MODEL_CALENDARS = {"noleap", "365_day", "all_leap", "366_day", "360_day", "julian", "none"}
_CF_ATTRS = ("units", "calendar", "_FillValue", "missing_value")


def _is_time(attrs: Dict[str, Any]) -> bool:
    units = attrs.get("units")
    return isinstance(units, str) and _TIME_UNITS.match(units) is not None


def _decode_block(block: Any, epoch: Epoch, to: str, unit: str) -> Any:
    out = epoch.from_count(np.asarray(block), to="instant" if to == "instant" else "datetime64",
                           unit=unit)
    if to == "instant":
        mask = A.ma.getmaskarray(out) if isinstance(out, A.ma.MaskedArray) else None
        out = np.array(A.ma.getdata(out))
        if mask is not None:
            out[mask] = UNDEFINED
    return out


def _is_dask(data: Any) -> bool:
    return _da is not None and isinstance(data, _da.Array)


def _map(function: Any, data: Any, dtype: Any) -> Any:
    if _is_dask(data):
        assert _da is not None
        return _da.map_blocks(function, data, dtype=dtype)
    return function(np.asarray(data))


def decode_times(ds: Any, to: str = "datetime64", unit: str = "ns") -> Any:
    """ds with its CF time variables decoded (see the module's text)."""
    if to not in ("datetime64", "instant"):
        raise ValueError(f"to must be 'datetime64' or 'instant', not {to!r}")
    sources: Dict[Any, Dict[str, Any]] = {}
    for name, var in ds.variables.items():
        if _is_time(var.attrs):
            sources[name] = dict(var.attrs)
    for name, attrs in list(sources.items()):
        bounds = attrs.get("bounds")
        if bounds in ds.variables and bounds not in sources:
            own = dict(ds.variables[bounds].attrs)
            inherited = {k: attrs[k] for k in ("units", "calendar", "units_metadata") if k in attrs}
            sources[bounds] = {**own, **inherited}
    dtype = INSTANT_DTYPE if to == "instant" else np.dtype(f"datetime64[{unit}]")
    out = ds.copy()
    for name, attrs in sources.items():
        calendar = str(attrs.get("calendar", "standard")).strip().lower()
        if calendar in _MODEL_CALENDARS or calendar not in (
                "standard", "gregorian", "proleptic_gregorian", "utc", "tai"):
            continue  # cftime's
        var = ds.variables[name]
        fill = attrs.get("_FillValue", attrs.get("missing_value",
                         var.encoding.get("_FillValue", var.encoding.get("missing_value"))))
        epoch = Epoch.from_cf(attrs, fill=fill)
        data = _map(functools.partial(_decode_block, epoch=epoch, to=to, unit=unit), var.data,
                    dtype)
        new_attrs = {k: v for k, v in var.attrs.items() if k not in _CF_ATTRS}
        encoding = dict(var.encoding)
        encoding.update({k: attrs[k] for k in ("units", "calendar", "units_metadata")
                         if k in attrs})
        encoding.setdefault("dtype", var.dtype)
        if fill is not None:
            encoding["_FillValue"] = fill
        new = _xr.Variable(var.dims, data, attrs=new_attrs, encoding=encoding)
        if name in ds.coords:
            out = out.assign_coords({name: new})
        else:
            out[name] = new
    return out


def _encode_block(block: Any, units: str, calendar: Optional[str],
                  units_metadata: Optional[str], dtype: Any) -> Any:
    block = np.asarray(block)
    if block.dtype == INSTANT_DTYPE:
        undefined = (block["sec"] == INT64_MIN)
        block = A.ma.MaskedArray(block, mask=undefined) if undefined.any() else block
    counts = _cf.encode(block, units, calendar, units_metadata, dtype=dtype)
    if dtype is None and A.ma.getdata(counts).dtype.kind == "f":
        raise SattimeError(-3, f"times that are not whole ticks of {units!r}: "
                               "give dtype='float64' or finer units")
    return np.array(A.ma.getdata(counts))


def encode_times(ds: Any, units: str, calendar: Optional[str] = None,
                 units_metadata: Optional[str] = None, variables: Any = None,
                 dtype: Any = None) -> Any:
    """ds with its datetime64 and INSTANT_DTYPE variables (or the named
    ones) as counts in units (int64 unless dtype says, refusing times that
    are not whole ticks) with the CF attributes; fills (NaT, UNDEFINED)
    become _FillValue, INT64_MIN (NaN for floats)."""
    Epoch(units=units, calendar=calendar, units_metadata=units_metadata)  # checks them now
    names = list(variables) if variables is not None else [
        n for n, v in ds.variables.items() if v.dtype.kind == "M" or v.dtype == INSTANT_DTYPE]
    out = ds.copy()
    counts_dtype = np.dtype(np.int64 if dtype is None else dtype)
    for name in names:
        var = ds.variables[name]
        data = _map(functools.partial(_encode_block, units=units, calendar=calendar,
                                      units_metadata=units_metadata, dtype=dtype),
                    var.data, counts_dtype)
        attrs = {k: v for k, v in var.attrs.items() if k not in _CF_ATTRS + ("units_metadata",)}
        attrs["units"] = units
        if calendar is not None:
            attrs["calendar"] = calendar
        if units_metadata is not None:
            attrs["units_metadata"] = units_metadata
        attrs["_FillValue"] = counts_dtype.type(np.nan if counts_dtype.kind == "f" else INT64_MIN)
        new = _xr.Variable(var.dims, data, attrs=attrs)
        if name in ds.coords:
            out = out.assign_coords({name: new})
        else:
            out[name] = new
    return out
