"""What the package takes and gives: datetime, datetime64 of every unit and
pandas timestamps in; TypeError for whatever is not a time; 0-d in, 0-d out;
one fill rule for scalars and arrays; masks kept; text arrays as compact "S"
records; datetime64 out."""

import datetime as dt
import math
import tracemalloc

import numpy as np
import pytest

import sattime

T = 1104537600.5  # 2005-01-01T00:00:00.5Z
EXACT = np.datetime64("2005-01-01T00:00:00.5", "ns")


@pytest.mark.parametrize("unit", ["ms", "us", "ns", "s", "m", "h", "D", "W", "M", "Y"])
def test_datetime64_of_any_unit_is_read_as_time(unit):
    a = np.array([EXACT, np.datetime64("1969-12-31T23:59:59.25")]).astype(f"datetime64[{unit}]")
    want = (a.astype("datetime64[ns]") - np.datetime64(0, "ns")) / np.timedelta64(1, "s")
    assert sattime.unix2isodate(a).astype(str).tolist() == \
        sattime.unix2isodate(want).astype(str).tolist(), unit
    assert sattime.unix_to_tai93(a).tolist() == sattime.unix_to_tai93(want).tolist(), unit


def test_datetime64_ms_was_read_as_floats_before():
    a = np.array(["2005-01-01T00:00:00.500"], dtype="datetime64[ms]")
    assert sattime.unix2isodate(a).tolist() == [b"2005-01-01T00:00:00.500Z"]
    assert sattime.unix_to_tai93(a).tolist() == [sattime.unix_to_tai93(T)]
    assert sattime.unix_to_tai93(a[0]) == sattime.unix_to_tai93(T)


def test_nat_reads_as_nan():
    a = np.array(["NaT", "2005-01-01T00:00:00.5"], dtype="datetime64[us]")
    assert math.isnan(sattime.unix_to_tai93(a)[0])
    assert sattime.unix2isodate(a).tolist()[0] == b"Undefined time"


@pytest.mark.parametrize("what,value", [
    ("naive datetime, read as UTC", dt.datetime(2005, 1, 1, 0, 0, 0, 500000)),
    ("aware datetime in UTC", dt.datetime(2005, 1, 1, 0, 0, 0, 500000, tzinfo=dt.timezone.utc)),
    ("aware datetime five hours west", dt.datetime(2004, 12, 31, 19, 0, 0, 500000,
                                                   tzinfo=dt.timezone(dt.timedelta(hours=-5)))),
    ("datetime64 scalar", EXACT),
])
def test_datetimes_are_exact(what, value):
    assert sattime.unix2isodate(value) == "2005-01-01T00:00:00.500Z", what
    assert sattime.unix2yds(value) == (2005, 1, 0.5), what
    assert sattime.unix2isodate(np.array([value])).tolist() == [b"2005-01-01T00:00:00.500Z"], what


def test_pandas_timestamps():
    pd = pytest.importorskip("pandas")
    ts = pd.Timestamp("1970-01-01T00:00:00.000000001")
    assert sattime.unix2yds(ts).secs == 1e-9
    eastern = pd.Timestamp("2004-12-31T19:00:00.5", tz="US/Eastern")
    assert sattime.unix2isodate(eastern) == "2005-01-01T00:00:00.500Z"
    for series in (pd.Series(pd.to_datetime(["2005-01-01T00:00:00.5"])),
                   pd.Series([eastern]), pd.DatetimeIndex([eastern])):
        assert sattime.unix_to_tai93(series).tolist() == [sattime.unix_to_tai93(T)]


@pytest.mark.parametrize("what,value", [
    ("numeric text", "1e9"), ("bytes", b"1"), ("complex", 1 + 0j), ("timedelta64",
     np.timedelta64(1, "s")), ("timedelta", dt.timedelta(seconds=1)), ("None", None),
    ("bool", True), ("object array", np.array([1.0, "x"], dtype=object)),
    ("text array", np.array(["1"])), ("complex array", np.array([1j])),
    ("timedelta64 array", np.array([1], dtype="timedelta64[s]")),
])
def test_what_is_not_a_time_is_a_type_error_naming_the_argument(what, value):
    for call, name in ((sattime.unix_to_tai93, "t"), (sattime.tai93_to_unix, "tai93"),
                       (sattime.unix2isodate, "t"), (sattime.unix2ymds, "t"),
                       (sattime.leapseconds_since_1993, "tai93")):
        with pytest.raises(TypeError, match=rf"^{name} must be a real number"):
            call(value)
    with pytest.raises(TypeError, match="^secs "):
        sattime.yds2unix(2005, 1, value)
    with pytest.raises(TypeError, match="^year "):
        sattime.yds2unix(value if not isinstance(value, bool) else 1.5, 1, 0.0)


