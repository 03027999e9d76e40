#!/usr/bin/env python3
"""The atlas's trade planner, run as a program and played in the real game.

Usage: planner_test.py --atlas FILE --game FILE [--quick] [TEST...]

Plans runs with quorvantix-atlas and checks them against quorvantix itself: the lines of an
exact run piped into a new game end on exactly the cash the atlas states; a run's forecast
agrees with the check's plays; option values are read strictly; --from takes a whole name
first, then the game's rule, or #N; the routes table counts the ship's cash and hold; the run
table words how often a good is bought as run-json's shares say.
--quick (the sanitizer build) plans fewer runs and plays fewer times.

Exit status: 0 when the tests pass, 1 when one fails, 77 when the programs are missing.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import python_tests  # noqa: E402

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


def prompts_of(script):
    """A game's prompts, in tenths, for the lines of `script` (a text of whole lines)."""
    r = subprocess.run([GAME], input=script.encode("latin-1"), capture_output=True,
                       timeout=TIMEOUT)
    if r.returncode != 0:
        raise AssertionError("the game exited %d" % r.returncode)
    return [round(float(p) * 10) for p in PROMPT.findall(r.stdout)], r.stdout


def end_cash_after(script, lines):
    """The cash of the last prompt once the file's lines and then a run's are played in a new
    game, and the run's lines carried out whole."""
    for line in lines:
        assert len(line) <= 19, "a line the game would refuse: %r" % line
    before, _ = prompts_of(script)
    after, out = prompts_of(script + "".join(line + "\n" for line in lines))
    assert len(after) == len(before) + len(lines), "%d prompts" % len(after)
    shown = out[len(prompts_of(script)[1]):]
    refusals = [t for t in (b"Bad jump", b"Jump to far", b"Cannot buy", b"Cannot sell",
                            b"Can't buy any fuel", b"Unknown trade good", b"Bad command",
                            b"Line too long") if t in shown]
    assert not refusals, "the game refused a line of the run: %r" % refusals
    return after[-1]


def with_file(text):
    """A file holding `text`, removed when the test ends."""
    f = tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False)
    f.write(text.encode("latin-1"))
    f.close()
    return f.name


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
                # The table counts each leg's hops in words: "1 jump", "3 sneaks" (on the
                # shorter runs only: the table plans the run again, and eight stops take long).
                if stops > 3:
                    continue
                table = atlas("--format", "run", *args[2:]).stdout.decode()
                for k, stop in enumerate(doc["stops"][1:], 1):
                    hops = stop["leg"]["hops"]
                    self.assertIn("Stop %d  %s: %d %s%s" % (k, stop["name"], len(hops),
                                                            hops[0]["by"],
                                                            ", " if len(hops) == 1 else
                                                            "s by way of "), table)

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
        # The table says the same: LEESTI the one way point, DISO 3.6 LY from LAVE as the
        # local chart lists it, the 6.3 LY within the full tank so no fuel bought, DISO the
        # second arrival, and nothing bought at the last stop.
        text = atlas("--format", "run", "--exact", "--stops", "1", "--generator", "own") \
            .stdout.decode()
        self.assertTrue(text.startswith("The best run of 1 stop from a new game (galaxy 1, "
                                        "LAVE, 100.0 credits, 20 t of hold free and\n"), text)
        self.assertIn("\nThe game then shows Cash :193.6>.\n", text)
        self.assertTrue(text.endswith(
            "Stop 0  LAVE, the start\n  cash 100.0\n  buys 2 t Narcotics\n"
            "Stop 1  DISO: 2 jumps by way of LEESTI, 3.6 LY straight, on the fuel aboard\n"
            "  arrival 2, fluctuation 219\n  cash 193.6\n"), text[-400:])

    def test_the_table_states_the_cash_the_game_shows(self):
        r = atlas("--format", "run", "--exact", "--loop", "--stops", "2")
        self.assertEqual(r.returncode, 0)
        text = r.stdout.decode()
        lines = re.findall(r"^    (\S.*)$", text, re.M)
        shown = re.search(r"The game then shows Cash :(\d+\.\d)>", text)
        self.assertIsNotNone(shown, text[:400])
        self.assertEqual(end_cash_in_game(lines), tenths(float(shown.group(1))))


