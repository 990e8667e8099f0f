"""Counts since an epoch, CF decoding and the xarray functions: named
epochs against integer arithmetic, standard and proleptic_gregorian against
cftime and xarray's own decoder, utc and tai against exact integer
arithmetic over tzdata's leap-seconds.list, fills, Dask laziness, exact
round trips, and the netCDF example."""

import os
import random
import runpy
import types

import numpy as np
import pytest

import sattime
import sattime.cf as cf
from leap_list_oracle import tzdata_steps

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
U93 = "seconds since 1993-01-01 00:00:00"
UNIX_AT_1993 = 725846400


def test_named_epochs_at_2017():
    t = sattime.Instant.parse("2017-01-01T00:00:00Z")
    want = {"unix": 1483228800, "ptp": 1483228837, "ntp": 3692217600, "gps": 1167264018,
            "tai58": 1861920037, "tai93": 757382410, "tt2000": 536500869184000000,
            "mjd": 57754, "cdf_epoch": 63650448000000}
    for name, count in want.items():
        e = sattime.Epoch(name)
        assert e.to_count(t) == count, name
        assert e.from_count(count) == t, name
    assert sattime.Epoch("j2000").to_count(t, np.float64) == 536500869.184
    assert sattime.Epoch("jd").to_count(t, np.float64) == 2457754.5


def test_epoch_errors_say_why():
    with pytest.raises(sattime.SattimeError, match="tropical year"):
        sattime.Epoch(units="years since 2000-01-01")
    with pytest.raises(sattime.SattimeError, match="cftime"):
        sattime.Epoch(units="days since 2000-01-01", calendar="noleap")
    with pytest.raises(sattime.SattimeError, match="no epoch is named"):
        sattime.Epoch("nope")
    with pytest.raises(sattime.SattimeError, match="1582-10-15"):
        cf.decode(1, "days since 1582-10-04")
    with pytest.raises(sattime.SattimeError, match="zone offset"):
        cf.decode(1, "seconds since 2000-01-01 00:00:00 +01", "utc")
    with pytest.raises(TypeError):
        sattime.Epoch("unix", units=U93)


def test_the_tai93_example_under_three_calendars():
    got = {c: str(cf.decode(757382400, U93, c)) for c in ("tai", "utc", "standard")}
    assert got == {"tai": "2016-12-31T23:59:24.000000000", "utc": "2016-12-31T23:59:51.000000000",
                   "standard": "2017-01-01T00:00:00.000000000"}
    assert cf.decode(757382400, U93, "tai", to="instant") == sattime.Instant.parse(
        "2017-01-01T00:00:00", sattime.TAI)
    for meta in ("leap_seconds: none", "leap_seconds: utc", "leap_seconds: unknown"):
        assert str(cf.decode(757382400, U93, "standard", meta)) == got["standard"]


def cftime_case(units, calendar, counts):
    cftime = pytest.importorskip("cftime")
    dates = cftime.num2date(counts, units, calendar, only_use_cftime_datetimes=False,
                            only_use_python_datetimes=True)
    return np.array([np.datetime64(d, "us") for d in dates])


@pytest.mark.parametrize("calendar", ["standard", "proleptic_gregorian", "gregorian"])
def test_against_cftime(calendar):
    rng = random.Random(1850)
    units = ["seconds since 1970-01-01", "seconds since 1993-01-01 00:00:00",
             "minutes since 1900-01-01 06:00", "hours since 2000-02-29T12:00:00",
             "days since 1850-01-01", "days since 1600-03-01 00:00:00", "milliseconds since 2010-01-01",
             "seconds since 1992-10-08 15:15:42.5 +05:30", "days since 2020-02-28 23:10:00"]
    for u in units:
        # Within the years datetime and the Gregorian part of standard hold.
        low = 0 if "1600" in u else -50000 if u.startswith("days") else -10**6
        counts = np.array([rng.randrange(low, 50000 if u.startswith("days") else 10**6)
                           for _ in range(200)], dtype=np.int64)
        if u.startswith("seconds since 1970") or u.startswith("milli"):
            counts *= 1000
        want = cftime_case(u, calendar, counts)
        got = cf.decode(counts, u, calendar, unit="us")
        assert (got == want).all(), u
        # Float counts: the exact double, so halves stay exact.
        halves = counts.astype(np.float64) + 0.5
        got_f = cf.decode(halves, u, calendar, unit="us")
        assert (got_f == cftime_case(u, calendar, halves)).all(), u
        assert (cf.encode(got, u, calendar) == counts).all(), u


