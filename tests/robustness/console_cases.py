#!/usr/bin/python3
"""The console's ends besides the normal one: standard input or output closed or unusable,
input the dialogue does not expect (overlong lines, NUL, bytes that are not UTF-8, Alt keys),
the kind of terminal, and the command line (--hold, arguments that are not used).

    console_cases.py --binary dampplot --png-tool dampplot-png --close-window x_close_window CASE
"""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import dialogue  # noqa: E402  (the harness the suites share)
from run_checks import (ALL_ZERO, BREAK, CURVES_SECONDS, EXIT_TIMEOUT, INPUT_ENDED,  # noqa: E402
                        NO_DISPLAY, answer_all, blank_rows, dialogue_rows, expect_end, main,
                        message_problems, not_a_number, wait_raw_mode, with_banner)
import terminal  # noqa: E402
from terminal import BROKEN_PIPE, CAPTURE, CLOSED, DEVNULL, TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402


# --- standard input and output ---------------------------------------------------------------

def stdin_closed(case):
    """No standard input at all: the first value cannot be read, error 106."""
    run = case.start(stdin=CLOSED)
    rows = with_banner(dialogue_rows([]))
    rows[6] = "Runtime error 106 at ReadParameters."
    rows[7] = INPUT_ENDED
    expect_end(run, (106,), rows, "a closed standard input")


def stdin_dev_null(case):
    """Standard input at its end from the start: error 106 at the first value."""
    run = case.start(stdin=DEVNULL)
    rows = with_banner(dialogue_rows([]))
    rows[6] = "Runtime error 106 at ReadParameters."
    rows[7] = INPUT_ENDED
    expect_end(run, (106,), rows, "standard input from /dev/null")


def stdout_closed(case):
    """Keys typed on the terminal, standard output closed: the dialogue is not seen, but the
    run goes on through both windows to its run-time error (amplitude 0) and its status."""
    run = case.start(stdout=CLOSED)
    wait_raw_mode(run)
    for value in ("0", "10", "0", "0.5", "0", "3"):
        run.type(value + dialogue.ENTER)
    case.through_splash(run)
    rows = blank_rows()
    rows[0] = ALL_ZERO  # standard error is still the terminal
    expect_end(run, (200,), rows, "a closed standard output")


def stdout_broken_pipe(case):
    """Standard output a pipe nobody reads any more, no display: the run ends as it would
    have, "Graph Error" and status 0, with only the reason on the terminal (standard error)."""
    run = case.start(stdout=BROKEN_PIPE)
    wait_raw_mode(run)
    for value in dialogue.TYPICAL:
        run.type(value + dialogue.ENTER)
    rows = blank_rows()
    rows[0] = NO_DISPLAY
    expect_end(run, (0,), rows, "a broken pipe on standard output")


# --- unexpected input ------------------------------------------------------------------------

LONG_LINE = 100_000
LINE_CAP = 126  # characters the line input holds


def long_line_typed(case):
    """100,000 characters typed on one line: 126 held and echoed, the first 64 read as the
    value (0), the rest discarded; the next value, not a number, ends the run."""
    run = case.start()
    run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
    run.type("0" * LONG_LINE)
    run.wait_screen(lambda s: s.lines()[7] == "0" * (LINE_CAP - 80), 30.0, "the capped echo")
    run.type(dialogue.ENTER)
    run.wait_line(9, dialogue.PROMPTS[1])
    run.type("1.5x" + dialogue.ENTER)
    rows = with_banner(dialogue_rows([]))
    rows[6], rows[7] = "0" * 80, "0" * (LINE_CAP - 80)
    rows[8], rows[9], rows[10] = dialogue.PROMPTS[1], "1.5x", "Runtime error 106 at ReadParameters."
    rows[11] = not_a_number("1.5x")
    expect_end(run, (106,), rows, "a line of 100,000 characters")


