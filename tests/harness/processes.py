"""Ending what a test started, whatever state it is in."""

import os
import signal
import subprocess


def kill_group(proc, grace=1.0):
    """Ends a process started with start_new_session and every process of its group: asks
    politely first, then kills whatever is left, even if the leader is already gone."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, number)
        except ProcessLookupError:
            pass
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            pass
