"""Argument checks and the scalar/array split shared by every wrapper.

A call is an array call when any argument is a numpy array (0-d included),
a list, a tuple or another array container such as a pandas Series (numpy
required); the arguments are then broadcast together and every result is an
array of the broadcast shape, 0-d for 0-d arguments. Integers are
range-checked before they reach a C integer of fixed width, which would
otherwise wrap them silently.

Times are real numbers, datetime.datetime (aware, or naive read as UTC),
numpy.datetime64 of any unit and pandas timestamps; anything else is a
TypeError naming the argument. NaT reads as NaN. A masked array's mask is
carried to every result.
"""

from __future__ import annotations

import ctypes
import datetime as _dt
import math
import numbers
import operator
from typing import Any, Callable, Dict, List, Optional, Sequence, Tuple, TypeVar, cast

from . import _errors, _library

try:
    import numpy as np
except ImportError:  # the package works on scalars without numpy
    np = None  # type: ignore[assignment]

__all__ = ["np"]  # used by the wrappers as A.np
ma: Any = np.ma if np is not None else None  # numpy.ma has no type hints
_ma = ma

_F64 = np.dtype(np.float64) if np is not None else None
_LIMITS = {bits: (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) for bits in (16, 32, 64)}
_EPOCH = _dt.datetime(1970, 1, 1, tzinfo=_dt.timezone.utc)
# Units of datetime64 counts, in the unit's fractions of a second.
_SUBSECOND = {"ms": 10**3, "us": 10**6, "ns": 10**9, "ps": 10**12, "fs": 10**15, "as": 10**18}

R = TypeVar("R")
Mask = Optional[Any]  # a boolean array, or None for "nothing masked"


def is_array(value: Any) -> bool:
    if np is not None:
        if isinstance(value, (np.ndarray, list, tuple)):
            return True
        if hasattr(value, "__array__") and not isinstance(value, (np.generic, _dt.datetime)):
            return True
    if isinstance(value, (list, tuple)):
        raise TypeError("array arguments need numpy")
    return False


def any_array(*values: Any) -> bool:
    return any(is_array(v) for v in values)


def _not_a_time(name: str, what: str) -> TypeError:
    return TypeError(f"{name} must be a real number, datetime or datetime64, not {what}")


def _datetime_seconds(value: _dt.datetime) -> float:
    """Unix seconds of a datetime, exact to the microsecond (pandas: ns);
    NaN for one unequal to itself (pandas.NaT, a datetime that is no time)."""
    if value != value:
        return math.nan
    nanos = getattr(value, "value", None)
    if isinstance(nanos, int) and hasattr(value, "nanosecond"):  # pandas Timestamp
        whole, rest = divmod(nanos, 10**9)
        return whole + rest / 1e9
    if value.tzinfo is None or value.utcoffset() is None:
        value = value.replace(tzinfo=_dt.timezone.utc)
    delta = value - _EPOCH
    return (delta.days * 86400 + delta.seconds) + delta.microseconds / 1e6


def time_value(value: Any, name: str) -> float:
    """A scalar time argument as Unix-style seconds (a float)."""
    if isinstance(value, _dt.datetime):
        return _datetime_seconds(value)
    if np is not None and isinstance(value, np.datetime64):
        return float(_datetime64_seconds(np.asarray(value)))
    # timedelta64 counts as a numpy integer, and bool as an int.
    if isinstance(value, (bool, str, bytes, bytearray, complex)) or \
            (np is not None and isinstance(value, (np.bool_, np.timedelta64, np.complexfloating))) or \
            not isinstance(value, numbers.Real):
        raise _not_a_time(name, type(value).__name__)
    return float(value)


def native_order(a: Any) -> Any:
    """An array in the machine's byte order (FITS and netCDF data are often
    big-endian); a view of it when it already is."""
    return a if a.dtype.isnative else a.astype(a.dtype.newbyteorder("="))


