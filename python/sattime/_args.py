"""Argument checks and the scalar/array split shared by every wrapper.

A call is an array call when any argument is a numpy array, list or tuple
(numpy required); the arguments are then broadcast together and every result
is an array of the broadcast shape. Integers are range-checked before they
reach a C integer of fixed width, which would otherwise wrap them silently.
"""

import operator

from . import _errors

try:
    import numpy as np
except ImportError:  # the package works on scalars without numpy
    np = None

_LIMITS = {16: (-(1 << 15), (1 << 15) - 1), 32: (-(1 << 31), (1 << 31) - 1)}


def is_array(value):
    if np is not None and isinstance(value, (np.ndarray, list, tuple)):
        return True
    if isinstance(value, (list, tuple)):
        raise TypeError("array arguments need numpy")
    return False


def any_array(*values):
    return any(is_array(v) for v in values)


def integer(value, bits, name):
    """A Python int that fits a signed C integer of the given width."""
    number = operator.index(value)
    low, high = _LIMITS[bits]
    if not low <= number <= high:
        raise _errors.SattimeError(_errors.ERANGE,
                                   f"{name} {number} does not fit int{bits}_t")
    return number


def integer_array(value, bits, name):
    """A contiguous int16/int32 array of the values, range-checked."""
    a = np.asarray(value)
    if a.dtype.kind not in "iub":
        raise TypeError(f"{name} must hold integers, not {a.dtype}")
    low, high = _LIMITS[bits]
    if a.size and a.dtype.kind != "b" and (a.min() < low or a.max() > high):
        bad = a[(a < low) | (a > high)].flat[0]
        raise _errors.SattimeError(_errors.ERANGE,
                                   f"{name} {bad} does not fit int{bits}_t")
    return a.astype(np.int16 if bits == 16 else np.int32)


def real(value):
    return float(value)


def real_array(value):
    return np.asarray(value, dtype=np.float64)


def text(value):
    """Bytes for a C text argument; a zero byte would cut the text short."""
    if isinstance(value, str):
        data = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    elif np is not None and isinstance(value, (np.str_, np.bytes_)):
        return text(value.item())
    else:
        raise TypeError(f"text must be str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise _errors.SattimeError(_errors.EBADTEXT, repr(value))
    return data


def zone(value):
    """The zone letter as one byte; the library judges which letters are valid."""
    if isinstance(value, str) and len(value) == 1 and value.isascii():
        return value.encode("ascii")
    if isinstance(value, (bytes, bytearray)) and len(value) == 1:
        return bytes(value)
    raise _errors.SattimeError(_errors.EBADZONE, f"zone {value!r}")


def broadcast(*arrays):
    """Broadcast arrays and give contiguous copies plus the common shape."""
    shaped = np.broadcast_arrays(*arrays)
    return [np.ascontiguousarray(a) for a in shaped], shaped[0].shape


def pointer(a):
    return a.ctypes.data


def loop(scalar, shape, inputs, dtypes):
    """Applies a scalar wrapper elementwise; one output array per dtype.

    For functions the library has no bulk form of. inputs are already
    broadcast to shape; scalar returns a value or a tuple of len(dtypes).
    """
    outs = [np.empty(shape, dtype=d) for d in dtypes]
    flat_outs = [o.reshape(-1) for o in outs]
    flat_ins = [a.reshape(-1) for a in inputs]
    for i in range(flat_ins[0].size if flat_ins else 0):
        result = scalar(*(a[i].item() if a.dtype.kind != "O" else a[i] for a in flat_ins))
        if len(dtypes) == 1:
            result = (result,)
        for o, r in zip(flat_outs, result):
            o[i] = r
    return outs
