#!/usr/bin/env python3
"""Checks how tools/docs writes the browser edition's sizes and when it takes them as current:
in KiB to a tenth, and within a KiB of what the build weighs, so that a change to the page
is not a stale figure while a file grown or shrunk by more than a KiB is."""

import importlib.machinery
import pathlib
import sys
import types
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True  # no __pycache__ among the sources
_loader = importlib.machinery.SourceFileLoader("docs_tool", str(ROOT / "tools" / "docs"))
docs = types.ModuleType("docs_tool")
docs.__file__ = _loader.path
_loader.exec_module(docs)

COMMITTED = ("The files of build/web come to 341.5 KiB (148.4 KiB gzipped at level 9), built by"
             " Debian's Emscripten 3.1.6: quorvantix.wasm 255.3 KiB, icon.svg 0.3 KiB.\n")


class Sizes(unittest.TestCase):
    def test_kib_to_a_tenth(self):
        for size, text in [(0, "0.0 KiB"), (329, "0.3 KiB"), (1024, "1.0 KiB"),
                           (1536, "1.5 KiB"), (349647, "341.5 KiB"),
                           (1048576, "1,024.0 KiB")]:
            with self.subTest(size=size):
                self.assertEqual(docs.kib(size), text)

    def test_current_within_a_kib(self):
        cases = [
            ("the same text", COMMITTED, True),
            ("a file 0.9 KiB larger, the total with it",
             COMMITTED.replace("255.3", "256.2").replace("341.5", "342.4"), True),
            ("exactly a KiB smaller", COMMITTED.replace("255.3", "254.3"), True),
            ("a file 1.1 KiB larger", COMMITTED.replace("255.3", "256.4"), False),
            ("the gzipped total 1.5 KiB smaller", COMMITTED.replace("148.4", "146.9"), False),
            ("another Emscripten", COMMITTED.replace("3.1.6", "3.1.7"), False),
            ("another file named", COMMITTED.replace("icon.svg", "logo.svg"), False),
            ("a file more", COMMITTED.replace(".\n", ", app.js 22.7 KiB.\n"), False),
            ("wrapped elsewhere", COMMITTED.replace(" built by", "\nbuilt by"), True),
            ("a size in bytes, as before",
             COMMITTED.replace("341.5 KiB", "349,647 bytes"), False),
        ]
        for what, new, current in cases:
            with self.subTest(what):
                self.assertEqual(docs.within_a_kib(COMMITTED, new), current)


if __name__ == "__main__":
    unittest.main()
