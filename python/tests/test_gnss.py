"""Satellite navigation time: GST, BDT, QZSST and IRNSST against astropy's TAI
less the systems' fixed offsets, GLONASS text at every leap second of
tzdata's list, the worked values of 2017-01-01, weeks and broadcast-week
resolution on arrays (both sides of each half cycle), and RINEX epoch
records from lines and from a file."""

import datetime
import random

import pytest

import sattime
from sattime import BDT, GLONASS, GPS, GST, IRNSST, QZSST, UTC, Instant
from leap_list_oracle import tzdata_steps

np = pytest.importorskip("numpy")
astropy_time = pytest.importorskip("astropy.time")
from astropy.utils import iers  # noqa: E402

iers.conf.auto_download = False
Time = astropy_time.Time
TimeDelta = astropy_time.TimeDelta
pytestmark = [pytest.mark.filterwarnings("ignore::astropy.utils.exceptions.AstropyWarning"),
              pytest.mark.filterwarnings("ignore::erfa.ErfaWarning")]

RNG = random.Random(24)
A = Instant.parse("2017-01-01T00:00:00Z")


def test_worked_values():
    assert sattime.gnss_week(A, GPS) == (1930, 18, 0)
    assert sattime.gnss_week(A, "gst") == (906, 18, 0)
    assert sattime.gnss_week(A, BDT) == (574, 4, 0)
    assert sattime.gnss_week(A, QZSST) == (1930, 18, 0)
    assert sattime.gnss_week(A, IRNSST) == (906, 18, 0)
    assert A.gps_week() == tuple(sattime.gnss_week(A, GPS))
    assert sattime.from_gnss_week(574, 4, scale=BDT) == A
    assert A.format(GLONASS, digits=0) == "2017-01-01T03:00:00"
    assert sattime.glonass_day(A) == (6, 367, 10801, 0)
    assert sattime.from_glonass_day(6, 367, 10800) == A - 1
    assert (A - 1).format("glonass", digits=0) == "2017-01-01T02:59:60"
    assert sattime.resolve_week(190, 10, Instant.parse("2022-11-27", GPS)) == 2238
    assert sattime.resolve_week(882, 13, Instant.parse("2022-11-27", BDT), BDT) == 882
    with pytest.raises(sattime.SattimeError) as e:
        Instant.parse("2017-01-01T02:59:60Z", GLONASS)
    assert e.value.code == sattime.EBADTEXT
    with pytest.raises(sattime.SattimeError) as e:
        Instant.parse("1972-01-01T02:59:59", GLONASS)
    assert e.value.code == sattime.ERANGE


def test_fixed_offsets_against_astropy():
    texts = []
    for _ in range(300):
        s = RNG.randrange(63072000, 1924992000)  # 1972 .. 2031
        t = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=s)
        texts.append(t.strftime("%Y-%m-%dT%H:%M:%S") + f".{RNG.randrange(1000):03d}")
    ours = sattime.parse_array([x + "Z" for x in texts])
    tai = Time(texts, scale="utc", precision=3).tai
    for scale, offset in ((GST, 19), (BDT, 33), (QZSST, 19), (IRNSST, 19)):
        ref = (tai - TimeDelta(offset, format="sec")).isot
        assert list(sattime.format_array(ours, scale, "A", 3, dtype=str)) == list(ref)
        back = sattime.parse_array(list(ref), scale)
        assert back.tolist() == ours.tolist()


def test_glonass_at_every_leap_second():
    inserted = [start - 1 for start, _ in tzdata_steps()[1:]]
    utc = [datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=s) for s in inserted]
    utc_texts = [d.strftime("%Y-%m-%dT23:59:60.5Z") for d in utc]
    glonass_texts = [(d + datetime.timedelta(days=1)).strftime("%Y-%m-%dT02:59:60.5")
                     for d in utc]
    ours = sattime.parse_array(utc_texts)
    assert list(sattime.format_array(ours, GLONASS, "A", 1, dtype=str)) == glonass_texts
    assert sattime.parse_array(glonass_texts, "glonass").tolist() == ours.tolist()
    for text in glonass_texts:
        day = text[:10]
        with pytest.raises(sattime.SattimeError) as e:
            Instant.parse(day + "T03:59:60", GLONASS)
        assert e.value.code == sattime.EFIELD
        assert sattime.glonass_day(Instant.parse(text, GLONASS)).second == 10800


def test_weeks_on_arrays():
    t = sattime.parse_array(["1999-08-22T00:00:00", "2006-01-01T00:00:14", "2017-01-01T00:00:18"],
                            GPS)
    w = sattime.gnss_week(t, BDT)
    scalar = [sattime.gnss_week(Instant(*x.tolist()), BDT) for x in t]
    assert w.week.tolist() == [s.week for s in scalar]
    assert w.second.tolist() == [s.second for s in scalar]
    assert w.week.tolist()[1:] == [0, 574]
    assert sattime.from_gnss_week(w.week, w.second, w.asec, BDT).tolist() == t.tolist()
    g = sattime.gnss_week(t, GST)
    assert g.week.tolist() == [0, 332, 906]
    masked = np.ma.MaskedArray(t, mask=[(False, False), (True, True), (False, False)])
    mw = sattime.gnss_week(masked, GST)
    assert mw.week.mask.tolist() == [False, True, False]


