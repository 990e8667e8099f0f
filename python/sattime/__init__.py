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

from ._library import path as library_path, version as library_version
from ._errors import (SattimeError, OK, EBADTEXT, EBADZONE, ERANGE, ESIZE, ENOROOT,
                      ENOFILE, EFULL, EREAD)
from ._calendar import (YDS, YMDS, YMDHMS, MonthDay, YearDay, YDMsec, now, gmt_offset,
                        yds2unix, ymds2unix, unix2yds, unix2ymds, unix2ymdhms, yd2md,
                        isleap, jday, jdate, ymdhms2ydmsec, date2ydmsec, isodate2ydmsec,
                        addmsec)
from ._text import (ISODATE_SIZE, YDHMSF_SIZE, CCSDS_SIZE, unix2isodate, ydhmsf,
                    unix2ydhmsf, get_time, isodate2unix, zulu2unix, ccsds_to_yds,
                    ccsds_to_unix)
from ._tai import (LeapSecondInfo, init_leapsecond_arrays, leapsecond_info,
                   leapseconds_since_1993, leapseconds_since_1993_unix, unix_to_tai93,
                   tai93_to_unix, unix_to_tai58, tai58_to_unix, yds2tai93)
from ._leap import (LeapStatus, SattimeWarning, leap_status, leap_load, EHASH, LEAP_TAIUTC,
                    LEAP_LIST, LEAP_IERS)

from ._ccsds import (Instant, CucFormat, CdsFormat, INSTANT_DTYPE, PFIELD_CUC_AGENCY, PFIELD_CUC,
                     PFIELD_CDS, cuc_decode, cuc_encode, cds_decode, cds_encode, cuc_to_unix,
                     cuc_to_tai58, cds_to_unix, cds_to_tai58, pfield_read, pfield_write)

TIME_UNDEFINED = -32767
__version__ = "1.0.0"

__all__ = [name for name in dir() if not name.startswith("_")]
