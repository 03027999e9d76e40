#!/usr/bin/env python3
"""Checks how tools/docs_performance.py reads the benchmark programs and lays out their figures."""

import json
import os
import pathlib
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, str(ROOT / "tools"))
import docs_performance as perf  # noqa: E402

STAMP = "measured on 2026-12-24 on 15 cores of an AMD EPYC"


def bench_json(*entries, load=None):
    context = {"date": "2026-12-24T06:26:27+00:00", "num_cpus": 15}
    if load is not None:
        context["load_avg"] = [load, 1.0, 1.0]
    return json.dumps({"context": context, "benchmarks": list(entries)})


def entry(name, real_time, unit="ns", **more):
    return dict({"name": name, "run_type": "iteration", "iterations": 10, "real_time": real_time,
                 "cpu_time": real_time, "time_unit": unit}, **more)


# What quorvantix_game_bench prints with --startup, after its printf formats.
GAME_BENCH_OUT = """\
cores:                 15
commands:              1000000
output bytes:          187641503
game (best of 7):      0.400 s, exit status 0
commands per second:   2500000
output MB per second:  469.1
cat, same bytes:       0.100 s (187641503 bytes)
peak RSS, 1000000 commands: 1464 KiB
peak RSS, 1000 commands: 1512 KiB
start-up, game:        0.602 ms (median of 30)
start-up, plain C:     0.605 ms (median of 30)
start-up / plain C:    0.995
game / cat:            4.00
"""


class Durations(unittest.TestCase):
    def test_three_figures_in_the_unit_that_keeps_them_under_a_thousand(self):
        cases = [
            (27.93e-9, "27.9 ns"),
            (3.2e-9, "3.20 ns"),
            (999.4e-9, "999 ns"),
            (999.6e-9, "1.00 µs"),  # 999.6 to three figures is 1,000: the next unit up
            (6.2856e-6, "6.29 µs"),
            (99.96e-6, "100 µs"),  # rounds up to three figures, not "100.0"
            (0.0104, "10.4 ms"),
            (0.9999, "1.00 s"),
            (5.9557, "5.96 s"),
            (1234.5, "1,230 s"),  # seconds are the last unit: three figures, with a comma
            (0, "0 ns"),
        ]
        for seconds, text in cases:
            with self.subTest(seconds=seconds):
                self.assertEqual(perf.duration(seconds), text)


class BenchmarkNames(unittest.TestCase):
    def test_what_google_benchmark_adds_is_taken_off(self):
        cases = [
            ("BM_PlanRun/1/iterations:56", "BM_PlanRun/1"),
            ("BM_PlanExactRun/8/0/0", "BM_PlanExactRun/8/0/0"),
            ("BM_LocalChart/min_time:0.100/repeats:3", "BM_LocalChart"),
            ("BM_StarChart/real_time", "BM_StarChart"),
            ("BM_GenerateMarket", "BM_GenerateMarket"),
        ]
        for name, base in cases:
            with self.subTest(name=name):
                self.assertEqual(perf.base_name(name), base)


