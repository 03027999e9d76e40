#!/usr/bin/env python3
"""Plays every marked example of the README and the manual pages through the real programs.

A document marks each of its examples with the kind of example it is, on the line before it:
in Markdown an HTML comment before a code block, `<!-- example: KIND -->`; in a manual page a
comment before an .EX block, `.\\" example: KIND`. Every code block of the README and every .EX
block of a manual page carries a mark, so that an example added without one fails here.

Kinds:
  session   a game copied from a terminal: what was typed follows each prompt (`Cash :100.0>m`),
            and the game's answers follow. The typed lines are piped into a new game, and its
            output must be the block with each typed line and the line feed after it taken out.
            A block that ends on a prompt with nothing typed after it ends the input there.
  shell     commands after `$ `, each followed by what it prints; a command line that ends in
            `|` or `\\` goes on on the next line.
  command   (manual pages) a block of commands, run in turn; the `output` block that follows it,
            if any, is what they print together.
  output    (manual pages) the output of the `command` block before it.
  commands  commands, one a line (continued as in `shell`), each of which must succeed; what
            they print is not compared.
  build     build, install and packaging commands: the CI stages that run them check them.
  form      the form of a command or a document, with names to fill in: nothing to run.

A line `...` (indented or not) in an expected output stands for any number of lines, and the rest is compared
around it, byte for byte; the line feed at the very end of an output is not compared, since a
block cannot show whether there is one. Commands run under bash in a scratch
directory shared by the examples of a document, where the programs are as the README's two
set-up commands leave them (the game ./build/game/quorvantix from `make play`, the atlas
./build/release/quorvantix-atlas from `make test`), and must exit with 0 and write nothing on
standard error.
A README's commands run as a reader types them, with PATH as a fresh login shell has it
(less any folder holding an installed quorvantix or quorvantix-atlas): a program of the
project that the shell cannot find (status 127, which the shell says on standard error) fails
its example; a pipeline's status is its last command's, since one that stops reading early
(`head`) may end the one before it by SIGPIPE. A manual page's examples
use the installed names, so the build's programs are first on PATH for them. An example
that needs an outside tool this machine lacks (jq, rsvg-convert) is skipped and the tool
named.

Usage: examples_test.py [--game FILE] [--atlas FILE] [TEST...]
  Examples.test_readme, Examples.test_game_manual and Examples.test_atlas_manual play the
  examples of README.md, man/quorvantix.6 and man/quorvantix-atlas.6, each a subtest; the
  tests of ExampleReading read blocks worked by hand, and need no program.
Exit status: 0 the tests passed, 1 one did not (each failure shown: an example that does not
match, or a document that cannot be read as marked), 77 skipped: no game was given, or every
example of the document needs a tool this machine lacks.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass, field

sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import python_tests  # noqa: E402

KINDS = {"session", "shell", "command", "output", "commands", "build", "form"}
# An elision may be indented as the lines around it are.
ELISION = re.compile(r"^\s*\.\.\.$")
PROMPT = re.compile(r"^(Cash :-?[0-9]+\.[0-9]>)(.*)$")
# A command line that ends in a pipe or a backslash goes on on the next line.
CONTINUED = re.compile(r"(\||\\)\s*$")
# Programs an example may use beyond the game, the atlas and the shell's own.
OPTIONAL_TOOLS = ("jq", "rsvg-convert")
PROGRAMS = ("quorvantix", "quorvantix-atlas")
# Where the README's set-up leaves each program: `make play` builds the game alone, `make test`
# the release build with the atlas.
BUILT_AT = {"quorvantix": "build/game", "quorvantix-atlas": "build/release"}
# What bash says of a command it cannot find, or of a path that is not there.
NOT_FOUND = re.compile(r"^bash: line \d+: (\S+): (?:command not found|No such file or directory)$",
                       re.M)
TIMEOUT = 120
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The programs, from the command line.
GAME = None
ATLAS = None


class BadDocument(Exception):
    pass


@dataclass
class Example:
    document: str
    line: int  # of the block's first line, counting from 1
    kind: str
    lines: list
    output: list = None  # a manual page's command: the output block that follows it
    output_line: int = 0
    notes: list = field(default_factory=list)

    def where(self):
        return f"{os.path.basename(self.document)}:{self.line}"


# --- Reading the documents ---------------------------------------------------------------


def marked(match, path, number):
    """The kind a mark names, and the line it is on."""
    if match.group(1) not in KINDS:
        raise BadDocument(f"{path}:{number}: unknown kind of example '{match.group(1)}'")
    return match.group(1), number


def markdown_examples(path, text):
    lines = text.split("\n")
    examples = []
    mark = re.compile(r"^<!-- example: ([a-z]+) -->$")
    pending = None
    i = 0
    while i < len(lines):
        line = lines[i]
        m = mark.match(line)
        if m:
            pending = marked(m, path, i + 1)
            i += 1
            continue
        fenced = line.startswith("```")
        indented = line.startswith("    ") and (i == 0 or lines[i - 1].strip() == "")
        if not (fenced or indented):
            if line.strip() and pending and not line.startswith("<!--"):
                raise BadDocument(f"{path}:{pending[1]}: the mark is not followed by a code block")
            i += 1
            continue
        start = i
        block = []
        if fenced:
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                block.append(lines[i])
                i += 1
            i += 1
        else:
            while i < len(lines) and (lines[i].startswith("    ") or lines[i].strip() == ""):
                block.append(lines[i][4:])
                i += 1
            while block and block[-1] == "":  # an indented block ends at its last text
                block.pop()
        if pending is None:
            raise BadDocument(f"{path}:{start + 1}: a code block without an example mark")
        examples.append(Example(path, start + 1, pending[0], block))
        pending = None
    return examples


ROFF_ESCAPES = {
    r"\-": "-",
    r"\(aq": "'",
    r"\(ti": "~",
    r"\(dq": '"',
    r"\e": "\\",
    r"\&": "",
    r"\~": " ",
}


def unroff(path, number, line):
    out = []
    i = 0
    while i < len(line):
        if line[i] != "\\":
            out.append(line[i])
            i += 1
            continue
        for escape, value in ROFF_ESCAPES.items():
            if line.startswith(escape, i):
                out.append(value)
                i += len(escape)
                break
        else:
            raise BadDocument(f"{path}:{number}: an escape the examples do not read: {line[i:i + 4]!r}")
    return "".join(out)


def manual_examples(path, text):
    lines = text.split("\n")
    examples = []
    mark = re.compile(r'^\.\\" example: ([a-z]+)$')
    pending = None
    i = 0
    while i < len(lines):
        m = mark.match(lines[i])
        if m:
            pending = marked(m, path, i + 1)
        elif lines[i] == ".EX":
            if pending is None:
                raise BadDocument(f"{path}:{i + 1}: an .EX block without an example mark")
            start = i + 1
            block = []
            i += 1
            while i < len(lines) and lines[i] != ".EE":
                if lines[i].startswith("."):
                    raise BadDocument(f"{path}:{i + 1}: a request inside an example")
                block.append(unroff(path, i + 1, lines[i]))
                i += 1
            kind = pending[0]
            if kind == "output":
                if not examples or examples[-1].kind != "command" or examples[-1].output is not None:
                    raise BadDocument(f"{path}:{start}: an output block that follows no command block")
                examples[-1].output = block
                examples[-1].output_line = start + 1
            else:
                examples.append(Example(path, start + 1, kind, block))
            pending = None
        elif pending and lines[i] not in (".PP", ".RS", ".RE") and not lines[i].startswith('.\\"'):
            raise BadDocument(f"{path}:{pending[1]}: the mark is not followed by an .EX block")
        i += 1
    return examples


def is_manual(path):
    return re.search(r"\.[0-9]$", path) is not None


def read_examples(path):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise BadDocument(f"{path}: {e.strerror}")
    return manual_examples(path, text) if is_manual(path) else markdown_examples(path, text)


# --- Comparing ---------------------------------------------------------------------------


def matches(expected, actual):
    """Whether the lines of `actual` are `expected`, each `...` line standing for any lines."""
    segments = [[]]
    for line in expected:
        if ELISION.match(line):
            segments.append([])
        else:
            segments[-1].append(line)
    if len(segments) == 1:
        return expected == actual
    first, last, middle = segments[0], segments[-1], segments[1:-1]
    if actual[: len(first)] != first or len(actual) < len(first) + len(last):
        return False
    end = len(actual) - len(last)
    if actual[end:] != last:
        return False
    at = len(first)
    for segment in middle:
        found = next((j for j in range(at, end - len(segment) + 1)
                      if actual[j:j + len(segment)] == segment), None)
        if found is None:
            return False
        at = found + len(segment)
    return True


def as_lines(text):
    """The lines of an output, less the one line feed at its very end."""
    if text.endswith("\n"):
        text = text[:-1]
    return text.split("\n") if text else []


# --- Playing -----------------------------------------------------------------------------


def session_to_script(example):
    """The typed lines of a terminal session, and the output a pipe gets from them."""
    typed = []
    expected = []
    lines = example.lines
    ended = False
    i = 0
    while i < len(lines):
        m = PROMPT.match(lines[i])
        if not m:
            expected.append(lines[i])
            i += 1
            continue
        if ended:
            raise BadDocument(f"{example.where()}: a prompt after the end of the input")
        prompt, line = m.groups()
        if i + 1 == len(lines):
            expected.append(prompt)
            if line:
                typed.append(line)
            ended = True
            i += 1
            continue
        follow = lines[i + 1]
        if ELISION.match(follow):
            raise BadDocument(f"{example.where()}: an elision right after a typed line")
        typed.append(line)
        # The line feed typed after the line is the terminal's echo: a pipe has none, so the
        # game's next bytes follow the prompt directly.
        if PROMPT.match(follow):
            expected.append(prompt)
            i += 1
        else:
            expected.append(prompt + follow)
            i += 2
    return "".join(t + "\n" for t in typed), expected


def split_commands(lines):
    """Joins a command's continued lines: one that ends in `|` or `\\` goes on."""
    commands = []
    current = None
    for line in lines:
        if current is None:
            current = line
        else:
            current += "\n" + line
        if not CONTINUED.search(current):
            commands.append(current)
            current = None
    if current is not None:
        commands.append(current)
    return commands