def transcript(lines):
    """What the program writes after the banner's line end for a piped dialogue: its texts,
    each line read as echoed."""
    head = f"\n{dialogue.DESCRIPTION}\n{dialogue.INTERVAL_LINE}\n\n"
    return head.encode() + b"".join(lines)


def prompt_line(index):
    return dialogue.PROMPTS[index].encode() + b"\n"


def expect_piped(run, status, expected_tail, what, reason):
    """Standard output holds the banner's line, then exactly `expected_tail`; the terminal
    shows only `reason`, from standard error."""
    rows = blank_rows()
    rows[0] = reason
    expect_end(run, (status,), rows, what)
    out = bytes(run.captured)
    banner, _, rest = out.partition(b"\n")
    if banner.decode(errors="replace") != dialogue.BANNER or rest != expected_tail:
        raise AssertionError(f"{what}: standard output {out[:300]!r} ... {out[-300:]!r}")


def long_line_piped(case):
    """A piped line of 100,000 characters: the echo holds 126 of them."""
    run = case.start(stdin=b"0" * LONG_LINE + b"\n1.5x\n", stdout=CAPTURE)
    expected = transcript([prompt_line(0), b"0" * LINE_CAP + b"\n", prompt_line(1), b"1.5x\n",
                           b"Runtime error 106 at ReadParameters.\n"])
    expect_piped(run, 106, expected, "a piped line of 100,000 characters", not_a_number("1.5x"))


NUL_LINE = b"1\x005"  # NUL is a key without a character: ignored, the value is 15
INVALID_UTF8 = b"\xff\xc3("  # not UTF-8: kept as typed, and not a number
SHOWN_INVALID_UTF8 = "??("  # as the reason shows it: no byte that is not a whole character


def nul_and_invalid_utf8_typed(case):
    run = case.start()
    run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
    run.type(NUL_LINE + b"\r")
    run.wait_line(dialogue.PROMPT_ROWS[1], dialogue.PROMPTS[1])
    run.type(INVALID_UTF8 + b"\r")
    rows = with_banner(dialogue_rows(["15"]))
    rows[8] = INVALID_UTF8.decode(errors="replace")
    rows[9] = "Runtime error 106 at ReadParameters."
    rows[10] = not_a_number(SHOWN_INVALID_UTF8)
    expect_end(run, (106,), rows, "NUL and bytes that are not UTF-8, typed")


def nul_and_invalid_utf8_piped(case):
    run = case.start(stdin=NUL_LINE + b"\n" + INVALID_UTF8 + b"\n", stdout=CAPTURE)
    expected = transcript([prompt_line(0), b"15\n", prompt_line(1), INVALID_UTF8 + b"\n",
                           b"Runtime error 106 at ReadParameters.\n"])
    expect_piped(run, 106, expected, "NUL and bytes that are not UTF-8, piped",
                 not_a_number(SHOWN_INVALID_UTF8))


# --- what the terminal is ---------------------------------------------------------------------

# (TERM, the clear-screen bytes expected, or None: no escape byte at all). A terminal's own
# description gives the sequence, without its padding ($<50> for a vt100); a terminal that has
# none, or one that is not named, gets none.
TERMINAL_TYPES = (
    ("xterm", b"\x1b[H\x1b[2J"),
    ("vt100", b"\x1b[H\x1b[J"),
    ("linux", b"\x1b[H\x1b[J"),
    ("dumb", None),
    (None, None),
    ("no-such-terminal", None),
)


TERMINAL_QUESTIONS = (b"\x1b[14t\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
                      b"\x1b[c")  # sizes in pixels, kitty images, device attributes
# The second reason when the terminal itself was asked for graphics and never answered.
NO_TERMINAL_GRAPHICS = "\r\ndampplot: no terminal graphics: the terminal did not answer"


