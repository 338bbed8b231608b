#!/usr/bin/python3
"""The README's dependency line against the link graph CMake has, and the libraries of that line
(numerics, display, driver and the two platform cores) free of the desktop pieces, so that the
platform stays swappable.

    layering_test.py README.md LINKS   (LINKS: "library: its direct links" a line)

The line is the one after "The libraries, ..." in a code block: chains of groups joined by
"<-" (`A <- B`: B links A), groups of names joined by ",", chains joined by ";"."""

import re
import sys
import unittest

# What a library of the line must not reach, directly or through another library.
DESKTOP = {"terminal_io", "sdl_window", "terminal_graphics", "png_writer", "PkgConfig::SDL2",
           "PNG::PNG"}


def line_edges(line):
    """The (library, what it links) pairs the dependency line states."""
    edges = set()
    for chain in line.split(";"):
        groups = [[name.strip() for name in group.split(",")] for group in chain.split("<-")]
        for linked, linking in zip(groups, groups[1:]):
            edges |= {(b, a) for a in linked for b in linking}
    return edges


def read_line(readme_text):
    match = re.search(r"^The libraries, .*?\n```\n(.*?)\n```", readme_text, re.M | re.S)
    if match is None:
        raise AssertionError("README.md: no dependency line after 'The libraries, ...'")
    return match.group(1)


def read_links(text):
    links = {}
    for row in text.splitlines():
        name, _, direct = row.partition(":")
        links[name.strip()] = set(direct.split())
    return links


def reached(links, start):
    seen, todo = set(), [start]
    while todo:
        for target in links.get(todo.pop(), ()):
            if target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def problems(line, links):
    stated = line_edges(line)
    named = {name for edge in stated for name in edge}
    missing = [name for name in sorted(named) if name not in links]
    if missing:
        return [f"the line names {', '.join(missing)}, which CMake has no library of"]
    # Every library of the program that one of the line's libraries links belongs on the line.
    actual = {(b, a) for b in named for a in links[b] if a in links and a not in DESKTOP}
    found = [f"the line says {b} links {a}; CMake does not" for b, a in sorted(stated - actual)]
    found += [f"CMake has {b} link {a}; the line does not say so"
              for b, a in sorted(actual - stated)]
    for name in sorted(named):
        desktop = sorted(reached(links, name) & DESKTOP)
        if desktop:
            found.append(f"{name} reaches {', '.join(desktop)}")
    return found


class LayeringTest(unittest.TestCase):
    LINKS = {
        "console_core": set(), "real": {"console_core"}, "graphics_core": {"console_core"},
        "session": {"real"}, "display": {"session", "graphics_core"},
        "sdl_window": {"graphics_core", "PkgConfig::SDL2"},
    }

    LINE = "console_core <- real <- session <- display;  console_core <- graphics_core <- display"

    def test_a_line_that_matches(self):
        self.assertEqual(problems(self.LINE, self.LINKS), [])

    def test_each_way_of_differing(self):
        cases = [
            ("console_core <- real <- session <- display", "CMake has display link graphics_core"),
            ("console_core <- real, graphics_core <- session, display", "session links graphics"),
            ("console_core <- real <- screen", "screen, which CMake has no library of"),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertTrue(any(expected in p for p in problems(line, self.LINKS)),
                                problems(line, self.LINKS))

    def test_a_core_that_reaches_a_desktop_piece(self):
        links = dict(self.LINKS, graphics_core={"console_core", "sdl_window"})
        self.assertIn("graphics_core reaches PkgConfig::SDL2, sdl_window",
                      problems(self.LINE, links))

    def test_the_project(self):
        with open(README) as f:
            line = read_line(f.read())
        with open(LINKS_FILE) as f:
            links = read_links(f.read())
        found = problems(line, links)
        self.assertEqual(found, [], f"{line!r}:\n" + "\n".join(found))


if __name__ == "__main__":
    README, LINKS_FILE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
