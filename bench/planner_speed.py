#!/usr/bin/env python3
"""How long the atlas takes to plan a run, mode by mode and stop by stop, and what a long check
holds in memory: the figures behind the manual's sentences on the planner's speed.

Usage: planner_speed.py ATLAS [--against OLD_ATLAS] [--best N] [--most-stops S] [--galaxies]

Each plan is the whole program, `quorvantix-atlas --format run ...` from Lave for a new game's
ship, timed as the wall-clock time of the process, the best of N (default 3), on one core
(the planner uses one). With --galaxies, the plans that are not exact are made from system 7
of each of the eight galaxies too, and the slowest of them is the figure. With --against,
the older build takes its turns in the same run and the ratio of the two is printed. Last,
`--check 1000000` is run once, and its peak resident memory printed beside its time.
"""
import argparse
import os
import resource
import subprocess
import sys
import time

MODES = [
    ("jumps", []),
    ("sneaks", ["--sneak"]),
    ("a loop", ["--loop"]),
    ("exact", ["--exact"]),
    ("exact by sneaks", ["--exact", "--sneak"]),
]


def timed(program, args):
    """Seconds of one run."""
    began = time.perf_counter()
    subprocess.run([program, "--format", "run", *args], stdout=subprocess.DEVNULL, check=True)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("atlas")
    parser.add_argument("--against")
    parser.add_argument("--best", type=int, default=3)
    parser.add_argument("--most-stops", type=int, default=8)
    parser.add_argument("--galaxies", action="store_true")
    a = parser.parse_args()
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})  # one core, for them all
    slowest = 0.0
    print("%-16s %5s %9s" % ("mode", "stops", "seconds") +
          (" %9s %6s" % ("before", "ratio") if a.against else ""))
    for name, args in MODES:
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
    print("slowest plan: %.3f s" % slowest)
    # A check's memory grows with the sums of cash it meets, not with its plays.
    for program in [a.atlas] + ([a.against] if a.against else []):
        took, peak = peak_of(program, ["--check", "1000000"])
        print("--check 1000000 (%s): %.1f s, peak resident %.1f MiB"
              % ("this build" if program == a.atlas else "before", took, peak / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
