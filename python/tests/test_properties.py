"""Round trips of the package as properties, over times Hypothesis picks:
Unix seconds through every representation that keeps them, and the TAI
scales through their inverses."""

import math

import numpy as np
import pytest

hypothesis = pytest.importorskip("hypothesis")
from hypothesis import given, settings, strategies as st  # noqa: E402

import sattime  # noqa: E402

# 1900 to 2100, and whole milliseconds: the texts keep milliseconds.
MILLIS = st.integers(min_value=-2208988800000, max_value=4102444799999)
SECONDS = st.floats(min_value=-2208988800.0, max_value=4102444799.0, allow_nan=False)
SETTINGS = settings(max_examples=300, deadline=None, database=None)


@SETTINGS
@given(MILLIS)
def test_iso_text_round_trip(ms):
    t = ms / 1000
    text = sattime.unix2isodate(t)
    assert sattime.isodate2unix(text) == pytest.approx(t, abs=5e-7)
    assert sattime.isodate2unix(np.array([text.encode()]))[0] == sattime.isodate2unix(text)


@SETTINGS
@given(MILLIS)
def test_zulu_text_round_trip(ms):
    t = ms / 1000
    if t < sattime.yds2unix(1000, 1, 0.0):
        return
    assert sattime.zulu2unix(sattime.ydhmsf(t)) == pytest.approx(t, abs=5e-7)


@SETTINGS
@given(SECONDS)
def test_calendar_parts_round_trip(t):
    y, d, s = sattime.unix2yds(t)
    assert sattime.yds2unix(y, d, s) == pytest.approx(t, abs=1e-6)
    y, m, d, s = sattime.unix2ymds(t)
    assert sattime.ymds2unix(y, m, d, s) == pytest.approx(t, abs=1e-6)
    assert sattime.yd2md(*sattime.unix2yds(t)[:2]) == (m, d)


@SETTINGS
@given(SECONDS)
def test_tai_round_trips(t):
    assert sattime.tai93_to_unix(sattime.unix_to_tai93(t)) == pytest.approx(t, abs=1e-6)
    assert sattime.tai58_to_unix(sattime.unix_to_tai58(t)) == pytest.approx(t, abs=1e-6)
    assert sattime.unix_to_tai58(t) - sattime.unix_to_tai93(t) == pytest.approx(1104537627, abs=1e-6)


@SETTINGS
@given(st.lists(MILLIS, min_size=1, max_size=50))
def test_arrays_equal_their_scalars(values):
    t = np.array(values) / 1000
    for array, scalar in ((sattime.unix_to_tai93(t), sattime.unix_to_tai93),
                          (sattime.unix2isodate(t, dtype=str), sattime.unix2isodate),
                          (sattime.leapseconds_since_1993_unix(t),
                           sattime.leapseconds_since_1993_unix)):
        assert array.tolist() == [scalar(float(x)) for x in t]


@SETTINGS
@given(st.integers(min_value=-(1 << 62), max_value=(1 << 62)))
def test_datetime64_in_and_out(ns):
    a = np.array([ns], dtype="datetime64[ns]")
    t = sattime.unix2yds(a)
    assert not math.isnan(t.secs[0])
    back = sattime.unix2datetime64(a, "us")[0]
    assert abs(int(back.astype("datetime64[ns]").astype(np.int64)) - ns) <= \
        max(1000, abs(ns) * 2**-52 * 2)
