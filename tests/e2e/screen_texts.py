# SPDX-License-Identifier: GPL-3.0-or-later
"""The texts zambbs puts on its screens and files, as the user sees them.

Retyped here so that a test reads as the screen does; check_screen_texts.py
(ctest e2e.screen_texts) holds each of them to the string in the program."""

BANNER = "ZAM CD-ROM  BBS Utility Program v1.1b"
PROMPT = "BBS listing file/format => "

START_HINTS = [  # rows 4 to 14 of the starting-layout prompt
    "If you have saved a custom configuration file from Quorvanes' KVEX/ZORIN",
    "programs, enter the path and name of your .CFG file below.",
    "",
    "If you want to use the old KVEX/ZORIN settings, which are appropriate for",
    "BBSes that can handle PCBoard format file lists, enter 'D' below.",
    "",
    "If you want to use the RBBS compatible file listings, for BBSes that can",
    "handle RBBS format file lists, enter 'R' below.",
    "",
    "If you aren't certain WHAT you want to do, just press ENTER ...",
    "",
]

LAYOUT_LABELS = [  # rows 4 to 13; numbers in columns 46-47, texts in 47-48
    ("A - Put filename at column:                  ", "num"),
    ("B - Put file size at column:                 ", "num"),
    ("C - (L)eft or (R)ight justify size:           ", "text"),
    ("D - Put file date at column:                 ", "num"),
    ("E - (L)eft or (R)ight justify date:           ", "text"),
    ("F - Put program title/version at column:     ", "num"),
    ("G - Put single line description at column:   ", "num"),
    ("H - Put multiple line description at column: ", "num"),
    ("I - Character to put on multiple lines:       ", "text"),
    ("J - Right margin for descriptions:           ", "num"),
]
DEFAULT_LAYOUT = [1, 21, "R", 31, "R", 34, 0, 34, "|", 79]

SAMPLE_HEADING = "SAMPLE OUTPUT:"
RULER = "0---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+---8"
LAYOUT_HELP = [
    (22, 3, "Press 'A' - 'J' to change one of the parameters listed above, 'Q' to quit"),
    (23, 10, "the BBS Utility program, or ENTER to start preparing lists!"),
]
OVERLAP_ERROR = "ERROR - Overlapping fields defined.  Restoring defaults..."

FINAL_TITLE = "FINAL OUTPUT OPTIONS SCREEN:"
FINAL_LABELS = [  # rows 6 to 13; every value starts in column 53
    "A - Extention for BBS file lists:                   ",
    "B - Blank space between multiple line descriptions: ",
    "C - Archive extention to add to filename:           ",
    "D - CD-ROM drive letter (IMPORTANT):                ",
    "E - List only NEW/UPDATED files:                    ",
    "F - Drive/Directory to write file lists to:         ",
    "G - 'ZAM' flag to add to description if needed:     ",
    "H - Create ALLFILES listings, BBS and text format:  ",
]
DEFAULT_FINAL = ["BBS", "Y", "ZIP", "D:", "N", "C:\\TEMP", "<ZAM>", "Y"]
FINAL_HELP = [
    (15, 7, "Press 'A' - 'H' above to change these options, 'Q' to quit without"),
    (16, 15, "creating any lists, or ENTER to create listings..."),
]

TOO_SMALL_NOTICE = ("zambbs needs a terminal of at least 80x24. Please enlarge this window, "
                    "or press Q to quit without saving.")

FAREWELL = [
    "Thanks for using the ZAM BBS Utility Program!",
    "Gripes, comments, feedback, bugs?  See the README file for details.",
]

DIR_CODES = [
    "ZAM_iles", "Business", "Collting", "Commions", "Dataions", "Educaphy", "Educuage",
    "Eductics", "Educther", "Educence", "Educhers", "Educivia", "Engiring", "Finances",
    "Gamecade", "Gameoard", "GameCard", "Gamether", "GameWord", "Graphics", "Hobbbies",
    "HomeHome", "Lotttery", "Musiusic", "Progming", "Reliophy", "Scouting", "Spororts",
    "Spreions", "UtilFile", "Utilstem", "Utilther", "Utilnter", "Windness", "Windtion",
    "Windames", "Windther", "Windties", "Writions",
]

# ZAMBBS.DAT as a run with the default settings leaves it.
DEFAULT_SETTINGS_LINES = [
    "BBS", "|", " 1 ", " 1 ", " 21 ", " 31 ", " 0 ", " 34 ", " 34 ", "R", "R", "ZIP", "D:",
    " 0 ", "C:\\TEMP", "<ZAM>", " 1 ", " 79 ",
]


def layout_row(index, value):
    """Row 4 + index of the layout screen with the given value, blanks stripped."""
    label, kind = LAYOUT_LABELS[index]
    if kind == "num":
        text = str(value)
        shown = text.rjust(2) if len(text) <= 2 else "%" + text
        return (label + shown).rstrip()
    return (label + str(value)[:2]).rstrip()


def final_row(index, value):
    """Row 6 + index of the final options screen, blanks stripped."""
    width = [3, 2, 3, 3, 2, None, 5, 2][index]
    shown = value if width is None else value[:width]
    return (FINAL_LABELS[index] + shown).rstrip()


def centred_column(text):
    return max(1, (80 - len(text)) // 2)
