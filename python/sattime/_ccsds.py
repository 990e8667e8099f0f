"""CCSDS time codes: the unsegmented code (CUC) and the day-segmented code
(CDS), both ways, and their P-fields.

An instant is TAI: whole seconds since 1958-01-01T00:00:00 TAI (the TAI58
count) and attoseconds after them, given as ``Instant(sec, asec)``; arrays of
instants are numpy arrays of ``INSTANT_DTYPE`` (fields ``sec`` and ``asec``).

A code is ``bytes`` (one T-field, without its P-field) or a numpy ``uint8``
array of records, one per row (rows may be longer than the T-field: the
T-field is read from the start of each row). Decoding is exact but for CUC
fractions finer than an attosecond, which round up; encoding truncates to the
code's tick, so ``encode(decode(c)) == c`` for every valid code. CDS counts
UTC days, so CDS codes and Unix seconds need the leap-second table under
QXVARROOT and refuse times before 1972. What the library refuses raises
SattimeError.

>>> import sattime
>>> f = sattime.CucFormat(4, 2)
>>> sattime.cuc_decode(b"\\x00\\x00\\x00\\x0a\\x80\\x00", f)
Instant(sec=10, asec=500000000000000000)
>>> sattime.cuc_encode((10, 500000000000000001), f).hex()
'0000000a8000'
>>> sattime.pfield_read(b"\\x2e")
(2, CucFormat(coarse=4, fine=2, epoch=(0, 0)), 1)
"""

import ctypes
from collections import namedtuple
from ctypes import POINTER, c_double, c_int, c_int32, c_int64, c_size_t, c_void_p

from . import _args as A
from ._errors import check
from ._library import _lib  # the library the package loaded; these prototypes are declared here

__all__ = ["Instant", "CucFormat", "CdsFormat", "INSTANT_DTYPE", "PFIELD_CUC_AGENCY", "PFIELD_CUC",
           "PFIELD_CDS", "cuc_decode", "cuc_encode", "cds_decode", "cds_encode", "cuc_to_unix",
           "cuc_to_tai58", "cds_to_unix", "cds_to_tai58", "pfield_read", "pfield_write"]

Instant = namedtuple("Instant", "sec asec")
Instant.__doc__ = "TAI seconds since 1958-01-01 (the TAI58 count) and attoseconds after them."


class CucFormat(namedtuple("CucFormat", "coarse fine epoch", defaults=((0, 0),))):
    """CUC layout: 1..7 coarse octets of seconds, 0..6 fine octets of binary
    fraction, and the epoch as (sec, asec) on the TAI58 count ((0, 0) is the
    CCSDS epoch 1958-01-01T00:00:00 TAI)."""

    __slots__ = ()


class CdsFormat(namedtuple("CdsFormat", "day_octets submilli_octets epoch_days",
                           defaults=(0, 0))):
    """CDS layout: 2 or 3 octets of UTC days, 0, 2 (microseconds) or 4
    (picoseconds) octets below the millisecond, and the epoch's UTC date as
    days after 1958-01-01 (0 is the CCSDS epoch)."""

    __slots__ = ()


PFIELD_CUC_AGENCY = 1
PFIELD_CUC = 2
PFIELD_CDS = 4


class _CInstant(ctypes.Structure):
    _fields_ = [("sec", c_int64), ("asec", c_int64)]


class _CCuc(ctypes.Structure):
    _fields_ = [("coarse", c_int), ("fine", c_int), ("epoch", _CInstant)]


class _CCds(ctypes.Structure):
    _fields_ = [("day_octets", c_int), ("submilli_octets", c_int), ("epoch_days", c_int32)]


