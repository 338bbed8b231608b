#!/usr/bin/python3
"""The layering of the project, held to the rules of docs/layers.txt and to the targets CMake has:
CMake's links between the libraries are the rules' lines; the cores reach nothing outside their
section; and every include, written "x/y.h" or <x/y.h>, in the sources of every target (library,
program, test, benchmark) names a header of the target's own folder or of a library that the
target reaches through its links. Where docs/architecture.md is there, it shows the rules whole.

    layering_check.py RULES TARGETS ROOT
    (TARGETS: "name kind: direct links | folder | sources" a line, kind "library" or "program",
    paths from ROOT, the project)

RULES: "[section]" lines, then "library: the project's libraries it links" lines; "#" begins a
comment. The libraries of the section "cores" reach no library of another section, nor one from
outside the project.
"""

import os
import re
import sys

CORES = "cores"
# A preprocessor line that includes a file, and the two forms of the name it gives.
INCLUDE_LINE = re.compile(r"^[ \t]*#[ \t]*(?:include|include_next|import)\b[ \t]*(.*)$", re.M)
INCLUDE_NAME = re.compile(r'"([^"\n]+)"|<([^>\n]+)>')
HEADER_ENDINGS = (".h", ".hh", ".hpp", ".inc")
# Libraries there are the tests' and the benchmarks' own, which the rules need not name.
OWN_TEST_FOLDERS = ("tests", "bench")


class Target:
    def __init__(self, name, kind, links, folder, sources):
        self.name, self.kind, self.links = name, kind, links
        self.folder, self.sources = folder, sources


def read_rules(text, filename="the rules"):
    """{section: {library: the libraries it links}}, in the order written."""
    sections, section = {}, None
    for number, row in enumerate(text.splitlines(), start=1):
        row = row.partition("#")[0].strip()
        if not row:
            continue
        header = re.fullmatch(r"\[(\w+)\]", row)
        if header:
            section = sections.setdefault(header.group(1), {})
            continue
        name, colon, links = row.partition(":")
        if not colon or section is None or not re.fullmatch(r"[\w-]+", name.strip()):
            raise ValueError(f"{filename}:{number}: not '[section]' nor 'library: links' "
                             f"under a section: {row!r}")
        section[name.strip()] = set(links.split())
    return sections


def read_targets(text):
    targets = {}
    for row in text.splitlines():
        head, _, rest = row.partition(":")
        name, kind = head.split()
        links, folder, sources = (part.strip() for part in rest.split("|"))
        targets[name] = Target(name, kind, set(links.split()), folder, sources.split())
    return targets


def reached(targets, start):
    """Every name a target links, directly or through other targets of the project."""
    seen, todo = set(), [start]
    while todo:
        current = targets.get(todo.pop())
        for linked in current.links if current else ():
            if linked not in seen:
                seen.add(linked)
                todo.append(linked)
    return seen


def is_own_test_library(target):
    return target.folder.split("/")[0] in OWN_TEST_FOLDERS


def rule_problems(rules, targets):
    """How CMake's libraries and links differ from the rules."""
    found = []
    section_of = {}
    for section, libraries in rules.items():
        for name in libraries:
            if name in section_of:
                found.append(f"{name} is in the rules twice ([{section_of[name]}], [{section}])")
            section_of[name] = section
    stated = {name: links for libraries in rules.values() for name, links in libraries.items()}
    libraries = {name for name, target in targets.items() if target.kind == "library"}
    for name in sorted(stated):
        if name not in libraries:
            found.append(f"the rules name {name}, which CMake has no library of")
            continue
        actual = {linked for linked in targets[name].links if linked in targets}
        found += [f"the rules say {name} links {linked}; CMake does not"
                  for linked in sorted(stated[name] - actual)]
        found += [f"CMake has {name} link {linked}; the rules do not say so"
                  for linked in sorted(actual - stated[name])]
    found += [f"the library {name} ({targets[name].folder}/) is not in the rules"
              for name in sorted(libraries - set(stated))
              if not is_own_test_library(targets[name])]
    cores = set(rules.get(CORES, {}))
    for name in sorted(cores & libraries):
        outside = sorted(reached(targets, name) - cores)
        if outside:
            found.append(f"{name}, a core, reaches {', '.join(outside)}")
    return found


