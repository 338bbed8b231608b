"""dampplot's dialogue as the terminal shows it, and a user typing the answers."""

from product_texts import TEXTS

# Keys as a terminal sends them.
ENTER = "\r"
BACKSPACE = "\x7f"
ESC = "\x1b"
CTRL_C = "\x03"
CTRL_F = "\x06"

BANNER = TEXTS["banner"]
# The two lines below the banner, after an empty one: what the program does, and where.
DESCRIPTION = TEXTS["description_start"] + TEXTS["description_end"]
INTERVAL_LINE = TEXTS["interval_line"]
# Screen rows (counted from 1) of the six prompts; each answer is typed on the row below.
PROMPT_ROWS = (6, 8, 13, 15, 17, 19)
PROMPTS = tuple(TEXTS["value_prompts"])
# What the console shows, below the dialogue, when no graphics screen opens.
GRAPH_ERROR = TEXTS["graph_error"]
_FIXED_ROWS = {
    1: BANNER,
    2: "",
    3: DESCRIPTION,
    4: INTERVAL_LINE,
    5: "",
    10: "",
    11: TEXTS["coefficients_line"],
    12: "",
}

TYPICAL = ("0", "10", "2", "0.5", "0", "3")
# The plot window's title in the typical run: the function and the interval with its values.
TYPICAL_PLOT_TITLE = "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10"
# The typical run typed with editing keys on the way: (key, what the line shows after it).
TYPICAL_EDITED = (
    [("0", "0")],
    [("1", "1"), ("9", "19"), (BACKSPACE, "1"), ("0", "10")],
    [("5", "5"), (ESC, ""), ("2", "2")],
    [("0", "0"), (".", "0."), ("5", "0.5"), (ESC, ""), (CTRL_F, "0.5")],
    [("0", "0")],
    [("3", "3")],
)


def plain_keys(answer):
    """Typing `answer` one character after another, no editing."""
    return [(ch, answer[: i + 1]) for i, ch in enumerate(answer)]


def expected_rows(answers):
    """The 25 rows of the terminal after the dialogue with these answers, each typed on the row
    below its prompt."""
    rows = [""] * 25
    for number, text in _FIXED_ROWS.items():
        rows[number - 1] = text
    for row, prompt, answer in zip(PROMPT_ROWS, PROMPTS, answers):
        rows[row - 1] = prompt
        rows[row] = answer
    return rows


def check_rows(lines, answers, extra=None):
    """Fails unless the terminal rows `lines` show the dialogue with `answers` (rows of `extra`,
    a dict by row number, replace the blanks below)."""
    expected = expected_rows(answers)
    for number, text in (extra or {}).items():
        expected[number - 1] = text
    problems = []
    for number in range(1, 26):
        if lines[number - 1] != expected[number - 1]:
            problems.append(f"row {number}: {lines[number - 1]!r}, "
                            f"expected {expected[number - 1]!r}")
    if problems:
        raise AssertionError("terminal screen differs from the dialogue:\n  "
                             + "\n  ".join(problems))


def answer(term, index, keys, timeout=5.0):
    """Waits for prompt `index` (0..5), types `keys` [(key, line after it)] on the row below,
    checking the echo after every key, and ends the line with Enter; returns when the line end
    has been echoed."""
    prompt_row = PROMPT_ROWS[index]
    term.wait_line(prompt_row, PROMPTS[index], timeout)
    row = prompt_row + 1
    for key, shown in keys:
        term.type(key)
        wanted = (shown, (row - 1, len(shown)))
        term.wait_screen(
            lambda s, wanted=wanted: (s.lines()[row - 1], s.cursor()) == wanted, timeout,
            f"row {row} to show {shown!r} with the cursor after it, after key {key!r}")
    type_enter(term, row, timeout)


def type_enter(term, row, timeout=5.0):
    term.type(ENTER)
    # The next prompt may follow at once, so the cursor is only known to be below the line.
    term.wait_screen(lambda s: s.cursor()[0] >= row, timeout,
                     f"the line end of row {row} to be echoed")


def answer_all(term, keys_per_answer, timeout=5.0):
    for index, keys in enumerate(keys_per_answer):
        answer(term, index, keys, timeout)
