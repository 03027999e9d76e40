#!/usr/bin/env python3
"""A game kept as its lines: quorvantix --record FILE and --resume FILE, and the atlas's --after
on the same file, as processes.

Usage: save_test.py --game FILE [--atlas FILE] [TEST...]

A recorded file holds each line the game carried out, as the game reads lines back; a game
resumed from it goes on exactly as the unbroken game does; a game killed keeps every line it
answered; the atlas plans from the same file as from the game; and the files that cannot be a
saved game are refused. Exits 0 when the tests pass, 1 when one fails, 77 when the game is
missing (the atlas's tests skip alone when the atlas is).
"""
import argparse
import json
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import python_tests  # noqa: E402

GAME = ""
ATLAS = ""
TIMEOUT = 60
WAIT = 10.0  # seconds for the game to answer a line, generous for a busy machine
PROMPT = re.compile(rb"\n\nCash :(-?\d+\.\d)>")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")

# Lines of each kind the game reads, and the file that keeps them, worked by hand from the
# line rule: an empty line is a line (a bad command); a line over 19 bytes is refused and kept
# as a stand-in refused the same way; a NUL ends what the game reads; one carriage return
# before the feed is dropped, and a text that still ends in one keeps it by a second (so the
# jump to "lees\r", which finds no system, is not kept as the jump to Leesti).
MIXED = (b"b fo 5\n" + b"\n" + b"x" * 25 + b"\n" + b"hold 10\0junk\n" + b"b te 2\r\n" +
         b"j lees\r\r\n" + b"rand\n" + b"j zaonce\n" + b"s fo 5\n")
MIXED_KEPT = (b"b fo 5\n\n(a line too long...)\nhold 10\nb te 2\nj lees\r\r\nrand\n"
              b"j zaonce\ns fo 5\n")
# Played on after MIXED: the market, the cargo and the cash all show.
ON = b"b fo 3\nmkt\nj lave\nmkt\n"


def game(*args, stdin=b""):
    return subprocess.run([GAME, *args], input=stdin, capture_output=True, timeout=TIMEOUT)


def new_game_start():
    """A new game's output up to its first prompt: the welcome and the list of commands."""
    out = game().stdout
    return out[:PROMPT.search(out).start()]


def resumed_expected(before, after):
    """What a game resumed from the lines `before` shows when `after` is played in it: the
    welcome, then all that an unbroken game shows from the prompt that `before` leaves."""
    whole = game(stdin=before + after).stdout
    upto = game(stdin=before).stdout
    cut = upto.rfind(b"\n\nCash :")
    assert whole.startswith(upto[:cut])
    return new_game_start() + whole[cut:]


def last_cash(out):
    """The cash of the last prompt, in tenths."""
    return round(float(PROMPT.findall(out)[-1]) * 10)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qv-save-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name, holding=None):
        path = os.path.join(self.dir, name)
        if holding is not None:
            with open(path, "wb") as f:
                f.write(holding)
        return path

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return f.read()


