#!/usr/bin/env python3
"""Plays random scripts through the browser edition's engine (under node) and the native
game, and fails on any byte that differs. Every script starts with rand and never types it
again, so the game's own generator fixes every market on both.

Usage: compare_engine.py ENGINE_JS NATIVE_GAME [--scripts N] [--lines L]"""
import argparse
import random
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "model"))

import random_script  # noqa: E402


def own_generator_script(seed, count):
    rng = random.Random(seed)
    lines = [b"rand"]
    while len(lines) < count + 1:
        text = random_script.line(rng)
        word = text.rstrip(b"\r").split(b" ", 1)[0].lower()
        if word and b"rand".startswith(word) and word[:1] == b"r":
            continue  # rand again would bring in the C library's generator
        lines.append(text)
    return b"\n".join(lines) + b"\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("game")
    parser.add_argument("--scripts", type=int, default=60)
    parser.add_argument("--lines", type=int, default=20000)
    args = parser.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for seed in range(1, args.scripts + 1):
            data = own_generator_script(seed, args.lines)
            script = Path(scratch) / f"script{seed}.txt"
            script.write_bytes(data)
            native = subprocess.run([args.game], input=data, capture_output=True, check=False)
            web = subprocess.run(["node", str(HERE / "play_script.js"), args.engine, str(script)],
                                 capture_output=True, check=False)
            if web.returncode != 0:
                print(f"script {seed}: the engine failed: {web.stderr.decode(errors='replace')}")
                failures += 1
                continue
            if native.stdout != web.stdout:
                a, b = native.stdout, web.stdout
                at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
                print(f"script {seed}: differs at byte {at}")
                print("  native:", a[max(0, at - 80):at + 80])
                print("  web:   ", b[max(0, at - 80):at + 80])
                failures += 1
    print(f"{args.scripts - failures} of {args.scripts} scripts give the same output")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