class BenchmarkJson(unittest.TestCase):
    def test_times_items_and_counters(self):
        runs, load = perf.parse_benchmarks(bench_json(
            entry("BM_GenerateMarket", 17.0),
            entry("BM_DescribeWholeGalaxy", 56.32, "us", items_per_second=4.0e6),
            entry("BM_PlanRun/4/iterations:56", 397.3, "ms", slowest=0.58),
            entry("BM_PlanRun/8/iterations:56", 1.25, "s"),
            load=11.5))
        self.assertEqual(list(runs), ["BM_GenerateMarket", "BM_DescribeWholeGalaxy",
                                      "BM_PlanRun/4", "BM_PlanRun/8"])
        cases = [  # name, seconds an iteration, seconds an item, slowest
            ("BM_GenerateMarket", 17.0e-9, None, None),
            ("BM_DescribeWholeGalaxy", 56.32e-6, 0.25e-6, None),  # 1 / 4 million a second
            ("BM_PlanRun/4", 0.3973, None, 0.58),
            ("BM_PlanRun/8", 1.25, None, None),
        ]
        for name, seconds, item, slowest in cases:
            with self.subTest(name=name):
                self.assertAlmostEqual(runs[name]["seconds"], seconds, delta=seconds * 1e-9)
                if item is None:
                    self.assertIsNone(runs[name]["item"])
                else:
                    self.assertAlmostEqual(runs[name]["item"], item, delta=item * 1e-9)
                self.assertEqual(runs[name].get("slowest"), slowest)
        self.assertEqual(load, 11.5)

    def test_repetitions_give_their_median_and_aggregates_are_left_out(self):
        runs, load = perf.parse_benchmarks(bench_json(
            # 50, 70 and 60: the median 60, neither the first nor the last; the mean's
            # aggregate, counted as a fourth run, would make it 70.
            entry("BM_FindSystem/repeats:3", 50.0),
            entry("BM_FindSystem/repeats:3", 70.0),
            entry("BM_FindSystem/repeats:3", 60.0),
            entry("BM_FindSystem/repeats:3_mean", 1000.0, run_type="aggregate"),
        ))
        self.assertEqual(list(runs), ["BM_FindSystem"])
        self.assertAlmostEqual(runs["BM_FindSystem"]["seconds"], 60.0e-9, delta=1e-15)
        self.assertIsNone(load)

    def test_what_is_not_a_run_is_refused_with_its_reason(self):
        cases = [
            ("not JSON", "Failed to match any benchmarks", "not the JSON of a benchmark run"),
            ("no list", json.dumps({"context": {}}), "not the JSON of a benchmark run"),
            ("none run", bench_json(), "no benchmark was run"),
            ("an error", bench_json(entry("BM_StarChart", 0, error_occurred=True,
                                          error_message="out of memory")),
             "BM_StarChart: out of memory"),
            ("an unknown unit", bench_json(entry("BM_LocalChart", 1.0, "fortnights")),
             "BM_LocalChart: no real_time in a known time_unit"),
            ("no time", bench_json({"name": "BM_LocalChart", "time_unit": "ns"}),
             "BM_LocalChart: no real_time"),
        ]
        for what, text, message in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError) as caught:
                    perf.parse_benchmarks(text)
                self.assertIn(message, str(caught.exception))


class WholeGameOutput(unittest.TestCase):
    def test_every_figure_is_read(self):
        f = perf.parse_game_bench(GAME_BENCH_OUT)
        cases = [
            ("commands", ("1000000",)),
            ("bytes", ("187641503",)),
            ("game", ("7", "0.400")),
            ("cat", ("0.100", "187641503")),
            ("rss_long", ("1000000", "1464")),
            ("rss_short", ("1512",)),
            ("start_game", ("0.602", "30")),
            ("start_c", ("0.605",)),
            ("start_ratio", ("0.995",)),
            ("cat_ratio", ("4.00",)),
        ]
        for key, groups in cases:
            with self.subTest(key):
                self.assertEqual(f[key], groups)

    def test_the_long_run_is_found_wherever_its_line_is(self):
        long_line = "peak RSS, 1000000 commands: 1464 KiB\n"
        text = GAME_BENCH_OUT.replace(long_line, "").replace("start-up, game", long_line
                                                             + "start-up, game")
        self.assertEqual(perf.parse_game_bench(text)["rss_long"], ("1000000", "1464"))
        self.assertEqual(perf.parse_game_bench(text)["rss_short"], ("1512",))

    def test_the_long_run_is_the_short_one_when_it_is_all_there_is(self):
        text = (GAME_BENCH_OUT.replace("peak RSS, 1000000 commands: 1464", "peak RSS, 1000"
                                       " commands: 1500").replace("1000000\n", "1000\n"))
        self.assertEqual(perf.parse_game_bench(text)["rss_long"], ("1000", "1500"))

    def test_a_missing_or_failed_figure_is_refused(self):
        cases = [
            ("no start-up", GAME_BENCH_OUT.replace("start-up / plain C:    0.995\n", ""),
             "start-up / plain C"),
            ("the game failed", GAME_BENCH_OUT.replace("exit status 0", "exit status 1"),
             "game (best of N): S s, exit status 0"),
            ("no memory", GAME_BENCH_OUT.replace("peak RSS, 1000 commands: 1512 KiB\n", ""),
             "peak RSS, 1000 commands"),
            ("cat passed other bytes", GAME_BENCH_OUT.replace("(187641503 bytes)",
                                                              "(187641502 bytes)"),
             "cat passed 187641502 bytes, the game wrote 187641503"),
        ]
        for what, text, message in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError) as caught:
                    perf.parse_game_bench(text)
                self.assertIn(message, str(caught.exception))


