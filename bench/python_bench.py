#!/usr/bin/python3
"""Every array conversion of the Python package, side by side with astropy's
Time and numpy's own datetime64 parsing and formatting where they do the same
job, in nanoseconds per value.

    /usr/bin/python3 bench/python_bench.py [COUNT]
    /usr/bin/python3 bench/python_bench.py --against-c [COUNT]

Prints a markdown table: the median of 5 runs over COUNT values (default a
million), per value, and the ratio of each other way to the package; the
exact-instant text row, whose astropy side takes seconds per million, runs
over the first tenth of them (at most 100,000) to keep the run short. Uses
SATTIME_LIBRARY if set, else an optimised build (build/release or
build/bench) if there is one, else the package's own search; QXVARROOT
defaults to the bundled data tree. Each pair is checked to give the same
results first.

With --against-c it prints instead each array function against its C bulk
form called straight through ctypes into outputs made beforehand, and into new
outputs as the package makes them (the floor it can reach), per value over
COUNT values (default ten million),
str arrays against bytes arrays, and the time of one call on one value.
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

    # (conversion, other way, ours, theirs, check(ours result, theirs result), values)
    jobs = []

    def close(atol):
        return lambda a, b: np.max(np.abs(np.asarray(a, float) - np.asarray(b, float))[ordinary]) < atol

    jobs += [
        ("unix2isodate", "numpy datetime_as_string",
         lambda: sattime.unix2isodate(t), lambda: np.datetime_as_string(
             np.rint(t * 1000).astype(np.int64).view("datetime64[ms]"), unit="ms"),
         lambda a, b: (a.astype("S23") == b.astype("S23")).all(), count),
        ("isodate2unix", "numpy datetime64 parsing",
         lambda: sattime.isodate2unix(iso),
         lambda: iso.astype("datetime64[ms]").astype(np.int64) / 1000.0,
         lambda a, b: (np.asarray(a) == b).all(), count),
        ("unix2datetime64", "numpy (t * 1e6) as datetime64[us]",
         lambda: sattime.unix2datetime64(t, "us"),
         lambda: np.rint(t * 1e6).astype(np.int64).view("datetime64[us]"),
         lambda a, b: (a == b).all(), count),
    ]
    if Time is not None:
        epoch93 = Time(UNIX_1993, format="unix", scale="utc").tai
        epoch58 = Time("1958-01-01T00:00:00", format="isot", scale="tai")
        jobs += [
            ("unix_to_tai93", "astropy Time", lambda: sattime.unix_to_tai93(t),
             lambda: (Time(t, format="unix", scale="utc").tai - epoch93).sec, close(1e-6), count),
            ("tai93_to_unix", "astropy Time", lambda: sattime.tai93_to_unix(tai93),
             lambda: (epoch93 + TimeDelta(tai93, format="sec")).utc.unix, close(1e-6), count),
            ("unix_to_tai58", "astropy Time", lambda: sattime.unix_to_tai58(t),
             lambda: (Time(t, format="unix", scale="utc").tai - epoch58).sec, close(1e-5), count),
            ("tai58_to_unix", "astropy Time", lambda: sattime.tai58_to_unix(tai58),
             lambda: (epoch58 + TimeDelta(tai58, format="sec")).utc.unix, close(1e-5), count),
            ("unix2isodate", "astropy Time", lambda: sattime.unix2isodate(t),
             lambda: Time(t, format="unix", scale="utc", precision=3).isot,
             lambda a, b: (a.astype("S23")[ordinary] == b.astype("S23")[ordinary]).all(), count),
            ("isodate2unix", "astropy Time", lambda: sattime.isodate2unix(iso_z),
             lambda: Time(iso.astype(str), format="isot", scale="utc").unix, close(1e-6), count),
            ("unix2ymdhms", "astropy Time", lambda: sattime.unix2ymdhms(t),
             lambda: Time(t, format="unix", scale="utc").ymdhms,
             lambda a, b: (a.year == b["year"])[ordinary].all() and
             (a.minute == b["minute"])[ordinary].all(), count),
            ("ymds2unix", "astropy Time",
             lambda: sattime.ymds2unix(ymdhms.year, ymdhms.month, ymdhms.day,
                                       ymdhms.hour * 3600.0 + ymdhms.minute * 60 + ymdhms.secs),
             lambda: Time({"year": ymdhms.year, "month": ymdhms.month, "day": ymdhms.day,
                           "hour": ymdhms.hour, "minute": ymdhms.minute,
                           "second": ymdhms.secs}, format="ymdhms", scale="utc").unix,
             close(1e-6), count),
        ]
        # UTC text to TAI text through exact instants: identical texts on every
        # value, the days that end in a leap second included.
        few = max(1, min(count // 10, 100_000))
        utc_z, utc = iso_z[:few], iso[:few].astype(str)
        jobs.append((f"UTC text -> TAI text (instants, {few:,} values)", "astropy Time",
                     lambda: sattime.format_array(sattime.parse_array(utc_z), sattime.TAI),
                     lambda: Time(utc, format="isot", scale="utc", precision=3).tai.isot,
                     lambda a, b: (a == b.astype("S")).all(), few))
    # The package's conversions that nothing here shares, for their own cost.
    alone = [
        ("unix2yds", lambda: sattime.unix2yds(t)),
        ("unix2ymds", lambda: sattime.unix2ymds(t)),
        ("ydhmsf", lambda: sattime.ydhmsf(t)),
        ("zulu2unix", lambda: sattime.zulu2unix(sattime.ydhmsf(t).astype("S16"))),
        ("leapseconds_since_1993_unix", lambda: sattime.leapseconds_since_1993_unix(t)),
        ("unix_to_tai93 of datetime64[ms]", lambda: sattime.unix_to_tai93(ms)),
    ]

    for name, other, ours, theirs, check, _ in jobs:
        assert check(ours(), theirs()), f"{name} and {other} disagree"

    extra = f", astropy {__import__('astropy').__version__}" if Time is not None else ""
    print(f"{count:,} values, median of {RUNS} runs; sattime {sattime.library_version} "
          f"({os.path.relpath(sattime.library_path, ROOT)}), numpy {np.__version__}{extra}, "
          f"Python {sys.version.split()[0]}")
    print()
    print("| conversion | sattime ns/value | other way | its ns/value | ratio |")
    print("|---|---|---|---|---|")
    for name, other, ours, theirs, _, values in jobs:
        ours_ns = median_time(ours) / values * 1e9
        theirs_ns = median_time(theirs) / values * 1e9
        print(f"| {name} | {ours_ns:.1f} | {other} | {theirs_ns:.1f} | "
              f"{theirs_ns / ours_ns:.1f}x |")
    for name, ours in alone:
        print(f"| {name} | {median_time(ours) / count * 1e9:.1f} | | | |")


def against_c():
    from sattime._library import C
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
    rng = np.random.default_rng(2026)
    t = UNIX_1993 + rng.integers(0, 24 * 365 * 86400 * 1000, count) / 1000.0
    iso = sattime.unix2isodate(t)                     # S30
    iso_str = iso.astype("U30")
    ydh = sattime.ydhmsf(t)                           # S17
    instants = sattime.from_unix_array(t)
    utc = sattime.format_array(instants)              # S25
    utc_str = utc.astype("U25")
    p = lambda a: a.ctypes.data  # noqa: E731
    out_d = np.empty(count)
    out_t = np.empty(count, dtype=sattime.INSTANT_DTYPE)
    status = np.empty(count, dtype=np.intc)
    out_iso = np.empty(count, dtype="S30")
    out_ydh = np.empty(count, dtype="S17")
    out_utc = np.empty(count, dtype="S25")
    y16, d16 = np.empty(count, np.int16), np.empty(count, np.int16)
    # (function, Python call, its argument, the C form's outputs, the C form on them)
    rows = [
        ("unix_to_tai93", lambda x: sattime.unix_to_tai93(x), t, [out_d],
         lambda o: C.unix_to_tai93_n(count, p(t), p(o[0]))),
        ("unix2yds", lambda x: sattime.unix2yds(x), t, [y16, d16, out_d],
         lambda o: C.unix2yds_n(count, p(t), p(o[0]), p(o[1]), p(o[2]))),
        ("unix2isodate", lambda x: sattime.unix2isodate(x), t, [out_iso],
         lambda o: C.unix2isodate_n(count, p(t), b"G", p(o[0]), 30)),
        ("ydhmsf", lambda x: sattime.ydhmsf(x), t, [out_ydh],
         lambda o: C.ydhmsf_n(count, p(t), b"G", p(o[0]), 17)),
        ("isodate2unix (bytes)", lambda x: sattime.isodate2unix(x), iso, [out_d],
         lambda o: C.isodate2unix_n(count, p(iso), 30, p(o[0]))),
        ("isodate2unix (str)", lambda x: sattime.isodate2unix(x), iso_str, [out_d],
         lambda o: C.isodate2unix_n(count, p(iso), 30, p(o[0]))),
        ("zulu2unix", lambda x: sattime.zulu2unix(x), ydh, [out_d],
         lambda o: C.zulu2unix_n(count, p(ydh), 17, p(o[0]))),
        ("from_unix_array", lambda x: sattime.from_unix_array(x), t, [out_t, status],
         lambda o: C.sattime_from_unix_n(count, p(t), p(o[0]), p(o[1]))),
        ("to_unix_array", lambda x: sattime.to_unix_array(x), instants, [out_d, status],
         lambda o: C.sattime_to_unix_n(count, p(instants), p(o[0]), p(o[1]))),
        ("parse_array (bytes)", lambda x: sattime.parse_array(x), utc, [out_t, status],
         lambda o: C.sattime_parse_n(count, p(utc), 25, sattime.UTC, p(o[0]), p(o[1]))),
        ("parse_array (str)", lambda x: sattime.parse_array(x), utc_str, [out_t, status],
         lambda o: C.sattime_parse_n(count, p(utc), 25, sattime.UTC, p(o[0]), p(o[1]))),
        ("format_array", lambda x: sattime.format_array(x), instants, [out_utc, status],
         lambda o: C.sattime_format_n(count, p(instants), sattime.UTC, b"A", 3, p(o[0]), 25,
                                      p(o[1]))),
    ]
    print(f"{count:,} values, median of {RUNS} runs; sattime {sattime.library_version} "
          f"({os.path.relpath(sattime.library_path, ROOT)}), numpy {np.__version__}, "
          f"Python {sys.version.split()[0]}")
    print()
    # The memory floor: a copy of the larger of each form's input and output.
    src = np.empty(count * 32, np.uint8)
    src[:] = 7
    dst = np.empty_like(src)

    def floor(row_bytes):
        return median_time(lambda: np.copyto(dst[:count * row_bytes], src[:count * row_bytes]))

    sizes = {"unix_to_tai93": 8, "unix2yds": 12, "unix2isodate": 30, "ydhmsf": 17,
             "zulu2unix": 17, "from_unix_array": 16, "to_unix_array": 16, "format_array": 25}
    print("| function | Python ns/value | C bulk form ns/value | ratio | C into new outputs "
          "ns/value | memcpy of its bytes ns/value | C / memcpy | one call on one value (us) |")
    print("|---|---|---|---|---|---|---|---|")
    python_ns = {}
    for name, py, arg, outs, c in rows:
        py_ns = python_ns[name] = median_time(lambda: py(arg)) / count * 1e9
        c_ns = median_time(lambda: c(outs)) / count * 1e9
        # As the package must: outputs of its own, whose pages the first write brings in.
        c_new_ns = median_time(lambda: c([np.empty_like(a) for a in outs])) / count * 1e9
        row_bytes = sizes.get(name.split(" ")[0], 30 if "isodate" in name else 25)
        copy_ns = floor(row_bytes) / count * 1e9
        one = arg[:1].copy()
        calls = 20000
        per_call = min(median_time(lambda: [py(one) for _ in range(calls // 10)])
                       for _ in range(2)) / (calls // 10) * 1e6
        print(f"| {name} | {py_ns:.1f} | {c_ns:.1f} | {py_ns / c_ns:.2f} | {c_new_ns:.1f} | "
              f"{copy_ns:.1f} | {c_ns / copy_ns:.1f} | {per_call:.2f} |")
    print()
    for name in ("isodate2unix", "parse_array"):
        ratio = python_ns[f"{name} (str)"] / python_ns[f"{name} (bytes)"]
        print(f"{name}: str arrays take {ratio:.2f}x the time of bytes arrays")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--against-c":
        against_c()
    else:
        main()
