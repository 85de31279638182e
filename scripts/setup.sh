#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (as root) when it is missing.
set -euo pipefail
need=()
# The render device draws with OpenGL 3.3 through SDL2 (libepoxy loads the GL
# functions); without a display SDL's offscreen driver reaches Mesa's
# software rasteriser through EGL. libpng reads and writes reference images.
# python3 runs the layer check (cmake/check_layers.py). lame, mpg123 and
# ffmpeg are the independent decoders the sound codecs' reference tests
# compare with (label "reference"); the game never runs them, and libmpg123's
# headers let the Layer III benchmark decode beside mpg123 in one process.
# xvfb and xdotool give the tests of a person playing in the window a virtual
# display and a client that presses keys in it. The data tools rasterise the
# demo fonts from the DejaVu fonts with FreeType (the game does not link it).
# OpenSSL 3 gives the lobby link its TLS; the lobby server keeps its accounts
# in SQLite.
for pkg in g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev ccache clang libclang-rt-dev \
    libsdl2-dev libepoxy-dev libssl-dev libsqlite3-dev libegl1 libegl-mesa0 libgl1-mesa-dri libglx-mesa0 libpng-dev python3 \
    lame mpg123 libmpg123-dev ffmpeg xvfb xdotool fonts-dejavu-core libfreetype-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
