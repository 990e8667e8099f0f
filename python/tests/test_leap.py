"""The leap-second data from Python: leap_status(), leap_load(), the
expiry warning and the fallback to the package's own data tree. Every load
changes the table for the whole process, so those run in child interpreters."""

import calendar
import os
import shutil
import textwrap
import warnings

import pytest

import sattime
from conftest import PACKAGE_ROOT, run_python

REPO = os.path.dirname(PACKAGE_ROOT)
BUNDLED = os.path.join(REPO, "data", "common", "tai-utc.dat")
FIXTURES = os.path.join(REPO, "tests", "data")
LIST_2015 = os.path.join(FIXTURES, "leap-seconds-2015.list")
LIST_2100 = os.path.join(FIXTURES, "leap-seconds-2100.list")
IERS = os.path.join(FIXTURES, "Leap_Second.dat")
EXPIRY_BUNDLED = calendar.timegm((2027, 6, 28, 0, 0, 0))


def child(body, **env):
    """Runs body after `import sattime, warnings` with every warning an error
    unless the body says otherwise; returns (stdout, stderr, exit status)."""
    code = "import os, sattime, warnings\nwarnings.simplefilter('error')\n" + \
        textwrap.dedent(body)
    done = run_python(code, **env)
    return done.stdout, done.stderr, done.returncode


def test_status_of_the_bundled_tree():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        st = sattime.leap_status()
    assert isinstance(st, sattime.LeapStatus)
    assert (st.path, st.format, st.steps, st.tai_utc) == (BUNDLED, sattime.LEAP_TAIUTC, 28, 37)
    assert st.last_step_unix == calendar.timegm((2017, 1, 1, 0, 0, 0))
    assert st.expiry_unix == EXPIRY_BUNDLED
    assert (st.stopped_line, st.irregular_step, st.records) == (0, 0, 41)
    import time
    assert st.expired == (time.time() > EXPIRY_BUNDLED)
    assert [w.category for w in caught] == ([sattime.SattimeWarning] if st.expired else [])


@pytest.mark.parametrize("path, fmt, steps, expired", [
    (LIST_2100, sattime.LEAP_LIST, 28, False),
    (LIST_2015, sattime.LEAP_LIST, 27, True),
    (IERS, sattime.LEAP_IERS, 28, True),
])
def test_load_each_format(path, fmt, steps, expired):
    out, err, status = child(f"""
        warnings.simplefilter('ignore')
        st = sattime.leap_load({path!r})
        print(st.path == {path!r}, st.format, st.steps, st.expired)
        print(sattime.leap_status() == st)
    """)
    assert (out, err, status) == (f"True {fmt} {steps} {expired}\nTrue\n", "", 0)


def test_expired_table_warns_once_at_the_first_conversion():
    out, err, status = child(f"""
        warnings.simplefilter('default')
        print(sattime.unix_to_tai93(1483228800.0))
        print(sattime.leapseconds_since_1993_unix(1483228800.0))
        print(sattime.unix_to_tai93(1483228800.0))
    """, SATTIME_LEAP_FILE=LIST_2015)
    assert (out, status) == ("757382409.0\n9\n757382409.0\n", 0)
    lines = err.splitlines()
    assert len(lines) == 1, err  # the first conversion's line (5) of the child's code
    assert lines[0].startswith("<string>:5: SattimeWarning: the leap-second table " + LIST_2015 +
                               " expired on 2016-06-28"), err


def test_expired_table_warns_once_per_loaded_table():
    """One warning per table, whatever calls ask for its status; loading a table
    (even the same file again) is a new table, and warns once more."""
    out, err, status = child(f"""
        warnings.simplefilter('always')
        with warnings.catch_warnings(record=True) as caught:
            sattime.unix_to_tai93(0.0)
            for _ in range(3):
                sattime.leap_status()
            sattime.leap_load({LIST_2015!r})
            sattime.leap_status()
            sattime.leap_load({LIST_2100!r})
            sattime.leap_status()
        for w in caught:
            print(w.category.__name__, w.message)
    """, SATTIME_LEAP_FILE=LIST_2015)
    expected = ("SattimeWarning the leap-second table " + LIST_2015 + " expired on 2016-06-28; a "
                "leap second may have been announced since: sattime.leap_load() a current "
                "leap-seconds.list, or set SATTIME_LEAP_FILE to one\n")
    assert (out, err, status) == (expected * 2, "", 0)


def test_default_table_says_why():
    """With neither variable set, the package's tree or a default file, the
    freshest, is in use, and the status says why."""
    out, err, status = child("""
        st = sattime.leap_status()
        print(st.origin.startswith("the latest expiry among: "), st.path in st.origin)
    """, SATTIME_LEAP_FILE=None, QXVARROOT=None)
    assert (out, status) == ("True True\n", 0), err


def test_table_not_expired_gives_no_warning():
    out, err, status = child("print(sattime.unix_to_tai93(1483228800.0))",
                             SATTIME_LEAP_FILE=LIST_2100)
    assert (out, err, status) == ("757382410.0\n", "", 0)


