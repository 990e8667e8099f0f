"""Exact instants against astropy's Time: UTC to TAI, TT and GPS and back,
second 60 and GPS weeks over every leap second 1972-2017 (from tzdata's
leap-seconds.list) and over random instants, exactly on whole and
millisecond instants and within 1 ns (astropy's own precision) on
nanosecond ones; the value type, its arithmetic, datetime and datetime64
in and out, and the array forms against the scalar ones."""

import calendar
import datetime
import fractions
import random

import pytest

import sattime
from sattime import GPS, TAI, TT, UTC, Instant
from leap_list_oracle import tzdata_steps

np = pytest.importorskip("numpy")
astropy_time = pytest.importorskip("astropy.time")
from astropy.utils import iers  # noqa: E402

iers.conf.auto_download = False  # the bundled leap-second table; no network
Time = astropy_time.Time
# astropy's bundled leap-second file is past its expiry date, and ERFA calls
# years after the last known step "dubious"; neither changes a result here.
pytestmark = [pytest.mark.filterwarnings("ignore::astropy.utils.exceptions.AstropyWarning"),
              pytest.mark.filterwarnings("ignore::erfa.ErfaWarning")]

RNG = random.Random(15)
# GPS weeks count from 1980-01-06T00:00:00 GPS, which is 19 s before that
# reading in TAI: astropy's "gps" seconds count from the same instant.
WEEK = 604800


def leap_days():
    """The UTC dates (YYYY-MM-DD) that end with an inserted second."""
    days = []
    for start, _ in tzdata_steps():
        day = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=start - 86400)
        if day.year >= 1972:
            days.append(day.strftime("%Y-%m-%d"))
    return days


def astropy_gps(texts):
    """astropy's GPS seconds of UTC texts as exact Fractions of its two parts."""
    t = Time(texts, scale="utc", precision=9).tai
    epoch = Time("1980-01-06T00:00:19", scale="tai")
    return [(fractions.Fraction(a) - fractions.Fraction(epoch.jd1)
             + fractions.Fraction(b) - fractions.Fraction(epoch.jd2)) * 86400
            for a, b in zip(t.jd1, t.jd2)]


def our_gps(t):
    w = t.gps_week()
    return fractions.Fraction(w.week * WEEK + w.second) + fractions.Fraction(w.asec, 10**18)


def test_every_leap_second_against_astropy():
    days = leap_days()
    assert len(days) == 27
    texts = []
    for d in days:
        texts += [f"{d}T23:59:59.000", f"{d}T23:59:60.000", f"{d}T23:59:60.500",
                  f"{d}T23:59:60.999"]
    for d in days:
        after = datetime.date.fromisoformat(d) + datetime.timedelta(days=1)
        texts.append(after.isoformat() + "T00:00:00.000")
    ours = [Instant.parse(x + "Z") for x in texts]
    ref = Time(texts, scale="utc", precision=3)
    assert [t.format(TAI, "A", 3) for t in ours] == list(ref.tai.isot)
    assert [t.format(TT, "A", 3) for t in ours] == list(ref.tt.isot)
    assert [t.format(UTC, "A", 3)[:-1] for t in ours] == list(ref.utc.isot)
    # Back from TAI text, second 60 included.
    back = [Instant.parse(x, TAI).format(UTC, "A", 3) for x in ref.tai.isot]
    assert back == [x + "Z" for x in texts]
    # GPS seconds, exact to the millisecond (astropy's two doubles hold it).
    for t, g in zip(ours, astropy_gps(texts)):
        assert round(g, 3) == our_gps(t)
    for d in days:
        assert Instant.parse(f"{d}T23:59:60Z").civil().second == 60
        with pytest.raises(sattime.SattimeError) as e:
            Instant.parse(f"{d}T23:59:60", TAI)
        assert e.value.code == sattime.EFIELD


def random_utc_texts(n, digits):
    texts = []
    for _ in range(n):
        s = RNG.randrange(63072000, 1924992000)  # 1972 .. 2031
        t = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=s)
        frac = "".join(RNG.choice("0123456789") for _ in range(digits))
        texts.append(t.strftime("%Y-%m-%dT%H:%M:%S") + "." + frac)
    return texts