def test_against_xarray_decode_cf():
    xr = pytest.importorskip("xarray")
    rng = np.random.default_rng(93)
    for units, calendar, span in [(U93, "standard", 2 * 10**9),
                                  ("seconds since 1970-01-01", "proleptic_gregorian", 2 * 10**9),
                                  ("hours since 1900-01-01", "standard", 10**6)]:
        counts = rng.integers(-span, span, 500)
        ds = xr.Dataset({"t": ("n", counts, {"units": units, "calendar": calendar})})
        want = xr.decode_cf(ds)["t"].values
        got = cf.decode(counts, units, calendar)
        assert (got == want).all(), units


def test_utc_and_tai_against_integer_arithmetic():
    steps = [(u, off) for u, off in tzdata_steps() if u >= 63072000]  # 1972 on

    def tai_minus_utc(unix):
        return max([off for u, off in steps if u <= unix] or [10])

    rng = random.Random(1972)
    for u, off in steps[1:]:
        # Around each inserted second: UTC fields 23:59:58, :59, :60, 00:00:00.
        base = u - 2  # Unix seconds of 23:59:58 the day before
        ref_tai58 = base + 378691200 + (off - 1)  # elapsed TAI of 23:59:58 UTC
        units = "seconds since " + sattime.unix2isodate(float(base), "G")[:19]
        instants = cf.decode(np.arange(4), units, "utc", to="instant")
        assert instants["sec"].tolist() == [ref_tai58 + k for k in range(4)]
        text = cf.decode(np.arange(4), units, "utc", to="text")
        assert [s[-7:-1] for s in text] == ["58.000", "59.000", "60.000", "00.000"]
        assert (cf.encode(instants, units, "utc") == np.arange(4)).all()
    for _ in range(300):
        unix = rng.randrange(63072000, 1700000000)
        count = unix - UNIX_AT_1993 + tai_minus_utc(unix) - 27  # TAI93 of a UTC second
        want = sattime.Instant.from_unix(float(unix))
        assert cf.decode(count, U93, "utc", to="instant") == want
        # The same count written for tai: its reference is TAI93 zero in TAI.
        assert cf.decode(count, "seconds since 1993-01-01 00:00:27", "tai", to="instant") == want


def test_fills_are_nat_or_masked():
    v = np.array([10, -999, 20], dtype=np.int32)
    got = cf.decode(v, U93, fill_value=-999)
    assert np.isnat(got[1]) and not np.isnat(got[0])
    inst = cf.decode(v, U93, "utc", fill_value=-999, to="instant")
    assert np.ma.getmaskarray(inst)["sec"].tolist() == [False, True, False]
    tt = sattime.Epoch("tt2000").from_count(np.array([np.iinfo(np.int64).min, 0]), "datetime64")
    assert np.isnat(tt[0]) and str(tt[1]) == "2000-01-01T11:58:55.816000000"
    f = cf.decode(np.array([np.nan, 1.5]), U93)
    assert np.isnat(f[0]) and str(f[1]) == "1993-01-01T00:00:01.500000000"
    attrs = {"units": U93, "calendar": "utc", "missing_value": 7}
    assert np.ma.getmaskarray(sattime.Epoch.from_cf(attrs).from_count([7, 8]))["sec"].tolist() == [
        True, False]
    back = cf.encode(got, U93)
    assert back.mask.tolist() == [False, True, False] and back.data[1] == np.iinfo(np.int64).min


