# SPDX-License-Identifier: GPL-3.0-or-later
"""Steps the end-to-end scenarios share: reaching a screen, editing an item,
reading the farewell, the settings file and the output folder."""

import os

import screen_checks as c
import screen_texts as t

# name -> (function, terminal width, terminal height, records per catalogue)
SCENARIOS = {}


def scenario(width=80, height=25, records=2):
    def register(fn):
        SCENARIOS[fn.__name__] = (fn, width, height, records)
        return fn
    return register


# ----- steps shared by the scenarios -----------------------------------------

def to_start_screen(s, report_exit=True, wrapper=""):
    s.start_program(report_exit, wrapper)
    return s.pane.wait_for(c.is_start_screen, "the starting-layout prompt")


def to_layout_screen(s, report_exit=True, wrapper=""):
    to_start_screen(s, report_exit, wrapper)
    s.pane.send_key("Enter")
    return s.pane.wait_for(c.is_layout_screen, "the column layout screen")


def to_final_screen(s, wrapper=""):
    to_layout_screen(s, wrapper=wrapper)
    s.pane.send_key("Enter")
    return s.pane.wait_for(c.is_final_screen, "the final output options screen")


def edit(s, key, text, row, col, width, is_done, what, typo=""):
    """Presses a screen's letter, types a value into its blanked field, ENTER.

    The screens blank `width` cells from `col` of the item's row and read the
    line there, with the cursor showing while the user types. A typo is
    typed first and rubbed out again with Backspace.
    """
    s.pane.send_text(key)
    blank = lambda sn: sn.text(row, col, width).strip() == "" and sn.cursor_visible  # noqa: E731
    snap = s.pane.wait_for(blank, f"{key}: the field on row {row} to be blanked for typing")
    c.expect((snap.cursor_row, snap.cursor_col) == (row, col),
             f"{key}: the cursor should wait at row {row} column {col}", snap)
    if typo:
        s.pane.send_text(typo)
        s.pane.wait_for(lambda sn: sn.text(row, col, len(typo)) == typo,
                        f"the typed {typo!r} to show at row {row} column {col}")
        s.pane.send_key(*["BSpace"] * len(typo))
        snap = s.pane.wait_for(lambda sn: blank(sn) and sn.cursor_col == col,
                               f"Backspace to rub out {typo!r} on row {row}")
    s.pane.send_text(text)
    if text:
        s.pane.wait_for(lambda sn: sn.text(row, col, len(text)) == text,
                        f"the typed {text!r} to show at row {row} column {col}")
    s.pane.send_key("Enter")
    return s.pane.wait_for(is_done, what)


def edit_layout(s, key, text, values, what):
    row = ord(key.upper()) - 61
    return edit(s, key, text, row, 46, 2, lambda sn: c.is_layout_screen(sn, values), what)


def edit_final(s, key, text, values, what):
    row = ord(key.upper()) - 59
    return edit(s, key, text, row, 52, 25, lambda sn: c.is_final_screen(sn, values), what)


def expect_farewell(s, status):
    got = s.wait_for_exit_status()
    c.expect(got == status, f"exit status: want {status}, got {got}", s.pane.snapshot())
    lines = [line.rstrip() for line in s.pane.history()]
    for i, line in enumerate(lines):
        if line == t.FAREWELL[0]:
            c.expect(i > 0 and lines[i - 1] == "" and lines[i + 1] == t.FAREWELL[1],
                     "the farewell should be an empty line and two lines of text",
                     s.pane.snapshot())
            break
    else:
        c.expect(False, "the farewell lines are not in the shell", s.pane.snapshot())
    snap = s.pane.snapshot()
    where = snap.find(t.FAREWELL[0])
    if where is not None:
        c.expect_default_colours(snap, where[0])
        c.expect_default_colours(snap, where[0] + 1)


def settings_lines(s):
    with open(s.path("ZAMBBS.DAT"), "rb") as f:
        data = f.read()
    c.expect(data.endswith(b"\r\n"), f"ZAMBBS.DAT should end with CR LF: {data!r}")
    return data[:-2].split(b"\r\n")


def expect_settings(s, changes=None):
    want = [line.encode("latin-1") for line in t.DEFAULT_SETTINGS_LINES]
    for index, value in (changes or {}).items():
        want[index] = value
    got = settings_lines(s)
    c.expect(got == want, f"ZAMBBS.DAT:\n  want {want}\n  got  {got}")


def output_files(s):
    return sorted(os.listdir(s.path("drives", "C", "TEMP")))


def expect_signal_restores(s, name, deliver):
    """deliver(pid) interrupts the program at the layout screen; the shell
    must get a working terminal back, and nothing may be saved."""
    to_layout_screen(s, report_exit=False)
    pid = s.program_pid()
    deliver(pid)
    status = s.exit_status_after_signal(pid)
    c.expect(status != 0, f"after {name} the exit status should not be 0")
    s.check_shell_works()
    c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), f"{name} must not save the settings")


def catalogue_path(s, index):
    """The catalogue file of category index (from 0) on the test's disc."""
    bbsvend = s.path("drives", "D", "BBSVEND")
    name = next(n for n in os.listdir(bbsvend) if n.upper() == t.DIR_CODES[index].upper() + ".CAT")
    return os.path.join(bbsvend, name)


def stopped_at_third_catalogue(s):
    """A wrapper for start_program: strace stops the program (SIGSTOP) as the
    list of category 2 is renamed into place, before the catalogue of
    category 3 is taken up, so that the list of category 2 is done and its
    status line still shows; the test waits for the stop
    (s.wait_until_stopped) and lets it go on with SIGCONT. (The catalogues
    are opened together before the first list, so no open of the third one
    marks the moment.)"""
    bbsvend = s.path("drives", "D", "BBSVEND")
    name = next(n for n in os.listdir(bbsvend) if n.upper() == t.DIR_CODES[1].upper() + ".CAT")
    list_name = name[:-len(".CAT")] + ".BBS"
    return s.strace_wrapper(f"-P '{list_name}'", "-e trace=renameat,renameat2,rename",
                            "-e inject=renameat,renameat2,rename:signal=SIGSTOP:when=1")


def stopped_in_third_list(s):
    """A wrapper for start_program: strace stops the program (SIGSTOP) at its
    first read of the catalogue of category 3, when that category's list has
    just been started under a temporary name."""
    return s.strace_wrapper(f"-P '{catalogue_path(s, 2)}'", "-e trace=pread64",
                            "-e inject=pread64:signal=SIGSTOP:when=1")


def expect_signal_in_third_list(s, name, number, deliver):
    """Runs the lists held by strace in the list of category 3 (see
    stopped_in_third_list); deliver(pid) sends the stopped program its
    signal and lets it go on. It must end with 128 + number, give the
    terminal back, remove the list's temporary file and save nothing."""
    to_final_screen(s, wrapper=stopped_in_third_list(s))
    pid = s.program_pid()
    folder = s.path("drives", "C", "TEMP")
    s.pane.send_key("Enter")
    s.wait_until_stopped(pid)
    in_progress = next((n for n in os.listdir(folder) if ".tmp" in n), None)
    c.expect(in_progress is not None, f"no list was seen being written: {os.listdir(folder)}")
    deliver(pid)
    status = s.wait_for_exit_status()
    c.expect(status == 128 + number, f"exit status {status}, want {128 + number}")
    s.check_shell_works()
    left = [n for n in os.listdir(folder) if ".tmp" in n]
    c.expect(left == [], f"temporary files left behind (one was {in_progress}): {left}")
    c.expect(not os.path.exists(s.path("ZAMBBS.DAT")), f"{name} must not save the settings")
