#!/usr/bin/env python3
"""dampplot with its graphics on the terminal itself: no X display, a pseudo-terminal that
answers the program's questions as Debian's xterm does in VT340 mode (or not at all), the sixel
images it receives decoded by sixel2png and compared with dampplot-png's pictures; and the real
xterm -ti vt340 under a private X server, typed into with xdotool, its screenshots compared.

    sixel_cases.py --binary dampplot --reference-tool dampplot-png --work DIR CASE
"""

import os
import signal
import subprocess
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import case_runner  # noqa: E402  (the harness the suites share)
import dialogue  # noqa: E402
import sixel_stream  # noqa: E402
from images import mismatch_report, write_png  # noqa: E402
from session import (EXIT_TIMEOUT, PLOT_TITLE, READOUT_ROW, SPLASH_TITLE, WRAPPER,  # noqa: E402
                     References, expect_end, readout_points)
from processes import kill_group  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import XServer, program_env  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

QUIET_SPLASH = 0.6  # the sweep shows progress 60 times a second; then the key wait is quiet
QUIET_PLOT = 1.0  # the curves show a stroke every 14 ms
PHASE_TIMEOUT = 30.0
# From the last Enter to "Graph Error" on a terminal that never answers: the 1 s wait and a
# failed attempt at a window, with room for a loaded machine.
NO_ANSWER_BOUND = 3.0
BANDWIDTH_GOAL = 2_000_000  # bytes of the whole typical run on a slow link


class Responder:
    """Answers each set of the program's questions on `term` with `answer(n)` (n from 0), as a
    terminal does; None leaves it unanswered, and a list of (seconds, bytes) sends each part
    that long after the questions came (a slow link)."""

    def __init__(self, term, answer):
        self.term, self.answer = term, answer
        self.asked = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.wait(0.005):
            count = bytes(self.term.output).count(sixel_stream.QUESTIONS)
            while self.asked < count:
                reply = self.answer(self.asked)
                self.asked += 1
                asked_at = time.monotonic()
                for after, part in [(0.0, reply)] if isinstance(reply, bytes) else reply or ():
                    if self._stop.wait(max(0.0, asked_at + after - time.monotonic())):
                        return
                    self.term.type(part)

    def stop(self):
        self._stop.set()
        self._thread.join(5.0)


class PtyRun:
    """dampplot on a pseudo-terminal (`self.term`, with `self.responder` answering its
    questions, or None): what the runs on one have in common."""

    def terminals(self):
        return [self.term]

    def close(self):
        if self.responder is not None:
            self.responder.stop()
        self.term.close()

    def program_pid(self):
        """dampplot's process, the wrapper's child."""
        with open(f"/proc/{self.term.pid}/task/{self.term.pid}/children") as f:
            children = f.read().split()
        if len(children) != 1:
            raise AssertionError(f"the wrapper has children {children}")
        return int(children[0])

    def stream(self):
        return bytes(self.term.output)

    def wait_for(self, what, count, timeout=10.0):
        """Waits until `what` has been written `count` times; returns where the last one ends."""
        deadline = time.monotonic() + timeout
        while True:
            data = self.stream()
            if data.count(what) >= count:
                at = -1
                for _ in range(count):
                    at = data.index(what, at + 1)
                return at + len(what)
            if time.monotonic() > deadline:
                raise AssertionError(f"{what!r} not written {count} times within {timeout} s")
            time.sleep(0.01)

    def wait_quiet(self, seconds, timeout=PHASE_TIMEOUT):
        """Waits until nothing has been written for `seconds`; returns the output then."""
        deadline = time.monotonic() + timeout
        last, since = -1, time.monotonic()
        while True:
            size = len(self.term.output)
            now = time.monotonic()
            if size != last:
                last, since = size, now
            elif now - since >= seconds:
                return self.stream()
            if now > deadline:
                raise AssertionError(f"the terminal was never quiet for {seconds} s")
            time.sleep(0.02)


class SixelRun(PtyRun):
    def __init__(self, options, answer, values=dialogue.TYPICAL, wrapper=WRAPPER, args=()):
        self.options = options
        self.refs = References(options.reference_tool, options.work, values)
        self.values = values
        self.term = TerminalProgram(["sh", "-c", wrapper, options.binary, *args],
                                    program_env(None))
        self.responder = Responder(self.term, answer) if answer is not None else None

    def expect_picture(self, stream, what):
        """The images of `stream`, decoded and laid on, show dampplot-png's picture."""
        shown = sixel_stream.shown_after(stream, self.options.work)
        expected = sixel_stream.reference_as_shown(self.refs.get(what))
        if shown != expected:
            raise AssertionError(f"{what}: the terminal does not show dampplot-png's picture: "
                                 + mismatch_report(shown, expected, self.options.work, what))


