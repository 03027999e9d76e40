#!/usr/bin/env python3
"""How long the atlas takes to plan a run, mode by mode and stop by stop, and what a long check
holds in memory: the figures behind the manual's sentences on the planner's speed.

Usage: planner_speed.py ATLAS [--against OLD_ATLAS] [--best N] [--most-stops S] [--galaxies]
                        [--hard-only] [--no-hard] [--old-limit SECONDS]

Each plan is the whole program, `quorvantix-atlas --format run ...` from Lave for a new game's
ship, timed as the wall-clock time of the process, the best of N (default 3), on one core
(the planner uses one). With --galaxies, the plans that are not exact are made from system 7
of each of the eight galaxies too, and the slowest of them is the figure. With --against,
the older build takes its turns in the same run and the ratio of the two is printed.

Then the hard states: games played to a large hold and cash, to cargo aboard with little cash,
to the cash's top with cargo aboard, and into debt (each a file of lines for --after), every
mode at 1 to 8 stops with the default detours, the exact ones on both generators (the own one
after `rand`), timed once each; an older build's plan that passes --old-limit seconds (default
10) is stopped there and shown as over it. The widest exact search (8 stops, 40 detours) is
timed with its peak resident memory. Last, `--check 1000000` at 3 and 8 stops is run once
each, and its peak resident memory printed beside its time.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

MODES = [
    ("jumps", []),
    ("sneaks", ["--sneak"]),
    ("a loop", ["--loop"]),
    ("exact", ["--exact"]),
    ("exact by sneaks", ["--exact", "--sneak"]),
]


# The hard states, as the lines that play a new game to them: (name, lines).
HARD_STATES = [
    ("ho 150, c 3000", ["ho 150", "c 3000"]),
    ("ho 200, c 4000", ["ho 200", "c 4000"]),
    ("ho 300, c 6000", ["ho 300", "c 6000"]),
    ("ho 65535, c 214748000", ["ho 65535", "c 214748000"]),
    # Cargo aboard and 100.0 credits: the cash added back to 100.0 after the purchases.
    ("57 t aboard, 100 cr", ["ho 57", "c 10000", "b na 55", "b fo 2", "c -7264.8"]),
    ("106 t aboard, 100 cr", ["ho 106", "c 10000", "b na 55", "b mi 51", "c -6721.2"]),
    ("213 t aboard, 100 cr", ["ho 213", "c 20000", "b na 55", "b mi 58", "b fo 16", "b te 15",
                              "b ra 17", "b li 20", "b lu 14", "b ma 10", "b al 8",
                              "c -13518.8"]),
    ("cash top, 4 t aboard", ["b fo 4", "c 214748364.7"]),
    ("in debt, -1.2 cr", ["c -101.2"]),
]
HARD_MODES = [
    ("forecast", []),
    ("loop", ["--loop"]),
    ("sneak", ["--sneak"]),
    ("exact", ["--exact"]),
    ("exact loop", ["--exact", "--loop"]),
    ("exact sneak", ["--exact", "--sneak"]),
]


def timed(program, args, limit=None):
    """Seconds of one run; None when it passed `limit` seconds and was stopped."""
    began = time.perf_counter()
    try:
        subprocess.run([program, "--format", "run", *args], stdout=subprocess.DEVNULL, check=True,
                       timeout=limit)
    except subprocess.TimeoutExpired:
        return None
    return time.perf_counter() - began


# Runs its arguments and prints the peak resident memory of that child alone, in KiB.
PEAK = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True, "
        "stdout=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")


def peak_of(program, args):
    """Seconds and peak resident memory (KiB) of one run, in a process of its own."""
    began = time.perf_counter()
    out = subprocess.run([sys.executable, "-c", PEAK, program, "--format", "run", *args],
                         capture_output=True, text=True, check=True).stdout
    return time.perf_counter() - began, int(out.split()[-1])


def best_of(program, args, n):
    return min(timed(program, args) for _ in range(n))


def seconds_text(took, limit):
    return "%7.3f" % took if took is not None else ">%6.0f" % limit


def hard(a):
    """The hard states' table, the slowest plan of this build, and the widest exact search."""
    slowest = 0.0
    folder = tempfile.mkdtemp(prefix="planner-speed-")
    print("\nhard states: seconds for 1 to %d stops, each mode (before: the older build)"
          % a.most_stops)
    for state, lines in HARD_STATES:
        for generator in ("native", "own"):
            path = os.path.join(folder, "%s-%s.txt" % (len(os.listdir(folder)), generator))
            with open(path, "w") as f:
                f.write("".join(line + "\n" for line in (["rand"] if generator == "own" else [])
                                + lines))
            for name, args in HARD_MODES:
                if generator == "own" and "--exact" not in args:
                    continue  # a forecast draws its arrivals from neither
                times, olds = [], []
                for stops in range(1, a.most_stops + 1):
                    if "--loop" in args and stops < 2:
                        times.append("      -")
                        olds.append("      -")
                        continue
                    run = args + ["--after", path, "--stops", str(stops)]
                    took = timed(a.atlas, run)
                    slowest = max(slowest, took)
                    times.append(seconds_text(took, 0))
                    if a.against:
                        olds.append(seconds_text(timed(a.against, run, a.old_limit), a.old_limit))
                label = "%-22s %-6s %-11s" % (state, generator, name)
                print("%s %s" % (label, " ".join(times)), flush=True)
                if a.against:
                    print("%-*s %s" % (len(label), "  before", " ".join(olds)), flush=True)
    print("slowest hard plan: %.3f s" % slowest)
    widest = ["--exact", "--stops", "8", "--detours", "40"]
    for program in [a.atlas] + ([a.against] if a.against else []):
        took, peak = peak_of(program, widest)
        print("widest exact search, --stops 8 --detours 40 (%s): %.1f s, peak resident %.1f MiB"
              % ("this build" if program == a.atlas else "before", took, peak / 1024))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("atlas")
    parser.add_argument("--against")
    parser.add_argument("--best", type=int, default=3)
    parser.add_argument("--most-stops", type=int, default=8)
    parser.add_argument("--galaxies", action="store_true")
    parser.add_argument("--hard-only", action="store_true")
    parser.add_argument("--no-hard", action="store_true")
    parser.add_argument("--old-limit", type=float, default=10.0)
    a = parser.parse_args()
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})  # one core, for them all
    slowest = 0.0
    if not a.hard_only:
        print("%-16s %5s %9s" % ("mode", "stops", "seconds") +
              (" %9s %6s" % ("before", "ratio") if a.against else ""))
    for name, args in MODES if not a.hard_only else []:
        for stops in range(1, a.most_stops + 1):
            if "--loop" in args and stops < 2:
                continue
            starts = [[]]
            if a.galaxies and "--exact" not in args:
                starts = [["--galaxy", str(g)] for g in range(1, 9)]
            runs = [args + start + ["--stops", str(stops)] for start in starts]
            new = max(best_of(a.atlas, run, a.best) for run in runs)
            slowest = max(slowest, new)
            line = "%-16s %5d %9.3f" % (name, stops, new)
            if a.against:
                old = max(best_of(a.against, run, a.best) for run in runs)
                line += " %9.3f %6.2f" % (old, new / old)
            print(line, flush=True)
    if not a.hard_only:
        print("slowest plan: %.3f s" % slowest)
    if not a.no_hard:
        hard(a)
    # A check's memory stays the same however many plays: the rule's memo keeps a fixed number
    # of answers, and the cash is kept by its different sums.
    for stops in (3, 8):
        for program in [a.atlas] + ([a.against] if a.against else []):
            took, peak = peak_of(program, ["--stops", str(stops), "--check", "1000000"])
            print("--stops %d --check 1000000 (%s): %.1f s, peak resident %.1f MiB"
                  % (stops, "this build" if program == a.atlas else "before", took, peak / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
