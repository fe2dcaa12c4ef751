# SPDX-License-Identifier: GPL-3.0-or-later
"""Scenarios of whole runs: the lists written, quitting, a fatal error,
signals, and the program's appetite for CPU while it waits."""

import os
import signal
import time

import screen_checks as c
import screen_texts as t
from e2e_steps import (edit_final, expect_farewell, expect_settings, expect_signal_restores,
                       output_files, scenario, stopped_at_third_catalogue, to_final_screen, to_layout_screen,
                       to_start_screen)


@scenario()
def full_run(s):
    to_final_screen(s)
    s.pane.send_key("Enter")
    expect_farewell(s, 0)
    names = output_files(s)
    want = sorted([code + ".BBS" for code in t.DIR_CODES] + ["ALLFILES.BBS", "ALLFILES.LST"])
    c.expect(sorted(n.upper() for n in names) == sorted(n.upper() for n in want),
             f"files in C:\\TEMP:\n  want {want}\n  got  {names}")
    joined = b""
    by_upper = {n.upper(): n for n in names}
    for code in t.DIR_CODES:
        with open(s.path("drives", "C", "TEMP", by_upper[(code + ".BBS").upper()]), "rb") as f:
            data = f.read()
        # A catalogue without records gives an empty list.
        c.expect(data == b"" or (data.endswith(b"\r\n") and len(data.split(b"\r\n")[0]) == 79),
                 f"{code}.BBS should start with a 79-character main line: {data[:100]!r}")
        joined += data
    with open(s.path("drives", "C", "TEMP", by_upper["ALLFILES.BBS"]), "rb") as f:
        c.expect(f.read() == joined, "ALLFILES.BBS should be the 39 lists joined in order")
    expect_settings(s)
    s.check_shell_works()


@scenario()
def status_line(s):
    # Stopped as the third catalogue is opened; see stopped_at_third_catalogue.
    to_final_screen(s, wrapper=stopped_at_third_catalogue(s))
    values = list(t.DEFAULT_FINAL)
    values[7] = "N"
    edit_final(s, "h", "n", values, "no ALLFILES listings (H shows N)")
    s.pane.send_key("Enter")
    status = "Current category: D:\\BBSVEND\\Business.CAT"

    def shows_status(sn):
        c.expect_row(sn, 15, status)
        c.expect_blank_rows(sn, [16])
        for i, value in enumerate(values):
            c.expect_row(sn, 6 + i, t.final_row(i, value))
    snap = s.pane.wait_until(shows_status, "the status line of category 2 on row 15")
    c.expect_colour(snap, 15, c.is_brown, "brown")
    c.expect(not snap.cursor_visible, "the cursor should be hidden during the run", snap)
    # The status line shows while the list is written; the files are looked
    # at once the program has stopped at the third catalogue.
    pid = s.program_pid()
    s.wait_until_stopped(pid)
    shows_status(s.pane.snapshot())
    lists = {n.upper(): n for n in output_files(s)}
    c.expect(set(lists) == {"ZAM_ILES.BBS", "BUSINESS.BBS"},
             f"only the lists of categories 1 and 2 should be there yet: {sorted(lists)}")
    with open(s.path("drives", "C", "TEMP", lists["BUSINESS.BBS"]), "rb") as f:
        data = f.read()
    c.expect(data.endswith(b"\r\n") and len(data.split(b"\r\n")[0]) == 79,
             f"Business.BBS should start with a 79-character main line: {data[:100]!r}")
    os.kill(pid, signal.SIGCONT)
    expect_farewell(s, 0)
    names = {n.upper() for n in output_files(s)}
    c.expect(names == {(code + ".BBS").upper() for code in t.DIR_CODES},
             f"the 39 lists and no ALLFILES files should be written: {sorted(names)}")


@scenario()
def quit_layout(s):
    to_layout_screen(s)
    s.pane.send_text("Q")
    expect_farewell(s, 0)
    expect_settings(s)
    c.expect(output_files(s) == [], f"Q must write no lists: {output_files(s)}")
    s.check_shell_works()


@scenario()
def quit_final(s):
    to_final_screen(s)
    values = list(t.DEFAULT_FINAL)
    values[5] = "C:\\OTHER"
    edit_final(s, "f", "c:\\other", values, "the output directory to show C:\\OTHER")
    s.pane.wait_until(lambda sn: c.expect_final_screen(sn, values), "the whole final screen")
    s.pane.send_text("q")
    expect_farewell(s, 0)
    expect_settings(s, {14: b"C:\\OTHER"})
    c.expect(output_files(s) == [], f"Q must write no lists: {output_files(s)}")
    s.check_shell_works()


@scenario()
def fatal_wrong_drive(s):
    to_final_screen(s)
    values = list(t.DEFAULT_FINAL)
    values[3] = "E:"
    edit_final(s, "D", "e", values, "the drive to show E:")
    s.pane.send_key("Enter")
    status = s.wait_for_exit_status()
    c.expect(status == 1, f"a fatal error should exit with 1, got {status}", s.pane.snapshot())
    lines = [line.rstrip() for line in s.pane.history()]
    c.expect(any(line.startswith("zambbs: Path not found: ") for line in lines),
             "stderr should carry 'zambbs: Path not found: <path>'", s.pane.snapshot())
    report = [line for line in lines if "Path not found" in line
              and not line.startswith("zambbs: ")]
    c.expect(report != [], "the fatal report should be readable in the shell", s.pane.snapshot())
    c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), "a fatal error must not save settings")
    c.expect(output_files(s) == [], f"no list should be written: {output_files(s)}")
    s.check_shell_works()


@scenario()
def ctrl_c(s):
    expect_signal_restores(s, "Ctrl-C", lambda pid: s.pane.send_key("C-c"))


@scenario()
def sigterm(s):
    expect_signal_restores(s, "SIGTERM", lambda pid: os.kill(pid, signal.SIGTERM))


@scenario()
def sighup(s):
    expect_signal_restores(s, "SIGHUP", lambda pid: os.kill(pid, signal.SIGHUP))


@scenario()
def idle_cpu(s):
    tick = os.sysconf("SC_CLK_TCK")

    def expect_idle(where):
        pid = s.program_pid()
        before, start = s.cpu_ticks(pid), time.monotonic()
        time.sleep(2.0)
        used = (s.cpu_ticks(pid) - before) / tick
        elapsed = time.monotonic() - start
        c.expect(used <= 0.1, f"waiting at {where} used {used:.2f} s of CPU in {elapsed:.1f} s")

    to_start_screen(s)
    expect_idle("the starting-layout prompt")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_layout_screen, "the column layout screen")
    expect_idle("the column layout screen")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_final_screen, "the final output options screen")
    expect_idle("the final output options screen")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
