#!/usr/bin/env python3
"""The atlas's trade planner, run as a program and played in the real game.

Usage: planner_test.py ATLAS GAME [--quick]

Plans runs with quorvantix-atlas and checks them against quorvantix itself: the lines of an
exact run piped into a new game end on exactly the cash the atlas states; a run's forecast
agrees with the check's plays; option values are read strictly; --from takes a whole name
first, then the game's rule, or #N; the routes table counts the ship's cash and hold.
--quick (the sanitizer build) plans fewer runs and plays fewer times.

Exit status: 0 when every test passes, 1 when one fails, 77 when the programs are missing.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ATLAS = ""
GAME = ""
QUICK = False
TIMEOUT = 600


def atlas(*args):
    return subprocess.run([ATLAS, *args], capture_output=True, timeout=TIMEOUT)


def atlas_json(*args):
    r = atlas(*args)
    if r.returncode != 0:
        raise AssertionError("quorvantix-atlas %s exited %d: %s"
                             % (" ".join(args), r.returncode, r.stderr.decode(errors="replace")))
    return json.loads(r.stdout.decode("utf-8"))


PROMPT = re.compile(rb"Cash :(-?\d+\.\d)>")


def end_cash_in_game(lines):
    """Pipes the lines into a new game: the cash of the last prompt, in tenths."""
    for line in lines:
        assert len(line) <= 19, "a line the game would refuse: %r" % line
    r = subprocess.run([GAME], input=("\n".join(lines) + "\n").encode("ascii"),
                       capture_output=True, timeout=TIMEOUT)
    if r.returncode != 0:
        raise AssertionError("the game exited %d" % r.returncode)
    prompts = PROMPT.findall(r.stdout)
    assert len(prompts) == len(lines) + 1, "%d prompts for %d lines" % (len(prompts), len(lines))
    refusals = [t for t in (b"Bad jump", b"Jump to far", b"Cannot buy", b"Cannot sell",
                            b"Can't buy any fuel", b"Unknown trade good", b"Bad command",
                            b"Line too long") if t in r.stdout]
    assert not refusals, "the game refused a line: %r" % refusals
    return round(float(prompts[-1]) * 10)


def tenths(credits):
    return round(credits * 10)


class ExactRuns(unittest.TestCase):
    """--exact: the lines, piped into a new game, end on exactly the cash stated."""

    def test_lines_piped_into_the_game_end_on_the_cash_stated(self):
        rows = [  # stops, loop, sneak, generator
            (1, False, False, "native"), (1, False, True, "own"), (2, True, False, "own"),
            (2, True, True, "native"), (3, False, False, "native"), (3, True, True, "own"),
            (4, False, True, "native"), (5, True, False, "own"), (8, False, True, "own"),
            (8, True, True, "native")]
        if QUICK:
            rows = rows[:2]
        for stops, loop, sneak, generator in rows:
            args = ["--format", "run-json", "--exact", "--stops", str(stops),
                    "--generator", generator] + (["--loop"] if loop else []) + \
                   (["--sneak"] if sneak else [])
            with self.subTest(" ".join(args)):
                doc = atlas_json(*args)
                self.assertTrue(doc["found"])
                self.assertEqual(doc["lines"][0] == "rand", generator == "own")
                self.assertEqual(len(doc["stops"]), stops + 1)
                if loop:
                    self.assertEqual(doc["stops"][-1]["index"], 7)
                self.assertEqual(end_cash_in_game(doc["lines"]), tenths(doc["end_cash"]))
                # The stops' lines are the run's lines, less the `rand`.
                joined = [line for s in doc["stops"] for line in s["lines"]]
                self.assertEqual(joined, [l for l in doc["lines"] if l != "rand"])
                # Typed at the stop before, a hidden stop's name finds the system the ship is
                # at or another whose name begins with it.
                for before, stop in zip(doc["stops"], doc["stops"][1:]):
                    if stop["leg"]["hidden"]:
                        finds = stop["leg"]["name_finds"]["name"]
                        self.assertTrue(finds == before["name"] or finds != stop["name"] and
                                        finds.startswith(stop["name"]), (stop["name"], finds))

    def test_one_stop_with_the_own_generator_worked_by_hand(self):
        # Its first arrival has the fluctuation 184: Narcotics bought at Lave for 49.6 sell
        # for 95.2 at a Poor Agri system a jump away (191.2 in all), but two jumps by Leesti
        # to Diso (6.3 LY, on the tank) arrive on the second draw, fluctuation 219, where
        # they fetch 96.4: 100 - 99.2 + 2 * 96.4 = 193.6 (worked in exact_run_test.cpp).
        # One check play is played: a new game ends the same every time.
        doc = atlas_json("--format", "run-json", "--exact", "--stops", "1", "--generator", "own",
                         "--check", "1")
        self.assertEqual(doc["end_cash"], 193.6)
        self.assertEqual((doc["check"]["plays"], doc["check"]["mean"]), (1, 193.6))
        self.assertEqual(doc["lines"][:2], ["rand", "b na 2"])
        self.assertEqual(doc["stops"][1]["name"], "DISO")
        self.assertEqual([h["to"]["name"] for h in doc["stops"][1]["leg"]["hops"]][-1], "DISO")
        self.assertEqual(doc["stops"][1]["fluctuation"], 219)
        self.assertEqual(end_cash_in_game(doc["lines"]), 1936)

    def test_the_table_states_the_cash_the_game_shows(self):
        r = atlas("--format", "run", "--exact", "--loop", "--stops", "2")
        self.assertEqual(r.returncode, 0)
        text = r.stdout.decode()
        lines = re.findall(r"^    (\S.*)$", text, re.M)
        shown = re.search(r"The game then shows Cash :(\d+\.\d)>", text)
        self.assertIsNotNone(shown, text[:400])
        self.assertEqual(end_cash_in_game(lines), tenths(float(shown.group(1))))


class Forecasts(unittest.TestCase):
    """A run's forecast, and the check that plays it through the game library."""

    def test_the_check_confirms_the_forecast_of_a_new_games_loop(self):
        plays = 200 if QUICK else 2000
        doc = atlas_json("--format", "run-json", "--loop", "--check", str(plays))
        self.assertTrue(doc["found"])
        self.assertFalse(doc["exact"])
        f, c = doc["forecast"], doc["check"]
        self.assertTrue(f["exact"])  # three stops: every combination of the arrivals
        self.assertEqual(c["plays"], plays)
        self.assertEqual(c["seed"], 1)
        self.assertEqual((c["cut_trades"], c["short_of_fuel"], c["lost_ways"]), (0, 0, 0))
        self.assertLessEqual(abs(c["mean"] - f["mean"]), (0.03 if not QUICK else 0.1) * f["mean"])
        self.assertLessEqual(f["p10"], f["p90"])
        self.assertEqual(doc["stops"][-1]["index"], 7)
        if QUICK:
            return
        # The table says the same.
        text = atlas("--format", "run", "--loop", "--check", str(plays)).stdout.decode()
        self.assertIn("Forecast at the end: %.1f credits on the mean" % f["mean"], text)
        self.assertIn("Played %s times through the game" % format(plays, ","), text)

    def test_the_json_of_a_run(self):
        doc = atlas_json("--format", "run-json", "--stops", "4", "--sneak")
        self.assertEqual((doc["galaxy"], doc["from"]), (1, {"index": 7, "name": "LAVE"}))
        self.assertEqual(doc["ship"], {"credits": 100.0, "hold": 20, "fuel": 7.0})
        self.assertEqual(len(doc["stops"]), 5)
        f = doc["forecast"]
        self.assertFalse(f["exact"])  # four stops: 2^32 combinations, so samples
        self.assertGreater(f["samples"], 0)
        self.assertGreater(f["standard_error"], 0)
        for k, stop in enumerate(doc["stops"]):
            with self.subTest(stop=k):
                self.assertEqual(stop["stop"], k)
                for key in ("index", "name", "lines", "forecast"):
                    self.assertIn(key, stop)
                self.assertEqual(set(stop["forecast"]), {"mean", "p10", "p90"})
                for line in stop["lines"]:
                    self.assertLessEqual(len(line), 19)
                if k < 4:
                    self.assertIn("expected_buy", stop)
                    self.assertIn("buys", stop)
                if k > 0:
                    self.assertTrue(all(h["by"] == "sneak" for h in stop["leg"]["hops"]))
                    self.assertEqual(stop["lines"][0][:2], "s ")  # it sells first
        self.assertEqual(doc["stops"][0]["forecast"]["mean"], 100.0)
        self.assertNotIn("check", doc)

    def test_nothing_in_reach(self):
        # ORESRATI, system 162 of galaxy 8, has no system within a tank.
        r = atlas("--galaxy", "8", "--from", "ORESRATI", "--format", "run")
        self.assertEqual(r.returncode, 0)
        self.assertIn("nothing is in reach", r.stdout.decode())
        doc = atlas_json("--galaxy", "8", "--from", "#162", "--format", "run-json")
        self.assertEqual((doc["found"], doc["stops"]), (False, []))
        self.assertNotIn("forecast", doc)
        # No fuel and no credits: nothing either.
        doc = atlas_json("--format", "run-json", "--fuel", "0", "--credits", "0")
        self.assertFalse(doc["found"])

    def test_written_to_a_file(self):
        with tempfile.TemporaryDirectory() as scratch:
            target = os.path.join(scratch, "run.txt")
            want = atlas("--format", "run", "--stops", "1").stdout
            r = atlas("--format", "run", "--stops", "1", "-o", target)
            self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
            with open(target, "rb") as f:
                self.assertEqual(f.read(), want)


