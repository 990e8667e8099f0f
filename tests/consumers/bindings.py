"""Checks that the Python and Fortran bindings answer to sattime.h.

Every SATTIME_API function of the header must have a row in the Python
prototype table (python/sattime/_library.py) that binds against the
installed library, and a bind(C) interface in fortran/sattime.f90; every
status code of the header must be in each binding's status table with the
header's value; every structure the bindings declare must have the header's
fields in the header's order. Prints one line per fault, naming the function or code, and
exits 1 if there is any.

usage: bindings.py HEADER SOURCE_DIR LIBRARY
"""

import ctypes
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


def header_structs(text):
    """Field names, in order, of each struct of the header, by struct name."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    structs = {}
    for m in re.finditer(r"struct\s+(\w+)\s*\{(.*?)\}", text, re.S):
        fields = []
        for decl in m.group(2).split(";"):
            decl = decl.strip()
            if not decl:
                continue
            # "int32_t month, day" or "const char* path": the names after the type.
            first, *rest = [d.strip() for d in decl.split(",")]
            fields.append(re.findall(r"(\w+)\s*$", first)[0])
            fields.extend(re.findall(r"(\w+)\s*$", r)[0] for r in rest)
        structs[m.group(1)] = fields
    return structs


def fortran_types(text):
    """Component names, in order, of each bind(C) derived type."""
    types = {}
    for m in re.finditer(r"type\s*,\s*bind\(C\)[^:]*::\s*(\w+)\s*\n(.*?)\n\s*end type", text,
                         re.S | re.I):
        fields = []
        for line in m.group(2).splitlines():
            line = line.split("!")[0]
            if "::" not in line:
                continue
            names = line.split("::", 1)[1]
            fields.extend(re.sub(r"=.*", "", n).strip() for n in names.split(","))
        types[m.group(1)] = fields
    return types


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

    structs = header_structs(header)
    for cls in vars(_library).values():
        if not (isinstance(cls, type) and issubclass(cls, ctypes.Structure) and cls.__doc__):
            continue
        name = cls.__doc__.strip().rstrip(".").split()[-1]
        want = structs.get(name)
        got = [f[0] for f in cls._fields_]
        if want is None:
            faults.append(f"{cls.__name__}: names {name}, which sattime.h does not define")
        elif got != want:
            faults.append(f"{name}: python/sattime/_library.py {cls.__name__} has fields {got}, "
                          f"sattime.h {want}")

    fortran = open(os.path.join(source_dir, "fortran", "sattime.f90")).read()
    for ftype, got in fortran_types(fortran).items():
        name = ftype[:-2] if ftype.endswith("_t") else ftype
        want = structs.get(name)
        if want is not None and got != want:
            faults.append(f"{name}: fortran/sattime.f90 type {ftype} has fields {got}, "
                          f"sattime.h {want}")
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