ZERO_D = [
    ("yds2unix", lambda a: sattime.yds2unix(np.array(2005), 1, a)),
    ("ymds2unix", lambda a: sattime.ymds2unix(2005, 1, 1, a)),
    ("unix2yds", lambda a: sattime.unix2yds(a).secs),
    ("unix2ymds", lambda a: sattime.unix2ymds(a).month),
    ("unix2ymdhms", lambda a: sattime.unix2ymdhms(a).hour),
    ("unix2isodate", sattime.unix2isodate), ("ydhmsf", sattime.ydhmsf),
    ("unix_to_tai93", sattime.unix_to_tai93), ("tai58_to_unix", sattime.tai58_to_unix),
    ("leap count", sattime.leapseconds_since_1993_unix),
    ("unix2datetime64", sattime.unix2datetime64),
    ("yd2md", lambda a: sattime.yd2md(np.array(2005), 60).day),
    ("jday", lambda a: sattime.jday(np.array(2005), 1, 1)),
    ("isleap", lambda a: sattime.isleap(np.array(2004))),
    ("jdate", lambda a: sattime.jdate(np.array(2451545)).day),
    ("isodate2unix", lambda a: sattime.isodate2unix(np.array("2005-01-01T00:00:00"))),
    ("zulu2unix", lambda a: sattime.zulu2unix(np.array("2005001"))),
    ("date2ydmsec", lambda a: sattime.date2ydmsec(np.array("2004022912000050")).msec),
    ("addmsec", lambda a: sattime.addmsec(np.array(2004), 1, 0, 1).msec),
    ("ymdhms2ydmsec", lambda a: sattime.ymdhms2ydmsec(np.array(2004), 1, 1, 0, 0, 0).day),
]


@pytest.mark.parametrize("what,call", ZERO_D)
def test_zero_d_in_gives_zero_d_out(what, call):
    got = call(np.array(T))
    assert isinstance(got, np.ndarray) and got.shape == (), what


@pytest.mark.parametrize("t", [math.nan, math.inf, -math.inf, -32767.0, 1e18])
def test_scalars_and_arrays_agree_on_fill_values(t):
    for call in (sattime.unix2isodate, sattime.ydhmsf, sattime.unix2ydhmsf):
        assert call(t) == call(np.array([t]))[0].decode()
    for call in (sattime.unix2yds, sattime.unix2ymds, sattime.unix2ymdhms):
        scalar, array = call(t), call(np.array([t]))
        assert list(scalar) == [field[0] for field in array]
    assert np.isnat(sattime.unix2datetime64(t)) and np.isnat(sattime.unix2datetime64([t])[0])


def test_bad_text_raises_in_arrays_naming_the_element():
    with pytest.raises(sattime.SattimeError, match=r"b'2005' at index \(1, 0\)"):
        sattime.zulu2unix(np.array([["2005001"], ["2005"]]))
    with pytest.raises(sattime.SattimeError, match=r"b'x' at index \(0,\)"):
        sattime.isodate2unix(["x", "2005-01-01T00:00:00"])


def test_masked_arrays_keep_their_mask():
    a = np.ma.array([T, 0.0, T], mask=[False, True, False])
    for got in (sattime.unix_to_tai93(a), sattime.unix2isodate(a), sattime.unix2yds(a).day,
                sattime.unix2datetime64(a), sattime.leapseconds_since_1993_unix(a),
                sattime.yds2unix(np.ma.array([2005, 0], mask=[0, 1]), 1, 0.0)):
        assert isinstance(got, np.ma.MaskedArray)
        assert got.mask.tolist() == [False, True, False][:got.size]
    texts = np.ma.array(["2005001", "junk"], mask=[False, True])
    got = sattime.zulu2unix(texts)
    assert got.mask.tolist() == [False, True] and got[0] == 1104537600.0


