"""Time conversions for satellite instrument data, on top of libsattime.

Unix seconds (float, leap seconds not counted), UTC calendar parts, ISO 8601
text, year-day and zulu digit strings, Julian days, the 8-byte CCSDS
day-segmented code, and the TAI93 and TAI58 scales.

Every function takes scalars or, with numpy installed, arrays (and lists,
pandas Series, masked arrays), which broadcast together and give arrays of
their shape, 0-d for 0-d, with their mask; each array call is one call of a
bulk C function. Times may be floats, datetime.datetime (naive read as UTC),
numpy.datetime64 of any unit or pandas timestamps; anything else is a
TypeError naming the argument. One fill rule for scalars and arrays: a time
with no representation (NaN, NaT, infinities, TIME_UNDEFINED, years beyond
the field) gives "Undefined time", -32767 fields or NaT. Nothing here ends
the process: whatever the library refuses (bad text, a bad zone, no
leap-second table) raises SattimeError, a ValueError carrying the library's
message and status code. The library is found through SATTIME_LIBRARY, then
the copy inside an installed wheel, then the installed copy, then a build
tree beside this package. The TAI functions read the leap-second file that
SATTIME_LEAP_FILE or QXVARROOT names, else the freshest of the package's
data tree and the library's default files (leap_status().origin says why). sattime.dask
applies the array conversions to Dask arrays and xarray variables.

>>> import sattime
>>> t = sattime.zulu2unix("2005001000000500")
>>> sattime.unix2isodate(t, zone="G")
'2005-01-01T00:00:00.500Z'
>>> sattime.unix_to_tai93(t)
378691205.5
"""

import importlib as _importlib

# One line per module; each module's __all__ names what it adds.
from . import _library
from . import _errors, _calendar, _text, _tai, _leap, _ccsds, _instant, _epoch, _gnss
from ._errors import *
from ._calendar import *
from ._text import *
from ._tai import *
from ._leap import *
from ._ccsds import *
from ._instant import *
from ._epoch import *
from ._gnss import *

library_path: str = _library.path
library_version: str = _library.version
TIME_UNDEFINED = -32767
try:  # written into the wheel from the header's version
    __version__: str = _importlib.import_module("._version", __name__).version
except ImportError:  # a source tree: the library beside it is the same version
    __version__ = library_version

# The public API, as help(sattime) and "from sattime import *" see it: every
# module's __all__, each function and class shown as sattime's own.
__all__ = [name for module in (_errors, _calendar, _text, _tai, _leap, _ccsds, _instant, _epoch,
                               _gnss)
           for name in module.__all__] + ["TIME_UNDEFINED", "library_path", "library_version"]
for _name in __all__:
    _obj = globals()[_name]
    if (isinstance(_obj, type) or callable(_obj)) and \
            getattr(_obj, "__module__", "").startswith("sattime._"):
        try:
            _obj.__module__ = __name__
        except (AttributeError, TypeError):
            pass
del _name, _obj
