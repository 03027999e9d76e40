#!/usr/bin/env python3
"""Plays the game in a real terminal: a detached tmux pane running a plain shell, typed at with
send-keys and read back with capture-pane.
Usage: terminal_test.py --game FILE [--line-editing] [--sanitized] [--atlas FILE] [TEST...]

Each test starts a tmux server of its own (its own socket, in a scratch directory that is
also the shell's HOME, so no ~/.editrc is read), waits for the text it expects by polling the
screen, and kills that server when it is done. Exits 0 when the tests pass, 1 when one fails,
and 77 (skipped) when tmux or the game is missing or the game was built without line editing.
--line-editing says that the build has line editing (CMake passes it when it found libedit):
then only a missing libedit2 skips, and a game that does not edit lines fails. --sanitized says
that the game was built with the sanitizers, whose own memory a bound on the game's must leave
out."""
import argparse
import ctypes
import errno
import fcntl
import json
import os
import pty
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import python_tests  # noqa: E402

WIDTH, HEIGHT = 100, 40
WAIT = 10.0  # seconds for any one thing to show on screen; generous for a busy machine
POLL = 0.05

START_PROMPT = "Cash :100.0>"
PROMPT = re.compile(r"Cash :-?[0-9]+\.[0-9]>")
WELCOME = "Welcome to Quorvantix 1.4."
HELP_FIRST = "Commands are:"
HELP_LAST = "Abbreviations allowed eg. b fo 5 = Buy Food 5, m= Mkt"
# The advisor's keys, and what it shows of a plan.
ADVICE_KEY, NEXT_LINE_KEY = "C-g", "C-o"
BEST_RUN = re.compile(r"The best run from here, ([0-9]+) stops?: ([A-Z, ]+); it ends on "
                      r"(-?[0-9]+\.[0-9]) credits\.")
TO_GO = re.compile(r"([0-9]+) lines? to go: ")
PLANNING = "Planning the best run from here ("
NO_PLAN = "No plan to follow: Ctrl-G plans the best run from here."
# What a key that the editor did not understand leaves behind: the escape drawn as "^[", or the
# rest of a cursor key's sequence drawn as text.
DEBRIS = ("^[", "\x1b", "[A", "[B", "[C", "[D", "[H", "[F", "OA", "OB", "OC", "OD", "OH", "OF",
          "~")


# Every signal that ends a process by default and can be caught (signal(7)): those that end
# it, those that dump its core, and the real-time ones. Some of them a wrapper ignores.
ENDING_SIGNALS = [getattr(signal, name) for name in (
    "SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGUSR1",
    "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGXCPU", "SIGXFSZ",
    "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR", "SIGSYS") if hasattr(signal, name)] + \
    list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))
IGNORED_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGUSR1, signal.SIGALRM, signal.SIGRTMIN]


def signal_name(number):
    """SIGUSR1, or SIGRTMIN+3 for a real-time signal."""
    if signal.SIGRTMIN <= number <= signal.SIGRTMAX:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"
    return signal.Signals(number).name


# The game's program, and whether the build says it edits lines: from the command line.
GAME = ""
LINE_EDITING = False
SANITIZED = False
ATLAS = None
PANES = []  # the panes open now, closed when the run is stopped from outside


class CheckFailed(AssertionError):
    pass


def tmux_env():
    env = dict(os.environ)
    env.pop("TMUX", None)  # our own server, even when the test itself runs inside tmux
    return env


