#!/usr/bin/env python3
"""Plays random scripts through the browser edition's engine (under node) and the native
game, and fails on any byte that differs.

Each script is played twice: as it is, on the native generator a game starts with, and with
rand typed first, on the game's own generator. Neither ever types rand otherwise. Besides the
commands of tests/model/random_script.py, the scripts hold lines of random bytes of every
value (NUL and bytes over 0x7F among them), commands with such bytes in their words, and now
and then a line far longer than any buffer of either side.

A unittest module, a test for each generator (a ctest entry each, by discovery), skipped
where node or the engine is missing.

Usage: compare_engine.py ENGINE_JS NATIVE_GAME [--scripts N] [--lines L] [--jobs J] [TEST...]"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "model"))
sys.path.insert(0, str(HERE.parent.parent / "support"))

import python_tests  # noqa: E402
import random_script  # noqa: E402
from first_difference import described  # noqa: E402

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


def script(seed, count, own_generator):
    """The script of a seed: on the native generator, or with rand first on the game's own."""
    body = b"\n".join(commands(seed, count)) + b"\n"
    return b"rand\n" + body if own_generator else body


def compare(engine, game, scratch, seed, data):
    """None when the engine and the native game play `data` alike, or what differs."""
    played = Path(scratch) / f"script{seed}.txt"
    played.write_bytes(data)
    native = subprocess.run([game], input=data, capture_output=True, check=False)
    web = subprocess.run(["node", str(HERE / "play_script.js"), engine, str(played)],
                         capture_output=True, check=False)
    name = f"script {seed}"
    if web.returncode != 0:
        return f"{name}: the engine failed: {web.stderr.decode(errors='replace')}"
    if native.returncode != 0:
        return f"{name}: the native game exited {native.returncode}"
    return described(name, native.stdout, web.stdout, "native", "web")


OPTIONS = None  # the command line's options, read by main()


class EngineMatchesTheNativeGame(unittest.TestCase):
    """The same scripts through the engine under node and through the native game."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("node") is None:
            raise unittest.SkipTest("node is not on PATH")
        if not Path(OPTIONS.engine).exists():
            raise unittest.SkipTest(f"{OPTIONS.engine} is missing: make web builds it")
        if not Path(OPTIONS.game).exists():
            raise AssertionError(f"the native game {OPTIONS.game} is missing")

    def same_output(self, own_generator):
        with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(OPTIONS.jobs) as pool:
            jobs = [pool.submit(compare, OPTIONS.engine, OPTIONS.game, scratch, seed,
                                script(seed, OPTIONS.lines, own_generator))
                    for seed in range(1, OPTIONS.scripts + 1)]
            failures = [f for f in (job.result() for job in jobs) if f]
        print(f"{len(jobs) - len(failures)} of {len(jobs)} scripts of {OPTIONS.lines} lines "
              "give the same output")
        self.assertFalse(failures, "\n".join(failures))

    def test_on_the_native_generator(self):
        self.same_output(own_generator=False)

    def test_with_rand_first(self):
        self.same_output(own_generator=True)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("game")
    parser.add_argument("--scripts", type=int, default=60)
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    OPTIONS, tests = parser.parse_known_args()
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