@pytest.mark.parametrize("digits", [3, 9])
def test_random_instants_against_astropy(digits):
    texts = random_utc_texts(400, digits)
    ours = sattime.parse_array([x + "Z" for x in texts])
    ref = Time(texts, scale="utc", precision=digits)
    for scale, ref_text in ((TAI, ref.tai.isot), (TT, ref.tt.isot)):
        got = sattime.format_array(ours, scale, "A", digits, dtype=str)
        if digits == 3:
            assert list(got) == list(ref_text)  # exact on millisecond instants
        else:
            # Within 1 ns: astropy's reading parsed back and compared exactly.
            ref_inst = sattime.parse_array(list(ref_text), scale)
            for a, b in zip(ours, ref_inst):
                d = Instant(*a.tolist()) - Instant(*b.tolist())
                assert abs(d) <= fractions.Fraction(1, 10**9)
    # And back: astropy's TAI text to UTC.
    back = sattime.format_array(sattime.parse_array(list(ref.tai.isot), TAI), UTC, "A", digits,
                                dtype=str)
    if digits == 3:
        assert list(back) == [x + "Z" for x in texts]
    gps = astropy_gps(texts)
    for a, g in zip(ours, gps):
        ours_g = our_gps(Instant(*a.tolist()))
        if digits == 3:
            assert round(g, 3) == ours_g
        else:
            assert abs(g - ours_g) <= fractions.Fraction(1, 10**9)


def test_gps_weeks():
    cases = [("1980-01-06T00:00:00Z", (0, 0)), ("1999-08-21T23:59:47Z", (1024, 0)),
             ("2019-04-06T23:59:42Z", (2048, 0)), ("2017-01-01T00:00:00Z", (1930, 18))]
    for text, (week, second) in cases:
        t = Instant.parse(text)
        assert t.gps_week() == (week, second, 0)
        assert Instant.from_gps_week(week, second) == t
    assert Instant.parse("1980-01-06", GPS).gps_week() == (0, 0, 0)


def test_value_type_and_arithmetic():
    a = Instant.parse("2016-12-31T23:59:59Z")
    b = Instant.parse("2017-01-01T00:00:00Z")
    assert b - a == 2
    assert a + 1 == Instant.parse("2016-12-31T23:59:60Z")
    assert a + fractions.Fraction(1, 4) == Instant.parse("2016-12-31T23:59:59.25Z")
    assert a + 0.1 == Instant(a.sec, 100000000000000006)  # 0.1's exact value
    assert b - datetime.timedelta(microseconds=1) == Instant.parse("2016-12-31T23:59:60.999999Z")
    assert Instant(0, 0).diff(Instant(0, 250000000000000000)) == (-1, 750000000000000000)
    assert a < b and a <= a and b > a and len({a, a + 0, b}) == 2
    assert repr(b) == "Instant(1861920037, 0)"
    assert str(b) == "2017-01-01T00:00:00.000000000Z"
    assert str(Instant(0)) == "1958-01-01T00:00:00.000000000 TAI"
    with pytest.raises(AttributeError):
        b.sec = 1
    with pytest.raises(sattime.SattimeError):
        Instant(0, 10**18)
    assert Instant.from_tai58(0.25) == Instant(0, 250000000000000000)
    assert Instant.from_tai93(0) == Instant.parse("1993-01-01")
    assert Instant.from_tai93(0.0).to_tai93() == 0.0
    assert b.to_tai58() == sattime.unix_to_tai58(1483228800.0)
    assert b.to_unix() == 1483228800.0
    assert Instant.parse("2016-12-31T23:59:60.5Z").to_unix() == 1483228799.5
    assert Instant.from_unix(1483228800.0) == b
    assert Instant.from_civil(2016, yday=366, hour=23, minute=59, second=60) == b - 1


