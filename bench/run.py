#!/usr/bin/env python3
"""Measures the interpreter against Debian's Python (/usr/bin/python3) and Lua 5.4.

    bench/run.py [--quillmor PATH] [--runs N] [--quick] [--only NAME]

The program measured is by default the release program that scripts/build-release makes.

Each benchmark of bench/interpreter runs at its size and at ten times its size, in every
written form of its script (one template, filled in per form). The programs are run in
turns (quillmor, python, quillmor, python, ...) after a warm-up, so that drift of a shared
machine falls on both; a ratio is the median of the per-turn ratios. Every run's output
is checked against Python's. Then the start-up of a one-line script is measured, and a
markdown summary closes the report. See bench/README.md.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
SCRIPTS = HERE / "interpreter"

YARDSTICK_PYTHON = "/usr/bin/python3"
# Peak memory is read by GNU time: the rusage this runner gets for its own children starts
# at the runner's own peak, because exec records the peak of the process image it replaces.
GNU_TIME = "/usr/bin/time"
LUA = "lua5.4"
LUA_TARGET = 3.0  # quillmor within this many times Lua's time
START_TARGET_MS = 10.0
START_TARGET_MB = 15.0
SLOWER_FORM = 1.25  # a form this much slower than the reference form is flagged


def fibonacci_calls(n):
    """Calls made by the naive recursive Fibonacci of n: 2 F(n+1) - 1."""
    a, b = 0, 1
    for _ in range(n + 1):
        a, b = b, a + b
    return 2 * a - 1


@dataclass
class Benchmark:
    name: str
    sizes: tuple  # the size and ten times the size (fib: 24 and 27)
    lua: bool = False  # bench/interpreter/NAME.lua does the same work
    work: callable = lambda size: size  # the amount of work a size stands for


BENCHMARKS = [
    Benchmark("a_counted_loop", (1_000_000, 10_000_000), lua=True),
    Benchmark("b_append_text", (100_000, 1_000_000)),
    Benchmark("c_procedure_calls", (100_000, 1_000_000), lua=True),
    Benchmark("d_array_index", (100_000, 1_000_000), lua=True),
    Benchmark("e_show_line", (0,)),
    Benchmark("f_fibonacci", (24, 27), work=fibonacci_calls),
    Benchmark("g_search_replace", (100, 1_000)),
    Benchmark("h_sort_table", (100_000, 1_000_000)),
    Benchmark("i_split_join", (100_000, 1_000_000)),
    Benchmark("j_pattern_replace", (30_000, 300_000)),
    Benchmark("k_dictionary", (100_000, 1_000_000)),
]

# Written forms a script may use for the same thing. The templates (NAME.kvs.in) mark them:
#   @IS@   the assignment mark             @SEP@  the list and argument separator
#   @N@    the benchmark's size            @7@    the number 7 (any digits), in the form's digits
#   @LOCAL@ at the start of a line: the line is kept (without the marker) only in forms that
#          declare the script's variables with ここだけの変数 (in a procedure: procedure
#          variables; outside procedures: the file's variables)
REFERENCE_FORMS = {"IS": "は、", "SEP": "、", "digits": "half", "local": False}
VARIANTS = [
    ("reference", {}),
    ("＝", {"IS": "＝"}),
    (",", {"SEP": ","}),
    ("０-９", {"digits": "full"}),
    ("ここだけの変数", {"local": True}),
]

# Shapes: the same work written as users also write it (the work split over several
# assignments, a call in a statement of its own, a comparison in words, each form of loop
# ...). A shape is a template of its own, NAME~SHAPE.kvs.in, run in one written form and held
# against the benchmark's own template in that form: by default the reference form, else the
# form named here (a procedure's work split over assignments needs its variables declared
# local: without ここだけの変数 they are the script's, shared by every call).
SHAPE_FORMS = {"split": "ここだけの変数", "locals_per_line": "ここだけの変数"}


def shapes_of(bench):
    """The shapes of a benchmark: (name, written form), by name."""
    return [(path.name[len(bench.name) + 1:-len(".kvs.in")],
             SHAPE_FORMS.get(path.name[len(bench.name) + 1:-len(".kvs.in")], "reference"))
            for path in sorted(SCRIPTS.glob(f"{bench.name}~*.kvs.in"))]


def runs_of(bench):
    """What a benchmark runs: (row name, template, written form, form compared with) for
    each written form of its own template, then each of its shapes."""
    template = (SCRIPTS / f"{bench.name}.kvs.in").read_text(encoding="utf-8")
    runs = [(variant, template, variant, "reference") for variant, _ in VARIANTS]
    for shape, form in shapes_of(bench):
        text = (SCRIPTS / f"{bench.name}~{shape}.kvs.in").read_text(encoding="utf-8")
        runs.append((f"~{shape}", text, form, form))
    return runs


FORMS_OF = dict(VARIANTS)
PLACEHOLDER = re.compile(r"@(N|IS|SEP|\d+)@")
FULL_WIDTH_DIGITS = str.maketrans("0123456789", "０１２３４５６７８９")


def expand(template, size, forms):
    lines = []
    for line in template.splitlines():
        head, marker, rest = line.partition("@LOCAL@")
        if marker:
            if not forms["local"]:
                continue
            line = head + rest
        lines.append(line)

    def number(text):
        return text.translate(FULL_WIDTH_DIGITS) if forms["digits"] == "full" else text

    def fill(match):
        key = match.group(1)
        if key == "N":
            return number(str(size))
        if key.isdigit():
            return number(key)
        return forms[key]

    return PLACEHOLDER.sub(fill, "\n".join(lines) + "\n")


# ---------------------------------------------------------------------------------------
# Running


@dataclass
class Run:
    seconds: float  # wall time
    cpu: float  # user and system time
    peak_mb: float
    out: str
    err: str
    status: int


def normalized(text):
    return "\n".join(line.rstrip() for line in text.strip().splitlines())


def run_once(command, env, peak_through=None):
    """Runs a command once; with peak_through (GNU time) the peak memory is the command's
    own and the wall time includes GNU time's start."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile("r") as peak:
        if peak_through:
            command = [peak_through, "-f", "%M", "-o", peak.name, "--"] + command
        start = time.perf_counter()
        proc = subprocess.Popen(command, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                env=env)
        _, status, rusage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        kb = rusage.ru_maxrss
        if peak_through:
            kb = int(peak.read().split()[-1])
        out.seek(0)
        err.seek(0)
        return Run(elapsed, rusage.ru_utime + rusage.ru_stime, kb / 1024.0,
                   normalized(out.read().decode("utf-8", "replace")),
                   err.read().decode("utf-8", "replace").strip(), proc.returncode)


