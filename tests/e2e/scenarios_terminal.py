# SPDX-License-Identifier: GPL-3.0-or-later
"""Scenarios of the terminal itself: the whole dialogue on a terminal of 24
rows, the notice of a terminal too small and its way out, and typed bytes
that are not UTF-8."""

import os
import re
import signal

import screen_checks as c
import screen_texts as t
from e2e_steps import (edit, edit_final, expect_farewell, expect_settings,
                       expect_signal_in_third_list, output_files, scenario,
                       stopped_at_third_catalogue, to_final_screen, to_start_screen)
from tmux_pane import Snapshot
from zambbs_session import timed_out_waits


def full_screen(snap, left_out=25):
    """The program's 25 rows from a pane of 24 that leaves out `left_out`
    (a row that shows nothing), so the checks of the 25-row screens apply."""
    blank = " " * len(snap.rows[0])
    rows = snap.rows[:left_out - 1] + [blank] + snap.rows[left_out - 1:]
    styles = snap.styles[:left_out - 1] + [[(None, None)] * len(blank)] \
        + snap.styles[left_out - 1:]
    cursor_row = snap.cursor_row + (1 if snap.cursor_row >= left_out else 0)
    return Snapshot(rows, styles, cursor_row, snap.cursor_col, snap.cursor_visible)


@scenario(height=24)
def dialogue_80x24(s):
    to_start_screen(s)
    snap = s.pane.wait_until(lambda sn: c.expect_start_screen(full_screen(sn)),
                             "the whole starting-layout prompt in 24 rows")
    c.expect(snap.cursor_visible and (snap.cursor_row, snap.cursor_col) == (15, 28),
             "the cursor should show after the prompt, at row 15 column 28", snap)
    s.pane.send_key("Enter")
    s.pane.wait_until(lambda sn: c.expect_layout_screen(full_screen(sn),
                                                        sample=c.default_sample_rows()),
                      "the whole column layout screen in 24 rows")

    # The error line of row 25 comes to stand on the pane's last row, in
    # place of the empty row 24; everything above stays where it was.
    snap = edit(s, "A", "69", 4, 46, 2, lambda sn: sn.row(24).startswith(t.OVERLAP_ERROR),
                "the overlap error on the last row of the pane")
    c.expect_row(snap, 24, t.OVERLAP_ERROR)
    c.expect_colour(snap, 24, c.is_red, "red")
    c.expect_banner(snap)
    c.expect_row(snap, 4, t.layout_row(0, 69))
    c.expect_row(snap, 16, t.SAMPLE_HEADING)
    c.expect(s.pane.bell_flag(), "the error line should ring the bell", snap)
    s.pane.wait_until(lambda sn: c.expect_layout_screen(full_screen(sn),
                                                        sample=c.default_sample_rows()),
                      "the default layout after the pause", timeout=30)

    values = list(t.DEFAULT_LAYOUT)
    values[0] = 3
    edit(s, "a", "3", 4, 46, 2, lambda sn: c.is_layout_screen(sn, values),
         "the name column to become 3", typo="69")
    s.pane.wait_until(
        lambda sn: c.expect_layout_screen(full_screen(sn), values,
                                          sample=c.default_sample_rows(name_col=3)),
        "the sample with the name in column 3")

    s.pane.send_key("Enter")
    s.pane.wait_until(lambda sn: c.expect_final_screen(full_screen(sn)),
                      "the whole final output options screen in 24 rows")
    final = list(t.DEFAULT_FINAL)
    final[6] = "<E2E>"
    edit_final(s, "G", "<E2E>", final, "the flag text to show <E2E>")
    s.pane.send_key("Enter")
    expect_farewell(s, 0)
    names = {n.upper() for n in output_files(s)}
    want = {(code + ".BBS").upper() for code in t.DIR_CODES} | {"ALLFILES.BBS", "ALLFILES.LST"}
    c.expect(names == want, f"the lists in C:\\TEMP: {sorted(names)}")
    expect_settings(s, {3: b" 3 ", 15: b"<E2E>"})
    s.check_shell_works()


