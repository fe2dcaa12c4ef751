# SPDX-License-Identifier: GPL-3.0-or-later
"""Scenarios of the three screens: what they show, where, in which colours,
and how they answer keys, at 80x25 and at other terminal sizes."""

import os
import signal

import screen_checks as c
import screen_texts as t
from e2e_steps import (edit, edit_layout, expect_farewell, expect_settings,
                       scenario, settings_lines, to_final_screen, to_layout_screen,
                       to_start_screen)
from zambbs_session import pauses_asked


@scenario()
def start_prompt(s):
    to_start_screen(s)
    snap = s.pane.wait_until(c.expect_start_screen, "the whole starting-layout prompt")
    c.expect(snap.cursor_visible and (snap.cursor_row, snap.cursor_col) == (15, 28),
             "the cursor should show after the prompt, at row 15 column 28", snap)
    for row in (1, 2, 4, 15):
        c.expect_colour(snap, row, c.is_brown, "brown")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_layout_screen, "the column layout screen")
    s.pane.send_text("q")
    expect_farewell(s, 0)


@scenario()
def layout_screen(s):
    to_layout_screen(s)
    snap = s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                             "the whole column layout screen")
    c.expect_at(snap, 18, 1, "QBBLZM35.ZIP")
    c.expect_at(snap, 18, 16, "654123")
    c.expect_at(snap, 18, 24, "11-01-94")
    c.expect_at(snap, 18, 34, "QuibbleZOOM VERSION 3.5 <ZAM>")
    c.expect_at(snap, 19, 32, "| QuibbleZOOM is the BEST utilty package, ")
    c.expect_at(snap, 20, 34, "possibly the ONLY one you need!")
    c.expect(not snap.cursor_visible, "the cursor should be hidden on the layout screen", snap)
    for row in (1, 4, 13, 16, 17, 18, 19, 22, 23):
        c.expect_colour(snap, row, c.is_brown, "brown")


@scenario()
def layout_edit(s):
    to_layout_screen(s)
    values = list(t.DEFAULT_LAYOUT)
    values[0] = 3
    edit(s, "a", "3", 4, 46, 2, lambda sn: c.is_layout_screen(sn, values),
         "the name column to become 3", typo="69")
    snap = s.pane.wait_until(
        lambda sn: c.expect_layout_screen(sn, values, sample=c.default_sample_rows(name_col=3)),
        "the sample with the name in column 3")
    c.expect_at(snap, 18, 1, "  QBBLZM35.ZIP 654123")
    c.expect(not snap.cursor_visible, "the cursor should be hidden again after typing", snap)
    # G puts the one-line description in and takes the title and the long description out.
    values[5], values[6], values[7] = 0, 34, 0
    edit_layout(s, "G", "34", values, "G 34 to show the one-line description and zero F and H")
    main = "  QBBLZM35.ZIP 654123  11-01-94  QuibbleZOOM is the ONE utility program!"
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=[main]),
                      "the sample with the one-line description alone")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s, {3: b" 3 ", 6: b" 34 ", 7: b" 0 ", 8: b" 0 "})


@scenario()
def ignored_keys(s):
    # Cursor and function keys arrive as escape sequences; none of them, nor
    # a digit or a letter beyond J, may start an edit or change a setting.
    to_layout_screen(s)
    s.pane.send_key("Up", "Down", "Left", "Right", "Home", "End", "PageDown", "F1", "F5", "DC")
    s.pane.send_text("5z")
    values = list(t.DEFAULT_LAYOUT)
    values[9] = 78
    edit_layout(s, "j", "78", values, "the right margin to become 78")
    sample = c.default_sample_rows()
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=sample),
                      "the layout screen with only J changed")
    s.pane.send_text("q")
    expect_farewell(s, 0)
    expect_settings(s, {17: b" 78 "})


@scenario()
def rbbs_start(s):
    to_start_screen(s)
    s.pane.send_text("r")
    s.pane.wait_for(lambda sn: sn.text(15, 28, 1) == "r", "the typed r after the prompt")
    s.pane.send_key("Enter")
    values = list(t.DEFAULT_LAYOUT)
    values[7], values[8] = 3, " "
    main = c.default_sample_rows()[0]
    cont = "  QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!"
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=[main, cont]),
                      "the RBBS layout: H 3, I a blank, one continuation line from column 3")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s, {1: b" ", 8: b" 3 "})


# The error line's pause is 90 ticks of the 18.2 Hz clock, 4.94 s. Under
# strace the test sees the pauses the program asks the kernel for.
PAUSE_TICKS = 90
TICK = 86400 / 1573040