def _datetime64_seconds(a: Any) -> Any:
    """float64 seconds of a datetime64 array of any unit, in its shape (0-d
    included); NaT gives NaN."""
    a = native_order(np.asarray(a))
    unit, _ = np.datetime_data(a.dtype)
    if unit == "generic":
        a = a.astype("datetime64[s]")
        unit = "s"
    if unit in ("Y", "M"):  # months and years are not a fixed number of seconds
        a = a.astype("datetime64[s]")
        unit = "s"
    counts = a.view(np.int64)
    nat = np.isnat(a)
    if unit in _SUBSECOND:
        per = _SUBSECOND[unit]
        whole, rest = np.divmod(counts, per)
        out = whole.astype(np.float64) + rest / float(per)
    else:
        scale = {"s": 1, "m": 60, "h": 3600, "D": 86400, "W": 604800}[unit]
        out = counts.astype(np.float64) * scale
    return np.where(nat, np.nan, out)


def _pandas_naive(value: Any) -> Any:
    """A time-zone-aware pandas Series or index as naive UTC datetime64."""
    dtype = getattr(value, "dtype", None)
    if getattr(dtype, "tz", None) is None:
        return value
    if hasattr(value, "dt"):
        return value.dt.tz_convert("UTC").dt.tz_localize(None)
    return value.tz_convert("UTC").tz_localize(None)


def time_array(value: Any, name: str) -> Tuple[Any, Mask]:
    """A time argument as a contiguous float64 array, plus its mask."""
    if type(value) is np.ndarray and value.dtype is _F64 and value.flags.c_contiguous:
        return value, None  # the usual argument, as it is
    mask = None
    if isinstance(value, _ma.MaskedArray):
        mask = _ma.getmaskarray(value)
        value = value.data
    value = _pandas_naive(value)
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind == "M":
        out = _datetime64_seconds(a)
    elif kind in "fiu":
        out = np.asarray(a, dtype=np.float64, order="C")
    elif kind == "O" and a.size and all(isinstance(v, _dt.datetime) for v in a.flat):
        out = np.array([_datetime_seconds(v) for v in a.flat], dtype=np.float64).reshape(a.shape)
    else:
        raise _not_a_time(name, f"an array of {a.dtype}")
    if mask is not None:
        out = np.where(mask, np.nan, out)
    # In C order: numpy keeps a Fortran-ordered argument's layout through the
    # datetime64 arithmetic, and the C side reads memory in order.
    return np.asarray(out, order="C"), mask


def integer(value: Any, bits: int, name: str) -> int:
    """A Python int that fits a signed C integer of the given width."""
    if type(value) is int:
        low, high = _LIMITS[bits]
        if low <= value <= high:
            return value
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None
    low, high = _LIMITS[bits]
    if not low <= number <= high:
        raise _errors.SattimeError(_errors.ERANGE,
                                   f"{name} {number} does not fit int{bits}_t")
    return number


def integer_array(value: Any, bits: int, name: str) -> Any:
    """A contiguous int16/int32 array of the values, range-checked."""
    a = np.asarray(value.filled(0) if isinstance(value, _ma.MaskedArray) else value)
    if a.dtype.kind not in "iub":
        raise TypeError(f"{name} must hold integers, not {a.dtype}")
    low, high = _LIMITS[bits]
    if a.size and a.dtype.kind != "b" and (a.min() < low or a.max() > high):
        bad = a[(a < low) | (a > high)].flat[0]
        raise _errors.SattimeError(_errors.ERANGE,
                                   f"{name} {bad} does not fit int{bits}_t")
    return a.astype(np.int16 if bits == 16 else np.int32)


def real(value: Any, name: str = "secs") -> float:
    return time_value(value, name)


def real_array(value: Any, name: str = "secs") -> Any:
    return time_array(value, name)[0]