def project_folders(root):
    return {entry for entry in os.listdir(root)
            if os.path.isdir(os.path.join(root, entry)) and not entry.startswith((".", "build"))}


def included_header(root, top_folders, includer, written, quoted):
    """The project header an include names, as a path from the root, or None for a header of
    the system's. A quoted name is looked for beside the including file first, as the compiler
    does; either form names a project header when its first folder is one of the project's."""
    candidates = [os.path.normpath(written)]
    if quoted:
        candidates.insert(0, os.path.normpath(os.path.join(os.path.dirname(includer), written)))
    for path in candidates:
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path
    path = candidates[-1]
    return path if path.split(os.sep)[0] in top_folders else None


def includes_of(root, top_folders, path):
    """(the header, or None for a system one; the line as written) of each include of a file;
    a line that names a header in neither form (a macro) comes with the header "?"."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        text = source.read()
    for line in INCLUDE_LINE.finditer(text):
        name = INCLUDE_NAME.match(line.group(1))
        if name is None:
            yield "?", line.group(0).strip()
        else:
            quoted, angled = name.groups()
            yield (included_header(root, top_folders, path, quoted or angled, quoted is not None),
                   line.group(0).strip())


def folder_owners(targets):
    """{folder: the library whose sources are there}; a folder with two is a problem."""
    owners, found = {}, []
    for name, target in sorted(targets.items()):
        if target.kind != "library" or not target.sources:
            continue
        if target.folder in owners:
            found.append(f"{target.folder}/ holds two libraries, {owners[target.folder]} and "
                         f"{name}: a folder is one library")
        owners.setdefault(target.folder, name)
    return owners, found


def include_problems(root, targets):
    """Every include of every target's files against what the target links. A target's files
    are its sources, a library's headers too, and the headers they include from the target's
    own folders, the folder of the target and those of its sources that hold no library. A
    header of a library is checked with that library."""
    owners, found = folder_owners(targets)
    top_folders = project_folders(root)
    read = 0
    for name, target in sorted(targets.items()):
        allowed = reached(targets, name) | {name}
        own_folders = {target.folder} | {os.path.dirname(source) for source in target.sources
                                         if os.path.dirname(source) not in owners}
        files = [source for source in target.sources
                 if os.path.isfile(os.path.join(root, source))]
        if target.kind == "library" and owners.get(target.folder) == name:
            folder = os.path.join(root, target.folder)
            files += [os.path.join(target.folder, entry) for entry in sorted(os.listdir(folder))
                      if entry.endswith(HEADER_ENDINGS)]
        seen = set(files)
        while files:
            path = files.pop()
            read += 1
            for header, line in includes_of(root, top_folders, path):
                if header is None:
                    continue
                if header == "?":
                    found.append(f"{path} ({name}): '{line}' names no header in either form")
                    continue
                folder = os.path.dirname(header)
                owner = owners.get(folder)
                if owner is not None:
                    if owner not in allowed and folder not in own_folders:
                        found.append(f"{path} ({name}) includes {header} of {owner}, which "
                                     f"{name} does not link")
                elif folder in own_folders or os.path.dirname(path) == folder:
                    if header not in seen and os.path.isfile(os.path.join(root, header)):
                        seen.add(header)
                        files.append(header)
                else:
                    found.append(f"{path} ({name}) includes {header}, which neither its "
                                 f"folder nor a library {name} links holds")
    return found, read


def page_problems(rules_text, page_path):
    """The architecture page, where it is there, shows the rules as they stand."""
    if not os.path.isfile(page_path):
        return []
    with open(page_path, encoding="utf-8") as page:
        if rules_text.strip() in page.read():
            return []
    return [f"{page_path} does not show the rules as they stand: copy them in whole"]


def main(rules_path, targets_path, root):
    with open(rules_path, encoding="utf-8") as f:
        rules_text = f.read()
    with open(targets_path, encoding="utf-8") as f:
        targets = read_targets(f.read())
    try:
        rules = read_rules(rules_text, rules_path)
    except ValueError as error:
        print(error)
        return 1
    found = rule_problems(rules, targets)
    include_found, read = include_problems(root, targets)
    found += include_found
    found += page_problems(rules_text, os.path.join(root, "docs", "architecture.md"))
    for problem in found:
        print(problem)
    print(f"{len(targets)} targets, {read} files read: "
          + (f"{len(found)} problems" if found else "the layering holds"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