class Pane:
    """A tmux server of its own with one pane of WIDTH x HEIGHT running a plain shell, its
    working directory and HOME a scratch directory holding a link to the game."""

    def __init__(self, game):
        self.dir = tempfile.mkdtemp(prefix="qv-terminal-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        PANES.append(self)
        try:
            self.open(game)
        except BaseException:
            self.close()
            raise

    def open(self, game):
        os.symlink(os.path.abspath(game), os.path.join(self.dir, "quorvantix"))
        # The shell is stopped after a while whatever happens, so that a test killed from
        # outside leaves no tmux server behind: the server ends with its last pane.
        shell = (f"exec env -i TERM=xterm-256color HOME={shlex.quote(self.dir)} "
                 "PATH=/usr/bin:/bin PS1='$ ' timeout --foreground -k 5 120 sh")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT),
                  "-c", self.dir, shell)
        self.wait("the shell's prompt '$' on an otherwise empty screen",
                  lambda: self.cursor_line() == "$")

    def tmux(self, *args):
        try:
            done = subprocess.run(["tmux", "-S", self.socket, *args], env=tmux_env(),
                                  capture_output=True, text=True, timeout=WAIT, check=False)
        except subprocess.TimeoutExpired:
            raise CheckFailed(f"tmux {' '.join(args)} took more than {WAIT:.0f} s") from None
        if done.returncode != 0:
            raise CheckFailed(f"tmux {' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=tmux_env(),
                       capture_output=True, timeout=WAIT, check=False)
        shutil.rmtree(self.dir, ignore_errors=True)
        if self in PANES:
            PANES.remove(self)

    # Typing.
    def type(self, text):
        """Types `text` literally, as a player would, key by key."""
        self.tmux("send-keys", "-l", text)

    def press(self, *keys):
        """Presses keys by tmux's names: Enter, Tab, Up, Left, Home, C-a, C-d..."""
        self.tmux("send-keys", *keys)

    # Reading.
    def visible(self):
        """The lines of the screen as shown, trailing blanks dropped."""
        return [line.rstrip() for line in self.tmux("capture-pane", "-p").split("\n")[:HEIGHT]]

    def everything(self):
        """The lines scrolled off the top and the screen, trailing blank lines dropped."""
        lines = [line.rstrip() for line in self.tmux("capture-pane", "-p", "-S", "-",
                                                     "-E", "-").split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        return lines

    def joined(self):
        """Everything() with each row that the terminal wrapped joined to the row after it: the
        lines as they were written, whatever the width."""
        lines = [line.rstrip() for line in self.tmux("capture-pane", "-p", "-J", "-S", "-",
                                                     "-E", "-").split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        return lines

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def stty(self):
        """The pane's terminal modes as `stty -a` shows them."""
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        return subprocess.run(["stty", "-F", tty, "-a"], capture_output=True, text=True,
                              timeout=WAIT, check=False).stdout

    def modes(self):
        """The pane's terminal modes as `stty -a` shows them, as a set of words."""
        return set(self.stty().replace(";", " ").split())

    def resize(self, width):
        """Makes the window `width` wide, and waits for the terminal's size to say so: tmux
        tells the game (SIGWINCH) a little after it has rewrapped the screen, and a key sent
        before that would meet the old width."""
        self.tmux("resize-window", "-x", str(width))
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()

        def told():
            done = subprocess.run(["stty", "-F", tty, "size"], capture_output=True, text=True,
                                  timeout=WAIT, check=False)
            return done.stdout.split()[1:] == [str(width)]
        self.wait(f"the terminal's size to say {width} columns", told)

    def cursor_line(self):
        """The line the cursor is on, trailing blanks dropped."""
        _, y = self.cursor()
        lines = self.visible()
        return lines[y] if y < len(lines) else ""

    def screen_dump(self):
        try:
            x, y = self.cursor()
            lines = self.everything()
        except Exception as error:  # the report must not hide the first fault
            return f"(screen unreadable: {error})"
        shown = "\n".join(f"  |{line}" for line in lines)
        return f"--- screen and scrollback (cursor at column {x}, row {y}) ---\n{shown}\n---"

    def fail(self, message):
        raise CheckFailed(f"{message}\n{self.screen_dump()}")

    def wait(self, what, condition, wrong=None):
        """Polls until `condition()` holds; fails naming `what` when it never does, or at once
        with the message that `wrong()` returns when it returns one."""
        deadline = time.monotonic() + WAIT
        while True:
            if condition():
                return
            if wrong is not None and (message := wrong()) is not None:
                self.fail(message)
            if time.monotonic() > deadline:
                x, _ = self.cursor()
                self.fail(f"gave up after {WAIT:.0f} s waiting for {what}; the cursor's line "
                          f"reads {self.cursor_line()!r}, the cursor at column {x}")
            time.sleep(POLL)

    def wait_for_line(self, text, column=None, wrong=None):
        """Waits until the line the cursor is on reads `text` (trailing blanks aside) and, when
        given, the cursor stands at `column`."""
        def there():
            x, _ = self.cursor()
            return self.cursor_line() == text.rstrip() and (column is None or x == column)
        where = "" if column is None else f" with the cursor at column {column}"
        self.wait(f"the cursor's line to read {text!r}{where}", there, wrong)

    def start_game(self):
        """Runs the game from the shell, its status echoed after it, and waits for its first
        prompt."""
        self.type('./quorvantix; echo "status=$?"')
        self.press("Enter")
        self.wait_for_line(START_PROMPT, len(START_PROMPT))


class Pty:
    """A program on a pseudo-terminal of the test's own, WIDTH x HEIGHT, written to and read
    from directly: for more input than tmux would type, and for the program's own process
    (/proc shows its peak memory). The output is kept as it comes, bytes and all."""

    def __init__(self, argv, cwd=None):
        env = {"TERM": "xterm-256color", "HOME": tempfile.mkdtemp(prefix="qv-pty-"),
               "PATH": "/usr/bin:/bin"}
        self.home = env["HOME"]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd is not None:
                    os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, WIDTH, 0, 0))
        os.set_blocking(self.fd, False)
        self.output = bytearray()
        self.status = None

    def pump(self, data=b"", until=None, since=0, seconds=WAIT):
        """Writes `data` while reading what comes, then reads until `until` is in the output
        after byte `since`; fails after `seconds` without it."""
        deadline = time.monotonic() + seconds
        while data or (until is not None and until not in self.output[since:]):
            if time.monotonic() > deadline:
                raise CheckFailed(f"gave up after {seconds:.0f} s waiting for {until!r}; the "
                                  f"output ends {bytes(self.output[-400:])!r}")
            readable, writable, _ = select.select([self.fd], [self.fd] if data else [], [],
                                                  POLL)
            if readable:
                try:
                    self.output += os.read(self.fd, 65536)
                except BlockingIOError:
                    pass
                except OSError:  # the program has ended and closed the terminal
                    if not data and until is not None:
                        raise CheckFailed(f"the program ended before {until!r}; the output "
                                          f"ends {bytes(self.output[-400:])!r}") from None
            if writable and data:
                try:
                    data = data[os.write(self.fd, data[:65536]):]
                except BlockingIOError:
                    pass

    def peak_kib(self):
        """The most memory the process has held (VmHWM), in KiB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise CheckFailed(f"no VmHWM in /proc/{self.pid}/status")

    def wait(self, seconds=WAIT):
        """The exit status, or 128 + the signal that ended it; reads the output meanwhile."""
        deadline = time.monotonic() + seconds
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.status = os.waitstatus_to_exitcode(status)
                if self.status < 0:
                    self.status = 128 - self.status
                self.drain()
                break
            if time.monotonic() > deadline:
                raise CheckFailed(f"the program did not end within {seconds:.0f} s")
            if select.select([self.fd], [], [], POLL)[0]:
                try:
                    self.output += os.read(self.fd, 65536)
                except OSError:
                    pass
        return self.status

    def drain(self):
        """Reads what the ended program left on the terminal: its last write may come after
        the last read before it ended."""
        while select.select([self.fd], [], [], 0)[0]:
            try:
                more = os.read(self.fd, 65536)
            except OSError:  # the terminal is closed and empty
                return
            if not more:
                return
            self.output += more

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
            self.status = -1
        os.close(self.fd)
        shutil.rmtree(self.home, ignore_errors=True)


def in_order(wanted, lines):
    """The first of `wanted` that is not found, in order, among `lines`; None when all are."""
    at = 0
    for item in wanted:
        while at < len(lines) and lines[at] != item:
            at += 1
        if at == len(lines):
            return item
        at += 1
    return None


def piped(game, text):
    done = subprocess.run([game], input=text.encode(), capture_output=True, timeout=WAIT,
                          check=False)
    if done.returncode != 0:
        raise CheckFailed(f"the game on a pipe ended with status {done.returncode}: "
                          f"{done.stderr.decode(errors='replace')}")
    return done.stdout.decode()


def debris_in(text):
    return next((piece for piece in DEBRIS if piece in text), None)


def game_pid(pane):
    """The game's process among the pane's: the one running the game's program."""
    shell = int(pane.tmux("display-message", "-p", "#{pane_pid}").strip())
    found = []
    todo = [shell]
    while todo:
        pid = todo.pop()
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as children:
                todo += [int(child) for child in children.read().split()]
            if os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith("quorvantix"):
                found.append(pid)
        except OSError:
            pass
    if len(found) != 1:
        pane.fail(f"not one game among the pane's processes: {found}")
    return found[0]


def terminal_modes(pane, marker):
    """The modes `stty -a` shows on the line after `marker`, as a set of words."""
    lines = pane.everything()
    at = max(i for i, line in enumerate(lines) if marker in line)
    return set(" ".join(lines[at + 1:]).replace(";", " ").split())


def game_state(pid):
    """The state letter of process `pid` as /proc shows it: S sleeping, T stopped..."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def game_children(pid):
    """The processes the game has started and not yet waited for."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            return [int(child) for child in children.read().split()]
    except OSError:
        return []