def shell_steps(example):
    """The (command, expected output) pairs of a shell block."""
    steps = []
    for line in example.lines:
        if line.startswith("$ "):
            steps.append([[line[2:]], []])
        elif steps and not steps[-1][1] and CONTINUED.search(steps[-1][0][-1]):
            steps[-1][0].append(line)
        elif steps:
            steps[-1][1].append(line)
        else:
            raise BadDocument(f"{example.where()}: a shell block must begin with '$ '")
    return [("\n".join(cmd), out) for cmd, out in steps]


def without_programs(path):
    """A PATH less its folders that hold one of the project's programs: the reader who has just
    set up has not installed them."""
    return os.pathsep.join(d for d in path.split(os.pathsep)
                           if d and not any(os.path.exists(os.path.join(d, p)) for p in PROGRAMS))


def fresh_path():
    """PATH as a new login shell sets it on this machine, for a home with nothing in it."""
    with tempfile.TemporaryDirectory(prefix="quorvantix-home.") as home:
        r = subprocess.run(["env", "-i", "HOME=" + home, "bash", "-l", "-c", 'printf %s "$PATH"'],
                           capture_output=True, timeout=TIMEOUT, cwd=home)
    return without_programs(r.stdout.decode())


def not_found(stderr):
    """The commands bash could not find, in what it wrote on standard error."""
    return NOT_FOUND.findall(stderr)


