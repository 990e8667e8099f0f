"""The leap-second data in use: its status and age, and loading another file.

With neither QXVARROOT nor SATTIME_LEAP_FILE set, the package uses the
freshest of the data tree that ships with it (``<package>/data`` when
installed, the repository's ``data/`` in a source tree) and the library's
default files (tzdata's list among them), provided no table is in use yet;
LeapStatus.origin says which and why. A table past its expiry gives one
SattimeWarning per loaded table: at its first TAI conversion, or from
leap_status() or leap_load().
"""

from __future__ import annotations

import ctypes
import datetime
import math
import os
import sys
import warnings
from types import FrameType
from dataclasses import dataclass
from typing import Optional, Tuple, Union

from . import _library
from ._errors import check, ENOFILE, ENOROOT, SattimeError

__all__ = ["LeapStatus", "SattimeWarning", "leap_status", "leap_load", "LEAP_TAIUTC", "LEAP_LIST",
           "LEAP_IERS"]

LEAP_TAIUTC = 1  # tai-utc.dat records
LEAP_LIST = 2  # IETF/IANA leap-seconds.list
LEAP_IERS = 3  # IERS Leap_Second.dat


class SattimeWarning(UserWarning):
    """The leap-second table in use has passed its expiry date: a leap
    second may have been announced since."""

    __module__ = "sattime"


_Status = _library.CLeapStatus
_load = _library.C.sattime_leap_load
_load_freshest = _library.C.sattime_leap_load_freshest
_default_path = _library.C.sattime_leap_default_path
_origin = _library.C.sattime_leap_origin
_status = _library.C.sattime_leap_status
_error = _library.C.sattime_leap_error


@dataclass(frozen=True)
class LeapStatus:
    """The leap-second table in use (sattime_leap_status in C).

    path            the file read
    format          LEAP_TAIUTC, LEAP_LIST or LEAP_IERS
    steps           TAI-UTC steps from 1972-01-01 on, that first one included
    tai_utc         TAI-UTC in whole seconds after the last step
    last_step_unix  Unix seconds at which the last step took effect
    expiry_unix     Unix seconds of the file's expiry, None when it has none
    expired         True when now is past the expiry
    stopped_line    tai-utc.dat: line where reading stopped early, else 0
    irregular_step  first step that is not one more than the one before, else 0
    records         data lines read from the file; 0: none (TAI-UTC 10 s throughout)
    origin          why this file is in use (sattime_leap_origin in C)
    """

    path: str
    format: int
    steps: int
    tai_utc: int
    last_step_unix: float
    expiry_unix: Optional[float]
    expired: bool
    stopped_line: int
    irregular_step: int
    records: int
    origin: str = ""


def _read_status() -> Tuple[int, Optional[LeapStatus]]:
    s = _Status()
    code = _status(ctypes.byref(s))
    if code != 0:
        return code, None
    expiry = None if math.isnan(s.expiry_unix) else s.expiry_unix
    why = ctypes.create_string_buffer(4096)
    origin = why.value.decode(errors="surrogateescape") if _origin(why, len(why)) > 0 else ""
    return 0, LeapStatus(s.path.decode(errors="surrogateescape"), s.format, s.steps,
                         s.tai_utc, s.last_step_unix, expiry, bool(s.expired),
                         s.stopped_line, s.irregular_step, s.records, origin)


def _current() -> LeapStatus:
    """The status of the table in use; SattimeError when none loads."""
    code, status = _read_status()
    check(code)
    assert status is not None
    return status


_checked_age = False


_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))


def _outside_level() -> int:
    """The warnings stack level of the nearest caller outside this package,
    seen from the function that calls warnings.warn."""
    frame: Optional[FrameType] = sys._getframe(2)
    level = 2
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) \
            == _PACKAGE_DIR:
        frame, level = frame.f_back, level + 1
    return level


# The table the warning was given for: (path, expiry, steps) of the status,
# cleared by each leap_load, so that every loaded table warns once.
_warned_for: Optional[Tuple[str, Optional[float], int]] = None


