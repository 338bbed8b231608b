"""A window manager that frames each window with a title bar and a border, as desktops do:
Debian's openbox on a private X server. A window's client area then lies inside its frame, not
where the program asked for the window."""

import subprocess
import time

from processes import kill_group

START_TIMEOUT = 15.0


class FramingWindowManager:
    def __init__(self, xserver, log_path):
        self.x = xserver
        self.log = open(log_path, "wb")
        try:
            self.proc = subprocess.Popen(
                ["openbox", "--sm-disable"], env=xserver.env(), stdin=subprocess.DEVNULL,
                stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
            self._wait_ready()
        except BaseException:
            self.close()
            raise

    def _wait_ready(self):
        """Until the manager has announced itself on the root window."""
        deadline = time.monotonic() + START_TIMEOUT
        while b"window id" not in self.x.run_tool(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout:
            if self.proc.poll() is not None:
                raise RuntimeError(f"openbox ended with {self.proc.returncode}; see "
                                   f"{self.log.name}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"openbox not ready within {START_TIMEOUT} s")
            time.sleep(0.05)

    def close(self):
        if getattr(self, "proc", None) is not None:
            kill_group(self.proc)
            self.proc = None
        self.log.close()
