"""The package's one exception and the library's status codes."""

from __future__ import annotations

from typing import Any

from ._library import C

__all__ = [
    "OK", "NOEPOCH", "EBADTEXT", "EBADZONE", "ERANGE", "ESIZE", "ENOROOT", "ENOFILE", "EFULL", "EREAD",
    "EHASH", "EFIELD", "EARG", "EEMPTY", "SattimeError"
]

# The library's status codes (SATTIME_<name> in sattime.h), the package's one
# table of them. tests/consumers/run.sh checks it against the header.
OK = 0
NOEPOCH = 1  # not an error: a RINEX event record without a date
EBADTEXT = -1
EBADZONE = -2
ERANGE = -3
ESIZE = -4
ENOROOT = -5
ENOFILE = -6
EFULL = -7
EREAD = -8
EHASH = -9
EFIELD = -10
EARG = -11
EEMPTY = -12


class SattimeError(ValueError):
    """A conversion the library refused; ``code`` is its status code.

    The message is the library's own text for the code (sattime_strerror),
    followed by the offending value where there is one.

    >>> import sattime
    >>> try:
    ...     sattime.zulu2unix("2005")
    ... except sattime.SattimeError as e:
    ...     print(e.code == sattime.EBADTEXT, e)
    True text is not in the expected form: '2005'
    """

    __module__ = "sattime"

    def __init__(self, code: int, detail: Any = None) -> None:
        self.code = code
        message = C.sattime_strerror(code).decode("ascii")
        if detail is not None:
            message = f"{message}: {detail}"
        super().__init__(message)


def check(status: int, detail: Any = None) -> None:
    if status != OK:
        raise SattimeError(status, detail)