class Player:
    def __init__(self, game, atlas, scratch):
        self.scratch = scratch
        self.bin_dir = os.path.join(scratch, "bin")  # the installed names, for the manuals
        os.makedirs(os.path.join(scratch, "docs"))
        for name, program in (("quorvantix", game), ("quorvantix-atlas", atlas)):
            if not program:
                continue
            for folder in (self.bin_dir, os.path.join(scratch, BUILT_AT[name])):
                os.makedirs(folder, exist_ok=True)
                os.symlink(os.path.abspath(program), os.path.join(folder, name))
        self.path = fresh_path()
        self.env = dict(os.environ, LC_ALL="C")
        self.env.pop("CDPATH", None)

    def search_path(self, example):
        """Where a shell looks for commands: a reader's PATH, and for a manual page's examples,
        which name the installed programs, the build's first."""
        return self.bin_dir + os.pathsep + self.path if is_manual(example.document) else self.path

    def run(self, example, command, stdin=""):
        env = dict(self.env, PATH=self.search_path(example))
        return subprocess.run(["bash", "-c", command], cwd=self.scratch,
                              env=env, input=stdin.encode(), capture_output=True,
                              timeout=TIMEOUT)


def missing_tool(text, atlas, path):
    for tool in OPTIONAL_TOOLS:
        if re.search(r"(^|[|\s])" + re.escape(tool) + r"\b", text) and not shutil.which(tool, path=path):
            return tool
    if not atlas and "quorvantix-atlas" in text:
        return "quorvantix-atlas"
    return None