@scenario(height=24)
def status_line_80x24(s):
    # As in status_line: stopped as the third catalogue is opened.
    to_final_screen(s, wrapper=stopped_at_third_catalogue(s))
    s.pane.send_key("Enter")
    status = "Current category: D:\\BBSVEND\\Business.CAT"

    def shows_status(sn):
        screen = full_screen(sn)
        c.expect_banner(screen)
        c.expect_row(screen, 15, status)
        c.expect_blank_rows(screen, range(16, 26))
        for i, value in enumerate(t.DEFAULT_FINAL):
            c.expect_row(screen, 6 + i, t.final_row(i, value))
    snap = s.pane.wait_until(shows_status, "the status line of category 2 on row 15 of 24")
    c.expect(not snap.cursor_visible, "the cursor should be hidden during the run", snap)
    # A SIGCONT before the stop would be lost, and the stop would then last.
    pid = s.program_pid()
    s.wait_until_stopped(pid)
    c.expect_row(full_screen(s.pane.snapshot()), 15, status)
    os.kill(pid, signal.SIGCONT)
    expect_farewell(s, 0)
    s.check_shell_works()


def expect_notice(snap):
    lines = [row.rstrip() for row in snap.rows if row.strip()]
    c.expect(" ".join(lines) == t.TOO_SMALL_NOTICE,
             f"the notice, broken between words, should be all that shows: {lines}", snap)
    c.expect(all(len(line) <= len(snap.rows[0]) for line in lines),
             "no notice line may be wider than the pane", snap)


@scenario(height=23)
def notice_quit(s):
    # Each size too small in one way or both, and each way out.
    runs = [((80, 23), "q", 0), ((79, 24), "Escape", 0), ((40, 30), "Q", 0),
            ((60, 12), "C-c", 130)]
    for (width, height), key, status in runs:
        s.pane.resize(width, height)
        s.shell_command("clear")
        s.wait_for_prompt()
        s.pane.clear_history()
        pid = s.start_program()
        s.pane.wait_until(expect_notice, f"the notice at {width}x{height}")
        if key == "q":
            # Other keys do nothing while the notice shows: the program reads
            # them (its count of bytes read grows by two), waits for the next
            # key again, and has written nothing in between.
            before = s.wait_until_blocked(pid)
            s.pane.send_text("x")
            s.pane.send_key("Enter")
            after = s.wait_until_blocked_after_reading(pid, before["rchar"] + 2)
            c.expect(after["wchar"] == before["wchar"],
                     f"x and ENTER at the notice made the program write "
                     f"{after['wchar'] - before['wchar']} bytes")
            s.pane.wait_until(expect_notice, "the notice still, after x and ENTER")
        s.pane.send_key(key)
        got = s.wait_for_exit_status()
        c.expect(got == status, f"{key} at {width}x{height}: exit status {got}, want {status}")
        lines = [line for line in s.pane.history() if line.strip()]
        c.expect(not any(t.BANNER in line or "ZAM" in line for line in lines),
                 f"{key} should leave nothing of the program's screens in the shell: {lines}")
        s.check_shell_works()
        c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), f"{key} must not save the settings")
        c.expect(output_files(s) == [], f"{key} must write no lists")


@scenario()
def invalid_utf8(s):
    # strace logs the program's reads and waits, so the test sees whether it
    # waited out the rest of a character.
    to_start_screen(s, wrapper=s.strace_wrapper("-e trace=read,poll"))
    c.expect(not s.pane.bell_flag(), "no bell should have rung yet", s.pane.snapshot())
    # FF is never UTF-8; C3 and E2 96 begin characters that the next byte
    # cuts short. The keys right behind them must come through at once: the
    # program waits out no time limit before it shows them.
    mark = len(s.strace_log())
    s.pane.send_bytes(b"\xffa\xc3b\xe2\x96c")
    snap = s.pane.wait_for(lambda sn: sn.row(15).rstrip() == t.PROMPT + "abc",
                           "the keys typed after the broken bytes")
    waited = timed_out_waits(s.strace_log()[mark:])
    c.expect(waited == [], f"before the keys after the broken bytes showed, the program waited "
             f"out {waited} ms", snap)
    c.expect(s.pane.bell_flag(), "a broken byte should ring the bell", snap)
    # A lead byte with nothing after it is given up by itself, once the
    # program's wait for the rest of it runs out; what comes next is typed
    # as usual, and a whole character is still a character.
    mark = len(s.strace_log())
    s.pane.send_bytes(b"\xc3")
    s.wait_for_strace(lambda log: timed_out_waits(log[mark:]),
                      "the wait for the rest of the lone lead byte to run out")
    mark = len(s.strace_log())
    s.pane.send_bytes(b"d\xc3\xa9")
    snap = s.pane.wait_for(lambda sn: sn.row(15).rstrip() == t.PROMPT + "abcd\u00e9",
                           "d and e-acute after a lone lead byte")
    waited = timed_out_waits(s.strace_log()[mark:])
    c.expect(waited == [], f"before the keys after a lone lead byte showed, the program waited "
             f"out {waited} ms", snap)
    s.pane.send_key(*["BSpace"] * 5)
    s.pane.wait_for(lambda sn: sn.row(15).rstrip() == t.PROMPT.rstrip(), "the answer rubbed out")
    s.pane.send_text("r")
    s.pane.send_key("Enter")
    values = list(t.DEFAULT_LAYOUT)
    values[7], values[8] = 3, " "
    s.pane.wait_for(lambda sn: c.is_layout_screen(sn, values), "the RBBS layout")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s, {1: b" ", 8: b" 3 "})


