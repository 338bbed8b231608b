#!/usr/bin/env python3
"""The manual pages, the programs' --help and the code agree on the options and the exit
statuses of dampplot and dampplot-png.

    manual_agreement_test.py ROOT DAMPPLOT DAMPPLOT_PNG

What the code takes is the truth: the options are those the command lines compare with
(ReadCommandLine's arguments in driver/command_line.cpp; getopt_long's tables in
tools/png_options.cpp), each confirmed by running the program, and the statuses are 0 and the
status constants of the headers below. The manual's OPTIONS and EXIT STATUS sections and the
--help text must name exactly those, its SYNOPSIS and the usage lines no other; every
environment variable the program reads is in dampplot(1)'s ENVIRONMENT; and --help's "Full
documentation" line names pages that exist."""

import os
import re
import subprocess
import sys
import unittest

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
STATUS_CONSTANT = re.compile(r"^inline constexpr int (k\w+) = (\d+);", re.M)
# The run-time errors a computation and a plot can end with; dampplot-png has no break key and
# catches no fault of its own, so the break's and the internal fault's statuses are dampplot's.
DAMPPLOT_ONLY = {"kBreakStatus", "kInternalFaultStatus"}


def read(root, path):
    with open(os.path.join(root, path)) as f:
        return f.read()


def roff_text(line):
    """A roff line as the reader sees its words: no macro name, fonts, quotes or escaped minus."""
    if line.startswith("."):
        line = line.partition(" ")[2]
    line = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\e", "\\")
    return line.replace('"', "")


def sections(page):
    """The page's sections by name, each a list of its lines."""
    found, name = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            found[name] = []
        elif name is not None:
            found[name].append(line)
    return found


def tags(lines):
    """The tag lines of a section's .TP paragraphs, as text."""
    return [roff_text(lines[i + 1]) for i, line in enumerate(lines[:-1]) if line == ".TP"]


def manual_options(page):
    return {o for tag in tags(sections(page)["OPTIONS"]) for o in OPTION.findall(tag)}


def synopsis_options(page):
    return {o for line in sections(page)["SYNOPSIS"] for o in OPTION.findall(roff_text(line))}


def manual_statuses(page):
    return {int(n) for tag in tags(sections(page)["EXIT STATUS"]) for n in re.findall(r"\d+", tag)}


def manual_environment(page):
    return {word for tag in tags(sections(page)["ENVIRONMENT"])
            for word in re.findall(r"[A-Z][A-Z_]+", tag)}


def help_options(text):
    """The options of --help's option lines: two blanks, then the names up to the next run of
    blanks (the description's own lines are indented further)."""
    found = set()
    for line in text.splitlines():
        if line.startswith("  -"):
            found |= set(OPTION.findall(re.split(r"\s{2,}", line.strip())[0]))
    return found


def usage_options(text):
    usage = [line for line in text.splitlines() if line.lower().lstrip().startswith(("usage:",
                                                                                     "or:"))]
    return {o for line in usage for o in OPTION.findall(line)}


def help_statuses(text):
    """The statuses of --help's "Exit status:" sentence: items separated by ";", each starting
    with its numbers."""
    match = re.search(r"Exit status:(.*?)\.(\s|$)", text, re.S)
    if match is None:
        return set()
    found = set()
    for item in match.group(1).split(";"):
        numbers = re.match(r"\s*(\d+(?:,\s*\d+)*)", item)
        if numbers:
            found |= {int(n) for n in re.findall(r"\d+", numbers.group(1))}
    return found


def documentation_pages(text):
    """The pages --help's "Full documentation" paragraph names after man."""
    match = re.search(r"^Full documentation:(.*?)(\n\n|\Z)", text, re.M | re.S)
    return re.findall(r"\bman ([\w./-]+\w)", match.group(1)) if match else []


def status_constants(root, *headers):
    return {name: int(value) for header in headers
            for name, value in STATUS_CONSTANT.findall(read(root, header))}


def dampplot_code_options(source):
    """The arguments ReadCommandLine compares with, "--" (the end of the options) aside."""
    body = re.search(r"^CommandLine ReadCommandLine\(.*?^}", source, re.M | re.S)
    if body is None:
        return set()
    return set(re.findall(r'arg == "(-[^"]*)"', body.group(0))) - {"--"}


def png_code_options(source):
    """getopt_long's short option characters and long option names."""
    short = re.search(r'kShortOptions\[\] = "([^"]*)"', source)
    table = re.search(r"kLongOptions\[\] = \{(.*?)\n\};", source, re.S)
    if short is None or table is None:
        return set()
    found = {"-" + c for c in short.group(1) if c.isalnum()}
    return found | {"--" + name for name in re.findall(r'\{"([\w-]+)",', table.group(1))}


def environment_read(root, folders):
    """The variables the sources of `folders` read with getenv or SDL_getenv."""
    found = set()
    for folder in folders:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(directory, name)) as f:
                        found |= set(re.findall(r'getenv\("(\w+)"\)', f.read()))
    return found


def run(argv):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run(argv, input=b"", capture_output=True, env=env, timeout=30)


