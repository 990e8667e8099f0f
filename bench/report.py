#!/usr/bin/env python3
"""Markdown tables for bench/run (ns per call) and bench/callgrind
(instructions per call): every implementation of each operation per zone
with its ratio to the library's own, then each performance target with its
figures and whether it holds.

  report.py ns   ZONE=benchmark.json ...
  report.py ir   ZONE=callgrind-dump-dir ...
  report.py floor [--load AVG ...] [--ir callgrind-dump-dir] floor.json ...
      (bench/floor: each bulk form at 10^7 elements against memcpy of its
      bytes and a hand loop, the thread scaling, and the targets)
"""
import glob
import json
import os
import re
import statistics
import sys

OURS = "sattime"

CAL_IN = ["yds2unix", "ymds2unix"]
CAL_OUT = ["unix2yds", "unix2ymds", "unix2ymdhms", "yd2md"]
TEXT_OUT = ["unix2isodate", "ydhmsf", "unix2ydhmsf"]
TEXT_IN = ["isodate2unix", "zulu2unix", "date2ydmsec", "isodate2ydmsec"]
TAI = ["unix_to_tai93", "tai93_to_unix", "unix_to_tai58", "tai58_to_unix", "yds2tai93",
       "leapseconds_since_1993", "leapseconds_since_1993_unix"]
BULK = ["yds2unix_n", "unix2yds_n", "unix_to_tai93_n", "tai93_to_unix_n", "unix_to_tai58_n",
        "tai58_to_unix_n", "ccsds_to_yds_n", "ccsds_to_unix_n", "unix2isodate_n", "ydhmsf_n",
        "unix2ydhmsf_n"]
# The CCSDS time codes: CUC 4+2 decoding against a hand-written decoder of
# that layout, and their bulk forms against the scalar loops.
CODE_DECODE = ["cuc_decode"]
CODE_BULK = ["cuc_decode_n", "cuc_to_tai58_n", "cuc_to_unix_n", "cuc_encode_n", "cds_decode_n",
             "cuc_to_unix_n:scan_10hz", "cds_decode_n:scan_10hz"]
# The bulk forms over sorted scan times (bench/inputs.hpp), beside the random inputs.
BULK_SCAN = [f"{op}:{scan}" for op in ["unix2yds_n", "unix2isodate_n", "ydhmsf_n", "unix2ydhmsf_n"]
             for scan in ["scan_1ms", "scan_10hz"]]
# Exact instants beside the classic functions doing the same conversion.
INSTANT = [("sattime_from_civil", "ymds2unix"), ("sattime_to_civil", "unix2ymds"),
           ("sattime_parse", "isodate2unix"), ("sattime_format", "unix2isodate")]
INSTANT_BULK = ["sattime_from_unix_n", "sattime_to_unix_n", "sattime_parse_n",
                "sattime_format_n"]
UTC, NY = "UTC", "America/New_York"

# (operations, reference, kind, factor, zones or None for all, binding metric)
#   within: ours <= factor x reference;  fewer: reference >= factor x ours;
#   under: ours < factor.
TARGETS = [
    (CAL_IN, "chrono", "within", 1.3, None, "ir"),
    (CAL_IN, "host", "fewer", 50, [UTC], "ir"),
    (CAL_IN, "host", "fewer", 300, [NY], "ir"),
    (CAL_OUT, "chrono", "within", 1.3, None, "ir"),
    (["unix2yds", "unix2ymds"], "plain", "within", 1.3, None, "ir"),
    (["ccsds_to_yds", "jdate"], "chrono", "within", 1.5, None, "ir"),
    (CAL_OUT, "host", "fewer", 15, None, "ns"),
    (TEXT_OUT, "digits", "within", 2, None, "ir"),
    (TEXT_OUT, "fmt", "fewer", 5, None, "ir"),
    (TEXT_OUT, "host", "fewer", 15, None, "ir"),
    (TEXT_IN, "host", "fewer", 10, None, "ir"),
    (TAI, None, "under", 100, None, "ir"),
    (BULK, "loop", "fewer", 2, None, "ns"),
    (BULK_SCAN, "loop", "fewer", 2, None, "ns"),
    (CODE_DECODE, "hand", "within", 1.5, None, "ir"),
    (CODE_BULK, "loop", "fewer", 2, None, "ns"),
] + [([op], classic, "within", 1.5, None, "ir") for op, classic in INSTANT]
UNITS = {"ns": "ns per call", "ir": "instructions per call"}