def xterm_answers(_n):
    return sixel_stream.XTERM_ANSWERS


def answer_dialogue(run):
    dialogue.answer_all(run.term, [dialogue.plain_keys(v) for v in run.values])


def expect_text_again(term):
    """The main screen with its cursor, the pointer no longer reported, the title as before."""
    screen = term.screen
    if screen.alternate or not screen.cursor_visible:
        raise AssertionError("the terminal is left in graphics mode (alternate screen "
                             f"{screen.alternate}, cursor shown {screen.cursor_visible})"
                             "\n" + term.dump())
    expect_pointer_and_title_back(screen)


def expect_pointer_and_title_back(screen):
    if screen.pointer_modes or screen.titles or screen.title:
        raise AssertionError(f"the pointer still reported ({sorted(screen.pointer_modes)}) or "
                             f"the title not given back ({screen.title!r}, pushed "
                             f"{screen.titles!r})")


def typical_run(run):
    """The typical run on a terminal that shows sixel graphics: the splash and the finished plot
    as dampplot-png draws them, the final key, status 0, the terminal back to text; the bytes
    sent for the whole run within the goal for a slow link."""
    answer_dialogue(run)
    splash_start = run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
    splash = run.wait_quiet(QUIET_SPLASH)[splash_start:]
    run.expect_picture(splash, "splash")
    run.term.type(" ")

    run.wait_for(sixel_stream.LEAVE_GRAPHICS, 1)
    plot_start = run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
    plot = run.wait_quiet(QUIET_PLOT)[plot_start:]
    if sixel_stream.LEAVE_GRAPHICS in plot:
        raise AssertionError("graphics mode left before the final key")
    run.expect_picture(plot, "plot")
    run.term.type(" ")

    expect_end(run.term, 0, 1)
    expect_text_again(run.term)
    stream = run.stream()
    graphics = stream[stream.index(sixel_stream.ENTER_GRAPHICS):
                      stream.rindex(sixel_stream.LEAVE_GRAPHICS) + len(sixel_stream.LEAVE_GRAPHICS)]
    print(f"bytes to the terminal: {len(stream)} in all, {len(graphics)} from entering "
          f"graphics mode for the splash to leaving it after the plot, "
          f"{len(sixel_stream.images(stream))} images")
    if len(stream) > BANDWIDTH_GOAL:
        raise AssertionError(f"{len(stream)} bytes sent, more than {BANDWIDTH_GOAL}")


def keys_typed_during_the_query(run):
    """Keys typed while the terminal is being asked come to the program after all: a space
    typed before the answers ends the splash's key wait as soon as the sweep is done."""
    answer_dialogue(run)
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 2, timeout=PHASE_TIMEOUT)  # no key pressed here
    run.wait_quiet(QUIET_PLOT)
    run.term.type("\r")
    expect_end(run.term, 0, 1)
    expect_text_again(run.term)


def space_then_answers(n):
    return (b" " if n == 0 else b"") + sixel_stream.XTERM_ANSWERS


def terminal_that_never_answers(run):
    """A plain pseudo-terminal: asked once, no answer, "Graph Error" within the wait's bound
    after the last Enter, status 0, graphics mode never entered; on standard error why there
    is neither a window nor graphics on the terminal."""
    term = run.term
    dialogue.answer_all(term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL[:-1]])
    term.wait_line(dialogue.PROMPT_ROWS[5], dialogue.PROMPTS[5])
    term.type(dialogue.TYPICAL[5])
    term.wait_line(dialogue.PROMPT_ROWS[5] + 1, dialogue.TYPICAL[5])
    entered = time.monotonic()
    term.type(dialogue.ENTER)
    term.wait_screen(lambda s: any(dialogue.GRAPH_ERROR in line for line in s.lines()),
                     NO_ANSWER_BOUND,
                     "\"Graph Error\" within the bound of the terminal's answer")
    print(f"\"Graph Error\" {time.monotonic() - entered:.2f} s after the last Enter")
    term.wait_screen(lambda t: "$" in t.lines(), 5.0, "the shell's prompt after the run")
    expected = [dialogue.GRAPH_ERROR,
                "dampplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set",
                "dampplot: no terminal graphics: the terminal did not answer",
                "#", "status=0 stty=same", "$"]
    if term.lines()[-len(expected):] != expected:
        raise AssertionError("the end of the run:\n" + term.dump())
    term.type(dialogue.ENTER)
    if term.wait_exit(5.0) != 0:
        raise AssertionError("the session did not end with status 0\n" + term.dump())
    stream = run.stream()
    if stream.count(sixel_stream.QUESTIONS) != 1 or sixel_stream.ENTER_GRAPHICS in stream:
        raise AssertionError("expected one set of questions and no graphics mode")


