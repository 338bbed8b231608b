#!/usr/bin/python3
"""The layering check's reading, on small fixtures: the rules' file, the links against the
rules, both forms of include (and a relative one, and one by a macro), and the tests' and the
benchmarks' sources held to the links of their own targets."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering_check  # noqa: E402
from layering_check import Target  # noqa: E402

RULES = """\
# The lowest first.
[cores]
console_core:   # nothing
real: console_core
graphics_core: console_core
session: real
display: session graphics_core

[machine]
sdl_window: graphics_core
"""


def library(name, links, folder, sources):
    return Target(name, "library", set(links), folder, sources)


def program(name, links, folder, sources):
    return Target(name, "program", set(links), folder, sources)


def project_targets():
    return {
        "console_core": library("console_core", [], "platform/console",
                                ["platform/console/console.cpp"]),
        "real": library("real", ["console_core"], "numerics", ["numerics/real.cpp"]),
        "graphics_core": library("graphics_core", ["console_core"], "platform/graphics",
                                 ["platform/graphics/framebuffer.cpp"]),
        "session": library("session", ["real"], "session", ["session/session.cpp"]),
        "display": library("display", ["session", "graphics_core"], "display",
                           ["display/splash.cpp"]),
        "sdl_window": library("sdl_window", ["graphics_core", "PkgConfig::SDL2"],
                              "devices/window", ["devices/window/sdl_screen.cpp"]),
    }


class RulesTest(unittest.TestCase):
    def test_sections_libraries_and_links(self):
        rules = layering_check.read_rules(RULES)
        self.assertEqual(list(rules), ["cores", "machine"])
        self.assertEqual(rules["cores"]["console_core"], set())
        self.assertEqual(rules["cores"]["display"], {"session", "graphics_core"})
        self.assertEqual(rules["machine"], {"sdl_window": {"graphics_core"}})

    def test_a_line_it_cannot_read(self):
        for text in ("real: console_core\n", "[cores]\nreal console_core\n",
                     "[cores]\nthe real: x\n"):
            with self.subTest(text=text), self.assertRaisesRegex(ValueError, "layers.txt:"):
                layering_check.read_rules(text, "layers.txt")

    def test_links_that_match(self):
        rules = layering_check.read_rules(RULES)
        self.assertEqual(layering_check.rule_problems(rules, project_targets()), [])

    def test_each_way_of_differing(self):
        # (the row written in place of the rules' own for its library, what it makes wrong)
        cases = [
            ("display: session", "CMake has display link graphics_core; the rules do not"),
            ("display: session graphics_core sdl_window",
             "the rules say display links sdl_window; CMake does not"),
            ("screen: graphics_core", "the rules name screen, which CMake has no library of"),
        ]
        for row, expected in cases:
            name = row.partition(":")[0]
            text = "\n".join(line for line in RULES.splitlines()
                             if not line.startswith(name + ":"))
            text = text.replace("[cores]", "[cores]\n" + row)
            with self.subTest(row=row):
                found = layering_check.rule_problems(layering_check.read_rules(text),
                                                     project_targets())
                self.assertTrue(any(expected in problem for problem in found), found)

    def test_a_library_twice(self):
        rules = layering_check.read_rules(RULES.replace("[machine]", "sdl_window: graphics_core\n"
                                                                     "[machine]"))
        self.assertIn("sdl_window is in the rules twice ([cores], [machine])",
                      layering_check.rule_problems(rules, project_targets()))

    def test_a_library_left_out_of_the_rules(self):
        targets = dict(project_targets(),
                       png_writer=library("png_writer", ["graphics_core"], "devices/png",
                                          ["devices/png/png_image.cpp"]),
                       test_support=library("test_support", ["session"], "tests/support",
                                            ["tests/support/png_reading.cpp"]))
        self.assertEqual(
            layering_check.rule_problems(layering_check.read_rules(RULES), targets),
            ["the library png_writer (devices/png/) is not in the rules"])

    def test_a_core_that_reaches_the_machine(self):
        for links, reaches in ((["console_core", "sdl_window"], "PkgConfig::SDL2, sdl_window"),
                               (["console_core", "PNG::PNG"], "PNG::PNG")):
            targets = project_targets()
            targets["graphics_core"].links = set(links)
            rules = layering_check.read_rules(
                RULES.replace("graphics_core: console_core", "graphics_core: " + " ".join(
                    name for name in links if name in targets)))
            with self.subTest(links=links):
                found = layering_check.rule_problems(rules, targets)
                self.assertIn(f"graphics_core, a core, reaches {reaches}", found)
                self.assertIn(f"display, a core, reaches {reaches}", found)


# The fixture's files: each include names a header of the project unless it is a system one.
FILES = {
    "platform/console/console.cpp": "",
    "platform/graphics/framebuffer.cpp": "",
    "numerics/real.h": "#include <cstdint>\n",
    "numerics/real.cpp": '#include "numerics/real.h"\n',
    "session/session.cpp": '#include "numerics/real.h"\n',
    "devices/window/sdl_screen.h": "#include <SDL2/SDL.h>\n",
    "devices/window/sdl_screen.cpp": '#include "devices/window/sdl_screen.h"\n',
    "display/screens.h": "#include SCREEN_HEADER\n",
    "display/unused.h": '#include "devices/window/sdl_screen.h"\n',
    "display/splash.cpp": ("#include <vector>\n#include <devices/window/sdl_screen.h>\n"
                           '#include "numerics/real.h"\n'
                           '  #  include "../devices/window/sdl_screen.h"\n'
                           "// #include <devices/window/sdl_screen.h> (a comment)\n"),
    "tests/display/splash_test.cpp": ('#include <gtest/gtest.h>\n#include "display/screens.h"\n'
                                      '#include "tests/display/display_bench.h"\n'),
    "tests/display/display_bench.h": '#include "devices/window/sdl_screen.h"\n',
    "tests/session/tables_test.cpp": ('#include "session/session.h"\n'
                                      '#include "display/screens.h"\n'
                                      '#include <tests/display/display_bench.h>\n'),
    "tests/web/keys_test.cpp": '#include "web/dom_keys.h"\n',
    "web/dom_keys.h": "",
    "web/dom_keys.cpp": '#include "web/dom_keys.h"\n#include "display/screens.h"\n',
    "bench/real_bench.cpp": ('#include <benchmark/benchmark.h>\n#include <numerics/real.h>\n'
                             '#include "tests/display/display_bench.h"\n'),
}


def fixture_targets():
    return dict(
        project_targets(),
        display_tests=program("display_tests", ["display", "GTest::gtest"], "tests/display",
                              ["tests/display/splash_test.cpp"]),
        tables_tests=program("tables_tests", ["session"], "tests/session",
                             ["tests/session/tables_test.cpp"]),
        page_keys_tests=program("page_keys_tests", ["console_core"], "tests/web",
                                ["tests/web/keys_test.cpp", "web/dom_keys.cpp"]),
        real_bench=program("real_bench", ["real", "benchmark::benchmark"], "bench",
                           ["bench/real_bench.cpp"]))


def write_tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)


class IncludesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        write_tree(self.root, FILES)

    def tearDown(self):
        self.folder.cleanup()

    def test_every_include_of_every_target(self):
        found, _ = layering_check.include_problems(self.root, fixture_targets())
        self.assertEqual(sorted(found), sorted([
            # The benchmark: a test's header, which its target does not hold.
            "bench/real_bench.cpp (real_bench) includes tests/display/display_bench.h, which "
            "neither its folder nor a library real_bench links holds",
            # A library's header that no source includes, a macro, both forms, and a path
            # from the including file's folder.
            "display/unused.h (display) includes devices/window/sdl_screen.h of sdl_window, "
            "which display does not link",
            "display/screens.h (display): '#include SCREEN_HEADER' names no header in either "
            "form",
            "display/splash.cpp (display) includes devices/window/sdl_screen.h of sdl_window, "
            "which display does not link",
            "display/splash.cpp (display) includes devices/window/sdl_screen.h of sdl_window, "
            "which display does not link",
            # A test's own header, read for the test, reaching beyond the test's links.
            "tests/display/display_bench.h (display_tests) includes devices/window/"
            "sdl_screen.h of sdl_window, which display_tests does not link",
            # A source of another folder compiled into a test: its folder is the test's own,
            # what it includes is held to the test's links.
            "web/dom_keys.cpp (page_keys_tests) includes display/screens.h of display, which "
            "page_keys_tests does not link",
            # A test including a header of a library it does not link, and one of another
            # test's folder.
            "tests/session/tables_test.cpp (tables_tests) includes display/screens.h of "
            "display, which tables_tests does not link",
            "tests/session/tables_test.cpp (tables_tests) includes tests/display/"
            "display_bench.h, which neither its folder nor a library tables_tests links holds",
        ]))

    def test_two_libraries_in_one_folder(self):
        targets = dict(project_targets(),
                       fonts=library("fonts", ["console_core"], "display", ["display/font.cpp"]))
        _, found = layering_check.folder_owners(targets)
        self.assertEqual(found, ["display/ holds two libraries, display and fonts: a folder is "
                                 "one library"])

    def test_the_whole_check(self):
        """From the rules' file and the targets' list, as CMake writes it, to the status."""
        rules = os.path.join(self.root, "layers.txt")
        targets = os.path.join(self.root, "targets.txt")
        with open(rules, "w") as f:
            f.write("[cores]\nconsole_core:\nreal: console_core\nsession: real\n")
        write_tree(self.root, {"tests/session/tables_test.cpp": '#include "session/session.h"\n'})
        rows = ["console_core library:  | platform/console | platform/console/console.cpp",
                "real library: console_core | numerics | numerics/real.cpp",
                "session library: real | session | session/session.cpp"]
        for links, status in (("session GTest::gtest", 0), ("real", 1)):
            with open(targets, "w") as f:
                f.write("\n".join(rows) + f"\ntables_tests program: {links} | tests/session | "
                        "tests/session/tables_test.cpp\n")
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(layering_check.main(rules, targets, self.root), status,
                                 out.getvalue())
        self.assertEqual(out.getvalue().splitlines(), [
            "tests/session/tables_test.cpp (tables_tests) includes session/session.h of session, "
            "which tables_tests does not link",
            "4 targets, 5 files read: 1 problems"])

    def test_the_page_shows_the_rules_whole(self):
        page = os.path.join(self.root, "architecture.md")
        self.assertEqual(layering_check.page_problems(RULES, page), [])  # no page yet
        for shown, problems in ((f"# Layers\n\n```\n{RULES}```\n", 0),
                                (f"```\n{RULES.replace('real: console_core', 'real:')}```", 1)):
            with open(page, "w") as f:
                f.write(shown)
            with self.subTest(shown=shown):
                self.assertEqual(len(layering_check.page_problems(RULES, page)), problems)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