def load_ns(path):
    """Median ns per call of each benchmark from Google Benchmark's JSON."""
    with open(path) as f:
        data = json.load(f)
    medians = [b for b in data["benchmarks"]
               if b.get("aggregate_name") == "median" and "items_per_second" in b]
    # Repetitions run interleaved; the family index restores registration order.
    medians.sort(key=lambda b: b["family_index"])
    return {b["run_name"]: 1e9 / b["items_per_second"] for b in medians}


def load_ir(directory):
    """Instructions per call of each case from the callgrind dumps."""
    with open(os.path.join(directory, "count")) as f:
        count = int(f.read().split()[0])
    out = {}
    paths = glob.glob(os.path.join(directory, "cg.out.*"))
    for path in sorted(paths, key=lambda p: int(p.rsplit(".", 1)[1])):
        name = total = None
        with open(path) as f:
            for line in f:
                m = re.match(r"desc: Trigger: Client Request: (.*)", line)
                if m:
                    name = m.group(1).strip()
                elif line.startswith("totals:"):
                    total = int(line.split()[1])
        if name and total is not None:
            out[name] = total / count
    return out


def split(name):
    op, _, impl = name.rpartition("/")
    return op, impl


def fmt_value(v):
    if v is None:
        return "-"
    return f"{v:.1f}" if v < 100 else f"{v:,.0f}"


def fmt_ratio(r):
    if r is None:
        return "-"
    return f"{r:.2f}" if r < 10 else f"{r:,.0f}"


def main():
    metric = sys.argv[1]
    zones = []
    results = {}
    for arg in sys.argv[2:]:
        zone, _, path = arg.partition("=")
        zones.append(zone)
        results[zone] = load_ns(path) if metric == "ns" else load_ir(path)

    # Operations and implementations in registration order.
    order = []
    for zone in zones:
        for name in results[zone]:
            if name not in order:
                order.append(name)
    ops = []
    impls = {}
    for name in order:
        op, impl = split(name)
        if op not in impls:
            ops.append(op)
            impls[op] = []
        impls[op].append(impl)

    def value(zone, op, impl):
        return results[zone].get(f"{op}/{impl}")

    head = "| operation | implementation |" + "".join(f" {z} | x ours |" for z in zones)
    print(f"Values: {UNITS[metric]}; \"x ours\" is the implementation's figure divided by"
          " the library's (above 1: the library is faster).\n")
    print(head)
    print("|---|---|" + "---:|---:|" * len(zones))
    for op in ops:
        for impl in impls[op]:
            cells = []
            for z in zones:
                v, o = value(z, op, impl), value(z, op, OURS)
                cells += [fmt_value(v), fmt_ratio(v / o if v is not None and o else None)]
            print(f"| {op} | {impl} | " + " | ".join(cells) + " |")

    print("\nTargets (each judged on its own metric; the others are shown for agreement):\n")
    print("| operation | target | metric |" + "".join(f" {z} |" for z in zones) + " verdict |")
    print("|---|---|---|" + "---:|" * len(zones) + "---|")
    for target_ops, ref, kind, factor, tzones, binding in TARGETS:
        for op in target_ops:
            cells, ok, measured = [], True, False
            for z in zones:
                if tzones is not None and z not in tzones:
                    cells.append("")
                    continue
                o = value(z, op, OURS)
                r = value(z, op, ref) if ref else None
                if o is None or (ref and r is None):
                    cells.append("-")
                    continue
                measured = True
                if kind == "within":
                    fig, good = o / r, o <= factor * r
                    cells.append(f"{fmt_ratio(fig)}x")
                elif kind == "fewer":
                    fig, good = r / o, r >= factor * o
                    cells.append(f"{fmt_ratio(fig)}x")
                else:
                    fig, good = o, o < factor
                    cells.append(fmt_value(fig))
                ok = ok and good
            if kind == "within":
                text = f"sattime / {ref} <= {factor}"
            elif kind == "fewer":
                text = f"{ref} / sattime >= {factor}"
            else:
                text = f"sattime < {factor}"
            if not measured:
                verdict = "not measured"
            elif binding != metric:
                verdict = "(agreement)"
            else:
                verdict = "holds" if ok else "**does not hold**"
            print(f"| {op} | {text} | {metric} | " + " | ".join(cells) + f" | {verdict} |")


