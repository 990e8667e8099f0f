"""CUC and CDS codes from Python: bytes and numpy record arrays both ways,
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
@pytest.mark.parametrize("fine", range(0, 7))
def test_cuc_every_format_both_ways(coarse, fine):
    for epoch in [(0, 0), (1167264033, 250000000000000000)]:
        fmt = sattime.CucFormat(coarse, fine, epoch)
        codes = [bytes(coarse + fine), b"\xff" * (coarse + fine)] + \
            [RNG.randbytes(coarse + fine) for _ in range(50)]
        for code in codes:
            t = sattime.cuc_decode(code, fmt)
            assert t == cuc_instant(code, fmt)
            assert sattime.cuc_encode(t, fmt) == code
        block = np.frombuffer(b"".join(codes), dtype=np.uint8).reshape(len(codes), -1)
        ts = sattime.cuc_decode(block, fmt)
        assert ts.dtype == sattime.INSTANT_DTYPE
        assert [sattime.Instant(*x) for x in ts.tolist()] == [cuc_instant(c, fmt) for c in codes]
        assert np.array_equal(sattime.cuc_encode(ts, fmt), block)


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
    ("2e", 2, sattime.CucFormat(4, 2)),
    ("2f", 2, sattime.CucFormat(4, 3)),
    ("af20", 2, sattime.CucFormat(5, 3)),
    ("1e", 1, sattime.CucFormat(4, 2, (5, 6))),
    ("40", 4, sattime.CdsFormat(2, 0)),
    ("41", 4, sattime.CdsFormat(2, 2)),
    ("42", 4, sattime.CdsFormat(2, 4)),
    ("4c", 4, sattime.CdsFormat(3, 0, 9)),
])
def test_pfields(octets, code, fmt):
    data = bytes.fromhex(octets)
    assert sattime.pfield_read(data + b"\xff", epoch=(5, 6), epoch_days=9) == \
        (code, fmt, len(data))
    assert sattime.pfield_write(fmt, agency=code == 1) == data