def masks(*values: Any) -> Mask:
    """The union of the masks of the masked arrays among values, or None."""
    found = [_ma.getmaskarray(v) for v in values
             if np is not None and isinstance(v, _ma.MaskedArray)]
    if not found:
        return None
    combined = found[0]
    for m in found[1:]:
        combined = combined | m
    return combined


def masked(result: R, mask: Mask) -> R:
    """result (an array or a named tuple of arrays) with mask applied."""
    if mask is None:
        return result
    if isinstance(result, tuple):
        return cast(R, type(result)(*(masked(r, mask) for r in result)))
    return cast(R, _ma.MaskedArray(result, mask=np.broadcast_to(mask, np.shape(cast(Any, result))).copy()))


def status_check(first: int, status: Any, mask: Mask,
                 detail: Callable[[int], str] = lambda i: f"element {i}") -> None:
    """Raises for the first unmasked element that failed (detail(index) names
    it), or for a failure of the whole call (a table that did not load, a bad
    argument), which writes no element status."""
    if first == 0:
        return
    failed = status != 0
    bad = failed & ~mask if mask is not None else failed
    if bad.any():
        index = int(np.flatnonzero(bad.reshape(-1))[0])
        _errors.check(int(status.reshape(-1)[index]), detail(index))
    elif not failed.any():
        _errors.check(first)


