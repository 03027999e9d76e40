#!/usr/bin/env python3
"""The game as installed and as packaged for Debian.

Usage: package_test.py OPTIONS [TEST...]

Deb checks the package that `package_steps.sh make-deb` made and unpacked in the scratch
directory, Install the prefix that `package_steps.sh make-install` installed there (CTest runs
the two steps first, as fixtures); Maintainer configures builds of its own in the scratch
directory, to see where the package's maintainer comes from.

OPTIONS are package_steps.sh's (all needed): --scratch DIR, --build DIR, --game FILE,
--source DIR, --version X.Y.Z, --libedit ON|OFF, --atlas ON|OFF, --maintainer "Name
<address>", --cmake FILE, --cpack FILE.

Exit status: 0 passed, 1 failed (each fault shown), 77 skipped: a tool the check needs is not
installed, or the step it checks was skipped.
"""
import argparse
import fnmatch
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ among the sources
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import python_tests  # noqa: E402
import readme_links  # noqa: E402

# From the command line (see main).
OPTIONS = None
TIMEOUT = 300  # seconds for any one program; a configure on a busy machine


# ----------------------------------------------------------------------------------------
# Running the tools


def run(args, cwd=None, env=None, stdin=None):
    """Runs a program: its status and its standard output and error, together as one text."""
    done = subprocess.run(args, cwd=cwd, env=env, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=TIMEOUT, check=False)
    return done.returncode, done.stdout.decode(errors="replace")


def output(args):
    """What a program writes on standard output, as a shell's $(...) takes it: the line feeds
    at its end dropped."""
    done = subprocess.run(args, capture_output=True, timeout=TIMEOUT, check=False)
    return done.stdout.decode(errors="replace").rstrip("\n")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def text_of(path):
    return read(path).decode()


def gunzipped(path):
    return gzip.decompress(read(path)).decode()