def terminal_types(case):
    """The whole dialogue typed on each kind of terminal, no display: the terminal gets the
    clear-screen sequence it understands, or no escape byte at all; "Graph Error" and, on a
    line of its own, the reason end it."""
    failures = []
    for term, clear in TERMINAL_TYPES:
        env = program_env(None)
        env.pop("TERM")
        if term is not None:
            env["TERM"] = term
        run = TerminalProgram([case.options.binary], env)
        case.runs.append(run)
        wait_raw_mode(run)
        for value in dialogue.TYPICAL:
            run.type(value + dialogue.ENTER)
        status = run.wait_exit(EXIT_TIMEOUT)
        written = bytes(run.output)
        reason = NO_DISPLAY
        if clear is not None:
            # With no window, a described terminal is asked once whether it shows graphics.
            written = written.replace(TERMINAL_QUESTIONS, b"", 1)
            reason += NO_TERMINAL_GRAPHICS
        if status != 0 or not written.endswith(f"{dialogue.GRAPH_ERROR}\r\n{reason}\r\n".encode()):
            failures.append(f"TERM={term}: status {status}, ending {written[-40:]!r}")
        if clear is None and b"\x1b" in written:
            failures.append(f"TERM={term}: escape bytes written: {written[:40]!r}")
        if clear is not None and (written.count(b"\x1b") != clear.count(b"\x1b")
                                  or not written.startswith(clear)):
            failures.append(f"TERM={term}: {written[:40]!r} does not start with {clear!r} alone")
    if failures:
        raise AssertionError("terminal types:\n  " + "\n  ".join(failures))


# --- keys a terminal sends -------------------------------------------------------------------

PAUSE = None  # longer than the rest of a key may take (the decoder waits 50 ms)

# (what, bursts typed at the first prompt, the line they leave). Esc alone wipes the line; Esc
# with a character in the same burst is the terminal's Alt key, which does not edit.
TYPED_KEYS = (
    ("Alt+3", ("12", "\x1b3", "5"), "125"),
    ("Alt+0 and Alt+9", ("1", "\x1b0", "\x1b9", "2"), "12"),
    ("Alt+x", ("1", "\x1bx", "2"), "12"),
    ("Alt+ż", ("1", "\x1bż", "2"), "12"),
    ("Esc, a pause, 3", ("12", "\x1b", PAUSE, "3"), "3"),
    ("Up arrow", ("1", "\x1b[A", "2"), "12"),
    # C1 controls, which a terminal takes as commands (here CSI, and OSC then ST, which would
    # set its title): not echoed, not kept.
    ("CSI as a byte", ("1", b"\x9b2", "5"), "125"),
    ("CSI as a character", ("1", "\u009b2", "5"), "125"),
    ("OSC and ST", ("1", "\u009d0\u009c", "2"), "102"),
)


def typed_keys(case):
    failures = []
    for what, bursts, line in TYPED_KEYS:
        run = case.start()
        run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
        for burst in bursts:
            if burst is PAUSE:
                time.sleep(0.2)
            else:
                run.type(burst)
        run.type(dialogue.ENTER)
        run.wait_screen(lambda s: s.lines()[dialogue.PROMPT_ROWS[0] + 1:] != [""] * 18,
                        EXIT_TIMEOUT, "what follows the line")
        shown = run.lines()[dialogue.PROMPT_ROWS[0]]
        if shown != line or run.lines()[dialogue.PROMPT_ROWS[1] - 1] != dialogue.PROMPTS[1]:
            failures.append(f"{what}: the line reads {shown!r}, expected {line!r}, then "
                            f"{run.lines()[dialogue.PROMPT_ROWS[0] + 1:dialogue.PROMPT_ROWS[1]]}")
        if run.proc.poll() is None:
            run.signal(signal.SIGINT)
        run.wait_exit(EXIT_TIMEOUT)
    if failures:
        raise AssertionError("typed keys:\n  " + "\n  ".join(failures))


# --- the command line ------------------------------------------------------------------------

HOLD_PROMPT = "Press Enter to close."
HOLD_SECONDS = 0.5  # how long a held run is watched for not ending


