"""sattime.dask: the conversions over chunked Dask arrays and xarray
variables, lazily and block by block, in threads and on a LocalCluster of
worker processes, and the netCDF example; each checked against the
in-process numpy call."""

import runpy
import types
import os

import numpy as np
import pytest

da = pytest.importorskip("dask.array")
xr = pytest.importorskip("xarray")

import sattime  # noqa: E402
import sattime.dask as sd  # noqa: E402

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
RNG = np.random.default_rng(17)
UNIX = np.concatenate([RNG.uniform(-2e9, 4e9, 997), [np.nan, -32767.0, 1136073599.5]])
TAI93 = sattime.unix_to_tai93(UNIX)

ONE_ARRAY = [
    ("unix_to_tai93", UNIX, {}), ("tai93_to_unix", TAI93, {}), ("unix_to_tai58", UNIX, {}),
    ("tai58_to_unix", sattime.unix_to_tai58(UNIX), {}),
    ("leapseconds_since_1993", TAI93, {}), ("leapseconds_since_1993_unix", UNIX, {}),
    ("unix2isodate", UNIX, {}), ("unix2isodate", UNIX, {"zone": "L"}), ("ydhmsf", UNIX, {}),
    ("unix2ydhmsf", UNIX, {}), ("unix2datetime64", UNIX, {"unit": "us"}),
    ("tai93_to_datetime64", TAI93, {}), ("tai58_to_datetime64", sattime.unix_to_tai58(UNIX), {}),
    ("isodate2unix", sattime.unix2isodate(UNIX[:997]), {}),
    ("zulu2unix", sattime.ydhmsf(UNIX[:997]), {}),
]


def same(got, want):
    got, want = np.asarray(got), np.asarray(want)
    assert got.dtype == want.dtype and got.shape == want.shape
    if want.dtype.kind == "f":
        np.testing.assert_array_equal(got, want)
    else:
        assert got.tolist() == want.tolist()


