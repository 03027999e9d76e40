#!/usr/bin/env python3
"""Writes a random command script: every command, abbreviations, odd amounts and bytes."""
import random
import sys

WORDS = ["buy", "sell", "fuel", "jump", "cash", "mkt", "help", "hold", "sneak", "local",
         "info", "galhyp", "rand", "b", "s", "f", "j", "c", "m", "h", "ho", "sn", "l", "i",
         "g", "r", "BUY", "Se", "xyz", "", "mkts"]
GOODS = ["food", "tex", "radio", "slaves", "liquor", "lux", "narc", "comp", "mach", "a",
         "fire", "furs", "min", "gold", "plat", "gem", "alien", "g", "FOOD", "xyz", ""]
NAMES = ["la", "lave", "di", "diso", "le", "ze", "re", "ri", "or", "a", "e", "is", "ti",
         "so", "en", "us", "zaonce", "xx", "", "q", "an", "be", "at", "ra"]
NUMBERS = ["", "1", "3", "5", "10", "20", "-1", "65536", "65535", "40000", "0", "2.35",
           "0.05", "1e3", "-5", "1e30", "-1e30", "x", "0x10", "inf", " 7", "+100", "-0.05",
           "99999999999", "1.5e", "32768", "6553.6", "-6553.6", "214748364.7", ".5"]


def line(rng):
    if rng.random() < 0.0005:
        return b"quit"  # rare, so that most games run to the end of their input
    word = rng.choice(WORDS)
    kind = word.lower()[:2]
    if kind in ("b", "bu", "s", "se"):
        arg = rng.choice(GOODS) + " " + rng.choice(NUMBERS)
    elif kind in ("f", "fu", "c", "ca", "h", "ho"):
        arg = rng.choice(NUMBERS)
    elif kind in ("j", "ju", "sn", "i", "in"):
        arg = rng.choice(NAMES)
    else:
        arg = rng.choice(["", "", "5", "food"])
    text = (word + " " + arg) if arg or rng.random() < 0.3 else word
    r = rng.random()
    if r < 0.02:
        text = "x" * rng.randint(18, 40)
    elif r < 0.04:
        text = text + "\r"
    elif r < 0.05:
        text = text.replace(" ", "  ", 1)
    return text.encode("latin-1")


def script(seed, count):
    """A whole script; half of them switch to the game's own generator first."""
    rng = random.Random(seed)
    lines = [line(rng) for _ in range(count)]
    if rng.random() < 0.5:
        lines.insert(0, b"rand")
    return b"\n".join(lines) + (b"\n" if rng.random() < 0.8 else b"")


def main():
    sys.stdout.buffer.write(script(int(sys.argv[1]), int(sys.argv[2])))


if __name__ == "__main__":
    main()