def diff(expected, actual):
    return "".join(difflib.unified_diff([l + "\n" for l in expected], [l + "\n" for l in actual],
                                        "the document", "the program", n=2))


def check_run(where, command, result, expected=None):
    faults = []
    stdout = result.stdout.decode("utf-8", "replace")
    stderr = result.stderr.decode("utf-8", "replace")
    for name in not_found(stderr):
        if os.path.basename(name) in PROGRAMS:
            faults.append(f"{where}: `{command}`: a reader's shell finds no {name} (status "
                          f"{result.returncode}): call it as ./{BUILT_AT[os.path.basename(name)]}/"
                          f"{os.path.basename(name)}")
    if result.returncode != 0:
        faults.append(f"{where}: `{command}` exited with {result.returncode}")
    if stderr:
        faults.append(f"{where}: `{command}` wrote on standard error:\n{stderr}")
    if expected is not None and not matches(expected, as_lines(stdout)):
        faults.append(f"{where}: `{command}` printed what the document does not show:\n"
                      + diff(expected, as_lines(stdout)))
    return faults


def play(example, player, atlas):
    """The faults of one example: an empty list when it matched; None when it was skipped."""
    kind = example.kind
    if kind in ("build", "form"):
        return []
    text = "\n".join(example.lines + (example.output or []))
    tool = missing_tool(text if kind != "session" else "", atlas, player.search_path(example))
    if tool:
        example.notes.append(f"skipped: {tool} is not installed")
        return None
    if kind == "session":
        script, expected = session_to_script(example)
        game = "quorvantix" if is_manual(example.document) else "./build/game/quorvantix"
        return check_run(example.where(), game, player.run(example, game, stdin=script), expected)
    if kind == "shell":
        faults = []
        for command, expected in shell_steps(example):
            faults += check_run(example.where(), command, player.run(example, command), expected)
        return faults
    if kind == "command":
        command = "\n".join(example.lines)
        where = example.where() + (f" (output at line {example.output_line})" if example.output else "")
        return check_run(where, command, player.run(example, command), example.output)
    if kind == "commands":
        faults = []
        for command in split_commands([l for l in example.lines if l.strip()]):
            faults += check_run(example.where(), command, player.run(example, command))
        return faults
    raise BadDocument(f"{example.where()}: a lone output block")


