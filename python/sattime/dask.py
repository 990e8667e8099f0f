"""The package's array conversions over chunked Dask arrays and xarray
variables, block by block, without loading them whole.

Each function here takes what its namesake in sattime takes, plus
dask.array arrays and xarray.DataArray variables (numpy-backed or
Dask-backed). A Dask array gives a Dask array of the same chunks, built
lazily with map_blocks; a DataArray gives a DataArray with the same
dimensions and coordinates (xarray.apply_ufunc, dask="parallelized"); any
other argument goes straight to the package. Every block goes to the
library's bulk functions in one call, so a conversion scales with the
workers of whatever scheduler computes it (threads, processes or a
dask.distributed cluster). The conversions giving several fields
(unix2yds, unix2ymds, unix2ymdhms) give a named tuple of lazy arrays, one
map_blocks per field.

>>> import numpy as np, dask.array as da, sattime.dask as sd
>>> tai = da.from_array(np.array([15638401.0, 15638402.5]), chunks=1)
>>> sd.unix2isodate(sd.tai93_to_unix(tai)).compute().tolist()
[b'1993-07-01T00:00:00.000Z', b'1993-07-01T00:00:01.500Z']
"""

from __future__ import annotations

import functools
import importlib
from typing import Any, Callable, Optional, Tuple

import numpy as np

import sattime as _s

_da: Any = importlib.import_module("dask.array")
_xr: Optional[Any]
try:
    _xr = importlib.import_module("xarray")
except ImportError:  # Dask arrays work without xarray
    _xr = None

__all__ = ["map_conversion", "unix_to_tai93", "tai93_to_unix", "unix_to_tai58", "tai58_to_unix",
           "yds2tai93", "leapseconds_since_1993", "leapseconds_since_1993_unix", "yds2unix",
           "ymds2unix", "isodate2unix", "zulu2unix", "jday", "isleap", "unix2isodate", "ydhmsf",
           "unix2ydhmsf", "unix2datetime64", "tai93_to_datetime64", "tai58_to_datetime64",
           "unix2yds", "unix2ymds", "unix2ymdhms", "date2ydmsec", "isodate2ydmsec"]


def _is_dask(value: Any) -> bool:
    return isinstance(value, _da.Array)


def _is_xarray(value: Any) -> bool:
    return _xr is not None and isinstance(value, _xr.DataArray)


def map_conversion(function: Callable[..., Any], dtype: Any, *args: Any, **kwargs: Any) -> Any:
    """Applies an elementwise sattime conversion to Dask or xarray arguments.

    dtype is the result's dtype (for the lazy graph); keyword arguments
    (zone, unit, dtype of text) go to function unchanged.
    """
    if any(_is_xarray(a) for a in args):
        assert _xr is not None
        return _xr.apply_ufunc(function, *args, kwargs=kwargs, dask="parallelized",
                               output_dtypes=[np.dtype(dtype)], keep_attrs=False)
    if any(_is_dask(a) for a in args):
        return _da.map_blocks(function, *args, dtype=np.dtype(dtype), **kwargs)
    return function(*args, **kwargs)


def _lift(function: Callable[..., Any], dtype: Any) -> Callable[..., Any]:
    @functools.wraps(function)
    def lifted(*args: Any, **kwargs: Any) -> Any:
        return map_conversion(function, kwargs.get("dtype") or dtype, *args, **kwargs)
    return lifted


def _field(function: Callable[..., Any], index: int, *args: Any, **kwargs: Any) -> Any:
    return function(*args, **kwargs)[index]


def _lift_fields(function: Callable[..., Any], result: Any,
                 dtypes: Tuple[Any, ...]) -> Callable[..., Any]:
    @functools.wraps(function)
    def lifted(*args: Any) -> Any:
        if not any(_is_dask(a) or _is_xarray(a) for a in args):
            return function(*args)
        return result(*(map_conversion(functools.partial(_field, function, i), d, *args)
                        for i, d in enumerate(dtypes)))
    return lifted


def _datetime64(function: Callable[..., Any]) -> Callable[..., Any]:
    @functools.wraps(function)
    def lifted(t: Any, unit: str = "ns") -> Any:
        return map_conversion(function, f"datetime64[{unit}]", t, unit=unit)
    return lifted


_F8, _I4, _I2 = "float64", "int32", "int16"

unix_to_tai93 = _lift(_s.unix_to_tai93, _F8)
tai93_to_unix = _lift(_s.tai93_to_unix, _F8)
unix_to_tai58 = _lift(_s.unix_to_tai58, _F8)
tai58_to_unix = _lift(_s.tai58_to_unix, _F8)
yds2tai93 = _lift(_s.yds2tai93, _F8)
leapseconds_since_1993 = _lift(_s.leapseconds_since_1993, _I4)
leapseconds_since_1993_unix = _lift(_s.leapseconds_since_1993_unix, _I4)
yds2unix = _lift(_s.yds2unix, _F8)
ymds2unix = _lift(_s.ymds2unix, _F8)
isodate2unix = _lift(_s.isodate2unix, _F8)
zulu2unix = _lift(_s.zulu2unix, _F8)
jday = _lift(_s.jday, _I4)
isleap = _lift(_s.isleap, "bool")
unix2isodate = _lift(_s.unix2isodate, f"S{_s.ISODATE_SIZE}")
ydhmsf = _lift(_s.ydhmsf, f"S{_s.YDHMSF_SIZE}")
unix2ydhmsf = _lift(_s.unix2ydhmsf, f"S{_s.YDHMSF_SIZE}")
unix2datetime64 = _datetime64(_s.unix2datetime64)
tai93_to_datetime64 = _datetime64(_s.tai93_to_datetime64)
tai58_to_datetime64 = _datetime64(_s.tai58_to_datetime64)
unix2yds = _lift_fields(_s.unix2yds, _s.YDS, (_I2, _I2, _F8))
unix2ymds = _lift_fields(_s.unix2ymds, _s.YMDS, (_I2, _I2, _I2, _F8))
unix2ymdhms = _lift_fields(_s.unix2ymdhms, _s.YMDHMS, (_I2,) * 5 + (_F8,))
date2ydmsec = _lift_fields(_s.date2ydmsec, _s.YDMsec, (_I4,) * 3)
isodate2ydmsec = _lift_fields(_s.isodate2ydmsec, _s.YDMsec, (_I4,) * 3)
