#!/usr/bin/env python3
"""What CTest needs of a test module written with unittest: the name of each test, found by
discovery, and a run of the tests named that answers with a status CTest reads.

Usage: python_tests.py MODULE.py
  lists the module's tests, one "NAME ID" a line: NAME is the test's name in CTest, its class
  and its method in CapWords (Terminal.test_tab_completes_words_and_names is
  Terminal.TabCompletesWordsAndNames), and ID the name unittest runs it by.

A test module imports this one and ends with
    sys.exit(python_tests.run(test_names))
after reading its own options (the programs it runs): run() plays the tests named (all of
them when none is) and answers 0 when they passed, 1 when one failed, and 77 when every test
it was given was skipped (SKIP_RETURN_CODE in CTest), each skip named by its reason.
"""
import importlib.machinery
import os
import sys
import types
import unittest

SKIPPED = 77


def ctest_name(test_id):
    """Class.test_some_words as CTest names it: Class.SomeWords."""
    *classes, method = test_id.split(".")
    words = method[len("test_"):] if method.startswith("test_") else method
    return ".".join(classes + ["".join(w[:1].upper() + w[1:] for w in words.split("_"))])


def test_ids(path):
    """The ids of the tests in the module at `path`, relative to the module, in the order
    unittest runs them."""
    sys.dont_write_bytecode = True  # no __pycache__ among the sources
    name = os.path.splitext(os.path.basename(path))[0]
    sys.path.insert(0, os.path.dirname(path))  # as when it runs: its folder first
    loader = importlib.machinery.SourceFileLoader(name, path)
    module = types.ModuleType(name)
    module.__file__ = path
    sys.modules[name] = module
    loader.exec_module(module)

    def flattened(suite):
        for item in suite:
            if isinstance(item, unittest.TestSuite):
                yield from flattened(item)
            else:
                yield item
    found = unittest.defaultTestLoader.loadTestsFromModule(module)
    return [test.id().removeprefix(name + ".") for test in flattened(found)]


def status_of(result):
    """CTest's reading of a run: 0 passed, 1 failed, 77 skipped as a whole."""
    if not result.wasSuccessful():
        return 1
    # A skip in setUpClass or setUpModule is recorded on a stand-in, and the tests it covers
    # are not run; a skip of one subTest leaves its test a pass.
    whole = [test for test, _ in result.skipped if not isinstance(test, unittest.case._SubTest)]
    if whole and len(whole) >= result.testsRun:
        return SKIPPED
    if result.testsRun == 0:
        print("no test ran")
        return 1
    return 0


class _Result(unittest.TextTestResult):
    """unittest's verbose account, with what a test prints on the lines after its name."""

    def startTest(self, test):
        super().startTest(test)
        self.stream.writeln()
        self.stream.flush()


def run(names, module="__main__"):
    """Runs the tests `names` (ids, or unittest's own options such as -k) of `module`."""
    # (CMake passes an option that a generator expression left out as an empty argument.)
    names = [name for name in names if name]
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=_Result)
    program = unittest.main(module=module, argv=[sys.argv[0], *names], testRunner=runner,
                            exit=False)
    return status_of(program.result)


def main(args):
    if len(args) != 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    for test_id in test_ids(os.path.abspath(args[0])):
        print(ctest_name(test_id), test_id)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
