"""CCSDS time codes: the unsegmented code (CUC), the day-segmented code
(CDS) and the calendar segmented code (CCS), both ways, and their P-fields.

Instants are ``sattime.Instant`` values; arrays of them are numpy arrays of
``INSTANT_DTYPE`` (or sequences of Instants), as in the rest of the package.

A code is ``bytes`` (one T-field, without its P-field) or an array of
records: a numpy ``uint8`` array of two or more dimensions with one record
per row of its last axis (rows may be longer than the T-field, which is read
from the start of each row), a flat ``uint8`` array of whole records, an
array of fixed-width bytes ("S", 0-d included) or a list of ``bytes``. The
result has the shape of the records, and a masked array's mask (a row is
masked when any of its bytes is); encoding an array gives its records along
a new last axis. Every array goes to the library in one call, which one bad
unmasked record fails. Decoding is exact but for CUC fractions finer than an
attosecond, which round up; encoding truncates to the code's tick, so
``encode(decode(c)) == c`` for every valid code (CUC up to 7 fine octets; with
8 to 10, ``decode(encode(t)) == t``). CDS counts UTC days and CCS is UTC in
decimal digits, so they and Unix seconds need the leap-second table under
QXVARROOT and refuse times before 1972. What the library refuses raises SattimeError.

>>> import sattime
>>> f = sattime.CucFormat(4, 2)
>>> sattime.cuc_decode(b"\\x00\\x00\\x00\\x0a\\x80\\x00", f)
Instant(10, 500000000000000000)
>>> sattime.cuc_encode(sattime.Instant(10, 500000000000000001), f).hex()
'0000000a8000'
>>> sattime.pfield_read(b"\\x1e")
(1, CucFormat(coarse=4, fine=2, epoch=Instant(0, 0)), 1)
"""

from __future__ import annotations

import ctypes
from ctypes import c_double, c_int, c_size_t
from typing import Any, NamedTuple, Optional, Tuple, Union

from . import _args as A
from ._errors import check
from ._instant import INSTANT_DTYPE, CInstant, Instant, instant_array, one_instant
from . import _library

__all__ = ["CucFormat", "CdsFormat", "CcsFormat", "PFIELD_CUC", "PFIELD_CUC_AGENCY",
           "PFIELD_CDS", "PFIELD_CCS", "cuc_decode", "cuc_encode", "cds_decode", "cds_encode",
           "ccs_decode", "ccs_encode", "cuc_to_unix", "cuc_to_tai58", "cds_to_unix",
           "cds_to_tai58", "pfield_read", "pfield_write"]

_CCSDS_EPOCH = Instant(0, 0)


def _epoch(value: Any) -> Instant:
    """An epoch as an Instant: an Instant, or a (sec, asec) pair."""
    if isinstance(value, Instant):
        return value
    if isinstance(value, (tuple, list)) and len(value) == 2:
        return Instant(value[0], value[1])
    raise TypeError(f"epoch must be an Instant or (sec, asec), not {type(value).__name__}")


class _CucFields(NamedTuple):
    coarse: int
    fine: int
    epoch: Instant


class CucFormat(_CucFields):
    """CUC layout: 1..7 coarse octets of seconds, 0..10 fine octets of binary
    fraction, and the epoch as an Instant or (sec, asec) on the TAI58 count
    (Instant(0, 0) is the CCSDS epoch 1958-01-01T00:00:00 TAI)."""

    __slots__ = ()

    def __new__(cls, coarse: int, fine: int, epoch: Any = _CCSDS_EPOCH) -> CucFormat:
        return super().__new__(cls, A.integer(coarse, 32, "coarse"), A.integer(fine, 32, "fine"),
                               _epoch(epoch))


class CdsFormat(NamedTuple):
    """CDS layout: 2 or 3 octets of UTC days, 0, 2 (microseconds) or 4
    (picoseconds) octets below the millisecond, and the epoch's UTC date as
    days after 1958-01-01 (0 is the CCSDS epoch)."""

    day_octets: int
    submilli_octets: int = 0
    epoch_days: int = 0


class CcsFormat(NamedTuple):
    """CCS layout: month and day of month (doy 0) or day of year (doy 1),
    then 0..6 octets of two decimal digits below the second (10^-2 s each)."""

    doy: int = 0
    subsec_octets: int = 0


# The P-field's time code IDs, as CCSDS 301.0-B-4 numbers them.
PFIELD_CUC = 1
PFIELD_CUC_AGENCY = 2
PFIELD_CDS = 4
PFIELD_CCS = 5