def _warn_if_expired(status: Optional[LeapStatus]) -> None:
    global _checked_age, _warned_for
    _checked_age = True
    if status is None or not status.expired or status.expiry_unix is None:
        return
    table = (status.path, status.expiry_unix, status.steps)
    if _warned_for == table:
        return
    _warned_for = table
    day = datetime.datetime.fromtimestamp(status.expiry_unix, datetime.timezone.utc)
    warnings.warn(f"the leap-second table {status.path} expired on {day:%Y-%m-%d}; a leap "
                  "second may have been announced since: sattime.leap_load() a current "
                  "leap-seconds.list, or set SATTIME_LEAP_FILE to one", SattimeWarning,
                  stacklevel=_outside_level())


def check_age() -> None:
    """Warns once when the table in use has expired; for the TAI functions,
    after their load succeeded."""
    if not _checked_age:
        _warn_if_expired(_read_status()[1])


def leap_status() -> LeapStatus:
    """The leap-second table in use, loading it if needed.

    Raises SattimeError when no table can be loaded; warns (SattimeWarning)
    when the table has expired.

    >>> import sattime, warnings
    >>> with warnings.catch_warnings():
    ...     warnings.simplefilter("ignore")
    ...     sattime.leap_status().tai_utc
    37
    """
    status = _current()
    if status.expired:
        _warn_if_expired(status)
    return status


def leap_load(path: Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]) -> LeapStatus:
    """Reads the leap-second file at path (tai-utc.dat, leap-seconds.list or
    IERS Leap_Second.dat, told from its content) and uses it from now on, in
    every thread. Returns its LeapStatus.

    Raises SattimeError (ENOFILE, EREAD, EHASH, EFULL, EEMPTY) and keeps the table in
    use when the file cannot be used; its message names the path, the line at
    fault where there is one, and what is wrong. Warns when it has expired.
    """
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"path must be str, bytes or a path, not {type(path).__name__}")
    global _warned_for
    encoded = os.fsencode(path)
    if b"\0" in encoded:  # C would read the path only up to it
        raise SattimeError(ENOFILE, repr(path))
    code = _load(encoded)
    if code != 0:
        raise SattimeError(code, _failure(code, path))
    _warned_for = None
    status = _current()
    _warn_if_expired(status)
    return status


def _failure(code: int, path: object) -> str:
    """The path of a load that returned code, with the line at fault and
    what is wrong when the library says more than the code's own text
    (sattime_leap_error in C)."""
    if isinstance(_error, _library._Missing):
        return str(path)
    line = ctypes.c_int32(0)
    cause = ctypes.create_string_buffer(256)
    if _error(None, ctypes.byref(line), cause, len(cause)) != code:
        return str(path)
    text = cause.value.decode(errors="surrogateescape")
    if line.value > 0:
        return f"{path}, line {line.value}: {text}"
    if text and text != _library.C.sattime_strerror(code).decode("ascii"):
        return f"{path}: {text}"
    return str(path)


def _bundled_tree() -> Optional[str]:
    here = os.path.dirname(os.path.abspath(__file__))
    for root in (os.path.join(here, "data"), os.path.join(here, os.pardir, os.pardir, "data")):
        dat = os.path.join(root, "common", "tai-utc.dat")
        if os.path.isfile(dat):
            return os.path.normpath(dat)
    return None


def _use_default_table() -> None:
    if ("QXVARROOT" in os.environ or os.environ.get("SATTIME_LEAP_FILE")
            or isinstance(_status, _library._Missing)
            or isinstance(_load_freshest, _library._Missing)):
        return
    # ENOROOT exactly when no table is in use and nothing names one.
    if _read_status()[0] != ENOROOT:
        return
    tree = _bundled_tree()
    files = [] if tree is None else [os.fsencode(tree)]
    i = 0
    while (path := _default_path(i)) is not None:
        if path not in files:
            files.append(path)
        i += 1
    _load_freshest((ctypes.c_char_p * len(files))(*files), len(files))


_use_default_table()
