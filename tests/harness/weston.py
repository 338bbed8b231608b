"""A nested Wayland compositor: weston with its X11 back end in a window of a private X server,
its socket in a runtime folder of its own. A program given only WAYLAND_DISPLAY shows its
windows inside weston's; a screenshot of the X server's root shows them as a user sees them,
and keys typed into the X server reach the focused Wayland window through weston."""

import os
import subprocess
import tempfile
import time

from processes import kill_group

SOCKET = "wayland-dampplot"
OUTPUT = (1024, 768)  # weston's output: its window on the X server, at the root's top left
START_TIMEOUT = 15.0


class NestedWeston:
    def __init__(self, xserver, log_path):
        self.x = xserver
        # Wayland wants a runtime folder only its user may enter.
        self.runtime_dir = tempfile.mkdtemp(prefix="dampplot-wayland-")
        os.chmod(self.runtime_dir, 0o700)
        env = xserver.env()
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        self.log = open(log_path, "wb")
        try:
            self.proc = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", f"--socket={SOCKET}",
                 f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}", "--idle-time=0"],
                env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
                start_new_session=True)
            self._wait_ready()
        except BaseException:
            self.close()
            raise
        # Keys typed into the X server go to the window under the pointer (there is no X window
        # manager): weston's, away from where its windows open.
        self.point_at(OUTPUT[0] - 8, OUTPUT[1] - 8)

    def point_at(self, x, y):
        """Puts weston's pointer at (x, y) of its output (the root's, where its window lies).
        Moved within weston's window, the X pointer and weston's own can part: weston's
        protocol log showed its pointer on its panel at (0, 0) while the X pointer stood in a
        client's window, and a click there went to the panel. Leaving weston's window and
        entering it again at (x, y) puts both in the same place."""
        outside = (OUTPUT[0] + 40, OUTPUT[1] + 40)
        self.x.run_tool(["xdotool", "mousemove", "--sync", *map(str, outside)])
        self.x.run_tool(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y):
        """A click of the first button at (x, y) of the output; the pointer then goes back to
        the corner, off the windows whose pictures are looked for."""
        self.point_at(x, y)
        self.x.run_tool(["xdotool", "click", "1"])
        self.point_at(OUTPUT[0] - 8, OUTPUT[1] - 8)

    def _wait_ready(self):
        """Until weston's socket and its output window are there."""
        socket = os.path.join(self.runtime_dir, SOCKET)
        deadline = time.monotonic() + START_TIMEOUT
        while not (os.path.exists(socket) and self._output_shown()):
            if self.proc.poll() is not None:
                raise RuntimeError(f"weston ended with {self.proc.returncode}; see {self.log.name}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"weston not ready within {START_TIMEOUT} s")
            time.sleep(0.05)

    def _output_shown(self):
        return bool(self.x.run_tool(["xdotool", "search", "--onlyvisible", "--class", "weston"],
                                    check=False).stdout.split())

    def env(self, base):
        """`base` for a program that is to see only the compositor: no X display."""
        env = {k: v for k, v in base.items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = SOCKET
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        return env

    def close(self):
        if getattr(self, "proc", None) is not None and self.proc.poll() is None:
            kill_group(self.proc, grace=5.0)
        self.log.close()
        for name in os.listdir(self.runtime_dir):
            os.unlink(os.path.join(self.runtime_dir, name))
        os.rmdir(self.runtime_dir)


def find_picture(screen, picture):
    """Where `picture` (an Image) is shown whole within `screen` (an Image of the root): its
    top-left corner (x, y), or None."""
    width = picture.width * 3
    first_row = picture.rgb[:width]
    for y in range(screen.height - picture.height + 1):
        row = screen.rgb[y * screen.width * 3: (y + 1) * screen.width * 3]
        at = row.find(first_row)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if screen.region(x, y, x + picture.width - 1, y + picture.height - 1) == \
                        picture.rgb:
                    return x, y
            at = row.find(first_row, at + 1)
    return None
