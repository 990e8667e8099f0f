"""Finding libsattime and binding its C functions for ctypes.

Every function of sattime.h is bound here and nowhere else: one row of
_PROTOTYPES per function (restype, argtypes), with the C structures the rows
name. The other modules call them as C.<name>, or through family(prefix),
a view of the same functions without a common prefix.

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
_i64p = POINTER(c_int64)
_dp = POINTER(c_double)
_u8p = POINTER(c_uint8)
_n = c_size_t
_v = c_void_p


class CInstant(ctypes.Structure):
    """sattime_instant."""

    _fields_ = [("sec", c_int64), ("asec", c_int64)]


class CCivil(ctypes.Structure):
    """sattime_civil."""

    _fields_ = [("year", c_int32), ("month", c_int32), ("day", c_int32), ("yday", c_int32),
                ("hour", c_int32), ("minute", c_int32), ("second", c_int32), ("asec", c_int64)]


class CEpoch(ctypes.Structure):
    """sattime_epoch."""

    _fields_ = [("scale", c_int), ("origin", CInstant), ("unit_num", c_int64),
                ("unit_den", c_int64)]


class CCuc(ctypes.Structure):
    """sattime_cuc_format."""

    _fields_ = [("coarse", c_int), ("fine", c_int), ("epoch", CInstant)]


class CCds(ctypes.Structure):
    """sattime_cds_format."""

    _fields_ = [("day_octets", c_int), ("submilli_octets", c_int), ("epoch_days", c_int32)]


class CCcs(ctypes.Structure):
    """sattime_ccs_format."""

    _fields_ = [("doy", c_int), ("subsec_octets", c_int)]


class CLeapStatus(ctypes.Structure):
    """struct sattime_leap_status."""

    _fields_ = [("path", c_char_p), ("format", c_int), ("steps", c_int32),
                ("tai_utc", c_int32), ("last_step_unix", c_double),
                ("expiry_unix", c_double), ("expired", c_int),
                ("stopped_line", c_int32), ("irregular_step", c_int32),
                ("records", c_int32)]


_instp = POINTER(CInstant)
_civp = POINTER(CCivil)
_epochp = POINTER(CEpoch)
_cucp = POINTER(CCuc)
_cdsp = POINTER(CCds)
_ccsp = POINTER(CCcs)

# name: (restype, argtypes), one row per function of sattime.h, in the
# header's order. void* stands for arrays and buffers, which the callers pass
# as addresses (numpy data pointers or ctypes arrays). Functions that end the
# process or return a shared buffer are declared too, though the package calls
# their _r or _n forms. tests/consumers/run.sh fails when a header function
# has no row here.
_PROTOTYPES = {
    # Classic functions
    "sattime_strerror": (c_char_p, [c_int]),
    "sattime_version": (c_char_p, []),
    "now": (_d, []),
    "gmt_offset": (c_int64, []),
    "yds2unix": (_d, [c_int16, c_int16, _d]),
    "yds2unix_": (_d, [_i16p, _i16p, _dp]),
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
    "get_time": (None, [_v]),
    "ccsds_to_yds": (c_int32, [_v, _i32p, _i32p, _dp]),
    "unix2isodate": (c_char_p, [_d, c_char]),
    "isodate2unix": (_d, [c_char_p]),
    "ydhmsf": (c_char_p, [_d, c_char]),
    "unix2ydhmsf": (c_char_p, [_d, c_char]),
    "zulu2unix": (_d, [c_char_p]),
    "init_leapsecond_arrays": (None, []),
    "leapseconds_since_1993": (c_int32, [_d]),
    "leapseconds_since_1993_unix": (c_int32, [_d]),
    "unix_to_tai93": (_d, [_d]),
    "tai93_to_unix": (_d, [_d]),
    "unix_to_tai58": (_d, [_d]),
    "tai58_to_unix": (_d, [_d]),
    "yds2tai93": (_d, [c_int16, c_int16, _d]),
    # Status-returning forms
    "unix2isodate_r": (c_int, [_d, c_char, _v, _n]),
    "ydhmsf_r": (c_int, [_d, c_char, _v, _n]),
    "unix2ydhmsf_r": (c_int, [_d, c_char, _v, _n]),
    "zulu2unix_r": (c_int, [c_char_p, _dp]),
    "isodate2unix_r": (c_int, [c_char_p, _dp]),
    "init_leapsecond_arrays_r": (c_int, []),
    "sattime_leapsecond_info": (c_int, [POINTER(c_char_p), _i32p, _dp]),
    # Leap-second data
    "sattime_leap_load": (c_int, [c_char_p]),
    "sattime_leap_status": (c_int, [POINTER(CLeapStatus)]),
    "sattime_leap_search_path": (c_char_p, [_n]),
    # Bulk forms
    "yds2unix_n": (None, [_n, _v, _v, _v, _v]),
    "unix2yds_n": (None, [_n, _v, _v, _v, _v]),
    "unix_to_tai93_n": (c_int, [_n, _v, _v]),
    "tai93_to_unix_n": (c_int, [_n, _v, _v]),
    "unix_to_tai58_n": (c_int, [_n, _v, _v]),
    "tai58_to_unix_n": (c_int, [_n, _v, _v]),
    "ccsds_to_yds_n": (None, [_n, _v, _n, _v, _v, _v]),
    "ccsds_to_unix_n": (None, [_n, _v, _n, _v]),
    "unix2isodate_n": (c_int, [_n, _v, c_char, _v, _n]),
    "ydhmsf_n": (c_int, [_n, _v, c_char, _v, _n]),
    "unix2ydhmsf_n": (c_int, [_n, _v, c_char, _v, _n]),
    "ymds2unix_n": (None, [_n] + [_v] * 5),
    "unix2ymds_n": (None, [_n] + [_v] * 5),
    "unix2ymdhms_n": (None, [_n] + [_v] * 7),
    "yd2md_n": (None, [_n] + [_v] * 4),
    "isleap_n": (None, [_n] + [_v] * 2),
    "jday_n": (None, [_n] + [_v] * 4),
    "jdate_n": (None, [_n] + [_v] * 3),
    "ymdhms2ydmsec_n": (None, [_n] + [_v] * 9),
    "addmsec_n": (None, [_n] + [_v] * 4),
    "leapseconds_since_1993_n": (c_int, [_n, _v, _v]),
    "leapseconds_since_1993_unix_n": (c_int, [_n, _v, _v]),
    "yds2tai93_n": (c_int, [_n] + [_v] * 4),
    "isodate2unix_n": (c_int, [_n, _v, _n, _v]),
    "zulu2unix_n": (c_int, [_n, _v, _n, _v]),
    "date2ydmsec_n": (c_int, [_n, _v, _n] + [_v] * 3),
    "isodate2ydmsec_n": (c_int, [_n, _v, _n] + [_v] * 3),
    # Exact instants
    "sattime_from_civil": (c_int, [_civp, c_int, _instp]),
    "sattime_to_civil": (c_int, [CInstant, c_int, _civp]),
    "sattime_parse": (c_int, [c_char_p, c_int, _instp]),
    "sattime_format": (c_int, [CInstant, c_int, c_char, c_int, _v, _n]),
    "sattime_from_unix": (c_int, [_d, _instp]),
    "sattime_to_unix": (_d, [CInstant]),
    "sattime_from_tai58": (c_int, [_d, _instp]),
    "sattime_to_tai58": (_d, [CInstant]),
    "sattime_from_tai93": (c_int, [_d, _instp]),
    "sattime_to_tai93": (_d, [CInstant]),
    "sattime_to_gps_week": (c_int, [CInstant, _i32p, _i32p, _i64p]),
    "sattime_from_gps_week": (c_int, [c_int32, c_int32, c_int64, _instp]),
    "sattime_add": (c_int, [CInstant, c_int64, c_int64, _instp]),
    "sattime_diff": (c_int, [CInstant, CInstant, _i64p, _i64p]),
    "sattime_from_unix_n": (c_int, [_n, _v, _v, _v]),
    "sattime_to_unix_n": (c_int, [_n, _v, _v, _v]),
    "sattime_parse_n": (c_int, [_n, _v, _n, c_int, _v, _v]),
    "sattime_format_n": (c_int, [_n, _v, c_int, c_char, c_int, _v, _n, _v]),
    "sattime_from_tai58_n": (c_int, [_n, _v, _v, _v]),
    "sattime_to_tai58_n": (c_int, [_n, _v, _v, _v]),
    "sattime_from_tai93_n": (c_int, [_n, _v, _v, _v]),
    "sattime_to_tai93_n": (c_int, [_n, _v, _v, _v]),
    # Civil fields as text, and the loaded steps
    "sattime_civil_check": (c_int, [_civp, _v, _n]),
    "sattime_civil_format": (c_int, [_civp, c_char, c_int, _v, _n]),
    "sattime_civil_parse": (c_int, [c_char_p, _civp, _i32p]),
    "sattime_leap_step": (c_int, [_n, _dp, _i32p]),
    # Satellite navigation time
    "sattime_to_gnss_week": (c_int, [c_int, CInstant, _i32p, _i32p, _i64p]),
    "sattime_from_gnss_week": (c_int, [c_int, c_int32, c_int32, c_int64, _instp]),
    "sattime_gnss_week_resolve": (c_int, [c_int, c_int32, c_int, CInstant, _i32p]),
    "sattime_to_glonass_day": (c_int, [CInstant, _i32p, _i32p, _i32p, _i64p]),
    "sattime_from_glonass_day": (c_int, [c_int32, c_int32, c_int32, c_int64, _instp]),
    "sattime_rinex_epoch_parse": (c_int, [_v, _n, c_int, _instp, POINTER(c_int), POINTER(c_int)]),
    "sattime_rinex_epoch_format": (c_int, [c_int, CInstant, c_int, c_int, c_int, _v, _n]),
    # Counts since an epoch
    "sattime_epoch_named": (c_int, [c_char_p, _epochp]),
    "sattime_epoch_cf": (c_int, [c_char_p, c_char_p, c_char_p, _epochp]),
    "sattime_from_count": (c_int, [_epochp, c_int64, _instp]),
    "sattime_from_countf": (c_int, [_epochp, _d, _instp]),
    "sattime_to_count": (c_int, [_epochp, CInstant, _i64p]),
    "sattime_to_countf": (c_int, [_epochp, CInstant, _dp]),
    "sattime_from_count_n": (c_int, [_n, _epochp, _v, _v, _v]),
    "sattime_from_countf_n": (c_int, [_n, _epochp, _v, _v, _v]),
    "sattime_to_count_n": (c_int, [_n, _epochp, _v, _v, _v]),
    "sattime_to_countf_n": (c_int, [_n, _epochp, _v, _v, _v]),
    # CCSDS codes
    "sattime_cuc_decode": (c_int, [_v, _n, _cucp, _instp]),
    "sattime_cuc_encode": (c_int, [CInstant, _cucp, _v, _n]),
    "sattime_cds_decode": (c_int, [_v, _n, _cdsp, _instp]),
    "sattime_cds_encode": (c_int, [CInstant, _cdsp, _v, _n]),
    "sattime_cuc_to_unix": (c_int, [_v, _n, _cucp, _dp]),
    "sattime_cuc_to_tai58": (c_int, [_v, _n, _cucp, _dp]),
    "sattime_cds_to_unix": (c_int, [_v, _n, _cdsp, _dp]),
    "sattime_cds_to_tai58": (c_int, [_v, _n, _cdsp, _dp]),
    "sattime_pfield_read": (c_int, [_v, _n, POINTER(c_int), _cucp, _cdsp, POINTER(_n)]),
    "sattime_pfield_write": (c_int, [c_int, _cucp, _cdsp, _v, _n, POINTER(_n)]),
    "sattime_ccs_decode": (c_int, [_v, _n, _ccsp, _instp]),
    "sattime_ccs_encode": (c_int, [CInstant, _ccsp, _v, _n]),
    "sattime_ccs_decode_n": (c_int, [_n, _v, _n, _ccsp, _v]),
    "sattime_ccs_encode_n": (c_int, [_n, _v, _ccsp, _v, _n]),
    "sattime_pfield_read_ccs": (c_int, [_v, _n, _ccsp, POINTER(_n)]),
    "sattime_pfield_write_ccs": (c_int, [_ccsp, _v, _n, POINTER(_n)]),
    "sattime_cuc_decode_n": (c_int, [_n, _v, _n, _cucp, _v]),
    "sattime_cuc_encode_n": (c_int, [_n, _v, _cucp, _v, _n]),
    "sattime_cds_decode_n": (c_int, [_n, _v, _n, _cdsp, _v]),
    "sattime_cds_encode_n": (c_int, [_n, _v, _cdsp, _v, _n]),
    "sattime_cuc_to_unix_n": (c_int, [_n, _v, _n, _cucp, _v]),
    "sattime_cuc_to_tai58_n": (c_int, [_n, _v, _n, _cucp, _v]),
    "sattime_cds_to_unix_n": (c_int, [_n, _v, _n, _cdsp, _v]),
    "sattime_cds_to_tai58_n": (c_int, [_n, _v, _n, _cdsp, _v]),
    # Text records checked for the text-in bulk forms
    "sattime_text_check_n": (c_size_t, [_n, _v, _n, c_int, _v]),
    # The default leap-second table
    "sattime_leap_default_path": (c_char_p, [_n]),
    "sattime_leap_load_freshest": (c_int, [POINTER(c_char_p), _n]),
    "sattime_leap_probe": (c_int, [c_char_p, _dp]),
    "sattime_leap_origin": (c_int, [_v, _n]),
    # Why a load failed
    "sattime_leap_error": (c_int, [POINTER(c_char_p), _i32p, _v, _n]),
    # Decimal seconds as text
    "sattime_decimal_parse": (c_int, [_v, _n, _i64p, _i64p]),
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


def family(prefix: str) -> Any:
    """The bound functions whose names start with prefix, under the rest of
    their names: family("sattime_cuc_").decode is C.sattime_cuc_decode."""
    return types.SimpleNamespace(**{name[len(prefix):]: f for name, f in vars(C).items()
                                    if name.startswith(prefix)})


version: str = C.sattime_version().decode("ascii")
if version.split(".")[0] != _EXPECTED_MAJOR:
    raise ImportError(f"{path} is sattime {version}; this package needs "
                      f"{_EXPECTED_MAJOR}.x")