MATCH_CASES = [
    # expected, actual, whether they match
    (["a", "b"], ["a", "b"], True),
    (["a", "b"], ["a", "b", "c"], False),
    (["a", "b"], ["a", "B"], False),
    (["...", "c"], ["a", "b", "c"], True),
    (["...", "c"], ["a", "b", "c", "d"], False),
    (["a", "..."], ["a"], True),
    (["a", "...", "c"], ["x", "b", "c"], False),
    (["a", "  ...", "d"], ["a", "b", "c", "d"], True),
    (["a", "...", "c", "...", "e"], ["a", "c", "e"], True),
    (["a", "...", "d", "...", "c"], ["a", "c", "d"], False),
    (["a", "...", "a"], ["a"], False),
    ([], [], True),
    ([], [""], False),
]
SESSION_CASES = [
    # block, typed input, pipe output
    (["Cash :100.0>m", "", "Food"], "m\n", ["Cash :100.0>", "Food"]),
    (["Cash :82.0>l", "Galaxy number 1"], "l\n", ["Cash :82.0>Galaxy number 1"]),
    (["...", "Cash :1.0>q"], "q\n", ["...", "Cash :1.0>"]),
    (["Cash :1.0>", "Bad command ()", "", "Cash :1.0>"], "\n", ["Cash :1.0>Bad command ()", "", "Cash :1.0>"]),
    (["Cash :1.0>x", "Cash :-2.5>"], "x\n", ["Cash :1.0>", "Cash :-2.5>"]),
]


SHELL_CASES = [
    # block, its (command, expected output) steps
    (["$ a |", "  b", "out"], [("a |\n  b", ["out"])]),
    (["$ a \\", "b", "$ c"], [("a \\\nb", []), ("c", [])]),
    (["$ a", "x |", "y"], [("a", ["x |", "y"])]),  # output that ends in a pipe is output
]

# What bash says on standard error, and the commands it could not find in it.
NOT_FOUND_CASES = [
    ("bash: line 1: quorvantix-atlas: command not found\n", ["quorvantix-atlas"]),
    ("bash: line 3: ./build/game/quorvantix: No such file or directory\n", ["./build/game/quorvantix"]),
    ("x\nbash: line 1: jq: command not found\nbash: line 1: quorvantix: command not found\n",
     ["jq", "quorvantix"]),
    ("quorvantix: write error: Broken pipe\n", []),
]


# Documents that must be refused: an example that no test would play is a fault of the document.
UNREADABLE = [
    ("a.md", "Text.\n\n    make play\n"),  # a Markdown block without a mark
    ("a.md", "<!-- example: bogus -->\n\n    make play\n"),  # a kind no one plays
    ("a.md", "<!-- example: shell -->\n\nText, and no block.\n"),
    ("a.6", ".SH EXAMPLES\n.EX\nquorvantix\n.EE\n"),  # a manual's block without a mark
    ("a.6", '.\\" example: output\n.EX\nCash :100.0>\n.EE\n'),  # output of no command
    ("a.6", '.\\" example: command\n.EX\nquorvantix \\fBx\\fP\n.EE\n'),  # an unread escape
]


