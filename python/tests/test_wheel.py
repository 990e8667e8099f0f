"""The platform wheel, as a new user gets it: built offline by pip (from the
source tree and from the sdist), installed into a fresh virtual environment,
and used with neither SATTIME_LIBRARY nor QXVARROOT set."""

import glob
import os
import subprocess
import sys
import textwrap
import zipfile

import pytest

from conftest import PACKAGE_ROOT

CHECK = textwrap.dedent("""
    import os, sattime
    here = os.path.dirname(sattime.__file__)
    print(sattime.library_path == os.path.join(here, "libsattime.so.1"))
    print(sattime.__version__ == sattime.library_version)
    print(sattime.unix_to_tai93(741484800.0))
    print(sattime.leapsecond_info().path == os.path.join(here, "data", "common", "tai-utc.dat"))
""")


def clean_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ("SATTIME_LIBRARY", "QXVARROOT", "PYTHONPATH", "SATTIME_WHEEL_LIBRARY")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_CACHE_DIR="1")
    return env


def run(args, **kw):
    done = subprocess.run(args, env=clean_env(), cwd="/", capture_output=True, text=True,
                          check=False, **kw)
    assert done.returncode == 0, done.stdout + done.stderr
    return done


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A fresh virtual environment that sees Debian's numpy."""
    where = tmp_path_factory.mktemp("venv")
    run([sys.executable, "-m", "venv", "--system-site-packages", str(where)])
    return where


def test_wheel_from_the_source_tree_installs_and_runs_alone(tmp_path, venv):
    run([sys.executable, "-m", "pip", "wheel", "--no-deps", "-w", str(tmp_path), PACKAGE_ROOT])
    (wheel,) = glob.glob(str(tmp_path / "sattime-*.whl"))
    assert not wheel.endswith("-none-any.whl"), wheel
    names = zipfile.ZipFile(wheel).namelist()
    for member in ("sattime/libsattime.so.1", "sattime/data/common/tai-utc.dat",
                   "sattime/py.typed", "sattime/_version.py"):
        assert member in names
    assert any(n.endswith(".dist-info/LICENSE") for n in names)
    python = str(venv / "bin" / "python")
    run([python, "-m", "pip", "install", "--no-deps", "--force-reinstall", wheel])
    done = run([python, "-c", CHECK])
    assert done.stdout == "True\nTrue\n15638401.0\nTrue\n"


def test_sdist_builds_the_same_wheel(tmp_path):
    sys.path.insert(0, os.path.join(PACKAGE_ROOT, "build_backend"))
    try:
        import sattime_backend
    finally:
        sys.path.pop(0)
    sdist = sattime_backend.build_sdist(str(tmp_path))
    run([sys.executable, "-m", "pip", "wheel", "--no-deps", "-w", str(tmp_path / "out"),
         str(tmp_path / sdist)])
    (wheel,) = glob.glob(str(tmp_path / "out" / "sattime-*.whl"))
    assert "sattime/libsattime.so.1" in zipfile.ZipFile(wheel).namelist()
