#!/usr/bin/env python3
"""The manual page packaging/brickvolley.6, made from the game's own --help text, so the two
never disagree: the options come from the help, the rest (keys, files) is written here.

  tools/make_manpage.py [--game build/app/brickvolley] [--out packaging/brickvolley.6]
  tools/make_manpage.py --check packaging/brickvolley.6   # exit status 1 when it is stale
"""
import argparse
import os
import re
import subprocess
import sys

OPTION = re.compile(r"^  (--[a-z-]+)(?: ([A-Z][A-Za-z]*))?\s{2,}(.*)$")
CONTINUATION = re.compile(r"^\s{10,}(\S.*)$")

KEYS = [
    ("Left mouse button", "hold on the field to aim, release to fire the volley"),
    ("Space, Enter", "the end panel's main button (Next after a clear, Retry after a loss), and OK on the privacy notice"),
    ("R", "recall the volley"),
    ("F", "fast-forward a long volley: 2x, 3x, then normal speed"),
    ("Escape", "pause and open the options; with a panel open, close it"),
    ("F11, Alt+Enter", "fullscreen on and off"),
    ("H", "erase every stored key (progress and settings)"),
]


def roff(text):
    """Plain text as roff: backslashes and hyphens escaped, no line taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def page(help_text, version):
    lines = help_text.splitlines()
    summary = lines[1].strip() if len(lines) > 1 else ""
    options = []
    for line in lines:
        if m := OPTION.match(line):
            options.append([m[1], m[2], m[3].strip()])
        elif options and (m := CONTINUATION.match(line)):
            options[-1][2] += " " + m[1].strip()
    out = [
        f'.TH BRICKVOLLEY 6 "" "brickvolley {version}" "Games"',
        ".SH NAME",
        "brickvolley \\- a ball\\-bounce brick breaker",
        ".SH SYNOPSIS",
        ".B brickvolley",
        "[\\fIoptions\\fR]",
        ".SH DESCRIPTION",
        roff(summary),
        "A volley of balls leaves the launcher one after another and bounces off the walls and the",
        "numbered bricks; every hit takes one off a brick's counter. After each volley the bricks step",
        "a row towards the end line: clear them before one crosses it. A clear earns up to three stars,",
        "more for fewer volleys.",
        ".SH OPTIONS",
    ]
    for name, arg, text in options:
        out.append(".TP")
        out.append(f"\\fB{roff(name)}\\fR" + (f" \\fI{arg}\\fR" if arg else ""))
        out.append(roff(text))
    out.append(".SH KEYS")
    for key, text in KEYS:
        out += [".TP", f"\\fB{roff(key)}\\fR", roff(text)]
    out += [
        ".SH FILES",
        ".TP",
        "\\fI$XDG_DATA_HOME/brickvolley/\\fR (else \\fI~/.local/share/brickvolley/\\fR)",
        "The progress and settings store, preferences.db, and the desktop's settings.conf.",
        "",
    ]
    return "\n".join(out)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--game", default="build/app/brickvolley", help="the game whose --help and --version the page follows (default: %(default)s)")
    p.add_argument("--out", default="packaging/brickvolley.6", help="where the page is written (default: %(default)s)")
    p.add_argument("--check", default="", help="compare with this page instead of writing")
    a = p.parse_args()
    os.chdir(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    run = lambda flag: subprocess.run([a.game, flag], capture_output=True, text=True, check=True).stdout
    text = page(run("--help"), run("--version").split()[-1])
    if a.check:
        if open(a.check).read() != text:
            print(f"make_manpage: {a.check} does not follow the --help text: run tools/make_manpage.py", file=sys.stderr)
            return 1
        return 0
    with open(a.out, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
