#!/usr/bin/env bash
# Installs what the build needs, builds the game and starts it. Extra arguments go to the
# game (see build/app/brickvolley --help).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target brickvolley
exec build/app/brickvolley "$@"