class ManualAgreement(unittest.TestCase):
    def check_program(self, program, page_name, code_options, statuses):
        page = read(ROOT, f"packaging/{page_name}")
        answer = run([program, "--help"])
        self.assertEqual(answer.returncode, 0, answer.stderr)
        text = answer.stdout.decode()
        self.assertTrue(code_options, "no options found in the code's table")
        self.assertEqual(manual_options(page), code_options, f"{page_name} OPTIONS")
        self.assertEqual(help_options(text), code_options, "--help's option lines")
        self.assertLessEqual(synopsis_options(page), code_options, f"{page_name} SYNOPSIS")
        self.assertLessEqual(usage_options(text), code_options, "--help's usage lines")
        self.assertEqual(manual_statuses(page), statuses, f"{page_name} EXIT STATUS")
        self.assertEqual(help_statuses(text), statuses, "--help's exit statuses")
        pages = documentation_pages(text)
        self.assertIn(page_name[:-2], pages, "--help's Full documentation line")
        for named in pages:
            if "/" in named:
                self.assertTrue(os.path.isfile(os.path.join(ROOT, named)), named)
            else:
                self.assertTrue(os.path.isfile(os.path.join(ROOT, "packaging", named + ".1")),
                                f"{named}: no page packaging/{named}.1 to install")
        return text

    def test_dampplot(self):
        options = dampplot_code_options(read(ROOT, "driver/command_line.cpp"))
        constants = status_constants(ROOT, "base/run_stop.h", "driver/command_line.h")
        self.check_program(DAMPPLOT, "dampplot.1", options, {0, *constants.values()})
        # Each is an option indeed: the program does not name it among the arguments not used.
        for option in options:
            with self.subTest(option=option):
                self.assertNotIn(b"not used", run([DAMPPLOT, option]).stderr)
        page = read(ROOT, "packaging/dampplot.1")
        self.assertLessEqual(
            environment_read(ROOT, ["base", "platform", "devices", "numerics", "session",
                                    "display", "driver"]),
            manual_environment(page))

    def test_dampplot_png(self):
        options = png_code_options(read(ROOT, "tools/png_options.cpp"))
        constants = status_constants(ROOT, "base/run_stop.h", "driver/command_line.h",
                                     "tools/png_options.h")
        statuses = {0} | {v for name, v in constants.items() if name not in DAMPPLOT_ONLY}
        self.check_program(DAMPPLOT_PNG, "dampplot-png.1", options, statuses)
        for option in options:
            with self.subTest(option=option):
                self.assertNotIn(b"unknown option", run([DAMPPLOT_PNG, option]).stderr)


class Parsing(unittest.TestCase):
    """The readers above on small texts, each way they can go wrong."""

    PAGE = "\n".join([
        ".SH SYNOPSIS", ".B tool", ".RB [ \\-\\-hold ]",
        ".SH OPTIONS", "A paragraph naming \\-\\-not\\-a\\-tag.", ".TP",
        ".BI \\-\\-start= X \", \\-\\-end=\" X", "the interval.", ".TP",
        ".BR \\-o \" \\fIFILE\\fR, \" \\-\\-output= \\fIFILE\\fR", "the file.",
        ".SH EXIT STATUS", ".TP", ".B 0", "done.", ".TP", ".BR 200 \", \" 205", "errors; 7 not.",
        ".SH ENVIRONMENT", ".TP", ".BR DISPLAY \", \" WAYLAND_DISPLAY", "the display.",
    ])
    HELP = ("usage: tool --start=X (-o FILE | --table)\n"
            "  --start=X, --end=X   the interval\n"
            "               continued -- with --words\n"
            "  -h, --help   this text, and --version the version\n"
            "Exit status: 0 done; 1 failed (see 2 below);\n"
            "200, 205 errors. Then 9 is not one; 10 neither.\n\n"
            "Full documentation: man tool\n  (in the source tree: man packaging/tool.1)\n")

    def test_manual_sections(self):
        self.assertEqual(manual_options(self.PAGE), {"--start", "--end", "-o", "--output"})
        self.assertEqual(synopsis_options(self.PAGE), {"--hold"})
        self.assertEqual(manual_statuses(self.PAGE), {0, 200, 205})
        self.assertEqual(manual_environment(self.PAGE), {"DISPLAY", "WAYLAND_DISPLAY"})

    def test_help_text(self):
        self.assertEqual(help_options(self.HELP), {"--start", "--end", "-h", "--help"})
        self.assertEqual(usage_options(self.HELP), {"--start", "-o", "--table"})
        self.assertEqual(help_statuses(self.HELP), {0, 1, 200, 205})
        self.assertEqual(documentation_pages(self.HELP), ["tool", "packaging/tool.1"])
        self.assertEqual(help_statuses("no statuses here"), set())

    def test_code_tables(self):
        self.assertEqual(dampplot_code_options(
            'CommandLine ReadCommandLine(std::span<const std::string_view> args) {\n'
            '  if (arg == "--") {} else if (arg == "-h" || arg == "--help") {}\n}\n'
            'bool Other(std::string_view arg) { return arg == "--not"; }\n'), {"-h", "--help"})
        self.assertEqual(png_code_options(
            'constexpr char kShortOptions[] = ":A:o:h";\n'
            'constexpr option kLongOptions[] = {\n    {"start", required_argument, nullptr, 1},\n'
            '    {nullptr, 0, nullptr, 0},\n};\n'), {"-A", "-o", "-h", "--start"})
        self.assertEqual(png_code_options("no table"), set())


if __name__ == "__main__":
    ROOT, DAMPPLOT, DAMPPLOT_PNG = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], "-v"])