@dataclass
class Side:
    """One program's runs of one case: the warm-up, which also gives the peak memory, and
    the timed turns."""
    warm_up: Run
    measured: list

    @property
    def runs(self):
        return [self.warm_up] + self.measured

    @property
    def ms(self):
        return statistics.median(r.seconds for r in self.measured) * 1000

    @property
    def cpu_ms(self):
        return statistics.median(r.cpu for r in self.measured) * 1000

    @property
    def mb(self):
        return self.warm_up.peak_mb


def in_turns(commands, runs, peak_through):
    """Runs each command once to warm up, then `runs` turns of every command, in order and
    in reverse order by turns (the first run of a turn can be the faster one on a shared
    machine: no program is always first); gives each command's Side by name."""
    sides = {name: Side(run_once(command, env, peak_through), [])
             for name, (command, env) in commands.items()}
    for turn in range(runs):
        order = list(commands.items())
        if turn % 2:
            order.reverse()
        for name, (command, env) in order:
            sides[name].measured.append(run_once(command, env))
    return sides


@dataclass
class Ratio:
    median: float
    low: float
    high: float

    @staticmethod
    def of(a, b, clock="seconds"):
        ratios = [getattr(x, clock) / max(getattr(y, clock), 1e-6)
                  for x, y in zip(a.measured, b.measured)]
        return Ratio(statistics.median(ratios), min(ratios), max(ratios))

    def beyond(self, other):
        """Clearly above the other: by more than SLOWER_FORM and past all of its spread."""
        return self.median > other.median * SLOWER_FORM and self.low > other.high

    def __str__(self):
        return f"{self.median:.2f} ({self.low:.2f}–{self.high:.2f})"


