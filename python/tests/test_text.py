"""ISO 8601 text, year-day and zulu strings and the CCSDS code, checked
against datetime/strftime, the host's localtime and struct packing."""

import calendar
import datetime as dt
import math
import random
import struct
import time

import pytest

import sattime

np = pytest.importorskip("numpy")

EPOCH = dt.datetime(1970, 1, 1)
RNG = random.Random(19930101)
# Whole seconds from 0001-01-02 to 9999-12-31, where any fraction of .5 is exact.
WIDE = [RNG.randint(-62135510400, 253402300799) for _ in range(300)] + [0, -1, 951782400]
# Whole seconds inside 32-bit time_t, where a millisecond fraction survives.
NARROW = [RNG.randint(-(1 << 31), (1 << 31) - 1) for _ in range(300)]


def utc(w):
    return EPOCH + dt.timedelta(seconds=w)


def with_ms(whole, ms):
    """A double near whole + ms/1000 that names that millisecond."""
    return whole + ms / 1000.0


def test_unix2isodate_utc_against_strftime():
    cases = [(w + 0.5, utc(w).strftime("%Y-%m-%dT%H:%M:%S") + ".500Z") for w in WIDE]
    cases += [(with_ms(w, ms), utc(w).strftime("%Y-%m-%dT%H:%M:%S") + f".{ms:03d}Z")
              for w, ms in zip(NARROW, (RNG.randrange(1000) for _ in NARROW))]
    for t, want in cases:
        assert sattime.unix2isodate(t) == want, t
        assert sattime.unix2isodate(t, zone="G") == want, t
    assert sattime.unix2isodate(np.array([t for t, _ in cases])).astype(str).tolist() == \
        [want for _, want in cases]


def test_year_day_strings_utc_against_strftime():
    for w, ms in zip(NARROW, (RNG.randrange(1000) for _ in NARROW)):
        want = utc(w).strftime("%Y%j%H%M%S") + f"{ms:03d}"
        assert sattime.ydhmsf(with_ms(w, ms)) == want, w
        assert sattime.unix2ydhmsf(with_ms(w, ms) + 0.0004) == want, w
    ts = np.array([w + 0.5 for w in NARROW])
    assert sattime.ydhmsf(ts, dtype=str).tolist() == [utc(w).strftime("%Y%j%H%M%S") + "500" for w in NARROW]
    assert sattime.unix2ydhmsf(ts).tolist() == sattime.ydhmsf(ts).tolist()


@pytest.mark.parametrize("what,t,iso,rounded,floored", [
    ("half a microsecond short of a second rounds up", 59.9999996,
     "1970-01-01T00:01:00.000Z", "1970001000100000", "1970001000059999"),
    ("negative fraction takes the second below", -0.25,
     "1969-12-31T23:59:59.750Z", "1969365235959750", "1969365235959750"),
    ("carry across the year", 946684799.9999996,
     "2000-01-01T00:00:00.000Z", "2000001000000000", "1999365235959999"),
])
def test_millisecond_rounding_table(what, t, iso, rounded, floored):
    assert sattime.unix2isodate(t) == iso, what
    assert sattime.ydhmsf(t) == rounded, what
    assert sattime.unix2ydhmsf(t) == floored, what


def local_suffix(gmtoff):
    return f"{math.trunc(gmtoff / 3600):+03d}"


def test_local_formats_against_localtime(host_zone):
    for w in NARROW[:150]:
        tm = time.localtime(w)
        iso = time.strftime("%Y-%m-%dT%H:%M:%S", tm) + ".500" + local_suffix(tm.tm_gmtoff)
        digits = time.strftime("%Y%j%H%M%S", tm) + "500"
        assert sattime.unix2isodate(w + 0.5, "L") == iso, (host_zone, w)
        assert sattime.ydhmsf(w + 0.5, "L") == digits, (host_zone, w)
        assert sattime.unix2ydhmsf(w + 0.5, "L") == digits, (host_zone, w)
    ts = np.array(NARROW[:150]) + 0.5
    assert sattime.unix2isodate(ts, "L", dtype=str).tolist() == [sattime.unix2isodate(t, "L") for t in ts]
    assert sattime.ydhmsf(ts, "L", dtype=str).tolist() == [sattime.ydhmsf(t, "L") for t in ts]