def test_text_arrays_are_fixed_width_bytes_unless_asked():
    got = sattime.unix2isodate(np.array([T, 0.0]))
    assert got.dtype == np.dtype("S30")
    assert sattime.ydhmsf(np.array([T])).dtype == np.dtype("S17")
    assert sattime.unix2isodate([T], dtype=str).tolist() == ["2005-01-01T00:00:00.500Z"]
    # An "S" array goes back in as it is.
    assert sattime.isodate2unix(got).tolist() == [T, 0.0]


def test_text_out_of_a_million_values_stays_within_twice_input_and_output():
    t = np.linspace(0.0, 2e9, 10**6)
    tracemalloc.start()
    try:
        out = sattime.unix2isodate(t)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak <= 2 * (t.nbytes + out.nbytes)
    assert out[-1] == sattime.unix2isodate(2e9).encode()


def test_datetime64_results():
    assert sattime.unix2datetime64(T) == EXACT
    assert sattime.unix2datetime64(T, "us") == EXACT.astype("datetime64[us]")
    assert sattime.unix2datetime64([-0.25], "ms")[0] == np.datetime64("1969-12-31T23:59:59.750")
    assert sattime.tai93_to_datetime64(sattime.unix_to_tai93(T)) == EXACT
    assert sattime.tai58_to_datetime64(np.array([sattime.unix_to_tai58(T)]))[0] == EXACT
    with pytest.raises(ValueError):
        sattime.unix2datetime64(T, "D")


SCALAR_ENTRY_POINTS = ["yds2unix", "ymds2unix", "unix2yds", "unix2ymds", "unix2ymdhms", "yd2md",
                       "isleap", "jday", "jdate", "ymdhms2ydmsec", "date2ydmsec",
                       "isodate2ydmsec", "addmsec", "leapseconds_since_1993",
                       "leapseconds_since_1993_unix", "yds2tai93", "unix2isodate_r", "ydhmsf_r",
                       "unix2ydhmsf_r", "zulu2unix_r", "isodate2unix_r", "ccsds_to_yds"]


def test_array_calls_never_loop_over_the_scalar_functions(monkeypatch):
    from sattime._library import C

    def refuse(*args):
        raise AssertionError("an array call reached a scalar C function")

    for name in SCALAR_ENTRY_POINTS:
        monkeypatch.setattr(C, name, refuse)
    t = np.array([T, 0.0])
    y, d = np.array([2005, 2004]), np.array([1, 60])
    sattime.yds2unix(y, d, 0.5)
    sattime.ymds2unix(y, 1, d, 0.5)
    sattime.unix2yds(t), sattime.unix2ymds(t), sattime.unix2ymdhms(t)
    sattime.yd2md(y, d), sattime.isleap(y), sattime.jday(y, 1, d), sattime.jdate(y * 1000)
    sattime.ymdhms2ydmsec(y, 1, d, 0, 0, 0), sattime.addmsec(y, d, 0, 1)
    sattime.date2ydmsec(["2004022912000050"] * 2)
    sattime.isodate2ydmsec(["2004-02-29T12:00:00"] * 2)
    sattime.leapseconds_since_1993(t), sattime.leapseconds_since_1993_unix(t)
    sattime.yds2tai93(y, d, 0.5)
    sattime.unix2isodate(t), sattime.ydhmsf(t), sattime.unix2ydhmsf(t)
    sattime.isodate2unix(["2005-01-01T00:00:00"] * 2), sattime.zulu2unix(["2005001"] * 2)
    sattime.ccsds_to_yds([bytes(8)] * 2), sattime.ccsds_to_unix([bytes(8)] * 2)
    sattime.unix_to_tai93(t), sattime.tai93_to_unix(t), sattime.unix_to_tai58(t)
    sattime.tai58_to_unix(t), sattime.unix2datetime64(t)


# The instants and CCSDS codes follow the same rules.
ONE = sattime.Instant.parse("2005-01-01T00:00:00.5Z")
CUC = sattime.CucFormat(4, 2)
CDS = sattime.CdsFormat(2, 2)