@scenario()
def overlap_error(s):
    # strace stops the program as its pause begins (the clock_ call is what
    # the C library makes of the other); SIGCONT lets the pause run on.
    to_layout_screen(s, wrapper=s.strace_wrapper(
        "-e trace=nanosleep,clock_nanosleep",
        "-e inject=nanosleep,clock_nanosleep:signal=SIGSTOP:when=1"))
    c.expect(not s.pane.bell_flag(), "no bell should have rung yet", s.pane.snapshot())
    c.expect(pauses_asked(s.strace_log()) == [], "the program paused before the error")
    snap = edit(s, "A", "69", 4, 46, 2, lambda sn: sn.row(25).startswith(t.OVERLAP_ERROR),
                "the overlap error on row 25")
    c.expect_row(snap, 25, t.OVERLAP_ERROR)
    c.expect_colour(snap, 25, c.is_red, "red")
    c.expect_row(snap, 4, t.layout_row(0, 69))
    c.expect(s.pane.bell_flag(), "the error line should ring the bell", snap)
    # Held at the start of its pause, the program still shows the error.
    pid = s.program_pid()
    s.wait_until_stopped(pid)
    snap = s.pane.snapshot()
    c.expect_row(snap, 25, t.OVERLAP_ERROR)
    c.expect_row(snap, 4, t.layout_row(0, 69))
    os.kill(pid, signal.SIGCONT)
    snap = s.pane.wait_for(lambda sn: c.is_layout_screen(sn) and sn.row(25).strip() == "",
                           "the default layout after the pause", timeout=30)
    # The pause is the 90 ticks, no shorter and no longer (a second, short
    # pause makes up a tick that the first one fell short of).
    asked = pauses_asked(s.strace_log())
    c.expect(len(asked) >= 1 and PAUSE_TICKS - 0.5 <= sum(asked) / TICK <= PAUSE_TICKS + 1.5,
             f"the program should pause {PAUSE_TICKS} ticks for the error; it asked for "
             f"{[round(a / TICK, 2) for a in asked]} ticks", snap)
    snap = s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                             "the whole default layout screen")
    c.expect_row(snap, 4, t.layout_row(0, 1))
    c.expect_colour(snap, 4, c.is_brown, "brown")


@scenario()
def final_screen(s):
    to_final_screen(s)
    snap = s.pane.wait_until(c.expect_final_screen, "the whole final output options screen")
    for i, value in enumerate(t.DEFAULT_FINAL):
        c.expect_at(snap, 6 + i, 53, value)
    c.expect(not snap.cursor_visible, "the cursor should be hidden on the final screen", snap)
    for row in (1, 4, 6, 11, 15, 16):
        c.expect_colour(snap, row, c.is_brown, "brown")


@scenario(width=100, height=30)
def large_terminal(s):
    # The 80x25 screen stands at the top left; the rest of the window stays empty.
    def expect_top_left(snap):
        c.expect(all(snap.text(row, 81, 20).strip() == "" for row in range(1, 31)),
                 "nothing should be drawn right of column 80", snap)
        c.expect_blank_rows(snap, range(26, 31))

    to_start_screen(s)
    snap = s.pane.wait_until(c.expect_start_screen, "the whole starting-layout prompt")
    expect_top_left(snap)
    s.pane.send_key("Enter")
    snap = s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                             "the whole column layout screen")
    expect_top_left(snap)
    s.pane.send_text("Q")
    expect_farewell(s, 0)


@scenario(width=70, height=20)
def small_terminal(s):
    s.start_program()
    snap = s.pane.wait_for(lambda sn: sn.find("zambbs; echo") is None
                           and any(r.strip() for r in sn.rows),
                           "a notice that the terminal is too small")
    c.expect(not c.is_start_screen(snap), "the 80x25 screen cannot fit in 70x20", snap)
    s.pane.resize(80, 25)
    s.pane.wait_until(c.expect_start_screen, "the starting-layout prompt after the resize")
    s.pane.send_key("Enter")
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, sample=c.default_sample_rows()),
                      "the whole column layout screen")
    s.pane.send_text("Q")
    expect_farewell(s, 0)


@scenario(records=None)
def cp437_text(s):
    # Byte 0x82 is e-acute and 0xB3 the single vertical line in code page 437.
    lines = [line.encode("latin-1") for line in t.DEFAULT_SETTINGS_LINES]
    lines[1] = b"\xb3"
    lines[14] = b"C:\\CAF\x82"
    with open(s.path("ZAMBBS.DAT"), "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))
    values = list(t.DEFAULT_LAYOUT)
    values[8] = "\u2502"
    to_start_screen(s)
    s.pane.send_key("Enter")
    sample = [row.replace("|", "\u2502") for row in c.default_sample_rows()]
    s.pane.wait_until(lambda sn: c.expect_layout_screen(sn, values, sample=sample),
                      "the layout screen with a box-drawing line as ContChar")
    s.pane.send_key("Enter")
    final = list(t.DEFAULT_FINAL)
    final[5] = "C:\\CAF\u00e9"
    s.pane.wait_until(lambda sn: c.expect_final_screen(sn, final),
                      "the final screen with e-acute in the output directory")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    got = settings_lines(s)
    c.expect(got == lines, f"ZAMBBS.DAT should keep the bytes:\n  want {lines}\n  got  {got}")
