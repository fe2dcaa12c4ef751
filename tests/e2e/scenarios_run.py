# SPDX-License-Identifier: GPL-3.0-or-later
"""Scenarios of whole runs: the lists written, quitting, a fatal error,
signals, and the program's appetite for CPU while it waits."""

import os
import re
import signal

import screen_checks as c
import screen_texts as t
from e2e_steps import (edit_final, expect_farewell, expect_settings, expect_signal_in_third_list,
                       expect_signal_restores, output_files, scenario, stopped_at_third_catalogue,
                       to_final_screen, to_layout_screen, to_start_screen)
from zambbs_session import call_in_progress, finished_calls, timed_out_waits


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
def ctrl_backslash(s):
    # The quit key ends the program as Ctrl-C does, here in the middle of a
    # list, whose temporary file must go with it.
    def deliver(pid):
        s.pane.send_key("C-\\")
        # The key's signal waits while the program is stopped (or ends it at
        # once under the tracer); it must have come before the program goes on.
        s.wait_for_pending_or_end(pid, signal.SIGQUIT)
        if os.path.exists(f"/proc/{pid}"):
            os.kill(pid, signal.SIGCONT)
    expect_signal_in_third_list(s, "Ctrl-\\", signal.SIGQUIT, deliver)


@scenario()
def sigterm(s):
    expect_signal_restores(s, "SIGTERM", lambda pid: os.kill(pid, signal.SIGTERM))


@scenario()
def sighup(s):
    expect_signal_restores(s, "SIGHUP", lambda pid: os.kill(pid, signal.SIGHUP))


# A wait for a key: a read of the terminal, or a poll of it with no time
# limit or one of about a second.
_KEY_WAIT = re.compile(r"read\(0, $|poll\(\[\{fd=0, events=POLLIN\}\], 1, (-1|\d+)$")
_POLL = re.compile(r"poll\(\[\{fd=0, events=POLLIN\}\], 1, \d+\)")


@scenario()
def idle_cpu(s):
    tick = os.sysconf("SC_CLK_TCK")

    def key_wait(log):
        """The wait for a key the program is in as log ends: "no limit", or
        its time limit in ms; None when it is in no such wait."""
        m = _KEY_WAIT.match(call_in_progress(log))
        if m is None:
            return None
        if m.group(1) in (None, "-1"):
            return "no limit"
        return int(m.group(1)) if int(m.group(1)) >= 500 else None

    def expect_idle(where):
        # Waiting for a key, the program waits in the kernel: in a read or a
        # poll without a time limit, which needs no CPU until a key comes, or
        # in waits of about a second of its own clock. Over those it makes
        # no other system call and uses next to no CPU.
        pid = s.program_pid()
        log = s.wait_for_strace(lambda l: key_wait(l) is not None,
                                f"the program to wait for a key at {where}")
        s.wait_until_blocked(pid)
        if key_wait(log) == "no limit":
            return
        # From the wait it is in: that one and two more run out.
        mark, before = log.rfind("\n") + 1, s.cpu_ticks(pid)
        log = s.wait_for_strace(lambda l: len(timed_out_waits(l[mark:])) >= 3,
                                f"two of the program's waits at {where} to run out")
        used = (s.cpu_ticks(pid) - before) / tick
        calls = finished_calls(log[mark:])
        others = [call for call in calls if not _POLL.match(call)]
        c.expect(others == [], f"waiting at {where} the program also called {others[:5]}")
        c.expect(len(calls) <= 10, f"waiting at {where} the program polled {len(calls)} times "
                 "in three waits")
        c.expect(used <= 0.1, f"waiting at {where} used {used:.2f} s of CPU in three waits")

    # Every system call is logged, so that the test sees anything the
    # program does while it waits.
    to_start_screen(s, wrapper=s.strace_wrapper())
    expect_idle("the starting-layout prompt")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_layout_screen, "the column layout screen")
    expect_idle("the column layout screen")
    s.pane.send_key("Enter")
    s.pane.wait_for(c.is_final_screen, "the final output options screen")
    expect_idle("the final output options screen")
    s.pane.send_text("Q")
    expect_farewell(s, 0)