@dataclass
class Result:
    benchmark: Benchmark
    variant: str
    size: int
    quillmor: Side
    python: Side
    ratio: Ratio
    cpu_ratio: Ratio
    lua: Side = None
    lua_ratio: Ratio = None
    lua_cpu_ratio: Ratio = None
    mismatch: bool = False
    compared: str = "reference"  # the row this one is held against

    def versus(self, ref):
        """This form's ratios over the reference form's, wall and cpu."""
        return (self.ratio.median / ref.ratio.median,
                self.cpu_ratio.median / ref.cpu_ratio.median)

    def slower_than(self, ref):
        return self.ratio.beyond(ref.ratio) or self.cpu_ratio.beyond(ref.cpu_ratio)


@dataclass
class Report:
    problems: list = field(default_factory=list)
    notes: list = field(default_factory=list)

    def problem(self, text):
        self.problems.append(text)
        print(f"\n!!!!!!!! {text}\n", flush=True)

    def note(self, text):
        self.notes.append(text)
        print(f"NOTE: {text}", flush=True)


class Program:
    """The quillmor under test; it may be rebuilt by others while the benchmarks run."""

    def __init__(self, path, report):
        self.path = Path(path)
        if not os.access(self.path, os.X_OK):
            sys.exit(f"{self.path} is not there; build it or name it with --quillmor")
        self.report = report
        self.stamp = self.wait_until_stable()

    def wait_until_stable(self):
        for _ in range(300):
            try:
                st = self.path.stat()
                if time.time() - st.st_mtime > 3:
                    return (st.st_mtime, st.st_size)
            except FileNotFoundError:
                pass
            time.sleep(1)
        sys.exit(f"{self.path} is missing or keeps changing")

    def check(self):
        stamp = self.wait_until_stable()
        if stamp != self.stamp:
            self.report.note(f"{self.path} was rebuilt (now from "
                             f"{time.strftime('%H:%M:%S', time.localtime(stamp[0]))}); "
                             "the figures from here on are of the new build")
            self.stamp = stamp


def pad(text, width):
    """Left-aligns text in a terminal column, counting wide characters as two."""
    shown = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)
    return text + " " * max(0, width - shown)


def size_label(size):
    if size >= 1_000_000 and size % 1_000_000 == 0:
        return f"{size // 1_000_000}M"
    if size >= 1000 and size % 1000 == 0:
        return f"{size // 1000}k"
    return str(size)


def check_outputs(report, where, sides, expected_from="python"):
    """Every run of every program must print what Python printed in the same turn,
    with nothing on the error stream and a zero exit status."""
    bad = False
    for name, side in sides.items():
        if name == expected_from:
            continue
        for mine, theirs in zip(side.runs, sides[expected_from].runs):
            if mine.out != theirs.out or mine.err or mine.status != 0:
                report.problem(f"OUTPUT MISMATCH in {where}: {name} printed {mine.out[:200]!r} "
                               f"(errors {mine.err[:200]!r}, status {mine.status}), "
                               f"{expected_from} printed {theirs.out[:200]!r}")
                bad = True
                break
    for run in sides[expected_from].runs:
        if run.err or run.status != 0:
            report.problem(f"{expected_from} failed in {where}: {run.err[:300]!r} "
                           f"(status {run.status})")
            bad = True
            break
    return bad


