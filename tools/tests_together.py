#!/usr/bin/env python3
"""Runs the tests of several test presets of CMakePresets.json as one set, so that one CTest
shares the processors between them (tools/test): a folder whose CTestTestfile.cmake names each
preset's build folder, and the environment each preset gives its tests, all of them together.
The presets must name different variables, or the same with the same value; a preset that
filters its tests or inherits another's settings is refused, since it would not be run as it
says.

    tests_together.py WORK PRESET... -- CTEST-OPTION...
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fail(message):
    sys.exit(f"tests_together.py: {message}")


def by_name(presets):
    return {preset["name"]: preset for preset in presets}


def build_and_environment(name, tests, configures):
    test = tests.get(name) or fail(f"no test preset {name}")
    configure = configures[test["configurePreset"]]
    for preset in (test, configure):
        if "inherits" in preset or "filter" in preset:
            fail(f"preset {preset['name']} filters its tests or inherits another's")
    environment = {}
    if test.get("inheritConfigureEnvironment", True):
        environment.update(configure.get("environment", {}))
    environment.update(test.get("environment", {}))
    return configure["binaryDir"].replace("${sourceDir}", ROOT), environment


def main(arguments):
    if "--" not in arguments or arguments.index("--") < 2:
        fail("usage: tests_together.py WORK PRESET... -- CTEST-OPTION...")
    split = arguments.index("--")
    work, names, options = arguments[0], arguments[1:split], arguments[split + 1:]
    with open(os.path.join(ROOT, "CMakePresets.json")) as f:
        presets = json.load(f)
    tests = by_name(presets["testPresets"])
    configures = by_name(presets["configurePresets"])
    folders, environment = [], dict(os.environ)
    given = {}
    for name in names:
        folder, variables = build_and_environment(name, tests, configures)
        folders.append(folder)
        for variable, value in variables.items():
            if given.setdefault(variable, value) != value:
                fail(f"the presets give {variable} different values")
    environment.update(given)
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "CTestTestfile.cmake"), "w") as f:
        f.writelines(f'subdirs("{folder}")\n' for folder in folders)
    command = ["ctest", "--test-dir", work, "--output-on-failure", *options]
    os.execvpe(command[0], command, environment)


if __name__ == "__main__":
    main(sys.argv[1:])
