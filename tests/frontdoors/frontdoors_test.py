#!/usr/bin/env python3
"""Checks that make play and make serve-web configure once and build quietly, in a fresh clone,
and that the developers' builds print no directory lines.
Usage: frontdoors_test.py --source DIR [--makefile FILE] [--scratch DIR] [--keep] [TEST...]

The project at --source (a git work tree) is cloned into a scratch directory and its Makefile
replaced by --makefile (by default the one in --source, edits and all), so that the front doors
as they stand in the tree are what is checked. Then make is run there step by step, as a
player's shell would run it (no MAKEFLAGS, MAKELEVEL or CMAKE_ARGS from an outer make), with
`cmake` and `emcmake` on PATH wrapped so that each call is written down: a configure is a call
that is not `cmake --build` (or a rewritten CMakeFiles/Makefile.cmake, however it was called).
Each test is one clone, and each of its steps a subtest:

  FrontDoors.test_play  make play </dev/null: the first run configures, builds and plays; the
        second prints the game's welcome first and nothing on stderr; a changed source is
        compiled and named; CMAKE_ARGS reach a configure, once; a newer CMakePresets.json
        configures again; a compile error or a failed configure is shown and stops make play,
        which plays again once mended.
  FrontDoors.test_web  make web and make serve-web (emcc needed, else skipped): the first
        build configures, the second neither configures nor prints; a changed page file
        reaches build/web; serve-web serves the page without configuring; CMAKE_ARGS reach a
        configure, once.
  FrontDoors.test_the_developers_builds_print_no_directory_lines  make build, bench-build and
        sanitize in a scratch directory, with a cmake whose build is a make: no directory
        lines (no clone, nothing built).

Exits 0 when the tests pass, 1 when one fails, 77 (skipped) when git or make, or for the web
Emscripten or node, is missing, or --source is no git work tree."""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import python_tests  # noqa: E402

MAKE_TIMEOUT = 900  # seconds: a first build on a busy machine

# The game's greeting as lib/game/shell/new_game.cpp writes it: a blank line, then the welcome.
WELCOME = "\nWelcome to Quorvantix 1.4.\n"
# What a build's account must not hold: make's own directory lines and CMake's chatter.
CHATTER = ("Entering directory", "Leaving directory", "Built target",
           "Consolidate compiler generated dependencies")
# The starts of the Makefile's recipe lines, which make would echo unless told not to.
RECIPES = ("cmake ", "emcmake ", "env ", "./build/", "rm -rf ", "mkdir ", "cp ", "line=")
WEB_PAGE = ("index.html", "chart.js", "page.js", "transcript.js", "line.js", "game.js", "ship.js",
            "route.js", "chart_hooks.js", "plans.js", "plan_view.js", "plan_follow.js", "kept.js",
            "game_bar.js", "layout.js", "start.js", "planner.js", "style.css", "icon.svg")
SHIM = """#!/bin/sh
printf '%s\\n' "{name} $*" >>"$QV_FRONTDOORS_LOG"
exec {real} "$@"
"""


class StepFailed(Exception):
    pass