def skip_without(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise unittest.SkipTest(f"{tool} is not installed")


def files_below(root):
    """Every file below `root` (directories aside, links to them not), relative to it, sorted."""
    found = []
    for folder, folders, files in os.walk(root):
        links = [d for d in folders if os.path.islink(os.path.join(folder, d))]
        for name in files + links:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def readme_link_targets(page):
    """The relative paths a Markdown page links or shows, each once, sorted."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().splitlines()
    return sorted({path.removeprefix("./") for _, path in readme_links.links(lines)})


def page_link_faults(page, what):
    """The faults of a page's relative links and images: each that names no file beside it,
    by its line; a page with none was not read."""
    with open(page, encoding="utf-8") as f:
        listed = list(readme_links.links(f.read().splitlines()))
    if not listed:
        return [f"{what} has no relative link: the links were not read"]
    folder = os.path.dirname(page)
    return [f"{what} line {number} links {target}, which is not installed beside it"
            for number, target in listed if not os.path.isfile(os.path.join(folder, target))]


# A short game: the market, a purchase, the chart, a report, a jump and the market there.
SCRIPT = b"mkt\nb fo 2\nlocal\ninfo diso\nj diso\nmkt\nquit\n"
# A section table that says a program's symbols or debugging information are still in it.
NOT_STRIPPED = re.compile(r"\.(symtab|debug_info)( |$)", re.M)


def licence_text():
    """The MIT licence's grant and notice as LICENSE has it, trailing spaces and trailing empty
    lines dropped."""
    lines = text_of(os.path.join(OPTIONS.source, "LICENSE")).split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("Permission is hereby "
                                                                        "granted"))
    kept = [line.rstrip() for line in lines[start:]]
    while kept and not kept[-1]:
        kept.pop()
    return kept


# ----------------------------------------------------------------------------------------
# Checks that the package and the prefix share


class Checks(unittest.TestCase):
    """What the package's checks and the prefix's share."""

    STEP = None  # the fixture whose work a class checks: "deb" or "install"

    @classmethod
    def setUpClass(cls):
        if cls.STEP is None:
            return
        skipped = os.path.join(OPTIONS.scratch, cls.STEP + ".skipped")
        if os.path.exists(skipped):
            raise unittest.SkipTest(text_of(skipped).strip().removeprefix("skipped: "))
        if not os.path.exists(os.path.join(OPTIONS.scratch, cls.STEP + ".made")):
            raise AssertionError(f"the {cls.STEP} step did not make what this check reads "
                                 f"(package_steps.sh make-{cls.STEP})")

    def assert_files(self, root, expected, what):
        self.assertEqual(files_below(root), sorted(expected),
                         f"{what}: the files differ from the expected ones")

    def assert_gzip_n(self, path):
        """gzip data written by gzip -n: no file name, no time stamp."""
        with self.subTest(gzip=os.path.basename(path)):
            try:
                gunzipped(path)
            except (OSError, EOFError) as e:
                self.fail(f"{path} is not gzip data: {e}")
            header = read(path)[:8]
            self.assertFalse(header[3] & 8 or any(header[4:8]),
                             f"{path} keeps a file name or a time stamp in its gzip header "
                             "(made without -n)")

    def assert_man_page(self, page, program="quorvantix"):
        """The page formats, with NAME as a section and the program's name under it."""
        with self.subTest(man=os.path.basename(page)):
            if shutil.which("man") is None:
                self.skipTest("man is not installed, the page is not formatted")
            status, text = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="80"))
            self.assertEqual(status, 0, f"man -l {page} failed:\n{text}")
            lines = text.split("\n")
            named = [after for line, after in zip(lines, lines[1:]) if line == "NAME"]
            self.assertTrue(any(re.match(r" +" + re.escape(program) + r" +- ", line)
                                for line in named),
                            f"man -l {page} shows no NAME section naming {program}:\n"
                            + "\n".join(lines[:20]))

    def assert_atlas_runs(self, atlas, where):
        with self.subTest(atlas=where):
            self.assertTrue(os.access(atlas, os.X_OK), f"{where} has no program "
                            f"{os.path.basename(atlas)}: the atlas is not run")
            _, said = run([atlas, "--version"])
            self.assertEqual(said.rstrip("\n"), f"quorvantix-atlas {OPTIONS.version}",
                             f"the atlas in {where} does not say its version")

    def assert_stripped(self, program, what):
        with self.subTest(stripped=what):
            if shutil.which("readelf") is None:
                self.skipTest("readelf is not installed: whether it is stripped is not known")
            self.assertIsNone(NOT_STRIPPED.search(output(["readelf", "-S", "-W", program])),
                              f"the packaged {what} is not stripped")


# ----------------------------------------------------------------------------------------
# The Debian package