class Options(unittest.TestCase):
    """Option values in the game's decimal syntax, whole and within range, else exit 2."""

    def refused(self, *args, word=None):
        r = atlas(*args)
        lines = r.stderr.decode(errors="replace").splitlines()
        self.assertEqual(r.returncode, 2, "%s: %r" % (args, lines[:1]))
        self.assertTrue(lines and lines[0].startswith("quorvantix-atlas: "), lines[:1])
        if word is not None:
            self.assertIn(word, lines[0])
        self.assertTrue(any(l.startswith("Usage: quorvantix-atlas") for l in lines[1:]))
        self.assertEqual(r.stdout, b"")

    def test_bad_values(self):
        cases = [
            ("--range", "0x10"), ("--range", "0x1p3"), ("--range", "inf"), ("--range", "nan"),
            ("--range", "-1"), ("--range", " 7"), ("--range", "7 "), ("--range", ""),
            ("--range", "7.0LY"), ("--range", "1e"), ("--range", "."), ("--range", "1.2.3"),
            ("--credits", "-0.1"), ("--credits", "1e12"), ("--credits", "100,5"),
            ("--hold", "-1"), ("--hold", "65536"), ("--hold", "20.5"), ("--hold", "0x14"),
            ("--fuel", "7.1"), ("--fuel", "-0.1"), ("--fuel", "1e400"),
            ("--stops", "0"), ("--stops", "9"), ("--stops", "3.0"),
            ("--check", "0"), ("--fluctuation", "256"), ("--fluctuation", "-1"),
            ("--seed", "-1"), ("--seed", "18446744073709551616"), ("--generator", "glibc"),
        ]
        routes = ("--credits", "--hold", "--fuel", "--fluctuation")
        for option, value in cases:
            fmt = "routes" if option in routes or option == "--range" else "run"
            with self.subTest(option=option, value=value):
                extra = ["--exact"] if option == "--generator" else []
                self.refused("--format", fmt, option, value, *extra, word=option.lstrip("-"))

    def test_values_at_their_limits(self):
        # As the game reads a decimal: a tiny exponent is 0, and a distance past the game's
        # furthest is the furthest; the whole range of each option is taken.
        doc = atlas_json("--format", "routes-json", "--range", "1e-400")
        self.assertEqual((doc["range"], doc["routes"]), (0.0, []))
        self.assertEqual(atlas_json("--format", "routes-json", "--range", "1e400")["range"], 6553.5)
        self.assertEqual(atlas_json("--format", "routes-json", "--range", "+.5e1")["range"], 5.0)
        doc = atlas_json("--format", "routes-json", "--credits", "0", "--hold", "65535",
                         "--fuel", "0")
        self.assertEqual(doc["ship"], {"credits": 0.0, "hold": 65535, "fuel": 0.0})
        doc = atlas_json("--format", "routes-json", "--credits", "214748364.7", "--fuel", "7.0")
        self.assertEqual(doc["ship"]["credits"], 214748364.7)
        for value in ("1",) if QUICK else ("1", "8"):
            self.assertEqual(atlas("--format", "run-json", "--stops", value, "--sneak").returncode, 0)

    def test_options_for_other_formats(self):
        cases = [("--format", "csv", "--stops", "2"), ("--format", "json", "--loop"),
                 ("--format", "svg", "--credits", "10"), ("--format", "routes", "--sneak"),
                 ("--format", "routes", "--check"), ("--format", "run", "--range", "10"),
                 ("--format", "run", "--generator", "own"), ("--format", "run", "--loop",
                                                             "--stops", "1"),
                 ("--format", "run", "--exact", "--seed", "3"), ("--format", "run", "--check",
                                                                "stray")]
        for args in cases:
            with self.subTest(args=args):
                self.refused(*args)

    def test_exact_is_from_a_new_game(self):
        for args in (("--from", "diso"), ("--galaxy", "2"), ("--credits", "50"),
                     ("--hold", "30"), ("--fuel", "3"), ("--fluctuation", "5")):
            with self.subTest(args=args):
                self.refused("--format", "run", "--exact", *args)
        # The new game's own values are no change.
        r = atlas("--format", "run-json", "--exact", "--stops", "1", "--from", "#7",
                  "--galaxy", "1", "--credits", "100", "--hold", "20", "--fuel", "7.0",
                  "--fluctuation", "0")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_check_takes_its_number_or_the_default(self):
        doc = atlas_json("--format", "run-json", "--stops", "1", "--check", "3")
        self.assertEqual(doc["check"]["plays"], 3)
        doc = atlas_json("--format", "run-json", "--stops", "1", "--check=4", "--seed", "9")
        self.assertEqual((doc["check"]["plays"], doc["check"]["seed"]), (4, 9))
        if not QUICK:
            doc = atlas_json("--format", "run-json", "--stops", "1", "--check")
            self.assertEqual(doc["check"]["plays"], 1000)