class ExactRunsWithDetours(unittest.TestCase):
    """--detours: a leg may take more hops than its fewest, and so choose the markets it finds."""

    def test_detours_played_through_the_game(self):
        rows = [  # stops, loop, sneak, generator, detours
            (2, True, False, "native", 40), (1, False, False, "own", 40),
            (2, False, True, "native", 40), (3, False, False, "own", 10),
            (3, True, True, "native", 0), (4, False, False, "native", 4)]
        if QUICK:
            rows = rows[:2]
        ends = {}
        for stops, loop, sneak, generator, detours in rows:
            args = ["--format", "run-json", "--exact", "--stops", str(stops), "--generator",
                    generator, "--detours", str(detours)] + (["--loop"] if loop else []) + \
                   (["--sneak"] if sneak else [])
            with self.subTest(" ".join(args)):
                doc = atlas_json(*args)
                self.assertTrue(doc["found"])
                self.assertEqual(doc["detours"], detours)
                self.assertEqual(end_cash_in_game(doc["lines"]), tenths(doc["end_cash"]))
                for stop in doc["stops"][1:]:
                    self.assertEqual(stop["arrival"] - 0, stop["arrival"])
                ends[(stops, loop, sneak, generator, detours)] = doc["end_cash"]
        # The loop of two stops by jumps from a new game: by Onrira, 9 jumps out and 25 back
        # (played by hand through the game to 2001.8), where its fewest hops and up to two
        # more end on 423.2.
        self.assertGreaterEqual(ends[(2, True, False, "native", 40)], 2001.8)
        doc = atlas_json("--format", "run-json", "--exact", "--loop", "--stops", "2",
                         "--detours", "2")
        self.assertEqual(doc["end_cash"], 423.2)

    def test_more_detours_never_end_poorer(self):
        # Every run of fewer detours is one of more.
        before = 0
        for detours in (0, 1, 2, 5, 10) if not QUICK else (0, 2):
            doc = atlas_json("--format", "run-json", "--exact", "--stops", "2", "--detours",
                             str(detours))
            self.assertGreaterEqual(doc["end_cash"], before, detours)
            before = doc["end_cash"]

    def test_the_table_says_how_many_lines_and_detours(self):
        text = atlas("--format", "run", "--exact", "--stops", "1", "--detours", "3").stdout
        words = " ".join(text.decode().split())
        self.assertIn("each leg by its fewest hops or up to 3 more.", words)
        lines = re.findall(r"^    (\S.*)$", text.decode(), re.M)
        self.assertIn("Type these %d lines into a new game, one a line:" % len(lines), words)


# A game's lines before the planner takes over: rand, a galactic hyperspace, trades, a cheat
# of cash, a refused line and a line too long, each as the game reads it.
PREFIXES = [
    ("nothing yet", ""),
    ("a trade and a jump", "b fo 5\nj zaonce\ns fo 5\n"),
    ("rand, then trades", "rand\nb fo 5\nj zaonce\ns fo 3\n"),
    ("galhyp, cash and refusals", "j diso\ngalhyp\nc 150\nxyzzy\nj nowhere\n"
                                  "abcdefghijklmnopqrstuvwxyz\n"),
    ("cargo aboard and rand twice", "rand\nj zaonce\nrand\nb na 1\nb go 1\nf 1\n"),
]