class Deb(Checks):
    """The package cpack made, and what dpkg-deb unpacked from it."""

    STEP = "deb"

    def setUp(self):
        self.deb = os.path.join(OPTIONS.scratch, "deb", "package.deb")
        self.root = os.path.join(OPTIONS.scratch, "deb", "root")

    def field(self, name):
        return output(["dpkg-deb", "-f", self.deb, name])

    def test_control(self):
        name = os.path.basename(os.readlink(self.deb))
        arch = output(["dpkg", "--print-architecture"]) if shutil.which("dpkg") else "*"
        with self.subTest("the package's name"):
            self.assertTrue(fnmatch.fnmatchcase(name, f"quorvantix_{OPTIONS.version}_{arch}"
                                                ".deb"), f"the package is named {name}, not "
                            f"quorvantix_{OPTIONS.version}_{arch}.deb")
        want = {"Package": "quorvantix", "Version": OPTIONS.version, "Section": "games",
                "Priority": "optional", "Maintainer": OPTIONS.maintainer}
        if arch != "*":
            want["Architecture"] = arch
        for field, value in want.items():
            with self.subTest(field=field):
                self.assertEqual(self.field(field), value)
        with self.subTest(field="Description"):
            self.assertIn("\n", self.field("Description"), "Description has no long "
                          "description")
        depends, recommends = self.field("Depends"), self.field("Recommends")
        # The game links the C library alone (the C++ runtime is in it); the atlas links the
        # C++ runtime too. libedit is opened at a terminal only: recommended, not depended on.
        for needed in ["libc6"] + (["libstdc++6"] if OPTIONS.atlas else []):
            with self.subTest(depends=needed):
                self.assertRegex(f", {depends},", ", " + re.escape(needed) + "[ ,]",
                                 f"Depends does not name {needed}")
        with self.subTest(field="Depends"):
            if not OPTIONS.atlas:
                self.assertNotIn("libstdc++", depends, "Depends names libstdc++, which the "
                                 "game has linked in")
            self.assertNotIn("libedit", depends,
                             "Depends names libedit, which the game only opens at a terminal")
        with self.subTest(field="Recommends"):
            if OPTIONS.libedit:
                self.assertEqual(recommends, "libedit2")
            else:
                self.assertNotIn("libedit", recommends,
                                 "Recommends names libedit, which the game does not open")

    def test_contents(self):
        packaged = ["usr/games/quorvantix", "usr/share/man/man6/quorvantix.6.gz",
                    "usr/share/doc/quorvantix/copyright", "usr/share/doc/quorvantix/changelog.gz"]
        if OPTIONS.atlas:
            packaged += ["usr/games/quorvantix-atlas", "usr/share/man/man6/quorvantix-atlas.6.gz"]
        with self.subTest("the files"):
            self.assert_files(self.root, packaged, "the package")
        # What is in it, with its modes and owners: directories 0755, programs 0755, other
        # files 0644, all root's.
        for line in output(["dpkg-deb", "-c", self.deb]).split("\n"):
            mode, owner, _, _, _, path = line.split(None, 5)
            path = path.removeprefix("./")
            if path.endswith("/"):
                want = "drwxr-xr-x"
            elif path.startswith(("usr/games/", "usr/bin/")):
                want = "-rwxr-xr-x"
            else:
                want = "-rw-r--r--"
            with self.subTest(path=path):
                self.assertEqual((mode, owner), (want, "root/root"))

    def test_plays(self):
        packaged = os.path.join(self.root, "usr/games/quorvantix")
        self.assertTrue(os.access(packaged, os.X_OK),
                        "the package has no program usr/games/quorvantix: it is not played")
        self.assert_stripped(packaged, "game")
        # The packaged game and the build's play the script to the same bytes.
        with self.subTest("the packaged game plays as the build's"):
            built_status, built = run([OPTIONS.game], stdin=SCRIPT)
            packaged_status, played = run([packaged], stdin=SCRIPT)
            self.assertEqual((built_status, packaged_status), (0, 0),
                             "the script's status with the build's game and the packaged one")
            self.assertIn("\nSystem:  DISO\n", built, "the build's game never showed the "
                          "report on Diso")
            self.assertEqual(played, built, "the packaged game's output differs from the "
                             "build's")
        if OPTIONS.atlas:
            atlas = os.path.join(self.root, "usr/games/quorvantix-atlas")
            if os.access(atlas, os.X_OK):
                self.assert_stripped(atlas, "atlas")
            self.assert_atlas_runs(atlas, "the package")

    def test_manual(self):
        page = os.path.join(self.root, "usr/share/man/man6/quorvantix.6.gz")
        self.assert_gzip_n(page)
        with self.subTest("the page is man/quorvantix.6"):
            text = gunzipped(page)
            first = next((line for line in text.split("\n")
                          if not line.startswith(('.\\"', "'\\\""))), "")
            self.assertTrue(first.startswith(".TH QUORVANTIX 6 "),
                            f"the manual page starts with {first!r}, not '.TH QUORVANTIX 6'")
            self.assertEqual(text, text_of(os.path.join(OPTIONS.source, "man/quorvantix.6")),
                             "the packaged manual page is not man/quorvantix.6")
        self.assert_man_page(page)
        if OPTIONS.atlas:
            page = os.path.join(self.root, "usr/share/man/man6/quorvantix-atlas.6.gz")
            self.assert_gzip_n(page)
            with self.subTest("the page is man/quorvantix-atlas.6"):
                self.assertEqual(gunzipped(page), text_of(os.path.join(
                    OPTIONS.source, "man/quorvantix-atlas.6")),
                    "the packaged atlas manual page is not man/quorvantix-atlas.6")
            self.assert_man_page(page, "quorvantix-atlas")

    def test_changelog(self):
        path = os.path.join(self.root, "usr/share/doc/quorvantix/changelog.gz")
        self.assert_gzip_n(path)
        with self.subTest("the changelog"):
            self.check_changelog(gunzipped(path))
        with self.subTest("the copyright file"):
            self.check_copyright(os.path.join(self.root, "usr/share/doc/quorvantix/copyright"))

    def check_changelog(self, changelog):
        """The changelog's entries, the template filled in, each with the maintainer's
        trailer."""
        lines = changelog.split("\n")
        self.assertRegex(lines[0], r"^quorvantix \(" + re.escape(OPTIONS.version) +
                         r"\) [a-z-]+; urgency=",
                         f"the changelog's first line is not an entry for quorvantix "
                         f"{OPTIONS.version}")
        # The source is a template: each entry's trailer names the maintainer as
        # @QV_MAINTAINER@.
        template = text_of(os.path.join(OPTIONS.source, "cmake/debian/changelog")).rstrip("\n")
        filled = template.replace("@QV_MAINTAINER@", OPTIONS.maintainer)
        self.assertNotEqual(filled, template, "cmake/debian/changelog names no "
                            "@QV_MAINTAINER@ to fill")
        self.assertEqual(changelog, filled + "\n", "the packaged changelog is not "
                         f"cmake/debian/changelog with {OPTIONS.maintainer!r} filled in")
        # Every entry ends with the maintainer's trailer: " -- Name <address>  Thu, 24 Dec 2026
        # 12:00:00 +0000".
        date = (r"[A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                r"[+-][0-9]{4}")
        entries = sum(line.startswith("quorvantix (") for line in lines)
        trailers = sum(line.startswith(" -- ") for line in lines)
        named = sum(bool(m) and m.group(1) == OPTIONS.maintainer
                    for m in (re.fullmatch(r" -- (.*)  " + date, line) for line in lines))
        self.assertTrue(entries >= 2 and trailers == entries and named == entries,
                        f"the changelog has {entries} entries, {trailers} trailers, {named} of "
                        f"them {OPTIONS.maintainer!r} with a date")

    def check_copyright(self, path):
        """The machine-readable copyright file, with LICENSE's text."""
        lines = text_of(path).split("\n")
        self.assertEqual(lines[0], "Format: "
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                         "copyright does not start with the machine-readable format's line")
        for field in (f"Upstream-Contact: {OPTIONS.maintainer}", "Files: *",
                      "Copyright: 2026 the Quorvantix developers", "License: Expat"):
            with self.subTest(copyright=field):
                self.assertIn(field, lines)
        # The licence text: every line after "License: Expat" indented, empty lines as " .".
        body = lines[lines.index("License: Expat") + 1:] if "License: Expat" in lines else []
        while body and not body[-1]:
            body.pop()
        self.assertEqual([line for line in body if not line.startswith(" ")], [],
                         "copyright: a line of the licence text is not indented")
        self.assertEqual(["" if line == " ." else line.removeprefix(" ") for line in body],
                         licence_text(), "copyright's licence text differs from LICENSE's")

    def test_lintian(self):
        # Lintian: no error, and no binary without its manual page.
        skip_without("lintian")
        _, help_text = run(["lintian", "--help"])
        limit = (["--tag-display-limit", "0"] if "--tag-display-limit" in help_text
                 else ["--no-tag-display-limit"])
        done = subprocess.run(["lintian", *limit, self.deb], capture_output=True, text=True,
                              timeout=TIMEOUT, check=False)
        print(f"lintian (exit status {done.returncode}) says:")
        print("".join("  " + line + "\n" for line in done.stdout.splitlines()), end="")
        with self.subTest("no error"):
            errors = [line for line in done.stdout.splitlines() if line.startswith("E: ")]
            self.assertEqual(errors, [], "lintian reports errors")
            self.assertEqual(done.returncode, 0, f"lintian failed:\n{done.stderr}")
        self.assertNotIn("binary-without-manpage", done.stdout,
                         "lintian finds a program without its manual page")


# ----------------------------------------------------------------------------------------
# The install


# A page of every kind of link, two of whose files are missing: the link reader must find each
# file linked, and no address, anchor, or link in code.
LINKS_FIXTURE = """# A page

See [the figures](docs/a.md#start) and ![a chart](<docs/b.png> "The chart"), and
[the manual](https://example.org/manual) or [the top](#a-page). <img src="docs/c.png" alt="">
A [reference][ref] and `[in code](docs/nowhere-in-code.md)`.

    ![an indented block](docs/nowhere-in-block.png)

```
[fenced](docs/nowhere-in-fence.md)
```

[ref]: ./docs/d.md
![missing](docs/missing.png) and [also missing](docs/missing.md 'title') and ![e](docs/e.png)
"""
LINKS_FOUND = [(3, "docs/a.md"), (3, "docs/b.png"), (4, "docs/c.png"), (13, "./docs/d.md"),
               (14, "docs/missing.png"), (14, "docs/missing.md"), (14, "docs/e.png")]


class Install(Checks):
    """What cmake --install put into a prefix."""

    STEP = "install"

    def setUp(self):
        self.prefix = os.path.join(OPTIONS.scratch, "install", "prefix")

    def test_files(self):
        installed = ["games/quorvantix", "share/man/man6/quorvantix.6.gz",
                     "share/doc/quorvantix/README.md", "share/doc/quorvantix/LICENSE"]
        if OPTIONS.atlas:
            installed += ["games/quorvantix-atlas", "share/man/man6/quorvantix-atlas.6.gz"]
        # And beside README.md, every file it links or shows, at the path it names.
        installed += ["share/doc/quorvantix/" + target
                      for target in readme_link_targets(os.path.join(OPTIONS.source,
                                                                     "README.md"))
                      if target not in ("README.md", "LICENSE")]
        self.assert_files(self.prefix, installed, "the install prefix")

    def test_runs(self):
        game = os.path.join(self.prefix, "games/quorvantix")
        self.assertTrue(os.access(game, os.X_OK), f"{game} is not an executable")
        _, said = run([game, "--version"])
        self.assertEqual(said.rstrip("\n"), f"quorvantix {OPTIONS.version}",
                         "the installed game's --version")
        if OPTIONS.atlas:
            self.assert_atlas_runs(os.path.join(self.prefix, "games/quorvantix-atlas"),
                                   "the install prefix")

    def test_docs(self):
        for doc in ("README.md", "LICENSE"):
            with self.subTest(doc=doc):
                installed = os.path.join(self.prefix, "share/doc/quorvantix", doc)
                self.assertTrue(os.path.isfile(installed) and
                                read(installed) == read(os.path.join(OPTIONS.source, doc)),
                                f"share/doc/quorvantix/{doc} is not the project's {doc}")

    def test_links(self):
        fixture = os.path.join(OPTIONS.scratch, "links-fixture")
        shutil.rmtree(fixture, ignore_errors=True)
        os.makedirs(os.path.join(fixture, "docs"))
        for name in ("a.md", "b.png", "c.png", "d.md", "e.png"):
            open(os.path.join(fixture, "docs", name), "w").close()
        page = os.path.join(fixture, "README.md")
        with open(page, "w", encoding="utf-8") as f:
            f.write(LINKS_FIXTURE)
        with self.subTest("the link reader on the fixture"):
            self.assertEqual(list(readme_links.links(LINKS_FIXTURE.splitlines())),
                             LINKS_FOUND, "the link reader on the fixture")
            self.assertEqual(page_link_faults(page, "the fixture"), [
                "the fixture line 14 links docs/missing.png, which is not installed beside it",
                "the fixture line 14 links docs/missing.md, which is not installed beside it"],
                "the link reader does not name exactly the two missing files of the fixture")

        readme = os.path.join(self.prefix, "share/doc/quorvantix/README.md")
        with self.subTest("the installed README.md"):
            self.assertTrue(os.path.isfile(readme), "no README.md is installed")
            self.assertEqual(page_link_faults(readme, "the installed README.md"), [])
        # The package leaves README.md out; were it in, its links would be checked as well.
        packaged = os.path.join(OPTIONS.scratch, "deb/root/usr/share/doc/quorvantix/README.md")
        if os.path.isfile(packaged):
            self.assertEqual(page_link_faults(packaged, "the packaged README.md"), [])

    def test_manual(self):
        for name, program in [("quorvantix.6.gz", "quorvantix")] + (
                [("quorvantix-atlas.6.gz", "quorvantix-atlas")] if OPTIONS.atlas else []):
            page = os.path.join(self.prefix, "share/man/man6", name)
            if os.path.isfile(page):
                self.assert_gzip_n(page)
                self.assert_man_page(page, program)


# ----------------------------------------------------------------------------------------
# The maintainer


# Values of QV_MAINTAINER that are not "Full Name <address>", each refused when configuring,
# with a message naming QV_MAINTAINER and the value, and by cpack when it is given one.
BAD_MAINTAINERS = [
    "Package Test",  # no address
    "<package-test@example.net>",  # no name
    "Package Test package-test@example.net",  # no angle brackets
    "Package Test <package-test>",  # an address with no host
    "Package Test <package-test@example.net",  # not closed
    "Package Test <package-test@example.net> again",  # something after it
    "Package Test<package-test@example.net>",  # no space before the address
    " Package Test <package-test@example.net>",  # a space before the name
    "Test, Package <package-test@example.net>",  # a comma: read as two people
    "Package Test <package test@example.net>",  # a space in the address
    "Package Test <a@example.net> <b@example.net>",  # two addresses
]
# Names with dots, apostrophes and hyphens, and addresses with dots and a plus, are sound.
GOOD_MAINTAINERS = [
    "J. R. Packager <j.r.packager@example.net>",
    "Ann-Marie O'Neil <ann-marie+deb@mail.example.net>",
]
# DEBFULLNAME, DEBEMAIL, QV_MAINTAINER, and the maintainer they make (None: no package). As
# dch reads them: a DEBEMAIL of "Name <address>" gives the name where DEBFULLNAME is unset and
# only its address where it is set; QV_MAINTAINER, where set, is the one.
ENVIRONMENTS = [
    ("Env Packager", "env@example.net", None, "Env Packager <env@example.net>"),
    (None, "Mail Packager <mail@example.net>", None, "Mail Packager <mail@example.net>"),
    ("Env Packager", "Mail Packager <mail@example.net>", None, "Env Packager <mail@example.net>"),
    ("Env Packager", "env@example.net", "Cache Packager <cache@example.net>",
     "Cache Packager <cache@example.net>"),
    (None, None, None, None),
    ("Env Packager", None, None, None),
    (None, "env@example.net", None, None),
]


class Maintainer(Checks):
    """Where the package's maintainer comes from, in builds configured for it in the scratch
    directory. They are quick (nothing is built) and make packages of the "debian" component
    alone, which needs no program: the copyright file and the changelog, and the control file
    with its Maintainer."""

    @classmethod
    def setUpClass(cls):
        skip_without("dpkg-deb", OPTIONS.cpack)

    def configure(self, name, environment=(), arguments=()):
        """Configures the sources into maintainer/NAME of the scratch directory, with neither
        DEBFULLNAME nor DEBEMAIL in the environment but those given: cmake's status, and the
        build directory. What cmake said is in NAME.log."""
        folder = os.path.join(OPTIONS.scratch, "maintainer", name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        env = {k: v for k, v in os.environ.items() if k not in ("DEBFULLNAME", "DEBEMAIL")}
        env.update(environment)
        status, said = run([OPTIONS.cmake, "-S", OPTIONS.source, "-B", folder,
                            "-DBUILD_TESTING=OFF", *arguments], env=env)
        with open(folder + ".log", "w", encoding="utf-8") as log:
            log.write(said)
        return status, folder

    def cpack(self, folder, build, *arguments):
        """cpack -G DEB in the build directory `build` with the arguments given, into
        FOLDER.out: cpack's status and what it said; the package, if one was made, is
        linked as FOLDER.deb."""
        shutil.rmtree(folder + ".out", ignore_errors=True)
        if os.path.lexists(folder + ".deb"):
            os.remove(folder + ".deb")
        status, said = run([OPTIONS.cpack, "-G", "DEB", *arguments, "-B", folder + ".out"],
                           cwd=build)
        with open(folder + ".cpack.log", "w", encoding="utf-8") as log:
            log.write(said)
        if os.path.isdir(folder + ".out"):
            debs = sorted(f for f in os.listdir(folder + ".out") if f.endswith(".deb"))
            if debs:
                os.symlink(os.path.join(folder + ".out", debs[0]), folder + ".deb")
        return status, said

    def assert_no_package(self, folder, status, said, why, what):
        """cpack refused to make a package for want of a sound maintainer: a failure, a
        message naming QV_MAINTAINER and saying why, and no package."""
        said = unwrapped(said)
        self.assertTrue(status != 0 and not os.path.lexists(folder + ".deb") and
                        "QV_MAINTAINER" in said and why in said and
                        "No package is made" in said,
                        f"{what}: cpack ended with status {status}, made a package: "
                        f"{os.path.lexists(folder + '.deb')}, and said:\n{said}")

    def assert_packaged_maintainer(self, folder, status, said, who, what):
        """A package was made with the Maintainer field and the changelog's trailers naming
        `who`."""
        self.assertTrue(status == 0 and os.path.lexists(folder + ".deb"),
                        f"{what}: no package was made (cpack status {status}):\n{said}")
        field = output(["dpkg-deb", "-f", folder + ".deb", "Maintainer"])
        tarred = subprocess.run(["dpkg-deb", "--fsys-tarfile", folder + ".deb"],
                                capture_output=True, timeout=TIMEOUT, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(tarred)) as tar:
            changelog = tar.extractfile("./usr/share/doc/quorvantix/changelog.gz").read()
        trailers = {re.sub(r"^ -- (.*)  [^ ].*$", r"\1", line)
                    for line in gzip.decompress(changelog).decode().split("\n")
                    if line.startswith(" -- ")}
        self.assertEqual((field, trailers), (who, {who}),
                         f"{what}: the Maintainer field and the changelog's trailers")

    def test_missing(self):
        # Configuring with no maintainer at all works, and says there is none yet.
        status, folder = self.configure("unset")
        log = text_of(folder + ".log")
        self.assertEqual(status, 0, f"configuring without a maintainer failed:\n{log}")
        with self.subTest("configuring says so"):
            self.assertIn("Debian package maintainer: none", log,
                          "configuring without a maintainer did not say there is none")
        with self.subTest("cpack makes no package"):
            status, said = self.cpack(folder, folder, "-D", "CPACK_COMPONENTS_ALL=debian")
            self.assert_no_package(folder, status, said, "needs a maintainer",
                                   "a build configured without a maintainer")
        # A plain install needs none: README.md and what it links install as ever.
        with self.subTest("cmake --install needs none"):
            status, said = run([OPTIONS.cmake, "--install", folder, "--component", "docs",
                                "--prefix", folder + ".prefix"])
            self.assertTrue(status == 0 and os.path.isfile(
                os.path.join(folder + ".prefix", "share/doc/quorvantix/README.md")),
                f"cmake --install without a maintainer failed:\n{said}")
        # The build's own cpack, given an empty maintainer, refuses as well.
        with self.subTest("cpack given an empty QV_MAINTAINER"):
            empty = os.path.join(OPTIONS.scratch, "maintainer", "empty")
            status, said = self.cpack(empty, OPTIONS.build, "-D", "QV_MAINTAINER=")
            self.assert_no_package(empty, status, said, "needs a maintainer",
                                   "cpack given an empty QV_MAINTAINER")

    def test_form(self):
        for index, value in enumerate(BAD_MAINTAINERS, 1):
            with self.subTest(value=value, by="cmake"):
                status, folder = self.configure(f"bad-{index}", arguments=[
                    f"-DQV_MAINTAINER={value}"])
                log = unwrapped(text_of(folder + ".log"))
                self.assertNotEqual(status, 0, f"configuring with QV_MAINTAINER={value!r} "
                                    "worked: it is not 'Full Name <address>'")
                self.assertRegex(log, re.compile("QV_MAINTAINER.*" + re.escape(
                    f"'{value}' is not of the form"), re.S), f"configuring with "
                    f"QV_MAINTAINER={value!r} failed without saying why")
            with self.subTest(value=value, by="cpack"):
                status, said = self.cpack(folder, OPTIONS.build, "-D", f"QV_MAINTAINER={value}")
                self.assert_no_package(folder, status, said, "is not of the form",
                                       f"cpack given QV_MAINTAINER={value!r}")
        for index, value in enumerate(GOOD_MAINTAINERS, len(BAD_MAINTAINERS) + 1):
            with self.subTest(value=value):
                status, folder = self.configure(f"good-{index}", arguments=[
                    f"-DQV_MAINTAINER={value}"])
                self.assertEqual(status, 0, f"configuring with QV_MAINTAINER={value!r} "
                                 f"failed:\n{text_of(folder + '.log')}")
                status, said = self.cpack(folder, folder, "-D", "CPACK_COMPONENTS_ALL=debian")
                self.assert_packaged_maintainer(folder, status, said, value,
                                                f"QV_MAINTAINER={value!r}")

    def test_environment(self):
        for index, (fullname, email, cached, who) in enumerate(ENVIRONMENTS, 1):
            what = f"DEBFULLNAME={fullname!r} DEBEMAIL={email!r} QV_MAINTAINER={cached!r}"
            with self.subTest(what):
                environment = {}
                if fullname is not None:
                    environment["DEBFULLNAME"] = fullname
                if email is not None:
                    environment["DEBEMAIL"] = email
                arguments = [f"-DQV_MAINTAINER={cached}"] if cached is not None else []
                status, folder = self.configure(f"env-{index}", environment, arguments)
                self.assertEqual(status, 0,
                                 f"{what}: configuring failed:\n{text_of(folder + '.log')}")
                status, said = self.cpack(folder, folder, "-D", "CPACK_COMPONENTS_ALL=debian")
                if who is not None:
                    self.assert_packaged_maintainer(folder, status, said, who, what)
                else:
                    self.assert_no_package(folder, status, said, "needs a maintainer", what)


def unwrapped(text):
    """What CMake said with its wrapping undone: it breaks a long message at a space and
    indents the rest by two."""
    return text.rstrip("\n").replace("\n  ", " ")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description="The game as installed and as packaged.")
    for option in ("--scratch", "--build", "--game", "--source", "--version", "--maintainer",
                   "--cmake", "--cpack"):
        parser.add_argument(option, required=True)
    for option in ("--libedit", "--atlas"):
        parser.add_argument(option, required=True, choices=("ON", "OFF"))
    OPTIONS, tests = parser.parse_known_args()
    OPTIONS.libedit, OPTIONS.atlas = OPTIONS.libedit == "ON", OPTIONS.atlas == "ON"
    os.makedirs(OPTIONS.scratch, exist_ok=True)
    return python_tests.run(tests)


if __name__ == "__main__":
    sys.exit(main())
