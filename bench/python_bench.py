#!/usr/bin/python3
"""Every array conversion of the Python package, side by side with astropy's
Time and numpy's own datetime64 parsing and formatting where they do the same
job, in nanoseconds per value.

    /usr/bin/python3 bench/python_bench.py [COUNT]

Prints a markdown table: the median of 5 runs over COUNT values (default a
million), per value, and the ratio of each other way to the package. Uses
SATTIME_LIBRARY if set, else an optimised build (build/release or
build/bench) if there is one, else the package's own search; QXVARROOT
defaults to the bundled data tree. Each pair is checked to give the same
results first.
"""

import glob
import os
import statistics
import sys
import time
import warnings

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "python"))
os.environ.setdefault("QXVARROOT", os.path.join(ROOT, "data"))
os.environ.setdefault("TZ", "UTC")
if "SATTIME_LIBRARY" not in os.environ:
    for build in ("release", "bench"):
        found = sorted(glob.glob(os.path.join(ROOT, "build", build, "libsattime.so.*.*.*")))
        if found:
            os.environ["SATTIME_LIBRARY"] = found[-1]
            break

import numpy as np  # noqa: E402

import sattime  # noqa: E402

try:
    from astropy.time import Time, TimeDelta
    from astropy.utils import iers
    iers.conf.auto_download = False  # no network here; astropy's own leap table suffices
    warnings.simplefilter("ignore", iers.IERSStaleWarning)
except ImportError:
    Time = None

UNIX_1993 = 725846400.0
RUNS = 5