def holds_open(pid, path):
    """Whether process `pid` has the file at `path` open."""
    try:
        return any(os.readlink(f"/proc/{pid}/fd/{fd}") == path
                   for fd in os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return False


def release(fifo):
    """Writes a byte to `fifo`; fails with ENXIO when nothing has it open to read."""
    fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    try:
        os.write(fd, b"x")
    finally:
        os.close(fd)


def atlas_plan(lines):
    """The atlas's exact run from the game that `lines` leave, with its default stops and
    detours, as its run-json gives it; None when the atlas was not built."""
    if ATLAS is None:
        return None
    with tempfile.NamedTemporaryFile("w", prefix="qv-lines-", suffix=".txt") as played:
        played.write("".join(line + "\n" for line in lines))
        played.flush()
        done = subprocess.run([ATLAS, "--format", "run-json", "--exact", "--after", played.name],
                              capture_output=True, text=True, timeout=60, check=False)
    if done.returncode != 0:
        raise CheckFailed(f"the atlas failed: {done.stderr}")
    return json.loads(done.stdout)


def edits_lines(game, built_with_it):
    """Whether the game edits lines at a terminal: it was built knowing libedit (as the build
    says, or else as the library it names says), and the library is installed here."""
    if not built_with_it:
        with open(game, "rb") as binary:
            if b"libedit.so.2" not in binary.read():
                return False
    try:
        ctypes.CDLL("libedit.so.2")
    except OSError:
        return False
    return True


def skip_unless_lines_are_edited():
    if not os.access(GAME, os.X_OK):
        raise unittest.SkipTest(f"the game {GAME!r} is not there to run")
    if not edits_lines(GAME, LINE_EDITING):
        raise unittest.SkipTest(f"{GAME} does not edit lines here (built without libedit, or "
                                "libedit2 is not installed): the line-editing checks are "
                                "skipped")


class Terminal(unittest.TestCase):
    """The game at a terminal. Each test gets a fresh shell in a fresh pane."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("tmux") is None:
            raise unittest.SkipTest("tmux not found: the real-terminal checks are skipped")
        skip_unless_lines_are_edited()

    def setUp(self):
        self.pane = Pane(GAME)
        self.addCleanup(self.pane.close)

    def test_welcome_and_help_before_typing(self):
        pane = self.pane
        pane.start_game()
        lines = pane.everything()
        missing = in_order([WELCOME, HELP_FIRST, HELP_LAST, START_PROMPT], lines)
        if missing is not None:
            pane.fail(f"{missing!r} is not on screen (in order after the welcome) before anything "
                      "is typed")
        if lines[-1] != START_PROMPT:
            pane.fail(f"the last line on screen is {lines[-1]!r}, not the prompt {START_PROMPT!r}")
        # The whole start, as the game writes it on a pipe, and nothing else.
        started = [line.rstrip() for line in piped(GAME, "").split("\n")]
        shown = lines[lines.index(WELCOME) - 1:]
        if shown != started:
            pane.fail("the start on screen differs from the game's start on a pipe:\n"
                      f"  pipe:   {started!r}\n  screen: {shown!r}")

    def test_abbreviated_commands_answer_as_on_a_pipe(self):
        pane = self.pane
        typed = ["m", "l", "b fo 2"]
        transcript = piped(GAME, "".join(line + "\n" for line in typed))
        # The pipe shows each prompt followed straight by the answer; the screen shows the typed
        # line after the prompt, and the answer after the Enter.
        pieces = PROMPT.split(transcript)
        prompts = PROMPT.findall(transcript)
        if len(prompts) != len(typed) + 1:
            raise CheckFailed(f"the piped transcript has {len(prompts)} prompts, not "
                              f"{len(typed) + 1}:\n{transcript}")
        answers = [[line.rstrip() for line in piece.split("\n") if line.strip()]
                   for piece in pieces[1:len(typed) + 1]]
        known = ["Food           3.6   16t   0", "Fuel :7.0      Holdspace :20t", "Galaxy number 1",
                 "      LAVE TL:  5    Rich Agri    Dictatorship (0.0 LY)",
                 "    LEESTI TL: 11     Poor Ind Corporate State (3.8 LY)",
                 "      DISO TL:  8 Average Agri       Democracy (3.6 LY)", "Buying 2t of Food"]
        flat = [line for answer in answers for line in answer]
        for line in known:
            if not any(line in got for got in flat):
                raise CheckFailed(f"the piped answers lack {line!r}:\n{transcript}")
        if prompts[-1] != "Cash :92.8>":
            raise CheckFailed(f"on a pipe the last prompt is {prompts[-1]!r}, not 'Cash :92.8>'")

        pane.start_game()
        for line, prompt in zip(typed, prompts):
            pane.wait_for_line(prompt, len(prompt))
            pane.type(line)
            pane.wait_for_line(prompt + line, len(prompt + line))
            pane.press("Enter")
        pane.wait_for_line(prompts[-1], len(prompts[-1]))

        expected = []
        for line, prompt, answer in zip(typed, prompts, answers):
            expected += [prompt + line] + answer
        expected.append(prompts[-1])
        lines = pane.everything()
        shown = [line for line in lines[lines.index(prompts[0] + typed[0]):] if line.strip()]
        if shown != expected:
            first = next((i for i, (a, b) in enumerate(zip(shown, expected)) if a != b),
                         min(len(shown), len(expected)))
            pane.fail("the screen's lines from the first command on are not the typed lines and "
                      f"the piped answers; the first difference is at non-empty line {first}:\n"
                      f"  expected: {expected[first:first + 3]!r}\n"
                      f"  screen:   {shown[first:first + 3]!r}")

    def test_up_and_down_recall_the_last_line(self):
        pane = self.pane
        pane.start_game()
        pane.type("b fo 2")
        pane.press("Enter")
        pane.wait_for_line("Cash :92.8>", 11)
        pane.press("Up")
        pane.wait_for_line("Cash :92.8>b fo 2", 17)
        pane.press("Down")
        pane.wait_for_line("Cash :92.8>", 11)
        pane.press("Up")
        pane.wait_for_line("Cash :92.8>b fo 2", 17)
        pane.press("Enter")
        pane.wait_for_line("Cash :85.6>", 11)
        lines = pane.everything()
        bought = [line for line in lines if line == "Buying 2t of Food"]
        if len(bought) != 2:
            pane.fail(f"'Buying 2t of Food' is on screen {len(bought)} times, not twice, after "
                      "'b fo 2' and Up + Enter")
        if "Cash :92.8>b fo 2" not in lines[lines.index("Cash :100.0>b fo 2") + 1:]:
            pane.fail("the repeated line does not stand after the prompt 'Cash :92.8>'")
        # Ctrl-R searches the lines back: each character typed goes to what it looks for, and
        # Enter carries out the line found.
        pane.type("m")
        pane.press("Enter")
        pane.wait_for_line("Cash :85.6>", 11)
        pane.press("C-r")
        pane.type("b f")
        pane.wait("the search's pattern 'b f' under the line found",
                  lambda: "bck:b f" in pane.visible() and "Cash :85.6>b fo 2" in pane.visible())
        pane.press("Enter")
        pane.wait_for_line("Cash :78.4>", 11)

    def test_tab_completes_words_and_names(self):
        pane = self.pane
        pane.start_game()
        # What is typed, what Tab makes of it (a key typed after Tab shows where the line ends).
        cases = [
            # A command word, and a space for the next word.
            ("ju", None, "jump "),
            # A trade good after buy, by its first word.
            ("b fo", None, "b food "),
            # Nothing where the game offers nothing: not the names of files ("quorvantix" is one).
            ("quo", "x", "quox"),
            # A slash is part of a word, as the dispatcher reads it.
            ("s liquor/w", None, "s liquor/wines "),
            # After jump, the one system the tank reaches from Lave that begins so (not Lave
            # itself), and nothing after it.
            ("j l", None, "j leesti"),
        ]
        for typed, after, shown in cases:
            pane.type(typed)
            pane.press("Tab")
            if after is not None:
                pane.type(after)
            pane.wait_for_line(START_PROMPT + shown, len(START_PROMPT + shown))
            pane.press("C-u")
            pane.wait_for_line(START_PROMPT, len(START_PROMPT))
        # A system on the chart, in small letters, and nothing after it.
        pane.type("i lees")
        pane.press("Tab")
        pane.wait_for_line(START_PROMPT + "i leesti", len(START_PROMPT + "i leesti"))
        pane.press("Enter")
        pane.wait_for_line(START_PROMPT, len(START_PROMPT))
        lines = pane.everything()
        after = lines[lines.index(START_PROMPT + "i leesti") + 1:]
        if "System:  LEESTI" not in after:
            pane.fail("the completed 'i leesti' did not answer with 'System:  LEESTI'")
        # An ambiguous start: nothing on the first Tab, the candidates on the second.
        pane.type("h")
        pane.wait_for_line(START_PROMPT + "h", len(START_PROMPT + "h"))
        _, row = pane.cursor()
        pane.press("Tab")
        pane.press("Tab")

        def listed():
            x, y = pane.cursor()
            lines = pane.visible()
            return (y > row and x == len(START_PROMPT) + 1 and lines[y] == START_PROMPT + "h"
                    and sorted(" ".join(lines[row + 1:y]).split()) == ["help", "hold"])
        pane.wait("'help' and 'hold' listed under 'Cash :100.0>h' on the second Tab, and the "
                  "prompt and the 'h' drawn again under them", listed)

    def test_cursor_keys_leave_nothing_stray(self):
        pane = self.pane
        def stray_on_prompt_line():
            line = pane.cursor_line()
            piece = debris_in(line)
            if piece is None:
                return None
            return f"escape-sequence debris {piece!r} on the prompt line after {keys}: {line!r}"

        keys = []
        pane.start_game()
        start = len(START_PROMPT)
        line = START_PROMPT + "jump lee"
        pane.type("jump lee")
        pane.wait_for_line(line, start + 8)
        # Each key moves the cursor somewhere new, so that every key is known to be read before
        # the next; Up and Down have no history to show in a new game, and Left after them tells
        # when they have been read.
        for keys, column in ((["Left"], start + 7), (["Left"], start + 6), (["Right"], start + 7),
                             (["Home"], start), (["End"], start + 8), (["C-a"], start),
                             (["Right"], start + 1), (["C-e"], start + 8),
                             (["Up", "Down", "Left"], start + 7), (["C-e"], start + 8)):
            pane.press(*keys)
            pane.wait_for_line(line, column, stray_on_prompt_line)
        keys = ["C-u"]
        pane.press(*keys)
        pane.wait_for_line(START_PROMPT, start, stray_on_prompt_line)
        _, row = pane.cursor()
        below = pane.visible()[row:]
        stray = [(text, debris_in(text)) for text in below if debris_in(text) is not None]
        if stray:
            pane.fail(f"escape-sequence debris {stray[0][1]!r} on or below the prompt line: "
                      f"{stray[0][0]!r}")
        if any(below[1:]):
            pane.fail(f"text below the prompt line: {[text for text in below[1:] if text]!r}")

    def test_ctrl_d_ends_the_game_and_the_line(self):
        pane = self.pane
        pane.start_game()
        pane.press("C-d")
        pane.wait("the game to end: the shell's echo of 'status=' and its prompt '$' after it",
                  lambda: pane.cursor_line() == "$" and any("status=" in line
                                                            for line in pane.visible()))
        lines = pane.everything()
        at = max(i for i, line in enumerate(lines) if "status=" in line)
        if lines[at] != "status=0":
            pane.fail(f"the shell's echo reads {lines[at]!r}, not 'status=0' on a line of its own")
        before = lines[at - 1]
        if not PROMPT.fullmatch(before):
            pane.fail(f"the line before 'status=0' is {before!r}: it should be the game's prompt "
                      "and nothing after it")
        if before != START_PROMPT:
            pane.fail(f"the line before 'status=0' is {before!r}, not {START_PROMPT!r}")
        if lines[at + 1:] != ["$"]:
            pane.fail(f"after 'status=0' the screen shows {lines[at + 1:]!r}, not the shell's "
                      "prompt alone")

    def test_a_signal_ends_the_game_alone(self):
        pane = self.pane
        # A wrapper shell that goes on after the game: the signal must not reach it, and the
        # terminal must be as the game found it, `stty -a` for `stty -a`. The pane's shell and
        # the wrapper are sh, which puts nothing back after a job that dies: only the game can.
        # Each signal that ends a process by default and can be caught, in turn; and a signal
        # that the wrapper ignores (as nohup ignores SIGHUP) stays ignored: the game goes on, and
        # ends with quit.
        for row, (number, ignored) in enumerate([(number, False) for number in ENDING_SIGNALS] +
                                                [(number, True) for number in IGNORED_SIGNALS]):
            name = signal_name(number)
            with self.subTest(signal=name, ignored=ignored):
                try:
                    self.signal_row(row, number, ignored)
                except BaseException:
                    # A terminal left in the editor's mode would fail the rows after: they get
                    # a fresh one.
                    self.pane.close()
                    self.pane = Pane(GAME)
                    self.addCleanup(self.pane.close)
                    raise

    def signal_row(self, row, number, ignored):
        pane = self.pane
        name = signal_name(number)
        status = 0 if ignored else 128 + number
        # The echoes and files are named by the row, so that each is told from those before.
        echo = f"{row}{name}"
        ignore = f"trap '' {number}; " if ignored else ""
        before, after = f"modes-before-{row}", f"modes-after-{row}"
        inner = (f'ulimit -c 0; {ignore}stty -a >{before}; ./quorvantix; echo "inner{echo}=$?"; '
                 f'stty -a >{after}')
        pane.type(f"sh -c {shlex.quote(inner)}; echo \"outer{echo}=$?\"")
        pane.press("Enter")
        pane.wait_for_line(START_PROMPT, len(START_PROMPT))
        pane.type("mk")
        pane.wait_for_line(START_PROMPT + "mk", len(START_PROMPT) + 2)
        os.kill(game_pid(pane), number)
        if ignored:
            # Still playing: the line is carried out, and quit ends the game.
            pane.type("t")
            pane.press("Enter")
            pane.wait_for_line(START_PROMPT, len(START_PROMPT))
            lines = pane.everything()
            at = max(i for i, line in enumerate(lines) if line == START_PROMPT + "mkt")
            if "Fuel :7.0      Holdspace :20t" not in lines[at:]:
                pane.fail(f"the game did not go on after the ignored {name}: 'mkt' showed no "
                          "market")
            pane.type("q")
            pane.press("Enter")
        pane.wait(f"the wrapper's echo 'outer{echo}=0' and the shell's prompt after it",
                  lambda: any(line == f"outer{echo}=0" for line in pane.visible()) and
                  pane.cursor_line() == "$")
        lines = pane.everything()
        # The game's line is left as it was: the echo may follow it on the same line.
        if not any(line.endswith(f"inner{echo}={status}") for line in lines):
            pane.fail(f"the wrapper did not go on to echo 'inner{echo}={status}' "
                      f"({'quit' if ignored else f'death by {name}'})")
        with open(os.path.join(pane.dir, before)) as f:
            was = f.read()
        with open(os.path.join(pane.dir, after)) as f:
            now = f.read()
        if now != was:
            words = [set(modes.replace(";", " ").split()) for modes in (was, now)]
            raise CheckFailed(f"`stty -a` differs after the game "
                              f"{'quit after an ignored' if ignored else 'was killed by'} {name}: "
                              f"{sorted(words[0] - words[1])} before, "
                              f"{sorted(words[1] - words[0])} after")

    def test_ctrl_c_ends_the_game_as_quit_does(self):
        # While a line is read, Ctrl-C is a key: the game ends with status 0 and the terminal as
        # it found it, the line typed left on the screen and ended below its last row (here
        # also with the cursor at its start, in a window so narrow that the line takes two
        # rows). Ctrl-\ is still a signal, which ends the game by SIGQUIT.
        for row, (width, keys, status) in enumerate(((WIDTH, ["C-c"], 0),
                                                     (15, ["C-a", "C-c"], 0),
                                                     (WIDTH, ["C-\\"], 128 + signal.SIGQUIT))):
            with self.subTest(width=width, keys=keys):
                pane = Pane(GAME)
                self.addCleanup(pane.close)
                if width != WIDTH:
                    pane.resize(width)
                # Typed at the pane's shell, which has a process group of its own: Ctrl-\ goes
                # to the game's.
                pane.type(f'ulimit -c 0; stty -a >before; ./quorvantix; echo "status{row}=$?"; '
                          'stty -a >after')
                pane.press("Enter")
                pane.wait("the game's first prompt", lambda: pane.joined()[-1:] == [START_PROMPT])
                pane.type("jump lee")
                pane.wait("the line typed",
                          lambda: pane.joined()[-1:] == [START_PROMPT + "jump lee"])
                # The key once the editor reads Ctrl-C as a key.
                pane.wait("the terminal's intr key taken off", lambda: "intr = <undef>;" in
                          pane.stty())
                pane.press(*keys)
                pane.wait(f"'status{row}=' and the shell's prompt",
                          lambda: pane.cursor_line() == "$" and
                          any(line.startswith(f"status{row}=") for line in pane.joined()))
                lines = pane.joined()
                at = lines.index(next(line for line in lines if line.startswith(f"status{row}=")))
                if lines[at] != f"status{row}={status}":
                    pane.fail(f"{keys} ended the game with {lines[at]!r}, not status {status}")
                if status == 0 and lines[at - 1] != START_PROMPT + "jump lee":
                    pane.fail(f"the line before the status reads {lines[at - 1]!r}, not the line "
                              "typed, whole")
                with open(os.path.join(pane.dir, "before")) as f:
                    was = f.read()
                with open(os.path.join(pane.dir, "after")) as f:
                    now = f.read()
                if now != was:
                    pane.fail(f"`stty -a` differs after {keys}:\n  before: {was!r}\n"
                              f"  after:  {now!r}")

    def send(self, line):
        """Types `line` at the prompt and sends it; waits for the next prompt."""
        pane = self.pane
        prompt = pane.cursor_line()
        pane.type(line)
        pane.wait_for_line(prompt + line, len(prompt + line))
        pane.press("Enter")
        self.wait_for_prompt()

    def wait_for_prompt(self):
        pane = self.pane
        pane.wait("a prompt with nothing typed after it",
                  lambda: PROMPT.fullmatch(pane.cursor_line()) is not None and
                  pane.cursor()[0] == len(pane.cursor_line()))

    def test_the_advisor_plans_from_the_game_and_its_lines_go_in_by_key(self):
        pane = self.pane
        pane.start_game()
        typed = ["j leesti", "l"]
        for line in typed:
            self.send(line)
        prompt = pane.cursor_line()
        before = len(pane.joined())
        pane.press(ADVICE_KEY)
        # Below the line, the plan: its stops, its cash at the end, its lines to go; then the
        # prompt again, the line as it was (empty).
        pane.wait("the plan below the line, then the prompt",
                  lambda: any(BEST_RUN.fullmatch(line) for line in pane.joined()[before:]) and
                  pane.cursor_line() == prompt)
        shown = pane.joined()[before:]
        best = next(found for found in map(BEST_RUN.fullmatch, shown) if found)
        to_go = next(found for found in map(TO_GO.match, shown) if found)
        stops, end_cash, count = int(best[1]), best[3], int(to_go[1])
        plan = atlas_plan(typed)
        if plan is not None:
            # The atlas's plan from the same lines, with the planner's default stops and detours.
            atlas = (len(plan["stops"]) - 1, f"{plan['end_cash']:.1f}", len(plan["lines"]))
            if (stops, end_cash, count) != atlas:
                pane.fail(f"the advisor's plan has {stops} stops, ends on {end_cash} after "
                          f"{count} lines; the atlas's from the same lines: {atlas}")
        # Its lines one by one: the key puts the next into the line, Enter sends it. A line
        # that changes nothing (mkt) keeps the plan on the way.
        for k in range(count):
            prompt = pane.cursor_line()
            pane.press(NEXT_LINE_KEY)
            pane.wait("the plan's next line put into the line, the cursor after it",
                      lambda: pane.cursor_line().startswith(prompt) and
                      pane.cursor_line() != prompt and
                      pane.cursor()[0] == len(pane.cursor_line()))
            line = pane.cursor_line()[len(prompt):]
            if plan is not None and line != plan["lines"][k]:
                pane.fail(f"line {k + 1} of the plan is {line!r}, the atlas's "
                          f"{plan['lines'][k]!r}")
            if k == 1:
                pane.press("C-u")
                self.send("m")
                prompt = pane.cursor_line()
                pane.press(NEXT_LINE_KEY)
                pane.wait_for_line(prompt + line, len(prompt + line))
            pane.press("Enter")
            self.wait_for_prompt()
        if pane.cursor_line() != f"Cash :{end_cash}>":
            pane.fail(f"the plan followed to its end leaves {pane.cursor_line()!r}, not the cash "
                      f"it named, {end_cash}")
        # Followed to its end, the plan is done.
        pane.press(NEXT_LINE_KEY)
        pane.wait(f"{NO_PLAN!r} after the last line", lambda: NO_PLAN in pane.joined()[-3:])

    def test_a_line_sent_while_the_plan_is_made_drops_it(self):
        pane = self.pane
        # The game's planner reads a byte of a FIFO before it plans (the test hook), so that a
        # plan is held in the making for as long as the test wants.
        hold = os.path.join(pane.dir, "hold")
        os.mkfifo(hold)
        pane.type('QUORVANTIX_TEST_HOLD_ADVISOR=hold ./quorvantix; echo "status=$?"')
        pane.press("Enter")
        pane.wait_for_line(START_PROMPT, len(START_PROMPT))
        pid = game_pid(pane)

        def ask():
            before = len(pane.joined())
            pane.press(ADVICE_KEY)
            pane.wait("the plan said to be in the making, then the prompt",
                      lambda: any(line.startswith(PLANNING) for line in pane.joined()[before:])
                      and PROMPT.fullmatch(pane.cursor_line()) is not None)
            pane.wait("the planner's process holding the FIFO",
                      lambda: any(holds_open(child, hold) for child in game_children(pid)))

        # A line that changes nothing keeps the plan: released after it, the plan is shown.
        ask()
        self.send("m")
        before = len(pane.joined())
        release(hold)
        pane.wait("the plan, once released",
                  lambda: any(BEST_RUN.fullmatch(line) for line in pane.joined()[before:]))
        # Any other line drops a plan made: the key for its next line then finds none.
        self.send("cash 1")
        pane.press(NEXT_LINE_KEY)
        pane.wait(f"{NO_PLAN!r} after the plan was dropped",
                  lambda: NO_PLAN in pane.joined()[-3:])
        # And one still in the making: its planner is ended, and nothing of it is shown.
        ask()
        dropped = len(pane.joined())
        self.send("cash 1")
        pane.wait("the planner ended", lambda: game_children(pid) == [])
        try:
            release(hold)
            pane.fail("the FIFO still has a reader after the plan was dropped")
        except OSError as error:
            if error.errno != errno.ENXIO:
                raise
        self.send("m")
        pane.press(NEXT_LINE_KEY)
        pane.wait(f"{NO_PLAN!r} after the plan was dropped in the making",
                  lambda: NO_PLAN in pane.joined()[-3:])
        if any(BEST_RUN.fullmatch(line) for line in pane.joined()[dropped:]):
            pane.fail("a plan dropped in the making was shown")
        # A plan made while the game is in the background waits there, the game asleep, and
        # is shown when `fg` brings the game back.
        pane.press("C-u")
        ask()
        os.kill(pid, signal.SIGSTOP)
        pane.wait("the shell's prompt after the game is stopped", lambda: pane.cursor_line() == "$")
        # (The terminal is as the game had it, echoing nothing: the shell's next prompt follows
        # on the same line.)
        pane.type("stty sane")
        pane.press("Enter")
        pane.wait("the ordinary mode of the terminal", lambda: {"icanon", "echo"} <= pane.modes())
        pane.type("bg")
        pane.press("Enter")
        pane.wait("the shell's prompt after 'bg'", lambda: pane.cursor_line() == "$" and
                  any(line.endswith("$ bg") for line in pane.visible()))
        release(hold)
        pane.wait("the plan taken up by the game in the background",
                  lambda: game_children(pid) == [])
        if game_state(pid) != "S":
            pane.fail(f"the game in the background holding a plan is in state "
                      f"{game_state(pid)!r}, not waiting ('S')")
        before = len(pane.joined())
        pane.type("fg")
        pane.press("Enter")
        pane.wait("the plan shown after 'fg'",
                  lambda: any(BEST_RUN.fullmatch(line) for line in pane.joined()[before:]) and
                  PROMPT.fullmatch(pane.cursor_line()) is not None)
        pane.type("q")
        pane.press("Enter")
        pane.wait("the game to end at quit and the shell's prompt",
                  lambda: pane.cursor_line() == "$" and pane.everything()[-2].endswith(">q"))

    def test_a_terminal_that_goes_away_ends_the_game(self):
        pane = self.pane
        # The window is closed under a game waiting for a key (its tmux server killed): the
        # hang-up ends the game as SIGHUP does, and where the caller ignores SIGHUP the terminal
        # that is gone is a read error, status 1. A wrapper that ignores SIGHUP itself writes down
        # how the game ended (env gives the game SIGHUP's default back).
        for ignored in (False, True):
            results = tempfile.mkdtemp(prefix="qv-hangup-")
            try:
                window = pane if not ignored else Pane(GAME)
                self.addCleanup(window.close)
                start = "" if ignored else "env --default-signal=HUP "
                err = shlex.quote(os.path.join(results, "err"))
                status = shlex.quote(os.path.join(results, "status"))
                inner = f"trap '' HUP; {start}./quorvantix 2>{err}; echo $? >{status}.new; " \
                        f"mv {status}.new {status}"
                window.type(f"sh -c {shlex.quote(inner)}")
                window.press("Enter")
                window.wait_for_line(START_PROMPT, len(START_PROMPT))
                window.type("mk")
                window.wait_for_line(START_PROMPT + "mk", len(START_PROMPT) + 2)
                window.close()
                deadline = time.monotonic() + WAIT
                while not os.path.exists(os.path.join(results, "status")):
                    if time.monotonic() > deadline:
                        raise CheckFailed(f"the game under a closed window (SIGHUP "
                                          f"{'ignored' if ignored else 'not ignored'}) did not end")
                    time.sleep(POLL)
                with open(os.path.join(results, "status")) as f:
                    got = f.read().strip()
                with open(os.path.join(results, "err")) as f:
                    said = f.read()
                # (Death by a signal is reported by the wrapper, on the same standard error.)
                wanted = ("1", "quorvantix: read error: Input/output error\n") if ignored \
                    else ("129", said)
                if (got, said) != wanted:
                    raise CheckFailed(f"the game under a closed window (SIGHUP "
                                      f"{'ignored' if ignored else 'not ignored'}) ended with "
                                      f"status {got} and {said!r} on standard error, not "
                                      f"{wanted[0]} and {wanted[1]!r}")
            finally:
                shutil.rmtree(results, ignore_errors=True)

    def test_ctrl_z_and_fg_draw_the_line_again(self):
        pane = self.pane
        pane.start_game()
        pane.type("mk")
        pane.wait_for_line(START_PROMPT + "mk", len(START_PROMPT) + 2)
        for stop in (1, 2):  # the second stop as the first
            pane.press("C-z")
            pane.wait(f"the shell's prompt '$' after the game is stopped ({stop})",
                      lambda: pane.cursor_line() == "$")
            pane.type(f"stty -a; echo stopped-modes-{stop}")
            pane.press("Enter")
            pane.wait("stty's answer",
                      lambda: any(line == f"stopped-modes-{stop}" for line in pane.visible()))
            lines = pane.everything()
            at = max(i for i, line in enumerate(lines) if line == f"stopped-modes-{stop}")
            start = max(i for i, line in enumerate(lines) if line.endswith("; echo "
                                                                           f"stopped-modes-{stop}"))
            shown = " ".join(lines[start + 1:at]).replace(";", " ").split()
            for mode in ("icanon", "echo"):
                if mode not in shown:
                    pane.fail(f"the stopped game ({stop}) left the terminal without {mode!r}")
            pane.type("fg")
            pane.press("Enter")
            pane.wait_for_line(START_PROMPT + "mk", len(START_PROMPT) + 2)
        pane.type("t")
        pane.press("Enter")
        pane.wait_for_line(START_PROMPT, len(START_PROMPT))
        if "Fuel :7.0      Holdspace :20t" not in pane.everything():
            pane.fail("'mk', stopped, resumed and ended with 't' did not show the market")

    def test_a_stop_from_outside_and_fg_draw_the_line_again(self):
        pane = self.pane
        # SIGSTOP cannot be caught: the game learns of the stop only from the SIGCONT of `fg`,
        # and the terminal is then as the shell left it.
        pane.start_game()
        pane.type("mk")
        pane.wait_for_line(START_PROMPT + "mk", len(START_PROMPT) + 2)
        pid = game_pid(pane)
        for resume in ("fg", "bg"):
            os.kill(pid, signal.SIGSTOP)
            pane.wait(f"the shell's prompt '$' after the game is stopped (then {resume})",
                      lambda: pane.cursor_line() == "$")
            # The terminal as a shell leaves it for its own reading: its ordinary mode, with echo.
            pane.type("stty sane")
            pane.press("Enter")
            # (Typed in the editor's mode, which echoes nothing: the shell's next prompt follows
            # the last on the same line.)
            pane.wait("the ordinary mode of the terminal",
                      lambda: {"icanon", "echo"} <= pane.modes())
            pane.wait("the shell's prompt '$' after stty", lambda: pane.cursor_line() == "$ $")
            if resume == "bg":
                # In the background the game leaves the terminal alone (setting it there would
                # stop it again) and waits for a key, until `fg` brings it back.
                pane.type("bg")
                pane.press("Enter")
                pane.wait("the shell's prompt '$' after 'bg'",
                          lambda: pane.cursor_line() == "$" and
                          any(line.endswith("$ bg") for line in pane.visible()))
                time.sleep(0.3)  # time for a game that touches the terminal to be stopped by it
                if game_state(pid) != "S":
                    pane.fail(f"the game in the background is in state {game_state(pid)!r}, not "
                              "waiting for a key ('S')")
            pane.type("fg")
            pane.press("Enter")
            pane.wait_for_line(START_PROMPT + "mk", len(START_PROMPT) + 2)
            pane.wait("the editor's mode of the terminal after 'fg'",
                      lambda: {"-icanon", "-echo"} <= pane.modes())
            # Each key shows as typed, and what the keys make is what the game carries out.
            for keys, shown, column in ((["BSpace"], "m", 13), (["k", "t"], "mkt", 15),
                                        (["Left", "Left"], "mkt", 13), (["End"], "mkt", 15),
                                        (["BSpace"], "mk", 14)):
                pane.press(*keys)
                pane.wait_for_line(START_PROMPT + shown, len(START_PROMPT) + column - 12,
                                   lambda: f"debris {debris_in(pane.cursor_line())!r} after {keys}"
                                   if debris_in(pane.cursor_line()) is not None else None)
        pane.type("t")
        pane.press("Enter")
        pane.wait_for_line(START_PROMPT, len(START_PROMPT))
        if "Fuel :7.0      Holdspace :20t" not in pane.everything():
            pane.fail("'mk', stopped, resumed and ended with 't' did not show the market")

    def test_a_resized_window_draws_the_line_again(self):
        pane = self.pane
        pane.start_game()
        pane.type("jump le")
        pane.wait_for_line(START_PROMPT + "jump le", len(START_PROMPT) + 7)
        pane.tmux("resize-window", "-x", str(WIDTH - 30), "-y", str(HEIGHT - 10))
        pane.wait_for_line(START_PROMPT + "jump le", len(START_PROMPT) + 7)
        # Narrower than the line: the editor wraps it at the new width ("Cash :100.0>jum", then
        # "p le"), so a rub-out takes the last character off the second row.
        pane.resize(15)
        pane.wait_for_line("p le", 4)
        pane.press("BSpace")
        pane.wait_for_line("p l", 3)
        pane.resize(WIDTH - 30)
        pane.type("eesti")
        pane.press("Enter")
        pane.wait_for_line("Cash :100.0>", len(START_PROMPT))
        if "System:  LEESTI" not in pane.everything():
            pane.fail("the line typed across the resize did not jump to LEESTI")

    def test_edits_after_a_resize_show_as_they_are_made(self):
        pane = self.pane
        # Each round types a line at the width the last round left, changes the width, edits the
        # line and carries it out: wider than the line, narrower than it (wrapped over rows),
        # wider again with a line that was wrapped, and last exactly as wide as the prompt and the
        # line, with the cursor just past the end of the row. After every key the screen holds
        # what it held before the line was typed, then the prompt and the line as the editor holds
        # it, with the cursor where the editor has it. (The exact fit comes last: the row it
        # fills stays marked as wrapped, and a later change of width would join the empty row
        # after it to it, as the terminal rewraps its rows.)
        pane.start_game()
        cash = 1000  # tenths of a credit
        # The keys, and the line and the cursor's place in it that each leaves.
        edits = [
            (["Left", "Left", "Left"], "cash 1234567", 9),
            (["C-k"], "cash 1234", 9),
            (["Left", "Left"], "cash 1234", 7),
            (["C-d"], "cash 124", 7),
            (["BSpace"], "cash 14", 6),
            ("9", "cash 194", 7),
        ]
        before_width = WIDTH
        # The widths, and whether the cursor stands at the start of the line (after Ctrl-A) when
        # the width changes, rather than at its end.
        for width, at_start in ((70, False), (15, False), (40, True), (9, True), (100, False),
                                (25, False)):
            prompt = f"Cash :{cash // 10}.{cash % 10}>"
            before = pane.joined()
            if before[-1] != prompt:
                pane.fail(f"the last line is {before[-1]!r}, not the prompt {prompt!r}")

            def shows(what, line, point, columns=width):
                """Waits for the screen to hold what it held before, then the prompt and `line`
                with the cursor before its character `point`, `columns` wide."""
                def there():
                    x, _ = pane.cursor()
                    return (pane.joined() == before[:-1] + [prompt + line] and
                            x == (len(prompt) + point) % columns)
                try:
                    pane.wait(f"{what}: {prompt + line!r} with the cursor before character {point} "
                              f"of the line, {columns} wide", there)
                except CheckFailed as failure:
                    now = pane.joined()
                    first = next((i for i, (a, b) in enumerate(zip(now, before)) if a != b),
                                 min(len(now), len(before)))
                    raise CheckFailed(f"{failure}\nthe lines as written, from the first that "
                                      f"differs from before the line was typed:\n  before: "
                                      f"{before[first:]!r}\n  now:    {now[first:]!r}") from None

            pane.type("cash 1234567")
            shows("the typed line", "cash 1234567", 12, before_width)
            if at_start:
                pane.press("C-a")
                shows("Ctrl-A", "cash 1234567", 0, before_width)
            pane.resize(width)
            shows("the window's new width", "cash 1234567", 0 if at_start else 12)
            if at_start:
                pane.press("C-e")
                shows("Ctrl-E", "cash 1234567", 12)
            for keys, line, point in edits:
                if isinstance(keys, str):
                    pane.type(keys)
                else:
                    pane.press(*keys)
                shows(f"{keys}", line, point)
            pane.press("Enter")
            cash += 1940
            pane.wait(f"the game to carry out 'cash 194' ({width} wide)",
                      lambda: pane.joined()[-1] == f"Cash :{cash // 10}.{cash % 10}>")
            before_width = width

    def test_the_line_rules_hold_at_a_terminal(self):
        pane = self.pane
        pane.start_game()
        # Nineteen characters are a line; twenty are refused whole, as on a pipe.
        for typed, answer in (("cash 12345.67890123", None),
                              ("cash 12345.678901234", "Line too long (19 characters at most)")):
            prompt = pane.cursor_line()
            pane.type(typed)
            pane.press("Enter")
            pane.wait("the next prompt", lambda: pane.cursor_line() != prompt + typed and
                      PROMPT.fullmatch(pane.cursor_line()) is not None)
            lines = pane.everything()
            after = lines[max(i for i, line in enumerate(lines) if line == prompt + typed) + 1:]
            if answer is None and pane.cursor_line() != "Cash :12445.6>":
                pane.fail(f"{typed!r} ({len(typed)} characters) was not carried out")
            if answer is not None and (answer not in after or pane.cursor_line() != prompt):
                pane.fail(f"{typed!r} ({len(typed)} characters) was not refused whole")
        # An empty line is answered, and does not go into the history: Up gives the line before.
        pane.press("Enter")
        pane.wait("the bad command's answer", lambda: " Bad command ()" in pane.everything())
        pane.press("Up")
        pane.wait_for_line(pane.cursor_line().split(">")[0] + ">cash 12345.678901234")
        pane.press("C-u")
        # A carriage return typed as a character (Ctrl-V Ctrl-M, drawn "^M") after nineteen is
        # not part of the line, as before a line feed on a pipe: 12445.6 + 12345.6 = 24791.2.
        pane.wait_for_line("Cash :12445.6>", len("Cash :12445.6>"))
        pane.type("cash 12345.67890123")
        pane.press("C-v")
        # The return is typed once the editor waits for the key to take as it is, with the
        # terminal no longer turning a return into a line feed.
        pane.wait("the editor's quote mode after Ctrl-V", lambda: "-icrnl" in pane.modes())
        pane.press("C-m", "Enter")
        pane.wait("the prompt 'Cash :24791.2>' after the line with the return",
                  lambda: pane.cursor_line() == "Cash :24791.2>",
                  lambda: "the line with the return was refused"
                  if pane.cursor_line() == "Cash :12445.6>" else None)
        # quit ends the editor's loop and the game, with status 0.
        pane.press("C-u")
        pane.type("quit")
        pane.press("Enter")
        pane.wait("the game to end with 'status=0' and the shell's prompt",
                  lambda: pane.cursor_line() == "$" and "status=0" in pane.everything())

    def test_a_full_line_takes_no_more(self):
        pane = self.pane
        pane.start_game()
        refused = "Line too long (19 characters at most)"
        # The editor holds twenty characters, the longest line and one more: what is typed past
        # them is not shown, and the line is refused at Enter; made shorter than twenty, the
        # line shown is the line carried out. The keys, the line they leave, and the cash after
        # Enter (None: refused, as the same bytes on a pipe are).
        rows = [
            ([("type", "cash 12345.678901234567")], "cash 12345.678901234", None),
            ([("type", "cash 1" + "2" * 2000)], "cash 1" + "2" * 14, None),
            ([("type", "cash 12345.678901234567"), ("press", "BSpace")], "cash 12345.67890123",
             "Cash :12445.6>"),
            # A return typed as a character fills the line; a key after it is counted: on a
            # pipe "cash 12345.67890123\r9" is too long.
            ([("type", "cash 12345.67890123"), ("press", "C-v"), ("press", "C-m"),
              ("type", "9")], "cash 12345.67890123^M", None),
            # What was dropped is forgotten once the line is shorter than twenty: the return
            # then fills it again, and ends the line as on a pipe.
            ([("type", "cash 12345.678901234567"), ("press", "BSpace"), ("press", "C-v"),
              ("press", "C-m")], "cash 12345.67890123^M", "Cash :24791.2>"),
            # A line made longer by a yank is cut back to twenty characters.
            ([("type", "cash 1234567"), ("press", "C-a"), ("press", "C-k"), ("press", "C-y"),
              ("press", "C-y")], "cash 1234567cash 123", None),
            ([("type", "cash 1234567"), ("press", "C-a"), ("press", "C-k"), ("press", "C-y"),
              ("press", "C-y"), ("press", "C-u"), ("type", "cash 1")], "cash 1",
             "Cash :24792.2>"),
        ]
        for keys, shown, cash in rows:
            with self.subTest(shown=shown[:30]):
                prompt = pane.cursor_line()
                for how, what in keys:
                    if how == "type":
                        pane.type(what)
                    else:
                        pane.press(what)
                    if what == "C-v":
                        # The next key once the editor waits for it to take as it is.
                        pane.wait("the editor's quote mode after Ctrl-V",
                                  lambda: "-icrnl" in pane.modes())
                pane.wait_for_line(prompt + shown, len(prompt + shown) % WIDTH)
                pane.press("Enter")
                after = cash if cash is not None else prompt
                pane.wait(f"the prompt {after!r} after Enter",
                          lambda: pane.cursor_line() == after and
                          pane.everything()[-3:-1] in (["", ""], [refused, ""]))
                lines = pane.everything()
                answer = lines[max(i for i, line in enumerate(lines) if line == prompt + shown) + 2]
                if (answer == refused) != (cash is None):
                    pane.fail(f"{shown!r} was {'refused' if answer == refused else 'carried out'}")


class OwnTerminal(unittest.TestCase):
    """The game on a pseudo-terminal of the test's own (Pty)."""

    @classmethod
    def setUpClass(cls):
        skip_unless_lines_are_edited()

    def start(self, argv=None, cwd=None):
        game = Pty(argv or [GAME], cwd)
        self.addCleanup(game.close)
        return game

    def test_ctrl_c_under_make_leaves_make_silent(self):
        # make runs the game as `make play` does, in make's own process group, so a SIGINT from
        # the terminal would reach make too, and make would report the game's death. Read as a
        # key, Ctrl-C ends the game with status 0, and make ends with it, saying nothing.
        make = shutil.which("make")
        if make is None:
            self.skipTest("make not found")
        folder = tempfile.mkdtemp(prefix="qv-make-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "Makefile"), "w") as makefile:
            makefile.write(f"SHELL := /bin/bash\n.SHELLFLAGS := -o pipefail -c\n"
                           f"play:\n\t@{shlex.quote(GAME)}\n")
        game = self.start([make, "--no-print-directory", "play"], cwd=folder)
        game.pump(until=START_PROMPT.encode())
        deadline = time.monotonic() + WAIT
        while termios.tcgetattr(game.fd)[6][termios.VINTR] != b"\0":
            if time.monotonic() > deadline:
                raise CheckFailed("the editor never took the intr key off the terminal")
            time.sleep(POLL)
        since = len(game.output)
        game.pump(b"mk\x03")
        status = game.wait()
        shown = bytes(game.output[since:])
        if (status, shown) != (0, b"mk\r\n"):
            raise CheckFailed(f"Ctrl-C under make: make ended with status {status} after "
                              f"{shown!r}, not 0 after b'mk\\r\\n'")

    def test_a_line_of_ten_megabytes_is_refused_in_little_memory(self):
        game = self.start()
        game.pump(until=START_PROMPT.encode())
        before = game.peak_kib()
        line = "cash 1" + "9" * 10_000_000
        # The answer on a pipe: what follows the first prompt.
        answer = piped(GAME, line + "\n").split(START_PROMPT)[1]
        if "Line too long (19 characters at most)" not in answer:
            raise CheckFailed(f"on a pipe the line is answered {answer!r}")
        since = len(game.output)
        game.pump(line.encode() + b"\r", until=b"\n" + START_PROMPT.encode(), since=since,
                  seconds=60)
        peak = game.peak_kib()
        # The sanitizers' shadow memory is theirs, not the game's: there the line may add no more
        # than the bound itself.
        if (peak - before if SANITIZED else peak) >= 8 * 1024:
            raise CheckFailed(f"the game held {peak} KiB at its peak (VmHWM), {before} KiB before "
                              f"the line: over 8 MiB")
        # The line's first twenty characters shown, then the pipe's answer, line by line.
        wanted = (line[:20] + "\r\n" + answer.replace("\n", "\r\n") + START_PROMPT).encode()
        if bytes(game.output[since:]) != wanted:
            raise CheckFailed(f"after the prompt the terminal shows "
                              f"{bytes(game.output[since:since + 200])!r}, not {wanted!r}")
        game.pump(b"quit\r")
        if game.wait() != 0:
            raise CheckFailed(f"quit after the refusal ended the game with status {game.status}")


def main():
    global GAME, LINE_EDITING, SANITIZED, ATLAS
    parser = argparse.ArgumentParser(description="The game in a real terminal (tmux).")
    parser.add_argument("--game", required=True, help="the game's program")
    parser.add_argument("--line-editing", action="store_true",
                        help="the build has line editing: a game that does not edit lines fails")
    parser.add_argument("--sanitized", action="store_true",
                        help="the game has the sanitizers: memory is bounded by its growth")
    parser.add_argument("--atlas", help="the atlas, to hold the advisor's plans to its own")
    options, tests = parser.parse_known_args()
    GAME, LINE_EDITING = os.path.abspath(options.game), options.line_editing
    SANITIZED = options.sanitized
    ATLAS = os.path.abspath(options.atlas) if options.atlas else None

    def clean_up(signum, frame):
        for pane in list(PANES):
            pane.close()
        # At once: unittest would take an exit raised here for a test's error, and go on.
        sys.stdout.flush()
        os._exit(128 + signum)
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, clean_up)
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