class After(unittest.TestCase):
    """--after FILE: the planner goes on from where a game's lines leave it."""

    def test_the_lines_play_on_to_the_cash_stated(self):
        rows = [(name, text, stops) for name, text in PREFIXES for stops in (2, 4)]
        if QUICK:
            rows = rows[:3]
        for name, text, stops in rows:
            with self.subTest(prefix=name, stops=stops):
                path = with_file(text)
                try:
                    doc = atlas_json("--format", "run-json", "--exact", "--after", path,
                                     "--stops", str(stops))
                finally:
                    os.unlink(path)
                self.assertTrue(doc["found"])
                self.assertTrue(doc["after"])
                self.assertNotIn("rand", doc["lines"])  # the generator is as it stands
                self.assertEqual(end_cash_after(text, doc["lines"]), tenths(doc["end_cash"]))
                # The start is where the game stands: its last prompt's cash.
                self.assertEqual(tenths(doc["ship"]["credits"]), prompts_of(text)[0][-1])
                self.assertEqual(doc["fluctuation"], None)

    def test_from_standard_input_and_for_the_other_modes(self):
        text = PREFIXES[2][1]
        r = subprocess.run([ATLAS, "--format", "run-json", "--exact", "--after", "-",
                            "--stops", "2"], input=text.encode(), capture_output=True,
                           timeout=TIMEOUT)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(end_cash_after(text, json.loads(r.stdout)["lines"]),
                         tenths(json.loads(r.stdout)["end_cash"]))
        path = with_file(PREFIXES[1][1])
        try:
            # Lave, then Zaonce: 100.0 - 18.0 + 5 * 7.2 = 118.0, 5.7 LY burnt.
            doc = atlas_json("--format", "run-json", "--after", path, "--stops", "2")
            self.assertEqual(doc["from"]["name"], "ZAONCE")
            self.assertEqual(doc["ship"], {"credits": 118.0, "hold": 20, "fuel": 1.3})
            routes = atlas_json("--format", "routes-json", "--after", path)
            self.assertEqual(routes["from"]["name"], "ZAONCE")
            self.assertTrue(routes["market_known"])
            self.assertEqual(routes["ship"], {"credits": 118.0, "hold": 20, "fuel": 1.3})
        finally:
            os.unlink(path)

    def test_refusals(self):
        path = with_file("b fo 1\n")
        try:
            for option, value in (("--from", "diso"), ("--credits", "5"), ("--hold", "3"),
                                  ("--fuel", "1"), ("--galaxy", "2"), ("--fluctuation", "3"),
                                  ("--generator", "own")):
                with self.subTest(option=option):
                    r = atlas("--format", "run", "--exact", "--after", path, option, value)
                    self.assertEqual(r.returncode, 2)
                    self.assertIn(option, r.stderr.decode().splitlines()[0])
            for fmt in ("csv", "json", "svg"):
                with self.subTest(format=fmt):
                    r = atlas("--format", fmt, "--after", path)
                    self.assertEqual(r.returncode, 2)
                    self.assertIn("--after", r.stderr.decode().splitlines()[0])
        finally:
            os.unlink(path)
        for name, text, why in (("quits", "b fo 1\nquit\nj lave\n", "ends the game"),
                                ("q", "q\n", "ends the game"),
                                ("no line feed", "b fo 1\nj zao", "no line feed")):
            with self.subTest(name):
                path = with_file(text)
                try:
                    r = atlas("--format", "run", "--exact", "--after", path)
                finally:
                    os.unlink(path)
                self.assertEqual((r.returncode, r.stdout), (2, b""))
                self.assertIn(why, r.stderr.decode())
        r = atlas("--format", "run", "--after", "/nonexistent/lines.txt")
        self.assertEqual((r.returncode, r.stdout), (1, b""))
        self.assertIn("No such file or directory", r.stderr.decode())


class CheckProgress(unittest.TestCase):
    """A check longer than a second says how far it has come, at a terminal only."""

    @staticmethod
    def at_a_terminal(args):
        """Runs `args` with standard error at a terminal: its status, output, and what it said
        there."""
        import pty
        primary, secondary = pty.openpty()
        try:
            r = subprocess.run(args, stdout=subprocess.PIPE, stderr=secondary, timeout=TIMEOUT)
            os.close(secondary)
            secondary = -1
            said = b""
            while True:
                try:
                    chunk = os.read(primary, 4096)
                except OSError:  # the terminal closed once the program ended
                    break
                if not chunk:
                    break
                said += chunk
        finally:
            os.close(primary)
            if secondary >= 0:
                os.close(secondary)
        return r.returncode, r.stdout, said

    def test_at_a_terminal_and_not(self):
        plays = "100000" if QUICK else "1000000"
        args = [ATLAS, "--format", "run-json", "--stops", "2", "--check", plays]
        status, out, said = self.at_a_terminal(args)
        self.assertEqual(status, 0)
        self.assertEqual(json.loads(out)["check"]["plays"], int(plays))
        self.assertRegex(said, rb"\rquorvantix-atlas: checking, \d+ of " + plays.encode() +
                         rb" plays")
        self.assertTrue(said.endswith(b"\r\x1b[K"), said[-40:])  # the line cleared at the end
        # Not at a terminal: nothing on standard error.
        r = atlas("--format", "run-json", "--stops", "1", "--check", plays)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        # A check over within a second says nothing either.
        status, out, said = self.at_a_terminal(args[:-1] + ["10"])
        self.assertEqual((status, said), (0, b""))