def break_during_the_curves(run):
    """Ctrl+C while the curves are drawn: the text screen again, "^C" on it, status 255."""
    answer_dialogue(run)
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    run.term.type(" ")
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
    time.sleep(1.0)  # well into the first curve
    run.term.type(dialogue.CTRL_C)
    # The break is acted upon at the final key wait, once the last curve is drawn.
    run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()),
                         PHASE_TIMEOUT, "the run to end")
    expect_end(run.term, 255, 2)
    if run.term.lines()[0] != "^C":
        raise AssertionError("no \"^C\" on the text screen\n" + run.term.dump())
    expect_text_again(run.term)


def runtime_error_during_the_curves(run):
    """An empty interval: the plot screen is drawn, the first stroke divides by zero; the
    message and its reason are on the text screen once the terminal shows text again."""
    answer_dialogue(run)
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    run.term.type(" ")
    expect_end(run.term, 200, 3)
    if run.term.lines()[:2] != ["Runtime error 200 at DrawCurves.",
                                "dampplot: the interval's start and end are equal"]:
        raise AssertionError("the message and its reason are not on the text screen\n"
                             + run.term.dump())
    expect_text_again(run.term)


def terminated_during_the_curves(run):
    """SIGTERM while the curves are drawn: the terminal is put back, graphics mode left, and
    the signal's line is on the text screen."""
    answer_dialogue(run)
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    run.term.type(" ")
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
    time.sleep(0.5)
    os.kill(run.program_pid(), signal.SIGTERM)
    run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()), 10.0,
                         "the run to end")
    expect_text_again(run.term)
    text = "\n".join(run.term.lines())
    if "dampplot: stopped by SIGTERM" not in text or "stty=same" not in text:
        raise AssertionError("the signal's end is not as on a window:\n" + run.term.dump())


# --- a terminal that has stopped reading -----------------------------------------------------

# How long a signal may take to end the run whatever the terminal does, with room for a loaded
# machine (the program's own bound is well under a second; the run prints what it took).
STALLED_END_BOUND = 3.0


def stop_output(run):
    """The terminal stops reading, as a paused terminal or a stalled link does: the program's
    next write blocks (tcflow on the terminal, as Ctrl+S does where flow control is on)."""
    termios.tcflow(run.term._slave, termios.TCOOFF)


def resume_output(run):
    termios.tcflow(run.term._slave, termios.TCOON)


def signalled(number):
    def send(run, pid):
        os.kill(pid, number)
    return send


def break_key(run, _pid):
    run.term.type(dialogue.CTRL_C)


# (what, how it is sent, the wrapper's status). Sent while the curves are drawn and the terminal
# has stopped reading: the process must end within the bound all the same, the terminal's
# settings back as found, and once the terminal reads again it shows text.
SIGNALS_ON_A_STALLED_TERMINAL = (
    ("SIGTERM", signalled(signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", signalled(signal.SIGHUP), 128 + signal.SIGHUP),
    ("Ctrl+C", break_key, 255),
)


def process_alive(pid):
    # The process may be reaped between the open and the read: the read then fails with ESRCH.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def signals_on_a_stalled_terminal(runs):
    failures = []
    for what, send, status in SIGNALS_ON_A_STALLED_TERMINAL:
        run = runs.start(xterm_answers)
        try:
            answer_dialogue(run)
            run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
            run.wait_quiet(QUIET_SPLASH)
            run.term.type(" ")
            run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
            time.sleep(0.5)
            pid = run.program_pid()
            stop_output(run)
            time.sleep(0.5)  # the next stroke's image is held in the terminal
            sent = time.monotonic()
            send(run, pid)
            while process_alive(pid) and time.monotonic() - sent < STALLED_END_BOUND:
                time.sleep(0.01)
            took, alive = time.monotonic() - sent, process_alive(pid)
            resume_output(run)
            if alive:
                raise AssertionError(f"still running {STALLED_END_BOUND} s after {what}")
            print(f"{what} on a stalled terminal: the process ended {took:.2f} s after it")
            run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()),
                                 PHASE_TIMEOUT, "the wrapper's status line")
            text = "\n".join(run.term.lines())
            if f"status={status} stty=same" not in text:
                raise AssertionError("the end:\n" + run.term.dump())
            # Once the terminal reads again, it shows text: graphics mode was left after all.
            expect_text_again(run.term)
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            runs.close()
    if failures:
        raise AssertionError("\n".join(failures))


# --- a terminal closed, or the break, where no hangup signal comes ---------------------------

