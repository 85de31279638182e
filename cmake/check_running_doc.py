#!/usr/bin/env python3
"""Checks that docs/RUNNING.md's switch table and the program agree.

Every environment variable named "VX_..." that the program's own sources read (the libraries and
the program, leaving out tests, benchmarks, fuzz targets and the data tools) must have a row in
the table, and every row must name a variable the program reads.

Usage: check_running_doc.py SOURCE_DIR
"""
import os
import re
import sys

SKIPPED_DIRS = {"build", "tests", "bench", "fuzz", "tools", ".git"}
SOURCE_SUFFIXES = (".cpp", ".h", ".inc")
# A switch's name stands as a whole string literal where the program reads it (through getenv or
# one of its small wrappers).
READ = re.compile(r'"(VX_[A-Z0-9_]+)"')
ROW = re.compile(r"^\|\s*`(VX_[A-Z0-9_]+)`\s*\|")


def read_by_program(root):
    names = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                names.update(READ.findall(f.read()))
    return names


def documented(path):
    names = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                names.add(m.group(1))
    return names


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    root = argv[1]
    read = read_by_program(root)
    doc = documented(os.path.join(root, "docs", "RUNNING.md"))
    failed = False
    for name in sorted(read - doc):
        print(f"{name} is read by the program but has no row in docs/RUNNING.md")
        failed = True
    for name in sorted(doc - read):
        print(f"{name} has a row in docs/RUNNING.md but the program does not read it")
        failed = True
    if not read:
        print("no VX_ switch found in the sources: the scan is broken")
        failed = True
    if not failed:
        print(f"docs/RUNNING.md lists the {len(read)} switches the program reads")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
