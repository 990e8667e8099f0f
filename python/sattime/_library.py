"""Finding libsattime and declaring the C prototypes for ctypes.

Search order: the file named by SATTIME_LIBRARY; the installed library
(the dynamic loader's own search, then the usual install prefixes); the
build tree next to this package (build/*/libsattime.so*, newest first).
Builds instrumented with a sanitizer are skipped in the build tree: loading
one into an uninstrumented interpreter aborts the process.
"""

from __future__ import annotations

import ctypes
import glob
import os
import sys
import types
from typing import Any, Dict, Iterator, List, Optional, Tuple

from ctypes import (POINTER, c_char, c_char_p, c_double, c_int, c_int16,
                    c_int32, c_int64, c_size_t, c_uint8, c_void_p)

_SONAME = "libsattime.so.1"
_EXPECTED_MAJOR = "1"

_d = c_double
_i16p = POINTER(c_int16)
_i32p = POINTER(c_int32)
_dp = POINTER(c_double)
_u8p = POINTER(c_uint8)

# name: (restype, argtypes). void* stands for arrays and buffers, which the
# callers pass as addresses (numpy data pointers or ctypes arrays).
_PROTOTYPES = {
    "sattime_strerror": (c_char_p, [c_int]),
    "sattime_version": (c_char_p, []),
    "now": (_d, []),
    "gmt_offset": (c_int64, []),
    "yds2unix": (_d, [c_int16, c_int16, _d]),
    "ymds2unix": (_d, [c_int16, c_int16, c_int16, _d]),
    "unix2yds": (None, [_d, _i16p, _i16p, _dp]),
    "unix2ymds": (None, [_d, _i16p, _i16p, _i16p, _dp]),
    "unix2ymdhms": (None, [_d, _i16p, _i16p, _i16p, _i16p, _i16p, _dp]),
    "yd2md": (None, [c_int16, c_int16, _i16p, _i16p]),
    "isleap": (c_int32, [c_int32]),
    "jday": (c_int32, [c_int16, c_int16, c_int16]),
    "jdate": (c_int32, [c_int32, _i32p, _i32p]),
    "ymdhms2ydmsec": (None, [c_int32] * 6 + [_i32p, _i32p, _i32p]),
    "date2ydmsec": (None, [c_char_p, _i32p, _i32p, _i32p]),
    "isodate2ydmsec": (None, [c_char_p, _i32p, _i32p, _i32p]),
    "addmsec": (None, [_i32p, _i32p, _i32p, c_int32]),
    "get_time": (None, [c_void_p]),
    "ccsds_to_yds": (c_int32, [c_void_p, _i32p, _i32p, _dp]),
    "leapseconds_since_1993": (c_int32, [_d]),
    "leapseconds_since_1993_unix": (c_int32, [_d]),
    "yds2tai93": (_d, [c_int16, c_int16, _d]),
    "unix2isodate_r": (c_int, [_d, c_char, c_void_p, c_size_t]),
    "ydhmsf_r": (c_int, [_d, c_char, c_void_p, c_size_t]),
    "unix2ydhmsf_r": (c_int, [_d, c_char, c_void_p, c_size_t]),
    "zulu2unix_r": (c_int, [c_char_p, _dp]),
    "isodate2unix_r": (c_int, [c_char_p, _dp]),
    "init_leapsecond_arrays_r": (c_int, []),
    "sattime_leapsecond_info": (c_int, [POINTER(c_char_p), _i32p, _dp]),
    "yds2unix_n": (None, [c_size_t, c_void_p, c_void_p, c_void_p, c_void_p]),
    "unix2yds_n": (None, [c_size_t, c_void_p, c_void_p, c_void_p, c_void_p]),
    "unix_to_tai93_n": (c_int, [c_size_t, c_void_p, c_void_p]),
    "tai93_to_unix_n": (c_int, [c_size_t, c_void_p, c_void_p]),
    "unix_to_tai58_n": (c_int, [c_size_t, c_void_p, c_void_p]),
    "tai58_to_unix_n": (c_int, [c_size_t, c_void_p, c_void_p]),
    "ccsds_to_yds_n": (None, [c_size_t, c_void_p, c_size_t, c_void_p, c_void_p,
                              c_void_p]),
    "ccsds_to_unix_n": (None, [c_size_t, c_void_p, c_size_t, c_void_p]),
    "unix2isodate_n": (c_int, [c_size_t, c_void_p, c_char, c_void_p, c_size_t]),
    "ydhmsf_n": (c_int, [c_size_t, c_void_p, c_char, c_void_p, c_size_t]),
    "unix2ydhmsf_n": (c_int, [c_size_t, c_void_p, c_char, c_void_p, c_size_t]),
    "ymds2unix_n": (None, [c_size_t] + [c_void_p] * 5),
    "unix2ymds_n": (None, [c_size_t] + [c_void_p] * 5),
    "unix2ymdhms_n": (None, [c_size_t] + [c_void_p] * 7),
    "yd2md_n": (None, [c_size_t] + [c_void_p] * 4),
    "isleap_n": (None, [c_size_t] + [c_void_p] * 2),
    "jday_n": (None, [c_size_t] + [c_void_p] * 4),
    "jdate_n": (None, [c_size_t] + [c_void_p] * 3),
    "ymdhms2ydmsec_n": (None, [c_size_t] + [c_void_p] * 9),
    "addmsec_n": (None, [c_size_t] + [c_void_p] * 4),
    "leapseconds_since_1993_n": (c_int, [c_size_t, c_void_p, c_void_p]),
    "leapseconds_since_1993_unix_n": (c_int, [c_size_t, c_void_p, c_void_p]),
    "yds2tai93_n": (c_int, [c_size_t] + [c_void_p] * 4),
    "isodate2unix_n": (c_int, [c_size_t, c_void_p, c_size_t, c_void_p]),
    "zulu2unix_n": (c_int, [c_size_t, c_void_p, c_size_t, c_void_p]),
    "date2ydmsec_n": (c_int, [c_size_t, c_void_p, c_size_t] + [c_void_p] * 3),
    "isodate2ydmsec_n": (c_int, [c_size_t, c_void_p, c_size_t] + [c_void_p] * 3),
}

