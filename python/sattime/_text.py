"""Text and packet representations: ISO 8601, year-day digit strings, zulu
strings and the CCSDS day-segmented time code."""

from __future__ import annotations

import ctypes
from typing import Any, Tuple

from . import _args as A
from ._calendar import YDS
from ._errors import EBADZONE, ERANGE, SattimeError, check
from ._library import C

__all__ = [
    "ISODATE_SIZE", "YDHMSF_SIZE", "CCSDS_SIZE", "unix2isodate", "ydhmsf", "unix2ydhmsf",
    "get_time", "isodate2unix", "zulu2unix", "ccsds_to_yds", "ccsds_to_unix"
]

ISODATE_SIZE = 30
YDHMSF_SIZE = 17
CCSDS_SIZE = 8
_TEXT_BUFFER = 64  # more than any formatter writes, so size is never the fault
_UNDEFINED = "Undefined time"


def _format(single: Any, bulk: Any, width: int, t: Any, zone: Any, dtype: Any) -> Any:
    z = A.zone(zone)
    if not A.is_array(t):
        buf = ctypes.create_string_buffer(_TEXT_BUFFER)
        status = single(A.real(t, "t"), z, buf, _TEXT_BUFFER)
        if status == ERANGE:
            return _UNDEFINED
        check(status, f"zone {zone!r}" if status == EBADZONE else repr(t))
        return str(buf.value.decode("ascii"))
    ts, mask = A.time_array(t, "t")
    text = A.np.empty(ts.shape, dtype=A.records_type(width))  # every byte written
    check(bulk(ts.size, A.source(ts), z, A.pointer(text), width), f"zone {zone!r}")
    return A.masked(A.as_text_dtype(text, dtype), mask)


def unix2isodate(t: Any, zone: str = "G", dtype: Any = None) -> Any:
    """Unix seconds to ISO 8601 text: "YYYY-MM-DDThh:mm:ss.sssZ" in zone "G"
    (UTC) or "YYYY-MM-DDThh:mm:ss.sss+hh" in zone "L" (host local time).

    TIME_UNDEFINED, NaN, NaT, infinities and unprintable years give
    "Undefined time", in a scalar as in an array. A zone other than "G" or
    "L" raises SattimeError. A scalar gives a str; an array gives a
    fixed-width bytes ("S30") array of the argument's shape, or an array of
    the given dtype (str for a unicode array).

    >>> import sattime
    >>> sattime.unix2isodate(1104537600.5)
    '2005-01-01T00:00:00.500Z'
    >>> sattime.unix2isodate([0.0, -0.25]).tolist()
    [b'1970-01-01T00:00:00.000Z', b'1969-12-31T23:59:59.750Z']
    >>> sattime.unix2isodate([float("nan")], dtype=str).tolist()
    ['Undefined time']
    """
    return _format(C.unix2isodate_r, C.unix2isodate_n, ISODATE_SIZE, t, zone, dtype)


def ydhmsf(t: Any, zone: str = "G", dtype: Any = None) -> Any:
    """Unix seconds to the 16 digits YYYYDDDhhmmssmmm in zone "G" or "L",
    milliseconds rounded; errors and undefined cases as unix2isodate.

    >>> import sattime
    >>> sattime.ydhmsf(1104537600.5)
    '2005001000000500'
    """
    return _format(C.ydhmsf_r, C.ydhmsf_n, YDHMSF_SIZE, t, zone, dtype)


def unix2ydhmsf(t: Any, zone: str = "G", dtype: Any = None) -> Any:
    """As ydhmsf, but the milliseconds are floored instead of rounded.

    >>> import sattime
    >>> sattime.unix2ydhmsf(59.9999996), sattime.ydhmsf(59.9999996)
    ('1970001000059999', '1970001000100000')
    """
    return _format(C.unix2ydhmsf_r, C.unix2ydhmsf_n, YDHMSF_SIZE, t, zone, dtype)


def get_time() -> str:
    """The current UTC time as YYYYDDDhhmmss000.

    >>> import sattime
    >>> len(sattime.get_time())
    16
    """
    buf = ctypes.create_string_buffer(YDHMSF_SIZE)
    C.get_time(buf)
    return str(buf.value.decode("ascii"))


def _parse(function: Any, text: Any) -> float:
    out = ctypes.c_double()
    check(function(A.text(text), out), repr(text))
    return float(out.value)


def _parse_array(bulk: Any, texts: Any) -> Any:
    a, mask = A.text_input(texts)
    out = A.np.empty(a.shape)
    address = A.pointer(out)
    status = A.read_records(a, lambda count, text, width, start:
                            bulk(count, text, width, address + 8 * start))
    block = None
    if status is None:  # no str or bytes array, or a text cut short: the slower way
        block = A.text_block(a)[0]
        out = A.np.empty(block.shape)
        status = bulk(block.size, A.pointer(block), block.dtype.itemsize, A.pointer(out))
    if status != 0:
        bad = A.np.isnan(out)
        if mask is not None:
            bad &= ~mask
        if bad.any():
            index = tuple(int(i[0]) for i in A.np.nonzero(bad))
            if block is None:
                block = A.text_block(a)[0]
            raise SattimeError(status, f"{block[index]!r} at index {index}")
    return A.masked(out, mask)