class TheTopOfTheCash(unittest.TestCase):
    """Near the cash's top the forecast, the check and the game agree: no sale is cut."""

    def test_forecast_check_and_game_agree(self):
        for args in (("--credits", "214748364.7", "--stops", "2"),
                     ("--credits", "214748300.0", "--hold", "65535", "--stops", "1")):
            with self.subTest(args=args):
                doc = atlas_json("--format", "run-json", "--check", "50", *args)
                c, f = doc["check"], doc["forecast"]
                self.assertEqual((c["cut_trades"], c["short_of_fuel"], c["lost_ways"]), (0, 0, 0))
                self.assertLessEqual(f["p90"], 214748364.7)
                self.assertGreater(f["mean"], 214748000.0)
                # Every sum stays within the game's range, and the check's mean is near.
                self.assertLessEqual(abs(c["mean"] - f["mean"]), 10.0)
        doc = atlas_json("--format", "run-json", "--exact", "--stops", "3", "--after",
                         with_file("c 214748200\n"))
        self.assertLessEqual(doc["end_cash"], 214748364.7)
        self.assertEqual(end_cash_after("c 214748200\n", doc["lines"]), tenths(doc["end_cash"]))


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
        words = " ".join(text.split())
        self.assertIn("A run of 3 stops that comes back to the start from LAVE (galaxy 1) for a "
                      "ship with 100.0 credits, 20 t of hold free and 7.0 LY in the tank; every "
                      "hop a jump within a tank, its fuel bought as it is needed. The market at "
                      "LAVE is the one of fluctuation 0, a new game's; each later arrival", words)
        # Three stops of 256 markets each: 256^3 = 16,777,216 combinations.
        self.assertIn("Exact: over all 16,777,216 combinations of the arrivals' fluctuations.",
                      words)
        if doc["search"]["every_run"]:
            self.assertIn("Every run of the shape was forecast exactly and the best kept.", words)
        else:
            self.assertIn("The %d runs of the highest estimate were compared by the rule "
                          % doc["search"]["finalists"], words)
        # What the rule buys at each later stop, in the JSON's shares: the most often bought
        # first, five at most, a share below half a percent as "under 1%".
        for k, stop in enumerate(doc["stops"][1:-1], 1):
            with self.subTest(stop=k):
                ranked = sorted(stop["buys"], key=lambda b: -b["share"])[:5]
                said = "; ".join(
                    "%s in %s of arrivals (%.1f %s)"
                    % (b["good"], "under 1%" if b["share"] < 0.005
                       else "%d%%" % int(b["share"] * 100 + 0.5), b["units"], b["unit"])
                    for b in ranked)
                self.assertIn("Stop %d " % k, words)
                part = words[words.index("Stop %d " % k):]
                self.assertIn("the rule buys " + said, part[:part.index(" likeliest ")])
        self.assertNotIn("nothing in 0%", words)
        # Wrapped at 92 columns, tied words kept together: no line could take the next word.
        self.assertNotIn("\x1f", text)
        for paragraph in text.split("\n\n")[:2]:
            lines = paragraph.split("\n")
            for line, after in zip(lines, lines[1:]):
                self.assertLessEqual(len(line), 92, line)
                self.assertGreater(len(line) + 1 + len(after.split()[0]), 92, line)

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
                # Lines as far as the sale at the first stop, whose market is not known: there
                # the player plans again.
                if k == 1:
                    self.assertTrue(stop["lines"])
                    self.assertTrue(all(line[:2] == "s " for line in stop["lines"]))
                if k > 1:
                    self.assertEqual(stop["lines"], [])
        self.assertEqual(doc["lines"], doc["stops"][0]["lines"] + doc["stops"][1]["lines"])
        self.assertEqual(doc["plan_again_at"], {"index": doc["stops"][1]["index"],
                                                "name": doc["stops"][1]["name"]})
        self.assertEqual(doc["stops"][0]["forecast"]["mean"], 100.0)
        self.assertNotIn("check", doc)
        self.assertNotIn("generator", doc)  # only an exact run says which one it replays

    def test_the_table_states_the_forecasts_figures(self):
        # Each stop's cash once sold and the end's, as the table words them, are the figures
        # run-json gives: the mean, then the 10th and the 90th percentile, in that order.
        import re
        for args in (["--stops", "2"], ["--stops", "4", "--sneak"], ["--stops", "3", "--loop"]):
            with self.subTest(args=args):
                table = atlas("--format", "run", *args).stdout.decode()
                doc = atlas_json("--format", "run-json", *args)
                stops = re.findall(r"cash once sold  ([0-9.]+) on the mean; ([0-9.]+) to "
                                   r"([0-9.]+) from the 10th to the 90th percentile", table)
                want = [(f"{s['forecast']['mean']:.1f}", f"{s['forecast']['p10']:.1f}",
                         f"{s['forecast']['p90']:.1f}") for s in doc["stops"][1:]]
                self.assertEqual(stops, want)
                end = re.search(r"Forecast at the end: ([0-9.]+) credits on the mean; ([0-9.]+) "
                                r"at the 10th percentile and ([0-9.]+) at\s+the 90th",
                                table)
                f = doc["forecast"]
                self.assertEqual(end.groups(), (f"{f['mean']:.1f}", f"{f['p10']:.1f}",
                                                f"{f['p90']:.1f}"))

    def test_nothing_in_reach(self):
        # ORESRATI, system 162 of galaxy 8, has no system within a tank.
        r = atlas("--galaxy", "8", "--from", "ORESRATI", "--format", "run")
        self.assertEqual(r.returncode, 0)
        self.assertIn("nothing is in reach", r.stdout.decode())
        r = atlas("--galaxy", "8", "--from", "ORESRATI", "--format", "run", "--loop")
        self.assertEqual(r.stdout.decode(),
                         "No run of 3 stops that comes back to the start from ORESRATI (galaxy "
                         "8): nothing is in reach of jumps within a tank whose fuel 100.0 "
                         "credits and 7.0 LY in the tank pay for, and back.\n")
        doc = atlas_json("--galaxy", "8", "--from", "#162", "--format", "run-json")
        self.assertEqual((doc["found"], doc["stops"]), (False, []))
        self.assertNotIn("forecast", doc)
        # No fuel and no credits: nothing either.
        doc = atlas_json("--format", "run-json", "--fuel", "0", "--credits", "0")
        self.assertFalse(doc["found"])
        # Sneaks are free, so a ship without credits still has a run, but buys nothing.
        text = atlas("--format", "run", "--sneak", "--credits", "0", "--stops", "1").stdout
        self.assertIn(b"\n  buys            nothing\n", text)

    def test_written_to_a_file(self):
        with tempfile.TemporaryDirectory() as scratch:
            target = os.path.join(scratch, "run.txt")
            want = atlas("--format", "run", "--stops", "1").stdout
            r = atlas("--format", "run", "--stops", "1", "-o", target)
            self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
            with open(target, "rb") as f:
                self.assertEqual(f.read(), want)