def test_resolve_week_both_sides_of_each_half_cycle():
    for scale, bits in ((GPS, 10), (GPS, 13), (GST, 12), (BDT, 13), (QZSST, 10), (IRNSST, 10)):
        n = 1 << bits
        true_weeks, near, want = [], [], []
        for w in (0, n - 1, n + 5, 2 * n + n // 2, 3 * n - 1):
            for offset, result in ((-n // 2, w), (-n // 2 - 1, w - n), (n // 2 - 1, w),
                                   (n // 2, w + n)):
                for second, asec in ((0, 0), (604799, sattime.ATTO - 1)):
                    true_weeks.append(w % n)
                    near.append(sattime.from_gnss_week(w + offset, second, asec, scale))
                    want.append(result)
        got = sattime.resolve_week(np.array(true_weeks), bits, near, scale)
        assert got.dtype == np.int32
        assert got.tolist() == want, (scale, bits)
    with pytest.raises(sattime.SattimeError) as e:
        sattime.resolve_week(np.array([1024]), 10, A)
    assert e.value.code == sattime.EFIELD


REFERENCE_FILE = (
    "     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n"
    "                                                            END OF HEADER\n"
    "> 2017 01 01 00 00  0.0000000  0  2\r\n"
    "G05  23629347.915 7\n"
    "R09  21234567.123 6\n"
    ">                              4  1\n"
    "                                                            COMMENT\n"
    "> 2016 12 31 23 59 60.5000000  0  1\n"
    "R09  21234567.123 6\n")


def test_rinex_epochs_from_a_file(tmp_path):
    path = tmp_path / "obs.rnx"
    path.write_bytes(REFERENCE_FILE.encode("ascii"))
    e = sattime.rinex_epochs(path, "GLO")
    assert e.flags.tolist() == [0, 4, 0]
    assert e.counts.tolist() == [2, 1, 1]
    assert e.instants.mask["sec"].tolist() == [False, True, False]
    assert sattime.format_array(e.instants, UTC, "A", 1, dtype=str).tolist() == [
        "2017-01-01T00:00:00.0Z", None, "2016-12-31T23:59:60.5Z"]
    # In GPS time the inserted second is no reading: the record is reported.
    with pytest.raises(sattime.SattimeError) as err:
        sattime.rinex_epochs(str(path))
    assert err.value.code == sattime.EFIELD and "line 8" in str(err.value)
    with pytest.raises(sattime.SattimeError) as err:
        sattime.rinex_epochs(path, "GLO", skip=False)
    assert err.value.code == sattime.EBADTEXT and "line 1" in str(err.value)


def test_rinex_epochs_from_lines_each_system():
    line = "> 2017 01 01 00 00  0.0000000  0 12"
    for system, want in (("GPS", "2016-12-31T23:59:43Z"), ("GAL", "2016-12-31T23:59:43Z"),
                         ("QZS", "2016-12-31T23:59:43Z"), ("IRN", "2016-12-31T23:59:43Z"),
                         ("BDT", "2016-12-31T23:59:57Z"), ("GLO", "2017-01-01T00:00:00Z"),
                         (BDT, "2016-12-31T23:59:57Z")):
        e = sattime.rinex_epochs([line, line.encode("ascii")], system)
        assert sattime.format_array(e.instants, UTC, "A", 0, dtype=str).tolist() == [want] * 2
        assert e.counts.tolist() == [12, 12]
    two = sattime.rinex_epochs([" 80  1  6  0  0  0.0000000  0  1",
                                " 79 12 31 23 59 59.0000000  0  1",
                                " 00  1  1  0  0  0.0000000  0  1"])
    assert sattime.format_array(two.instants, GPS, "A", 0, dtype=str).tolist() == [
        "1980-01-06T00:00:00", "2079-12-31T23:59:59", "2000-01-01T00:00:00"]
    empty = sattime.rinex_epochs(["not a record"])
    assert empty.instants.shape == (0,) and empty.flags.shape == (0,)
    with pytest.raises(TypeError):
        sattime.rinex_epochs([1])


def test_rinex_epoch_format():
    t = Instant.parse("2016-12-31T23:59:43Z")
    assert sattime.rinex_epoch_format(t, count=12) == "> 2017 01 01 00 00  0.0000000  0 12"
    assert sattime.rinex_epoch_format(t, "GPS", 2, 0, 3) == " 17  1  1  0  0  0.0000000  0  3"
    with pytest.raises(sattime.SattimeError) as e:
        sattime.rinex_epoch_format(t, version=5)
    assert e.value.code == sattime.EARG
    line = sattime.rinex_epoch_format(t, "BDT", 3, 5, 0)
    e = sattime.rinex_epochs([line], "BDT")
    assert e.instants.tolist() == [t.as_array().tolist()] and e.flags.tolist() == [5]
