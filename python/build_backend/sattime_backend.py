"""A build backend that needs nothing but the standard library and cmake.

A wheel holds the package's Python files, the C library built from the
source tree with cmake (sattime/libsattime.so.1), and the run-time data tree
(sattime/data, a valid QXVARROOT), so an installed wheel needs neither
SATTIME_LIBRARY nor QXVARROOT. The version is the one the public header
defines. With no build requirements, pip builds it offline even with build
isolation on. Set SATTIME_WHEEL_LIBRARY to a built libsattime.so to package
that file instead of building one.
"""

import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sysconfig
import tarfile
import tempfile
import zipfile

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_PACKAGE = "sattime"
_SONAME = "libsattime.so.1"
# What the C library's build needs, copied into an sdist under csrc/.
_C_TREE = ["CMakeLists.txt", "LICENSE", "cmake", "include", "src", "data"]


def _c_root():
    """The C source tree: the repository around python/, or an sdist's csrc/."""
    for root in (os.path.dirname(_ROOT), os.path.join(_ROOT, "csrc")):
        if os.path.isfile(os.path.join(root, "include", "sattime.h")):
            return root
    raise RuntimeError("no C source tree (include/sattime.h) beside the package")


def _version():
    with open(os.path.join(_c_root(), "include", "sattime.h"), encoding="utf-8") as f:
        parts = dict(re.findall(r"^#define SATTIME_VERSION_(MAJOR|MINOR|PATCH) (\d+)",
                                f.read(), re.MULTILINE))
    return f"{parts['MAJOR']}.{parts['MINOR']}.{parts['PATCH']}"


def _project():
    with open(os.path.join(_ROOT, "pyproject.toml"), encoding="utf-8") as f:
        text = f.read()
    fields = {"version": _version()}
    for key in ("name", "description", "requires-python"):
        match = re.search(rf'^{key}\s*=\s*"([^"]*)"', text, re.MULTILINE)
        fields[key] = match.group(1) if match else ""
    return fields


def _metadata(p):
    return (f"Metadata-Version: 2.1\nName: {p['name']}\nVersion: {p['version']}\n"
            f"Summary: {p['description']}\nRequires-Python: {p['requires-python']}\n"
            "License: BSD-3-Clause\n"
            "Provides-Extra: numpy\nRequires-Dist: numpy; extra == \"numpy\"\n")


def _dist_info(p):
    return f"{p['name']}-{p['version']}.dist-info"


def _platform_tag():
    return re.sub(r"[-.]", "_", sysconfig.get_platform())


def _wheel_name(p, tag):
    return f"{p['name']}-{p['version']}-{tag}.whl"


def _digest(data):
    raw = hashlib.sha256(data).digest()
    return "sha256=" + base64.urlsafe_b64encode(raw).rstrip(b"=").decode("ascii")


def _write_wheel(directory, files, platform=False):
    """files: list of (archive path, bytes). Adds the dist-info and RECORD."""
    p = _project()
    info = _dist_info(p)
    tag = f"py3-none-{_platform_tag()}" if platform else "py3-none-any"
    purelib = "false" if platform else "true"
    with open(os.path.join(_c_root(), "LICENSE"), "rb") as f:
        license_text = f.read()
    files = files + [
        (f"{info}/METADATA", _metadata(p).encode()),
        (f"{info}/WHEEL", f"Wheel-Version: 1.0\nGenerator: sattime_backend\n"
                          f"Root-Is-Purelib: {purelib}\nTag: {tag}\n".encode()),
        (f"{info}/top_level.txt", f"{_PACKAGE}\n".encode()),
        (f"{info}/LICENSE", license_text),
    ]
    record = "".join(f"{name},{_digest(data)},{len(data)}\n" for name, data in files)
    record += f"{info}/RECORD,,\n"
    name = _wheel_name(p, tag)
    with zipfile.ZipFile(os.path.join(directory, name), "w", zipfile.ZIP_DEFLATED) as z:
        for path, data in files + [(f"{info}/RECORD", record.encode())]:
            entry = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o755 if ".so" in path else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
    return name


def _sources():
    package_dir = os.path.join(_ROOT, _PACKAGE)
    for entry in sorted(os.listdir(package_dir)):
        if entry.endswith(".py") or entry == "py.typed":
            with open(os.path.join(package_dir, entry), "rb") as f:
                yield f"{_PACKAGE}/{entry}", f.read()


def _data_files():
    data = os.path.join(_c_root(), "data")
    for here, dirs, names in os.walk(data):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(here, name)
            rel = os.path.relpath(path, data).replace(os.sep, "/")
            with open(path, "rb") as f:
                yield f"{_PACKAGE}/data/{rel}", f.read()


def _library():
    """The bytes of a libsattime built in release mode (or SATTIME_WHEEL_LIBRARY)."""
    given = os.environ.get("SATTIME_WHEEL_LIBRARY")
    if given:
        with open(given, "rb") as f:
            return f.read()
    cmake = shutil.which("cmake")
    if cmake is None:
        raise RuntimeError("building the sattime wheel needs cmake on PATH")
    with tempfile.TemporaryDirectory(prefix="sattime-wheel-") as build:
        options = ["-DCMAKE_BUILD_TYPE=Release", "-DSATTIME_BUILD_TESTS=OFF",
                   "-DSATTIME_BUILD_TOOLS=OFF", "-DSATTIME_BUILD_EXAMPLES=OFF",
                   "-DSATTIME_BUILD_FORTRAN=OFF", "-DSATTIME_BUILD_DOCS=OFF"]
        subprocess.run([cmake, "-S", _c_root(), "-B", build] + options, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([cmake, "--build", build, "--target", "sattime", "--parallel"],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(build, _SONAME), "rb") as f:  # the link resolves
            return f.read()


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    p = _project()
    info = os.path.join(metadata_directory, _dist_info(p))
    os.makedirs(info, exist_ok=True)
    with open(os.path.join(info, "METADATA"), "w", encoding="utf-8") as f:
        f.write(_metadata(p))
    return _dist_info(p)


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = f'version = "{_version()}"\n'.encode()
    files = list(_sources()) + list(_data_files()) + [
        (f"{_PACKAGE}/_version.py", version),
        (f"{_PACKAGE}/{_SONAME}", _library()),
    ]
    return _write_wheel(wheel_directory, files, platform=True)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # A .pth line puts this source directory on sys.path.
    return _write_wheel(wheel_directory, [(f"{_PACKAGE}_editable.pth", f"{_ROOT}\n".encode())])


def build_sdist(sdist_directory, config_settings=None):
    p = _project()
    base = f"{p['name']}-{p['version']}"
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as tar:
        for rel in ["pyproject.toml", "build_backend/sattime_backend.py"] + \
                   [path for path, _ in _sources()]:
            tar.add(os.path.join(_ROOT, rel), arcname=f"{base}/{rel}")
        for rel in _C_TREE:
            tar.add(os.path.join(_c_root(), rel), arcname=f"{base}/csrc/{rel}")
        pkg_info = _metadata(p).encode()
        member = tarfile.TarInfo(f"{base}/PKG-INFO")
        member.size = len(pkg_info)
        tar.addfile(member, io.BytesIO(pkg_info))
    return name