@scenario(records=200)
def sigterm_during_run(s):
    # A list is written to a temporary file beside its final name; SIGTERM
    # while one is in progress must remove it and give the terminal back.
    # strace holds the program in the list of category 3, so the signal
    # finds one in progress however fast the run goes.
    def deliver(pid):
        # Sent to the stopped program, the signal is taken as SIGCONT wakes it.
        os.kill(pid, signal.SIGTERM)
        os.kill(pid, signal.SIGCONT)
    expect_signal_in_third_list(s, "SIGTERM", signal.SIGTERM, deliver)


@scenario()
def term_unusable(s):
    """A terminal that cannot show the screen: TERM unset, dumb (no cursor
    addressing) or unknown to terminfo. One line names TERM and --batch, the
    exit status is 2, no key is read, nothing is written, and the shell's
    terminal is as it was."""
    cases = [
        ("TERM=dumb zambbs", "TERM=dumb has no cursor addressing"),
        ("env -u TERM zambbs", "TERM is not set"),
        ("TERM=no-such-terminal zambbs", "TERM=no-such-terminal is unknown to terminfo"),
    ]
    for i, (command, why) in enumerate(cases):
        # Files and markers of their own for each run: the scrollback still
        # holds those of the runs before.
        before = s.record_stty(f"stty-before-{i}.txt")
        s.wait_for_prompt()
        # The status comes back through arithmetic, so the typed line never
        # matches the answer.
        s.shell_command(f"{command}; echo END{i}=$((0+$?))")
        said = (f"zambbs: cannot show the screen: {why}; set TERM to the terminal's type, "
                "or run with --batch")
        s.wait_for_line(re.escape(said), f"the message for {command}")
        status = int(s.wait_for_line(rf".*END{i}=(\d+)", f"{command} to end").group(1))
        c.expect(status == 2, f"{command}: exit status {status}, not 2")
        c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), f"{command} wrote ZAMBBS.DAT")
        c.expect(s.record_stty(f"stty-after-{i}.txt") == before,
                 f"{command} changed the terminal's modes")
        s.wait_for_prompt()
    s.check_shell_works()


@scenario()
def no_color(s):
    """NO_COLOR set: the screens without any colour, the error line still set
    apart, in bold."""
    def colourless(snap):
        seen = {style for row in snap.styles for style in row} - {("?", "?")}
        c.expect(seen <= {(None, None)}, f"colours with NO_COLOR set: {sorted(map(str, seen))}",
                 snap)

    snap = to_start_screen(s, wrapper="NO_COLOR=1")
    colourless(snap)
    s.pane.send_key("Enter")
    colourless(s.pane.wait_for(c.is_layout_screen, "the column layout screen"))
    snap = edit(s, "A", "69", 4, 46, 2, lambda sn: sn.row(25).startswith(t.OVERLAP_ERROR),
                "the overlap error on row 25")
    colourless(snap)
    raw = s.pane.tmux("capture-pane", "-p", "-e", "-t", "t").split("\n")
    error_row = raw[24] if len(raw) > 24 else ""
    c.expect(re.match(r"\x1b\[[0-9;]*\b1[;m]", error_row) is not None,
             f"the error line should be bold: {error_row!r}", snap)
    s.pane.wait_for(c.is_layout_screen, "the layout screen after the error's pause", timeout=30)
    s.pane.send_text("Q")
    c.expect(s.wait_for_exit_status() == 0, "Q should end the run with status 0")
    s.check_shell_works()