def run_benchmarks(args, program, python, lua, env, report, tmp):
    results = []
    header = (f"  {'form':<16} {'size':>6} {'quillmor ms':>12} {'MB':>6} {'python ms':>10} "
              f"{'MB':>6}  {'ratio (min–max)':<19} {'cpu ratio':<19} {'vs ref wall/cpu'}")
    for bench in BENCHMARKS:
        if args.only and not bench.name.startswith(args.only):
            continue
        sizes = bench.sizes[:1] if args.quick else bench.sizes
        print(f"\n{bench.name}\n{header}", flush=True)
        seen = {}
        for variant, template, form, compared in runs_of(bench):
            forms = dict(REFERENCE_FORMS, **FORMS_OF[form])
            texts = [expand(template, size, forms) for size in sizes]
            if texts[0] in seen:
                # This script has nothing written in that form.
                print(f"  {pad(variant, 16)} (same text as {seen[texts[0]]})")
                continue
            seen[texts[0]] = variant
            by_size = []
            for size, text in zip(sizes, texts):
                script = tmp / f"{bench.name}_{len(seen)}_{size}.kvs"
                script.write_text(text, encoding="utf-8")
                commands = {
                    "quillmor": ([str(program.path), "--console", str(script)], env),
                    "python": ([python, str(SCRIPTS / f"{bench.name}.py"), str(size)], env),
                }
                with_lua = lua and bench.lua and variant == "reference"
                if with_lua:
                    commands["lua"] = ([lua, str(SCRIPTS / f"{bench.name}.lua"), str(size)], env)
                program.check()
                sides = in_turns(commands, args.runs, args.peak_through)
                where = f"{bench.name} [{variant}] size {size}"
                mismatch = check_outputs(report, where, sides)
                q, p = sides["quillmor"], sides["python"]
                result = Result(bench, variant, size, q, p, Ratio.of(q, p),
                                Ratio.of(q, p, "cpu"), mismatch=mismatch, compared=compared)
                if with_lua:
                    result.lua = sides["lua"]
                    result.lua_ratio = Ratio.of(q, result.lua)
                    result.lua_cpu_ratio = Ratio.of(q, result.lua, "cpu")
                results.append(result)
                by_size.append(result)
                ref = reference_of(results, result)
                flag = "  <-- MISMATCH" if mismatch else ""
                if result.slower_than(ref):
                    flag += "  <-- slower than the reference form"
                print(f"  {pad(variant, 16)} {size_label(size):>6} {q.ms:>12.1f} {q.mb:>6.1f} "
                      f"{p.ms:>10.1f} {p.mb:>6.1f}  {str(result.ratio):<19} "
                      f"{str(result.cpu_ratio):<19} {'%.2f / %.2f' % result.versus(ref)}{flag}",
                      flush=True)
                if with_lua:
                    target = "ok" if result.lua_ratio.median <= LUA_TARGET else "MISSED"
                    print(f"  {'  (lua 5.4)':<16} {size_label(size):>6} {'':>12} {'':>6} "
                          f"{result.lua.ms:>10.1f} {result.lua.mb:>6.1f}  "
                          f"{str(result.lua_ratio):<19} {str(result.lua_cpu_ratio):<19} "
                          f"quillmor / lua, target ≤ {LUA_TARGET:g}x: {target}", flush=True)
            if len(by_size) == 2:
                small, large = by_size
                work = bench.work(large.size) / bench.work(small.size)
                text = f"  {'':<16} growth for {work:.1f}x the work (wall / cpu):"
                for name in ("quillmor", "python", "lua"):
                    if getattr(large, name):
                        a, b = getattr(small, name), getattr(large, name)
                        text += f" {name} {b.ms / a.ms:.2f}x / {b.cpu_ms / a.cpu_ms:.2f}x,"
                text = text.rstrip(",")
                print(text, flush=True)
    return results


def reference_of(results, result):
    """The row a result is held against: the reference form, or for a shape the benchmark's
    own template in the shape's form."""
    for other in results:
        if (other.benchmark is result.benchmark and other.size == result.size
                and other.variant == result.compared):
            return other
    return None