def isodate2unix(text: Any) -> Any:
    """ISO 8601 "YYYY-MM-DDThh:mm:ss[.fff][zone]" (UTC) to Unix seconds; the
    zone designator is ignored. A text without all six date-time fields
    raises SattimeError; in an array, naming the first such element. Arrays
    of str or bytes ("S" arrays are read in place) give float64 arrays.

    >>> import sattime
    >>> sattime.isodate2unix("2005-01-01T00:00:00.5Z")
    1104537600.5
    """
    if A.is_array(text):
        return _parse_array(C.isodate2unix_n, text)
    return _parse(C.isodate2unix_r, text)


def zulu2unix(text: Any) -> Any:
    """A zulu digit string (UTC) to Unix seconds; its length picks the fields:
    7 YYYYDDD, 9 +hh, 11 +mm, 13 +ss, 15 +cc (hundredths), 16 +mmm
    (milliseconds), 19 as 16 with the last 3 ignored. Any other length, or
    a text with fewer than two fields, raises SattimeError.

    >>> import sattime
    >>> sattime.zulu2unix("2005001000000500")
    1104537600.5
    """
    if A.is_array(text):
        return _parse_array(C.zulu2unix_n, text)
    return _parse(C.zulu2unix_r, text)


def _one_code(code: Any) -> bytes:
    if not isinstance(code, (bytes, bytearray, memoryview)):
        raise TypeError(f"a CCSDS code is bytes, not {type(code).__name__}")
    data = bytes(code)
    if len(data) != CCSDS_SIZE:
        raise ValueError(f"a CCSDS code is {CCSDS_SIZE} bytes, not {len(data)}")
    return data


def _code_array(code: Any) -> Tuple[Any, Any]:
    """Codes as a contiguous (n, 8) uint8 block, plus the shape of the result.

    Takes a list of 8-byte codes, an array of 8-byte strings or void records,
    or an integer array of bytes whose last axis is 8 long.
    """
    if isinstance(code, (list, tuple)):
        codes = [_one_code(c) for c in code]
        block = A.np.frombuffer(b"".join(codes), dtype=A.np.uint8)
        return block.reshape(len(codes), CCSDS_SIZE), (len(codes),)
    a = A.np.asarray(code)
    if a.dtype.kind in "SV" and a.dtype.itemsize == CCSDS_SIZE:
        shape = a.shape
        block = A.np.ascontiguousarray(a).view(A.np.uint8)
    elif a.dtype.kind in "iu" and a.dtype.itemsize == 1 and a.ndim and a.shape[-1] == CCSDS_SIZE:
        shape = a.shape[:-1]
        block = A.np.ascontiguousarray(a).view(A.np.uint8)
    else:
        raise ValueError(f"CCSDS codes must be 8-byte records, not {a.dtype} of shape {a.shape}")
    return block.reshape(-1, CCSDS_SIZE), shape


def ccsds_to_yds(code: Any) -> YDS:
    """An 8-byte CCSDS day-segmented code (big-endian: 16-bit days since
    1958-01-01, 32-bit ms of day, 16-bit us of ms) to (year, day, secs).

    Arrays: an (..., 8) uint8 array, an array of 8-byte strings, or a list
    of codes. Nothing is validated: ms past the day give secs past 86400.

    >>> import sattime
    >>> sattime.ccsds_to_yds(b"\\x31\\xf0\\x02\\x93\\x2e\\x00\\x01\\xf4")
    YDS(year=1993, day=1, secs=43200.0005)
    """
    if not A.is_array(code):
        y, d, s = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_double()
        C.ccsds_to_yds(_one_code(code), y, d, s)
        return YDS(y.value, d.value, s.value)
    block, shape = _code_array(code)
    ys, ds, ss = A.empty(shape, ["int32", "int32", "float64"])
    C.ccsds_to_yds_n(len(block), A.pointer(block), CCSDS_SIZE, A.pointer(ys),
                     A.pointer(ds), A.pointer(ss))
    return YDS(ys, ds, ss)


def ccsds_to_unix(code: Any) -> Any:
    """8-byte CCSDS day-segmented codes to Unix seconds (yds2unix of
    ccsds_to_yds's result); takes what ccsds_to_yds takes.

    >>> import sattime
    >>> sattime.ccsds_to_unix(b"\\x31\\xf0\\x02\\x93\\x2e\\x00\\x01\\xf4")
    725889600.0005
    """
    if not A.is_array(code):
        one = ctypes.c_double()
        C.ccsds_to_unix_n(1, _one_code(code), CCSDS_SIZE, ctypes.addressof(one))
        return one.value
    block, shape = _code_array(code)
    out = A.np.empty(shape)
    C.ccsds_to_unix_n(len(block), A.pointer(block), CCSDS_SIZE, A.pointer(out))
    return out
