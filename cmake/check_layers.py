#!/usr/bin/env python3
"""Checks the library graph against the floor map.

Reads every folder's CMakeLists.txt for its vx_library(NAME DEPS ... TEST_DEPS ...)
declaration and the floor of every library from the table in docs/LAYERS.md,
and fails (exit status 1) when

  - the declared dependencies between the project's libraries form a cycle,
  - a library is missing from the floor map or depends on a library of a
    higher floor, or
  - a source file includes a header of a project library that its own library
    does not depend on, directly or through the libraries below it,
  - a library's folder lies inside the folder of a library on another floor,
    or a top-level folder holds libraries of more than one floor (the folder
    tree, read floor by floor, is the architecture), or
  - a source outside the data tools (the `tools` library and its tests)
    includes FreeType's headers, or a CMakeLists.txt outside tools/ links
    FreeType: only the data tools rasterise fonts, the game never links it, or
  - a sub-folder of a library that holds sources is neither a library of its
    own, nor its tests, nor one of the groupings the library declares
    (vx_library GROUPS), nor built by the library's CMakeLists.txt as targets
    of their own (a program beside it), or the groupings differ from the grouping table of
    docs/LAYERS.md.

A library's tests may also use its TEST_DEPS; a benchmark in bench/<lib>/ may
use <lib> and tools (bench/a/b/ is the library a_b). Headers are named by their path from the source root
("base/files/bChunk.h"); includes in angle brackets are system headers.

Usage: check_layers.py [SOURCE_ROOT]   (default: the folder above this script)
"""

import os
import re
import sys

VX_LIBRARY = re.compile(r"vx_library\s*\(([^)]*)\)", re.S)
KEYWORDS = ("GROUPS", "DEPS", "TEST_DEPS")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
FREETYPE_INCLUDE = re.compile(r'^\s*#\s*include\s*<(ft2build\.h|freetype/[^>]*)>', re.M)
FREETYPE_LINK = re.compile(r'freetype', re.I)
FLOOR_ROW = re.compile(r"^\|\s*(\d+)[^|]*\|([^|]*)\|", re.M)
LIBRARY_NAME = re.compile(r"`([A-Za-z0-9_]+)`")
SKIP_DIRS = {"build", ".git", "fuzz", "docs", "cmake", "scripts"}


def read_libraries(root):
    """Returns {folder: (name, deps, test_deps)} for every vx_library folder."""
    libraries = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not (rel == "." and d in SKIP_DIRS) and d != "tests")
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        match = VX_LIBRARY.search(text)
        if not match:
            continue
        words = match.group(1).split()
        lists = {keyword: [] for keyword in KEYWORDS}
        current = None
        for word in words[1:]:
            if word in KEYWORDS:
                current = lists[word]
            elif current is not None:
                current.append(word)
        libraries["" if rel == "." else rel] = (words[0], lists["DEPS"], lists["TEST_DEPS"])
        GROUPINGS["" if rel == "." else rel] = lists["GROUPS"]
    return libraries


# {library folder: [grouping sub-folders]}, filled by read_libraries.
GROUPINGS = {}


def read_floors(root):
    """Returns {library: floor} from the floor table of docs/LAYERS.md (the
    library names in backticks of each row's second column)."""
    floors = {}
    path = os.path.join(root, "docs", "LAYERS.md")
    if not os.path.exists(path):
        return floors
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for match in FLOOR_ROW.finditer(text):
        for name in LIBRARY_NAME.findall(match.group(2)):
            floors[name] = int(match.group(1))
    return floors


def read_grouping_table(root):
    """Returns {library: [groupings]} from the grouping table of docs/LAYERS.md
    (rows "| `library` | `grouping`, `grouping` ... | what each holds |" under a
    header row whose first cell is "grouped library"), or None without one."""
    path = os.path.join(root, "docs", "LAYERS.md")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    table, inside = {}, False
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            inside = False
            continue
        if cells[0].lower() == "grouped library":
            inside = True
            continue
        if inside and len(cells) >= 2:
            names = LIBRARY_NAME.findall(cells[0])
            if names:
                table[names[0]] = sorted(LIBRARY_NAME.findall(cells[1]))
    return table if table or inside else None