class TheBuild(unittest.TestCase):
    def test_cmake_cache_entries(self):
        cache = perf.parse_cmake_cache(
            "# This is the CMakeCache file.\n"
            "//Flags used by the CXX compiler during RELEASE builds.\n"
            "CMAKE_CXX_FLAGS_RELEASE:STRING=-O3 -DNDEBUG\n"
            "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++\n"
            "CMAKE_CXX_FLAGS:STRING=\n"
            "QV_ODD:STRING=a=b:c\n"
            "CMAKE_CXX_COMPILER-ADVANCED:INTERNAL=1\n")
        self.assertEqual(cache, {"CMAKE_CXX_FLAGS_RELEASE": "-O3 -DNDEBUG",
                                 "CMAKE_CXX_COMPILER": "/usr/bin/c++", "CMAKE_CXX_FLAGS": "",
                                 "QV_ODD": "a=b:c", "CMAKE_CXX_COMPILER-ADVANCED": "1"})

    def test_compiler_names(self):
        fsf = "\nCopyright (C) 2022 Free Software Foundation, Inc.\n"
        cases = [
            ("c++ (Debian 12.2.0-14+deb12u1) 12.2.0" + fsf, "GCC 12.2.0"),
            ("g++ (GCC) 13.2.1 20230801" + fsf, "GCC 13.2.1"),
            ("g++-12 (Debian 12.2.0-14) 12.2.0\n", "GCC 12.2.0"),
            ("Debian clang version 14.0.6\nTarget: x86_64-pc-linux-gnu\n", "Clang 14.0.6"),
            ("Ubuntu clang version 18.1.3 (1ubuntu1)\n", "Clang 18.1.3"),
            ("icpx (R) 2024.0.0\n", "icpx (R) 2024.0.0"),
            ("", "an unknown compiler"),
        ]
        for text, name in cases:
            with self.subTest(name=name):
                self.assertEqual(perf.compiler_name(text), name)

    def test_cpu_details(self):
        cases = [
            ("model name\t: AMD EPYC\ncpu MHz\t\t: 2245.788\n"
             "flags\t\t: fpu sse2 hypervisor lahf_lm\n",
             (2246, True)),
            ("cpu MHz\t\t: 3600.000\nflags\t\t: fpu sse2 lahf_lm\n", (3600, False)),
            ("processor\t: 0\n", (None, False)),  # an ARM machine has neither line
        ]
        for text, details in cases:
            with self.subTest(details=details):
                self.assertEqual(perf.cpu_details(text), details)

    def test_wrap_keeps_the_stamp_and_the_clock_on_one_line(self):
        cases = [
            # The stamp would otherwise break after "measured on 2026-12-24" at 96 columns.
            ("x" * 70 + " " + STAMP + " (load average 1.0 as it began):", [STAMP],
             "x" * 70 + "\n" + STAMP + " (load average 1.0 as it began):\n"),
            # 94 columns and "2,246" fit; " MHz" would not, so both go to the next line.
            ("x" * 88 + " 2,246 MHz by /proc/cpuinfo", ["2,246 MHz", ""],
             "x" * 88 + "\n2,246 MHz by /proc/cpuinfo\n"),
            ("a  b\nc", [], "a b c\n"),
        ]
        for text, whole, wrapped in cases:
            with self.subTest(wrapped):
                self.assertEqual(perf.wrap(text, *whole), wrapped)


class Tables(unittest.TestCase):
    def test_parts_with_their_items_and_one_not_described(self):
        runs = {"BM_DescribeWholeGalaxy": {"seconds": 56.3e-6, "item": 0.22e-6},
                "BM_GenerateMarket": {"seconds": 17.0e-9, "item": None},
                "BM_Newcomer": {"seconds": 2.5e-3, "item": None}}
        text = perf.parts_table(runs, 3.25, STAMP)
        self.assertIn(STAMP + " (load average 3.2 as it began):", text.replace("\n", " "))
        self.assertIn("| `BM_DescribeWholeGalaxy` | full report with description, each of the 256"
                      " systems of a galaxy | 56.3 µs, 220 ns a system |\n", text)
        self.assertIn("| `BM_GenerateMarket` | a market | 17.0 ns |\n", text)
        self.assertIn("| `BM_Newcomer` |  | 2.50 ms |\n", text)
        self.assertTrue(text.endswith("|\n"))

    def test_the_planner_with_its_slowest_plans(self):
        runs = {name: {"seconds": 0.5, "item": None} for name in perf.PLANNER}
        runs["BM_PlanRun/4"] = {"seconds": 0.397, "item": None, "slowest": 0.581}
        text = perf.planner_table(runs, None, STAMP)
        self.assertIn("| benchmark | what | mean | slowest |\n|---|---|---|---|\n", text)
        self.assertIn("| `BM_PlanRun/4` | four stops | 397 ms | 581 ms |\n", text)
        self.assertIn("| `BM_PlanExactRun/8/0/0` | `--exact`, eight stops by jumps, no detours (the "
                      "default) | 500 ms |  |\n", text)
        self.assertEqual(text.count("\n| `BM_Plan"), len(perf.PLANNER))

    def test_a_planner_benchmark_that_did_not_run_is_named(self):
        runs = {name: {"seconds": 0.5, "item": None} for name in perf.PLANNER}
        del runs["BM_PlanForecast/4"]
        with self.assertRaises(ValueError) as caught:
            perf.planner_table(runs, None, STAMP)
        self.assertIn("BM_PlanForecast/4", str(caught.exception))

    def test_the_whole_game(self):
        text = perf.whole_game_table(perf.parse_game_bench(GAME_BENCH_OUT), STAMP, 2.0)
        rows = [
            # 1,000,000 commands in 0.400 s: 2.50 million a second.
            "| game, 1,000,000 commands, output through a pipe (best of 7) | 0.400 s (2.50"
            " million commands a second) |",
            "| `cat` passing the same 187,641,503 bytes (best of 7) | 0.100 s |",
            "| game / `cat` | 4.00 |",
            "| peak resident memory, 1,000 commands | 1,512 KiB |",
            "| peak resident memory, 1,000,000 commands | 1,464 KiB |",
            "| start-up, a game quit at once (median of 30) | 0.602 ms |",
            "| start-up of the plain C reference (median of 30) | 0.605 ms |",
            "| start-up / plain C | 0.995 |",
        ]
        self.assertEqual(text.splitlines()[-len(rows):], rows)
        self.assertIn(STAMP, text)


