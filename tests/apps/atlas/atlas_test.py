#!/usr/bin/env python3
"""The atlas against the game.

Usage: atlas_test.py --atlas FILE --game FILE [TEST...]

Runs the atlas (quorvantix-atlas) and the game (quorvantix) and checks that what the atlas
writes is what the game shows: every system's report and description as the info command
prints it, distances as the local chart lists them, the systems in reach as local lists
them, and price and stock ranges as the market rule gives them over all 256 fluctuations
(from the independent model in tests/model/reference_game.py). Then the formats themselves
(JSON, CSV, SVG) and the command line: bad arguments, write errors, --help, --version.

Exit status: 0 when the tests pass, 1 when one fails, 77 when they were skipped (a program
missing, or for the star chart's rendering a tool).
"""
import argparse
import csv
import functools
import io
import json
import math
import os
import pwd
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(HERE, "..", "..", "model"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import python_tests  # noqa: E402
import reference_game as model  # noqa: E402

GALAXIES = range(1, 9)
SYSTEMS = 256
START = 7  # the system a game starts at, in every galaxy after galactic hyperspace
FULL_TANK = 70  # tenths of a light year: what the local chart lists
SNEAK_REACH = 600  # tenths: a sneak flies up to 66.6 LY; stay well inside that
FLUCTUATIONS = range(256)
VERSION = "1.5.0"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
MAX_SHOWN = 25  # failures shown for each check

ATLAS = ""
GAME = ""


# ----------------------------------------------------------------------------------------
# Reporting


class Check:
    """A test's faults: each check goes on after a fault, so that one run shows them all, and
    the test fails at its end naming them (the first MAX_SHOWN)."""

    def __init__(self):
        self.failures = []
        self.skipped = None

    def fail(self, message):
        self.failures.append(message)

    def expect(self, condition, message):
        if not condition:
            self.fail(message)
        return condition

    def note(self, message):
        print("  " + message, flush=True)

    def skip(self, why):
        """Skips the test at its end, when nothing failed."""
        self.skipped = why

    def report(self):
        if self.failures:
            shown = self.failures[:MAX_SHOWN]
            if len(self.failures) > MAX_SHOWN:
                shown.append("... and %d more failures" % (len(self.failures) - MAX_SHOWN))
            raise AssertionError("%d failed:\n  " % len(self.failures) + "\n  ".join(shown))
        if self.skipped:
            raise unittest.SkipTest(self.skipped)


# ----------------------------------------------------------------------------------------
# Running the programs


def run_atlas(*args, stdout=subprocess.PIPE):
    return subprocess.run([ATLAS, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=120)


def atlas_text(*args):
    r = run_atlas(*args)
    if r.returncode != 0:
        raise RuntimeError("quorvantix-atlas %s exited %d: %s" %
                           (" ".join(args), r.returncode, r.stderr.decode(errors="replace")))
    return r.stdout.decode("utf-8")


def strict_json(text):
    """JSON as the RFC has it: no NaN or Infinity."""
    def refuse(word):
        raise ValueError("not JSON: " + word)
    return json.loads(text, parse_constant=refuse)


PROMPT = re.compile(r"\n\nCash :-?\d+\.\d>")


def play(galaxy, commands):
    """Plays `commands` in a new game moved to `galaxy`: the output of each command."""
    script = ["galhyp"] * (galaxy - 1) + list(commands) + ["quit"]
    for line in script:
        assert len(line) <= 19, "a game line holds 19 characters at most: " + line
    r = subprocess.run([GAME], input=("\n".join(script) + "\n").encode("ascii"),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if r.returncode != 0:
        raise RuntimeError("the game exited %d: %s" % (r.returncode, r.stderr.decode()))
    # Welcome, then a prompt before each line and that line's output.
    parts = PROMPT.split(r.stdout.decode("latin-1"))
    if len(parts) != len(script) + 1:
        raise RuntimeError("the game gave %d prompts for %d lines" % (len(parts) - 1, len(script)))
    return parts[galaxy:-1]


REPORT = re.compile(
    r"\n\nSystem:  (?P<name>\S+)\n"
    r"Position \((?P<x>\d+),(?P<y>\d+)\)\n"
    r"Economy: \((?P<economy>\d+)\) (?P<economy_name>[^\n]+)\n"
    r"Government: \((?P<government>\d+)\) (?P<government_name>[^\n]+)\n"
    r"Tech Level: (?P<tech_level>[ \d]\d)\n"
    r"Turnover: (?P<turnover>\d+)\n"
    r"Radius: (?P<radius>\d+)\n"
    r"Population: (?P<population>\d+) Billion\n"
    r"(?P<description>[^\n]*)")

NUMBERS = ("x", "y", "economy", "government", "tech_level", "turnover", "radius", "population")


def parse_report(text):
    """The system report that info, jump and sneak print, or None."""
    m = REPORT.fullmatch(text)
    if not m:
        return None
    report = m.groupdict()
    for k in NUMBERS:
        report[k] = int(report[k])
    return report


LOCAL_LINE = re.compile(r" ([*-]) (.{10}) TL: (.{2}) (.{12}) (.{15}) \((\d+\.\d) LY\)")


def parse_local(text):
    """The local chart: (galaxy, [(name, tech level, economy, government, tenths)])."""
    lines = text.split("\n")
    m = re.fullmatch(r"Galaxy number (\d)", lines[0])
    if not m:
        raise ValueError("not a local chart: %r" % text[:80])
    listed = []
    for line in lines[1:]:
        e = LOCAL_LINE.fullmatch(line)
        if not e:
            raise ValueError("not a line of the local chart: %r" % line)
        listed.append((e[2].strip(), int(e[3]), e[4].strip(), e[5].strip(),
                       round(float(e[6]) * 10)))
    return int(m[1]), listed


def tenths(value):
    """A value the atlas gives in credits or light years, with one decimal, in tenths."""
    t = round(value * 10)
    if abs(value * 10 - t) > 1e-6:
        raise ValueError("%r has more than one decimal" % value)
    return t


def distance(a, b):
    """The game's distance in tenths of a light year, between two systems with x and y."""
    return model.dist({"x": a["x"], "y": a["y"]}, {"x": b["x"], "y": b["y"]})


def unique_names(systems):
    """Indices of the systems whose name no other system's name begins with: the game's
    info, jump and sneak find them from anywhere."""
    names = [s["name"] for s in systems]
    return {i for i, n in enumerate(names)
            if not any(j != i and m.startswith(n) for j, m in enumerate(names))}


def market_ranges():
    """For each economy and good, by the market rule over all fluctuations: the lowest and
    highest price (tenths), the price total, and the lowest and highest stock."""
    ranges = {}
    for eco in range(8):
        markets = [model.market(f, eco) for f in FLUCTUATIONS]
        ranges[eco] = []
        for g in range(len(model.GOODS)):
            prices = [p[g] for _, p in markets]
            stocks = [q[g] for q, _ in markets]
            ranges[eco].append({"price_low": min(prices), "price_high": max(prices),
                                "price_total": sum(prices),
                                "stock_low": min(stocks), "stock_high": max(stocks)})
    return ranges


def goods_key(name):
    return "".join(c.lower() if c.isalpha() else "_" for c in name)


GOODS_NAMES = [g[0].rstrip() for g in model.GOODS]
GOODS_UNITS = [model.UNITS[g[5]] for g in model.GOODS]
GOODS_FIELDS = ("price_low", "price_high", "price_mean", "stock_low", "stock_high")
CSV_HEADER = (["index", "name", "x", "y", "economy", "economy_name", "government",
               "government_name", "tech_level", "population", "turnover", "radius",
               "distance", "hidden", "description"] +
              [goods_key(n) + "_" + f for n in GOODS_NAMES for f in GOODS_FIELDS])


@functools.cache
def galaxy_json(galaxy):
    """The atlas's JSON of a galaxy, read strictly."""
    return strict_json(atlas_text("--galaxy", str(galaxy), "--format", "json"))


def every_galaxy():
    """Every galaxy's JSON, for the checks that compare the atlas with the game: they need
    them all, with all their systems."""
    try:
        atlases = {g: galaxy_json(g) for g in GALAXIES}
    except (RuntimeError, ValueError) as e:
        raise AssertionError("The check needs every galaxy's JSON: %s" % e) from e
    if not all(len(a.get("systems", [])) == SYSTEMS for a in atlases.values()):
        raise AssertionError("The check needs every galaxy's JSON with all its systems.")
    return atlases


# ----------------------------------------------------------------------------------------
# The checks


def plan_reports(systems):
    """Commands that bring up every system's report: info for each name from the start
    system, then, for names another system's name also begins with, a sneak to a system
    near it from where it is the nearest match, and info there. Sneaks go by systems with
    names of their own, in hops the sneak can fly."""
    unique = unique_names(systems)
    commands = [("info", i, "info " + s["name"]) for i, s in enumerate(systems)]

    def apart(a, b):
        return distance(systems[a], systems[b])

    here = START
    for i in sorted(set(range(SYSTEMS)) - unique):
        rivals = [j for j, t in enumerate(systems)
                  if j != i and t["name"].startswith(systems[i]["name"])]
        hosts = [h for h in unique if all(apart(h, i) < apart(h, j) for j in rivals)]
        if not hosts:
            continue
        host = min(hosts, key=lambda h: apart(h, i))
        while host != here and apart(here, host) > SNEAK_REACH:
            hop = min((u for u in unique if apart(here, u) <= SNEAK_REACH),
                      key=lambda u: apart(u, host))
            if hop == here:
                break
            commands.append(("sneak", hop, "sneak " + systems[hop]["name"]))
            here = hop
        if host != here:
            commands.append(("sneak", host, "sneak " + systems[host]["name"]))
            here = host
        commands.append(("info", i, "info " + systems[i]["name"]))
    return commands


def report_fields(s):
    """An atlas entry's fields as the system report shows them."""
    return {"name": s["name"], "x": s["x"], "y": s["y"],
            "economy": s["economy"]["number"], "economy_name": s["economy"]["name"],
            "government": s["government"]["number"],
            "government_name": s["government"]["name"],
            "tech_level": s["tech_level"], "turnover": s["turnover"], "radius": s["radius"],
            "population": s["population"], "description": s["description"]}


def rfc4180_record(fields):
    out = []
    for f in fields:
        if any(ch in f for ch in ',"\r\n'):
            f = '"' + f.replace('"', '""') + '"'
        out.append(f)
    return ",".join(out)


def csv_expected(s):
    """The CSV fields of an atlas entry, by column, from its JSON."""
    want = {"index": s["index"], "name": s["name"], "x": s["x"], "y": s["y"],
            "economy": s["economy"]["number"], "economy_name": s["economy"]["name"],
            "government": s["government"]["number"],
            "government_name": s["government"]["name"], "tech_level": s["tech_level"],
            "population": s["population"], "turnover": s["turnover"], "radius": s["radius"],
            "distance": s["distance"], "hidden": "1" if s["hidden"] else "0",
            "description": s["description"]}
    for k, good in enumerate(s["goods"]):
        for f in GOODS_FIELDS:
            want[goods_key(GOODS_NAMES[k]) + "_" + f] = good[f]
    return want


def svg_reach(text):
    """From a star chart: {index: (cx, cy)} of the dots and [(index, x2, y2)] of the joins."""
    root = ET.fromstring(text.encode("utf-8"))
    dots, joins = {}, []
    for e in root.iter():
        tag = e.tag.rsplit("}", 1)[-1]
        index = e.get("data-index")
        if index is None and re.fullmatch(r"s\d+", e.get("id", "")):
            index = e.get("id")[1:]
        if tag == "circle" and index is not None:
            dots[int(index)] = (float(e.get("cx")), float(e.get("cy")))
        if "reach" in e.get("class", "").split():
            joins.append((int(e.get("data-to")),
                          float(e.get("x2", "nan")), float(e.get("y2", "nan"))))
    return dots, joins


HOMES = [  # galaxy, the name as typed (the game's matching: any case, any start of a name)
    (1, "LAVE"),
    (1, "zaonce"),
    (1, "IS"),  # several names begin so: the nearest to the start system, ISINOR
    (1, "RIEDQUAT"),  # 7.0 LY from the start: at the edge of a full tank
    (2, "ONATZALA"),
    (8, "INZAAN"),  # two systems have this name: the nearer one
]


def check_routes(c, where, galaxy, doc, routes, table, game_reach, ranges):
    """The routes from home: only to systems in the game's reach, with the market rule's
    figures; the table names the same systems."""
    home = doc["from"]["index"]
    here = ranges[model.galaxy(galaxy)[home]["eco"]]
    for r in routes["routes"]:
        to = r["to"]
        there = doc["systems"][to["index"]] if 0 <= to["index"] < SYSTEMS else {}
        if not c.expect((to["name"], tenths(r["distance"])) in game_reach and
                        to["name"] == there.get("name"), "%s: a route to %r at %r LY, which the "
                        "game's local does not list" % (where, to, r["distance"])):
            continue
        k = GOODS_NAMES.index(r["good"]) if r["good"] in GOODS_NAMES else None
        if not c.expect(k is not None and r["unit"] == GOODS_UNITS[k],
                        "%s: a route carries %r %r" % (where, r["good"], r["unit"])):
            continue
        what = "%s: route to %s with %s" % (where, to["name"], r["good"])
        buy, sell = here[k], ranges[model.galaxy(galaxy)[to["index"]]["eco"]][k]
        # A system the local chart lists is one jump away, unless its name typed at home finds
        # another system: then the way goes round by more jumps, and burns more.
        one_jump = r["way"] == {"jumps": 1, "sneaks": 0}
        c.expect(one_jump != r["hidden"] and one_jump == (distance_between(doc, home, to["index"])
                                                        == tenths(r["distance"])),
                 "%s: way %r, hidden %r" % (what, r["way"], r["hidden"]))
        if not one_jump:
            c.expect(tenths(r["fuel_cost"]) > 2 * tenths(r["distance"]),
                     "%s: a way round that burns no more than the jump: %r" % (what, r["fuel_cost"]))
        want = {"buy_low": buy["price_low"], "buy_high": buy["price_high"],
                "sell_low": sell["price_low"], "sell_high": sell["price_high"],
                "margin_worst": sell["price_low"] - buy["price_high"],
                "margin_best": sell["price_high"] - buy["price_low"]}
        if one_jump:
            want["fuel_cost"] = 2 * tenths(r["distance"])  # fuel: 2 credits a light year
        for field, value in want.items():
            c.expect(tenths(r[field]) == value, "%s: %s: %.1f by the game's rules, atlas %r"
                     % (what, field, value / 10, r[field]))
        mean = (sell["price_total"] - buy["price_total"]) / len(FLUCTUATIONS)
        c.expect(0 < tenths(r["margin_mean"]) and abs(tenths(r["margin_mean"]) - mean) < 1,
                 "%s: margin_mean: %.4f by the market rule, atlas %r"
                 % (what, mean / 10, r["margin_mean"]))
        c.expect(buy["stock_high"] > 0, "%s: never on offer at home" % what)
    lines = table.split("\n")
    heading = next((n for n, line in enumerate(lines) if line.startswith("to ")), None)
    if c.expect(heading is not None, "%s: the routes table has no heading" % where):
        for line in filter(None, lines[heading + 1:]):
            cells = line.split()
            if not cells[0].isupper() and not cells[0].rstrip("*").isupper():
                break  # the note under the table
            c.expect((cells[0].rstrip("*"), tenths(float(cells[1]))) in game_reach,
                     "%s: the routes table has a route to %s at %s LY, which the game's local "
                     "does not list" % (where, cells[0], cells[1]))


def distance_between(doc, a, b):
    """The game's distance in tenths between systems a and b of an atlas document."""
    return distance(doc["systems"][a], doc["systems"][b])


def clear(directory):
    for f in os.listdir(directory):
        p = os.path.join(directory, f)
        if os.path.isdir(p):
            shutil.rmtree(p)
        else:
            os.remove(p)


def slow_read(args, stdout_blocking=False):
    """The atlas run with its standard output a pipe left non-blocking (unless asked), read
    4096 bytes at a time a millisecond apart, slower than the atlas writes: what arrived, what
    standard error says, and the status."""
    r, w = os.pipe()
    os.set_blocking(w, stdout_blocking)
    p = subprocess.Popen([ATLAS, *args], stdout=w, stderr=subprocess.PIPE)
    os.close(w)
    got = []
    while True:
        time.sleep(0.001)
        piece = os.read(r, 4096)
        if not piece:
            break
        got.append(piece)
    os.close(r)
    err = p.stderr.read()
    return b"".join(got), err, p.wait(timeout=120)


def writers():
    """Who writes: this user and, as root, the user nobody too (by the name, its uid and gid, or
    None for this user)."""
    out = [("this user", None)]
    if os.geteuid() == 0:
        try:
            nobody = pwd.getpwnam("nobody")
            out.append(("nobody", (nobody.pw_uid, nobody.pw_gid)))
        except KeyError:
            pass
    return out


class Atlas(unittest.TestCase):
    """The atlas's data, formats and command line, held to the game and its rules."""

    @classmethod
    def setUpClass(cls):
        for path in (ATLAS, GAME):
            if not os.access(path, os.X_OK):
                raise unittest.SkipTest("%s is not there to run" % path)

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="atlas-test-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def faults(self):
        """The test's faults, reported when it ends."""
        c = Check()
        self.addCleanup(c.report)
        return c

    def test_json_parses_for_every_galaxy(self):
        """Every galaxy's JSON parses, strictly, and holds the game's systems in order."""
        c = self.faults()
        for g in GALAXIES:
            try:
                doc = galaxy_json(g)
            except (RuntimeError, ValueError) as e:
                c.fail("galaxy %d: %s" % (g, e))
                continue
            c.expect(doc.get("galaxy") == g,
                     "galaxy %d: \"galaxy\" is %r" % (g, doc.get("galaxy")))
            systems = doc.get("systems", [])
            if not c.expect(len(systems) == SYSTEMS, "galaxy %d: %d systems, the game has %d"
                            % (g, len(systems), SYSTEMS)):
                continue
            ref = model.galaxy(g)
            for i, s in enumerate(systems):
                c.expect(s.get("index") == i,
                         "galaxy %d: entry %d has index %r" % (g, i, s.get("index")))
                want = (ref[i]["name"].decode(), ref[i]["x"], ref[i]["y"])
                got = (s.get("name"), s.get("x"), s.get("y"))
                c.expect(got == want, "galaxy %d: system %d in the table is %s at (%d,%d), "
                         "the atlas has %r at (%r,%r)" % ((g, i) + want + got))
                goods = s.get("goods", [])
                c.expect(len(goods) == len(GOODS_NAMES), "galaxy %d, system %d: %d goods, the "
                         "game has %d" % (g, i, len(goods), len(GOODS_NAMES)))
            home = doc.get("from", {})
            start = ref[START]["name"].decode()
            c.expect(home == {"index": START, "name": start},
                     "galaxy %d: \"from\" is %r, the start system is %d %s"
                     % (g, home, START, start))

    def test_reports_match_the_game(self):
        """The reports and the distances agree with the game's."""
        atlases = every_galaxy()
        c = self.faults()
        for g in GALAXIES:
            systems = atlases[g]["systems"]
            start = systems[START]["name"]
            unique = unique_names(systems)
            by_place = {}
            for i, s in enumerate(systems):
                by_place.setdefault((s["name"], s["x"], s["y"]), []).append(i)
            plan = plan_reports(systems)
            outputs = play(g, ["local"] + [command for _, _, command in plan])

            # The local chart from the start system: the systems it lists, with their distances.
            shown_galaxy, listed = parse_local(outputs[0])
            c.expect(shown_galaxy == g,
                     "galaxy %d: the game's local chart says galaxy %d" % (g, shown_galaxy))
            atlas_listed = [(s["name"], s["tech_level"], s["economy"]["name"],
                             s["government"]["name"], tenths(s["distance"]))
                            for s in systems if tenths(s["distance"]) <= FULL_TANK]
            c.expect(atlas_listed == listed,
                     "galaxy %d: the game's local chart from %s lists\n      %s\n"
                     "    the atlas's systems within 7.0 LY of it are\n      %s"
                     % (g, start, listed, atlas_listed))
            # Beyond the chart, the distances follow the game's rule.
            for i, s in enumerate(systems):
                want = distance(systems[START], s)
                c.expect(tenths(s["distance"]) == want,
                         "galaxy %d, system %d %s: distance from %s: %.1f LY by the game's rule, "
                         "atlas %r" % (g, i, s["name"], start, want / 10, s["distance"]))

            covered = set()
            for (kind, target, command), output in zip(plan, outputs[1:]):
                report = parse_report(output)
                if report is None:
                    c.fail("galaxy %d: '%s' printed no system report: %r"
                           % (g, command, output[:120]))
                    continue
                place = (report["name"], report["x"], report["y"])
                t = systems[target]
                if (kind == "sneak" or target in unique) and place != (t["name"], t["x"], t["y"]):
                    c.fail("galaxy %d: '%s' shows %s at (%d,%d); the atlas has system %d %s at "
                           "(%d,%d)" % ((g, command) + place + (target, t["name"], t["x"], t["y"])))
                    continue
                found = by_place.get(place, [])
                if not found:
                    c.fail("galaxy %d: '%s' shows %s at (%d,%d), which the atlas does not have"
                           % ((g, command) + place))
                if len(found) != 1 or found[0] in covered:
                    continue
                i = found[0]
                covered.add(i)
                got = report_fields(systems[i])
                for field, want in report.items():
                    c.expect(got[field] == want, "galaxy %d, system %d %s: %s: game %r, atlas %r"
                             % (g, i, systems[i]["name"], field, want, got[field]))
            c.note("galaxy %d: %d of %d systems compared with the game's report, %d listed by "
                   "local" % (g, len(covered), SYSTEMS, len(listed)))
            c.expect(unique <= covered, "galaxy %d: systems with names of their own that were "
                     "never compared: %s" % (g, sorted(unique - covered)))
            c.expect(len(covered) >= SYSTEMS - 4, "galaxy %d: only %d of %d systems compared"
                     % (g, len(covered), SYSTEMS))

    def test_market_ranges(self):
        """The price and stock ranges follow the market rule."""
        atlases = every_galaxy()
        c = self.faults()
        ranges = market_ranges()
        compared = 0
        for g in GALAXIES:
            ref = model.galaxy(g)
            for i, s in enumerate(atlases[g]["systems"]):
                eco = ref[i]["eco"]
                for k, good in enumerate(s["goods"]):
                    where = ("galaxy %d, system %d %s (economy %d), %s"
                             % (g, i, s["name"], eco, GOODS_NAMES[k]))
                    named = (good.get("name"), good.get("unit"))
                    c.expect(named == (GOODS_NAMES[k], GOODS_UNITS[k]),
                             "%s: the good is %r %r, the game's is %r %r"
                             % ((where,) + named + (GOODS_NAMES[k], GOODS_UNITS[k])))
                    r = ranges[eco][k]
                    for field in ("price_low", "price_high"):
                        c.expect(tenths(good[field]) == r[field],
                                 "%s: %s: the market rule gives %.1f, atlas %r"
                                 % (where, field, r[field] / 10, good[field]))
                    for field in ("stock_low", "stock_high"):
                        c.expect(good[field] == r[field],
                                 "%s: %s: the market rule gives %d, atlas %r"
                                 % (where, field, r[field], good[field]))
                    mean = r["price_total"] / len(FLUCTUATIONS)  # tenths
                    c.expect(abs(tenths(good["price_mean"]) - mean) <= 0.5 + 1e-9,
                             "%s: price_mean: the market rule's mean is %.4f, atlas %r, not "
                             "the nearest tenth" % (where, mean / 10, good["price_mean"]))
                    compared += 1
        c.note("%d goods at %d systems compared" % (compared, compared // len(GOODS_NAMES)))

    def test_csv(self):
        """The CSV holds the JSON's fields, quoted as RFC 4180 quotes them."""
        atlases = every_galaxy()
        c = self.faults()
        quoted = 0
        for g in GALAXIES:
            raw = run_atlas("--galaxy", str(g), "--format", "csv")
            if not c.expect(raw.returncode == 0,
                            "galaxy %d: the CSV run exited %d" % (g, raw.returncode)):
                continue
            text = raw.stdout.decode("utf-8")
            c.expect(text.endswith("\r\n"), "galaxy %d: the CSV does not end with CRLF" % g)
            c.expect(text.count("\n") == text.count("\r\n") == text.count("\r"),
                     "galaxy %d: a line of the CSV ends otherwise than with CRLF" % g)
            rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
            if not c.expect(rows and rows[0] == CSV_HEADER,
                            "galaxy %d: the header is\n      %s\n    not\n      %s"
                            % (g, rows[0] if rows else None, CSV_HEADER)):
                continue
            if not c.expect(len(rows) == SYSTEMS + 1, "galaxy %d: %d rows, not %d"
                            % (g, len(rows) - 1, SYSTEMS)):
                continue
            records = text.split("\r\n")[1:-1]
            for i, (row, line, s) in enumerate(zip(rows[1:], records, atlases[g]["systems"])):
                where = "galaxy %d, CSV row %d (system %d %s)" % (g, i + 1, i, s["name"])
                if not c.expect(len(row) == len(CSV_HEADER), "%s: %d fields, the header has %d"
                                % (where, len(row), len(CSV_HEADER))):
                    continue
                # Each record is quoted as RFC 4180 quotes its fields: just those with a comma,
                # a quote or a line break, quotes doubled.
                c.expect(line == rfc4180_record(row),
                         "%s: not quoted as RFC 4180 quotes it:\n      %s" % (where, line[:200]))
                quoted += sum(1 for f in row if any(ch in f for ch in ',"\r\n'))
                want = csv_expected(s)
                for column, field in zip(CSV_HEADER, row):
                    expected = want[column]
                    if isinstance(expected, float):
                        ok = (re.fullmatch(r"-?\d+\.\d", field) is not None and
                              float(field) == expected)
                    else:
                        ok = field == str(expected)
                    c.expect(ok, "%s: %s: CSV %r, JSON %r" % (where, column, field, expected))
        c.note("fields that needed quotes (a comma, a quote or a line break): %d" % quoted)
        # What the record check holds a field with a comma or a quote to.
        sample = ["7", 'a "quoted", listed field', "plain"]
        c.expect(rfc4180_record(sample) == '7,"a ""quoted"", listed field",plain' and
                 next(csv.reader([rfc4180_record(sample)])) == sample,
                 "the RFC 4180 quoting this check holds records to is wrong")

    def test_reach(self):
        """The chart and the routes reach what the game's local chart lists."""
        atlases = every_galaxy()
        c = self.faults()
        ranges = market_ranges()
        for g, name in HOMES:
            where = "galaxy %d, --from %s" % (g, name)
            systems = atlases[g]["systems"]
            is_start = systems[START]["name"].startswith(name.upper())
            outputs = play(g, ([] if is_start else ["sneak " + name]) + ["local"])
            if is_start:
                place = (systems[START]["name"], systems[START]["x"], systems[START]["y"])
            else:
                report = parse_report(outputs[0])
                if not c.expect(report is not None, "%s: the game's sneak printed %r"
                                % (where, outputs[0][:120])):
                    continue
                place = (report["name"], report["x"], report["y"])
            _, listed = parse_local(outputs[-1])
            game_reach = {(n, d) for n, _, _, _, d in listed if (n, d) != (place[0], 0)}
            c.expect(len(game_reach) == len(listed) - 1,
                     "%s: the game's local chart does not list home once" % where)

            args = ("--galaxy", str(g), "--from", name, "--range", "7.0")
            doc = strict_json(atlas_text(*args, "--format", "json"))
            home = doc["from"]["index"]
            s = doc["systems"][home]
            if not c.expect((s["name"], s["x"], s["y"]) == place, "%s: the game goes to %s at "
                            "(%d,%d), the atlas's home is %d %s at (%d,%d)"
                            % ((where,) + place + (home, s["name"], s["x"], s["y"]))):
                continue
            c.expect(s["distance"] == 0, "%s: home is %r LY from itself" % (where, s["distance"]))

            # The chart joins home to each system in reach, once, and to nothing else.
            dots, joins = svg_reach(atlas_text(*args, "--format", "svg"))
            c.expect(sorted(dots) == list(range(SYSTEMS)),
                     "%s: the chart's dots carry %d indices, not 0 to 255" % (where, len(dots)))
            joined = [j for j, _, _ in joins]
            c.expect(len(joined) == len(set(joined)),
                     "%s: a system is joined twice: %s" % (where, sorted(joined)))
            chart_reach = {(doc["systems"][j]["name"], tenths(doc["systems"][j]["distance"]))
                           for j in joined if 0 <= j < SYSTEMS}
            c.expect(chart_reach == game_reach and home not in joined,
                     "%s: the chart joins home to %s\n    the game's local lists %s"
                     % (where, sorted(chart_reach), sorted(game_reach)))
            for j, x2, y2 in joins:
                if j in dots:
                    cx, cy = dots[j]
                    c.expect(math.hypot(x2 - cx, y2 - cy) <= 10,
                             "%s: the join to %d ends at (%g,%g), its dot is at (%g,%g)"
                             % (where, j, x2, y2, cx, cy))

            routes = strict_json(atlas_text(*args, "--format", "routes-json"))
            c.expect((routes.get("galaxy"), routes.get("from"), routes.get("range")) ==
                     (g, {"index": home, "name": place[0]}, 7.0),
                     "%s: routes-json says galaxy %r, from %r, range %r"
                     % (where, routes.get("galaxy"), routes.get("from"), routes.get("range")))
            table = atlas_text(*args, "--format", "routes")
            check_routes(c, where, g, doc, routes, table, game_reach, ranges)
            c.note("%s: home %s, %d in reach, %d routes"
                   % (where, place[0], len(game_reach), len(routes["routes"])))

    def test_svg_renders(self):
        """The star chart is well-formed SVG, and renders."""
        scratch = self.scratch
        c = self.faults()
        charts = {"plain": ("--format", "svg"),
                  "from ZAONCE": ("--format", "svg", "--from", "ZAONCE", "--range", "12.5"),
                  "galaxy 8 from INZAAN": ("--galaxy", "8", "--format", "svg", "--from", "INZAAN")}
        tools = {t: shutil.which(t) for t in ("xmllint", "rsvg-convert")}
        path = os.path.join(scratch, "chart.svg")
        png = os.path.join(scratch, "chart.png")
        for what, args in charts.items():
            text = atlas_text(*args)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            try:
                root = ET.fromstring(text.encode("utf-8"))
            except ET.ParseError as e:
                c.fail("%s: the chart is not XML: %s" % (what, e))
                continue
            c.expect(root.tag == "{http://www.w3.org/2000/svg}svg",
                     "%s: the root element is %s" % (what, root.tag))
            # --from marks a home, its range and its reach; without it the galaxy is alone.
            marks = [e for e in root.iter() if e.get("class") in ("home", "range", "reach")]
            c.expect(bool(marks) == ("--from" in args),
                     "%s: %d marks of a home, its range and its reach" % (what, len(marks)))
            if tools["xmllint"]:
                r = subprocess.run([tools["xmllint"], "--noout", path],
                                   capture_output=True, timeout=60)
                c.expect(r.returncode == 0 and not r.stderr, "%s: xmllint --noout: status %d: %s"
                         % (what, r.returncode, r.stderr.decode()[:400]))
            if tools["rsvg-convert"]:
                r = subprocess.run([tools["rsvg-convert"], "-o", png, path],
                                   capture_output=True, timeout=60)
                if c.expect(r.returncode == 0, "%s: rsvg-convert: status %d: %s"
                            % (what, r.returncode, r.stderr.decode()[:400])):
                    with open(png, "rb") as f:
                        data = f.read()
                    c.expect(len(data) > len(PNG_SIGNATURE) and data.startswith(PNG_SIGNATURE),
                             "%s: rsvg-convert wrote %d bytes, not a PNG" % (what, len(data)))
                    if data[12:16] == b"IHDR":
                        size = tuple(int.from_bytes(data[n:n + 4], "big") for n in (16, 20))
                        want = tuple(round(float(root.get(a, "0"))) for a in ("width", "height"))
                        c.expect(size == want, "%s: the PNG is %dx%d, the chart %dx%d"
                                 % ((what,) + size + want))
                    os.remove(png)
            os.remove(path)
        missing = [t for t, found in tools.items() if not found]
        if missing:
            c.note("not found, so not run: %s (Debian's libxml2-utils, librsvg2-bin)"
                   % ", ".join(missing))
            c.skip("without " + ", ".join(missing))

    def test_bad_arguments(self):
        """Bad arguments and write errors: refused, named, nothing left."""
        scratch = self.scratch
        c = self.faults()
        out = os.path.join(scratch, "out.txt")
        cases = [  # what, arguments, the word the message names
            ("--galaxy 0", ["--galaxy", "0"], "0"),
            ("--galaxy 9", ["--galaxy", "9"], "9"),
            ("--galaxy x", ["--galaxy", "x"], "x"),
            ("--format xml", ["--format", "xml"], "xml"),
            ("--range -1", ["--range", "-1"], "-1"),
            ("--range abc", ["--range", "abc"], "abc"),
            ("--from XYZZY", ["--from", "XYZZY"], "XYZZY"),
            ("--bogus", ["--bogus"], "--bogus"),
            ("a stray argument", ["stray"], "stray"),
        ]
        for what, args, word in cases:
            r = run_atlas("-o", out, *args)
            lines = r.stderr.decode(errors="replace").splitlines()
            c.expect(r.returncode == 2, "%s: status %d, not 2" % (what, r.returncode))
            c.expect(lines and word in lines[0] and lines[0].startswith("quorvantix-atlas: "),
                     "%s: the first line on stderr does not name %r: %r" % (what, word, lines[:1]))
            c.expect(any(line.startswith("Usage: quorvantix-atlas") for line in lines[1:]),
                     "%s: no usage on stderr: %r" % (what, lines))
            c.expect(not r.stdout, "%s: wrote %d bytes to stdout" % (what, len(r.stdout)))
            left = sorted(os.listdir(scratch))
            c.expect(not left, "%s: left behind %s" % (what, left))
            clear(scratch)

        # Files that cannot be written: in a directory that does not exist, and over a directory.
        # A write error, not a bad argument: status 1, one line naming the file and the
        # system's reason, and no usage.
        nowhere = "/nonexistent-dir/file"
        r = run_atlas("-o", nowhere)
        c.expect(r.returncode == 1, "-o %s: status %d, not 1" % (nowhere, r.returncode))
        c.expect(r.stderr.decode(errors="replace") ==
                 "quorvantix-atlas: cannot write '%s': No such file or directory\n" % nowhere,
                 "-o %s: not the one line naming the file: %r" % (nowhere, r.stderr[:200]))
        c.expect(not r.stdout, "-o %s: wrote %d bytes to stdout" % (nowhere, len(r.stdout)))
        c.expect(not os.path.exists("/nonexistent-dir"), "-o %s: made the directory" % nowhere)
        folder = os.path.join(scratch, "folder")
        os.mkdir(folder)
        r = run_atlas("-o", folder)
        c.expect(r.returncode == 1, "-o DIRECTORY: status %d, not 1" % r.returncode)
        c.expect(b"Usage" not in r.stderr, "-o DIRECTORY: the usage: %r" % r.stderr[:200])
        left = sorted(os.listdir(scratch))
        c.expect(left == ["folder"] and not os.listdir(folder),
                 "-o DIRECTORY: left behind %s" % left)
        clear(scratch)

        # A full device on standard output is a write error.
        for args in (["--format", "csv"], ["--format", "json"], ["--version"], ["-V"], ["-h"]):
            with open("/dev/full", "wb") as full:
                r = run_atlas(*args, stdout=full)
            what = " ".join(args) + " > /dev/full"
            c.expect(r.returncode == 1, "%s: status %d, not 1" % (what, r.returncode))
            if args[0] != "--version":
                c.expect(b"write error" in r.stderr, "%s: stderr says %r" % (what, r.stderr[:200]))

        # A good run writes the one file, just what standard output gets, over what was there.
        for args in (["--galaxy", "3", "--format", "json"], ["--format", "csv"],
                     ["--format", "svg", "--from", "DISO"],
                     ["--format", "routes", "--from", "LAVE"]):
            want = run_atlas(*args).stdout
            target = os.path.join(scratch, "good.out")
            with open(target, "wb") as f:
                f.write(b"what was there before\n" * 5000)
            r = run_atlas("-o", target, *args)
            what = "-o FILE %s" % " ".join(args)
            c.expect(r.returncode == 0 and not r.stdout and not r.stderr,
                     "%s: status %d, stdout %d bytes, stderr %r"
                     % (what, r.returncode, len(r.stdout), r.stderr[:200]))
            c.expect(sorted(os.listdir(scratch)) == ["good.out"],
                     "%s: the directory holds %s" % (what, sorted(os.listdir(scratch))))
            with open(target, "rb") as f:
                got = f.read()
            c.expect(got == want and want, "%s: the file has %d bytes, standard output %d%s"
                     % (what, len(got), len(want), " (different)" if len(got) == len(want) else ""))
            clear(scratch)

    def test_help_and_version(self):
        """--help and --version, and the letters for them."""
        c = self.faults()
        r = run_atlas("--help")
        text = r.stdout.decode(errors="replace")
        c.expect(r.returncode == 0, "--help: status %d" % r.returncode)
        c.expect(text.startswith("Usage: quorvantix-atlas"),
                 "--help: no usage first: %r" % text[:80])
        for option in ("--galaxy", "--format", "--from", "--range", "-o", "--help", "--version"):
            c.expect(option in text, "--help does not mention %s" % option)
        c.expect(not r.stderr, "--help: stderr %r" % r.stderr[:200])
        r = run_atlas("--version")
        c.expect(r.returncode == 0 and r.stdout == ("quorvantix-atlas %s\n" % VERSION).encode(),
                 "--version: status %d, %r" % (r.returncode, r.stdout[:80]))
        game = subprocess.run([GAME, "--version"], capture_output=True, timeout=30)
        c.expect(game.stdout == ("quorvantix %s\n" % VERSION).encode(),
                 "the game's --version is %r; the atlas comes with it" % game.stdout[:80])

        # The usage names the letters beside the words, and the help says what each does.
        usage = []  # its lines: "Usage: ", then those indented under it
        for line in text.split("\n"):
            if usage and not line.startswith(" "):
                break
            usage.append(line)
        c.expect(usage[-1].endswith(" [-h|--help] [-V|--version]"),
                 "--help: the usage ends %r" % usage[-1])
        for line in ("  -h, --help         show this text and exit\n",
                     "  -V, --version      show the version and exit\n",
                     "  -o, --output FILE  write to FILE instead of standard output\n"):
            c.expect(line in text, "--help does not say %r" % line)
        c.expect(all(len(line) <= 80 for line in text.split("\n")),
                 "--help has lines wider than a terminal's 80 columns")

        # -h and -V are --help and --version, wherever they stand: the first option decides,
        # and letters in one word are read in order.
        answers = [  # the letters, and the same command line in words
            (["-h"], ["--help"]),
            (["-V"], ["--version"]),
            (["-hV"], ["--help", "--version"]),
            (["-Vh"], ["--version", "--help"]),
            (["-h", "--galaxy", "9"], ["--help", "--galaxy", "9"]),
            (["stray", "-V"], ["stray", "--version"]),
            (["--format", "svg", "-h"], ["--format", "svg", "--help"]),
        ]
        for letters, words in answers:
            short, long = run_atlas(*letters), run_atlas(*words)
            what = " ".join(letters)
            c.expect(short.returncode == 0 and long.returncode == 0,
                     "%s: status %d, %s: %d" % (what, short.returncode, " ".join(words),
                                                long.returncode))
            c.expect(short.stdout and short.stdout == long.stdout,
                     "%s: %r, not what %s writes" % (what, short.stdout[:80], " ".join(words)))
            c.expect(not short.stderr, "%s: stderr %r" % (what, short.stderr[:200]))

        # What is refused still is, before or after them, named on the first line.
        refusals = [  # arguments, the first line on stderr
            (["-x"], "unrecognised argument '-x'"),
            (["-v"], "unrecognised argument '-v'"),  # -V only: the letters have their case
            (["-H"], "unrecognised argument '-H'"),
            (["-xh"], "unrecognised argument '-x'"),  # the letter, not the whole word
            (["-x", "-V"], "unrecognised argument '-x'"),
            (["--", "-h"], "unrecognised argument '-h'"),  # after "--" a word like any other
            (["--help=x"], "unrecognised argument '--help=x'"),
            (["--galaxy", "9", "-h"], "galaxy '9' is not 1 to 8"),
            (["-o"], "'-o' needs a value"),
            # An argument is shown as typed, but nothing in it acts on the terminal: controls,
            # the backslash itself and bytes that are no UTF-8 are escaped.
            (["--galaxy", "\x1b]2;X\x07\x1b[31m"], "galaxy '\\e]2;X\\a\\e[31m' is not 1 to 8"),
            (["--from", "la\tve\r\n"], "no system in galaxy 1 is called 'la\\tve\\r\\n'"),
            (["--from", "\x01\x1f\x7f\\"], "no system in galaxy 1 is called '\\x01\\x1f\\x7f\\\\'"),
            (["--format", b"x\xc3(\xff"], "unknown format 'x\\xc3(\\xff'"),
            (["--format", "\u009b31m"], "unknown format '\\xc2\\x9b31m'"),  # a C1 control
            (["--format", "\u00e9t\u00e9"], "unknown format '\u00e9t\u00e9'"),
            # A letter is named with its whole character, and a byte that begins none alone,
            # even where it ends its word.
            ([b"-\xc3\xa9"], "unrecognised argument '-\u00e9'"),
            ([b"-\xff", "extra"], "unrecognised argument '-\\xff'"),
            (["extra", b"-\xc3"], "unrecognised argument '-\\xc3'"),
            ([b"-\xe2\x82\xacx"], "unrecognised argument '-\u20ac'"),
            # A check's plays, 1 to 1000000, in either form.
            (["--format", "run", "--check", "1000001"],
             "check '1000001' is not a number of plays, 1 to 1000000"),
            (["--format", "run", "--check=1000001"],
             "check '1000001' is not a number of plays, 1 to 1000000"),
            (["--format", "run", "--check", "18446744073709551616"],
             "check '18446744073709551616' is not a number of plays, 1 to 1000000"),
            (["--format", "run", "--check=0"], "check '0' is not a number of plays, 1 to 1000000"),
        ]
        for args, first in refusals:
            r = run_atlas(*args)
            lines = r.stderr.decode(errors="replace").split("\n")
            what = repr(args)
            c.expect(r.returncode == 2 and not r.stdout,
                     "%s: status %d, stdout %r" % (what, r.returncode, r.stdout[:80]))
            c.expect(lines[0] == "quorvantix-atlas: " + first and len(lines) > 1 and
                     lines[1].startswith("Usage: quorvantix-atlas"),
                     "%s: stderr begins %r" % (what, lines[:2]))

        # --help's default --from is system 7 in every galaxy, not Lave: in galaxy 2 it is
        # ESRILEES, system 7 of the model's galaxy 2.
        flat = " ".join(text.split())  # the words, wherever the lines break
        c.expect("(default: system 7," in flat and "Lave in galaxy 1)" in flat,
                 "--help does not say the default --from is system 7")
        start = model.galaxy(2)[START]["name"].decode()
        c.expect(start == "ESRILEES", "the model's system 7 of galaxy 2 is %s" % start)
        table = atlas_text("--galaxy", "2", "--format", "routes")
        c.expect(table.startswith("Trade routes from %s (galaxy 2) " % start),
                 "--galaxy 2 --format routes begins %r" % table[:80])
        for kind in ("routes-json", "run-json"):
            doc = strict_json(atlas_text("--galaxy", "2", "--format", kind, *(
                ["--stops", "1"] if kind == "run-json" else [])))
            c.expect(doc.get("from") == {"index": START, "name": start},
                     "--galaxy 2 --format %s: from %r" % (kind, doc.get("from")))

    def test_writing_through_pipes_and_limits(self):
        """Writing into a non-blocking pipe and under a file-size limit."""
        scratch = self.scratch
        c = self.faults()
        # A parent may hand over a non-blocking pipe: a full pipe is a pause, not an error.
        for args in (["--format", "json"], ["--format", "json", "-o", "/dev/stdout"]):
            what = " ".join(args) + " into a non-blocking pipe"
            want, _, _ = slow_read(args, stdout_blocking=True)
            got, err, status = slow_read(args)
            c.expect(status == 0 and not err, "%s: status %d, stderr %r" % (what, status, err[:200]))
            c.expect(got == want and len(want) > 65536,
                     "%s: %d bytes arrived of %d" % (what, len(got), len(want)))

        # A file-size limit (ulimit -f) is a write error like a full disk: status 1, one line
        # naming the file and the reason, and for -o nothing left behind. The limit is far
        # below the 122,937 bytes of galaxy 1's CSV.
        limit = 10000
        for name, ids in writers():
            def as_writer(ids=ids):
                if ids:
                    os.setgroups([])
                    os.setgid(ids[1])
                    os.setuid(ids[0])
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            if ids:
                os.chown(scratch, *ids)
            out = os.path.join(scratch, "galaxy.csv")
            r = subprocess.run([ATLAS, "-o", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               preexec_fn=as_writer, timeout=120)
            what = "-o FILE under a size limit, as %s" % name
            c.expect(r.returncode == 1, "%s: status %d, not 1" % (what, r.returncode))
            c.expect(r.stderr == b"quorvantix-atlas: cannot write '%s': File too large\n"
                     % out.encode(), "%s: stderr says %r" % (what, r.stderr[:200]))
            left = sorted(os.listdir(scratch))
            c.expect(not left, "%s: left behind %s" % (what, left))
            clear(scratch)
            with open(out, "wb") as f:
                if ids:
                    os.fchown(f.fileno(), *ids)
                r = subprocess.run([ATLAS], stdout=f, stderr=subprocess.PIPE,
                                   preexec_fn=as_writer, timeout=120)
            what = "standard output to a file under a size limit, as %s" % name
            c.expect(r.returncode == 1, "%s: status %d, not 1" % (what, r.returncode))
            c.expect(r.stderr == b"quorvantix-atlas: write error: File too large\n",
                     "%s: stderr says %r" % (what, r.stderr[:200]))
            c.expect(os.path.getsize(out) == limit,
                     "%s: the file holds %d bytes, not the limit's %d"
                     % (what, os.path.getsize(out), limit))
            clear(scratch)
            if ids:
                os.chown(scratch, 0, 0)


def main():
    global ATLAS, GAME
    parser = argparse.ArgumentParser(description="The atlas against the game.")
    parser.add_argument("--atlas", required=True, help="the atlas's program")
    parser.add_argument("--game", required=True, help="the game's program")
    options, tests = parser.parse_known_args()
    ATLAS, GAME = options.atlas, options.game
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
