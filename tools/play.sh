#!/usr/bin/env bash
# Installs what the build needs, builds the game and starts it.
#
#   tools/play.sh [GAME OPTIONS]   extra arguments go to the game (build/app/brickvolley --help
#                                  lists them once it is built)
#   tools/play.sh --help, -h       this text
set -euo pipefail
case "${1:-}" in
  -h | --help) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
esac
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target brickvolley
exec build/app/brickvolley "$@"