# The program with the hangup signal ignored (nohup, trap '' HUP), or in a session of its own
# with no controlling terminal (setsid typed in a terminal), its status written to a file: the
# terminal may be gone when it ends.
IGNORING_HANGUP = """trap '' HUP
"$0"
echo $? > "$1"
"""
OWN_SESSION = """trap '' HUP
setsid "$0"
echo $? > "$1"
"""
# From the terminal's end to the program's where it was waiting for a key, and where the curves
# had still to be drawn (they go on to the end, unseen).
CLOSED_WAIT_BOUND = 3.0
CLOSED_CURVES_BOUND = 15.0


def at_the_splash(run):
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    return CLOSED_WAIT_BOUND


def in_the_curves(run):
    at_the_splash(run)
    run.term.type(" ")
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
    time.sleep(1.0)
    return CLOSED_CURVES_BOUND


def at_the_final_wait(run):
    at_the_splash(run)
    run.term.type(" ")
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
    run.wait_quiet(QUIET_PLOT)
    return CLOSED_WAIT_BOUND


# (what, how the program is started, when the terminal is closed). Input has ended and no key can
# come: the run ends as for ended input at a key wait, with status 0.
TERMINAL_CLOSED_WITHOUT_HANGUP = (
    ("hangup ignored, closed at the splash", IGNORING_HANGUP, at_the_splash),
    ("hangup ignored, closed at the final wait", IGNORING_HANGUP, at_the_final_wait),
    ("no controlling terminal, closed in the curves", OWN_SESSION, in_the_curves),
    ("no controlling terminal, closed at the final wait", OWN_SESSION, at_the_final_wait),
)


def program_of(run):
    """dampplot's process id, the wrapper's one child (setsid replaces itself with it)."""
    deadline = time.monotonic() + PHASE_TIMEOUT
    while True:
        try:
            pid = run.program_pid()
            if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(run.options.binary):
                return pid
        except AssertionError:
            pass  # the wrapper between two commands
        if time.monotonic() > deadline:
            raise AssertionError("dampplot never ran under its wrapper")
        time.sleep(0.01)


def terminal_closed_without_hangup(runs):
    failures = []
    for what, wrapper, until in TERMINAL_CLOSED_WITHOUT_HANGUP:
        status_file = os.path.join(runs.options.work, "status")
        if os.path.exists(status_file):
            os.remove(status_file)
        run = runs.start(xterm_answers, wrapper=wrapper, args=(status_file,))
        pid = None
        try:
            answer_dialogue(run)
            pid = program_of(run)
            bound = until(run)
            run.responder.stop()
            closed = time.monotonic()
            run.term.hang_up()
            while process_alive(pid) and time.monotonic() - closed < bound:
                time.sleep(0.01)
            if process_alive(pid):
                raise AssertionError(f"still running {bound} s after its terminal was closed")
            print(f"{what}: ended {time.monotonic() - closed:.2f} s after the terminal")
            deadline = time.monotonic() + EXIT_TIMEOUT
            while not os.path.exists(status_file) and time.monotonic() < deadline:
                time.sleep(0.01)
            with open(status_file) as f:
                status = f.read().strip()
            if status != "0":
                raise AssertionError(f"status {status}, expected 0")
        except (AssertionError, OSError) as failure:
            failures.append(f"{what}: {failure}")
        finally:
            if pid is not None and process_alive(pid):
                os.kill(pid, signal.SIGKILL)  # in a session of its own, out of the harness's reach
            runs.close()
    if failures:
        raise AssertionError("\n".join(failures))


# The row of the "^C" of a break at the splash: below the dialogue, which the text screen shows.
SPLASH_BREAK_ROW = len(dialogue.TYPICAL) * 2 + 9

# The break key where it raises no signal: in a session of its own, the terminal's interrupt
# key reaches the program as its byte, 0x03. (what, when it is typed, the row of the "^C").
BREAK_WITHOUT_CONTROLLING_TERMINAL = (
    ("in the dialogue", None, dialogue.PROMPT_ROWS[1] + 1),
    ("at the splash", at_the_splash, SPLASH_BREAK_ROW),
)
OWN_SESSION_WRAPPER = WRAPPER.replace('\n"$0"\n', '\nsetsid "$0"\n', 1)


def break_without_controlling_terminal(runs):
    failures = []
    for what, until, row in BREAK_WITHOUT_CONTROLLING_TERMINAL:
        run = runs.start(xterm_answers, wrapper=OWN_SESSION_WRAPPER)
        pid = None
        try:
            if until is None:
                dialogue.answer_all(run.term, [dialogue.plain_keys(dialogue.TYPICAL[0])])
                run.term.wait_line(dialogue.PROMPT_ROWS[1], dialogue.PROMPTS[1])
            else:
                answer_dialogue(run)
            pid = program_of(run)
            if until is not None:
                until(run)
            run.term.type(dialogue.CTRL_C)
            expect_end(run.term, 255, row + 1)
            if run.term.lines()[row - 1] != "^C":
                raise AssertionError("no \"^C\" where the run broke off\n" + run.term.dump())
            expect_text_again(run.term)
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            if pid is not None and process_alive(pid):
                os.kill(pid, signal.SIGKILL)
            runs.close()
    if failures:
        raise AssertionError("\n".join(failures))


