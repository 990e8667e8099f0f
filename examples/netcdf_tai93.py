"""Converts the chunked TAI93 time coordinate of a netCDF file to UTC text and
datetime64, block by block, without loading it whole.

    python3 examples/netcdf_tai93.py [FILE.nc]

With no file, writes a demonstration file first: a day of 10 Hz scan times
across the 2005-12-31 leap second, stored in chunks of 86400 values.
"""

import os
import sys
import tempfile
from typing import Any

import numpy as np
import xarray as xr

import sattime
import sattime.dask as sd


def write_demo(path: str) -> None:
    start = sattime.unix_to_tai93(sattime.isodate2unix("2005-12-31T12:00:00"))
    tai93 = start + np.arange(864000) / 10.0
    # A coordinate on the scan dimension (not an index, so xarray keeps it lazy).
    data = xr.Dataset({"counts": ("scan", np.arange(tai93.size, dtype=np.int32))},
                      coords={"tai93": ("scan", tai93, {"units": "TAI93 seconds"})})
    data.to_netcdf(path, encoding={"tai93": {"chunksizes": (86400,)}})


def convert(path: str) -> Any:
    # decode_times=False: the coordinate is TAI93 seconds, not CF time.
    data = xr.open_dataset(path, chunks={"scan": 86400}, decode_times=False)
    tai93 = data["tai93"]
    return data.assign_coords(utc_text=sd.unix2isodate(sd.tai93_to_unix(tai93)),
                              utc=sd.tai93_to_datetime64(tai93, "ns"))


def main() -> None:
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.mkdtemp(), "scan.nc")
    if len(sys.argv) < 2:
        write_demo(path)
    data = convert(path)
    print(data["utc_text"].data)  # a lazy Dask array: nothing computed yet
    around = data.isel(scan=slice(431995, 432015, 5)).compute()
    for text, when in zip(around["utc_text"].values, around["utc"].values):
        print(text.decode(), when)


if __name__ == "__main__":
    main()