FORMATTERS = [sattime.unix2isodate, sattime.ydhmsf, sattime.unix2ydhmsf]


@pytest.mark.parametrize("format_", FORMATTERS)
@pytest.mark.parametrize("zone", ["G", "L"])
def test_undefined_time(format_, zone):
    assert format_(-32767.0, zone) == "Undefined time"
    got = format_(np.array([-32767.0, math.nan, math.inf, -math.inf]), zone)
    assert got.tolist() == [b"Undefined time"] * 4


@pytest.mark.parametrize("format_", FORMATTERS)
@pytest.mark.parametrize("what,t", [("NaN", math.nan), ("+inf", math.inf),
                                    ("-inf", -math.inf), ("year past 2^31", 1e18)])
def test_unrepresentable_scalar_is_undefined_as_in_arrays(format_, what, t):
    assert format_(t) == "Undefined time", what
    assert format_(np.array([t])).tolist() == [b"Undefined time"], what


@pytest.mark.parametrize("format_", FORMATTERS)
@pytest.mark.parametrize("what,zone", [("other letter", "X"), ("lower case", "g"),
                                       ("empty", ""), ("two letters", "GL"),
                                       ("byte", b"U"), ("non-ASCII", "\u00e9"),
                                       ("zero byte", "\0")])
def test_bad_zone_raises(format_, what, zone):
    for t in (0.0, np.array([0.0, 1.0])):
        with pytest.raises(sattime.SattimeError) as caught:
            format_(t, zone)
        assert caught.value.code == sattime.EBADZONE, what
        assert str(caught.value) == f"zone selector is not 'G' or 'L': zone {zone!r}", what


def test_isodate2unix_against_timegm(host_zone):
    for w in WIDE:
        if utc(w).year < 1000:
            continue
        text = utc(w).strftime("%Y-%m-%dT%H:%M:%S")
        assert sattime.isodate2unix(text) == w, text
        assert sattime.isodate2unix(text + ".5Z") == w + 0.5, text
        assert sattime.isodate2unix(text + ".25") == w + 0.25, text
    texts = np.array(["2005-01-01T00:00:00.5Z", "1969-12-31T23:59:59"])
    assert sattime.isodate2unix(texts).tolist() == [1104537600.5, -1.0]


@pytest.mark.parametrize("what,text", [
    ("empty", ""), ("date only", "2005-01-01"), ("no seconds", "2005-01-01T12:00"),
    ("words", "yesterday"), ("zero byte inside", "2005-01-01T00:00:00\0junk"),
])
def test_isodate2unix_rejects_incomplete_text(what, text):
    with pytest.raises(sattime.SattimeError) as caught:
        sattime.isodate2unix(text)
    assert caught.value.code == sattime.EBADTEXT, what
    assert str(caught.value) == f"text is not in the expected form: {text!r}", what


def zulu_cases(w, cc, ms):
    """(text, exact oracle) for each zulu length, from one instant."""
    when = utc(w)
    midnight = calendar.timegm((when.year, 1, 1, 0, 0, 0)) + \
        (when.timetuple().tm_yday - 1) * 86400
    day = when.strftime("%Y%j")
    return [
        (day, midnight),
        (day + when.strftime("%H"), midnight + when.hour * 3600),
        (day + when.strftime("%H%M"), midnight + when.hour * 3600 + when.minute * 60),
        (day + when.strftime("%H%M%S"), w),
        (day + when.strftime("%H%M%S") + f"{cc:02d}", w + cc / 100),
        (day + when.strftime("%H%M%S") + f"{ms:03d}", w + ms / 1000),
        (day + when.strftime("%H%M%S") + f"{ms:03d}987", w + ms / 1000),
    ]


def test_zulu2unix_every_length_against_datetime(host_zone):
    for w in NARROW[:100]:
        if utc(w).year < 1000:
            continue
        for text, want in zulu_cases(w, RNG.randrange(100), RNG.randrange(1000)):
            assert sattime.zulu2unix(text) == pytest.approx(want, abs=1e-6), text
            assert sattime.zulu2unix(text.encode()) == sattime.zulu2unix(text), text
    texts = [text for text, _ in zulu_cases(NARROW[0], 37, 125)]
    assert sattime.zulu2unix(np.array(texts)).tolist() == [sattime.zulu2unix(t) for t in texts]