# --- answers late or behind a flood of keys --------------------------------------------------

FLOOD = b"x" * 1_000_000  # a megabyte pasted while the terminal is asked
DEVICE_ATTRIBUTES_AT = sixel_stream.XTERM_ANSWERS.index(b"\x1b[?")  # after the two sizes


def late(seconds, answers=sixel_stream.XTERM_ANSWERS):
    return [(seconds, answers)]


# (what, the answers to the first questions, whether the flood's keys end both key waits). The
# second questions are answered at once. Every row must show the splash and the plot, and leave
# nothing of the answers to the shell (which reads a line after the run).
ANSWERS_LATE_OR_FLOODED = (
    ("all answers after a round trip of 0.5 s", late(0.5), False),
    ("the sizes at once, the device attributes 0.7 s late",
     [(0.0, sixel_stream.XTERM_ANSWERS[:DEVICE_ATTRIBUTES_AT]),
      (0.7, sixel_stream.XTERM_ANSWERS[DEVICE_ATTRIBUTES_AT:])], False),
    ("the answers behind a megabyte of keys", FLOOD + sixel_stream.XTERM_ANSWERS, True),
)


def answers_late_or_flooded(runs):
    failures = []
    for what, first_answers, flooded in ANSWERS_LATE_OR_FLOODED:
        run = runs.start(lambda n, first=first_answers: first if n == 0 else
                         sixel_stream.XTERM_ANSWERS)
        try:
            answer_dialogue(run)
            run.wait_for(sixel_stream.ENTER_GRAPHICS, 1, timeout=PHASE_TIMEOUT)
            if not flooded:
                run.wait_quiet(QUIET_SPLASH)
                run.term.type(" ")
            run.wait_for(sixel_stream.ENTER_GRAPHICS, 2, timeout=PHASE_TIMEOUT)
            if not flooded:
                run.wait_quiet(QUIET_PLOT)
                run.term.type(" ")
            run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()),
                                 PHASE_TIMEOUT, "the run to end")
            expect_end(run.term, 0, 1)
            expect_text_again(run.term)
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            runs.close()
    if failures:
        raise AssertionError("\n".join(failures))


# --- replies not asked for -------------------------------------------------------------------

# How long a key wait must still hold after a reply came, for the reply to have given no key.
HOLDS_FOR = 1.0
LONG_IMAGE_REPLY = b"\x1b_Gi=9;" + b"A" * 300 + b"\x1b\\"

# (what, when the terminal sends it: with the answers to the first questions, at the splash's
# key wait or at the finished plot's, the bytes). A terminal's reply is a string sequence, none
# of whose bytes is a key: the key wait holds until a key is typed after it (the break at the
# splash, which ends the run sooner; a space at the plot), and nothing of it reaches the shell.
STRING_REPLIES = (
    ("an image reply over 256 bytes with the answers", "answers", LONG_IMAGE_REPLY),
    ("an image reply over 256 bytes at the splash", "splash", LONG_IMAGE_REPLY),
    ("an image error despite q=2 at the splash", "splash",
     b"\x1b_Gi=1;ENOENT:No such image\x1b\\"),
    ("a setting's report at the splash", "splash", b"\x1bP1$r0m\x1b\\"),
    ("a privacy message at the splash", "splash", b"\x1b^pm\x1b\\"),
    ("a capability's report at the finished plot", "plot", b"\x1bP1+r544e=787465726d\x1b\\"),
    ("a colour ended by BEL at the finished plot", "plot", b"\x1b]11;rgb:0000/0000/0000\x07"),
    ("a start of string at the finished plot", "plot", b"\x1bXsome text\x1b\\"),
)


def expect_key_wait_holds(run, what, leaves):
    """Nothing ends the key wait for HOLDS_FOR seconds: graphics mode is left `leaves` times."""
    time.sleep(HOLDS_FOR)
    if run.stream().count(sixel_stream.LEAVE_GRAPHICS) != leaves:
        raise AssertionError(f"the {what} ended without a key\n" + run.term.dump())


