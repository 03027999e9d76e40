"""The figures of docs/performance.md that the benchmark programs of build/bench measure."""

# tools/docs loads this module and writes each region that regions() names. A generator takes
# tools/docs's context and returns the region's text, or None when its program is not built
# here (the committed text is then kept); a program that fails, or prints what cannot be read,
# raises ValueError with the reason.

import json
import os
import re
import subprocess
import threading

DOC = "docs/performance.md"

# The whole game's script, as the Makefile's bench-game target plays it.
COMMANDS = 1000000
# Long enough for the parts' figures to settle, short enough for `make docs`. The planner's
# benchmarks set their own rounds (56 starts a shape): some four minutes in all, the eight-stop
# exact search by jumps 6 to 7 s of it.
PARTS_MIN_TIME = "0.1"

# The micro-benchmarks of the game's parts: what each measures, and what its items are when it
# counts them (bench/game_bench.cpp calls SetItemsProcessed).
PARTS = {
    "BM_GenerateGalaxy": ("a galaxy built from its seed, system by system (the game points at"
                          " the table the compiler built, so a change of galaxy costs nothing)",
                          "a system"),
    "BM_GenerateMarket": ("a market", None),
    "BM_DescribeWholeGalaxy": ("full report with description, each of the 256 systems of a"
                               " galaxy", "a system"),
    "BM_LocalChart": ("the local chart", None),
    "BM_FindSystem": ("find_system, a system found by the start of its name", None),
    "BM_ParseCommand": ("parse_command over a mix of short commands", None),
    "BM_MarketReport": ("the market report", None),
    "BM_StarChart": ("the star chart of a galaxy from one system (SVG, for the browser and the"
                     " atlas)", None),
}

PLANNER = {
    "BM_PlanRun/1": "one stop by jumps: every run forecast exactly",
    "BM_PlanRun/2": "two stops",
    "BM_PlanRun/3": "three stops, the default",
    "BM_PlanRun/4": "four stops",
    "BM_PlanRun/8": "eight stops",
    "BM_PlanRunSneaks/3": "three stops by sneaks",
    "BM_PlanRunSneaks/4": "four stops by sneaks",
    "BM_PlanRunSneaks/8": "eight stops by sneaks",
    "BM_PlanExactRun/1/0/40": "`--exact`, one stop by jumps, up to 40 detours (the default)",
    "BM_PlanExactRun/4/0/8": "`--exact`, four stops by jumps, up to 8 detours (the default)",
    "BM_PlanExactRun/8/0/0": "`--exact`, eight stops by jumps, no detours (the default)",
    "BM_PlanExactRun/4/1/8": "`--exact`, four stops by sneaks, up to 8 detours",
    "BM_PlanExactRun/8/1/0": "`--exact`, eight stops by sneaks, no detours",
    "BM_PlanExactRun/2/0/40": "`--exact`, two stops by jumps, up to 40 detours",
    "BM_PlanPurchase/1000": "the buying rule, 100 credits and 20 t",
    "BM_PlanPurchase/10000": "the buying rule, 1000 credits and 20 t",
    "BM_PlanForecast/3": "the exact forecast of three stops",
    "BM_PlanForecast/4": "the forecast of four stops, 8,192 samples",
}

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def regions():
    return [
        ("machine", DOC, machine, True),
        ("game-output", DOC, game_output, False),
        ("whole-game", DOC, whole_game, True),
        ("parts", DOC, parts, True),
        ("planner", DOC, planner, True),
    ]


# --- Reading what the programs print ---------------------------------------------------------


def duration(seconds):
    """A time in the unit that keeps it under a thousand, to three figures: 27.9 ns, 6.29 µs."""
    if seconds <= 0:
        return "0 ns"
    for scale, unit in ((1e-9, "ns"), (1e-6, "µs"), (1e-3, "ms"), (1.0, "s")):
        value = float(f"{seconds / scale:.3g}")
        if value < 1000 or unit == "s":
            break
    if value >= 100:
        return f"{value:,.0f} {unit}"
    return f"{value:.{1 if value >= 10 else 2}f} {unit}"


def base_name(name):
    """A benchmark's name without what Google Benchmark adds: BM_PlanRun/1/iterations:56 is
    BM_PlanRun/1."""
    parts = [p for p in name.split("/")
             if ":" not in p and p not in ("real_time", "process_time", "manual_time")]
    return "/".join(parts)


