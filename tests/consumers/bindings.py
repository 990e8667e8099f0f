"""Checks that the Python and Fortran bindings answer to sattime.h.

Every SATTIME_API function of the header must have a row in the Python
prototype table (python/sattime/_library.py) that binds against the
installed library, and a bind(C) interface in fortran/sattime.f90; every
status code of the header must be in each binding's status table with the
header's value. Prints one line per fault, naming the function or code, and
exits 1 if there is any.

usage: bindings.py HEADER SOURCE_DIR LIBRARY
"""

import os
import re
import sys


def header_functions(text):
    names = set()
    for decl in re.findall(r"^SATTIME_API\s[^(]*\(", text, re.M):
        names.add(re.search(r"([A-Za-z0-9_]+)\s*\($", decl).group(1))
    return names


def header_status_codes(text):
    """SATTIME_OK and the codes defined beside it, plus any SATTIME_E* code."""
    codes = {}
    lines = text.splitlines()
    define = re.compile(r"#define\s+SATTIME_([A-Z0-9_]+)\s+\(?\s*(-?\d+)\s*\)?")
    for i, line in enumerate(lines):
        if re.match(r"#define\s+SATTIME_OK\s", line):
            for block in lines[i:]:
                m = define.match(block)
                if not m:
                    break
                codes[m.group(1)] = int(m.group(2))
    for m in define.finditer(text):
        if re.fullmatch(r"E[A-Z0-9]+", m.group(1)):
            codes[m.group(1)] = int(m.group(2))
    return codes


def main(header_path, source_dir, library):
    header = open(header_path).read()
    functions = header_functions(header)
    codes = header_status_codes(header)
    faults = []

    os.environ["SATTIME_LIBRARY"] = library
    sys.path.insert(0, os.path.join(source_dir, "python"))
    from sattime import _errors, _library  # noqa: E402  (needs the path above)

    table = _library._PROTOTYPES
    for name in sorted(functions - set(table)):
        faults.append(f"{name}: no ctypes prototype in python/sattime/_library.py _PROTOTYPES")
    for name in sorted(set(table) - functions):
        faults.append(f"{name}: ctypes prototype for a function sattime.h does not declare")
    for name in sorted(functions & set(table)):
        if isinstance(getattr(_library.C, name), _library._Missing):
            faults.append(f"{name}: ctypes prototype does not bind to {library}")
    for name, value in sorted(codes.items()):
        got = getattr(_errors, name, None)
        if got != value:
            faults.append(f"SATTIME_{name}: python/sattime/_errors.py has {got}, "
                          f"sattime.h {value}")

    fortran = open(os.path.join(source_dir, "fortran", "sattime.f90")).read()
    bound = set(re.findall(r'bind\(\s*C\s*,\s*name\s*=\s*"([A-Za-z0-9_]+)"', fortran, re.I))
    for name in sorted(functions - bound):
        faults.append(f'{name}: no Fortran interface (bind(C, name="{name}")) in '
                      "fortran/sattime.f90")
    for name, value in sorted(codes.items()):
        found = re.findall(rf"\bSATTIME_{name}\s*=\s*(-?\d+)", fortran)
        if [int(v) for v in found] != [value]:
            faults.append(f"SATTIME_{name}: fortran/sattime.f90 defines it as {found or 'nothing'}"
                          f" (one parameter wanted), sattime.h as {value}")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