def string_replies(runs):
    failures = []
    for what, when, reply in STRING_REPLIES:
        run = runs.start(lambda n, first=reply if when == "answers" else b"":
                         (first if n == 0 else b"") + sixel_stream.XTERM_ANSWERS)
        try:
            answer_dialogue(run)
            run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
            run.wait_quiet(QUIET_SPLASH)
            if when == "splash":
                run.term.type(reply)
            expect_key_wait_holds(run, "splash", 0)
            if when != "plot":
                run.term.type(dialogue.CTRL_C)
                expect_end(run.term, 255, SPLASH_BREAK_ROW + 1)
                if run.term.lines()[SPLASH_BREAK_ROW - 1] != "^C":
                    raise AssertionError("no \"^C\" on the text screen\n" + run.term.dump())
                continue
            run.term.type(" ")
            run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
            run.wait_quiet(QUIET_PLOT)
            if when == "plot":
                run.term.type(reply)
            expect_key_wait_holds(run, "finished plot", 1)
            run.term.type(" ")
            expect_end(run.term, 0, 1)
            expect_text_again(run.term)
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            runs.close()
    if failures:
        raise AssertionError("\n".join(failures))


# --- the pointer in cells -----------------------------------------------------------------

def wait_screen_title(run, title, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while run.term.screen.title != title:
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: the title is {run.term.screen.title!r}, expected "
                                 f"{title!r}")
        time.sleep(0.02)


def pointer_readout_in_cells(run):
    """A terminal that reports its pointer in cells only (it does not say whether pixels are
    on, as one inside a multiplexer): at the finished plot the pointer's reports are asked for
    and the title reads out the sample nearest the centre of the cell under the pointer, from
    a move, a release or a report in the old form; none of them is a key, the final key ends
    the run, and the pointer's modes and the title are given back."""
    answer_dialogue(run)
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    run.term.type(" ")
    run.wait_for(sixel_stream.ENTER_GRAPHICS, 2)
    run.wait_quiet(QUIET_PLOT)
    screen = run.term.screen
    if screen.pointer_modes != {1003, 1006, 1016} or "CSI ?1016$p" not in screen.questions:
        raise AssertionError(f"the pointer's reports not asked for: {sorted(screen.pointer_modes)}")
    wait_screen_title(run, PLOT_TITLE, "the finished plot")
    # Sample 100's column, 368, lies in the cell whose centre is 369: nearer to it than to any
    # other sample's (366, 371).
    sample, column, readout = next(p for p in readout_points(run.refs) if p[0] == 100)
    cell, row = column // sixel_stream.CELL_WIDTH + 1, READOUT_ROW // sixel_stream.CELL_HEIGHT + 1
    left_of_the_plot = 10  # the cell of pixels 54..59
    for what, report, title in (
            ("a move", b"\x1b[<35;%d;%dM" % (cell, row), readout),
            ("a move left of the plot", b"\x1b[<35;%d;%dM" % (left_of_the_plot, row), PLOT_TITLE),
            ("a release", b"\x1b[<0;%d;%dm" % (cell, row), readout),
            ("the old form", b"\x1b[M#" + bytes((32 + left_of_the_plot, 32 + row)), PLOT_TITLE),
            ("the old form over the sample", b"\x1b[M#" + bytes((32 + cell, 32 + row)), readout)):
        run.term.type(report)
        wait_screen_title(run, title, f"{what} at cell {cell} (sample {sample})")
    expect_key_wait_holds(run, "finished plot", 1)
    run.term.type(" ")
    expect_end(run.term, 0, 1)
    expect_text_again(run.term)


class SixelRuns:
    """A table's runs, one after another, each closed once its row is checked (a failed row
    reports its terminal itself)."""

    def __init__(self, options):
        self.options, self.runs = options, []

    def start(self, answer, values=dialogue.TYPICAL, **how):
        self.runs.append(SixelRun(self.options, answer, values, **how))
        return self.runs[-1]

    def terminals(self):
        return [run.term for run in self.runs]

    def close(self):
        while self.runs:
            self.runs.pop().close()


# --- the real terminal ------------------------------------------------------------------------

XTERM_TITLE = "dampplot in xterm"
# 110x40 cells of xterm's fixed font (6x13): a text area of 660x520 pixels.
XTERM_GEOMETRY = "110x40+0+0"
# In the xterm: dampplot without the X display (as over SSH), then the terminal's own report of
# its modes, then nothing until the test ends it.
XTERM_WRAPPER = r"""env -u DISPLAY -u XAUTHORITY -u WAYLAND_DISPLAY "$0"
status=$?
python3 "$1" "$2" "$status"
exec sleep 600
"""
XTERM_TIMEOUT = 15.0