@pytest.mark.parametrize("name,values,kwargs", ONE_ARRAY)
def test_dask_arrays_block_by_block(name, values, kwargs):
    lazy = getattr(sd, name)(da.from_array(values, chunks=128), **kwargs)
    assert isinstance(lazy, da.Array) and lazy.chunks == ((128,) * (values.size // 128) +
                                                          ((values.size % 128,) if values.size % 128 else ()),)
    same(lazy.compute(), getattr(sattime, name)(values, **kwargs))


@pytest.mark.parametrize("name,values,kwargs", ONE_ARRAY[:8])
def test_xarray_variables_keep_dims_and_coords(name, values, kwargs):
    for data in (values, da.from_array(values, chunks=256)):
        var = xr.DataArray(data, dims="scan", coords={"scan": np.arange(values.size)})
        got = getattr(sd, name)(var, **kwargs)
        assert isinstance(got, xr.DataArray) and got.dims == ("scan",)
        assert (got["scan"] == var["scan"]).all()
        same(got.values, getattr(sattime, name)(values, **kwargs))


def test_several_fields_and_several_arguments():
    lazy = da.from_array(UNIX, chunks=100)
    for name in ("unix2yds", "unix2ymds", "unix2ymdhms"):
        got, want = getattr(sd, name)(lazy), getattr(sattime, name)(UNIX)
        assert type(got) is type(want)
        for g, w in zip(got, want):
            same(g.compute(), w)
    y, d, s = sattime.unix2yds(UNIX[:997])
    got = sd.yds2unix(da.from_array(y, chunks=100), da.from_array(d, chunks=100),
                      da.from_array(s, chunks=100))
    same(got.compute(), sattime.yds2unix(y, d, s))
    same(sd.yds2tai93(da.from_array(y, chunks=100), d[0], 0.5).compute(),
         sattime.yds2tai93(y, d[0], 0.5))


def test_plain_arguments_go_straight_to_the_package():
    assert sd.unix2isodate(0.0) == "1970-01-01T00:00:00.000Z"
    same(sd.unix_to_tai93(UNIX), sattime.unix_to_tai93(UNIX))


def test_local_cluster_of_two_worker_processes():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        lazy = da.from_array(np.tile(TAI93, 40), chunks=4000)
        text = sd.unix2isodate(sd.tai93_to_unix(lazy))
        when = sd.tai93_to_datetime64(lazy)
        got_text, got_when = client.compute([text, when], sync=True)
        assert len(client.scheduler_info()["workers"]) == 2
        pids = client.run(os.getpid)
        assert len(set(pids.values())) == 2 and os.getpid() not in pids.values()
    same(got_text, sattime.unix2isodate(sattime.tai93_to_unix(np.tile(TAI93, 40))))
    same(got_when, sattime.tai93_to_datetime64(np.tile(TAI93, 40)))


def test_netcdf_example(tmp_path):
    pytest.importorskip("netCDF4")
    example = types.SimpleNamespace(**runpy.run_path(os.path.join(EXAMPLES, "netcdf_tai93.py")))
    path = str(tmp_path / "scan.nc")
    example.write_demo(path)
    data = example.convert(path)
    assert isinstance(data["utc_text"].data, da.Array)
    assert data["utc_text"].data.chunks[0][0] == 86400
    tai93 = xr.open_dataset(path, decode_times=False)["tai93"].values
    same(data["utc_text"].values, sattime.unix2isodate(sattime.tai93_to_unix(tai93)))
    same(data["utc"].values, sattime.tai93_to_datetime64(tai93))


TEXTS = np.array(["2016-12-31T23:59:60.5Z", "2017-001", "2005-01-01T00:00:00.25Z",
                  "1999-12-31T23:59:59.999999999Z"] * 50)
INSTANTS = sattime.parse_array(TEXTS)
INSTANT_CALLS = [
    ("parse_array", TEXTS, {}), ("parse_array", sattime.format_array(INSTANTS, "tai"),
                                 {"scale": "tai"}),
    ("format_array", INSTANTS, {}), ("format_array", INSTANTS, {"form": "B", "digits": 9}),
    ("format_array", INSTANTS, {"dtype": str}), ("to_unix_array", INSTANTS, {}),
    ("from_unix_array", sattime.to_unix_array(INSTANTS), {}),
    ("to_datetime64_array", INSTANTS, {"unit": "us"}),
    ("from_datetime64_array", sattime.to_datetime64_array(INSTANTS), {}),
]


@pytest.mark.parametrize("name,values,kwargs", INSTANT_CALLS)
def test_instant_arrays_block_by_block(name, values, kwargs):
    lazy = getattr(sd, name)(da.from_array(values, chunks=64), **kwargs)
    assert isinstance(lazy, da.Array) and lazy.chunks == ((64, 64, 64, 8),)
    want = getattr(sattime, name)(values, **kwargs)
    assert lazy.dtype.kind == want.dtype.kind
    same(lazy.compute(), want)
    if want.dtype.kind != "M":  # xarray keeps datetime64 values in ns whatever the unit
        var = xr.DataArray(values, dims="scan")
        same(getattr(sd, name)(var, **kwargs).values, want)


def test_text_dtype_reaches_the_conversion():
    lazy = da.from_array(UNIX[:10], chunks=5)
    same(sd.unix2isodate(lazy, dtype=str).compute(), sattime.unix2isodate(UNIX[:10], dtype=str))


@pytest.mark.parametrize("fmt", [sattime.CucFormat(4, 2), sattime.CdsFormat(2, 2)],
                         ids=["cuc", "cds"])
def test_ccsds_records_chunked_by_rows(fmt):
    cuc = isinstance(fmt, sattime.CucFormat)
    decode, encode = ("cuc_decode", "cuc_encode") if cuc else ("cds_decode", "cds_encode")
    records = getattr(sattime, encode)(INSTANTS, fmt)
    want = getattr(sattime, decode)(records, fmt)
    # Rows in chunks of 64; the record axis split too, which the decoder joins.
    for chunks in ((64, -1), (64, 3)):
        lazy = getattr(sd, decode)(da.from_array(records, chunks=chunks), fmt)
        assert lazy.chunks == ((64, 64, 64, 8),)
        same(lazy.compute(), want)
    flat = da.from_array(records.reshape(-1), chunks=records.shape[1] * 50)
    same(getattr(sd, decode)(flat, fmt).compute(), want)
    for to in ("to_unix", "to_tai58"):
        name = ("cuc_" if cuc else "cds_") + to
        same(getattr(sd, name)(da.from_array(records, chunks=(50, -1)), fmt).compute(),
             getattr(sattime, name)(records, fmt))
    var = xr.DataArray(records, dims=("scan", "byte"))
    for data in (var, var.chunk({"scan": 64})):
        got = getattr(sd, decode)(data, fmt)
        assert got.dims == ("scan",)
        same(got.values, want)
    lazy = getattr(sd, encode)(da.from_array(INSTANTS, chunks=64), fmt)
    assert lazy.chunks == ((64, 64, 64, 8), (records.shape[1],))
    same(lazy.compute(), records)
    got = getattr(sd, encode)(xr.DataArray(INSTANTS, dims="scan").chunk({"scan": 64}), fmt)
    assert got.dims == ("scan", "octet")
    same(got.values, records)