class Record(Scratch):
    """--record: each line carried out, added as it is carried out."""

    def test_each_line_of_every_kind_is_kept_as_the_game_read_it(self):
        for name, script, kept in (
                ("mixed", MIXED, MIXED_KEPT),
                # The last line without a line feed is carried out, and kept with one.
                ("no last feed", b"b fo 1\nc 1", b"b fo 1\nc 1\n"),
                # The line that quits is not kept, nor what follows it.
                ("quit", b"b fo 1\nquit\nj lave\n", b"b fo 1\n"),
                ("q", b"\nq\n", b"\n"),
                ("nothing", b"", b"")):
            with self.subTest(name):
                path = self.path(name + ".txt")
                r = game("--record", path, stdin=script)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(self.read(path), kept)
                # Recording changes nothing the game shows.
                self.assertEqual(r.stdout, game(stdin=script).stdout)

    def test_a_whole_scripted_game_shows_the_same_and_is_kept_whole(self):
        with open(os.path.join(DATA, "own_generator_game.in"), "rb") as f:
            script = f.read()
        path = self.path("game.txt")
        r = game("--record", path, stdin=script)
        self.assertEqual(r.returncode, 0)
        with open(os.path.join(DATA, "own_generator_game.out"), "rb") as f:
            self.assertEqual(r.stdout, f.read())
        # Its plain lines up to the quit, which, resumed, leave the game where it quit.
        before_quit = script[:script.index(b"\nquit\n") + 1]
        self.assertEqual(self.read(path), before_quit)
        self.assertEqual(game("--resume", path, stdin=b"mkt\n").stdout,
                         resumed_expected(before_quit, b"mkt\n"))

    def test_a_killed_game_keeps_every_line_it_answered(self):
        path = self.path("killed.txt")
        sent = [b"b fo 5\n", b"x" * 30 + b"\n", b"j zaonce\n", b"s fo 5\n", b"\n"]
        p = subprocess.Popen([GAME, "--record", path], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            shown = b""
            for count, line in enumerate([b""] + sent, start=1):
                if line:
                    p.stdin.write(line)
                    p.stdin.flush()
                shown = self.read_until_prompts(p.stdout.fileno(), shown, count)
            # The game waits for its next line, as a game killed at the prompt does.
            p.kill()
            self.assertEqual(p.wait(timeout=TIMEOUT), -signal.SIGKILL)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            p.stdin.close()
            p.stdout.close()
        self.assertEqual(self.read(path),
                         b"b fo 5\n(a line too long...)\nj zaonce\ns fo 5\n\n")
        self.assertEqual(game("--resume", path, stdin=ON).stdout,
                         resumed_expected(b"".join(sent), ON))

    @staticmethod
    def read_until_prompts(fd, shown, count):
        deadline = time.monotonic() + WAIT
        while len(PROMPT.findall(shown)) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise AssertionError("no prompt %d in %r" % (count, shown[-200:]))
            chunk = os.read(fd, 65536)
            if not chunk:
                raise AssertionError("the game ended before prompt %d" % count)
            shown += chunk
        return shown

    def test_typed_at_a_terminal_the_lines_are_kept_and_resumed(self):
        path = self.path("typed.txt")
        self.at_a_terminal(["--record", path], [(b"b fo 1\r", b"Cash :96.4>"), (b"quit\r", None)])
        self.assertEqual(self.read(path), b"b fo 1\n")
        # Resumed there, the game goes on at the cash the lines left, and keeps on keeping.
        self.at_a_terminal(["--resume", path, "--record", path],
                           [(b"c 1\r", b"Cash :97.4>"), (b"\x04", None)], first=b"Cash :96.4>")
        self.assertEqual(self.read(path), b"b fo 1\nc 1\n")

    def at_a_terminal(self, args, typed, first=b"Cash :100.0>"):
        """Runs the game at a pseudo-terminal: waits for `first`, then types each line and
        waits for what it shows (None: for the game to end)."""
        primary, secondary = pty.openpty()
        p = subprocess.Popen([GAME, *args], stdin=secondary, stdout=secondary, stderr=secondary,
                             env=dict(os.environ, TERM="xterm"), start_new_session=True)
        os.close(secondary)
        shown = b""

        def wait_for(text):
            nonlocal shown
            deadline = time.monotonic() + WAIT
            while text is None or text not in shown:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("%r not shown: %r" % (text, shown[-300:]))
                if not select.select([primary], [], [], left)[0]:
                    continue
                try:
                    chunk = os.read(primary, 4096)
                except OSError:  # the terminal closed as the game ended
                    chunk = b""
                if not chunk:
                    if text is None:
                        return
                    raise AssertionError("the game ended before %r: %r" % (text, shown[-300:]))
                shown += chunk
            shown = b""

        try:
            wait_for(first)
            for keys, answer in typed:
                os.write(primary, keys)
                wait_for(answer)
            self.assertEqual(p.wait(timeout=TIMEOUT), 0)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            os.close(primary)


class Resume(Scratch):
    """--resume: the file's lines played unseen, then the game goes on from them."""

    def test_a_resumed_game_goes_on_as_the_unbroken_game(self):
        path = self.path("mixed.txt")
        game("--record", path, stdin=MIXED)
        r = game("--resume", path, stdin=ON)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(r.stdout, resumed_expected(MIXED, ON))
        # The file as typed plays the same: the kept lines are the same lines.
        self.assertEqual(game("--resume", self.path("typed.txt", MIXED), stdin=ON).stdout,
                         r.stdout)

    def test_resumed_and_recorded_in_the_same_file_the_save_goes_on(self):
        path = self.path("save.txt")
        game("--record", path, stdin=b"b fo 5\nj zaonce\n")
        game("--resume", path, "--record", path, stdin=b"s fo 5\n\n")
        self.assertEqual(self.read(path), b"b fo 5\nj zaonce\ns fo 5\n\n")
        # A name that is another way to the same file is the same file.
        os.link(path, self.path("link.txt"))
        game("--resume", self.path("link.txt"), "--record", path, stdin=b"b fo 1\n")
        self.assertEqual(self.read(path), b"b fo 5\nj zaonce\ns fo 5\n\nb fo 1\n")
        self.assertEqual(game("--resume", path, stdin=ON).stdout,
                         resumed_expected(b"b fo 5\nj zaonce\ns fo 5\n\nb fo 1\n", ON))

    def test_recorded_elsewhere_the_new_file_holds_the_whole_game(self):
        typed = self.path("typed.txt", MIXED)
        copy = self.path("copy.txt")
        game("--resume", typed, "--record", copy, stdin=b"b fo 3\n")
        self.assertEqual(self.read(copy), MIXED_KEPT + b"b fo 3\n")
        self.assertEqual(self.read(typed), MIXED)

    def test_an_empty_file_is_a_new_game(self):
        path = self.path("empty.txt", b"")
        self.assertEqual(game("--resume", path, stdin=ON).stdout, game(stdin=ON).stdout)


class Atlas(Scratch):
    """The atlas's --after plans from the file as the game stands after it."""

    def setUp(self):
        if not os.access(ATLAS, os.X_OK):
            raise unittest.SkipTest("the atlas is not built")
        super().setUp()

    def test_the_plan_from_the_file_ends_on_its_cash_resumed_and_unbroken(self):
        path = self.path("mixed.txt")
        game("--record", path, stdin=MIXED)
        r = subprocess.run([ATLAS, "--format", "run-json", "--exact", "--stops", "2",
                            "--after", path], capture_output=True, timeout=TIMEOUT)
        self.assertEqual(r.returncode, 0, r.stderr)
        doc = json.loads(r.stdout)
        # It starts from the game as the file leaves it: at Zaonce, with its cash, and a hold
        # of 10 t holding the 2 t of Textiles.
        self.assertEqual(doc["from"]["name"], "ZAONCE")
        self.assertEqual(round(doc["ship"]["credits"] * 10), last_cash(game(stdin=MIXED).stdout))
        self.assertEqual(doc["ship"]["hold"], 8)
        lines = ("\n".join(doc["lines"]) + "\n").encode()
        end = round(doc["end_cash"] * 10)
        self.assertEqual(last_cash(game("--resume", path, stdin=lines).stdout), end)
        self.assertEqual(last_cash(game(stdin=MIXED + lines).stdout), end)


class Refusals(Scratch):
    """What cannot be a saved game is refused before anything is played, and changes
    nothing: the file's own faults with status 2 and the usage, the system's with its reason
    and status 1."""

    FILES = {"quits.txt": b"b fo 1\nquit\nj lave\n", "unended.txt": b"b fo 1\nj zao",
             "held.txt": b"b fo 1\n", "empty.txt": b""}

    def test_the_refusals(self):
        quits, unended, held, empty = (self.path(name) for name in self.FILES)
        folder = self.path("folder")
        os.mkdir(folder)
        missing = self.path("missing.txt")
        usage = b"Usage: quorvantix "
        for args, status, said in (
                (["--resume", quits], 2, b"quits.txt' ends the game (it quits)"),
                (["--resume", unended], 2, b"the last line of '%s' has no line feed"
                 % unended.encode()),
                (["--resume", quits, "--record", empty], 2, b"ends the game"),
                (["--resume", missing], 1, b"cannot read '%s': No such file or directory"
                 % missing.encode()),
                (["--resume", folder], 1, b"cannot read '%s': Is a directory" % folder.encode()),
                (["--record", held], 2, b"'%s' holds a game already" % held.encode()),
                (["--resume", empty, "--record", held], 2, b"holds a game already"),
                (["--record", folder], 1, b"cannot write '%s': Is a directory"
                 % folder.encode()),
                (["--record", os.path.join(missing, "x")], 1, b"No such file or directory"),
                (["--resume", held, "--record", "/dev/full"], 1,
                 b"cannot write '/dev/full': No space left on device"),
                (["--record", "-"], 2, b"--record takes a file"),
                (["--resume", "-"], 2, b"--resume takes a file"),
                (["--record"], 2, b"'--record' needs a file"),
                (["--resume"], 2, b"'--resume' needs a file")):
            with self.subTest(" ".join(os.path.basename(a) for a in args)):
                for name, holding in self.FILES.items():
                    self.path(name, holding)
                r = game(*args, stdin=b"b fo 1\n")
                self.assertEqual((r.returncode, r.stdout), (status, b""))
                first = r.stderr.split(b"\n")[0]
                self.assertTrue(first.startswith(b"quorvantix: "), r.stderr)
                self.assertIn(said, first)
                self.assertEqual(r.stderr.split(b"\n")[1].startswith(usage), status == 2)
                # Nothing changed.
                for name, holding in self.FILES.items():
                    self.assertEqual(self.read(self.path(name)), holding, name)
                self.assertFalse(os.path.exists(missing))

    def test_a_file_that_cannot_be_written_on_ends_the_game(self):
        r = game("--record", "/dev/full", stdin=b"b fo 1\nmkt\n")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"quorvantix: cannot write '/dev/full': No space left on device\n")
        # The line was answered, and the game ended there, before the next prompt.
        self.assertEqual(r.stdout, game(stdin=b"b fo 1\n").stdout[:-len(b"\n\nCash :96.4>")])


def setUpModule():
    if not os.access(GAME, os.X_OK):
        raise unittest.SkipTest("%s is not there to run" % GAME)


def main():
    global GAME, ATLAS
    parser = argparse.ArgumentParser(description="A game kept as its lines.")
    parser.add_argument("--game", required=True, help="the game's program")
    parser.add_argument("--atlas", default="", help="the atlas's program, if built")
    options, tests = parser.parse_known_args()
    GAME, ATLAS = options.game, options.atlas
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
