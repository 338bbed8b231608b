#!/usr/bin/env python3
"""The pages for readers name only what is there: every relative link of README.md,
CONTRIBUTING.md and docs/*.md leads to a file or folder of the project, and every path they
write in backticks under one of the project's folders (`driver/program_flow.cpp`,
`tests/robustness/*_cases.py`) names one, or matches one. Paths git ignores (build folders,
web/node_modules) are made, not kept, and a segment in capitals is a placeholder
(`tests/devices/NAME/`).

    references_test.py ROOT
"""

import fnmatch
import glob
import os
import re
import sys
import unittest

LINK = re.compile(r"\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`\n]+)`")
PLACEHOLDER = re.compile(r"^[A-Z][A-Z_]*$")


def pages(root):
    found = [os.path.join(root, name) for name in ("README.md", "CONTRIBUTING.md")]
    return found + sorted(glob.glob(os.path.join(root, "docs", "*.md")))


def ignored_patterns(root):
    """The anchored patterns of the project's .gitignore, without their slashes."""
    path = os.path.join(root, ".gitignore")
    if not os.path.isfile(path):
        return []
    with open(path) as f:
        return [line.strip().strip("/") for line in f if line.startswith("/")]


def is_ignored(path, patterns):
    parts = path.split("/")
    return any(fnmatch.fnmatch("/".join(parts[:len(p.split("/"))]), p) for p in patterns)


def linked(text):
    """The relative link targets of a markdown text, without their anchors."""
    targets = []
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            continue
        targets.append(target.partition("#")[0])
    return targets


def written_paths(text, folders):
    """The project paths in backticks: a first segment that is one of `folders`, no blank."""
    found = []
    for code in CODE.findall(text):
        path = code.strip()
        if " " in path or "/" not in path or path.split("/")[0] not in folders:
            continue
        if any(PLACEHOLDER.match(part) for part in path.split("/")):
            continue
        found.append(path.rstrip("/"))
    return found


def missing(root, page, text, folders, ignored):
    """What `text`, the text of `page`, names that is not there."""
    problems = []
    here = os.path.dirname(page)
    for target in linked(text):
        if not os.path.exists(os.path.normpath(os.path.join(here, target))):
            problems.append(f"{os.path.relpath(page, root)}: link to {target}")
    for path in written_paths(text, folders):
        if is_ignored(path, ignored):
            continue
        if not glob.glob(os.path.join(root, path)):
            problems.append(f"{os.path.relpath(page, root)}: `{path}`")
    return problems


class References(unittest.TestCase):
    def test_the_pages(self):
        folders = {entry for entry in os.listdir(ROOT)
                   if os.path.isdir(os.path.join(ROOT, entry)) and not entry.startswith(".")}
        ignored = ignored_patterns(ROOT)
        problems = []
        for page in pages(ROOT):
            with open(page, encoding="utf-8") as f:
                problems += missing(ROOT, page, f.read(), folders, ignored)
        self.assertEqual(problems, [], "named but not there:\n" + "\n".join(problems))

    def test_what_counts(self):
        text = ("[a](docs/x.md#part) [b](https://example.org/) [c](#here) `driver/main.cpp` "
                "`tests/devices/NAME/` `tools/run --build` `build/driver/dampplot` `x/y` "
                "`tests/*_cases.py` `web/`")
        self.assertEqual(linked(text), ["docs/x.md"])
        self.assertEqual(written_paths(text, {"driver", "tests", "tools", "build", "web"}),
                         ["driver/main.cpp", "build/driver/dampplot", "tests/*_cases.py", "web"])
        self.assertTrue(is_ignored("build/driver/dampplot", ["build*"]))
        self.assertTrue(is_ignored("web/node_modules/x", ["web/node_modules"]))
        self.assertFalse(is_ignored("web/page", ["web/node_modules", "build*"]))


if __name__ == "__main__":
    ROOT = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"])