class Context:
    """tools/docs's context, over a build directory of stand-in programs."""

    def __init__(self, root):
        self.root = pathlib.Path(root)

    def build(self, name):
        return self.root / "build" / name

    def run(self, argv, **kw):
        return subprocess.run([str(a) for a in argv], check=True, text=True, capture_output=True,
                              **kw).stdout

    def stamp(self):
        return STAMP


class Generators(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.ctx = Context(self.dir.name)
        self.ctx.build("bench").mkdir(parents=True)

    def tearDown(self):
        self.dir.cleanup()

    def program(self, name, script):
        path = self.ctx.build("bench") / name
        path.write_text("#!/bin/sh\n" + script)
        path.chmod(path.stat().st_mode | stat.S_IXUSR)

    def test_nothing_built_is_none(self):
        for name, _, generate, _ in perf.regions():
            with self.subTest(name):
                self.assertIsNone(generate(self.ctx))

    def test_a_failing_program_says_what_it_printed(self):
        self.program("quorvantix_bench", "echo 'error: unrecognized flag' >&2; exit 3\n")
        for generate in (perf.parts, perf.planner):
            with self.subTest(generate.__name__):
                with self.assertRaises(ValueError) as caught:
                    generate(self.ctx)
                message = str(caught.exception)
                self.assertIn("status 3", message)
                self.assertIn("error: unrecognized flag", message)

    def test_the_scripts_and_the_outputs_sizes(self):
        # A script of "y" lines, 2 bytes each, through a game that writes each line twice.
        cases = [
            ("yes | head -n 1000000\n", "sed p\n",
             "The script is 1,000,000 commands, 2,000,000 bytes; the game writes 4,000,000 bytes"),
            ("yes | head -n 999999\n", "cat\n", "wrote 999999 lines for 1000000 commands"),
            ("exit 2\n", "cat\n", "--print-script failed with status 2"),
            ("yes | head -n 1000000\n", "head -c 10 >/dev/null; exit 5\n",
             "exited with status 5 on the benchmark's script"),
        ]
        for bench, game, expected in cases:
            with self.subTest(expected):
                self.program("quorvantix_game_bench", bench)
                self.program("quorvantix", game)
                try:
                    text = perf.game_output(self.ctx).replace("\n", " ")
                except ValueError as e:
                    text = str(e)
                self.assertIn(expected, text)

    def test_the_filter_reaches_the_program_and_every_start_stays_off(self):
        # The stand-in prints one benchmark named after its filter, and fails if the quarter of
        # an hour of every start would be asked for.
        self.program("quorvantix_bench",
                     '[ -n "$QV_BENCH_EVERY_START" ] && exit 4\n'
                     'for a; do case $a in --benchmark_filter=*) f=${a#*=};; esac; done\n'
                     'echo \'{"benchmarks": [{"name": "BM_Filter\'"$f"\'", "real_time": 2,'
                     ' "time_unit": "ms"}]}\'\n')
        os.environ["QV_BENCH_EVERY_START"] = "1"
        try:
            text = perf.parts(self.ctx)
        finally:
            del os.environ["QV_BENCH_EVERY_START"]
        self.assertIn("| `BM_Filter-Plan` |  | 2.00 ms |\n", text)


if __name__ == "__main__":
    unittest.main()