class XtermRun:
    """The real xterm -ti vt340 under a private X server, running `command` (by default dampplot
    in XTERM_WRAPPER), which writes the terminal's modes after the run to `self.report`."""

    def __init__(self, options, command=None, geometry=XTERM_GEOMETRY):
        # The text area in pixels: cells of xterm's fixed font.
        columns, rows = geometry.split("+")[0].split("x")
        self.text_area = (int(columns) * sixel_stream.CELL_WIDTH,
                          int(rows) * sixel_stream.CELL_HEIGHT)
        self.options = options
        self.refs = References(options.reference_tool, options.work, dialogue.TYPICAL)
        self.report = os.path.join(options.work, "modes.txt")
        if os.path.exists(self.report):
            os.remove(self.report)
        if command is None:
            command = ["sh", "-c", XTERM_WRAPPER, options.binary,
                       os.path.join(HERE, "terminal_modes.py"), self.report]
        self.x = XServer()
        self.proc = None
        try:
            env = self.x.env(program_env(None))
            self.proc = subprocess.Popen(
                ["xterm", "-ti", "vt340", "-fn", "fixed", "-geometry", geometry,
                 "-T", XTERM_TITLE, "-e", *command],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
            self.window = self.x.wait_window(XTERM_TITLE, XTERM_TIMEOUT)
        except BaseException:
            self.close()
            raise
        self.offset = None

    def terminals(self):
        return []

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            kill_group(self.proc, grace=5.0)
        self.x.close()

    def roots(self):
        """The processes dampplot runs under: the xterm."""
        return [self.proc.pid]

    def _in_xterm(self, pid):
        """Whether process `pid` descends from one of roots()."""
        roots = self.roots()
        while pid > 1:
            if pid in roots:
                return True
            with open(f"/proc/{pid}/stat") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        return False

    def wait_raw_mode(self):
        """Until dampplot runs in the xterm (under roots()) and has put its terminal in raw mode:
        keys typed before that would be taken by the terminal's own line editing."""
        deadline = time.monotonic() + XTERM_TIMEOUT
        binary = os.path.realpath(self.options.binary)
        while True:
            for pid in os.listdir("/proc"):
                try:
                    if (not pid.isdigit() or os.readlink(f"/proc/{pid}/exe") != binary
                            or not self._in_xterm(int(pid))):
                        continue
                    terminal = os.open(os.readlink(f"/proc/{pid}/fd/0"),
                                       os.O_RDWR | os.O_NOCTTY)
                except OSError:
                    continue
                try:
                    if not termios.tcgetattr(terminal)[3] & termios.ICANON:
                        return
                finally:
                    os.close(terminal)
            if time.monotonic() > deadline:
                raise AssertionError("dampplot never took its terminal in the xterm")
            time.sleep(0.05)

    def type(self, *words):
        self.x.run_tool(["xdotool", "windowfocus", "--sync", str(self.window)])
        for word in words:
            if word == "\r":
                self.x.run_tool(["xdotool", "key", "Return"])
            else:
                self.x.run_tool(["xdotool", "type", "--delay", "20", word])

    def shown(self, image):
        """The 640x480 pixels at the text area's top-left corner (inside xterm's border)."""
        x0, y0 = self.offset
        rgb = b"".join(image.rgb[((y0 + y) * image.width + x0) * 3:
                                 ((y0 + y) * image.width + x0 + sixel_stream.WIDTH) * 3]
                       for y in range(sixel_stream.HEIGHT))
        return type(image)(sixel_stream.WIDTH, sixel_stream.HEIGHT, rgb)

    def wait_picture(self, what, timeout=PHASE_TIMEOUT):
        """Screenshots until the xterm shows dampplot-png's picture `what` pixel for pixel."""
        expected = sixel_stream.reference_as_shown(self.refs.get(what))
        deadline = time.monotonic() + timeout
        while True:
            image = self.x.screenshot(self.window)
            # The text area lies centred in the window, inside xterm's inner border.
            self.offset = ((image.width - self.text_area[0]) // 2,
                           (image.height - self.text_area[1]) // 2)
            if self.shown(image) == expected:
                return image
            if time.monotonic() > deadline:
                path = os.path.join(self.options.work, f"xterm-{what}.png")
                write_png(image, path)
                raise AssertionError(
                    f"the xterm does not show the {what} within {timeout} s (last shot: {path}, "
                    f"picture at {self.offset}): "
                    + mismatch_report(self.shown(image), expected, self.options.work,
                                      f"xterm-{what}"))
            time.sleep(0.1)

    def typical_run_typed(self, timeout, at_the_splash=None, at_the_plot=None):
        """Types the typical run with a key for the splash and the plot, each once its picture
        is shown (and `at_the_splash`, `at_the_plot` have looked at it); checks the run ended
        with status 0 and the terminal shows text with its cursor, reporting no pointer (the
        wrapper's report, within `timeout`); gives the terminal's last screenshot."""
        self.wait_raw_mode()
        self.type(*[w for value in dialogue.TYPICAL for w in (value, "\r")])
        self.wait_picture("splash")
        if at_the_splash is not None:
            at_the_splash()
        self.type(" ")
        self.wait_picture("plot")
        if at_the_plot is not None:
            at_the_plot()
        self.type(" ")
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.report):
            if time.monotonic() > deadline:
                raise AssertionError("the terminal's modes were not reported after the run")
            time.sleep(0.05)
        with open(self.report) as f:
            modes = f.read().strip()
        if modes != "status=0 cursor=shown alternate=off any-event=off sgr=off pixels=off":
            raise AssertionError(f"after the run: {modes}")
        return self.x.screenshot(self.window)


def xterm_typical_run(run):
    """The typical run typed into xterm -ti vt340 with xdotool: its screenshots show the splash
    and the finished plot as dampplot-png draws them; after the last key the terminal shows
    text again, with its cursor, and the run ended with status 0."""
    image = run.typical_run_typed(XTERM_TIMEOUT)
    border = sixel_stream.as_shown((0x00, 0x00, 0xAA))
    if any(image.pixel(x, y) == border for y in range(0, image.height, 2)
           for x in range(0, image.width, 2)):
        raise AssertionError("the picture is still on the xterm after the run")


def read_out_under_the_pointer(run, shown):
    """At the finished plot: the terminal's title shows the run's own at first, and with the
    pointer moved over three columns of the plot area the values of the sample drawn there;
    left of the plot area the run's own again; the picture stays as it was. `shown`: a title
    as the terminal shows it."""
    run.x.wait_title(run.window, PLOT_TITLE, "the finished plot, the pointer outside it")
    x0, y0 = run.offset
    for sample, column, readout in readout_points(run.refs):
        run.x.run_tool(["xdotool", "mousemove", "--window", str(run.window), str(x0 + column),
                        str(y0 + READOUT_ROW)])
        run.x.wait_title(run.window, shown(readout),
                         f"the pointer at column {column} (sample {sample})")
    run.x.run_tool(["xdotool", "mousemove", "--window", str(run.window), str(x0 + 60),
                    str(y0 + READOUT_ROW)])
    run.x.wait_title(run.window, PLOT_TITLE, "the pointer left of the plot area")
    run.wait_picture("plot")


def pointer_readout_typed(run, own_title, timeout, shown=lambda title: title):
    """The typical run typed into the real terminal: its title shows the splash's title at the
    splash and the values under the pointer at the finished plot (reported by the terminal in
    pixels); after the last key the terminal reports the pointer no more and has its own title
    back, and the run ended with status 0."""
    run.typical_run_typed(
        timeout, at_the_splash=lambda: run.x.wait_title(run.window, SPLASH_TITLE, "the splash"),
        at_the_plot=lambda: read_out_under_the_pointer(run, shown))
    run.x.wait_title(run.window, own_title, "after the run: the terminal's own title")


def xterm_pointer_readout(run):
    pointer_readout_typed(run, XTERM_TITLE, XTERM_TIMEOUT)


CASES = {
    "typical_run": (typical_run, xterm_answers),
    "keys_typed_during_the_query": (keys_typed_during_the_query, space_then_answers),
    "terminal_that_never_answers": (terminal_that_never_answers, None),
    "break_during_the_curves": (break_during_the_curves, xterm_answers),
    "runtime_error_during_the_curves": (runtime_error_during_the_curves, xterm_answers,
                                        ("5", "5", "2", "0.5", "0", "3")),
    "terminated_during_the_curves": (terminated_during_the_curves, xterm_answers),
    "xterm_typical_run": (xterm_typical_run, "xterm"),
    "xterm_pointer_readout": (xterm_pointer_readout, "xterm"),
    "answers_late_or_flooded": (answers_late_or_flooded, "table"),
    "string_replies": (string_replies, "table"),
    "pointer_readout_in_cells": (pointer_readout_in_cells, xterm_answers),
    "signals_on_a_stalled_terminal": (signals_on_a_stalled_terminal, "table"),
    "terminal_closed_without_hangup": (terminal_closed_without_hangup, "table"),
    "break_without_controlling_terminal": (break_without_controlling_terminal, "table"),
}


def start(options, answer, values=dialogue.TYPICAL):
    os.makedirs(options.work, exist_ok=True)
    if answer == "xterm":
        return XtermRun(options)
    if answer == "table":
        return SixelRuns(options)
    return SixelRun(options, answer, values)


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, start, (
        ("--reference-tool", "dampplot-png, for the pictures to compare with"),
        ("--work", "a directory for pictures and failure reports"))))