_u8 = c_void_p
_PROTOTYPES = {
    "sattime_cuc_decode": [_u8, c_size_t, POINTER(_CCuc), POINTER(_CInstant)],
    "sattime_cuc_encode": [_CInstant, POINTER(_CCuc), _u8, c_size_t],
    "sattime_cds_decode": [_u8, c_size_t, POINTER(_CCds), POINTER(_CInstant)],
    "sattime_cds_encode": [_CInstant, POINTER(_CCds), _u8, c_size_t],
    "sattime_cuc_to_unix": [_u8, c_size_t, POINTER(_CCuc), POINTER(c_double)],
    "sattime_cuc_to_tai58": [_u8, c_size_t, POINTER(_CCuc), POINTER(c_double)],
    "sattime_cds_to_unix": [_u8, c_size_t, POINTER(_CCds), POINTER(c_double)],
    "sattime_cds_to_tai58": [_u8, c_size_t, POINTER(_CCds), POINTER(c_double)],
    "sattime_pfield_read": [_u8, c_size_t, POINTER(c_int), POINTER(_CCuc), POINTER(_CCds),
                            POINTER(c_size_t)],
    "sattime_pfield_write": [c_int, POINTER(_CCuc), POINTER(_CCds), _u8, c_size_t,
                             POINTER(c_size_t)],
    "sattime_cuc_decode_n": [c_size_t, _u8, c_size_t, POINTER(_CCuc), c_void_p],
    "sattime_cuc_encode_n": [c_size_t, c_void_p, POINTER(_CCuc), _u8, c_size_t],
    "sattime_cds_decode_n": [c_size_t, _u8, c_size_t, POINTER(_CCds), c_void_p],
    "sattime_cds_encode_n": [c_size_t, c_void_p, POINTER(_CCds), _u8, c_size_t],
    "sattime_cuc_to_unix_n": [c_size_t, _u8, c_size_t, POINTER(_CCuc), c_void_p],
    "sattime_cuc_to_tai58_n": [c_size_t, _u8, c_size_t, POINTER(_CCuc), c_void_p],
    "sattime_cds_to_unix_n": [c_size_t, _u8, c_size_t, POINTER(_CCds), c_void_p],
    "sattime_cds_to_tai58_n": [c_size_t, _u8, c_size_t, POINTER(_CCds), c_void_p],
}
for _name, _argtypes in _PROTOTYPES.items():
    _f = getattr(_lib, _name)
    _f.restype = c_int
    _f.argtypes = _argtypes


def _int64(value, name):
    number = int(value)
    if not -(1 << 63) <= number < (1 << 63):
        raise OverflowError(f"{name} {number} does not fit int64")
    return number


def _instant(t):
    """A C instant from (sec, asec) or anything with .sec and .asec."""
    sec, asec = (t.sec, t.asec) if hasattr(t, "sec") else t
    return _CInstant(_int64(sec, "sec"), _int64(asec, "asec"))


def _cuc(fmt):
    coarse, fine, epoch = CucFormat(*fmt)
    return _CCuc(int(coarse), int(fine), _instant(epoch))


def _cds(fmt):
    day_octets, submilli, epoch_days = CdsFormat(*fmt)
    return _CCds(int(day_octets), int(submilli), A.integer(epoch_days, 32, "epoch_days"))


def _cuc_length(fmt):
    return int(fmt.coarse) + int(fmt.fine)


def _cds_length(fmt):
    return int(fmt.day_octets) + 4 + int(fmt.submilli_octets)


def _scalar_code(code):
    if isinstance(code, (bytes, bytearray, memoryview)):
        return bytes(code)
    return None


def _records(code, length):
    """A C-contiguous (n, stride) uint8 block of records and its stride."""
    a = A.np.asarray(code)
    if a.dtype != A.np.uint8:
        raise TypeError(f"CCSDS records must be a uint8 array, not {a.dtype}")
    if a.ndim == 1:
        if a.size % length:
            raise ValueError(f"{a.size} bytes are not whole records of {length}")
        a = a.reshape(-1, length)
    if a.ndim != 2:
        raise ValueError(f"CCSDS records must be one row each, not shape {a.shape}")
    return A.np.ascontiguousarray(a), a.shape[1]


