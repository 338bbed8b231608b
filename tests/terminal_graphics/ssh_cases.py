#!/usr/bin/env python3
"""dampplot over a real SSH hop: an OpenSSH server of the test's own on loopback
(tests/harness/ssh_server.py), `ssh -tt` typed into in the real xterm -ti vt340 under a private
X server, straight from the xterm, from inside tmux in it, and through a link that holds every
write back 150 ms each way. The xterm's screenshots must show dampplot-png's pictures, and
after the last key the terminal its text again.

    ssh_cases.py --binary dampplot --reference-tool dampplot-png --work DIR CASE
"""

import os
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import case_runner  # noqa: E402  (the harness the suites share)
import multiplexer_cases  # noqa: E402
import sixel_cases  # noqa: E402
from ssh_server import SshServer  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW_LINK = os.path.join(HERE, "..", "harness", "slow_link.py")
LINK_DELAY = 0.15  # seconds each write is held back, each way
# After the last key: leaving graphics mode, the terminal's modes asked and answered, over the
# link's round trips.
END_TIMEOUT = 30.0


class OverSsh:
    """dampplot on the far side of an SSH server of the test's own, started before the terminal
    (by `start_terminal`) and stopped after it."""

    def start_over_ssh(self, options, start_terminal):
        self.server = SshServer(os.path.join(options.work, "ssh"))
        try:
            start_terminal()
        except BaseException:
            self.server.close()
            raise

    def roots(self):
        return [self.server.proc.pid]

    def close(self):
        super().close()
        self.server.close()


class SshInXterm(OverSsh, sixel_cases.XtermRun):
    """ssh in the xterm (through the slow link when `delay` is given), dampplot and the report
    of the terminal's modes after it on the server's side."""

    def __init__(self, options, delay=None):
        def start_terminal():
            remote = ["sh", "-c", sixel_cases.XTERM_WRAPPER, os.path.realpath(options.binary),
                      os.path.join(HERE, "terminal_modes.py"),
                      os.path.join(options.work, "modes.txt")]
            command = self.server.command(remote)
            if delay is not None:
                command = ["/usr/bin/python3", SLOW_LINK, str(delay), *command]
            sixel_cases.XtermRun.__init__(self, options, command)
        self.start_over_ssh(options, start_terminal)


class SshInTmux(OverSsh, multiplexer_cases.TmuxRun):
    """ssh in tmux's pane in the xterm, dampplot on the server's side."""

    def __init__(self, options):
        def pane(run):
            return self.server.command(["sh", "-c", multiplexer_cases.PANE_WRAPPER,
                                        os.path.realpath(options.binary), run.status_file])
        self.start_over_ssh(options, lambda: multiplexer_cases.TmuxRun.__init__(
            self, options, pane=pane))


def typical_run_over_ssh(run):
    """The typical run typed into the xterm, dampplot on the other side of the SSH hop: the
    splash and the finished plot as dampplot-png draws them; after the last key status 0, the
    terminal on its text screen with its cursor, and the picture gone."""
    run.typical_run_typed(END_TIMEOUT)
    multiplexer_cases.expect_picture_gone(run)


class LinkRun:
    """The slow link alone on a pseudo-terminal, `cat` (then the status given) behind it."""

    def __init__(self, options):
        self.term = TerminalProgram(
            ["/usr/bin/python3", SLOW_LINK, str(LINK_DELAY), "sh", "-c", "cat; exit 3"],
            program_env(None))

    def terminals(self):
        return [self.term]

    def close(self):
        self.term.close()


def the_slow_link_holds_each_write_back(run):
    """What is typed comes back, echoed behind the link, no sooner than the delay both ways,
    and in its order; the program's status is the link's."""
    deadline = time.monotonic() + 5.0
    while run.term.settings()[3] & termios.ICANON:  # the link takes its terminal raw first
        if time.monotonic() > deadline:
            raise AssertionError("the link never took its terminal")
        time.sleep(0.01)
    typed = time.monotonic()
    run.term.type("abc")
    run.term.wait_screen(lambda s: "abc" in s.lines()[0], 5.0, "the echo")
    took = time.monotonic() - typed
    print(f"echoed {took:.2f} s after it was typed")
    if took < 2 * LINK_DELAY:
        raise AssertionError(f"the echo came {took:.2f} s after, sooner than twice the delay")
    run.term.type("\r\x04")  # the end of cat's input, at the start of a line
    status = run.term.wait_exit(5.0)
    if status != 3:
        raise AssertionError(f"status {status}, expected the program's 3")


CASES = {
    "typical_run_over_ssh": (typical_run_over_ssh, SshInXterm, {}),
    "typical_run_over_ssh_in_tmux": (multiplexer_cases.typical_run_in_tmux, SshInTmux, {}),
    "typical_run_over_a_slow_link": (typical_run_over_ssh, SshInXterm, {"delay": LINK_DELAY}),
    "the_slow_link_holds_each_write_back": (the_slow_link_holds_each_write_back, LinkRun, {}),
}


def start(options, run_class, how):
    os.makedirs(options.work, exist_ok=True)
    return run_class(options, **how)


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, start, (
        ("--reference-tool", "dampplot-png, for the pictures to compare with"),
        ("--work", "a directory for pictures and failure reports"))))