# Symbols present only in a sanitizer-instrumented build.
_SANITIZER_MARKERS = (b"__asan_init", b"__tsan_init", b"__msan_init")


def _is_instrumented(path: str) -> bool:
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return True
    return any(marker in data for marker in _SANITIZER_MARKERS)


def _installed_candidates() -> Iterator[str]:
    yield _SONAME  # LD_LIBRARY_PATH, the ld.so cache, /lib and /usr/lib
    multiarch = getattr(sys.implementation, "_multiarch", "")
    prefixes = [sys.prefix, sys.base_prefix, "/usr/local", "/usr"]
    seen = set()
    for prefix in prefixes:
        for libdir in ("lib", "lib64", os.path.join("lib", multiarch)):
            path = os.path.join(prefix, libdir, _SONAME)
            if path not in seen:
                seen.add(path)
                yield path


def _build_tree_candidates() -> List[str]:
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = glob.glob(os.path.join(root, "build", "*", "libsattime.so*"))
    found = [p for p in found if os.path.isfile(p) and not _is_instrumented(p)]
    # One build directory holds the file under several names (symlinks).
    unique = {os.path.realpath(p) for p in found}
    return sorted(unique, key=os.path.getmtime, reverse=True)


def _open(path: str) -> Optional[ctypes.CDLL]:
    try:
        return ctypes.CDLL(path)
    except OSError:
        return None


_HERE = os.path.dirname(os.path.abspath(__file__))


def _find() -> Tuple[ctypes.CDLL, str]:
    explicit = os.environ.get("SATTIME_LIBRARY")
    if explicit:
        lib = _open(explicit)
        if lib is None:
            raise ImportError(f"SATTIME_LIBRARY={explicit} cannot be loaded")
        return lib, explicit
    tried: List[str] = []
    # A wheel carries its own copy beside this file.
    bundled = os.path.join(_HERE, _SONAME)
    candidates = [bundled] if os.path.isfile(bundled) else []
    for path in candidates + list(_installed_candidates()) + _build_tree_candidates():
        tried.append(path)
        lib = _open(path)
        if lib is not None and hasattr(lib, "sattime_version"):
            return lib, path
    raise ImportError("libsattime not found; set SATTIME_LIBRARY to its path "
                      "(tried: " + ", ".join(tried) + ")")


class _Missing:
    """Stands for a function the loaded library does not export."""

    def __init__(self, name: str, path: str) -> None:
        self._name, self._path = name, path

    def __call__(self, *args: Any) -> Any:
        raise NotImplementedError(f"{self._path} does not export {self._name}()")


def _declare(lib: ctypes.CDLL, path: str) -> Dict[str, Any]:
    funcs: Dict[str, Any] = {}
    for name, (restype, argtypes) in _PROTOTYPES.items():
        try:
            f = getattr(lib, name)
        except AttributeError:
            funcs[name] = _Missing(name, path)
            continue
        f.restype = restype
        f.argtypes = argtypes
        funcs[name] = f
    return funcs


# The data tree an installed wheel carries (a valid QXVARROOT), or None.
data_root: Optional[str] = os.path.join(_HERE, "data") if os.path.isdir(os.path.join(_HERE, "data")) else None

_lib, path = _find()
C: Any = types.SimpleNamespace(**_declare(_lib, path))
version: str = C.sattime_version().decode("ascii")
if version.split(".")[0] != _EXPECTED_MAJOR:
    raise ImportError(f"{path} is sattime {version}; this package needs "
                      f"{_EXPECTED_MAJOR}.x")
