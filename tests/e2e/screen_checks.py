# SPDX-License-Identifier: GPL-3.0-or-later
"""Assertions about a captured screen that print the screen when they fail."""

import screen_texts as t


class Failure(AssertionError):
    pass


def expect(condition, message, snap=None):
    if not condition:
        raise Failure(message + ("\nscreen:\n" + snap.dump() if snap is not None else ""))


def expect_row(snap, row, text, col=1):
    """Row `row` holds exactly `text` from column `col`, blanks elsewhere."""
    want = (" " * (col - 1) + text).rstrip()
    got = snap.row(row).rstrip()
    expect(got == want, f"row {row}:\n  want |{want}|\n  got  |{got}|", snap)


def expect_at(snap, row, col, text):
    got = snap.text(row, col, len(text))
    expect(got == text, f"row {row} column {col}: want |{text}|, got |{got}|", snap)


def expect_blank_rows(snap, rows):
    for row in rows:
        expect(snap.row(row).strip() == "", f"row {row} should be blank", snap)


# PC colour 6 (brown) is the terminal's colour 3 (yellow, dim); PC colour 4
# (red) is the terminal's colour 1. tmux may report a palette index or a
# 256-colour or direct-colour approximation, so near equivalents pass too.
def is_brown(colour):
    if colour is None or colour == "?":
        return False
    if colour[0] == "idx":
        return colour[1] in (3, 94, 130, 136)
    r, g, b = colour[1:]
    return abs(r - 170) < 50 and abs(g - 85) < 50 and b < 50


def is_red(colour):
    if colour is None or colour == "?":
        return False
    if colour[0] == "idx":
        return colour[1] in (1, 124, 160)
    r, g, b = colour[1:]
    return r > 120 and g < 60 and b < 60


def is_black_background(colour):
    if colour is None:
        return True
    if colour == "?":
        return False
    if colour[0] == "idx":
        return colour[1] in (0, 16)
    return colour[1:] == (0, 0, 0)


def expect_colour(snap, row, fg_test, name, first=1, last=None):
    """Every non-blank cell of the row (between the columns) has the colour."""
    last = last or len(snap.row(row))
    seen = False
    for col in range(first, last + 1):
        if snap.text(row, col, 1) == " ":
            continue
        seen = True
        fg, bg = snap.fg(row, col), snap.bg(row, col)
        expect(fg_test(fg) and is_black_background(bg),
               f"row {row} column {col} ({snap.text(row, col, 1)!r}): want {name} on black, "
               f"got foreground {fg} background {bg}", snap)
    expect(seen, f"row {row} has no text to check the colour of", snap)


def expect_default_colours(snap, row):
    for col in range(1, len(snap.row(row)) + 1):
        if snap.text(row, col, 1) == " ":
            continue
        fg, bg = snap.fg(row, col), snap.bg(row, col)
        expect(fg is None and bg is None,
               f"row {row} column {col}: want the terminal's default colours, "
               f"got foreground {fg} background {bg}", snap)


# ----- whole screens ----------------------------------------------------------

def expect_banner(snap):
    expect_row(snap, 1, t.BANNER, 21)
    notice = snap.row(2).strip()
    expect(notice != "", "row 2 should hold the maker's notice line", snap)
    expect_row(snap, 2, notice, t.centred_column(notice))


def is_start_screen(snap):
    return snap.row(1).startswith(" " * 20 + t.BANNER) and snap.row(15).startswith(t.PROMPT)


def expect_start_screen(snap):
    expect_banner(snap)
    expect_blank_rows(snap, [3])
    for row, text in enumerate(t.START_HINTS, start=4):
        expect_row(snap, row, text)
    expect_row(snap, 15, t.PROMPT)


def default_sample_rows(name_col=1):
    main = (" " * (name_col - 1) + "QBBLZM35.ZIP").ljust(14) + " 654123" + "  " + "11-01-94" \
        + "  " + "QuibbleZOOM VERSION 3.5 <ZAM>"
    prefix = " " * 31 + "| "
    return [main, prefix + "QuibbleZOOM is the BEST utilty package,", prefix
            + "possibly the ONLY one you need!"]


def is_layout_screen(snap, values=None):
    values = values or t.DEFAULT_LAYOUT
    return (snap.row(16).startswith(t.SAMPLE_HEADING)
            and all(snap.row(4 + i).rstrip() == t.layout_row(i, v) for i, v in enumerate(values)))


def expect_layout_screen(snap, values=None, sample=None):
    values = values or t.DEFAULT_LAYOUT
    expect_banner(snap)
    expect_blank_rows(snap, [3, 14, 15])
    for i, value in enumerate(values):
        expect_row(snap, 4 + i, t.layout_row(i, value))
    expect_row(snap, 16, t.SAMPLE_HEADING)
    expect_row(snap, 17, t.RULER)
    if sample is not None:
        for row, text in enumerate(sample, start=18):
            expect_row(snap, row, text)
        expect_blank_rows(snap, range(18 + len(sample), 22))
    for row, col, text in t.LAYOUT_HELP:
        expect_row(snap, row, text, col)
    expect_blank_rows(snap, [24, 25])


def is_final_screen(snap, values=None):
    values = values or t.DEFAULT_FINAL
    return (snap.row(4).strip() == t.FINAL_TITLE
            and all(snap.row(6 + i).rstrip() == t.final_row(i, v) for i, v in enumerate(values)))


def expect_final_screen(snap, values=None):
    values = values or t.DEFAULT_FINAL
    expect_banner(snap)
    expect_row(snap, 4, t.FINAL_TITLE, 26)
    expect_blank_rows(snap, [3, 5, 14])
    for i, value in enumerate(values):
        expect_row(snap, 6 + i, t.final_row(i, value))
    for row, col, text in t.FINAL_HELP:
        expect_row(snap, row, text, col)
    expect_blank_rows(snap, range(17, 26))
