#!/usr/bin/python3
"""A million conversions through the Python package with numpy, side by side
with astropy's Time doing the same job: Unix seconds to TAI93 seconds, Unix
seconds to ISO 8601 text with milliseconds, and UTC ISO text to TAI ISO text
through exact instants (sattime.parse_array and format_array).

    /usr/bin/python3 bench/python_bench.py [COUNT]

Prints a markdown table: best of 3 runs in seconds, and conversions per
second. Uses SATTIME_LIBRARY if set, else an optimised build (build/release
or build/bench) if there is one, else the package's own search; QXVARROOT
defaults to the bundled data tree. Both sides are checked to agree first.
"""

import glob
import os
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

from astropy.time import Time  # noqa: E402
from astropy.utils import iers  # noqa: E402

iers.conf.auto_download = False  # no network here; astropy's own leap table suffices
warnings.simplefilter("ignore", iers.IERSStaleWarning)

UNIX_1993 = 725846400.0


def best_of(runs, job):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        job()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    rng = np.random.default_rng(1993)
    # 1993 to 2016, whole milliseconds.
    t = UNIX_1993 + rng.integers(0, 24 * 365 * 86400 * 1000, count) / 1000.0
    epoch93 = Time(UNIX_1993, format="unix", scale="utc").tai

    def astropy_tai93():
        return (Time(t, format="unix", scale="utc").tai - epoch93).sec

    def astropy_iso():
        return Time(t, format="unix", scale="utc", precision=3).isot

    utc_texts = sattime.unix2isodate(t, "G")

    def ours_utc_to_tai_text():
        return sattime.format_array(sattime.parse_array(utc_texts), sattime.TAI, "A", 3)

    def astropy_utc_to_tai_text():
        return Time(np.char.rstrip(utc_texts, "Z"), scale="utc", precision=3).tai.isot

    jobs = [
        ("Unix -> TAI93 seconds", lambda: sattime.unix_to_tai93(t), astropy_tai93),
        ("Unix -> ISO 8601 text", lambda: sattime.unix2isodate(t, "G"), astropy_iso),
        ("UTC ISO text -> TAI ISO text (instants)", ours_utc_to_tai_text,
         astropy_utc_to_tai_text),
    ]

    # The two sides must do the same job before their times mean anything.
    # On a day that ends in a leap second astropy spreads the 86401 seconds
    # over the day's Unix seconds, so both checks leave those days out.
    days = np.arange(int(t.min() // 86400), int(t.max() // 86400) + 2)
    counts = sattime.leapseconds_since_1993_unix(days * 86400.0)
    insertion_days = days[:-1][counts[1:] > counts[:-1]]
    ordinary = ~np.isin(np.floor(t / 86400.0).astype(np.int64), insertion_days)
    tai_diff = np.max(np.abs(sattime.unix_to_tai93(t) - astropy_tai93())[ordinary])
    assert tai_diff < 1e-6, f"TAI93 differs by {tai_diff} s"
    ours, theirs = sattime.unix2isodate(t, "G")[ordinary], astropy_iso()[ordinary]
    assert all(a == b + "Z" for a, b in zip(ours, theirs)), "ISO texts differ"
    # Exact instants need no exception: every text, leap-second days included.
    assert (ours_utc_to_tai_text() == astropy_utc_to_tai_text()).all(), "TAI texts differ"

    print(f"{count:,} conversions, best of 3; sattime {sattime.library_version} "
          f"({os.path.relpath(sattime.library_path, ROOT)}), numpy {np.__version__}, "
          f"astropy {__import__('astropy').__version__}, Python {sys.version.split()[0]}")
    print()
    print("| job | sattime + numpy | astropy Time | ratio |")
    print("|---|---|---|---|")
    for name, ours_job, theirs_job in jobs:
        ours_s, theirs_s = best_of(3, ours_job), best_of(3, theirs_job)
        print(f"| {name} | {ours_s:.3f} s ({count / ours_s / 1e6:.1f} M/s) | "
              f"{theirs_s:.3f} s ({count / theirs_s / 1e6:.2f} M/s) | "
              f"{theirs_s / ours_s:.0f}x |")


if __name__ == "__main__":
    main()