class Clone:
    """A fresh clone of the project with the Makefile under test, and a make to run in it."""

    def __init__(self, scratch, source, makefile, build_dir):
        self.root = os.path.join(scratch, "clone")
        self.saved = {}  # files an error was planted in, as they were
        self.build_dir = os.path.join(self.root, build_dir)
        done = subprocess.run(["git", "clone", "-q", source, self.root], capture_output=True,
                              text=True, check=False)
        if done.returncode != 0:
            raise StepFailed(f"git clone {source} failed: {done.stderr.strip()}")
        shutil.copyfile(makefile, os.path.join(self.root, "Makefile"))
        # Wrappers that write down each cmake and emcmake call before making it.
        shims = os.path.join(scratch, "bin")
        os.mkdir(shims)
        self.log = os.path.join(scratch, "calls.log")
        for name in ("cmake", "emcmake"):
            real = shutil.which(name)
            if real is not None:
                path = os.path.join(shims, name)
                with open(path, "w", encoding="utf-8") as shim:
                    shim.write(SHIM.format(name=name, real=real))
                os.chmod(path, 0o755)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("MAKEFLAGS", "MFLAGS", "GNUMAKEFLAGS", "MAKELEVEL",
                                   "MAKEOVERRIDES", "CMAKE_ARGS")}
        self.env["PATH"] = shims + os.pathsep + self.env.get("PATH", "")
        self.env["QV_FRONTDOORS_LOG"] = self.log

    def path(self, relative):
        return os.path.join(self.root, relative)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as log:
            return log.read().splitlines()

    def generated(self):
        """CMake's generator file, rewritten by every configure: its inode and time."""
        try:
            status = os.stat(os.path.join(self.build_dir, "CMakeFiles", "Makefile.cmake"))
        except FileNotFoundError:
            return None
        return (status.st_ino, status.st_mtime_ns)

    def make(self, args, serve=None):
        """Runs make ARGS with stdin from /dev/null; returns (status, stdout, stderr, configure
        calls). With serve=PORT, make is left running until the page is served on PORT, then
        stopped."""
        calls_before = len(self.calls())
        generated_before = self.generated()
        if serve is None:
            done = subprocess.run(["make", *args], cwd=self.root, env=self.env,
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=MAKE_TIMEOUT, check=False)
            status, out, err = done.returncode, done.stdout, done.stderr
        else:
            status, out, err = self.serve(args, serve)
        calls = self.calls()[calls_before:]
        configures = [call for call in calls
                      if call.startswith("emcmake ") or not call.startswith("cmake --build")]
        if not configures and self.generated() != generated_before:
            configures = ["(no cmake call written down, but CMakeFiles/Makefile.cmake was "
                          "rewritten)"]
        return status, out.decode(errors="replace"), err.decode(errors="replace"), configures

    def serve(self, args, port):
        server = subprocess.Popen(["make", *args], cwd=self.root, env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True)
        problem = None
        try:
            deadline = time.monotonic() + MAKE_TIMEOUT
            while True:
                try:
                    serves_the_page(self, port)
                    break
                except urllib.error.HTTPError as error:
                    problem = f"the page was not served: {error}"
                    break
                except OSError as error:
                    if server.poll() is not None:
                        problem = f"make {' '.join(args)} ended before serving: {error}"
                        break
                    if time.monotonic() > deadline:
                        problem = f"nothing answered on port {port}: {error}"
                        break
                    time.sleep(0.2)
                except StepFailed as failure:
                    problem = str(failure)
                    break
        finally:
            if server.poll() is None:
                os.killpg(server.pid, signal.SIGTERM)  # make and the server it started
            out, err = server.communicate(timeout=60)
        if problem is not None:
            raise StepFailed(f"{problem}\n{shown('stdout', out.decode(errors='replace'))}"
                             f"{shown('stderr', err.decode(errors='replace'))}")
        return 0, out, err


def shown(name, text):
    lines = "\n".join(f"  |{line}" for line in text.splitlines()[-40:])
    return f"--- {name} (last 40 lines) ---\n{lines}\n"


def before_welcome(out):
    at = out.find(WELCOME)
    return out if at < 0 else out[:at]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def touch(clone, relative):
    """Marks a file changed, as an editor saving it now would (a time in the future would
    only make make warn of clock skew)."""
    os.utime(clone.path(relative))