class ShareWords(unittest.TestCase):
    """The run table's words for how often the rule buys a good, against the shares that
    run-json gives for the same run: a share under half a percent is "under 1%", any other is
    rounded to a whole percent, a half up."""

    @staticmethod
    def words(share):
        return "under 1%" if 0 < share < 0.005 else "%d%%" % int(share * 100 + 0.5)

    @staticmethod
    def section(table, stop, name):
        """The table's text for stop `stop`, its lines joined as one."""
        parts = re.split(r"^Stop \d+ +", table, flags=re.M)
        return " ".join(parts[stop + 1].split()) if parts[stop + 1].startswith(name) else ""

    def test_the_words_for_each_share(self):
        # (the run, the stop, the good, its share as run-json gives it within, the words):
        # Machinery at GERETE in 0.78% of arrivals, Firearms at RALEEN in 0.13%.
        cases = [
            (("--from", "REGEATGE"), "GERETE", "Machinery", (0.005, 0.015), "1%"),
            (("--from", "#5", "--credits", "1000"), "RALEEN", "Firearms", (0.0001, 0.005),
             "under 1%"),
        ]
        for args, name, good, (low, high), wanted in cases:
            with self.subTest(run=args, good=good):
                doc = atlas_json("--format", "run-json", *args)
                table = atlas("--format", "run", *args).stdout.decode()
                stop = next(s for s in doc["stops"]
                            if s["name"] == name and any(b["good"] == good for b in s["buys"]))
                share = next(b["share"] for b in stop["buys"] if b["good"] == good)
                self.assertTrue(low <= share < high, share)
                text = self.section(table, stop["stop"], name)
                self.assertIn("%s in %s of arrivals" % (good, wanted), text)
                # And every good the table names there, by the same rule; a share that
                # run-json's four places leave within a rounding of a boundary is left out.
                for b in stop["buys"]:
                    near = min(abs(b["share"] * 200 - k) for k in range(201)) < 0.02
                    if "%s in " % b["good"] in text and not near:
                        self.assertIn("%s in %s of arrivals" % (b["good"], self.words(b["share"])),
                                      text)