_CCuc = _library.CCuc
_CCds = _library.CCds
_CCcs = _library.CCcs
_C: Any = _library.family("sattime_")
_Format = Union[CucFormat, CdsFormat, CcsFormat]


def _cuc(fmt: Any) -> Tuple[_CCuc, int]:
    """The C layout of a CucFormat (or its fields) and its T-field length."""
    f = fmt if isinstance(fmt, CucFormat) else CucFormat(*fmt)
    return _CCuc(f.coarse, f.fine, f.epoch._c()), max(f.coarse + f.fine, 0)


def _cds(fmt: Any) -> Tuple[_CCds, int]:
    """The C layout of a CdsFormat (or its fields) and its T-field length."""
    f = fmt if isinstance(fmt, CdsFormat) else CdsFormat(*fmt)
    c = _CCds(A.integer(f.day_octets, 32, "day_octets"),
              A.integer(f.submilli_octets, 32, "submilli_octets"),
              A.integer(f.epoch_days, 32, "epoch_days"))
    return c, max(c.day_octets + 4 + c.submilli_octets, 0)


def _ccs(fmt: Any) -> Tuple[_CCcs, int]:
    """The C layout of a CcsFormat (or its fields) and its T-field length."""
    f = fmt if isinstance(fmt, CcsFormat) else CcsFormat(*fmt)
    c = _CCcs(A.integer(f.doy, 32, "doy"), A.integer(f.subsec_octets, 32, "subsec_octets"))
    return c, max(7 + c.subsec_octets, 0)


def tfield_length(fmt: _Format) -> int:
    """The T-field's length in bytes of a CucFormat, CdsFormat or CcsFormat."""
    if isinstance(fmt, CcsFormat):
        return _ccs(fmt)[1]
    return _cds(fmt)[1] if isinstance(fmt, CdsFormat) else _cuc(fmt)[1]


def _fill_masked(block: Any, mask: A.Mask) -> bool:
    """Gives the masked rows of block the first unmasked row's value, so one
    library call over every row fails only for what is not masked; False
    when every row is masked (nothing to convert)."""
    if mask is None or not mask.any():
        return True
    rows = mask.reshape(-1)
    if rows.all():
        return False
    block[rows] = block[~rows][0]
    return True


