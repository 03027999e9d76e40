#!/usr/bin/env python3
"""Plays random command scripts through the game and the reference model; any byte that
differs fails. Usage: compare_games.py GAME_BINARY FIRST_SEED COUNT LINES"""
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import random_script  # noqa: E402

sys.path.insert(0, str(HERE.parent / "support"))
from first_difference import described  # noqa: E402
import reference_game  # noqa: E402


def main():
    binary, first, count, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    failures = 0
    for seed in range(first, first + count):
        data = random_script.script(seed, lines)
        expected = reference_game.play(data)
        got = subprocess.run([binary], input=data, capture_output=True, check=False)
        if got.returncode != 0 or got.stdout != expected:
            failures += 1
            print(described(f"seed {seed} (status {got.returncode})", got.stdout, expected,
                            "game", "model") or f"seed {seed}: status {got.returncode}")
    print(f"{count - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