def run_start_up(args, program, env, report, tmp):
    script = tmp / "start_up.kvs"
    script.write_text("「こんにちは」を表示\n", encoding="utf-8")
    settings = {
        "no display": env,
        "QT_QPA_PLATFORM=offscreen": dict(env, QT_QPA_PLATFORM="offscreen"),
    }
    program.check()
    commands = {name: ([str(program.path), "--console", str(script)], e)
                for name, e in settings.items()}
    sides = in_turns(commands, args.runs, args.peak_through)
    print(f"\nstart-up (a one-line console script, --console, no DISPLAY)\n"
          f"  {'setting':<28} {'wall ms':>8} {'cpu ms':>8} {'peak MB':>8}", flush=True)
    rows = []
    for name in settings:
        side = sides[name]
        for run in side.runs:
            if run.out != "こんにちは" or run.status != 0:
                report.problem(f"OUTPUT MISMATCH in start-up ({name}): printed {run.out!r} "
                               f"(errors {run.err[:200]!r}, status {run.status})")
                break
        errors = {run.err for run in side.runs if run.err}
        if errors:
            report.note(f"start-up ({name}) writes to the error stream: "
                        f"{' | '.join(sorted(errors))[:300]!r}")
        time_ok = "ok" if side.ms <= START_TARGET_MS else "MISSED"
        mem_ok = "ok" if side.mb <= START_TARGET_MB else "MISSED"
        print(f"  {name:<28} {side.ms:>8.1f} {side.cpu_ms:>8.1f} {side.mb:>8.1f}   "
              f"targets ≤ {START_TARGET_MS:g} ms: "
              f"{time_ok}, ≤ {START_TARGET_MB:g} MB: {mem_ok}", flush=True)
        rows.append((name, side))
    return rows


# ---------------------------------------------------------------------------------------
# Summary


def joined(values):
    return " / ".join(values)