# bench/floor: the forms, each beside a memcpy of its bytes and a hand loop,
# with the targets: text forms and the CCSDS decoders within 4x the
# memcpy of their bytes, the exact doubles within 1.2x the hand loop.
FLOOR_TEXT = ["unix2isodate_n", "ydhmsf_n", "isodate2unix_n", "sattime_parse_n",
              "sattime_format_n"]
FLOOR_EXACT = ["sattime_from_unix_n", "sattime_to_unix_n", "sattime_from_tai58_n",
               "sattime_to_tai58_n"]
FLOOR_CODES = ["cds_decode_n", "cuc_to_unix_n"]
FLOOR_TARGETS = [(FLOOR_TEXT, "memcpy", 4.0), (FLOOR_EXACT, "hand", 1.2),
                 (FLOOR_CODES, "memcpy", 4.0)]
TIME_UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_floor(path):
    """ns per element of every floor/ and threads/ row (medians): CPU time for
    the one-thread rows, wall time for the threaded ones."""
    with open(path) as f:
        data = json.load(f)
    count = int(data["context"]["count"])
    rows, threads, copied = {}, {}, {}
    medians = [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"]
    # Repetitions run interleaved; the family index restores registration order.
    medians.sort(key=lambda b: b["family_index"])
    for b in medians:
        parts = b["run_name"].split("/")
        scale = TIME_UNITS[b["time_unit"]] / count
        if parts[0] == "floor":
            rows[(parts[1], parts[2])] = b["cpu_time"] * scale
            if "bytes" in b:
                copied[parts[1]] = int(b["bytes"])
        elif parts[0] == "threads":
            threads[(parts[1], int(parts[2]))] = b["real_time"] * scale
    return count, rows, threads, copied


def floor_main(argv):
    loads, ir_dir, paths, before_paths, before_ir = [], None, [], [], None
    i = 0
    while i < len(argv):
        if argv[i] == "--load":
            loads.append(argv[i + 1])
            i += 2
        elif argv[i] == "--ir":
            ir_dir = argv[i + 1]
            i += 2
        elif argv[i] == "--before":
            before_paths.append(argv[i + 1])
            i += 2
        elif argv[i] == "--before-ir":
            before_ir = argv[i + 1]
            i += 2
        else:
            paths.append(argv[i])
            i += 1
    # Several runs: the median over the runs of each row's median.
    def across(paths, index):
        runs = [load_floor(p) for p in paths]
        keys = []
        for run in runs:
            keys += [k for k in run[index] if k not in keys]
        return {k: statistics.median(run[index][k] for run in runs if k in run[index])
                for k in keys}

    runs = [load_floor(p) for p in paths]
    count, copied = runs[0][0], runs[0][3]
    rows, threads = across(paths, 1), across(paths, 2)
    ir = load_ir(ir_dir) if ir_dir else {}
    with open(os.path.join(ir_dir, "count")) if ir_dir else open(os.devnull) as f:
        ir_count = f.read().split()[0] if ir_dir else None

    forms = []
    for op, _ in rows:
        if op not in forms:
            forms.append(op)

    def ratio(a, b):
        return a / b if a is not None and b else None

    print(f"{count:,} random elements, one thread; ns per element are medians of the"
          " interleaved repetitions (CPU time)"
          + (f", the median over {len(runs)} runs" if len(runs) > 1 else "")
          + (f"; load average (1, 5, 15 min) at the start and end of each run: {'; '.join(loads)}"
             if loads else "")
          + (f"; instructions per element from callgrind over {int(ir_count):,} elements"
             if ir_count else "") + ".\n")
    print("| form (random input) | bytes per element | ns/elem | memcpy | hand loop"
          " | x memcpy | x hand loop | Ir/elem | hand Ir/elem | x hand (Ir) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for op in forms:
        o, m, h = rows.get((op, OURS)), rows.get((op, "memcpy")), rows.get((op, "hand"))
        io, ih = ir.get(f"{op}/{OURS}"), ir.get(f"{op}/hand")
        print(f"| {op} | {copied.get(op, '-')} | {fmt_value(o)} | {fmt_value(m)} |"
              f" {fmt_value(h)} | {fmt_ratio(ratio(o, m))} | {fmt_ratio(ratio(o, h))} |"
              f" {fmt_value(io)} | {fmt_value(ih)} | {fmt_ratio(ratio(io, ih))} |")

    print("\n| target | form | figure | verdict |")
    print("|---|---|---:|---|")
    for ops, ref, factor in FLOOR_TARGETS:
        for op in ops:
            r = ratio(rows.get((op, OURS)), rows.get((op, ref)))
            text = f"at most {factor:g}x the {'memcpy of its bytes' if ref == 'memcpy' else 'hand loop'}"
            if r is None:
                verdict = "not measured"
            elif r <= factor:
                verdict = "holds"
            else:
                verdict = f"**misses by {r / factor:.2f}x**"
            print(f"| {text} | {op} | {fmt_ratio(r)}x | {verdict} |")

    if before_paths or before_ir:
        brows = across(before_paths, 1) if before_paths else {}
        bthreads = across(before_paths, 2) if before_paths else {}
        bir = load_ir(before_ir) if before_ir else {}
        print("\nBefore and after (the BEFORE build's runs alternating with these; after / before"
              " below 1 is faster or fewer):\n")
        print("| form | ns before | ns after | after / before | Ir before | Ir after"
              " | after / before |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for op in forms:
            b, a = brows.get((op, OURS)), rows.get((op, OURS))
            ib, ia = bir.get(f"{op}/{OURS}"), ir.get(f"{op}/{OURS}")
            print(f"| {op} | {fmt_value(b)} | {fmt_value(a)} | {fmt_ratio(ratio(a, b))} |"
                  f" {fmt_value(ib)} | {fmt_value(ia)} | {fmt_ratio(ratio(ia, ib))} |")
        for op, k in threads:
            b, a = bthreads.get((op, k)), threads.get((op, k))
            if b is not None:
                print(f"| {op}, {k} thread{'s' if k > 1 else ''} (wall) | {fmt_value(b)} |"
                      f" {fmt_value(a)} | {fmt_ratio(ratio(a, b))} | | | |")

    if threads:
        ks = sorted({k for _, k in threads})
        tforms = []
        for op, _ in threads:
            if op not in tforms:
                tforms.append(op)
        print("\nCaller threads, each converting its own slice of the same elements (wall time"
              " per element of the whole call, medians):\n")
        print("| form | " + " | ".join(f"{k} thread{'s' if k > 1 else ''} ns/elem" for k in ks)
              + " | " + " | ".join(f"speed-up {k}" for k in ks if k > 1) + " |")
        print("|---|" + "---:|" * (2 * len(ks) - 1))
        for op in tforms:
            one = threads.get((op, ks[0]))
            cells = [fmt_value(threads.get((op, k))) for k in ks]
            cells += [f"{fmt_ratio(ratio(one, threads.get((op, k))))}x" for k in ks if k > 1]
            print(f"| {op} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    if sys.argv[1] == "floor":
        floor_main(sys.argv[2:])
    else:
        main()
