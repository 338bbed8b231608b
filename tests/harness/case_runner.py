"""The command line of a suite of cases: one case, named on it, run against the binary, with a
report of the terminals it used when it fails."""

import argparse
import signal
import sys
import time
import traceback


def main(description, cases, start, required_options=()):
    """Runs the case named on the command line; returns the exit status for the test runner.
    `cases` maps a name to (check, setup...); `start(options, setup...)` returns what the check
    works with, which has `terminals()` (those to report on failure) and `close()`.
    `required_options` are (flag, help) of the options besides --binary."""
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    for flag, help_text in required_options:
        parser.add_argument(flag, required=True, help=help_text)
    parser.add_argument("case", choices=sorted(cases))
    parsed = parser.parse_args()
    # Stopped from outside (a test timeout): still end every process started here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    check, *setup = cases[parsed.case]
    started = time.monotonic()
    context = None
    try:
        context = start(parsed, *setup)
        check(context)
    except Exception:  # report everything the run left on its terminals
        traceback.print_exc()
        for term in context.terminals() if context is not None else []:
            print("terminal at the end:\n" + term.dump())
            print("bytes written to the terminal:", bytes(term.output)[-3000:])
        return 1
    finally:
        if context is not None:
            context.close()
    print(f"{parsed.case}: passed in {time.monotonic() - started:.1f} s")
    return 0