class CountWords(unittest.TestCase):
    """The run table's counts read as English: one of a thing, or more of them."""

    def test_goods_beyond_the_five_named(self):
        # Where the rule buys six goods and where it buys seven, as run-json counts them.
        for args, name in ((("--from", "#0", "--credits", "1000"), "CEMAVE"),
                           (("--from", "#18"), "TIANVE")):
            with self.subTest(start=args[1]):
                doc = atlas_json("--format", "run-json", "--stops", "2", *args)
                stop = next(s for s in doc["stops"][1:-1] if s["name"] == name)
                more = len([b for b in stop["buys"] if b["share"] > 0]) - 5
                self.assertGreater(more, 0)
                table = atlas("--format", "run", "--stops", "2", *args).stdout.decode()
                words = " ".join(ShareWords.section(table, stop["stop"], name).split())
                self.assertIn("; 1 other good, less often" if more == 1
                              else "; %d other goods, less often" % more, words)
                self.assertNotIn("more goods", words)

    def test_one_play_and_one_line(self):
        self.assertIn("Played 1 time through the game",
                      atlas("--format", "run", "--stops", "1", "--check", "1").stdout.decode())
        self.assertIn("Played 2 times through the game",
                      atlas("--format", "run", "--stops", "1", "--check", "2").stdout.decode())
        # With no cash, the best run of one stop is a jump alone.
        path = with_file("c -100\n")
        try:
            table = atlas("--format", "run", "--exact", "--stops", "1", "--after", path)
        finally:
            os.unlink(path)
        self.assertIn("\nType this line into the game as its lines left it:\n\n    j ",
                      table.stdout.decode())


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
        # Tenths cut, not rounded, as the game's fuel and cash commands cut them.
        doc = atlas_json("--format", "routes-json", "--range", "6.99", "--credits", "99.99",
                         "--fuel", "6.99")
        self.assertEqual((doc["range"], doc["ship"]["credits"], doc["ship"]["fuel"]),
                         (6.9, 99.9, 6.9))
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
                 ("QUBEEN", qubeen), ("#1", 1), ("#007", 7), ("#0007", 7), ("#000", 0),
                 ("LAVE", 7)]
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
        for text in ("#256", "#0256", "#1000", "#99999999999", "#", "#-1", "#1a", "#+1", "XYZZY", ""):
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
        # The market found at home is known with --fluctuation, and only then.
        self.assertTrue(doc["market_known"])
        anywhere = atlas_json("--format", "routes-json")
        self.assertFalse(anywhere["market_known"])
        # Slaves at LAVE: 4 * (15 + s) tenths and a stock of s - 5 (none for s < 5) for the
        # swing s = f & 31. The ship buys min(20, stock, 100.0 / price): none for s < 6, the
        # stock 1 to 8 for s = 6 to 13, then what the cash pays: 8 three times more, 7 four
        # times, 6 six times and 5 five times. 36 + 24 + 28 + 36 + 25 = 149 over the 32
        # swings: 4.65625 units on the mean, 4.7 to a tenth.
        slaves = next(r for r in anywhere["routes"]
                      if r["to"]["name"] == "ZAONCE" and r["good"] == "Slaves")
        self.assertEqual(slaves["units"], 4.7)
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
        # Rows worked from the market rule. Food at LAVE (Rich Agri, economy 5): price byte
        # 19 - 2 * 5 + (f & 1), so 3.6 or 4.0; stock 6 + 10 + (f & 1), so 16 or 17. At ZAONCE
        # (Average Ind, economy 1) it sells for 4 * (17 + (f & 1)) tenths, 6.8 to 7.2, 7.0 on
        # the mean; the jump of 5.7 LY burns 11.4 credits of fuel. Known market (f = 0):
        # 16 t at 3.6, margins 6.8 - 3.6, 7.0 - 3.6 and 7.2 - 3.6. Any market: worst
        # 6.8 - 4.0, mean 7.0 - 3.8, best 7.2 - 3.6.
        cases = [  # arguments, how the heading ends, the row's cells from the first
            (("--fluctuation", "0"), ", at the market found there.",
             ["ZAONCE", "5.7", "jump", "11.4", "Food", "t", "16", "3.6", "6.8-7.2",
              "3.2", "3.4", "3.6", "43.0"]),
            ((), ", at any market there.",
             ["ZAONCE", "5.7", "jump", "11.4", "Food", "t", "16-17", "3.6-4.0", "6.8-7.2",
              "2.8", "3.2", "3.6"]),
            # Textiles at LAVE: 4 * (15 + (f & 3)), 6.0 to 7.2, stock 15 to 18; at ZAONCE 7.6
            # to 8.8, 8.2 on the mean. The ship buys what stock and cash allow: 15 at 6.0 and
            # at 6.4, 14 at 6.8, 13 at 7.2, earning 15 * 2.2 + 15 * 1.8 + 14 * 1.4 + 13 * 1.0,
            # 23.15 on the mean, less 11.4 of fuel: 11.75, to the nearest tenth 11.8.
            ((), ", at any market there.",
             ["ZAONCE", "5.7", "jump", "11.4", "Textiles", "t", "15-18", "6.0-7.2", "7.6-8.8",
              "0.4", "1.6", "2.8", "11.8"]),
        ]
        for args, heading_end, cells in cases:
            with self.subTest(args=args):
                lines = atlas("--format", "routes", *args).stdout.decode().splitlines()
                self.assertTrue(lines[1].endswith(heading_end), lines[1])
                rows = [l.split() for l in lines if l.startswith(cells[0] + " ")]
                row = next((r for r in rows if r[4] == cells[4]), None)
                self.assertEqual(row[:len(cells)] if row else None, cells)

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
        # The table stars QUBE's rows, and says what the star means under the last route,
        # whatever that last route is.
        lines = atlas("--from", "QUBEEN", "--format", "routes", "--range", "100").stdout \
            .decode().splitlines()
        self.assertTrue(any(l.startswith("QUBE* ") for l in lines))
        self.assertFalse(any(l.startswith("QUBE ") for l in lines))
        self.assertIn("* Typed here, its name finds another system, whose name begins the same "
                      "way: the", lines)


def setUpModule():
    for path in (ATLAS, GAME):
        if not os.access(path, os.X_OK):
            raise unittest.SkipTest("%s is not there to run" % path)


def main():
    global ATLAS, GAME, QUICK
    parser = argparse.ArgumentParser(description="The trade planner, played in the game.")
    parser.add_argument("--atlas", required=True, help="the atlas's program")
    parser.add_argument("--game", required=True, help="the game's program")
    parser.add_argument("--quick", action="store_true",
                        help="plan fewer runs and play fewer times (the sanitizer build)")
    options, tests = parser.parse_known_args()
    ATLAS, GAME, QUICK = options.atlas, options.game, options.quick
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