@pytest.mark.parametrize("what,text", [
    ("empty", ""), ("six digits", "200500"), ("eight digits", "20050010"),
    ("seventeen digits", "20050010000005001"), ("twenty digits", "2" * 20),
    ("seven letters", "abcdefg"), ("zero byte inside", "2005\x0001"),
])
def test_zulu2unix_rejects(what, text):
    with pytest.raises(sattime.SattimeError) as caught:
        sattime.zulu2unix(text)
    assert caught.value.code == sattime.EBADTEXT, what
    with pytest.raises(sattime.SattimeError):
        sattime.zulu2unix(np.array(["2005001", text]))


def ccsds_code(when, us):
    days = (when.date() - dt.date(1958, 1, 1)).days
    ms = (when.hour * 3600 + when.minute * 60 + when.second) * 1000 + when.microsecond // 1000
    return struct.pack(">HiH", days, ms, us)


def test_ccsds_against_struct_packing():
    start = dt.datetime(1958, 1, 1)
    instants = [start + dt.timedelta(milliseconds=RNG.randrange(65535 * 86400000))
                for _ in range(300)]
    codes = [ccsds_code(when, us) for when, us in zip(instants, (RNG.randrange(1000) for _ in instants))]
    for when, code in zip(instants, codes):
        ms, us = struct.unpack(">iH", code[2:])
        year, day, secs = sattime.ccsds_to_yds(code)
        assert (year, day) == (when.year, when.timetuple().tm_yday), when
        assert secs == pytest.approx(ms / 1000 + us / 1e6, abs=1e-9), when
        assert sattime.ccsds_to_unix(code) == sattime.yds2unix(year, day, secs), when
    years, days, secs = sattime.ccsds_to_yds(codes)
    assert list(zip(years.tolist(), days.tolist(), secs.tolist())) == \
        [tuple(sattime.ccsds_to_yds(c)) for c in codes]
    assert sattime.ccsds_to_unix(codes).tolist() == [sattime.ccsds_to_unix(c) for c in codes]


def test_ccsds_array_forms_agree():
    codes = [ccsds_code(dt.datetime(1993, 1, 1, 12), 500), ccsds_code(dt.datetime(2017, 1, 1), 1)] * 3
    block = np.frombuffer(b"".join(codes), dtype=np.uint8).reshape(2, 3, 8)
    want = sattime.ccsds_to_unix(codes)
    assert sattime.ccsds_to_unix(block).shape == (2, 3)
    assert sattime.ccsds_to_unix(block).reshape(-1).tolist() == want.tolist()
    assert sattime.ccsds_to_unix(np.array(codes, dtype="S8")).tolist() == want.tolist()
    assert sattime.ccsds_to_unix(np.array(codes, dtype="V8")).tolist() == want.tolist()
    assert sattime.ccsds_to_unix(block.view(np.int8)).reshape(-1).tolist() == want.tolist()
    assert sattime.ccsds_to_yds(bytearray(codes[0])) == (1993, 1, 43200.0005)


@pytest.mark.parametrize("what,code,error", [
    ("seven bytes", b"\x31\xf0\x02\x93\x2e\x00\x01", ValueError),
    ("nine bytes", b"\x31\xf0\x02\x93\x2e\x00\x01\xf4\x00", ValueError),
    ("a list with a short code", [b"\x00" * 8, b"\x00" * 7], ValueError),
    ("rows of seven", np.zeros((2, 7), dtype=np.uint8), ValueError),
    ("16-bit items", np.zeros((2, 8), dtype=np.uint16), ValueError),
    ("an integer", 8, TypeError),
    ("text", "\x31\xf0\x02\x93\x2e\x00\x01\xf4", TypeError),
])
def test_ccsds_rejects_malformed_codes(what, code, error):
    with pytest.raises(error):
        sattime.ccsds_to_yds(code)
    with pytest.raises(error):
        sattime.ccsds_to_unix(code)


def test_get_time_is_current_utc():
    # The C clock may lag time.time() by a tick of the kernel's coarse clock.
    before = time.strftime("%Y%j%H%M%S000", time.gmtime(math.floor(time.time()) - 1))
    got = sattime.get_time()
    after = time.strftime("%Y%j%H%M%S000", time.gmtime(math.floor(time.time())))
    assert before <= got <= after


