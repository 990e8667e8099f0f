"""Leap seconds and the TAI93/TAI58 scales, checked against tzdata's
leap-seconds.list; load failures checked in child interpreters, since the
table is loaded once per process."""

import os
import random
import shutil
import textwrap

import pytest

import sattime
from conftest import PACKAGE_ROOT, run_python
from leap_list_oracle import tzdata_steps

np = pytest.importorskip("numpy")

UNIX_1993 = 725846400
RNG = random.Random(1958)



def count_after_1993(t, steps):
    """Leap seconds after 1993-01-01 in force at Unix instant t."""
    return sum(1 for start, _ in steps if UNIX_1993 < start <= t)


def sample_unix(steps):
    edges = [s for s, _ in steps if s > UNIX_1993]
    near = [e + d for e in edges for d in (-1.0, -0.5, 0.0, 0.5, 1.0)]
    return near + [UNIX_1993 + RNG.randrange(1 << 30) + 0.25 for _ in range(300)] + \
        [0.0, UNIX_1993 - 0.5, float(UNIX_1993)]


def test_table_facts_match_tzdata():
    steps = tzdata_steps()
    info = sattime.leapsecond_info()
    after = [s for s, _ in steps if s > UNIX_1993]
    assert info.path == os.path.join(os.environ["QXVARROOT"], "common", "tai-utc.dat")
    assert info.count == len(after)
    assert info.last_unix == float(after[-1])


def test_counts_and_scales_against_tzdata():
    steps = tzdata_steps()
    ts = sample_unix(steps)
    for t in ts:
        count = count_after_1993(t, steps) if t >= UNIX_1993 else 0
        tai93 = (t - UNIX_1993) + count
        assert sattime.leapseconds_since_1993_unix(t) == count, t
        assert sattime.unix_to_tai93(t) == tai93, t
        assert sattime.unix_to_tai58(t) == tai93 + 1104537600 + 27, t
        assert sattime.tai93_to_unix(tai93) == t, t
        assert sattime.tai58_to_unix(tai93 + 1104537600 + 27) == t, t
        assert sattime.leapseconds_since_1993(tai93) == count, t
    arr = np.array(ts)
    assert sattime.unix_to_tai93(arr).tolist() == [sattime.unix_to_tai93(t) for t in ts]
    assert sattime.unix_to_tai58(arr).tolist() == [sattime.unix_to_tai58(t) for t in ts]
    assert sattime.tai93_to_unix(sattime.unix_to_tai93(arr)).tolist() == ts
    assert sattime.tai58_to_unix(sattime.unix_to_tai58(arr)).tolist() == ts
    assert sattime.leapseconds_since_1993_unix(arr).tolist() == \
        [sattime.leapseconds_since_1993_unix(t) for t in ts]


def test_inserted_second_maps_onto_the_second_before():
    steps = tzdata_steps()
    for start, _ in steps:
        if start > UNIX_1993:
            inserted = (start - UNIX_1993) + count_after_1993(start, steps) - 1.0
            assert sattime.tai93_to_unix(inserted) == start - 1.0, start


def test_yds2tai93_against_tzdata():
    steps = tzdata_steps()
    for start, _ in steps:
        if start <= UNIX_1993:
            continue
        year, day, _ = sattime.unix2yds(start - 86400.0)  # the insertion day
        midnight = start - 86400.0
        before = count_after_1993(midnight, steps)
        for secs in (0.0, 43200.25, 86399.0, 86400.0, 86400.5):
            want = (midnight - UNIX_1993) + before + secs
            assert sattime.yds2tai93(year, day, secs) == want, (year, day, secs)
    got = sattime.yds2tai93(np.array([1993, 2017]), np.array([181, 1]), 0.0)
    assert got.tolist() == [sattime.yds2tai93(1993, 181, 0.0), sattime.yds2tai93(2017, 1, 0.0)]


CHILD = textwrap.dedent("""
    import os, sattime
    for call in ({calls}):
        try:
            call()
            print("no error")
        except sattime.SattimeError as e:
            print(e.code, e)
""")


@pytest.mark.parametrize("call", ["sattime.unix_to_tai93(0.0)",
                                  "sattime.leapseconds_since_1993_unix(0.0)",
                                  "sattime.yds2tai93(2000, 1, 0.0)",
                                  "sattime.tai58_to_unix(np.array([0.0]))",
                                  "sattime.init_leapsecond_arrays()"])
