#!/usr/bin/env bash
# Writes the render device's reference files anew: the test frame's image as
# the OpenGL backend draws it on the software rasteriser and its log as the
# recording backend writes it (platform/tests/data), and the graphics
# library's "Gouraud" frame (gfxlib/device/tests/data), and the renderer's
# frames of the demo circuit (render/tests/data), a front-end package
# (feng/tests/data), and the demo race's shots on the grid, mid-lap and at
# the finish (shell/tests/data; a run of the whole race, about a minute) and
# the scripted front end's shot after each step of its menus (shell/tests/data).
# Look at the new images before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
data="$(pwd)/platform/tests/data"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_VIDEODRIVER=offscreen
VX_WRITE_REFERENCES="$data" build/release/platform/platform_gl_tests --gtest_filter='*TestFrameMatchesItsReference*'
VX_WRITE_REFERENCES="$data" build/release/platform/platform_tests --gtest_filter='*TestFrameLog*'
gfxlib_data="$(pwd)/gfxlib/device/tests/data"
VX_WRITE_REFERENCES="$gfxlib_data" build/release/gfxlib/device/gfxlib_device_gl_tests --gtest_filter='*GouraudFrame*'
render_data="$(pwd)/render/tests/data"
VX_WRITE_REFERENCES="$render_data" build/release/render/render_gl_tests --gtest_filter='*Reference*'
feng_data="$(pwd)/feng/tests/data"
VX_WRITE_REFERENCES="$feng_data" build/release/feng/feng_gl_tests --gtest_filter='*Reference*'
shell_data="$(pwd)/shell/tests/data"
VX_WRITE_REFERENCES="$shell_data" build/release/shell/shell_render_e2e_tests
git status --short "$data" "$gfxlib_data" "$render_data" "$feng_data" "$shell_data"