def summary(results, start_up, header_lines):
    lines = ["", "## Summary", ""]
    lines += [f"- {line}" for line in header_lines]
    lines += ["", "Times are medians of paired runs (wall time); ratio = quillmor / python, the "
              "median of the per-pair ratios (min–max), of wall time and of cpu (user + system) "
              "time; \"vs ref\" = this form's ratio / the reference form's (for a shape ~NAME: its "
              "ratio / the benchmark's own template's in the same form) (wall / cpu); growth = "
              "time at the larger size / time at the first size, with the growth of the work in "
              "brackets. Two sizes are separated by \" / \".", "",
              "| benchmark | form | sizes | quillmor ms | python ms | ratio (min–max) "
              "| cpu ratio | vs ref | growth q / py (work) | peak MB q / py |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    rows = {}
    for r in results:
        rows.setdefault((r.benchmark.name, r.variant), []).append(r)
    for (name, variant), group in rows.items():
        bench = group[0].benchmark
        refs = [reference_of(results, r) for r in group]
        versus = "" if variant == "reference" else joined(
            "%.2f (cpu %.2f)" % r.versus(ref) for r, ref in zip(group, refs))
        if any(r.slower_than(ref) for r, ref in zip(group, refs)):
            versus += " **slower**"
        growth = ""
        if len(group) == 2:
            small, large = group
            work = bench.work(large.size) / bench.work(small.size)
            growth = (f"{large.quillmor.ms / small.quillmor.ms:.2f} / "
                      f"{large.python.ms / small.python.ms:.2f} ({work:.1f})")
        mark = " **MISMATCH**" if any(r.mismatch for r in group) else ""
        lines.append(
            f"| {name}{mark} | {variant} | {joined(size_label(r.size) for r in group)} "
            f"| {joined(f'{r.quillmor.ms:.1f}' for r in group)} "
            f"| {joined(f'{r.python.ms:.1f}' for r in group)} "
            f"| {joined(str(r.ratio) for r in group)} "
            f"| {joined(f'{r.cpu_ratio.median:.2f}' for r in group)} | {versus} "
            f"| {growth} | {max(r.quillmor.mb for r in group):.1f} / "
            f"{max(r.python.mb for r in group):.1f} |")
    with_lua = [r for r in results if r.lua]
    if with_lua:
        lines += ["", f"| against Lua 5.4 | size | quillmor ms | lua ms | quillmor / lua "
                  f"(min–max) | cpu ratio | within {LUA_TARGET:g}x |",
                  "|---|---|---|---|---|---|---|"]
        for r in with_lua:
            ok = "yes" if r.lua_ratio.median <= LUA_TARGET else "**no**"
            lines.append(f"| {r.benchmark.name} | {size_label(r.size)} | {r.quillmor.ms:.1f} "
                         f"| {r.lua.ms:.1f} | {r.lua_ratio} | {r.lua_cpu_ratio.median:.2f} "
                         f"| {ok} |")
    if start_up:
        lines += ["", f"| start-up, one-line console script | wall ms (≤ {START_TARGET_MS:g}) "
                  f"| cpu ms | peak MB (≤ {START_TARGET_MB:g}) |", "|---|---|---|---|"]
        for name, side in start_up:
            t = "" if side.ms <= START_TARGET_MS else " **over**"
            m = "" if side.mb <= START_TARGET_MB else " **over**"
            lines.append(f"| {name} | {side.ms:.1f}{t} | {side.cpu_ms:.1f} | {side.mb:.1f}{m} |")
    return "\n".join(lines)


def python_version(python):
    done = subprocess.run([python, "-c", "import sys; print(sys.version.split()[0])"],
                          capture_output=True, text=True)
    return done.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quillmor", default=str(ROOT / "build-release" / "src" / "quillmor"),
                        help="the program measured (default: scripts/build-release's)")
    parser.add_argument("--runs", type=int, help="measured turns per case (default 7, quick 3)")
    parser.add_argument("--quick", action="store_true",
                        help="fewer runs and the first size only")
    parser.add_argument("--only", help="run only the benchmarks whose name starts with this")
    args = parser.parse_args()
    if args.only and not any(b.name.startswith(args.only) for b in BENCHMARKS):
        parser.error(f"no benchmark name starts with {args.only!r}")
    if args.runs is None:
        args.runs = 3 if args.quick else 7

    report = Report()
    env = dict(os.environ)
    for var in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(var, None)

    python = YARDSTICK_PYTHON
    if not os.access(python, os.X_OK):
        python = sys.executable
        report.note(f"{YARDSTICK_PYTHON} (Debian's python3) is missing; comparing with "
                    f"{python} instead, whose figures are NOT the project's yardstick")
    args.peak_through = GNU_TIME if os.access(GNU_TIME, os.X_OK) else None
    if not args.peak_through:
        own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
        report.note(f"{GNU_TIME} is missing (apt-get install time): no peak memory below this "
                    f"runner's own ({own:.1f} MB) can be seen")
    lua = shutil.which(LUA)
    if not lua:
        report.note(f"{LUA} is not installed (apt-get install lua5.4); the Lua comparison "
                    "is left out")

    program = Program(args.quillmor, report)
    started = time.strftime("%Y-%m-%d %H:%M")
    header_lines = [
        f"quillmor: {program.path} (built "
        f"{time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(program.stamp[0]))})",
        f"python: {python} {python_version(python)}"
        + ("" if python == YARDSTICK_PYTHON else " (NOT the yardstick)"),
        f"lua: {lua or 'none'}",
        "reference form: assignment は、, separator 、, digits 0-9, no ここだけの変数; "
        "each other form changes one of these",
        f"{args.runs} paired runs after a warm-up"
        f"{', quick: first size only' if args.quick else ''}; "
        f"started {started}, load average {os.getloadavg()[0]:.2f}",
    ]
    print("\n".join(header_lines), flush=True)

    with tempfile.TemporaryDirectory() as tmp:
        results = run_benchmarks(args, program, python, lua, env, report, Path(tmp))
        start_up = [] if args.only else run_start_up(args, program, env, report, Path(tmp))

    header_lines.append(f"load average at the end {os.getloadavg()[0]:.2f}")
    header_lines += [f"note: {n}" for n in report.notes]
    print(summary(results, start_up, header_lines))
    if report.problems:
        print(f"\n!!!!!!!! {len(report.problems)} PROBLEM(S):")
        for p in report.problems:
            print(f"!!!!!!!! {p}")
        sys.exit(1)


if __name__ == "__main__":
    main()
