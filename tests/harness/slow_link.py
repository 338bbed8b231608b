#!/usr/bin/env python3
"""A slow link between a terminal and a program: runs the program on a pseudo-terminal of its
own, the size of the terminal it is started on, and passes the bytes both ways, each read held
back DELAY seconds before it is written on, in order (a link with that latency each way, as a
distant SSH server's). Ends with the program's status once everything it wrote is passed on.

    slow_link.py DELAY PROGRAM [ARG...]
"""

import fcntl
import os
import select
import subprocess
import sys
import termios
import time
import tty
from collections import deque

READ_SIZE = 65536


def main():
    delay, argv = float(sys.argv[1]), sys.argv[2:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, size)
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    # (when it may be written, the bytes) for each way, oldest first.
    to_program, to_terminal = deque(), deque()
    program_open, terminal_open = True, True
    try:
        while True:
            now = time.monotonic()
            for fd, queue in ((master, to_program), (1, to_terminal)):
                while queue and queue[0][0] <= now:
                    data = queue.popleft()[1]
                    if fd == master and not program_open:
                        continue
                    while data:
                        data = data[os.write(fd, data):]
            if not program_open and not to_terminal:
                break  # the program has ended, and all it wrote is passed on
            due = [q[0][0] for q in (to_program, to_terminal) if q]
            timeout = max(0.0, min(due) - now) if due else None
            readable = ([0] if terminal_open else []) + ([master] if program_open else [])
            for fd in select.select(readable, [], [], timeout)[0]:
                try:
                    data = os.read(fd, READ_SIZE)
                except OSError:  # EIO: the program's side is closed
                    data = b""
                if not data:
                    if fd == master:
                        program_open = False
                    else:
                        terminal_open = False
                else:
                    (to_program if fd == 0 else to_terminal).append(
                        (time.monotonic() + delay, data))
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    return proc.wait()


if __name__ == "__main__":
    sys.exit(main())