def append(clone, relative, text):
    with open(clone.path(relative), "a", encoding="utf-8") as file:
        file.write(text)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def check_step(clone, step):
    """Runs one step and returns its faults, empty when it passed."""
    if step.get("prepare"):
        step["prepare"](clone)
    args = step.get("args", [])
    status, out, err, configures = clone.make(args, step.get("serve"))
    faults = []
    expect_ok = step.get("ok", True)
    if expect_ok and status != 0:
        faults.append(f"make {' '.join(args)} failed (status {status})")
    if not expect_ok and status == 0:
        faults.append(f"make {' '.join(args)} succeeded where it should have failed")
    wanted = step.get("configures")
    if wanted is True and not configures:
        faults.append("it did not configure")
    if wanted is False and configures:
        faults.append("it configured: " + "; ".join(configures))
    if step.get("configured_with") and not any(step["configured_with"] in call
                                               for call in configures):
        faults.append(f"no configure was given {step['configured_with']}: "
                      + ("; ".join(configures) or "none ran"))
    account = before_welcome(out)
    for line in account.splitlines():
        if any(word in line for word in CHATTER) or line.startswith(RECIPES):
            faults.append(f"make's or CMake's chatter on stdout: {line!r}")
    if step.get("plays") and WELCOME not in out:
        faults.append("the game's welcome is not on stdout: the game did not start")
    if step.get("plays") is False and WELCOME in out:
        faults.append("the game started")
    if "starts" in step and not out.startswith(step["starts"]):
        faults.append(f"stdout does not start with {step['starts']!r} but with {out[:80]!r}")
    if "stdout" in step and out != step["stdout"]:
        faults.append(f"stdout is not {step['stdout']!r}")
    if step.get("compiles") and not any("Building" in line and step["compiles"] in line
                                        for line in account.splitlines()):
        faults.append(f"what was compiled does not name {step['compiles']}")
    if step.get("no_stderr") and err:
        faults.append("stderr is not empty")
    for text in step.get("stderr_has", ()):
        if text not in err:
            faults.append(f"stderr does not hold {text!r}")
    if step.get("after"):
        faults.extend(step["after"](clone))
    if faults:
        faults.append(shown("stdout", out) + shown("stderr", err))
    return faults


# Errors planted in the clone's files, and the files put back as they were.
PLANTED = "planted by the front-door check"


def plant(relative, text):
    def prepare(clone):
        clone.saved[relative] = read(clone.path(relative))
        append(clone, relative, text)
    return prepare


def mend(relative):
    def prepare(clone):
        with open(clone.path(relative), "wb") as file:
            file.write(clone.saved.pop(relative))
    return prepare


def game_built(clone):
    game = clone.path("build/game/quorvantix")
    return [] if os.access(game, os.X_OK) else [f"{game} was not built"]


PLAY_ARGS = ["CMAKE_ARGS=-DCMAKE_BUILD_TYPE=Release"]  # the preset's own: nothing to rebuild
PLAY_STEPS = [
    {"name": "the first make play configures, builds and plays", "args": ["play"],
     "configures": True, "compiles": "main.cpp", "plays": True, "after": game_built},
    {"name": "the second make play starts with the game's welcome", "args": ["play"],
     "configures": False, "starts": WELCOME, "no_stderr": True},
    {"name": "a changed source is compiled and named, then the game plays", "args": ["play"],
     "prepare": lambda clone: touch(clone, "lib/game/shell/new_game.cpp"),
     "configures": False, "compiles": "new_game.cpp", "plays": True, "no_stderr": True},
    {"name": "CMAKE_ARGS not given before reach a configure", "args": ["play", *PLAY_ARGS],
     "configures": True, "configured_with": "-DCMAKE_BUILD_TYPE=Release", "plays": True},
    {"name": "the same CMAKE_ARGS again go straight to the game", "args": ["play", *PLAY_ARGS],
     "configures": False, "starts": WELCOME, "no_stderr": True},
    {"name": "a newer CMakePresets.json configures again", "args": ["play", *PLAY_ARGS],
     "prepare": lambda clone: touch(clone, "CMakePresets.json"), "configures": True,
     "plays": True},
    {"name": "a compile error is shown whole and stops make play", "args": ["play", *PLAY_ARGS],
     "prepare": plant("apps/terminal/main.cpp", f"\n#error {PLANTED}\n"), "ok": False,
     "plays": False, "configures": False, "stderr_has": ("main.cpp:", f"#error {PLANTED}")},
    {"name": "mended, the game is built and plays again", "args": ["play", *PLAY_ARGS],
     "prepare": mend("apps/terminal/main.cpp"), "configures": False, "compiles": "main.cpp",
     "plays": True, "no_stderr": True},
    # Without CMAKE_ARGS the line differs from the last: a configure, which fails.
    {"name": "a configure that fails is shown and stops make play", "args": ["play"],
     "prepare": plant("CMakeLists.txt", f'\nmessage(FATAL_ERROR "{PLANTED}")\n'), "ok": False,
     "plays": False, "configures": True, "stderr_has": (PLANTED,)},
    {"name": "mended, make play configures again and plays", "args": ["play"],
     "prepare": mend("CMakeLists.txt"), "configures": True, "plays": True},
]


