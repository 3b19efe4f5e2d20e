#!/usr/bin/env python3
"""Runs every benchmark script once, in every written form and every shape, with a program
built to record a profile (scripts/build-release): bench/train.py PROGRAM.

The sizes are the benchmarks' first ones (fib(22) for the Fibonacci): enough for the
profile to see where the time goes, quick under the recording build. A run that fails, or
prints other than Python's program of the same benchmark prints, stops the training, since a
profile of a failing program is not worth building from.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import run  # noqa: E402

TRAINING_SIZES = {"f_fibonacci": 22}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[0])
    program = sys.argv[1]
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    with tempfile.TemporaryDirectory() as work:
        for benchmark in run.BENCHMARKS:
            size = TRAINING_SIZES.get(benchmark.name, benchmark.sizes[0])
            python = subprocess.run([run.YARDSTICK_PYTHON if os.access(run.YARDSTICK_PYTHON,
                                                                        os.X_OK)
                                     else sys.executable,
                                     str(run.SCRIPTS / f"{benchmark.name}.py"), str(size)],
                                    env=env, stdin=subprocess.DEVNULL, capture_output=True)
            if python.returncode != 0:
                sys.exit(f"python failed on {benchmark.name}: "
                         f"{python.stderr.decode('utf-8', 'replace')}")
            for form, template, written, _ in run.runs_of(benchmark):
                forms = dict(run.REFERENCE_FORMS, **run.FORMS_OF[written])
                script = Path(work) / f"{benchmark.name}.kvs"
                script.write_text(run.expand(template, size, forms), encoding="utf-8")
                done = subprocess.run([program, "--console", str(script)], env=env,
                                      stdin=subprocess.DEVNULL, capture_output=True)
                if done.returncode != 0 or done.stderr:
                    sys.exit(f"training run failed: {benchmark.name} ({form}): "
                             f"{done.stderr.decode('utf-8', 'replace')}")
                if done.stdout != python.stdout:
                    sys.exit(f"training run printed other than python: {benchmark.name} "
                             f"({form}): {done.stdout[:200]!r}, python "
                             f"{python.stdout[:200]!r}")
            print(f"trained on {benchmark.name}", flush=True)


if __name__ == "__main__":
    main()