def _decode(code, fmt, scalar_fn, bulk_fn, c_fmt, length, result):
    data = _scalar_code(code)
    if data is not None:
        buf = ctypes.create_string_buffer(data, len(data))
        if result == "instant":
            out = _CInstant()
            check(scalar_fn(buf, len(data), c_fmt, out), data.hex())
            return Instant(out.sec, out.asec)
        out = c_double()
        check(scalar_fn(buf, len(data), c_fmt, out), data.hex())
        return out.value
    block, stride = _records(code, length)
    n = block.shape[0]
    out = A.np.empty(n, dtype=INSTANT_DTYPE if result == "instant" else A.np.float64)
    check(bulk_fn(n, A.pointer(block), stride, c_fmt, A.pointer(out)))
    return out


def _instants(t):
    """A C-contiguous INSTANT_DTYPE array from instants, pairs or an (n, 2) array."""
    a = A.np.asarray(t)
    if a.dtype.names is not None:
        out = A.np.empty(a.shape, dtype=INSTANT_DTYPE)
        out["sec"], out["asec"] = a["sec"], a["asec"]
        return out.reshape(-1)
    if a.dtype.kind not in "iu" or a.ndim != 2 or a.shape[1] != 2:
        raise ValueError(f"instants must be (sec, asec) pairs, not {a.dtype} of shape {a.shape}")
    out = A.np.empty(a.shape[0], dtype=INSTANT_DTYPE)
    out["sec"], out["asec"] = a[:, 0], a[:, 1]
    return out


def _is_one_instant(t):
    if hasattr(t, "sec"):
        return not A.is_array(t.sec)
    return isinstance(t, tuple) and len(t) == 2 and all(isinstance(v, int) for v in t)


def _encode(t, scalar_fn, bulk_fn, c_fmt, length):
    if _is_one_instant(t):
        buf = ctypes.create_string_buffer(length)
        check(scalar_fn(_instant(t), c_fmt, buf, length), repr(tuple(t)))
        return buf.raw
    ts = _instants(t)
    out = A.np.zeros((ts.size, length), dtype=A.np.uint8)
    check(bulk_fn(ts.size, A.pointer(ts), c_fmt, A.pointer(out), length))
    return out


def cuc_decode(code, fmt):
    """A CUC T-field to an Instant, or a uint8 record array (one record per
    row, or a flat array of whole records) to an INSTANT_DTYPE array.

    >>> import sattime
    >>> sattime.cuc_decode(b"\\xff", sattime.CucFormat(1, 0, epoch=(100, 0)))
    Instant(sec=355, asec=0)
    """
    fmt = CucFormat(*fmt)
    return _decode(code, fmt, _lib.sattime_cuc_decode, _lib.sattime_cuc_decode_n, _cuc(fmt),
                   _cuc_length(fmt), "instant")


def cuc_encode(t, fmt):
    """An instant (sec, asec) to its CUC T-field as bytes (the tick at or
    before it), or an array of instants to an (n, coarse + fine) uint8 array.

    >>> import sattime
    >>> sattime.cuc_encode(sattime.Instant(1, 0), sattime.CucFormat(2, 1)).hex()
    '000100'
    """
    fmt = CucFormat(*fmt)
    return _encode(t, _lib.sattime_cuc_encode, _lib.sattime_cuc_encode_n, _cuc(fmt),
                   _cuc_length(fmt))


def cds_decode(code, fmt):
    """A CDS T-field to an Instant (arrays as for cuc_decode). The
    millisecond of day runs to 86400999 inside an inserted second.

    >>> import sattime
    >>> sattime.cds_decode(bytes.fromhex("3a7e05265c00"), sattime.CdsFormat(2))
    Instant(sec=1293840031, asec=0)
    """
    fmt = CdsFormat(*fmt)
    return _decode(code, fmt, _lib.sattime_cds_decode, _lib.sattime_cds_decode_n, _cds(fmt),
                   _cds_length(fmt), "instant")


def cds_encode(t, fmt):
    """An instant to its CDS T-field (the sub-millisecond tick at or before
    it), or an array of instants to a uint8 array of records.

    >>> import sattime
    >>> sattime.cds_encode((1293840032, 0), sattime.CdsFormat(2)).hex()
    '3a7f00000000'
    """
    fmt = CdsFormat(*fmt)
    return _encode(t, _lib.sattime_cds_encode, _lib.sattime_cds_encode_n, _cds(fmt),
                   _cds_length(fmt))


