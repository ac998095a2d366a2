#!/usr/bin/env python3
"""Checks the man pages that help2man made from the programs' --help.

usage: man_pages.py MAN_FOLDER PROGRAM...

For each PROGRAM, MAN_FOLDER/<name>.1.gz must have its own NAME line, a SYNOPSIS of the
program, an OPTIONS section that holds every option the program's --help lists, and the
exit status; molsite's page also a FILES section. A --help whose headings or option lines
help2man reads otherwise (an option left in the description, a section lost) fails here.
"""

import gzip
import re
import subprocess
import sys
from pathlib import Path


def plain(roff_line):
    """A line of the page without its font changes and escapes."""
    line = re.sub(r"\\f[BIRP]", "", roff_line)
    return line.replace("\\-", "-").replace("\\(co", "(c)")


def sections(page):
    """The page's sections: heading -> its lines, in plain text."""
    found, current = {}, None
    for line in page.splitlines():
        heading = re.match(r'\.SH "?([^"]*)"?$', line)
        if heading:
            current = heading.group(1)
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return found


def help_options(help_text):
    """The option names of the --help's option lines ("  -h, --help  ..." gives -h and --help)."""
    names = []
    for line in help_text.splitlines():
        entry = re.match(r"  (-\S.*?)(?:  |$)", line)
        if entry:
            names += [part.split()[0].split("=")[0] for part in entry.group(1).split(", ")]
    return names


def option_tags(lines):
    """The option names of the tags of an OPTIONS section (the line after each .TP)."""
    tags = []
    for before, line in zip(lines, lines[1:]):
        if before == ".TP":
            tags += [part.split()[0] for part in plain(line).split(", ")]
    return tags


def check(folder, program):
    name = Path(program).name
    faults = []
    page_file = folder / f"{name}.1.gz"
    if not page_file.is_file():
        return [f"{page_file} was not made"]
    page = gzip.decompress(page_file.read_bytes()).decode()
    found = sections(page)
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout

    name_line = " ".join(plain(line) for line in found.get("NAME", []))
    if not name_line.startswith(f"{name} - ") or "manual page for" in name_line:
        faults.append(f"NAME is {name_line!r}, not a line of its own")
    if found.get("SYNOPSIS", [""])[0] != f".B {name}":
        faults.append(f"SYNOPSIS does not begin with {name}: {found.get('SYNOPSIS')}")
    options = found.get("OPTIONS")
    if options is None:
        faults.append("no OPTIONS section")
    else:
        missing = [option for option in help_options(help_text) if option not in option_tags(options)]
        if missing:
            faults.append(f"OPTIONS lacks {', '.join(missing)}")
    if not any(re.fullmatch(r'\.SS "?Exit status:"?', line) for line in page.splitlines()):
        faults.append("no exit status")
    if "Files:" in help_text.splitlines() and "FILES" not in found:
        faults.append("no FILES section")
    for section in ("COPYRIGHT", "SEE ALSO"):
        if section not in found:
            faults.append(f"no {section} section")
    return [f"{name}(1): {fault}" for fault in faults]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    folder = Path(sys.argv[1])
    faults = [fault for program in sys.argv[2:] for fault in check(folder, program)]
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(f"{len(sys.argv) - 2} man pages checked")


if __name__ == "__main__":
    main()