def text(value: Any, name: str = "text") -> bytes:
    """Bytes for a C text argument; a zero byte would cut the text short."""
    if isinstance(value, str):
        data = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    elif np is not None and isinstance(value, (np.str_, np.bytes_)):
        return text(value.item(), name)
    else:
        raise TypeError(f"{name} must be str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise _errors.SattimeError(_errors.EBADTEXT, repr(value))
    return data


def text_input(value: Any) -> Tuple[Any, Mask]:
    """Texts as an ndarray, those of a masked array's masked elements made
    empty, and the mask."""
    if type(value) is np.ndarray:
        return value, None
    mask = None
    if isinstance(value, _ma.MaskedArray):
        mask = _ma.getmaskarray(value)
        value = value.filled(b"" if value.dtype.kind == "S" else "")
    return np.asarray(value), mask


def text_block(value: Any, name: str = "text") -> Tuple[Any, Any, Mask]:
    """Texts as a contiguous "S" array (fixed-width records), its shape and mask."""
    a, mask = text_input(value)
    if a.dtype.kind in "SU":
        records = whole_records(a)
        if records is not None:
            return records, records.shape, mask
    if a.dtype.kind == "U":
        ascii_text = ascii_bytes(a, strict=True)
        a = ascii_text if ascii_text is not None else np.char.encode(a, "utf-8")
    elif a.dtype.kind == "O" and all(isinstance(v, (str, bytes)) for v in a.flat):
        a = np.array([text(v, name) for v in a.flat], dtype="S").reshape(a.shape)
    elif a.dtype.kind != "S":
        raise TypeError(f"{name} must hold str or bytes, not {a.dtype}")
    if a.dtype.itemsize == 0:
        a = a.astype("S1")
    a = np.asarray(a, order="C")
    refuse_inner_zero(a)
    return a, a.shape, mask


def refuse_inner_zero(b: Any) -> None:
    """SattimeError (EBADTEXT) for the first record of an "S" array that
    holds a zero byte before other bytes: the library would read the text
    only up to it. Zero bytes that pad a record's end are no text."""
    width = b.dtype.itemsize
    if width < 2 or b.size == 0:
        return
    octets = np.asarray(b, order="C").reshape(-1).view(np.uint8).reshape(-1, width)
    inner = ((octets[:, :-1] == 0) & (octets[:, 1:] != 0)).any(axis=1)
    if inner.any():
        index = int(np.flatnonzero(inner)[0])
        raise _errors.SattimeError(_errors.EBADTEXT,
                                   f"element {index}: {octets[index].tobytes()!r}")


_text_check = _library.C.sattime_text_check_n
_S_WIDTHS: Dict[int, Any] = {}
# Records are checked, then read, this many bytes at a time: the reading pass
# finds them in the second-level cache instead of memory.
_CHUNK_BYTES = 1 << 18
# Up to this many records are checked here, which costs less than a call.
_SMALL_TEXTS = 16


def records_type(width: int) -> Any:
    found = _S_WIDTHS.get(width)
    if found is None:
        found = _S_WIDTHS[width] = np.dtype(f"S{width}")
    return found


def read_records(a: Any, call: Callable[[int, Any, int, int], Any]) -> Optional[int]:
    """Runs call(count, records, width, start) over the records of a (an
    ndarray), a chunk of count records from record start at a time, each
    chunk first checked (a str array narrowed into bytes) by the library;
    records is an address, or a bytes object holding a few records (ctypes
    passes its buffer's address).

    Gives the first nonzero status that call returned, else 0; or None when
    whole_records would give None for a (no text array, or a record that
    does not read whole), which the caller then converts its slower way:
    the chunks before such a record have been read."""
    dtype = a.dtype
    size = dtype.itemsize
    kind = dtype.kind
    if size == 0 or not dtype.isnative or (kind != "S" and kind != "U"):
        return None
    if not a.flags.c_contiguous:
        a = np.asarray(a, order="C")
    n = a.size
    if n <= _SMALL_TEXTS:
        # The records as bytes or str, numpy dropping their trailing zeros: a
        # zero left is one before other characters.
        items = a.tolist() if a.ndim == 1 else a.reshape(-1).tolist()
        if kind == "S":
            for item in items:
                if b"\0" in item:
                    return None
            return call(n, a.tobytes(), size, 0) or 0
        width = size >> 2
        for item in items:
            if "\0" in item or not item.isascii():
                return None
        data = "".join([item.ljust(width, "\0") for item in items]).encode("ascii")
        return call(n, data, width, 0) or 0
    base = pointer(a)
    first = 0
    if kind == "S":
        step = max(1, _CHUNK_BYTES // size)
        for start in range(0, n, step) if n > step else (0,):
            count = min(step, n - start)
            address = base + start * size
            if _text_check(count, address, size, 1, None) != count:
                return None
            status = call(count, address, size, start)
            if not first and status:
                first = status
        return first
    width = size >> 2
    step = max(1, _CHUNK_BYTES // width)
    scratch = np.empty(min(n, step), records_type(width))
    ascii = pointer(scratch)
    for start in range(0, n, step) if n > step else (0,):
        count = min(step, n - start)
        if _text_check(count, base + start * size, width, 4, ascii) != count:
            return None
        status = call(count, ascii, width, start)
        if not first and status:
            first = status
    return first


def whole_records(a: Any) -> Any:
    """An "S" or "U" array as C-contiguous "S" records that the bulk forms
    read whole, checked (and a str array narrowed) in one pass of the
    library's; None when a record holds a zero before other characters or a
    code point above 127, or the array is empty-width or not in the host's
    byte order: the callers' slower path then decides."""
    dtype = a.dtype
    size = dtype.itemsize
    if size == 0 or not dtype.isnative:
        return None
    if not a.flags.c_contiguous:
        a = np.asarray(a, order="C")
    n = a.size
    if dtype.kind == "S":
        return a if _text_check(n, pointer(a), size, 1, None) == n else None
    width = size >> 2
    out = np.empty(a.shape, records_type(width))
    return out if _text_check(n, pointer(a), width, 4, pointer(out)) == n else None


# Below this many texts numpy's own str-to-bytes cast is the cheaper: its
# cost per text is high but its fixed cost is a fifth of the array passes.
_SMALL_CAST = 48


def ascii_bytes(u: Any, strict: bool = False) -> Any:
    """A str array as bytes of the same width (numpy's own cast is far
    slower). Code points above 127 become the byte 0x80, which no text
    holds, or, when strict, make the result None."""
    width = u.dtype.itemsize // 4
    if width == 0:
        return np.zeros(u.shape, dtype="S1")
    if u.size < _SMALL_CAST:  # numpy's cast costs less for a few texts
        try:
            return u.astype(f"S{width}")
        except UnicodeEncodeError:
            pass
    flat = np.asarray(u, order="C").reshape(-1)
    points = flat.view(np.uint32).reshape(u.shape + (width,))
    if points.size and points.max() >= 128:  # one reduction, no mask, when all is ASCII
        if strict:
            return None
        points = np.minimum(points, 128)
    b = points.astype(np.uint8)
    return b.view(f"S{width}").reshape(u.shape)


def ascii_str(b: Any) -> Any:
    """An ASCII bytes array as str of the same width."""
    width = b.dtype.itemsize
    flat = np.asarray(b, order="C").reshape(-1)
    points = flat.view(np.uint8).reshape(b.shape + (width,))
    return points.astype(np.uint32).view(f"U{width}").reshape(b.shape)


def as_text_dtype(b: Any, dtype: Any) -> Any:
    """Records b (an "S" array) in the caller's dtype: str through ascii_str."""
    if dtype is None:
        return b
    return ascii_str(b) if np.dtype(dtype).kind == "U" else b.astype(dtype)


_ZONES = {"G": b"G", "L": b"L"}


def zone(value: Any) -> bytes:
    """The zone letter as one byte; the library judges which letters are valid."""
    if type(value) is str and value in _ZONES:
        return _ZONES[value]
    if isinstance(value, str) and len(value) == 1 and value.isascii():
        return value.encode("ascii")
    if isinstance(value, (bytes, bytearray)) and len(value) == 1:
        return bytes(value)
    raise _errors.SattimeError(_errors.EBADZONE, f"zone {value!r}")


def broadcast(*arrays: Any) -> Tuple[List[Any], Tuple[int, ...]]:
    """Broadcast arrays and give contiguous copies plus the common shape."""
    shaped = np.broadcast_arrays(*arrays)
    return [np.asarray(a, order="C") for a in shaped], shaped[0].shape


_char_at = ctypes.c_char.from_buffer
_address = ctypes.addressof


def pointer(a: Any) -> int:
    """The address of a contiguous array's data. Through the buffer protocol
    for writable arrays (a third of the time of a.ctypes.data, which builds
    an object per call); read-only and empty arrays take a.ctypes.data."""
    try:
        return _address(_char_at(a))
    except (TypeError, ValueError, BufferError):
        return int(a.ctypes.data)


# Inputs of at most this many bytes reach the library as a bytes copy (ctypes
# passes its buffer's address), which costs less than finding their address.
_SMALL_INPUT = 256


def source(a: Any) -> Any:
    """A contiguous array the library only reads, as a C call argument."""
    return a.tobytes() if a.nbytes <= _SMALL_INPUT else pointer(a)


_DTYPES: Dict[Any, Any] = {}


def _dtype(d: Any) -> Any:
    """np.dtype(d), kept: np.empty takes a dtype object twice as fast as a name."""
    found = _DTYPES.get(d)
    if found is None:
        found = _DTYPES[d] = np.dtype(d)
    return found


def empty(shape: Sequence[int], dtypes: Sequence[Any]) -> List[Any]:
    return [np.empty(shape, dtype=_dtype(d)) for d in dtypes]


def call_bulk(function: Any, shape: Sequence[int], inputs: Sequence[Any],
              dtypes: Sequence[Any]) -> List[Any]:
    """Runs a C bulk form over broadcast inputs into new arrays of shape.

    function takes the count, the inputs (which it only reads) and the
    output pointers, in that order; it gives None or a status, which is
    checked.
    """
    empty = np.empty
    outs = [empty(shape, _dtype(d)) for d in dtypes]
    status = function(math.prod(shape), *map(source, inputs), *map(pointer, outs))
    if status:
        _errors.check(status)
    return outs


check = _errors.check