def _records(code: Any, length: int) -> Tuple[Any, Tuple[int, ...], A.Mask]:
    """Records as a C-contiguous (n, stride) uint8 block, the result's shape
    and the mask of the records."""
    mask = None
    if isinstance(code, A.ma.MaskedArray):
        mask = A.ma.getmaskarray(code)
        code = code.data
    if isinstance(code, (list, tuple)):
        rows = [bytes(c) if isinstance(c, (bytes, bytearray, memoryview)) else None for c in code]
        if any(r is None for r in rows):
            raise TypeError("code must hold bytes records")
        if len({len(r) for r in rows if r is not None}) > 1:  # numpy would pad the short ones
            raise ValueError("code's records differ in length")
        code = A.np.array(rows, dtype="S") if rows else A.np.zeros(0, dtype=f"S{length}")
    a = A.np.asarray(code)
    if a.dtype.kind in "SV":
        shape, stride = a.shape, a.dtype.itemsize
        block = A.np.asarray(a, order="C").reshape(-1).view(A.np.uint8)
    elif a.dtype == A.np.uint8 and a.ndim == 1:
        if length == 0 or a.size % length:
            raise ValueError(f"{a.size} bytes are not whole records of {length}")
        shape, stride, block = (a.size // length,), length, a
        if mask is not None:
            mask = mask.reshape(-1, length).any(axis=-1)
    elif a.dtype == A.np.uint8 and a.ndim >= 2:
        shape, stride, block = a.shape[:-1], a.shape[-1], a
        if mask is not None:
            mask = mask.any(axis=-1)
    else:
        raise TypeError(f"code must be bytes or uint8 records, not {a.dtype} of shape {a.shape}")
    block = A.np.array(block, dtype=A.np.uint8, order="C").reshape(-1, stride) \
        if mask is not None else A.np.asarray(block, order="C").reshape(-1, stride)
    return block, shape, mask


def _decode(code: Any, c_fmt: Any, length: int, scalar: Any, bulk: Any, dtype: Any) -> Any:
    if isinstance(code, (bytes, bytearray, memoryview)):
        data = bytes(code)
        buf = ctypes.create_string_buffer(data, max(len(data), 1))
        if dtype is INSTANT_DTYPE:
            one = CInstant()
            check(scalar(buf, len(data), c_fmt, one), data.hex())
            return Instant(one.sec, one.asec)
        value = c_double()
        check(scalar(buf, len(data), c_fmt, value), data.hex())
        return float(value.value)
    block, shape, mask = _records(code, length)
    if _fill_masked(block, mask):
        out = A.np.empty(shape, dtype=dtype)  # every element written on success
        check(bulk(block.shape[0], A.pointer(block), block.shape[1], c_fmt, A.pointer(out)))
    else:
        out = A.np.zeros(shape, dtype=dtype)
    return A.masked(out, mask)


def _encode(t: Any, c_fmt: Any, length: int, scalar: Any, bulk: Any) -> Any:
    one = one_instant(t, "t")
    if one is not None:
        buf = ctypes.create_string_buffer(max(length, 1))
        check(scalar(one._c(), c_fmt, buf, length), repr(one))
        return buf.raw[:length]
    ts, mask = instant_array(t, "t")
    if _fill_masked(ts.reshape(-1), mask):
        out = A.np.empty(ts.shape + (length,), dtype=A.np.uint8)  # the T-fields tile it
        check(bulk(ts.size, A.pointer(ts), c_fmt, A.pointer(out), length))
    else:
        out = A.np.zeros(ts.shape + (length,), dtype=A.np.uint8)
    return A.masked(out, None if mask is None else mask[..., None])


def cuc_decode(code: Any, fmt: Any) -> Any:
    """A CUC T-field to an Instant, or records (see the module) to an
    INSTANT_DTYPE array.

    >>> import sattime
    >>> sattime.cuc_decode(b"\\xff", sattime.CucFormat(1, 0, epoch=(100, 0)))
    Instant(355, 0)
    """
    c, length = _cuc(fmt)
    return _decode(code, c, length, _C.cuc_decode, _C.cuc_decode_n, INSTANT_DTYPE)


def cuc_encode(t: Any, fmt: Any) -> Any:
    """An Instant to its CUC T-field as bytes (the tick at or before it), or
    an array of instants to uint8 records of coarse + fine bytes along a new
    last axis.

    >>> import sattime
    >>> sattime.cuc_encode(sattime.Instant(1, 0), sattime.CucFormat(2, 1)).hex()
    '000100'
    """
    c, length = _cuc(fmt)
    return _encode(t, c, length, _C.cuc_encode, _C.cuc_encode_n)


def cds_decode(code: Any, fmt: Any) -> Any:
    """A CDS T-field to an Instant (arrays as for cuc_decode). The
    millisecond of day runs to 86400999 inside an inserted second.

    >>> import sattime
    >>> sattime.cds_decode(bytes.fromhex("3a7e05265c00"), sattime.CdsFormat(2))
    Instant(1293840031, 0)
    """
    c, length = _cds(fmt)
    return _decode(code, c, length, _C.cds_decode, _C.cds_decode_n, INSTANT_DTYPE)


def cds_encode(t: Any, fmt: Any) -> Any:
    """An Instant to its CDS T-field (the sub-millisecond tick at or before
    it), or an array of instants to uint8 records along a new last axis.

    >>> import sattime
    >>> sattime.cds_encode(sattime.Instant(1293840032, 0), sattime.CdsFormat(2)).hex()
    '3a7f00000000'
    """
    c, length = _cds(fmt)
    return _encode(t, c, length, _C.cds_encode, _C.cds_encode_n)


def ccs_decode(code: Any, fmt: Any) -> Any:
    """A CCS T-field (UTC in BCD) to an Instant (arrays as for cuc_decode).
    Second 60 reads inside an inserted second.

    >>> import sattime
    >>> sattime.ccs_decode(bytes.fromhex("201612312359605000"), sattime.CcsFormat(0, 2))
    Instant(1861920036, 500000000000000000)
    """
    c, length = _ccs(fmt)
    return _decode(code, c, length, _C.ccs_decode, _C.ccs_decode_n, INSTANT_DTYPE)


def ccs_encode(t: Any, fmt: Any) -> Any:
    """An Instant to its CCS T-field (truncated to the last sub-second
    digit), or an array of instants to uint8 records along a new last axis.

    >>> import sattime
    >>> sattime.ccs_encode(sattime.Instant(1861920036, 5 * 10**17), sattime.CcsFormat(1, 2)).hex()
    '201603662359605000'
    """
    c, length = _ccs(fmt)
    return _encode(t, c, length, _C.ccs_encode, _C.ccs_encode_n)


def cuc_to_unix(code: Any, fmt: Any) -> Any:
    """CUC codes to Unix seconds (float or float64 array); an inserted second
    holds at 23:59:59, as tai58_to_unix does."""
    c, length = _cuc(fmt)
    return _decode(code, c, length, _C.cuc_to_unix, _C.cuc_to_unix_n, "float64")


def cuc_to_tai58(code: Any, fmt: Any) -> Any:
    """CUC codes to TAI58 seconds (float or float64 array).

    >>> import sattime
    >>> sattime.cuc_to_tai58(b"\\x00\\x00\\x00\\x0a\\x80\\x00", sattime.CucFormat(4, 2))
    10.5
    """
    c, length = _cuc(fmt)
    return _decode(code, c, length, _C.cuc_to_tai58, _C.cuc_to_tai58_n, "float64")


def cds_to_unix(code: Any, fmt: Any) -> Any:
    """CDS codes to Unix seconds (float or float64 array)."""
    c, length = _cds(fmt)
    return _decode(code, c, length, _C.cds_to_unix, _C.cds_to_unix_n, "float64")


def cds_to_tai58(code: Any, fmt: Any) -> Any:
    """CDS codes to TAI58 seconds (float or float64 array)."""
    c, length = _cds(fmt)
    return _decode(code, c, length, _C.cds_to_tai58, _C.cds_to_tai58_n, "float64")


def pfield_read(data: Union[bytes, bytearray, memoryview], epoch: Any = _CCSDS_EPOCH,
                epoch_days: int = 0) -> Tuple[int, _Format, int]:
    """The P-field at the start of data: (code, format, octets used). code is
    PFIELD_CUC (1, CUC at the 1958 epoch), PFIELD_CUC_AGENCY (2, CUC at an
    agency-defined epoch), PFIELD_CDS (4) or PFIELD_CCS (5, with a CcsFormat).
    A P-field cannot carry an agency epoch: for code 2, and CDS with its epoch
    bit set, the format takes ``epoch`` or ``epoch_days`` as given here.

    >>> import sattime
    >>> sattime.pfield_read(b"\\x41\\x00")
    (4, CdsFormat(day_octets=2, submilli_octets=2, epoch_days=0), 1)
    """
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError(f"data must be bytes, not {type(data).__name__}")
    raw = bytes(data)
    buf = ctypes.create_string_buffer(raw, max(len(raw), 1))
    code, used = c_int(), c_size_t()
    cuc = _CCuc(0, 0, _epoch(epoch)._c())
    cds = _CCds(0, 0, A.integer(epoch_days, 32, "epoch_days"))
    check(_C.pfield_read(buf, len(raw), code, cuc, cds, used), raw[:2].hex())
    fmt: _Format
    if code.value == PFIELD_CCS:
        ccs = _CCcs()
        check(_C.pfield_read_ccs(buf, len(raw), ccs, used), raw[:1].hex())
        fmt = CcsFormat(ccs.doy, ccs.subsec_octets)
    elif code.value == PFIELD_CDS:
        fmt = CdsFormat(cds.day_octets, cds.submilli_octets, cds.epoch_days)
    else:
        fmt = CucFormat(cuc.coarse, cuc.fine, Instant(cuc.epoch.sec, cuc.epoch.asec))
    return code.value, fmt, used.value


def pfield_write(fmt: _Format, agency: Optional[bool] = None) -> bytes:
    """The P-field of a CucFormat, CdsFormat or CcsFormat as bytes (1 or 2
    octets). A CUC format gets PFIELD_CUC (1958 epoch) when its epoch is
    Instant(0, 0) and PFIELD_CUC_AGENCY otherwise, or as ``agency`` says.

    >>> import sattime
    >>> sattime.pfield_write(sattime.CucFormat(5, 3)).hex()
    '9f20'
    """
    buf = ctypes.create_string_buffer(2)
    written = c_size_t()
    if isinstance(fmt, CcsFormat):
        check(_C.pfield_write_ccs(_ccs(fmt)[0], buf, 2, written), repr(fmt))
    elif isinstance(fmt, CdsFormat):
        check(_C.pfield_write(PFIELD_CDS, None, _cds(fmt)[0], buf, 2, written), repr(fmt))
    else:
        cuc = fmt if isinstance(fmt, CucFormat) else CucFormat(*fmt)
        if agency is None:
            agency = cuc.epoch != _CCSDS_EPOCH
        code = PFIELD_CUC_AGENCY if agency else PFIELD_CUC
        check(_C.pfield_write(code, _cuc(cuc)[0], None, buf, 2, written), repr(fmt))
    return buf.raw[:written.value]
