#!/usr/bin/env python3
"""Runs the interpreter benchmarks and prints the median wall time and peak memory of each,
beside the same work in the Python that runs this script.

    bench/run.py [--quillmor PATH] [--runs N] [--only NAME]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

# name, sizes (the second size, when given, checks that the time grows linearly)
BENCHMARKS = [
    ("a_counted_loop", [1_000_000]),
    ("b_append_text", [100_000, 1_000_000]),
    ("c_procedure_calls", [100_000]),
    ("d_array_index", [100_000, 1_000_000]),
    ("e_show_line", [0]),
    ("f_fibonacci", [24]),
]


def run_once(command, env):
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, env=env)
    _, _, rusage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    out = proc.stdout.read().decode("utf-8", "replace")
    err = proc.stderr.read().decode("utf-8", "replace")
    proc.stdout.close()
    proc.stderr.close()
    return elapsed, rusage.ru_maxrss / 1024.0, out, err


def measure(command, runs, env):
    times, peaks, out, err = [], [], "", ""
    for _ in range(runs):
        t, m, out, err = run_once(command, env)
        times.append(t)
        peaks.append(m)
    return statistics.median(times), max(peaks), out, err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillmor", default=str(ROOT / "build" / "src" / "quillmor"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only")
    args = parser.parse_args()

    env = dict(os.environ)
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(var, None)

    print(f"{'benchmark':<20} {'size':>9} {'quillmor ms':>12} {'MB':>6} {'python ms':>10} {'MB':>6} {'ratio':>6}")
    with tempfile.TemporaryDirectory() as tmp:
        for name, sizes in BENCHMARKS:
            if args.only and args.only != name:
                continue
            template = (HERE / "interpreter" / f"{name}.kvs.in").read_text(encoding="utf-8")
            results = []
            for size in sizes:
                script = Path(tmp) / f"{name}_{size}.kvs"
                script.write_text(template.replace("@N@", str(size)), encoding="utf-8")
                q_time, q_mem, q_out, q_err = measure([args.quillmor, "--console", str(script)],
                                                      args.runs, env)
                p_time, p_mem, p_out, _ = measure(
                    [sys.executable, str(HERE / "interpreter" / f"{name}.py"), str(size)], args.runs, env)
                if q_out.strip() != p_out.strip() or q_err:
                    print(f"  {name}: outputs differ: {q_out.strip()!r} vs {p_out.strip()!r} {q_err!r}")
                results.append(q_time)
                print(f"{name:<20} {size:>9} {q_time * 1000:>12.1f} {q_mem:>6.1f} "
                      f"{p_time * 1000:>10.1f} {p_mem:>6.1f} {q_time / p_time:>6.2f}")
            if len(results) == 2:
                print(f"{'':<20} {'10x work':>9} {results[1] / results[0]:>12.2f} times the time")


if __name__ == "__main__":
    main()
