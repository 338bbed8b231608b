"""Prints the names of a suite's cases, one a line, in the order of its table: the keys of the
`CASES = {...}` literal in SCRIPT, read without running the script (so without the modules it
imports). CTest makes one test of each (cases.cmake).

    list_cases.py SCRIPT
"""

import ast
import sys


def case_names(source, filename):
    for node in ast.parse(source, filename).body:
        if (isinstance(node, ast.Assign) and len(node.targets) == 1
                and isinstance(node.targets[0], ast.Name) and node.targets[0].id == "CASES"):
            if not isinstance(node.value, ast.Dict) or not all(
                    isinstance(key, ast.Constant) and isinstance(key.value, str)
                    for key in node.value.keys):
                sys.exit(f"{filename}: CASES is not a table with a name for each case")
            return [key.value for key in node.value.keys]
    sys.exit(f"{filename}: no CASES table")


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as script:
        print("\n".join(case_names(script.read(), sys.argv[1])))
