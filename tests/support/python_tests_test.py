#!/usr/bin/env python3
"""The runner of the Python checks, on small modules written here: the names CTest gives their
tests, and the status a run of them answers (0 passed, 1 failed, 77 skipped), as CTest reads
it. A runner that answered 0 for a failure, or 77 where one subtest of many was skipped,
would pass or hide every check."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, HERE)
import python_tests  # noqa: E402

PLAYS = '''
import os
import sys
import unittest

sys.path.insert(0, {support!r})
import python_tests


class Plays(unittest.TestCase):
    def test_passes(self):
        pass

    def test_fails(self):
        self.fail("a planted failure")

    def test_breaks(self):
        raise ValueError("a planted error")

    def test_skips(self):
        self.skipTest("no frobnicator installed")

    def test_one_subtest_skips(self):
        for n in range(3):
            with self.subTest(n=n):
                if n == 1:
                    self.skipTest("no tool for the second")

    def test_fails_after_a_skipped_subtest(self):
        with self.subTest(n=0):
            self.skipTest("no tool for the first")
        self.fail("a planted failure")

    def helper(self):
        raise AssertionError("not a test: never run")


class WholeClassSkipped(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise unittest.SkipTest("no game to run")

    def test_anything(self):
        pass


if __name__ == "__main__":
    sys.exit(python_tests.run(sys.argv[1:]))
'''

# A module whose every test is skipped at once, by setUpModule.
MODULE_SKIPPED = '''
import sys
import unittest

sys.path.insert(0, {support!r})
import python_tests


def setUpModule():
    raise unittest.SkipTest("no atlas to run")


class Any(unittest.TestCase):
    def test_one(self):
        pass

    def test_two(self):
        pass


if __name__ == "__main__":
    sys.exit(python_tests.run(sys.argv[1:]))
'''


class Fixtures(unittest.TestCase):
    """The two small modules, written into a scratch directory."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="qv-python-tests-")
        cls.plays = os.path.join(cls.scratch, "plays_test.py")
        cls.module_skipped = os.path.join(cls.scratch, "module_skipped_test.py")
        for path, text in ((cls.plays, PLAYS), (cls.module_skipped, MODULE_SKIPPED)):
            with open(path, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text).format(support=HERE))

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", cls.scratch], check=False)

    def run_module(self, module, *names):
        done = subprocess.run([sys.executable, "-B", module, *names], capture_output=True,
                              text=True, timeout=60, check=False)
        return done.returncode, done.stdout + done.stderr


class Names(Fixtures):
    def test_capwords_of_class_and_method(self):
        for test_id, name in [
                ("Terminal.test_tab_completes_words_and_names",
                 "Terminal.TabCompletesWordsAndNames"),
                ("Atlas.test_csv", "Atlas.Csv"),
                ("Terminal.test_a_stop_from_outside_and_fg_draw_the_line_again",
                 "Terminal.AStopFromOutsideAndFgDrawTheLineAgain"),
                ("ExactRuns.test_one_stop_worked_by_hand", "ExactRuns.OneStopWorkedByHand"),
                ("Deb.test_control", "Deb.Control"),
                ("Any.test_kib_to_a_tenth", "Any.KibToATenth"),
        ]:
            with self.subTest(test_id):
                self.assertEqual(python_tests.ctest_name(test_id), name)

    def test_every_test_of_a_module_and_nothing_else(self):
        # By class and then by method, as unittest orders them; not `helper`.
        self.assertEqual(python_tests.test_ids(self.plays), [
            "Plays.test_breaks", "Plays.test_fails", "Plays.test_fails_after_a_skipped_subtest",
            "Plays.test_one_subtest_skips", "Plays.test_passes", "Plays.test_skips",
            "WholeClassSkipped.test_anything"])

    def test_the_listing_cmake_reads(self):
        done = subprocess.run([sys.executable, "-B", os.path.join(HERE, "python_tests.py"),
                               self.module_skipped], capture_output=True, text=True,
                              timeout=60, check=True)
        self.assertEqual(done.stdout, "Any.One Any.test_one\nAny.Two Any.test_two\n")


class Status(Fixtures):
    def test_what_each_run_answers(self):
        for names, status in [
                (["Plays.test_passes"], 0),
                (["Plays.test_fails"], 1),
                (["Plays.test_breaks"], 1),
                (["Plays.test_skips"], 77),
                (["Plays.test_one_subtest_skips"], 0),
                (["Plays.test_fails_after_a_skipped_subtest"], 1),
                (["WholeClassSkipped.test_anything"], 77),
                (["Plays.test_passes", "Plays.test_skips"], 0),
                (["Plays.test_skips", "WholeClassSkipped.test_anything"], 77),
                (["Plays.test_nothing_by_this_name"], 1),
                (["-k", "nothing_matches_this"], 1),  # no test run is no pass
                # An option a generator expression left out reaches the test as "".
                (["", "Plays.test_passes"], 0),
                (["", "Plays.test_skips"], 77),
        ]:
            with self.subTest(names=names):
                self.assertEqual(self.run_module(self.plays, *names)[0], status)

    def test_a_module_skipped_whole(self):
        for names in (["Any.test_one"], []):
            with self.subTest(names=names):
                self.assertEqual(self.run_module(self.module_skipped, *names)[0], 77)

    def test_a_skip_is_named_by_its_reason(self):
        status, said = self.run_module(self.plays, "Plays.test_skips")
        self.assertEqual(status, 77)
        self.assertIn("skipped 'no frobnicator installed'", said)
        status, said = self.run_module(self.plays, "WholeClassSkipped.test_anything")
        self.assertIn("skipped 'no game to run'", said)

    def test_what_a_test_prints_follows_its_name(self):
        status, said = self.run_module(self.plays, "Plays.test_fails")
        self.assertEqual(status, 1)
        self.assertIn("test_fails (__main__.Plays.test_fails) ... \nFAIL", said)
        self.assertIn("AssertionError: a planted failure", said)


if __name__ == "__main__":
    # unittest's own status, not the runner's under test: a runner that answered 0 for a
    # failure would pass itself.
    unittest.main(verbosity=2)
