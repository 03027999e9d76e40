#!/usr/bin/env python3
"""Plays random scripts through the browser edition's engine (under node) and the native
game, and fails on any byte that differs.

Each script is played twice: as it is, on the native generator a game starts with, and with
rand typed first, on the game's own generator. Neither ever types rand otherwise. Besides the
commands of tests/model/random_script.py, the scripts hold lines of random bytes of every
value (NUL and bytes over 0x7F among them), commands with such bytes in their words, and now
and then a line far longer than any buffer of either side.

Usage: compare_engine.py ENGINE_JS NATIVE_GAME [--scripts N] [--lines L] [--jobs J]
Exits 0 when all agree, 1 on a difference, 77 when node or the engine is missing."""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "model"))

import random_script  # noqa: E402

SKIP = 77  # ctest's status for a test that cannot run here
LINE_MOST = 19  # the longest line the game plays; a longer one is refused whole
NOISE_SHARE = 0.05
LONG_SHARE = 0.0005
ALL_BYTES = bytes(v for v in range(256) if v != 0x0A)  # a line feed ends a line


def first_word(line):
    """The command word the game takes from `line` (ended by a line feed), or None when
    the game refuses the line: one carriage return before the feed is dropped, a longer
    text is too long, the dispatcher reads up to a NUL and skips leading spaces."""
    text = line[:-1] if line.endswith(b"\r") else line
    if len(text) > LINE_MOST:
        return None
    text = text.split(b"\0", 1)[0].lstrip(b" ")
    return text.split(b" ", 1)[0]


def runs(line, command):
    """True when the game would carry out `command` for `line`: its word is a start of the
    command's (no command before rand or quit in the table begins with r or q)."""
    word = first_word(line)
    return bool(word) and command.startswith(word.lower())


def noise_line(rng):
    """Random bytes of every value but the line feed, around the longest line, sometimes
    after a real command word so that the bytes reach the words after it."""
    if rng.random() < 0.3:
        head = rng.choice([b"b ", b"s ", b"j ", b"sn ", b"i ", b"f ", b"c ", b"ho ", b"m "])
    else:
        head = b""
    size = rng.choice([rng.randint(0, 8), rng.randint(0, 25), rng.randint(15, 22)])
    return head + bytes(rng.choice(ALL_BYTES) for _ in range(size))


def long_line(rng):
    """A line longer than the native reader's 64 KiB chunk, or just past the limit."""
    size = rng.choice([rng.randint(20, 300), rng.randint(65000, 140000)])
    return bytes(rng.choice(ALL_BYTES) for _ in range(size))


def commands(seed, count):
    """`count` lines, none of which plays rand or (but for random_script's rare quit) quit;
    every byte value is in each script."""
    rng = random.Random(seed)
    lines = []
    # Every byte value, 18 to a line, after a word that is no command.
    for at in range(0, len(ALL_BYTES), 18):
        lines.append(b"x" + ALL_BYTES[at:at + 18])
    while len(lines) < count:
        r = rng.random()
        if r < LONG_SHARE:
            text = long_line(rng)
        elif r < LONG_SHARE + NOISE_SHARE:
            text = noise_line(rng)
            if runs(text, b"quit"):
                continue
        else:
            text = random_script.line(rng)
        if runs(text, b"rand"):
            continue  # rand would switch generators in the middle
        lines.append(text)
    return lines


def scripts(seed, count):
    """The two rows of a seed: on the native generator, and with rand first."""
    body = b"\n".join(commands(seed, count)) + b"\n"
    return [("native generator", body), ("own generator", b"rand\n" + body)]


def compare(engine, game, scratch, seed, row, data):
    script = Path(scratch) / f"script{seed}-{row.split()[0]}.txt"
    script.write_bytes(data)
    native = subprocess.run([game], input=data, capture_output=True, check=False)
    web = subprocess.run(["node", str(HERE / "play_script.js"), engine, str(script)],
                         capture_output=True, check=False)
    name = f"script {seed} ({row})"
    if web.returncode != 0:
        return f"{name}: the engine failed: {web.stderr.decode(errors='replace')}"
    if native.returncode != 0:
        return f"{name}: the native game exited {native.returncode}"
    if native.stdout != web.stdout:
        a, b = native.stdout, web.stdout
        at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        return (f"{name}: differs at byte {at}\n  native: {a[max(0, at - 80):at + 80]!r}\n"
                f"  web:    {b[max(0, at - 80):at + 80]!r}")
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("game")
    parser.add_argument("--scripts", type=int, default=60)
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    if shutil.which("node") is None:
        print("SKIP: node is not on PATH")
        return SKIP
    if not Path(args.engine).exists():
        print(f"SKIP: {args.engine} is missing: make web builds it")
        return SKIP
    if not Path(args.game).exists():
        print(f"the native game {args.game} is missing")
        return 2
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(args.jobs) as pool:
        jobs = [pool.submit(compare, args.engine, args.game, scratch, seed, row, data)
                for seed in range(1, args.scripts + 1)
                for row, data in scripts(seed, args.lines)]
        failures = [f for f in (job.result() for job in jobs) if f]
    for failure in failures:
        print(failure)
    total = len(jobs)
    print(f"{total - len(failures)} of {total} scripts give the same output "
          f"({args.scripts} scripts of {args.lines} lines, each on the native generator and "
          "with rand first)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