def test_failed_load_raises_and_keeps_the_table(tmp_path):
    wrong = tmp_path / "wrong.list"
    text = open(LIST_2100, encoding="ascii").read()
    wrong.write_text(text.replace("3692217600      37", "3692217600      38"), encoding="ascii")
    out, err, status = child(f"""
        warnings.simplefilter('ignore')
        sattime.leap_load({LIST_2100!r})
        for path in ({str(wrong)!r}, {str(tmp_path / "missing")!r}, {str(tmp_path)!r}):
            try:
                sattime.leap_load(path)
            except sattime.SattimeError as e:
                print(e.code, e)
        print(sattime.leap_status().path == {LIST_2100!r})
    """)
    assert err == ""
    hash_line = line_of(text, "#h")
    lines = out.splitlines()
    assert lines[0].startswith(
        f"{sattime.EHASH} leap second list hash does not match its data: {wrong}, line "
        f"{hash_line}: \"#h\" hash does not match the data, whose SHA-1 is "), lines[0]
    assert lines[1:] == [f"{sattime.ENOFILE} leap second file not found: {tmp_path / 'missing'}",
                         f"{sattime.ENOFILE} leap second file not found: {tmp_path}: "
                         "not a regular file",
                         "True"]
    assert status == 0


def line_of(text, needle):
    """The 1-based line of text on which needle starts."""
    return text[:text.index(needle)].count("\n") + 1


def test_a_failed_load_names_the_line_and_cause(tmp_path):
    good = open(LIST_2100, encoding="ascii").read()
    last = "3692217600      37"
    iers = "#  File expires on 28 June 2023\n41317.0 1 1 1972 10\n41500.0 1 7 1972 11\n"
    cases = [
        ("a list's data line", good.replace(last, "3692217600 x37"), sattime.EREAD,
         f", line {line_of(good, last)}: data line not in the form "
         "\"<NTP seconds> <TAI-UTC>\""),
        ("a list's #h line", good.replace("#h\t", "#h\tnot hex "), sattime.EREAD,
         f", line {line_of(good, '#h')}: \"#h\" line not in the form "
         "\"#h <five hexadecimal words of up to 8 digits>\""),
        ("a list without #h", good[:good.index("#h")], sattime.EHASH,
         ": no \"#h\" line, the SHA-1 of its data that a leap-seconds.list carries"),
        ("an IERS row", iers, sattime.EREAD,
         ", line 3: MJD 41500 is 1972-07-02, not the row's date 1972-07-01"),
    ]
    paths = []
    for i, (_, text, _, _) in enumerate(cases):
        path = tmp_path / f"case{i}"
        path.write_text(text, encoding="ascii")
        paths.append(str(path))
    out, err, status = child(f"""
        warnings.simplefilter('ignore')
        for path in {paths!r}:
            try:
                sattime.leap_load(path)
            except sattime.SattimeError as e:
                print(e.code, e)
    """)
    assert err == ""
    want = [f"{code} {sattime.SattimeError(code)}: {path}{tail}"
            for path, (_, _, code, tail) in zip(paths, cases)]
    assert out.splitlines() == want
    assert status == 0


def test_a_file_without_records_is_refused(tmp_path):
    empty = tmp_path / "empty.dat"
    empty.write_bytes(b"")
    out, err, status = child(f"""
        warnings.simplefilter('ignore')
        sattime.leap_load({LIST_2100!r})
        try:
            sattime.leap_load({str(empty)!r})
        except sattime.SattimeError as e:
            print(e.code == sattime.EEMPTY, e)
        print(sattime.leap_status().path == {LIST_2100!r})
    """)
    assert err == ""
    assert out == f"True leap second file holds no records: {empty}\nTrue\n"
    assert status == 0


def test_named_file_comes_first():
    out, err, status = child("""
        warnings.simplefilter('ignore')
        print(sattime.leap_status().format)
    """, SATTIME_LEAP_FILE=IERS)
    assert (out, err, status) == (f"{sattime.LEAP_IERS}\n", "", 0)


def test_without_root_or_name_the_source_tree_is_used():
    out, err, status = child("""
        warnings.simplefilter('ignore')
        print(sattime.leap_status().path)
        print(sattime.unix_to_tai93(1483228800.0))
    """, QXVARROOT=None, SATTIME_LEAP_FILE=None)
    assert (out, err, status) == (f"{BUNDLED}\n757382410.0\n", "", 0)


def test_without_root_or_name_an_installed_package_uses_its_data(tmp_path):
    shutil.copytree(os.path.join(PACKAGE_ROOT, "sattime"), tmp_path / "sattime")
    shutil.copytree(os.path.join(REPO, "data"), tmp_path / "sattime" / "data")
    want = tmp_path / "sattime" / "data" / "common" / "tai-utc.dat"
    out, err, status = child("""
        warnings.simplefilter('ignore')
        print(sattime.leap_status().path)
    """, QXVARROOT=None, SATTIME_LEAP_FILE=None, PYTHONPATH=str(tmp_path))
    assert (out, err, status) == (f"{want}\n", "", 0)


def test_an_empty_root_is_still_a_root():
    out, err, status = child("""
        try:
            sattime.leap_status()
        except sattime.SattimeError as e:
            print(e.code)
    """, QXVARROOT="", SATTIME_LEAP_FILE=None)
    assert (out, err, status) == (f"{sattime.ENOFILE}\n", "", 0)


def test_a_nul_in_the_path_raises():
    paths = (LIST_2100 + "\0junk", LIST_2100.encode() + b"\0junk")
    out, err, status = child(f"""
        warnings.simplefilter('ignore')
        sattime.leap_load({LIST_2100!r})
        for path in {paths!r}:
            try:
                sattime.leap_load(path)
            except sattime.SattimeError as e:
                print(e.code == sattime.ENOFILE)
    """)
    assert err == ""
    assert out == "True\nTrue\n"
    assert status == 0