def test_unset_root_raises_and_the_load_is_retried(call, tmp_path):
    retry = f"lambda: os.environ.update(QXVARROOT={os.environ['QXVARROOT']!r}) or {call}"
    code = "import numpy as np\n" + CHILD.format(calls=f"lambda: {call}, {retry}")
    # A copy of the package with no data tree beside it to fall back on; the
    # bundled tree's expiry warning is not what this checks.
    shutil.copytree(os.path.join(PACKAGE_ROOT, "sattime"), tmp_path / "sattime")
    done = run_python(code, QXVARROOT=None, SATTIME_LEAP_FILE=None, PYTHONPATH=str(tmp_path),
                      PYTHONWARNINGS="ignore::UserWarning")
    assert done.stderr == ""
    # With nothing set the package takes the freshest of the library's default
    # files (tzdata's list among them); only a machine without any raises.
    defaults = [p for p in (sattime_default_paths()) if os.path.isfile(p)]
    first = "no error\n" if defaults else "-5 QXVARROOT environment variable is not defined\n"
    assert done.stdout == first + "no error\n"
    assert done.returncode == 0


def sattime_default_paths():
    """The files sattime_leap_load(NULL) weighs, from the library itself."""
    import sattime._library as lib
    paths, i = [], 0
    while (p := lib.C.sattime_leap_default_path(i)) is not None:
        paths.append(os.fsdecode(p))
        i += 1
    return paths


def write_table(root, years):
    """A tai-utc.dat under root with one record per year, 1972 onward."""
    os.makedirs(os.path.join(root, "common"))
    with open(os.path.join(root, "common", "tai-utc.dat"), "w", encoding="ascii") as f:
        for n, year in enumerate(years):
            jd = 2441317.5 + 366 * (year - 1972)
            f.write(f" {year} JAN  1 =JD {jd:.1f}  TAI-UTC= {10 + n:4d}.0       "
                    "S + (MJD - 41317.) X 0.0      S\n")


@pytest.mark.parametrize("what,post_1992,want", [
    ("31 leap seconds after 1992 fill the table", 31,
     "0 None\n31\n"),
    ("a 32nd is one too many", 32,
     "-7 max leap seconds reached\n"),
])
def test_full_table(tmp_path, what, post_1992, want):
    root = str(tmp_path / "root")
    write_table(root, [1990, 1991, 1992] + list(range(1993, 1993 + post_1992)))
    code = textwrap.dedent("""
        import sattime
        try:
            print(0, sattime.init_leapsecond_arrays())
            print(sattime.leapsecond_info().count)
        except sattime.SattimeError as e:
            print(e.code, e)
    """)
    done = run_python(code, QXVARROOT=root)
    assert (done.stdout, done.stderr, done.returncode) == (want, "", 0), what


def test_arrays_refused_as_a_whole_raise_the_calls_status(tmp_path):
    """A call refused before any element (no leap table) writes no element
    status: each array call raises the load's status, whatever the memory
    its statuses come from held before."""
    calls = ", ".join(f"lambda: {call}" for call in [
        "sattime.Epoch('unix').to_count(instants)",
        "sattime.Epoch('unix').from_count(np.arange(100))",
        "sattime.from_unix_array(np.full(100, 1.5e9))",
        "sattime.format_array(instants)",
        "sattime.parse_array(np.array([b'2017-001'] * 100))"])
    code = textwrap.dedent("""
        import numpy as np, sattime
        instants = np.zeros(100, dtype=sattime.INSTANT_DTYPE)
        instants["sec"] = 1861920037
        for fill in (0, 5, -77):
            for call in ({calls}):
                stale = np.full(100, fill, dtype=np.intc)  # freed memory np.empty may reuse
                del stale
                try:
                    call()
                    print("no error")
                except sattime.SattimeError as e:
                    print(e.code, e)
    """).format(calls=calls)
    done = run_python(code, QXVARROOT=str(tmp_path))
    assert (done.stdout, done.stderr, done.returncode) == \
        ("-6 leap second file not found\n" * 15, "", 0)


def test_missing_file_raises(tmp_path):
    done = run_python(CHILD.format(calls="lambda: sattime.unix_to_tai93(0.0),"),
                      QXVARROOT=str(tmp_path))
    assert (done.stdout, done.stderr, done.returncode) == \
        ("-6 leap second file not found\n", "", 0)