def expect_held(run, what):
    """The run has written the hold prompt and waits for Enter: a key that is not Enter does
    not end it."""
    run.wait_screen(lambda s: HOLD_PROMPT in s.lines(), EXIT_TIMEOUT, f"{what}: the hold prompt")
    run.type("x")
    time.sleep(HOLD_SECONDS)
    if run.proc.poll() is not None:
        raise AssertionError(f"{what}: ended at the hold prompt without waiting\n" + run.dump())
    run.type(dialogue.ENTER)


def held_after(rows, at):
    """`rows` with the hold prompt at row `at` (from 0) and, below it, the key typed there, which
    the terminal echoes itself once the program has put it back."""
    rows = list(rows)
    rows[at], rows[at + 1] = HOLD_PROMPT, "x"
    return rows


def hold_at_each_end(case):
    """--hold after each end that is not the normal one: a run-time error, the break, "Graph
    Error" (no display here): the messages stay, the prompt follows, and only Enter ends the
    run, with the status it had. With standard input not a terminal nothing waits."""
    run = case.start(args=["--hold"])
    dialogue.answer(run, 0, dialogue.plain_keys("1,5"))
    expect_held(run, "a run-time error")
    rows = with_banner(dialogue_rows([]))
    rows[6], rows[7] = "1,5", "Runtime error 106 at ReadParameters."
    rows[8] = "dampplot: '1,5' is not a number: the decimal mark is a point"
    expect_end(run, (106,), held_after(rows, 9), "--hold after a run-time error")

    run = case.start(args=["--hold"])
    run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
    run.type(dialogue.CTRL_C)
    expect_held(run, "the break")
    rows = with_banner(dialogue_rows([]))
    rows[6] = BREAK
    expect_end(run, (255,), held_after(rows, 7), "--hold after the break")

    run = case.start(args=["--hold"])
    answer_all(run, dialogue.TYPICAL)
    expect_held(run, dialogue.GRAPH_ERROR)
    rows = with_banner(dialogue_rows(dialogue.TYPICAL)) + [""]
    rows[20], rows[21] = dialogue.GRAPH_ERROR, NO_DISPLAY
    rows[22] = "dampplot: no terminal graphics: the terminal did not answer"
    # The line end after the echoed key scrolls the screen by one row.
    expect_end(run, (0,), held_after(rows, 23)[1:], "--hold after Graph Error")

    run = case.start(args=["--hold"], stdin=DEVNULL)
    rows = with_banner(dialogue_rows([]))
    rows[6], rows[7] = "Runtime error 106 at ReadParameters.", INPUT_ENDED
    expect_end(run, (106,), rows, "--hold with standard input not a terminal")


def hold_not_at_the_normal_end(case):
    """--hold at the normal end: the key after the curves ends the run at once, no prompt."""
    run = case.start(args=["--hold"])
    answer_all(run, dialogue.TYPICAL)
    case.to_plot(run)
    case.x.key("space")  # waits in the queue for the final key read, after the last curve
    run.wait_exit(CURVES_SECONDS + EXIT_TIMEOUT)
    expect_end(run, (0,), blank_rows(), "--hold at the normal end")


def arguments_not_used(case):
    """Values given as arguments: a line says they are not used and how to give them, above the
    dialogue, which runs as ever."""
    run = case.start(args=["0", "10", "2"])
    notice = ("dampplot: arguments not used: '0' '10' '2'; the values are asked for below, or "
              "piped: printf '0\\n10\\n2\\n0.5\\n0\\n3\\n' | dampplot (dampplot-png takes them "
              "as options)")
    # The notice wraps onto the rows below it; the dialogue follows.
    wrapped = [notice[i:i + terminal.COLS] for i in range(0, len(notice), terminal.COLS)]
    prompt_row = len(wrapped) + dialogue.PROMPT_ROWS[0]
    run.wait_line(prompt_row, dialogue.PROMPTS[0])
    run.type("1,5" + dialogue.ENTER)
    rows = [""] * terminal.ROWS
    rows[:len(wrapped)] = wrapped
    shifted = with_banner(dialogue_rows([]))
    rows[len(wrapped):] = shifted[:terminal.ROWS - len(wrapped)]
    rows[prompt_row], rows[prompt_row + 1] = "1,5", "Runtime error 106 at ReadParameters."
    rows[prompt_row + 2] = "dampplot: '1,5' is not a number: the decimal mark is a point"
    expect_end(run, (106,), rows, "arguments that are not used")