def parse_benchmarks(text):
    """Google Benchmark's JSON: ({name: {"seconds": time an iteration, "item": seconds an item or
    None, counters...}} by base name in the order run, the load average when it began or None).
    Several repetitions of one benchmark give their median."""
    try:
        data = json.loads(text)
        entries = data["benchmarks"]
    except (ValueError, KeyError, TypeError) as e:
        raise ValueError(f"not the JSON of a benchmark run ({e})") from None
    runs = {}
    for entry in entries:
        name = base_name(entry.get("name", ""))
        if entry.get("error_occurred"):
            raise ValueError(f"{name}: {entry.get('error_message', 'failed')}")
        if entry.get("run_type", "iteration") != "iteration":
            continue  # the mean, median and deviation of repetitions: worked out below
        try:
            seconds = float(entry["real_time"]) * UNITS[entry["time_unit"]]
        except (KeyError, ValueError, TypeError):
            raise ValueError(f"{name}: no real_time in a known time_unit") from None
        rate = entry.get("items_per_second")
        run = {"seconds": seconds, "item": 1 / rate if rate else None}
        if "slowest" in entry:  # the planner's longest single plan, in seconds
            run["slowest"] = float(entry["slowest"])
        runs.setdefault(name, []).append(run)
    if not runs:
        raise ValueError("no benchmark was run")
    load = data.get("context", {}).get("load_avg") or [None]
    return ({name: sorted(rs, key=lambda r: r["seconds"])[len(rs) // 2]
             for name, rs in runs.items()}, load[0])


# Each figure's line, and how the line reads in a message when it is missing.
GAME_BENCH = {
    "commands": (r"^commands: +([0-9]+)$", "commands: N"),
    "bytes": (r"^output bytes: +([0-9]+)$", "output bytes: N"),
    "game": (r"^game \(best of ([0-9]+)\): +([0-9.]+) s, exit status 0$",
             "game (best of N): S s, exit status 0"),
    "cat": (r"^cat, same bytes: +([0-9.]+) s \(([0-9]+) bytes\)$",
            "cat, same bytes: S s (N bytes)"),
    "rss_long": (r"^peak RSS, ([0-9]+) commands: +([0-9]+) KiB$", "peak RSS, N commands: K KiB"),
    "rss_short": (r"^peak RSS, 1000 commands: +([0-9]+) KiB$", "peak RSS, 1000 commands: K KiB"),
    "start_game": (r"^start-up, game: +([0-9.]+) ms \(median of ([0-9]+)\)$",
                   "start-up, game: T ms (median of N)"),
    "start_c": (r"^start-up, plain C: +([0-9.]+) ms \(median of [0-9]+\)$",
                "start-up, plain C: T ms (median of N)"),
    "start_ratio": (r"^start-up / plain C: +([0-9.]+)$", "start-up / plain C: R"),
    "cat_ratio": (r"^game / cat: +([0-9.]+)$", "game / cat: R"),
}


def parse_game_bench(text):
    """What quorvantix_game_bench prints, run with --startup: {key: the groups of its line}."""
    found = {}
    for key, (pattern, line) in GAME_BENCH.items():
        matches = [m.groups() for m in re.finditer(pattern, text, re.M)]
        if key == "rss_long":
            # The long run's line is the one whose count is not 1000, unless that is all.
            matches = [g for g in matches if g[0] != "1000"] or matches
        if not matches:
            raise ValueError(f"no line '{line}' in what the whole-game benchmark printed")
        found[key] = matches[0]
    if found["cat"][1] != found["bytes"][0]:
        raise ValueError(f"cat passed {found['cat'][1]} bytes, the game wrote {found['bytes'][0]}")
    return found


def parse_cmake_cache(text):
    """CMakeCache.txt's entries, NAME:TYPE=VALUE, as {NAME: VALUE}."""
    entries = {}
    for line in text.splitlines():
        m = re.match(r"^([A-Za-z0-9_.+-]+):[A-Z]+=(.*)$", line)
        if m:
            entries[m.group(1)] = m.group(2)
    return entries


def compiler_name(version_text):
    """The compiler and its version from the first line of its --version: GCC 12.2.0."""
    first = version_text.strip().splitlines()[0] if version_text.strip() else ""
    m = re.search(r"clang version ([0-9]+(?:\.[0-9]+)*)", first)
    if m:
        return f"Clang {m.group(1)}"
    m = re.search(r"\) ([0-9]+(?:\.[0-9]+)+)", first)
    if m and ("Free Software Foundation" in version_text or re.match(r"^(g\+\+|c\+\+|gcc)", first)):
        return f"GCC {m.group(1)}"
    return first or "an unknown compiler"


def cpu_details(cpuinfo):
    """The clock and whether it is a virtual machine, from /proc/cpuinfo: (MHz or None, bool)."""
    mhz = re.search(r"^cpu MHz\s*:\s*([0-9.]+)", cpuinfo, re.M)
    flags = re.search(r"^flags\s*:(.*)$", cpuinfo, re.M)
    virtual = flags is not None and "hypervisor" in flags.group(1).split()
    return (round(float(mhz.group(1))) if mhz else None), virtual


# --- Running them ---------------------------------------------------------------------------


def run(ctx, argv, what):
    """The program's standard output; a failure is a ValueError that says what it printed."""
    env = {k: v for k, v in os.environ.items() if k != "QV_BENCH_EVERY_START"}
    try:
        return ctx.run(argv, env=env)
    except subprocess.CalledProcessError as e:
        said = (e.stderr or e.stdout or "").strip().splitlines()[-3:]
        raise ValueError(f"{what} failed with status {e.returncode}"
                         + (": " + " / ".join(said) if said else "")) from None


def number(n):
    return f"{n:,}"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


# --- The machine ----------------------------------------------------------------------------


def machine(ctx):
    cache_path = ctx.build("bench") / "CMakeCache.txt"
    if not cache_path.exists():
        return None
    cache = parse_cmake_cache(cache_path.read_text())
    compiler = cache.get("CMAKE_CXX_COMPILER")
    if not compiler or not os.path.exists(compiler):
        return None
    version = run(ctx, [compiler, "--version"], compiler)
    try:
        with open("/proc/cpuinfo") as f:
            mhz, virtual = cpu_details(f.read())
    except OSError:
        mhz, virtual = None, False
    where = []
    clock = f"{number(mhz)} MHz" if mhz else ""
    if mhz:
        where.append(f"{clock} by /proc/cpuinfo")
    if virtual:
        where.append("in a virtual machine")
    free = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    if free != os.cpu_count():
        where.append(f"{free} of them free to the benchmarks")
    build_type = cache.get("CMAKE_BUILD_TYPE", "")
    flags = " ".join(f for f in (cache.get("CMAKE_CXX_FLAGS", ""),
                                 cache.get(f"CMAKE_CXX_FLAGS_{build_type.upper()}", "")) if f)
    if link_time_optimised(ctx):
        flags += ", link-time optimisation"
    text = (f"The generated figures of this page were {ctx.stamp()}"
            + (f" ({', '.join(where)})" if where else "")
            + f", the programs built by {compiler_name(version)} (`{compiler}`) in the bench"
            + (f" preset's `{build_type}` build" if build_type else " preset")
            + (f" ({flags.strip(', ')})" if flags.strip(", ") else "") + ".")
    return wrap(text, ctx.stamp(), clock)


def link_time_optimised(ctx):
    """Whether the bench build compiles with -flto, as its build files say."""
    build = ctx.build("bench")
    for path in (build / "bench" / "CMakeFiles" / "quorvantix_bench.dir" / "flags.make",
                 build / "build.ninja"):
        try:
            if "-flto" in path.read_text():
                return True
        except OSError:
            continue
    return False


def wrap(text, *whole, width=96):
    """Lines of up to `width`, the words of each of `whole` kept on one line: tools/docs finds
    the date and the machine of a measured figure by the stamp's words in a row."""
    for words in filter(None, whole):
        text = text.replace(words, words.replace(" ", "\0"))
    lines, line = [], ""
    for word in text.split():  # "\0" is not a space to split()
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return "\n".join(lines + [line]).replace("\0", " ") + "\n"


# --- The whole game -------------------------------------------------------------------------


def game_programs(ctx):
    bench, game = ctx.build("bench") / "quorvantix_game_bench", ctx.build("bench") / "quorvantix"
    return (bench, game) if bench.exists() and game.exists() else None


def game_output(ctx):
    """The script's and the output's sizes: the same on every machine."""
    programs = game_programs(ctx)
    if programs is None:
        return None
    bench, game = programs
    script = subprocess.run([str(bench), "--print-script", "--commands", str(COMMANDS)],
                            capture_output=True, check=False)
    if script.returncode != 0:
        raise ValueError(f"{bench} --print-script failed with status {script.returncode}")
    lines = script.stdout.count(b"\n")
    if lines != COMMANDS:
        raise ValueError(f"{bench} --print-script wrote {lines} lines for {COMMANDS} commands")
    with subprocess.Popen([str(game)], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as p:
        # The game reads as it writes: a thread feeds it while the output is counted here.
        def feed():
            try:
                p.stdin.write(script.stdout)
                p.stdin.close()
            except BrokenPipeError:
                pass  # the game stopped reading: its status says why

        feeder = threading.Thread(target=feed)
        feeder.start()
        written = 0
        while chunk := p.stdout.read(1 << 16):
            written += len(chunk)
        feeder.join()
    if p.returncode != 0:
        raise ValueError(f"{game} exited with status {p.returncode} on the benchmark's script")
    return wrap(f"The script is {number(COMMANDS)} commands, {number(len(script.stdout))} bytes;"
                f" the game writes {number(written)} bytes for it, on every machine.")


def whole_game(ctx):
    programs = game_programs(ctx)
    reference = ctx.build("bench") / "startup_reference"
    if programs is None or not reference.exists():
        return None
    bench, game = programs
    load = os.getloadavg()[0]
    out = run(ctx, [bench, game, "--commands", COMMANDS, "--startup", reference],
              "the whole-game benchmark")
    return whole_game_table(parse_game_bench(out), ctx.stamp(), load)


def loaded(stamp, load):
    return stamp + (f" (load average {load:.1f} as it began)" if load is not None else "")


def whole_game_table(f, stamp, load):
    commands = int(f["commands"][0])
    turns = f["game"][0]
    game, cat = float(f["game"][1]), float(f["cat"][0])
    pairs = f["start_game"][1]
    rows = [
        [f"game, {number(commands)} commands, output through a pipe (best of {turns})",
         f"{game:.3f} s ({commands / game / 1e6:.2f} million commands a second)"],
        [f"`cat` passing the same {number(int(f['bytes'][0]))} bytes (best of {turns})",
         f"{cat:.3f} s"],
        ["game / `cat`", f["cat_ratio"][0]],
        ["peak resident memory, 1,000 commands", f"{number(int(f['rss_short'][0]))} KiB"],
        [f"peak resident memory, {number(int(f['rss_long'][0]))} commands",
         f"{number(int(f['rss_long'][1]))} KiB"],
        [f"start-up, a game quit at once (median of {pairs})", f"{f['start_game'][0]} ms"],
        [f"start-up of the plain C reference (median of {pairs})", f"{f['start_c'][0]} ms"],
        ["start-up / plain C", f["start_ratio"][0]],
    ]
    return (wrap(f"One run of `make bench-game`, {loaded(stamp, load)}:", stamp) + "\n"
            + table(["figure", "this build"], rows))


# --- The parts and the planner --------------------------------------------------------------


def benchmarks(ctx, flags):
    program = ctx.build("bench") / "quorvantix_bench"
    if not program.exists():
        return None
    return parse_benchmarks(run(ctx, [program, "--benchmark_format=json"] + flags,
                                f"{program.name} {' '.join(flags)}"))


def parts(ctx):
    found = benchmarks(ctx, ["--benchmark_filter=-Plan",
                             f"--benchmark_min_time={PARTS_MIN_TIME}"])
    return None if found is None else parts_table(*found, ctx.stamp())


def parts_table(found, load, stamp):
    rows = []
    for name, r in found.items():
        what, item = PARTS.get(name, ("", None))
        time = duration(r["seconds"])
        if item and r["item"]:
            time += f", {duration(r['item'])} {item}"
        rows.append([f"`{name}`", what, time])
    return (wrap(f"One run of `quorvantix_bench --benchmark_filter=-Plan"
                 f" --benchmark_min_time={PARTS_MIN_TIME}`, {loaded(stamp, load)}:", stamp)
            + "\n"
            + table(["benchmark", "what", "time"], rows))


def planner(ctx):
    found = benchmarks(ctx, ["--benchmark_filter=Plan"])
    return None if found is None else planner_table(*found, ctx.stamp())


def planner_table(found, load, stamp):
    missing = [n for n in PLANNER if n not in found]
    if missing:
        raise ValueError(f"the planner's benchmarks did not run {', '.join(missing)}")
    rows = []
    for name, r in found.items():
        slowest = duration(r["slowest"]) if "slowest" in r else ""
        rows.append([f"`{name}`", PLANNER.get(name, ""), duration(r["seconds"]), slowest])
    return (wrap(f"One run of `quorvantix_bench --benchmark_filter=Plan`, {loaded(stamp, load)};"
                 " `slowest` is the longest single plan:", stamp) + "\n"
            + table(["benchmark", "what", "mean", "slowest"], rows))
