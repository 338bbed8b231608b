"""The terminal screen of the desktop program after a dialogue, for the browser page to be held
to: dampplot on a pseudo-terminal with no display, the answers typed one key after another, the
25 rows printed as JSON once the run has ended (with "Graph Error", as there is no display).

    desktop_transcript.py BINARY ANSWER...
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "harness"))

import dialogue  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402

EXIT_TIMEOUT = 10.0


def main():
    binary, answers = sys.argv[1], sys.argv[2:]
    with TerminalProgram([binary], program_env()) as term:
        dialogue.answer_all(term, [dialogue.plain_keys(a) for a in answers])
        status = term.wait_exit(EXIT_TIMEOUT)
        print(json.dumps({"status": status, "rows": term.lines()}))


if __name__ == "__main__":
    main()
