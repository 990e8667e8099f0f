"""A few conversions through the Python package (see README.md)."""
import numpy as np

import sattime

t = sattime.zulu2unix("2005001120000500")               # 1104580800.5
print(sattime.unix2isodate(t, zone="G"))                # 2005-01-01T12:00:00.500Z
print(sattime.unix_to_tai93(t))                         # 378734405.5
print(sattime.ccsds_to_yds(bytes.fromhex("31f002932e0001f4")))  # YDS(year=1993, day=1, secs=43200.0005)
print(sattime.unix2isodate(np.array([0.0, t])))         # arrays use the bulk functions (bytes, S30)
print(sattime.unix2isodate(np.array([0.0, t]), dtype=str))  # the same as str (U30)
try:
    sattime.unix2isodate(t, zone="X")
except sattime.SattimeError as e:                       # a ValueError; the process goes on
    print(e)
