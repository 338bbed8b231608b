#!/usr/bin/python3
"""dampplot-png's output onto what is not a new plain file: every kind of -o target, the
temporary file it writes through when ended meanwhile, and a terminal by any name, for the
still picture and for the animated one (--animation) alike; what its messages quote of the
command line; and dampplot-icon's output, written the same way.

    png_tool_cases.py --binary dampplot --png-tool dampplot-png --close-window x_close_window
        --icon-tool dampplot-icon CASE
"""

import itertools
import os
import resource
import signal
import socket
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from run_checks import main, message_problems  # noqa: E402

# --- dampplot-png's output targets ---------------------------------------------------------

PNG_TYPICAL = ["--start", "0", "--end", "10", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3"]
# What the tool writes: the plot, or the whole show as an animated picture.
PNG_FORMS = {"the plot": [], "the show": ["--animation"]}
PNG_TIMEOUT = 20.0
LONG_NAME = "p" * 246 + ".png"  # 250 bytes: a legal name, with no room for 8 more


def run_png(case, target, form, stdout=subprocess.PIPE, ignore_sigpipe=False):
    def ignoring():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    return subprocess.run([case.options.png_tool, *PNG_TYPICAL, *form, "-o", target],
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=PNG_TIMEOUT, check=False,
                          preexec_fn=ignoring if ignore_sigpipe else None)


def file_kind(path):
    mode = os.lstat(path).st_mode
    for kind in ("LNK", "REG", "DIR", "CHR", "FIFO", "SOCK"):
        if getattr(stat, "S_IS" + kind)(mode):
            return kind.lower()
    return "other"


class OutputTarget:
    """One -o target made in a private folder: `made` returns the -o value and what the run's
    standard output and a reader of the target must be checked against."""

    def __init__(self, what, made, status, kinds, error="", picture_in=None, mode=None,
                 reader=False, stdout=subprocess.PIPE, ignore_sigpipe=False):
        self.what, self.made, self.status, self.kinds = what, made, status, kinds
        self.error, self.picture_in, self.mode = error, picture_in, mode
        self.reader, self.stdout, self.ignore_sigpipe = reader, stdout, ignore_sigpipe


def made_device(folder):
    os.mknod(os.path.join(folder, "null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    return "null"


def made_link(name, target):
    def made(folder):
        os.symlink(target, os.path.join(folder, name))
        return name
    return made


def made_file(name, mode, link=None):
    def made(folder):
        with open(os.path.join(folder, name), "wb") as old:
            old.write(b"old contents")
        os.chmod(os.path.join(folder, name), mode)
        if link is not None:
            os.symlink(name, os.path.join(folder, link))
            return link
        return name
    return made


def made_fifo(folder):
    os.mkfifo(os.path.join(folder, "fifo"))
    return "fifo"


def made_socket(folder):
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(os.path.join(folder, "socket"))
    listener.close()
    return "socket"


def made_folder(folder):
    os.mkdir(os.path.join(folder, "taken"))
    return "taken/"


# Anything but a regular file is written in place, as a shell's redirection writes it; a link is
# followed; a regular file is replaced whole, keeping its permission bits. `kinds` are the
# folder's entries afterwards; `picture_in` the entry (or "stdout") that holds the picture.
OUTPUT_TARGETS = [
    OutputTarget("a character device", made_device, 0, {"null": "chr"}),
    OutputTarget("a link to standard output", made_link("stdout", "/proc/self/fd/1"), 0,
                 {"stdout": "lnk"}, picture_in="stdout"),
    OutputTarget("a FIFO with a reader", made_fifo, 0, {"fifo": "fifo"}, reader=True),
    OutputTarget("a link to a regular file", made_file("plot.png", 0o640, link="link.png"), 0,
                 {"plot.png": "reg", "link.png": "lnk"}, picture_in="plot.png", mode=0o640),
    OutputTarget("a regular file kept private", made_file("plot.png", 0o600), 0,
                 {"plot.png": "reg"}, picture_in="plot.png", mode=0o600),
    OutputTarget("a link to nothing yet", made_link("link.png", "new.png"), 0,
                 {"link.png": "lnk", "new.png": "reg"}, picture_in="new.png"),
    OutputTarget("a name of 250 bytes", lambda folder: LONG_NAME, 0, {LONG_NAME: "reg"},
                 picture_in=LONG_NAME),
    OutputTarget("a socket", made_socket, 1, {"socket": "sock"},
                 error="cannot write socket: No such device or address"),
    OutputTarget("a folder named with a slash", made_folder, 1, {"taken": "dir"},
                 error="cannot write taken/: Is a directory"),
    # The tool ends by SIGPIPE, as other tools do when their reader is gone.
    OutputTarget("standard output with no reader", lambda folder: "-", -signal.SIGPIPE, {},
                 stdout="broken pipe"),
    OutputTarget("standard output with no reader, SIGPIPE ignored", lambda folder: "-", 1, {},
                 error="cannot write standard output: Broken pipe", stdout="broken pipe",
                 ignore_sigpipe=True),
]


def check_output_target(case, target, form, picture):
    with tempfile.TemporaryDirectory() as folder:
        if target.made is made_device and os.geteuid() != 0:
            return [f"{target.what}: needs root to make the device, not checked"], []
        name = target.made(folder)
        reader = None
        if target.reader:  # a reader blocked on the FIFO until the tool opens it
            reader = subprocess.Popen(["cat", os.path.join(folder, name)], stdout=subprocess.PIPE)
        stdout = target.stdout
        if stdout == "broken pipe":
            stdout_read, stdout = os.pipe()
            os.close(stdout_read)
        try:
            run = run_png(case, os.path.join(folder, name) if name != "-" else name, form,
                          stdout, target.ignore_sigpipe)
        except BaseException:
            # A tool that never opened the FIFO leaves its reader blocked in open.
            if reader is not None:
                reader.kill()
                reader.communicate()
            raise
        finally:
            if target.stdout == "broken pipe":
                os.close(stdout)
        problems = []
        if run.returncode != target.status:
            problems.append(f"status {run.returncode}, expected {target.status}")
        error = run.stderr.decode(errors="replace").replace(folder + "/", "")
        expected_error = f"dampplot-png: {target.error}\n" if target.error else ""
        if error != expected_error:
            problems.append(f"standard error {error!r}, expected {expected_error!r}")
        kinds = {entry: file_kind(os.path.join(folder, entry)) for entry in os.listdir(folder)}
        if kinds != target.kinds:
            problems.append(f"the folder holds {kinds}, expected {target.kinds}")
        if reader is not None:
            try:
                received, _ = reader.communicate(timeout=PNG_TIMEOUT)
            except subprocess.TimeoutExpired:
                reader.kill()
                received, _ = reader.communicate()
            if received != picture:
                problems.append(f"the FIFO's reader got {len(received)} bytes, not the picture")
        if target.picture_in == "stdout":
            if run.stdout != picture:
                problems.append(f"standard output holds {len(run.stdout)} bytes, not the picture")
        elif target.picture_in is not None and target.picture_in in kinds:
            path = os.path.join(folder, target.picture_in)
            with open(path, "rb") as written:
                if written.read() != picture:
                    problems.append(f"{target.picture_in} does not hold the picture")
            if target.mode is not None and stat.S_IMODE(os.stat(path).st_mode) != target.mode:
                problems.append(f"{target.picture_in} has mode "
                                f"{stat.S_IMODE(os.stat(path).st_mode):o}, expected "
                                f"{target.mode:o}")
        return [], [f"{target.what}: {p}" for p in problems]


def png_output_targets(case):
    """Every -o target of the table, each in a private folder, against the picture the tool
    writes to a new regular file, for each form of picture."""
    failures = []
    for form_name, form in PNG_FORMS.items():
        with tempfile.TemporaryDirectory() as folder:
            reference = os.path.join(folder, "plot.png")
            made = run_png(case, reference, form)
            if made.returncode != 0:
                raise AssertionError(f"the reference picture of {form_name}: status "
                                     f"{made.returncode}, {made.stderr!r}")
            with open(reference, "rb") as written:
                picture = written.read()
        for target in OUTPUT_TARGETS:
            notes, problems = check_output_target(case, target, form, picture)
            for note in notes:
                print(note)
            failures += [f"{form_name}, {problem}" for problem in problems]
    if failures:
        raise AssertionError("-o targets:\n  " + "\n  ".join(failures))


# --- dampplot-icon's output ------------------------------------------------------------------

def made_full_device(folder):
    os.mknod(os.path.join(folder, "full"), 0o666 | stat.S_IFCHR, os.makedev(1, 7))
    return "full"


def made_link_to_full_device(folder):
    made_full_device(folder)
    os.symlink("full", os.path.join(folder, "icon.png"))
    return "icon.png"


# (what, the target made in a private folder, the scale given, the status, the folder's entries
# afterwards, standard error, the entry that holds the icon). The icon is written as
# dampplot-png writes a picture: a regular file replaced whole, anything else in place, a link
# followed; what it could not write is left as it was, never removed.
ICON_TARGETS = (
    ("a new file", lambda folder: "icon.png", None, 0, {"icon.png": "reg"}, "", "icon.png"),
    ("a regular file kept private", made_file("icon.png", 0o600), None, 0, {"icon.png": "reg"},
     "", "icon.png"),
    ("a link to a regular file", made_file("icon.png", 0o640, link="link.png"), None, 0,
     {"icon.png": "reg", "link.png": "lnk"}, "", "icon.png"),
    ("a character device", made_device, None, 0, {"null": "chr"}, "", None),
    ("a full device", made_full_device, None, 1, {"full": "chr"},
     "dampplot-icon: cannot write full: No space left on device\n", None),
    ("a link to a full device", made_link_to_full_device, None, 1,
     {"full": "chr", "icon.png": "lnk"},
     "dampplot-icon: cannot write icon.png: No space left on device\n", None),
    ("a folder named with a slash", made_folder, None, 1, {"taken": "dir"},
     "dampplot-icon: cannot write taken/: Is a directory\n", None),
    ("scale 2", lambda folder: "icon.png", "2", 0, {"icon.png": "reg"}, "", None),
    ("scale 2junk", lambda folder: "icon.png", "2junk", 2, {}, None, None),
    ("scale 0x2", lambda folder: "icon.png", "0x2", 2, {}, None, None),
    ("scale 0", lambda folder: "icon.png", "0", 2, {}, None, None),
    ("scale 17", lambda folder: "icon.png", "17", 2, {}, None, None),
    ("an empty scale", lambda folder: "icon.png", "", 2, {}, None, None),
)
ICON_USAGE = "usage: dampplot-icon FILE.png|FILE.ico [SCALE]\n"
NEEDS_ROOT = (made_device, made_full_device, made_link_to_full_device)


def run_icon(case, path, scale):
    return subprocess.run([case.options.icon_tool, path, *([] if scale is None else [scale])],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=PNG_TIMEOUT,
                          check=False)


def icon_output_targets(case):
    """dampplot-icon onto every kind of target, and its scale read strictly."""
    with tempfile.TemporaryDirectory() as folder:
        made = run_icon(case, os.path.join(folder, "icon.png"), None)
        if made.returncode != 0:
            raise AssertionError(f"the reference icon: status {made.returncode}, {made.stderr!r}")
        with open(os.path.join(folder, "icon.png"), "rb") as written:
            icon = written.read()
    failures = []
    for what, made, scale, status, kinds, error, icon_in in ICON_TARGETS:
        if made in NEEDS_ROOT and os.geteuid() != 0:
            print(f"{what}: needs root to make the device, not checked")
            continue
        with tempfile.TemporaryDirectory() as folder:
            name = made(folder)
            run = run_icon(case, os.path.join(folder, name), scale)
            got = {entry: file_kind(os.path.join(folder, entry)) for entry in os.listdir(folder)}
            problems = []
            if run.returncode != status:
                problems.append(f"status {run.returncode}, expected {status}")
            told = run.stderr.decode(errors="replace").replace(folder + "/", "")
            expected_error = ICON_USAGE if error is None else error
            if told != expected_error:
                problems.append(f"standard error {told!r}, expected {expected_error!r}")
            if got != kinds:
                problems.append(f"the folder holds {got}, expected {kinds}")
            if icon_in is not None and icon_in in got:
                with open(os.path.join(folder, icon_in), "rb") as written:
                    if written.read() != icon:
                        problems.append(f"{icon_in} does not hold the icon")
            failures += [f"{what}: {problem}" for problem in problems]
    if failures:
        raise AssertionError("dampplot-icon's output:\n  " + "\n  ".join(failures))


# --- dampplot-png's temporary file -----------------------------------------------------------

PNG_LARGEST = [*PNG_TYPICAL, "--scale=16"]  # a 10240x7680 picture: the longest write
CATCH_ATTEMPTS = 20


def temporary_in(folder):
    return any(name.startswith(".out.png.") for name in os.listdir(folder))


def caught_writing(tool, folder):
    """Starts the tool on folder/out.png and stops it (SIGSTOP) while its temporary file is
    there; returns the stopped process, or None if every attempt finished first."""
    for _ in range(CATCH_ATTEMPTS):
        proc = subprocess.Popen([tool, *PNG_LARGEST, "-o", os.path.join(folder, "out.png")],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        while proc.poll() is None and not temporary_in(folder):
            pass
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGSTOP)
            if temporary_in(folder):
                return proc
            os.kill(proc.pid, signal.SIGCONT)
        proc.communicate(timeout=PNG_TIMEOUT)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
    return None


def ended_while_writing(number):
    def run(case, folder):
        proc = caught_writing(case.options.png_tool, folder)
        if proc is None:
            return None, "the write always finished before it could be stopped"
        os.kill(proc.pid, number)
        os.kill(proc.pid, signal.SIGCONT)
        proc.communicate(timeout=PNG_TIMEOUT)
        return proc.returncode, ""
    return run


def beyond_the_file_size_limit(form):
    def run(case, folder):
        def one_block():  # as `ulimit -f 1` would
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))
        done = subprocess.run([case.options.png_tool, *PNG_TYPICAL, *form, "-o",
                               os.path.join(folder, "out.png")], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=PNG_TIMEOUT, preexec_fn=one_block)
        return done.returncode, ""
    return run


# (what, how the write is ended, the status expected). No temporary file may be left beside the
# output, nor a partial output: the folder is empty afterwards. The show is made before its file
# is opened and written in a moment, too short to be stopped in; the file size limit ends it
# there all the same.
PNG_TEMPORARIES = (
    ("SIGTERM while writing", ended_while_writing(signal.SIGTERM), -signal.SIGTERM),
    ("SIGINT while writing", ended_while_writing(signal.SIGINT), -signal.SIGINT),
    ("SIGHUP while writing", ended_while_writing(signal.SIGHUP), -signal.SIGHUP),
    ("the file size limit (ulimit -f 1)", beyond_the_file_size_limit(PNG_FORMS["the plot"]),
     -signal.SIGXFSZ),
    ("the file size limit (ulimit -f 1) for the show",
     beyond_the_file_size_limit(PNG_FORMS["the show"]), -signal.SIGXFSZ),
)


def png_temporaries(case):
    failures = []
    for what, ended, status in PNG_TEMPORARIES:
        with tempfile.TemporaryDirectory() as folder:
            got, problem = ended(case, folder)
            left = sorted(os.listdir(folder))
            if problem:
                failures.append(f"{what}: {problem}")
            elif got != status or left:
                failures.append(f"{what}: status {got} (expected {status}), left {left}")
    if failures:
        raise AssertionError("dampplot-png's temporary file:\n  " + "\n  ".join(failures))


def link_to_the_terminal(folder):
    os.symlink("/dev/tty", os.path.join(folder, "screen.png"))
    return os.path.join(folder, "screen.png")


# (what, the -o value, made in a private folder): the terminal the tool runs on, by each of its
# names. None of them may get the picture's bytes.
TERMINAL_OUTPUTS = (
    ("standard output, -o -", lambda folder: "-"),
    ("/dev/stdout", lambda folder: "/dev/stdout"),
    ("/proc/self/fd/1", lambda folder: "/proc/self/fd/1"),
    ("/dev/tty", lambda folder: "/dev/tty"),
    ("a link to /dev/tty", link_to_the_terminal),
)


def png_onto_terminal(case):
    """dampplot-png -o onto the terminal it runs on, whatever the name: refused, status 2,
    nothing binary on the terminal, nothing made."""
    lines = ["dampplot-png: not writing a picture onto a terminal: give -o FILE, or pipe it",
             "Try 'dampplot-png --help'."]
    failures = []
    for (what, named), (form_name, form) in itertools.product(TERMINAL_OUTPUTS, PNG_FORMS.items()):
        with tempfile.TemporaryDirectory() as folder:
            target = named(folder)
            made_before = sorted(os.listdir(folder))
            run = case.start(args=[*PNG_TYPICAL, *form, "-o", target],
                             program=case.options.png_tool)
            problems = message_problems(run, 2, lines)
            if b"\x89PNG" in bytes(run.output):
                problems.append("the picture was written onto the terminal")
            if sorted(os.listdir(folder)) != made_before:
                problems.append(f"the folder now holds {sorted(os.listdir(folder))}")
        failures += [f"{what}, {form_name}: {problem}" for problem in problems]
    if failures:
        raise AssertionError("dampplot-png -o onto a terminal:\n  " + "\n  ".join(failures))


USAGE = "the usage"  # stands for the lines after a wrong option's: the usage, then --help's hint
ESCAPE = "\x1b]0;PWNED\x07"  # sets an xterm's title
SHOWN_ESCAPE = "?]0;PWNED?"

# (what, the arguments, the lines standard error shows, the status): texts of the command line
# that a message quotes, with an escape sequence in them. A message shows each byte that is not
# part of a printable character as '?'.
QUOTED_ARGUMENTS = (
    ("a value of --scale", [*PNG_TYPICAL, "-o", "x.png", "--scale=" + ESCAPE],
     [f"dampplot-png: --scale takes a whole number from 1 to 16, not '{SHOWN_ESCAPE}'", USAGE],
     2),
    ("an argument that is no option", [*PNG_TYPICAL, "-o", "x.png", ESCAPE],
     [f"dampplot-png: unexpected argument '{SHOWN_ESCAPE}'", USAGE], 2),
    ("an unknown long option", [*PNG_TYPICAL, "-o", "x.png", "--" + ESCAPE],
     [f"dampplot-png: unknown option '--{SHOWN_ESCAPE}'", USAGE], 2),
    ("an unknown short option", [*PNG_TYPICAL, "-o", "x.png", "-\x1b"],
     ["dampplot-png: unknown option '-?'", USAGE], 2),
    ("one of the six values", ["--start", "0", "--end", "10", "-A", ESCAPE, "-a", "0.5", "-b", "0",
                               "-c", "3", "-o", "x.png"],
     [f"dampplot-png: -A: '{SHOWN_ESCAPE}' is not a number (numbers are written as 2, -0.5 or "
      "1.5E-3)"], 106),
    ("an -o path that cannot be written", [*PNG_TYPICAL, "-o", f"/nonexistent/{ESCAPE}.png"],
     [f"dampplot-png: cannot write /nonexistent/{SHOWN_ESCAPE}.png: No such file or directory"],
     1),
)


def png_quoted_arguments(case):
    """What dampplot-png quotes of its command line in a message cannot drive the terminal."""
    # The lines the tool writes after any wrong option's, as a harmless one shows them.
    wrong = subprocess.run([case.options.png_tool, "--no-such-option"], capture_output=True,
                           timeout=PNG_TIMEOUT, check=False)
    usage = wrong.stderr.decode().splitlines()[1:]
    if not usage or usage[-1] != "Try 'dampplot-png --help'.":
        raise AssertionError(f"a wrong option's lines: {wrong.stderr!r}")
    failures = []
    for what, args, told, status in QUOTED_ARGUMENTS:
        lines = [line for text in told for line in (usage if text is USAGE else [text])]
        with tempfile.TemporaryDirectory() as folder:
            run = case.start(args=[arg.replace("x.png", os.path.join(folder, "x.png"))
                                   for arg in args], program=case.options.png_tool)
            problems = message_problems(run, status, lines)
        failures += [f"{what}: {problem}" for problem in problems]
    if failures:
        raise AssertionError("dampplot-png's messages:\n  " + "\n  ".join(failures))


# name: (check, needs a display)
CASES = {
    "png_output_targets": (png_output_targets, False),
    "png_temporaries": (png_temporaries, False),
    "png_onto_terminal": (png_onto_terminal, False),
    "png_quoted_arguments": (png_quoted_arguments, False),
    "icon_output_targets": (icon_output_targets, False),
}


if __name__ == "__main__":
    sys.exit(main(__doc__, CASES, more_options=(("--icon-tool", "the dampplot-icon binary"),)))
