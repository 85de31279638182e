#!/usr/bin/env python3
"""Shows that the layer check refuses what it is there to refuse: on this source
tree with one back-edge or one upward include added (in memory), and on a small
tree of its own for each kind of fault. Exit status 0 when every case holds."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
failures = []


def expect(label, errors, wanted):
    """wanted: a text one of the errors must contain, or None for no error."""
    if wanted is None:
        ok = not errors
    else:
        ok = any(wanted in e for e in errors)
    print(("ok    " if ok else "FAIL  ") + label)
    if not ok:
        failures.append(label)
        for e in errors:
            print("      " + e)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def small_tree(root, low_deps="", include_in_low=""):
    """low (floor 1) <- high (floor 2): high/High.cpp includes low/Low.h."""
    write(root, "docs/LAYERS.md", "| floor | libraries |\n|---|---|\n| 1 low | `low` |\n| 2 high | `high` |\n")
    write(root, "low/CMakeLists.txt", f"vx_library(low DEPS platform {low_deps} TEST_DEPS high)\n")
    write(root, "high/CMakeLists.txt", "vx_library(high DEPS low)\n")
    write(root, "low/Low.h", "#pragma once\n")
    write(root, "low/Low.cpp", f'#include "low/Low.h"\n{include_in_low}')
    write(root, "low/tests/LowTest.cpp", '#include "high/High.h"\n')
    write(root, "high/High.h", '#pragma once\n#include "low/Low.h"\n')
    write(root, "high/High.cpp", '#include "high/High.h"\n#include <vector>\n')


# This tree passes as it stands, and fails once a back-edge or an upward include is added.
expect("the source tree passes", check_layers.check(ROOT), None)
expect("a back-edge base_core -> shell is a cycle",
       check_layers.check(ROOT, extra_deps=[("base_core", "shell")]), "library dependency cycle: ")
expect("a back-edge base_core -> shell points up the floors",
       check_layers.check(ROOT, extra_deps=[("base_core", "shell")]), "depends on shell, a higher floor")
expect("a benchmark in bench/gfxlib/device may use gfxlib_device",
       check_layers.check(ROOT, extra_sources=[("bench/gfxlib/device/Extra.cpp",
                                                '#include "gfxlib/device/DeviceLayer.h"\n')]), None)
expect("a benchmark in bench/gfxlib/animation may not",
       check_layers.check(ROOT, extra_sources=[("bench/gfxlib/animation/Extra.cpp",
                                                '#include "gfxlib/device/DeviceLayer.h"\n')]),
       "includes gfxlib/device/DeviceLayer.h of gfxlib_device")
expect("base_files including the program's chunk-loader table is refused",
       check_layers.check(ROOT, extra_sources=[("base/files/ChunkLoader.cpp", '#include "shell/loaders/ChunkLoaderTable.h"\n')]),
       "includes shell/loaders/ChunkLoaderTable.h of shell")
expect("the data tools may include FreeType",
       check_layers.check(ROOT, extra_sources=[("tools/FontExtra.cpp", "#include <ft2build.h>\n")]), None)
expect("the front end including FreeType is refused",
       check_layers.check(ROOT, extra_sources=[("feng/text/FontExtra.cpp", "#include <ft2build.h>\n")]),
       "feng/text/FontExtra.cpp:1: includes FreeType's <ft2build.h>")

with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    expect("small tree: downward includes and a test's TEST_DEPS pass", check_layers.check(tmp), None)
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    with open(os.path.join(tmp, "high/CMakeLists.txt"), "a", encoding="utf-8") as f:
        f.write("target_link_libraries(high PRIVATE Freetype::Freetype)\n")
    expect("small tree: a library outside tools/ linking FreeType is refused", check_layers.check(tmp),
           "high/CMakeLists.txt: links FreeType")
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp, low_deps="high")
    expect("small tree: a declared back-edge is a cycle", check_layers.check(tmp), "cycle: high -> low -> high")
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp, include_in_low='#include "high/High.h"\n')
    expect("small tree: an include without the dependency is refused", check_layers.check(tmp),
           "low/Low.cpp:2: includes high/High.h of high")
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    write(tmp, "extra/CMakeLists.txt", "vx_library(extra DEPS low)\n")
    expect("small tree: a library missing from the floor map is refused", check_layers.check(tmp),
           "library extra is not on the floor map")

with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    write(tmp, "high/inner/CMakeLists.txt", "vx_library(high_inner DEPS low)\n")
    write(tmp, "high/inner/Inner.cpp", '#include "low/Low.h"\n')
    write(tmp, "docs/LAYERS.md", "| floor | libraries |\n|---|---|\n| 1 low | `low`, `high_inner` |\n"
          "| 2 high | `high` |\n")
    expect("small tree: a floor-1 library inside a floor-2 library's folder is refused", check_layers.check(tmp),
           "library high_inner (floor 1) lies in high/, the folder of high (floor 2)")
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    write(tmp, "high/inner/CMakeLists.txt", "vx_library(high_inner DEPS low)\n")
    write(tmp, "docs/LAYERS.md", "| floor | libraries |\n|---|---|\n| 1 low | `low` |\n"
          "| 2 high | `high`, `high_inner` |\n")
    expect("small tree: a library inside a library folder of its own floor passes", check_layers.check(tmp), None)
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    write(tmp, "mixed/a/CMakeLists.txt", "vx_library(mixed_a DEPS low)\n")
    write(tmp, "mixed/b/CMakeLists.txt", "vx_library(mixed_b DEPS high)\n")
    write(tmp, "docs/LAYERS.md", "| floor | libraries |\n|---|---|\n| 1 low | `low`, `mixed_a` |\n"
          "| 2 high | `high`, `mixed_b` |\n")
    expect("small tree: one top-level folder holding two floors is refused", check_layers.check(tmp),
           "top-level folder mixed/ holds libraries of floors [1, 2]")
with tempfile.TemporaryDirectory() as tmp:
    small_tree(tmp)
    write(tmp, "high/CMakeLists.txt", "vx_library(high GROUPS parts DEPS low)\n")
    write(tmp, "high/parts/Part.cpp", '#include "low/Low.h"\n')
    write(tmp, "high/loose/Loose.cpp", '#include "low/Low.h"\n')
    expect("small tree: sources in an undeclared sub-folder are refused", check_layers.check(tmp),
           "high/loose/Loose.cpp: high/loose is no library and no declared grouping of high")
    with open(os.path.join(tmp, "docs/LAYERS.md"), "a", encoding="utf-8") as f:
        f.write("\n| grouped library | groupings | what each holds |\n|---|---|---|\n| `high` | `parts`, `more` | |\n")
    expect("small tree: groupings that differ from the grouping table are refused", check_layers.check(tmp),
           "groupings of high: CMake declares ['parts'], docs/LAYERS.md lists ['more', 'parts']")

if failures:
    print(f"{len(failures)} case(s) failed")
    sys.exit(1)
print("every case holds")