# Outside texts a message quotes, with bytes that would drive the terminal: an escape sequence,
# a C1 control raw and in UTF-8, a bell. A message shows each such byte as '?'.
TITLE_ESCAPE = b"\x1b]0;PWNED\x07"
C1_CLEAR = b"\x9b2J\xc2\x9bH"
TYPICAL_PIPED = "".join(value + "\n" for value in dialogue.TYPICAL).encode()
SDL_PLAIN_TEXT = r"[ -~]*"  # SDL's own words after a driver it could not start


def unused_notice(shown):
    return (f"dampplot: argument not used: '{shown}'; the values are asked for below, or piped: "
            "printf '0\\n10\\n2\\n0.5\\n0\\n3\\n' | dampplot (dampplot-png takes them as "
            "options)")


# (what, the arguments, the environment's additions, standard input, the lines standard error
# shows, each a text or a pattern, and the status). Standard output is a pipe: the terminal shows
# standard error alone.
OUTSIDE_TEXTS = (
    ("an escape sequence as an argument", [TITLE_ESCAPE], {}, b"1,5\n",
     [unused_notice("?]0;PWNED?"), "dampplot: '1,5' is not a number: the decimal mark is a point"],
     106),
    ("C1 controls as an argument", [C1_CLEAR], {}, b"1,5\n",
     [unused_notice("?2J??H"), "dampplot: '1,5' is not a number: the decimal mark is a point"],
     106),
    ("an escape sequence in DISPLAY", [], {"DISPLAY": "\x1b[2J:99"}, TYPICAL_PIPED,
     [re.compile(r"dampplot: no window: could not open DISPLAY=\?\[2J:99 \(" + SDL_PLAIN_TEXT +
                 r"\)")], 0),
    ("an escape sequence in SDL_VIDEODRIVER", [], {"SDL_VIDEODRIVER": "\x1b]0;PWNED\x07"},
     TYPICAL_PIPED,
     [re.compile(r"dampplot: no window: SDL_VIDEODRIVER=\?\]0;PWNED\?: " + SDL_PLAIN_TEXT)], 0),
)


def outside_texts_masked(case):
    """Texts from outside the program that a message on standard error quotes (arguments, the
    variables that name the display): every byte that is not part of a printable character is
    shown as '?', so that they cannot set the terminal's title or move its cursor."""
    failures = []
    for what, args, env, stdin, lines, status in OUTSIDE_TEXTS:
        run = case.start(args=args, env=env, stdin=stdin, stdout=CAPTURE)
        failures += [f"{what}: {problem}" for problem in message_problems(run, status, lines)]
    if failures:
        raise AssertionError("outside texts in messages:\n  " + "\n  ".join(failures))


# name: (check, needs a display)
CASES = {
    "stdin_closed": (stdin_closed, False),
    "stdin_dev_null": (stdin_dev_null, False),
    "stdout_closed": (stdout_closed, True),
    "stdout_broken_pipe": (stdout_broken_pipe, False),
    "long_line_typed": (long_line_typed, False),
    "long_line_piped": (long_line_piped, False),
    "nul_and_invalid_utf8_typed": (nul_and_invalid_utf8_typed, False),
    "nul_and_invalid_utf8_piped": (nul_and_invalid_utf8_piped, False),
    "typed_keys": (typed_keys, False),
    "terminal_types": (terminal_types, False),
    "hold_at_each_end": (hold_at_each_end, False),
    "hold_not_at_the_normal_end": (hold_not_at_the_normal_end, True),
    "arguments_not_used": (arguments_not_used, False),
    "outside_texts_masked": (outside_texts_masked, False),
}


if __name__ == "__main__":
    sys.exit(main(__doc__, CASES))