class FromRules(unittest.TestCase):
    """--from: a whole name first, then the game's rule from system 7, or #N; every format."""

    def home(self, *args):
        return atlas_json(*args, "--format", "json")["from"]

    def test_names(self):
        galaxy1 = atlas_json("--format", "json")["systems"]
        qube = next(s["index"] for s in galaxy1 if s["name"] == "QUBE")
        qubeen = next(s["index"] for s in galaxy1 if s["name"] == "QUBEEN")
        # The game's lookup from Lave: the nearest system whose name begins so.
        lave = galaxy1[7]

        def dist(s):
            dx, dy = s["x"] - lave["x"], s["y"] - lave["y"]
            return round(4 * (dx * dx + dy * dy // 4) ** 0.5)
        nearer = min((qube, qubeen), key=lambda i: (dist(galaxy1[i]), i))
        cases = [("QUBE", qube), ("QUB", nearer), ("#255", 255), ("qube", qube),
                 ("QUBEEN", qubeen), ("#1", 1), ("#007", 7), ("LAVE", 7)]
        for text, index in cases[:3] if QUICK else cases:
            with self.subTest(text=text):
                self.assertEqual(self.home("--from", text)["index"], index)

    def test_two_systems_of_one_name(self):
        # INZAAN is systems 22 and 156 of galaxy 8: by name, the nearer to system 7.
        eight = atlas_json("--galaxy", "8", "--format", "json")["systems"]
        self.assertEqual((eight[22]["name"], eight[156]["name"]), ("INZAAN", "INZAAN"))
        nearer = 22 if (eight[22]["distance"], 22) < (eight[156]["distance"], 156) else 156
        self.assertEqual(self.home("--galaxy", "8", "--from", "INZAAN")["index"], nearer)
        for n in () if QUICK else (22, 156):
            self.assertEqual(self.home("--galaxy", "8", "--from", "#%d" % n)["index"], n)

    def test_bad_names(self):
        for text in ("#256", "#", "#-1", "#1a", "XYZZY", ""):
            with self.subTest(text=text):
                r = atlas("--from", text, "--format", "json")
                self.assertEqual(r.returncode, 2)

    def test_every_format_takes_it(self):
        self.assertEqual(atlas_json("--from", "#147", "--format", "routes-json")["from"]["index"],
                         147)
        self.assertEqual(atlas_json("--from", "#147", "--format", "run-json", "--stops", "1",
                                    "--sneak")["from"]["index"], 147)
        svg = atlas("--from", "#147", "--format", "svg").stdout.decode()
        self.assertIn("data-to", svg)


class Routes(unittest.TestCase):
    """The routes table for the ship: totals, stock, and the way beyond a tank."""

    def test_totals_for_the_ship(self):
        doc = atlas_json("--format", "routes-json", "--fluctuation", "0")
        routes = doc["routes"]
        self.assertTrue(routes)
        totals = [r["total"] for r in routes]
        self.assertEqual(totals, sorted(totals, reverse=True))
        zaonce_food = next(r for r in routes
                           if r["to"]["name"] == "ZAONCE" and r["good"] == "Food")
        # 16 t at 3.6, 7.0 on the mean at Zaonce, less 11.4 of fuel (see ship_routes_test).
        self.assertEqual((zaonce_food["units"], zaonce_food["total"]), (16.0, 43.0))
        self.assertEqual((zaonce_food["stock_low"], zaonce_food["stock_high"]), (16, 16))
        # With more cash and room, Luxuries to Reorte earn more than with 100 credits.
        rich = atlas_json("--format", "routes-json", "--fluctuation", "0", "--credits", "10000",
                          "--hold", "60")["routes"]
        luxuries = lambda rs: next(r for r in rs if r["to"]["name"] == "REORTE"
                                   and r["good"] == "Luxuries")
        self.assertLess(luxuries(routes)["total"], 0)
        self.assertGreater(luxuries(rich)["total"], 0)

    def test_the_table(self):
        text = atlas("--format", "routes").stdout.decode()
        heading = next(l for l in text.splitlines() if l.startswith("to "))
        for column in ("way", "fuel", "stock", "worst", "mean", "best", "total"):
            self.assertIn(column, heading.split())
        far = atlas("--format", "routes", "--range", "100").stdout.decode().splitlines()
        rows = far[far.index(next(l for l in far if l.startswith("to "))) + 1:]
        ways = set()
        for row in filter(None, rows):
            cells = row.split()
            if cells[0].startswith("*"):
                break
            ly = float(cells[1])
            way = cells[2] if cells[2] in ("jump", "sneak") else " ".join(cells[2:4])
            ways.add(way.split()[-1])
            if ly > 7.0:
                self.assertNotEqual(way, "jump", row)
        self.assertIn("jumps", ways)

    def test_hidden_systems_are_marked(self):
        # From QUBEEN, QUBE's name finds QUBEEN itself.
        doc = atlas_json("--from", "QUBEEN", "--format", "json")
        qube = next(s for s in doc["systems"] if s["name"] == "QUBE")
        self.assertTrue(qube["hidden"])
        self.assertFalse(doc["systems"][7]["hidden"])
        routes = atlas_json("--from", "QUBEEN", "--format", "routes-json", "--range", "100")
        for r in routes["routes"]:
            if r["to"]["name"] == "QUBE":
                self.assertTrue(r["hidden"])
                self.assertNotEqual(r["way"], {"jumps": 1, "sneaks": 0})


def main(argv):
    global ATLAS, GAME, QUICK
    args = [a for a in argv[1:] if a and a != "--quick"]  # CMake may pass an empty one
    QUICK = "--quick" in argv[1:]
    if args == ["--list"]:
        print("\n".join(name for name, value in globals().items()
                        if isinstance(value, type) and issubclass(value, unittest.TestCase)))
        return 0
    if len(args) not in (2, 3):
        print("usage: planner_test.py ATLAS GAME [--quick] [TESTCASE]", file=sys.stderr)
        return 2
    ATLAS, GAME = args[:2]
    chosen = args[2:]
    for path in (ATLAS, GAME):
        if not os.access(path, os.X_OK):
            print("SKIP: %s is not there to run" % path)
            return 77
    result = unittest.main(argv=[argv[0], "-v", *chosen], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