def test_standard_is_julian_before_1582():
    with pytest.raises(sattime.SattimeError, match="1582-10-15"):
        cf.decode(np.array([0, -1]), "days since 1582-10-15", unit="s")
    got = cf.decode(-1, "days since 1582-10-15", "proleptic_gregorian", unit="s")
    assert str(got) == "1582-10-14T00:00:00"


def test_any_integer_or_float_dtype():
    for dtype in (np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64,
                  np.uint64, np.float32, np.float64):
        got = cf.decode(np.array([1, 2], dtype=dtype), "days since 2000-01-01")
        assert [str(x) for x in got] == ["2000-01-02T00:00:00.000000000",
                                         "2000-01-03T00:00:00.000000000"], dtype
    with pytest.raises(sattime.SattimeError):
        cf.decode(np.array([2**63], dtype=np.uint64), "ns since 2000-01-01")


def test_climate_days_need_no_leap_table_and_reach_year_1():
    got = cf.decode(np.array([0, 365]), "days since 0001-01-01", "proleptic_gregorian", unit="s")
    assert [str(x) for x in got] == ["0001-01-01T00:00:00", "0002-01-01T00:00:00"]
    assert cf.decode(0, "days since 1850-01-01", to="text") == "1850-01-01T00:00:00.000Z"


def test_xarray_decode_lazy_bounds_and_round_trip():
    xr = pytest.importorskip("xarray")
    pytest.importorskip("dask.array")
    import sattime.xarray as sx
    t = np.arange(-3, 5, dtype=np.int64)
    ds = xr.Dataset({"bnds": (("time", "nv"), np.stack([t, t + 1], axis=1)),
                     "v": ("time", np.arange(t.size))},
                    coords={"time": ("time", t, {"units": "seconds since 2016-12-31 23:59:59",
                                                 "calendar": "utc", "bounds": "bnds",
                                                 "units_metadata": "x"})})
    ds["time"].attrs.pop("units_metadata")
    lazy = sx.decode_times(ds.chunk({"time": 3}), to="instant")
    assert "dask" in type(lazy["bnds"].data).__module__
    inst = lazy["bnds"].values
    text = sattime.format_array(inst[:, 0], dtype=str)
    assert text[3] == "2016-12-31T23:59:59.000Z" and text[4] == "2016-12-31T23:59:60.000Z"
    again = sx.encode_times(lazy, "seconds since 2016-12-31 23:59:59", "utc")
    assert (again["bnds"].values == ds["bnds"].values).all()
    assert again["bnds"].attrs["calendar"] == "utc"
    exact = sx.decode_times(sx.encode_times(lazy, "ns since 2000-01-01", "tai"), to="instant")
    assert (exact["bnds"].values == inst).all()
    # datetime64 folds second 60 onto 59; units_metadata is kept.
    ds2 = xr.Dataset({"x": ("n", np.array([757382400]),
                            {"units": U93, "units_metadata": "leap_seconds: utc"})})
    d = sx.decode_times(ds2)
    assert d["x"].attrs["units_metadata"] == "leap_seconds: utc"
    assert d["x"].encoding["units"] == U93
    # A model calendar is left for cftime.
    ds3 = xr.Dataset({"y": ("n", np.array([1]), {"units": "days since 2000-01-01",
                                                  "calendar": "360_day"})})
    assert sx.decode_times(ds3)["y"].values.tolist() == [1]


def test_netcdf_example(tmp_path):
    pytest.importorskip("netCDF4")
    pytest.importorskip("dask.array")
    example = types.SimpleNamespace(**runpy.run_path(os.path.join(EXAMPLES,
                                                                  "netcdf_cf_times.py")))
    path = str(tmp_path / "cf.nc")
    example.write_demo(path)
    instants, times = example.decode(path)
    assert "dask" in type(times["tai93"].data).__module__
    utc = sattime.format_array(instants["time"].values, dtype=str)
    tai93 = sattime.format_array(instants["tai93"].values, dtype=str)
    assert utc[10] == "2016-12-31T23:59:60.000Z"
    assert (utc == tai93).all()
    assert str(times["time"].values[10]) == "2016-12-31T23:59:59.000000000"
