"""Decodes the CF time variables of a netCDF file with their leap seconds:
a TAI93 count (calendar "tai") and a UTC count (calendar "utc") across the
2016-12-31 leap second, with its bounds, lazily on Dask.

    python3 examples/netcdf_cf_times.py [FILE.nc]

With no file, writes a demonstration file first. xarray's own decoder
refuses both calendars; sattime.xarray decodes them, and writes them back.
"""

import os
import sys
import tempfile
from typing import Any

import numpy as np
import xarray as xr

import sattime
import sattime.xarray as sx

# TAI93 zero is 1993-01-01T00:00:00 UTC, which is 00:00:27 TAI.
TAI93_UNITS = "seconds since 1993-01-01 00:00:27"
UTC_UNITS = "seconds since 2016-12-31 23:59:50"


def write_demo(path: str) -> None:
    # One sample a second from 23:59:50 UTC: the 11th is the leap second.
    elapsed = np.arange(20, dtype=np.int64)
    tai93 = 757382399 + elapsed  # the same instants: 757382400 is 23:59:51 UTC
    data = xr.Dataset(
        {"tai93": ("time", tai93, {"units": TAI93_UNITS, "calendar": "tai"}),
         "time_bnds": (("time", "nv"), np.stack([elapsed, elapsed + 1], axis=1))},
        coords={"time": ("time", elapsed, {"units": UTC_UNITS, "calendar": "utc",
                                           "bounds": "time_bnds"})})
    data.to_netcdf(path)


def decode(path: str) -> Any:
    # decode_times=False: xarray would refuse the utc and tai calendars.
    raw = xr.open_dataset(path, decode_times=False, mask_and_scale=False, chunks={"time": 5})
    return sx.decode_times(raw, to="instant"), sx.decode_times(raw)


def main() -> None:
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.mkdtemp(), "cf_times.nc")
    if len(sys.argv) < 2:
        write_demo(path)
    instants, times = decode(path)
    print(times["tai93"].data)  # a lazy Dask array: nothing computed yet
    # The instants keep the leap second, which datetime64 folds onto 23:59:59.
    utc = sattime.format_array(instants["time"].values, dtype=str)
    counts = sx.encode_times(instants, "seconds since 1993-01-01", "utc")["tai93"].values
    for text, folded, count in zip(utc[8:13], times["time"].values[8:13], counts[8:13]):
        print(text, folded, count)
    for bounds in times["time_bnds"].values[9:12]:
        print(bounds)


if __name__ == "__main__":
    main()
