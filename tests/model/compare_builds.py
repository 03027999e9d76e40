#!/usr/bin/env python3
"""Plays the same scripts through two builds of the game and fails on any byte that differs:
random scripts of every command and odd input, and any script files named after them.

Usage: compare_builds.py OLD_BINARY NEW_BINARY [--scripts N] [--lines L] [FILE ...]
Without --scripts, 60 random scripts of 20,000 commands are played (seeds 1 to N)."""
import argparse
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import random_script  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from first_difference import described  # noqa: E402


def play(binary, data):
    run = subprocess.run([binary], input=data, capture_output=True, check=False)
    return run.returncode, run.stdout


def compare(old, new, name, data):
    a, b = play(old, data), play(new, data)
    if a == b:
        return True
    print(described(f"{name} (status {a[0]} against {b[0]})", a[1], b[1])
          or f"{name}: status {a[0]} against {b[0]}")
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--scripts", type=int, default=60)
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("files", nargs="*")
    args = parser.parse_intermixed_args()
    failed = 0
    for seed in range(1, args.scripts + 1):
        failed += not compare(args.old, args.new, f"seed {seed}",
                              random_script.script(seed, args.lines))
    for path in args.files:
        failed += not compare(args.old, args.new, path, Path(path).read_bytes())
    total = args.scripts + len(args.files)
    print(f"{total - failed} of {total} scripts give the same output")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