def page_copied(clone):
    faults = []
    for name in WEB_PAGE:
        copy = clone.path(f"build/web/{name}")
        if not os.path.exists(copy) or read(copy) != read(clone.path(f"apps/web/{name}")):
            faults.append(f"build/web/{name} is not apps/web/{name}")
    for name in ("quorvantix.js", "quorvantix.wasm", "quorvantix-planner.js",
                 "quorvantix-planner.wasm"):
        if not os.path.exists(clone.path(f"build/web/{name}")):
            faults.append(f"build/web/{name} is missing")
    return faults


def serves_the_page(clone, port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/index.html", timeout=10) as reply:
        page = reply.read()
    if page != read(clone.path("apps/web/index.html")):
        raise StepFailed("the page served is not apps/web/index.html")


def web_steps():
    port = free_port()
    return [
        {"name": "the first make web configures and builds", "args": ["web"],
         "configures": True, "compiles": "engine.cpp", "after": page_copied},
        {"name": "the second make web neither configures nor prints", "args": ["web"],
         "configures": False, "stdout": "", "no_stderr": True, "after": page_copied},
        {"name": "a changed page file reaches build/web without a configure", "args": ["web"],
         "prepare": lambda clone: append(clone, "apps/web/style.css", "\n/* changed */\n"),
         "configures": False, "no_stderr": True, "after": page_copied},
        # http.server writes its requests to stderr, so only stdout is held to be quiet.
        {"name": "make serve-web serves the page without configuring",
         "args": ["serve-web", f"WEB_PORT={port}"], "serve": port, "configures": False,
         "starts": f"The game is at http://127.0.0.1:{port}/\n"},
        {"name": "CMAKE_ARGS not given before reach the engine's configure",
         "args": ["web", "CMAKE_ARGS=-DCMAKE_BUILD_TYPE=Release"], "configures": True,
         "configured_with": "-DCMAKE_BUILD_TYPE=Release", "after": page_copied},
        {"name": "the same CMAKE_ARGS again do not configure",
         "args": ["web", "CMAKE_ARGS=-DCMAKE_BUILD_TYPE=Release"], "configures": False,
         "stdout": "", "no_stderr": True},
    ]


# From the command line: the project, the Makefile checked, where the clones are made and
# whether they are kept.
SOURCE = ""
MAKEFILE = ""
SCRATCH = None
KEEP = False
CLONES = []  # the scratch directories of the clones made, removed when stopped from outside


class FrontDoors(unittest.TestCase):
    """make play and make web in a fresh clone each, step by step."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("git") is None or shutil.which("make") is None:
            raise unittest.SkipTest("git or make not found: the front doors are not checked")
        inside = subprocess.run(["git", "-C", SOURCE, "rev-parse", "--is-inside-work-tree"],
                                capture_output=True, check=False)
        if inside.returncode != 0:
            raise unittest.SkipTest(f"{SOURCE} is not a git work tree: there is nothing to "
                                    "clone")

    def steps(self, check, steps):
        """Clones the project and runs make's steps in the clone, each a subtest."""
        if SCRATCH:
            os.makedirs(SCRATCH, exist_ok=True)
        scratch = tempfile.mkdtemp(prefix=f"qv-frontdoors-{check}-", dir=SCRATCH)
        CLONES.append(scratch)
        if KEEP:
            self.addCleanup(print, f"the clone is kept in {scratch}")
        else:
            self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        build_dir = "build/game" if check == "play" else "build/web-engine"
        try:
            clone = Clone(scratch, SOURCE, MAKEFILE, build_dir)
        except StepFailed as failure:
            self.fail(f"could not set up: {failure}")
        for step in steps:
            with self.subTest(step["name"]):
                began = time.monotonic()
                try:
                    faults = check_step(clone, step)
                except StepFailed as failure:
                    faults = [str(failure)]
                print(f"  {step['name']} ({time.monotonic() - began:.1f} s)", flush=True)
                if faults:
                    self.fail("\n".join(faults))

    def test_play(self):
        self.steps("play", PLAY_STEPS)

    def test_web(self):
        if any(shutil.which(tool) is None for tool in ("emcc", "emcmake", "node")):
            self.skipTest("no Emscripten or node: make web and make serve-web are not checked")
        self.steps("web", web_steps())

    def test_the_developers_builds_print_no_directory_lines(self):
        """make build (which make test runs), make bench-build and make sanitize run CMake's
        build as the shell would: a cmake whose build is a make of its own, which prints
        its directory lines when it finds itself under another make, shows none."""
        with tempfile.TemporaryDirectory(prefix="qv-frontdoors-") as scratch:
            shims = os.path.join(scratch, "bin")
            os.mkdir(shims)
            with open(os.path.join(scratch, "inner.mk"), "w", encoding="utf-8") as inner:
                inner.write("all:\n\t@echo built\n")
            for name, script in (
                    ("cmake", f'[ "$1" = --build ] && exec make -f {scratch}/inner.mk\nexit 0\n'),
                    ("ctest", "exit 0\n")):
                with open(os.path.join(shims, name), "w", encoding="utf-8") as shim:
                    shim.write("#!/bin/sh\n" + script)
                os.chmod(os.path.join(shims, name), 0o755)
            env = {key: value for key, value in os.environ.items()
                   if key not in ("MAKEFLAGS", "MFLAGS", "GNUMAKEFLAGS", "MAKELEVEL",
                                  "MAKEOVERRIDES", "CMAKE_ARGS")}
            env["PATH"] = shims + os.pathsep + env.get("PATH", "")
            for target in ("build", "bench-build", "sanitize"):
                with self.subTest(target):
                    done = subprocess.run(["make", "-f", MAKEFILE, "-j", "2", target],
                                          cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                                          capture_output=True, text=True, timeout=60)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertIn("built", done.stdout)
                    self.assertNotIn("directory", done.stdout + done.stderr)


def main():
    global SOURCE, MAKEFILE, SCRATCH, KEEP
    parser = argparse.ArgumentParser(description="make play and make serve-web, checked in a "
                                     "fresh clone")
    parser.add_argument("--source", required=True, help="the project's root, a git work tree")
    parser.add_argument("--makefile", help="the Makefile to check (default: the source's)")
    parser.add_argument("--scratch", help="where the clone is made (default: a temporary "
                        "directory)")
    parser.add_argument("--keep", action="store_true", help="keep the clone afterwards")
    options, tests = parser.parse_known_args()
    SOURCE = os.path.abspath(options.source)
    MAKEFILE = os.path.abspath(options.makefile or os.path.join(SOURCE, "Makefile"))
    SCRATCH, KEEP = options.scratch, options.keep
    if not os.path.isfile(MAKEFILE):
        print(f"no Makefile at {MAKEFILE}", file=sys.stderr)
        return 2

    def clean_up(signum, frame):
        for scratch in CLONES:
            shutil.rmtree(scratch, ignore_errors=True)
        # At once: unittest would take an exit raised here for a test's error, and go on.
        sys.stdout.flush()
        os._exit(128 + signum)
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, clean_up)
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
