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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import case_runner  # noqa: E402  (the harness the suites share)
import multiplexer_cases  # noqa: E402
import sixel_cases  # noqa: E402
from ssh_server import SshServer  # noqa: E402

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


CASES = {
    "typical_run_over_ssh": (typical_run_over_ssh, SshInXterm, {}),
    "typical_run_over_ssh_in_tmux": (multiplexer_cases.typical_run_in_tmux, SshInTmux, {}),
    "typical_run_over_a_slow_link": (typical_run_over_ssh, SshInXterm, {"delay": LINK_DELAY}),
}


def start(options, run_class, how):
    os.makedirs(options.work, exist_ok=True)
    return run_class(options, **how)


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, start, (
        ("--reference-tool", "dampplot-png, for the pictures to compare with"),
        ("--work", "a directory for pictures and failure reports"))))
