"""Time conversions for satellite instrument data, on top of libsattime.

Unix seconds (float, leap seconds not counted), UTC calendar parts, ISO 8601
text, year-day and zulu digit strings, Julian days, the 8-byte CCSDS
day-segmented code, and the TAI93 and TAI58 scales.

Every function takes scalars or, with numpy installed, arrays (and lists),
which broadcast together and give arrays. Nothing here ends the process:
whatever the library refuses raises SattimeError, a ValueError carrying the
library's message and status code. The library is found through
SATTIME_LIBRARY, then the installed copy, then a build tree beside this
package. The TAI functions read the leap-second table under QXVARROOT.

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
from ._errors import *
from ._calendar import *
from ._text import *
from ._tai import *

library_path: str = _library.path
library_version: str = _library.version
TIME_UNDEFINED = -32767
try:  # written into the wheel from the header's version
    __version__: str = _importlib.import_module("._version", __name__).version
except ImportError:  # a source tree: the library beside it is the same version
    __version__ = library_version
