#!/usr/bin/python3
"""The README's dependency line against the link graph CMake has; the libraries of that line
(numerics, session, display, driver and the platform cores) free of the devices, so that the
platform stays swappable; and the includes of every library's sources reaching only its own folder
and the folders of the libraries it links, directly or not.

    layering_test.py README.md LINKS ROOT
    (LINKS: "library: its direct links | its folder | its sources" a line; ROOT: the project)

The line is the one after "The libraries, ..." in a code block: chains of groups joined by
"<-" (`A <- B`: B links A), groups of names joined by ",", chains joined by ";"."""

import os
import re
import sys
import unittest

# What a library of the line must not reach, directly or through another library.
DESKTOP = {"terminal_io", "sdl_window", "terminal_graphics", "png_writer", "desktop_devices",
           "PkgConfig::SDL2", "PNG::PNG"}
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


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
    """The direct links, the folder and the sources of each library."""
    links, folders, sources = {}, {}, {}
    for row in text.splitlines():
        name, _, rest = row.partition(":")
        direct, folder, listed = (part.strip() for part in rest.split("|"))
        links[name.strip()] = set(direct.split())
        folders[name.strip()] = folder
        sources[name.strip()] = set(listed.split())
    return links, folders, sources


def include_problems(links, folders, includes):
    """`includes`: the project headers each library's own sources include. A header belongs to the
    library whose folder holds it; one of a library the includer does not reach, or of no library
    at all, is a problem."""
    owner = {folder: name for name, folder in folders.items()}
    found = []
    for name, included in sorted(includes.items()):
        allowed = reached(links, name) | {name}
        for source, header in sorted(included):
            header_owner = owner.get(os.path.dirname(header))
            if header_owner is None:
                found.append(f"{source} includes {header}, which no library holds")
            elif header_owner not in allowed:
                found.append(f"{source} ({name}) includes {header} of {header_owner}, "
                             f"which {name} does not link")
    return found


def read_includes(root, folders, sources):
    """The (source, included header) pairs of each library: its listed sources and the headers of
    its folder (an executable's sources beside them are not the library's)."""
    includes = {}
    for name, folder in folders.items():
        pairs = set()
        for entry in sorted(os.listdir(os.path.join(root, folder))):
            if entry.endswith(".h") or entry in sources[name]:
                with open(os.path.join(root, folder, entry)) as f:
                    text = f.read()
                pairs |= {(f"{folder}/{entry}", header) for header in INCLUDE.findall(text)}
        includes[name] = pairs
    return includes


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

    def test_includes_that_run_up_or_across(self):
        folders = {"console_core": "platform/console", "real": "numerics",
                   "session": "session", "display": "display", "sdl_window": "devices/window",
                   "graphics_core": "platform/graphics"}
        includes = {
            "real": {("numerics/real.cpp", "numerics/real_core.h")},
            "display": {("display/splash.cpp", "platform/console/console.h"),
                        ("display/screens.h", "session/plot_session.h")},
            "session": {("session/plot_session.h", "display/screens.h")},
            "graphics_core": {("platform/graphics/screen.h", "devices/window/sdl_screen.h"),
                              ("platform/graphics/font8x8.cpp", "tests/support/sessions.h")},
        }
        self.assertEqual(include_problems(self.LINKS, folders, includes), [
            "platform/graphics/font8x8.cpp includes tests/support/sessions.h, which no library "
            "holds",
            "platform/graphics/screen.h (graphics_core) includes devices/window/sdl_screen.h of "
            "sdl_window, which graphics_core does not link",
            "session/plot_session.h (session) includes display/screens.h of display, which "
            "session does not link",
        ])

    def test_the_project(self):
        with open(README) as f:
            line = read_line(f.read())
        with open(LINKS_FILE) as f:
            links, folders, sources = read_links(f.read())
        found = problems(line, links)
        found += include_problems(links, folders, read_includes(ROOT, folders, sources))
        self.assertEqual(found, [], f"{line!r}:\n" + "\n".join(found))


if __name__ == "__main__":
    README, LINKS_FILE, ROOT = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=[sys.argv[0], "-v"])
