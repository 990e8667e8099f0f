"""How the package finds the library, works without numpy, and never ends
the process; each scenario in a child interpreter of its own."""

import os
import re
import shutil
import textwrap

import sattime
from conftest import PACKAGE_ROOT, run_python

REAL_LIBRARY = sattime.library_path


def copy_package(repo):
    """A source tree at repo with python/sattime, for the build-tree search."""
    shutil.copytree(os.path.join(PACKAGE_ROOT, "sattime"), os.path.join(repo, "python", "sattime"))
    return os.path.join(repo, "python")


def test_sattime_library_is_tried_first(tmp_path):
    copy = str(tmp_path / "libsattime-copy.so")
    shutil.copy(REAL_LIBRARY, copy)
    done = run_python("import sattime; print(sattime.library_path)", SATTIME_LIBRARY=copy)
    assert (done.stdout, done.returncode) == (copy + "\n", 0)


def test_unloadable_sattime_library_fails_the_import(tmp_path):
    bogus = tmp_path / "libsattime.so"
    bogus.write_bytes(b"not a shared object")
    done = run_python("import sattime", SATTIME_LIBRARY=str(bogus))
    assert done.returncode == 1
    assert f"ImportError: SATTIME_LIBRARY={bogus} cannot be loaded" in done.stderr


# Makes the child's loader refuse every library outside the given tree, and
# records which files the package asked for.
CONFINE = textwrap.dedent("""
    import ctypes
    real, asked = ctypes.CDLL, []
    def confined(name, *a, **k):
        if "sattime" in str(name):
            asked.append(str(name))
            if not str(name).startswith({root!r}):
                raise OSError("outside the test tree")
        return real(name, *a, **k)
    ctypes.CDLL = confined
""")


def test_build_tree_search_skips_sanitizer_builds(tmp_path):
    repo = tmp_path / "repo"
    python_dir = copy_package(str(repo))
    plain = repo / "build" / "dev" / "libsattime.so.1.0.0"
    plain.parent.mkdir(parents=True)
    shutil.copy(REAL_LIBRARY, plain)
    instrumented = repo / "build" / "asan" / "libsattime.so"
    instrumented.parent.mkdir(parents=True)
    # Newer than the plain copy; loading a real one would abort the interpreter.
    instrumented.write_bytes(b"\x7fELF stand-in holding __asan_init")
    code = CONFINE.format(root=str(repo)) + textwrap.dedent("""
        import sattime
        print(sattime.library_path)
        print([p for p in asked if p.startswith({root!r})])
    """).format(root=str(repo))
    done = run_python(code, SATTIME_LIBRARY=None, PYTHONPATH=python_dir)
    assert done.stdout == f"{plain}\n{[str(plain)]}\n"
    assert (done.stderr, done.returncode) == ("", 0)


def test_no_library_anywhere_is_an_import_error(tmp_path):
    repo = tmp_path / "repo"
    python_dir = copy_package(str(repo))
    code = CONFINE.format(root=str(repo)) + textwrap.dedent("""
        try:
            import sattime
        except ImportError as e:
            print(str(e).startswith("libsattime not found; set SATTIME_LIBRARY"))
    """)
    done = run_python(code, SATTIME_LIBRARY=None, PYTHONPATH=python_dir)
    assert (done.stdout, done.stderr, done.returncode) == ("True\n", "", 0)


def test_scalars_work_without_numpy():
    code = textwrap.dedent("""
        import sys
        sys.modules["numpy"] = None  # makes "import numpy" fail
        import sattime
        print(sattime.unix2isodate(sattime.yds2unix(2005, 1, 0.5)))
        print(sattime.ccsds_to_yds(bytes.fromhex("31f002932e0001f4")))
        t = sattime.cuc_decode(bytes.fromhex("0000000a8000"), sattime.CucFormat(4, 2))
        print(repr(t), sattime.cds_encode(sattime.Instant.parse("2005-001"), (2, 0)).hex())
        try:
            sattime.yds2unix([2005], 1, 0.0)
        except TypeError as e:
            print(e)
    """)
    done = run_python(code)
    assert done.stdout == ("2005-01-01T00:00:00.500Z\n"
                           "YDS(year=1993, day=1, secs=43200.0005)\n"
                           "Instant(10, 500000000000000000) 430f00000000\n"
                           "array arguments need numpy\n")
    assert (done.stderr, done.returncode) == ("", 0)


def test_refusals_never_end_the_process():
    code = textwrap.dedent("""
        import sattime
        for call in (lambda: sattime.unix2isodate(0.0, "X"),
                     lambda: sattime.ydhmsf(0.0, "X"),
                     lambda: sattime.unix2ydhmsf(0.0, "X"),
                     lambda: sattime.zulu2unix("12345"),
                     lambda: sattime.zulu2unix("abcdefg"),
                     lambda: sattime.isodate2unix("")):
            try:
                call()
            except ValueError as e:
                print(type(e).__name__, e.code)
        print("still running")
    """)
    done = run_python(code)
    assert done.stdout == "SattimeError -2\n" * 3 + "SattimeError -1\n" * 3 + "still running\n"
    assert (done.stderr, done.returncode) == ("", 0)


def test_library_facts():
    with open(os.path.join(PACKAGE_ROOT, "..", "include", "sattime.h"), encoding="utf-8") as f:
        parts = re.findall(r"#define SATTIME_VERSION_(?:MAJOR|MINOR|PATCH) (\d+)", f.read())
    assert sattime.library_version == ".".join(parts) == sattime.__version__
    assert sattime.TIME_UNDEFINED == -32767
    assert issubclass(sattime.SattimeError, ValueError)


def test_license_is_named_everywhere():
    repo = os.path.dirname(PACKAGE_ROOT)
    with open(os.path.join(repo, "LICENSE"), encoding="utf-8") as f:
        assert f.readline().strip() == "BSD 3-Clause License"
    for path, text in (("python/pyproject.toml", 'license = {text = "BSD-3-Clause"}'),
                       ("cmake/sattimeConfig.cmake.in", 'set(sattime_LICENSE "BSD-3-Clause")'),
                       ("README.md", "BSD 3-Clause License")):
        with open(os.path.join(repo, path), encoding="utf-8") as f:
            assert text in f.read(), path


def test_help_lists_every_public_name():
    """help(sattime) shows every public function and class: __all__ holds each
    public name of the package, and each shows as sattime's own."""
    import inspect
    import pydoc
    import types
    public = {name for name, obj in vars(sattime).items()
              if not name.startswith("_") and not isinstance(obj, types.ModuleType)}
    assert sorted(public - set(sattime.__all__)) == []
    assert sorted(set(sattime.__all__) - public) == []
    text = pydoc.render_doc(sattime, renderer=pydoc.plaintext)
    for name in sattime.__all__:
        obj = getattr(sattime, name)
        if inspect.isfunction(obj) or inspect.isclass(obj):
            assert obj.__module__ == "sattime", name
            assert (f"class {name}" if inspect.isclass(obj) else f"{name}(") in text, name