def test_text_errors_carry_the_status():
    for text, scale, code in [("2005-13-01", UTC, sattime.EFIELD),
                              ("2005-01-01 ", UTC, sattime.EBADTEXT),
                              ("2005-01-01T00:00Z", TAI, sattime.EBADTEXT),
                              ("1971-01-01", UTC, sattime.ERANGE),
                              ("2005-01-01", "nope", sattime.EARG)]:
        with pytest.raises(sattime.SattimeError) as e:
            Instant.parse(text, scale)
        assert e.value.code == code
    with pytest.raises(sattime.SattimeError) as e:
        Instant(0).format(UTC, "C", 3)
    assert e.value.code == sattime.EARG
    assert Instant(0).format("tai", "B", 0) == "1958-001T00:00:00"


def test_datetime_in_and_out():
    aware = datetime.datetime(2005, 1, 1, 17, 30, 0, 123456,
                              tzinfo=datetime.timezone(datetime.timedelta(hours=5, minutes=30)))
    t = Instant.from_datetime(aware)
    assert t == Instant.parse("2005-01-01T12:00:00.123456Z")
    utc = datetime.timezone.utc
    assert t.to_datetime() == datetime.datetime(2005, 1, 1, 12, 0, 0, 123456, tzinfo=utc)
    assert t.to_datetime().tzinfo is utc
    assert t.to_datetime().timestamp() == calendar.timegm((2005, 1, 1, 12, 0, 0)) + 0.123456
    assert Instant.from_datetime(t.to_datetime()) == t
    leap = Instant.parse("2016-12-31T23:59:60.75Z")
    assert leap.to_datetime() == datetime.datetime(2016, 12, 31, 23, 59, 59, 750000, tzinfo=utc)


def test_datetime64_in_and_out():
    d = np.array(["2005-01-01T12:00:00.123456789", "2017-01-01T00:00:00"],
                 dtype="datetime64[ns]")
    t = sattime.from_datetime64_array(d)
    assert Instant(*t[0].tolist()) == Instant.parse("2005-01-01T12:00:00.123456789Z")
    assert (sattime.to_datetime64_array(t) == d).all()
    assert (sattime.to_datetime64_array(t, "us") == d.astype("datetime64[us]")).all()
    assert Instant.from_datetime64(d[1]) == Instant.parse("2017-01-01")
    assert Instant.parse("2016-12-31T23:59:60.5Z").to_datetime64() == \
        np.datetime64("2016-12-31T23:59:59.500000000")


def test_arrays_match_scalars():
    texts = random_utc_texts(200, 6)
    arr = sattime.parse_array(np.array(texts).reshape(10, 20))
    assert arr.shape == (10, 20) and arr.dtype == sattime.INSTANT_DTYPE
    for text, a in zip(texts, arr.reshape(-1)):
        assert Instant(*a.tolist()) == Instant.parse(text)
    assert list(sattime.format_array(arr, UTC, "B", 6, dtype=str).reshape(-1)) == \
        [Instant.parse(x).format(UTC, "B", 6) for x in texts]
    unix = sattime.to_unix_array(arr)
    assert list(unix.reshape(-1)) == [Instant.parse(x).to_unix() for x in texts]
    assert (sattime.from_unix_array(unix) == np.array(
        [Instant.from_unix(u).as_array() for u in unix.reshape(-1)]).reshape(10, 20)).all()
    assert sattime.parse_array([b"2005-001", b"2005-01-01T00"])["sec"].tolist() == \
        [Instant.parse("2005-001").sec] * 2
    with pytest.raises(sattime.SattimeError) as e:
        sattime.parse_array(["2005-001", "bad"])
    assert e.value.code == sattime.EBADTEXT and "element 1" in str(e.value)
    assert np.isnan(sattime.to_unix_array(np.zeros(2, dtype=sattime.INSTANT_DTYPE))).all()
    # A character beyond ASCII can be no part of a time.
    with pytest.raises(sattime.SattimeError) as e:
        sattime.parse_array(["2005-001", "2005-00\u0661"])
    assert e.value.code == sattime.EBADTEXT and "element 1" in str(e.value)
    assert sattime.parse_array(np.array([], dtype=str)).shape == (0,)
    # A masked element that does not read holds the CCSDS epoch under its mask.
    for _ in range(3):
        got = sattime.parse_array(np.ma.MaskedArray(["2005-001", "bad"], mask=[False, True]))
        assert got.data[1].tolist() == (0, 0)