@pytest.mark.parametrize("count", [3, 200])  # numpy's cast for a few texts, the package's for more
def test_text_arrays_written_whole_and_str_read_as_bytes(count):
    t = np.array([RNG.randint(-(1 << 31), (1 << 31) - 1) + 0.25 for _ in range(count)])
    t[1] = math.nan
    for fmt, width in ((sattime.unix2isodate, 30), (sattime.ydhmsf, 17)):
        junk = np.full(count * width, 0xFF, dtype=np.uint8)  # freed memory np.empty may reuse
        del junk
        rows = fmt(t).view(np.uint8).reshape(count, width)
        for row in rows:
            end = list(row).index(0)
            assert not row[end:].any(), bytes(row)
    iso = sattime.unix2isodate(t)
    want = sattime.isodate2unix(np.where(np.isnan(t), b"1970-01-01T00:00:00", iso))
    text = np.where(np.isnan(t), "1970-01-01T00:00:00", iso.astype(str))
    np.testing.assert_array_equal(sattime.isodate2unix(text), want)
    # A character beyond ASCII after the fields is ignored as its UTF-8 bytes are.
    accented = text.astype(object) + "\u00e9"
    np.testing.assert_array_equal(sattime.isodate2unix(accented.astype(str)), want)
    np.testing.assert_array_equal(
        sattime.isodate2unix(np.array([s.encode() for s in accented])), want)


# A few texts, more than are checked in Python, and several chunks of records.
@pytest.mark.parametrize("count", [1, 5, 16, 17, 200, 30_000])
def test_text_arrays_of_any_size_read_as_their_texts(count):
    t = 1104537600.0 + np.arange(count) * 86400.123
    iso = sattime.unix2isodate(t)
    utc_texts = sattime.format_array(sattime.from_unix_array(t))
    picks = sorted({0, count // 2, count - 1})
    want = np.array([sattime.isodate2unix(bytes(x)) for x in iso[picks]])
    for texts in (iso, iso.astype(str)):
        got = sattime.isodate2unix(texts)
        np.testing.assert_array_equal(got[picks], want)
        np.testing.assert_array_equal(got, sattime.isodate2unix(iso))
    for texts in (utc_texts, utc_texts.astype(str)):
        got = sattime.parse_array(texts)
        assert got[picks].tolist() == [sattime.Instant.parse(bytes(x))._key() for x in
                                       utc_texts[picks]]
        assert (got == sattime.parse_array(utc_texts)).all()
    for at in picks:
        # A zero byte before other bytes, in bytes and in str: refused, naming the element.
        cut = iso.copy()
        cut[at] = b"2005-01-01T00:00\0:00.000Z"
        for texts in (cut, cut.astype(str)):
            for read in (sattime.isodate2unix, sattime.parse_array):
                with pytest.raises(sattime.SattimeError) as e:
                    read(texts)
                assert e.value.code == sattime.EBADTEXT and f"element {at}:" in str(e.value)
        # A character beyond ASCII: read as its UTF-8 bytes, as an object array is.
        accented = iso.astype(str)
        accented[at] = "2005-01-01T00:00:00.000\u00e9"
        np.testing.assert_array_equal(sattime.isodate2unix(accented),
                                      sattime.isodate2unix(accented.astype(object)))
        accented[at] = "2005-01-\u00e901T00:00:00.000"
        with pytest.raises(sattime.SattimeError) as e:
            sattime.parse_array(accented)
        assert f"element {at}" in str(e.value)


def test_a_nul_inside_a_text_raises():
    import sattime
    import numpy as np
    for texts in (["2016-12-31\x00junk"], np.array(["2016-12-31\x00junk"]),
                  np.array([b"2016-12-31\x00junk"])):
        with pytest.raises(sattime.SattimeError) as e:
            sattime.parse_array(texts)
        assert e.value.code == sattime.EBADTEXT
        with pytest.raises(sattime.SattimeError):
            sattime.isodate2unix(texts)
    # Zero bytes that pad a record are no text.
    assert sattime.parse_array(np.array([b"2016-12-31", b"2017-001"], dtype="S12"))["sec"].tolist() == \
        [sattime.Instant.parse("2016-12-31").sec, sattime.Instant.parse("2017-001").sec]
