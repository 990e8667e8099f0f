"""CUC, CDS and CCS codes from Python: bytes and numpy record arrays both ways,
against codes built here from the definitions (base-256 counts and fractions;
UTC days with tzdata's leap-seconds.list for TAI-UTC), a million 6-byte CUC
records in one call, and the P-fields."""

import calendar
import random

import pytest

import sattime
from leap_list_oracle import tzdata_steps

np = pytest.importorskip("numpy")

DAYS_1958_TO_1970 = 4383
ATTO = 10 ** 18
RNG = random.Random(301)


def tai_utc_steps():
    """(UTC day since 1970 a step takes effect, TAI-UTC from then), from tzdata."""
    return [(start // 86400, offset) for start, offset in tzdata_steps()]


def tai_utc(day1970, steps):
    return max(offset for start, offset in steps if start <= day1970)


def cuc_code(count, ticks, fmt):
    return count.to_bytes(fmt.coarse, "big") + ticks.to_bytes(fmt.fine, "big")


def cuc_instant(code, fmt):
    count = int.from_bytes(code[:fmt.coarse], "big")
    ticks = int.from_bytes(code[fmt.coarse:fmt.coarse + fmt.fine], "big")
    k = 8 * fmt.fine
    atto = -((-ticks * ATTO) >> k)  # rounded up
    sec, asec = fmt.epoch.sec + count, fmt.epoch.asec + atto
    return sattime.Instant(sec + asec // ATTO, asec % ATTO)


def cds_code(days, ms, sub, fmt):
    return (days.to_bytes(fmt.day_octets, "big") + ms.to_bytes(4, "big") +
            sub.to_bytes(fmt.submilli_octets, "big"))


def cds_instant(days, ms, sub, fmt, steps):
    day1958 = fmt.epoch_days + days
    unit = {0: 0, 2: 10 ** 12, 4: 10 ** 6}[fmt.submilli_octets]
    sec = day1958 * 86400 + tai_utc(day1958 - DAYS_1958_TO_1970, steps) + ms // 1000
    return sattime.Instant(sec, ms % 1000 * 10 ** 15 + sub * unit)


@pytest.mark.parametrize("coarse", range(1, 8))
@pytest.mark.parametrize("fine", range(0, 11))
def test_cuc_every_format_both_ways(coarse, fine):
    for epoch in [(0, 0), (1167264033, 250000000000000000)]:
        fmt = sattime.CucFormat(coarse, fine, epoch)
        # Above 7 fine octets the largest fractions round up to the next
        # second, which the full count cannot hold; keep the first fine
        # octet below 0xff there.
        top = b"\xff" * (coarse + fine) if fine <= 7 else \
            b"\xff" * coarse + b"\x7f" + b"\xff" * (fine - 1)
        codes = [bytes(coarse + fine), top] + \
            [RNG.randbytes(coarse + fine) for _ in range(50)]
        for code in codes:
            t = sattime.cuc_decode(code, fmt)
            assert t == cuc_instant(code, fmt)
            if fine <= 7:
                assert sattime.cuc_encode(t, fmt) == code
            else:
                # The last code of the same instant, which decodes to it.
                back = sattime.cuc_encode(t, fmt)
                assert back >= code and sattime.cuc_decode(back, fmt) == t
        block = np.frombuffer(b"".join(codes), dtype=np.uint8).reshape(len(codes), -1)
        ts = sattime.cuc_decode(block, fmt)
        assert ts.dtype == sattime.INSTANT_DTYPE
        assert [sattime.Instant(*x) for x in ts.tolist()] == [cuc_instant(c, fmt) for c in codes]
        if fine <= 7:
            assert np.array_equal(sattime.cuc_encode(ts, fmt), block)
        else:
            assert np.array_equal(sattime.cuc_decode(sattime.cuc_encode(ts, fmt), fmt), ts)


def test_a_million_cuc_records_in_one_call():
    n = 1_000_000
    rng = np.random.default_rng(16)
    count = rng.integers(1_000_000_000, 2_000_000_000, n, dtype=np.uint64)
    ticks = rng.integers(0, 1 << 16, n, dtype=np.uint64)
    block = np.empty((n, 6), dtype=np.uint8)
    for i in range(4):
        block[:, i] = (count >> np.uint64(8 * (3 - i))) & np.uint64(0xFF)
    block[:, 4], block[:, 5] = ticks >> np.uint64(8), ticks & np.uint64(0xFF)
    fmt = sattime.CucFormat(4, 2)
    ts = sattime.cuc_decode(block, fmt)
    assert np.array_equal(ts["sec"], count.astype(np.int64))
    assert np.array_equal(ts["asec"], ticks.astype(np.int64) * (ATTO >> 16))
    assert np.array_equal(sattime.cuc_encode(ts, fmt), block)
    tai58 = sattime.cuc_to_tai58(block, fmt)
    assert np.array_equal(tai58, count.astype(np.float64) + ticks / 65536.0)
    # A flat buffer of whole records reads the same.
    assert np.array_equal(sattime.cuc_decode(block.reshape(-1), fmt), ts)


def test_records_in_longer_rows():
    fmt = sattime.CucFormat(4, 2)
    rows = np.full((3, 10), 0xEE, dtype=np.uint8)
    rows[:, :6] = np.frombuffer(bytes.fromhex("0000000a8000" "000000000001" "ffffffffffff"),
                                dtype=np.uint8).reshape(3, 6)
    assert [tuple(x) for x in sattime.cuc_decode(rows, fmt).tolist()] == \
        [(10, ATTO // 2), (0, ATTO >> 16), ((1 << 32) - 1, ATTO - (ATTO >> 16))]


@pytest.mark.parametrize("day_octets", [2, 3])
@pytest.mark.parametrize("submilli", [0, 2, 4])
def test_cds_every_format_both_ways(day_octets, submilli):
    steps = tai_utc_steps()
    y1972 = DAYS_1958_TO_1970 + 730
    for epoch_days in [0, DAYS_1958_TO_1970 + 10957]:  # 1958 and 2000-01-01
        fmt = sattime.CdsFormat(day_octets, submilli, epoch_days)
        sub_max = {0: 0, 2: 999, 4: 999_999_999}[submilli]
        lo = max(0, y1972 - epoch_days)
        cases = [(lo, 0, 0)] + [(RNG.randrange(lo, lo + 25000), RNG.randrange(86_400_000),
                                 RNG.randrange(sub_max + 1)) for _ in range(100)]
        codes = [cds_code(d, m, s, fmt) for d, m, s in cases]
        for case, code in zip(cases, codes):
            t = sattime.cds_decode(code, fmt)
            assert t == cds_instant(*case, fmt, steps)
            assert sattime.cds_encode(t, fmt) == code
        block = np.frombuffer(b"".join(codes), dtype=np.uint8).reshape(len(codes), -1)
        ts = sattime.cds_decode(block, fmt)
        assert np.array_equal(sattime.cds_encode(ts, fmt), block)
        unix = sattime.cds_to_unix(block, fmt)
        for (d, m, s), u in zip(cases, unix):
            day1970 = epoch_days + d - DAYS_1958_TO_1970
            want = day1970 * 86400 + m // 1000 + (m % 1000 * 10 ** 15 + s * {0: 0, 2: 10 ** 12, 4: 10 ** 6}[submilli]) / ATTO
            assert u == pytest.approx(want, abs=1e-6)


def test_cds_inserted_seconds():
    steps = tai_utc_steps()
    fmt = sattime.CdsFormat(2, 2)
    for (start, offset), (_, before) in zip(steps[1:], steps):
        if offset != before + 1:
            continue
        eve = start - 1 + DAYS_1958_TO_1970
        inserted = sattime.cds_decode(cds_code(eve, 86_400_500, 250, fmt), fmt)
        assert inserted == sattime.Instant(eve * 86400 + 86400 + before, 500_250_000_000_000_000)
        assert sattime.cds_encode(inserted, fmt) == cds_code(eve, 86_400_500, 250, fmt)
        unix = sattime.cds_to_unix(cds_code(eve, 86_400_500, 0, fmt), fmt)
        assert unix == calendar.timegm((1970, 1, 1, 0, 0, 0)) + (start - 1) * 86400 + 86399.5
        with pytest.raises(sattime.SattimeError):
            sattime.cds_decode(cds_code(eve + 1, 86_400_000, 0, fmt), fmt)


def test_errors_raise():
    fmt = sattime.CucFormat(4, 2, (100, 0))
    with pytest.raises(sattime.SattimeError):
        sattime.cuc_encode(sattime.Instant(99, 0), fmt)  # before the epoch
    with pytest.raises(sattime.SattimeError):
        sattime.cuc_decode(b"\x00" * 5, fmt)  # short
    with pytest.raises(sattime.SattimeError):
        sattime.cuc_decode(b"\x00" * 6, sattime.CucFormat(8, 0))
    with pytest.raises(sattime.SattimeError):
        sattime.cds_decode(bytes(6), sattime.CdsFormat(2))  # 1958: UTC before 1972
    with pytest.raises(sattime.SattimeError):
        sattime.cds_decode(np.zeros((4, 6), dtype=np.uint8), sattime.CdsFormat(2))
    with pytest.raises(sattime.SattimeError):
        sattime.pfield_read(b"\x43")


@pytest.mark.parametrize("octets, code, fmt", [
    ("1e", 1, sattime.CucFormat(4, 2)),
    ("1f", 1, sattime.CucFormat(4, 3)),
    ("9f04", 1, sattime.CucFormat(4, 4)),
    ("9f20", 1, sattime.CucFormat(5, 3)),
    ("9f7c", 1, sattime.CucFormat(7, 10)),
    ("10", 1, sattime.CucFormat(1, 0)),
    ("2e", 2, sattime.CucFormat(4, 2, (5, 6))),
    ("40", 4, sattime.CdsFormat(2, 0)),
    ("41", 4, sattime.CdsFormat(2, 2)),
    ("42", 4, sattime.CdsFormat(2, 4)),
    ("4c", 4, sattime.CdsFormat(3, 0, 9)),
    ("52", 5, sattime.CcsFormat(0, 2)),
    ("5a", 5, sattime.CcsFormat(1, 2)),
    ("50", 5, sattime.CcsFormat(0, 0)),
    ("5e", 5, sattime.CcsFormat(1, 6)),
])
def test_pfields(octets, code, fmt):
    data = bytes.fromhex(octets)
    assert sattime.pfield_read(data + b"\xff", epoch=(5, 6), epoch_days=9) == \
        (code, fmt, len(data))
    assert sattime.pfield_write(fmt, agency=code == sattime.PFIELD_CUC_AGENCY) == data


def test_pfield_ids_follow_the_standard():
    assert (sattime.PFIELD_CUC, sattime.PFIELD_CUC_AGENCY, sattime.PFIELD_CDS,
            sattime.PFIELD_CCS) == (1, 2, 4, 5)
    # The mission's bits of the second octet are read past.
    assert sattime.pfield_read(b"\x9f\x7f")[1] == sattime.CucFormat(7, 10)
    for bad in (b"\x57", b"\xd0\x00", b"\x60", b"\x9f\x80"):
        with pytest.raises(sattime.SattimeError):
            sattime.pfield_read(bad)


# The leap second at the end of 2016 and the test's own BCD encoder.
def bcd(value, octets):
    if octets == 0:
        return b""
    digits = f"{value:0{2 * octets}d}"
    return bytes(int(digits[i], 10) * 16 + int(digits[i + 1], 10) for i in range(0, len(digits), 2))


def ccs_code(y, m, d, yday, hh, mm, ss, asec, fmt):
    date = bcd(yday, 2) if fmt.doy else bcd(m, 1) + bcd(d, 1)
    unit = 10 ** (18 - 2 * fmt.subsec_octets)
    return bcd(y, 2) + date + bcd(hh, 1) + bcd(mm, 1) + bcd(ss, 1) + \
        bcd(asec // unit, fmt.subsec_octets)


@pytest.mark.parametrize("doy", [0, 1])
@pytest.mark.parametrize("subsec", range(0, 7))
def test_ccs_every_format_both_ways(doy, subsec):
    fmt = sattime.CcsFormat(doy, subsec)
    steps = tai_utc_steps()
    unit = 10 ** (18 - 2 * subsec)
    cases = []
    for _ in range(50):
        day = RNG.randrange(731, 30000)  # 1972-01-02 ..
        sod = RNG.randrange(86400)
        asec = RNG.randrange(ATTO) // unit * unit
        t = sattime.Instant((day + DAYS_1958_TO_1970) * 86400 + tai_utc(day, steps) + sod, asec)
        tm = calendar.timegm((1970, 1, 1, 0, 0, 0)) + day * 86400 + sod
        g = __import__("time").gmtime(tm)
        cases.append((t, ccs_code(g.tm_year, g.tm_mon, g.tm_mday, g.tm_yday, g.tm_hour,
                                  g.tm_min, g.tm_sec, asec, fmt)))
    # 2016-12-31T23:59:60.5Z, inside the inserted second.
    cases.append((sattime.Instant(1861920036, 5 * 10 ** 17 // unit * unit),
                  ccs_code(2016, 12, 31, 366, 23, 59, 60, 5 * 10 ** 17, fmt)))
    for t, code in cases:
        assert sattime.ccs_encode(t, fmt) == code
        assert sattime.ccs_decode(code, fmt) == t
    block = np.frombuffer(b"".join(c for _, c in cases), dtype=np.uint8).reshape(len(cases), -1)
    ts = sattime.ccs_decode(block, fmt)
    assert [sattime.Instant(*x) for x in ts.tolist()] == [t for t, _ in cases]
    assert np.array_equal(sattime.ccs_encode(ts, fmt), block)


def test_ccs_refuses_bad_fields():
    fmt = sattime.CcsFormat(0, 1)
    for bad in ("2016133123595950", "20161231235960A0", "1971123123595950",
                "2016123023596050"):
        with pytest.raises(sattime.SattimeError):
            sattime.ccs_decode(bytes.fromhex(bad), fmt)
    with pytest.raises(sattime.SattimeError):
        sattime.ccs_decode(bytes(8), sattime.CcsFormat(0, 7))