class ExampleReading(unittest.TestCase):
    """The reading of blocks, on small blocks worked by hand: a reader that matched anything, or
    lost a typed line, would pass every document."""

    def test_elisions(self):
        for expected, actual, want in MATCH_CASES:
            with self.subTest(expected=expected, actual=actual):
                self.assertEqual(matches(expected, actual), want)

    def test_sessions(self):
        for block, typed, output in SESSION_CASES:
            with self.subTest(block=block):
                self.assertEqual(session_to_script(Example("self-test", 1, "session", block)),
                                 (typed, output))

    def test_shell_blocks(self):
        for block, steps in SHELL_CASES:
            with self.subTest(block=block):
                self.assertEqual(shell_steps(Example("self-test", 1, "shell", block)), steps)

    def test_unreadable_documents(self):
        for path, text in UNREADABLE:
            with self.subTest(text=text):
                reader = manual_examples if path.endswith(".6") else markdown_examples
                with self.assertRaises(BadDocument):
                    reader(path, text)

    def test_commands_not_found(self):
        for stderr, names in NOT_FOUND_CASES:
            with self.subTest(stderr=stderr):
                self.assertEqual(not_found(stderr), names)
        # A program of the project that the shell cannot find is a fault of its own, named.
        result = subprocess.CompletedProcess([], 127, b"",
                                             b"bash: line 1: quorvantix: command not found\n")
        faults = check_run("a.md:1", "quorvantix -V", result)
        self.assertTrue(any("call it as ./build/game/quorvantix" in f for f in faults), faults)
        # The atlas is where `make test` builds it: `make play` builds the game alone.
        result = subprocess.CompletedProcess(
            [], 127, b"", b"bash: line 1: ./build/game/quorvantix-atlas: No such file or directory\n")
        faults = check_run("a.md:1", "./build/game/quorvantix-atlas -V", result)
        self.assertTrue(any("call it as ./build/release/quorvantix-atlas" in f for f in faults),
                        faults)

    def test_search_path(self):
        """A folder that holds a program of the project is not a fresh reader's, an outside
        tool is looked for on the PATH given, and the build's programs are first on a manual
        page's PATH and not on a README's."""
        with tempfile.TemporaryDirectory() as scratch:
            installed, tools, empty = (os.path.join(scratch, d)
                                       for d in ("games", "tools", "empty"))
            for folder, program in ((installed, "quorvantix-atlas"), (tools, "jq"),
                                    (empty, None)):
                os.mkdir(folder)
                if program:
                    with open(os.path.join(folder, program), "w") as f:
                        f.write("#!/bin/sh\n")
                    os.chmod(os.path.join(folder, program), 0o755)
            self.assertEqual(without_programs(os.pathsep.join((tools, installed, empty))),
                             os.pathsep.join((tools, empty)))
            for path, text, want in ((empty, "a | jq -r .", "jq"), (tools, "a | jq -r .", None),
                                     (empty, "rsvg-convert -o a.png a.svg", "rsvg-convert"),
                                     (empty, "a | jqx", None)):
                with self.subTest(text=text, path=os.path.basename(path)):
                    self.assertEqual(missing_tool(text, "atlas", path), want)
            player = Player(os.path.join(tools, "jq"), None, os.path.join(scratch, "play"))
            readme = player.search_path(Example("README.md", 1, "shell", []))
            manual = player.search_path(Example("quorvantix.6", 1, "command", []))
            self.assertNotIn(player.bin_dir, readme.split(os.pathsep))
            self.assertEqual(manual.split(os.pathsep)[0], player.bin_dir)


class Examples(unittest.TestCase):
    """Every marked example of a document, played through the programs: each a subtest."""

    def play_document(self, document):
        if GAME is None:
            self.skipTest("no game given (--game): the examples are not played")
        try:
            examples = read_examples(os.path.join(ROOT, document))
        except BadDocument as e:
            self.fail(str(e))
        played = skipped = 0
        with tempfile.TemporaryDirectory(prefix="quorvantix-examples.") as scratch:
            player = Player(GAME, ATLAS, scratch)
            for example in examples:
                with self.subTest(example.where()):
                    try:
                        found = play(example, player, ATLAS)
                    except subprocess.TimeoutExpired as e:
                        found = [f"{example.where()}: `{e.cmd[-1]}` took more than {TIMEOUT} s"]
                    if found is None:
                        skipped += 1
                        self.skipTest(f"{example.kind}: {'; '.join(example.notes)}")
                    if example.kind not in ("build", "form"):
                        played += 1
                    if found:
                        self.fail("\n".join(found))
        print(f"{played} examples played, {skipped} skipped", flush=True)
        if skipped and not played:
            self.skipTest("every example was skipped")

    def test_readme(self):
        self.play_document("README.md")

    def test_game_manual(self):
        self.play_document("man/quorvantix.6")

    def test_atlas_manual(self):
        self.play_document("man/quorvantix-atlas.6")


def main():
    global GAME, ATLAS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", help="the game's program")
    parser.add_argument("--atlas", help="the atlas's program, if built")
    options, tests = parser.parse_known_args()
    GAME, ATLAS = options.game, options.atlas
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