def median_time(job):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        job()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    rng = np.random.default_rng(1993)
    # 1993 to 2016, whole milliseconds.
    t = UNIX_1993 + rng.integers(0, 24 * 365 * 86400 * 1000, count) / 1000.0
    # Days that end in a leap second: astropy spreads the 86401 seconds over
    # the day's Unix seconds, so the checks leave those days out.
    days = np.arange(int(t.min() // 86400), int(t.max() // 86400) + 2)
    counts = sattime.leapseconds_since_1993_unix(days * 86400.0)
    insertion_days = days[:-1][counts[1:] > counts[:-1]]
    ordinary = ~np.isin(np.floor(t / 86400.0).astype(np.int64), insertion_days)

    tai93 = sattime.unix_to_tai93(t)
    tai58 = sattime.unix_to_tai58(t)
    iso_z = sattime.unix2isodate(t)                      # S30 records, "...sssZ"
    iso = iso_z.astype("S23")                            # without the Z, as numpy reads it
    ms = np.rint(t * 1000).astype(np.int64).view("datetime64[ms]")
    ymdhms = sattime.unix2ymdhms(t)

    jobs = []  # (conversion, other way, ours, theirs, check(ours result, theirs result))

    def close(atol):
        return lambda a, b: np.max(np.abs(np.asarray(a, float) - np.asarray(b, float))[ordinary]) < atol

    jobs += [
        ("unix2isodate", "numpy datetime_as_string",
         lambda: sattime.unix2isodate(t), lambda: np.datetime_as_string(
             np.rint(t * 1000).astype(np.int64).view("datetime64[ms]"), unit="ms"),
         lambda a, b: (a.astype("S23") == b.astype("S23")).all()),
        ("isodate2unix", "numpy datetime64 parsing",
         lambda: sattime.isodate2unix(iso),
         lambda: iso.astype("datetime64[ms]").astype(np.int64) / 1000.0,
         lambda a, b: (np.asarray(a) == b).all()),
        ("unix2datetime64", "numpy (t * 1e6) as datetime64[us]",
         lambda: sattime.unix2datetime64(t, "us"),
         lambda: np.rint(t * 1e6).astype(np.int64).view("datetime64[us]"),
         lambda a, b: (a == b).all()),
    ]
    if Time is not None:
        epoch93 = Time(UNIX_1993, format="unix", scale="utc").tai
        epoch58 = Time("1958-01-01T00:00:00", format="isot", scale="tai")
        jobs += [
            ("unix_to_tai93", "astropy Time", lambda: sattime.unix_to_tai93(t),
             lambda: (Time(t, format="unix", scale="utc").tai - epoch93).sec, close(1e-6)),
            ("tai93_to_unix", "astropy Time", lambda: sattime.tai93_to_unix(tai93),
             lambda: (epoch93 + TimeDelta(tai93, format="sec")).utc.unix, close(1e-6)),
            ("unix_to_tai58", "astropy Time", lambda: sattime.unix_to_tai58(t),
             lambda: (Time(t, format="unix", scale="utc").tai - epoch58).sec, close(1e-5)),
            ("tai58_to_unix", "astropy Time", lambda: sattime.tai58_to_unix(tai58),
             lambda: (epoch58 + TimeDelta(tai58, format="sec")).utc.unix, close(1e-5)),
            ("unix2isodate", "astropy Time", lambda: sattime.unix2isodate(t),
             lambda: Time(t, format="unix", scale="utc", precision=3).isot,
             lambda a, b: (a.astype("S23")[ordinary] == b.astype("S23")[ordinary]).all()),
            ("isodate2unix", "astropy Time", lambda: sattime.isodate2unix(iso_z),
             lambda: Time(iso.astype(str), format="isot", scale="utc").unix, close(1e-6)),
            ("unix2ymdhms", "astropy Time", lambda: sattime.unix2ymdhms(t),
             lambda: Time(t, format="unix", scale="utc").ymdhms,
             lambda a, b: (a.year == b["year"])[ordinary].all() and
             (a.minute == b["minute"])[ordinary].all()),
            ("ymds2unix", "astropy Time",
             lambda: sattime.ymds2unix(ymdhms.year, ymdhms.month, ymdhms.day,
                                       ymdhms.hour * 3600.0 + ymdhms.minute * 60 + ymdhms.secs),
             lambda: Time({"year": ymdhms.year, "month": ymdhms.month, "day": ymdhms.day,
                           "hour": ymdhms.hour, "minute": ymdhms.minute,
                           "second": ymdhms.secs}, format="ymdhms", scale="utc").unix,
             close(1e-6)),
        ]
    # The package's conversions that nothing here shares, for their own cost.
    alone = [
        ("unix2yds", lambda: sattime.unix2yds(t)),
        ("unix2ymds", lambda: sattime.unix2ymds(t)),
        ("ydhmsf", lambda: sattime.ydhmsf(t)),
        ("zulu2unix", lambda: sattime.zulu2unix(sattime.ydhmsf(t).astype("S16"))),
        ("leapseconds_since_1993_unix", lambda: sattime.leapseconds_since_1993_unix(t)),
        ("unix_to_tai93 of datetime64[ms]", lambda: sattime.unix_to_tai93(ms)),
    ]

    for name, other, ours, theirs, check in jobs:
        assert check(ours(), theirs()), f"{name} and {other} disagree"

    extra = f", astropy {__import__('astropy').__version__}" if Time is not None else ""
    print(f"{count:,} values, median of {RUNS} runs; sattime {sattime.library_version} "
          f"({os.path.relpath(sattime.library_path, ROOT)}), numpy {np.__version__}{extra}, "
          f"Python {sys.version.split()[0]}")
    print()
    print("| conversion | sattime ns/value | other way | its ns/value | ratio |")
    print("|---|---|---|---|---|")
    for name, other, ours, theirs, _ in jobs:
        ours_ns = median_time(ours) / count * 1e9
        theirs_ns = median_time(theirs) / count * 1e9
        print(f"| {name} | {ours_ns:.1f} | {other} | {theirs_ns:.1f} | "
              f"{theirs_ns / ours_ns:.1f}x |")
    for name, ours in alone:
        print(f"| {name} | {median_time(ours) / count * 1e9:.1f} | | | |")


if __name__ == "__main__":
    main()