def cuc_to_unix(code, fmt):
    """CUC codes to Unix seconds (float or float64 array); an inserted second
    holds at 23:59:59, as tai58_to_unix does."""
    fmt = CucFormat(*fmt)
    return _decode(code, fmt, _lib.sattime_cuc_to_unix, _lib.sattime_cuc_to_unix_n, _cuc(fmt),
                   _cuc_length(fmt), "double")


def cuc_to_tai58(code, fmt):
    """CUC codes to TAI58 seconds (float or float64 array).

    >>> import sattime
    >>> sattime.cuc_to_tai58(b"\\x00\\x00\\x00\\x0a\\x80\\x00", sattime.CucFormat(4, 2))
    10.5
    """
    fmt = CucFormat(*fmt)
    return _decode(code, fmt, _lib.sattime_cuc_to_tai58, _lib.sattime_cuc_to_tai58_n, _cuc(fmt),
                   _cuc_length(fmt), "double")


def cds_to_unix(code, fmt):
    """CDS codes to Unix seconds (float or float64 array)."""
    fmt = CdsFormat(*fmt)
    return _decode(code, fmt, _lib.sattime_cds_to_unix, _lib.sattime_cds_to_unix_n, _cds(fmt),
                   _cds_length(fmt), "double")


def cds_to_tai58(code, fmt):
    """CDS codes to TAI58 seconds (float or float64 array)."""
    fmt = CdsFormat(*fmt)
    return _decode(code, fmt, _lib.sattime_cds_to_tai58, _lib.sattime_cds_to_tai58_n, _cds(fmt),
                   _cds_length(fmt), "double")


def pfield_read(data, epoch=(0, 0), epoch_days=0):
    """The P-field at the start of data: (code, format, octets used). code is
    1 (CUC, agency epoch), 2 (CUC, CCSDS epoch) or 4 (CDS). A P-field cannot
    carry an agency epoch: for code 1, and CDS with its epoch bit set, the
    format takes ``epoch`` or ``epoch_days`` as given here.

    >>> import sattime
    >>> sattime.pfield_read(b"\\x41\\x00")
    (4, CdsFormat(day_octets=2, submilli_octets=2, epoch_days=0), 1)
    """
    data = bytes(data)
    buf = ctypes.create_string_buffer(data, max(len(data), 1))
    code, used = c_int(), c_size_t()
    cuc = _CCuc(0, 0, _instant(epoch))
    cds = _CCds(0, 0, A.integer(epoch_days, 32, "epoch_days"))
    check(_lib.sattime_pfield_read(buf, len(data), code, cuc, cds, used), data[:2].hex())
    if code.value == PFIELD_CDS:
        fmt = CdsFormat(cds.day_octets, cds.submilli_octets, cds.epoch_days)
    else:
        fmt = CucFormat(cuc.coarse, cuc.fine, (cuc.epoch.sec, cuc.epoch.asec))
    return code.value, fmt, used.value


def pfield_write(fmt, agency=None):
    """The P-field of a CucFormat or CdsFormat as bytes (1 or 2 octets). A
    CUC format gets code 2 (CCSDS epoch) when its epoch is (0, 0) and code 1
    (agency epoch) otherwise, or as ``agency`` says.

    >>> import sattime
    >>> sattime.pfield_write(sattime.CucFormat(5, 3)).hex()
    'af20'
    """
    buf = ctypes.create_string_buffer(2)
    written = c_size_t()
    if isinstance(fmt, CdsFormat):
        check(_lib.sattime_pfield_write(PFIELD_CDS, None, _cds(fmt), buf, 2, written), repr(fmt))
    else:
        fmt = CucFormat(*fmt)
        if agency is None:
            agency = tuple(fmt.epoch) != (0, 0)
        code = PFIELD_CUC_AGENCY if agency else PFIELD_CUC
        check(_lib.sattime_pfield_write(code, _cuc(fmt), None, buf, 2, written), repr(fmt))
    return buf.raw[:written.value]


INSTANT_DTYPE = A.np.dtype([("sec", "<i8"), ("asec", "<i8")]) if A.np is not None else None