@pytest.mark.parametrize("call,message", [
    (lambda: sattime.Instant("12"), "^sec must be an integer"),
    (lambda: sattime.Instant(1.5), "^sec must be an integer"),
    (lambda: sattime.Instant(0, 0.5), "^asec must be an integer"),
    (lambda: ONE + "1", "^seconds must be a number of seconds"),
    (lambda: ONE.diff((0, 0)), "^other must be an Instant"),
    (lambda: ONE.format(digits=3.0), "^digits must be an integer"),
    (lambda: sattime.Instant.from_tai58("1"), "^s must be a number of seconds"),
    (lambda: sattime.Instant.from_unix("1"), "^t must be a real number"),
    (lambda: sattime.Instant.from_datetime64(1.0), "^t must be a numpy.datetime64"),
    (lambda: sattime.Instant.from_datetime("2005-001"), "^dt must be a datetime"),
    (lambda: sattime.parse_array(np.array([1.0])), "^texts must hold str or bytes"),
    (lambda: sattime.format_array(np.array([1.0])), "^instants must be Instants"),
    (lambda: sattime.to_unix_array(np.zeros((2, 2), dtype=np.int64)), "^instants must be"),
    (lambda: sattime.from_unix_array(np.array(["x"])), "^t must be a real number"),
    (lambda: sattime.from_datetime64_array(np.array([1.0])), "^t must hold datetime64"),
    (lambda: sattime.cuc_encode(10, CUC), "^t must be an Instant"),
    (lambda: sattime.cuc_encode((10, 0), CUC), "^t must be Instants"),
    (lambda: sattime.cuc_decode(np.zeros((2, 6)), CUC), "^code must be bytes or uint8"),
    (lambda: sattime.cuc_decode([bytes(6), 7], CUC), "^code must hold bytes"),
    (lambda: sattime.CucFormat(4, 2, 5), "^epoch must be an Instant"),
    (lambda: sattime.CucFormat(4.0, 2), "^coarse must be an integer"),
    (lambda: sattime.cds_decode(bytes(6), (2, 0, 1.5)), "^epoch_days must be an integer"),
    (lambda: sattime.pfield_read("2e"), "^data must be bytes"),
    (lambda: sattime.leap_load(3), "^path must be"),
], ids=lambda v: v if isinstance(v, str) else "")
def test_instant_and_ccsds_arguments_are_checked(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_instants_come_as_instant_values_or_instant_dtype():
    assert sattime.CucFormat(4, 2, (5, 6)) == sattime.CucFormat(4, 2, sattime.Instant(5, 6))
    assert sattime.pfield_read(b"\x2e")[1].epoch == sattime.Instant(0)
    code = sattime.cuc_encode(ONE, CUC)
    assert sattime.cuc_decode(code, CUC) == ONE
    # A list of Instants is an array of them, as a numpy record of one is one.
    block = sattime.cuc_encode([ONE, ONE + 1], CUC)
    assert block.tolist() == [list(code), list(sattime.cuc_encode(ONE + 1, CUC))]
    assert sattime.cuc_encode(ONE.as_array()[()], CUC) == code
    assert sattime.format_array([ONE]).tolist() == [ONE.format().encode()]
    # Records as "S" items, a list of bytes, and rows of any leading shape.
    for records in (np.array([code, code]), [code, code],
                    np.stack([np.frombuffer(code, np.uint8)] * 2)):
        assert sattime.cuc_decode(records, CUC).tolist() == [ONE._key()] * 2
    assert sattime.cuc_decode(np.zeros((2, 3, 6), np.uint8), CUC).shape == (2, 3)
    with pytest.raises(ValueError, match="differ in length"):
        sattime.cuc_decode([code, code[:5]], CUC)
    for empty in (sattime.parse_array([]), sattime.cuc_decode([], CUC),
                  sattime.format_array([]), sattime.cuc_encode([], CUC)):
        assert empty.shape[0] == 0


ZERO_D_INSTANTS = [
    ("parse_array", lambda: sattime.parse_array(np.array("2005-001"))),
    ("format_array", lambda: sattime.format_array(ONE.as_array())),
    ("to_unix_array", lambda: sattime.to_unix_array(ONE.as_array())),
    ("from_unix_array", lambda: sattime.from_unix_array(np.array(T))),
    ("to_datetime64_array", lambda: sattime.to_datetime64_array(ONE.as_array())),
    ("from_datetime64_array", lambda: sattime.from_datetime64_array(np.array(EXACT))),
    ("cuc_decode", lambda: sattime.cuc_decode(np.array(sattime.cuc_encode(ONE, CUC)), CUC)),
    ("cds_to_unix", lambda: sattime.cds_to_unix(np.array(sattime.cds_encode(ONE, CDS)), CDS)),
]


@pytest.mark.parametrize("what,call", ZERO_D_INSTANTS)
def test_instants_zero_d_in_gives_zero_d_out(what, call):
    got = call()
    assert isinstance(got, np.ndarray) and got.shape == (), what
    assert sattime.cuc_encode(ONE.as_array(), CUC).shape == (6,)


def record_mask(a):
    m = np.ma.getmaskarray(a)
    return (m["sec"] if m.dtype.names else m).tolist()


def test_instants_and_codes_keep_their_mask():
    t = sattime.parse_array(np.ma.array(["2005-01-01T00:00:00.5Z", "junk"], mask=[0, 1]))
    assert record_mask(t) == [False, True] and sattime.Instant(*t.data[0].tolist()) == ONE
    assert record_mask(sattime.format_array(t)) == [False, True]
    assert record_mask(sattime.to_unix_array(t)) == [False, True]
    assert record_mask(sattime.to_datetime64_array(t)) == [False, True]
    got = sattime.from_unix_array(np.ma.array([T, np.nan], mask=[0, 1]))
    assert record_mask(got) == [False, True] and got.data[0].tolist() == ONE._key()
    got = sattime.from_datetime64_array(np.ma.array(np.array([EXACT, "NaT"], "M8[ns]"),
                                                    mask=[0, 1]))
    assert record_mask(got) == [False, True] and got.data[0].tolist() == ONE._key()
    # A masked record that the library would refuse (1958 in CDS) is never read.
    good = np.frombuffer(sattime.cds_encode(ONE, CDS), np.uint8)
    rows = np.ma.array(np.stack([good, np.zeros_like(good)]), mask=False)
    rows[1, 0] = np.ma.masked
    got = sattime.cds_decode(rows, CDS)
    assert record_mask(got) == [False, True] and got.data[0].tolist() == ONE._key()
    got = sattime.cds_to_unix(rows, CDS)
    assert record_mask(got) == [False, True] and got.data[0] == T
    assert record_mask(sattime.cds_decode(np.ma.array(rows.data, mask=True), CDS)) == [True] * 2
    instants = np.ma.array(np.array([ONE._key(), (0, 0)], dtype=sattime.INSTANT_DTYPE),
                           mask=[False, True])
    got = sattime.cds_encode(instants, CDS)
    assert got.shape == (2, 8) and got.mask.tolist() == [[False] * 8, [True] * 8]
    assert bytes(got.data[0]) == bytes(good)


INSTANT_SCALAR_ENTRY_POINTS = ["parse", "format", "from_unix", "to_unix", "from_civil",
                               "to_civil"]
CCSDS_SCALAR_ENTRY_POINTS = ["cuc_decode", "cuc_encode", "cds_decode", "cds_encode",
                             "cuc_to_unix", "cuc_to_tai58", "cds_to_unix", "cds_to_tai58"]


def test_instant_and_ccsds_arrays_never_loop_over_the_scalar_functions(monkeypatch):
    from sattime import _ccsds, _instant

    texts = np.array(["2005-01-01T00:00:00.5Z", "2017-001"])
    t = sattime.parse_array(texts)
    cuc, cds = sattime.cuc_encode(t, CUC), sattime.cds_encode(t, CDS)

    def refuse(*args):
        raise AssertionError("an array call reached a scalar C function")

    for name in INSTANT_SCALAR_ENTRY_POINTS:
        monkeypatch.setattr(_instant._C, name, refuse)
    for name in CCSDS_SCALAR_ENTRY_POINTS:
        monkeypatch.setattr(_ccsds._C, name, refuse)
    sattime.parse_array(texts), sattime.format_array(t), sattime.to_unix_array(t)
    sattime.from_unix_array(np.array([T])), sattime.to_datetime64_array(t)
    sattime.from_datetime64_array(np.array([EXACT]))
    sattime.cuc_encode(t, CUC), sattime.cds_encode(t, CDS)
    for fmt, codes in ((CUC, cuc), (CDS, cds)):
        prefix = "cuc" if fmt is CUC else "cds"
        for to in ("decode", "to_unix", "to_tai58"):
            getattr(sattime, f"{prefix}_{to}")(codes, fmt)


# ---- Byte order, NaT, 0-d and years past 2262 ------------------------------------

@pytest.mark.parametrize("unit", ["s", "ms", "us", "ns", "D"])
def test_big_endian_datetime64_reads_as_native(unit):
    native = np.array(["2005-01-01T12:00", "1999-12-31T23:59:59"]).astype(f"datetime64[{unit}]")
    swapped = native.astype(native.dtype.newbyteorder(">"))
    assert sattime.unix2isodate(swapped).tolist() == sattime.unix2isodate(native).tolist()
    assert sattime.unix_to_tai93(swapped).tolist() == sattime.unix_to_tai93(native).tolist()
    assert (sattime.from_datetime64_array(swapped) == sattime.from_datetime64_array(native)).all()


LAYOUT_CALLS = [
    ("unix_to_tai93", sattime.unix_to_tai93),
    ("unix2isodate", sattime.unix2isodate),
    ("unix2yds", lambda t: np.stack(sattime.unix2yds(t))),
    ("leapseconds_since_1993_unix", sattime.leapseconds_since_1993_unix),
    ("from_unix_array", lambda t: sattime.from_unix_array(t)["sec"]),
]


@pytest.mark.parametrize("name,call", LAYOUT_CALLS)
@pytest.mark.parametrize("kind", ["float64", "datetime64[ms]", "datetime64[s]", "int64"])
def test_any_memory_layout_reads_as_its_values(name, call, kind):
    """Fortran-ordered and strided arrays give the values of their C-ordered
    copies, element by element."""
    seconds = np.arange(24).reshape(4, 6) * 40_000_000 + 800_000_000
    base = (seconds * 1000).astype(kind) if kind.endswith("[ms]") else seconds.astype(kind)
    layouts = {"Fortran order": np.asfortranarray(base[:, :4]), "strided": base[::2, ::3],
               "transposed": base.T}
    for layout, a in layouts.items():
        expected = call(np.ascontiguousarray(a))
        assert (np.asarray(call(a)) == np.asarray(expected)).all(), layout


def test_nat_and_zero_d_datetime64():
    nat = np.datetime64("NaT")
    assert sattime.unix2isodate(nat) == "Undefined time"
    assert math.isnan(sattime.unix_to_tai93(np.datetime64("NaT", "us")))
    zero_d = np.array(np.datetime64("2005-01-01T00:00:00.5", "ms"))
    out = sattime.unix2isodate(zero_d)
    assert out.shape == () and out[()] == b"2005-01-01T00:00:00.500Z"
    tai = sattime.unix_to_tai93(zero_d)
    assert np.shape(tai) == () and tai == sattime.unix_to_tai93(T)


def test_pandas_nat_is_no_time():
    pd = pytest.importorskip("pandas")
    assert sattime.unix2isodate(pd.NaT) == "Undefined time"


def test_a_datetime_subclass_that_is_no_time_is_undefined():
    class NotATime(dt.datetime):  # as pandas.NaT: unequal to itself
        def __eq__(self, other):
            return False

        def __ne__(self, other):
            return True

        __hash__ = dt.datetime.__hash__

    assert sattime.unix2isodate(NotATime(2005, 1, 1)) == "Undefined time"


@pytest.mark.parametrize("unit", ["s", "ms", "us", "D"])
def test_datetime64_after_2262_in_its_own_unit(unit):
    d = np.array(["2600-01-01", "3000-01-01T12:00:00", "9999-12-31"]).astype(f"datetime64[{unit}]")
    t = sattime.from_datetime64_array(d)
    assert [sattime.Instant(*x.tolist()).format(digits=0) for x in t] == \
        [str(v.astype("datetime64[s]")) + "Z" for v in d]
    back = sattime.to_datetime64_array(t, unit)
    assert back.dtype == d.dtype and (back == d).all()


def test_datetime64_beyond_a_unit_raises():
    t = sattime.from_datetime64_array(np.array(["3000-01-01"], dtype="datetime64[s]"))
    with pytest.raises(sattime.SattimeError) as e:
        sattime.to_datetime64_array(t, "ns")
    assert e.value.code == sattime.ERANGE