def builds_itself(root, folder, sub):
    """Whether the library's CMakeLists.txt builds the sub-folder's sources as
    targets of their own (a program or a test library beside the library)."""
    with open(os.path.join(root, folder, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"(^|[\s(/])" + re.escape(sub) + "/", f.read()) is not None


def check_folders(root, libraries, floors):
    """The folder tree against the floors: no library folder inside another
    floor's library folder, one floor per top-level folder, and every sub-folder
    with sources a library, its tests or a declared grouping."""
    errors = []
    folders = sorted(f for f in libraries if f)
    for inner in folders:
        for outer in folders:
            if inner != outer and inner.startswith(outer + "/"):
                a, b = libraries[inner][0], libraries[outer][0]
                if floors.get(a) != floors.get(b):
                    errors.append(f"library {a} (floor {floors.get(a)}) lies in {outer}/, the folder of {b} "
                                  f"(floor {floors.get(b)}): give it a folder of its own floor")
    top = {}
    for folder in folders:
        name = libraries[folder][0]
        if name in floors:
            top.setdefault(folder.split("/")[0], set()).add(floors[name])
    for folder, levels in sorted(top.items()):
        if len(levels) > 1:
            errors.append(f"top-level folder {folder}/ holds libraries of floors {sorted(levels)}")

    names = {name: folder for folder, (name, _, _) in libraries.items()}
    for folder in folders:
        for group in GROUPINGS.get(folder, []):
            if os.path.exists(os.path.join(root, folder, group, "CMakeLists.txt")):
                errors.append(f"{folder}/{group} is declared a grouping of {libraries[folder][0]} but is a library")
    for path, _ in source_files(root):
        home = owner(folders, path)
        if home is None:
            continue
        rest = path[len(home) + 1:].split("/")
        if len(rest) == 1 or rest[0] == "tests":
            if rest[0] == "tests" and len(rest) > 2 and rest[1] not in GROUPINGS.get(home, []):
                continue  # a test program of its own (the program's e2e and link tests)
            continue
        if rest[0] not in GROUPINGS.get(home, []) and not builds_itself(root, home, rest[0]):
            errors.append(f"{path}: {home}/{rest[0]} is no library and no declared grouping of "
                          f"{libraries[home][0]}")
        elif len(rest) > 2:
            errors.append(f"{path}: groupings are one level deep")

    table = read_grouping_table(root)
    if table is not None:
        declared = {libraries[f][0]: sorted(g) for f, g in GROUPINGS.items() if g and f in libraries}
        for name in sorted(set(declared) | set(table)):
            if declared.get(name, []) != table.get(name, []):
                errors.append(f"groupings of {name}: CMake declares {declared.get(name, [])}, "
                              f"docs/LAYERS.md lists {table.get(name, [])}")
    return errors


def find_cycle(graph):
    """Returns one cycle as a list of names, or None. Walks in sorted order so the
    report is stable."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for dep in sorted(graph.get(node, ())):
            if state.get(dep) == "open":
                return stack[stack.index(dep):] + [dep]
            if dep not in state:
                cycle = visit(dep)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def closure(graph, start):
    """Every library reachable from start, start included."""
    seen = set()
    todo = list(start)
    while todo:
        node = todo.pop()
        if node in seen:
            continue
        seen.add(node)
        todo.extend(graph.get(node, ()))
    return seen


def owner(folders, path):
    """The library folder owning a file path (longest folder prefix), or None."""
    best = None
    for folder in folders:
        if folder and (path == folder or path.startswith(folder + "/")):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def source_files(root):
    """(path, text) of every .h and .cpp file the check covers."""
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not (rel == "." and d in SKIP_DIRS))
        for file in sorted(files):
            if file.endswith((".h", ".cpp")):
                path = os.path.normpath(os.path.join(rel, file))
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    yield path, f.read()


def check_freetype(root, files):
    """FreeType is for the data tools only: no source elsewhere includes it and no
    CMakeLists.txt elsewhere links it."""
    errors = []
    for path, text in files:
        if path.split("/")[0] == "tools":
            continue
        for match in FREETYPE_INCLUDE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            errors.append(f"{path}:{line}: includes FreeType's <{match.group(1)}>, which only the data tools may use")
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not (rel == "." and d in SKIP_DIRS))
        if "CMakeLists.txt" not in names or rel.split(os.sep)[0] == "tools":
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        if FREETYPE_LINK.search(text):
            errors.append(f"{os.path.normpath(os.path.join(rel, 'CMakeLists.txt'))}: links FreeType, "
                          "which only the data tools may use")
    return errors


def check(root, extra_deps=(), extra_sources=()):
    """Returns the list of problems. extra_deps adds (library, dependency) edges
    and extra_sources adds (path, text) files, so a test can show what the check
    refuses without touching the tree."""
    libraries = read_libraries(root)
    for lib, dep in extra_deps:
        for folder, (name, deps, test_deps) in libraries.items():
            if name == lib:
                libraries[folder] = (name, deps + [dep], test_deps)
    names = {name for name, _, _ in libraries.values()}
    graph = {name: [d for d in deps if d in names] for name, deps, _ in libraries.values()}
    floors = read_floors(root)
    errors = []

    cycle = find_cycle(graph)
    if cycle:
        errors.append("library dependency cycle: " + " -> ".join(cycle))

    if floors:
        for name in sorted(names):
            if name not in floors:
                errors.append(f"library {name} is not on the floor map (docs/LAYERS.md)")
                continue
            for dep in sorted(graph[name]):
                if dep in floors and floors[dep] > floors[name]:
                    errors.append(f"library {name} (floor {floors[name]}) depends on {dep}, "
                                  f"a higher floor ({floors[dep]})")

    if floors:
        errors.extend(check_folders(root, libraries, floors))

    folders = list(libraries)
    files = list(source_files(root)) + list(extra_sources)
    errors.extend(check_freetype(root, files))
    for path, text in files:
        parts = path.split("/")
        if parts[0] == "bench" and len(parts) > 2:
            lib = "_".join(parts[1:-1])  # as bench/CMakeLists.txt names it: bench/gfxlib/device is gfxlib_device
            if lib not in names:
                continue
            allowed = closure(graph, [lib, "tools"])
        else:
            home = owner(folders, path)
            if home is None:
                continue
            name, _, test_deps = libraries[home]
            in_tests = path[len(home) + 1:].split("/")[0] == "tests"
            start = [name] + ([d for d in test_deps if d in names] if in_tests else [])
            allowed = closure(graph, start)
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            target = owner(folders, header)
            if target is None or not os.path.exists(os.path.join(root, header)):
                continue
            target_name = libraries[target][0]
            if target_name not in allowed:
                line = text.count("\n", 0, match.start()) + 1
                errors.append(f"{path}:{line}: includes {header} of {target_name}, "
                              f"which its library does not depend on")
    return errors


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    errors = check(root)
    for error in errors:
        print(error)
    if errors:
        print(f"check_layers: {len(errors)} problem(s)")
        return 1
    print(f"check_layers: {len(read_libraries(root))} libraries, no cycle, "
          "every dependency and include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
