#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test.
#
#   tools/test.sh              the normal build, in build/ (the CMake preset "default")
#   tools/test.sh --sanitize   the AddressSanitizer + UndefinedBehaviorSanitizer build, in
#                              build-asan/ (the preset "asan")
#   tools/test.sh --web        the web build, played in headless chromium (tools/web.sh --test)
#   tools/test.sh --ci [--web] as CI runs it: warnings are errors (the presets "ci", "web-ci")
#   tools/test.sh --help, -h   this text
#
# The build and ctest use every core (nproc). Every test has a timeout and runs off the
# screen and the speakers, both set when the build is configured (the cache entry
# BV_TEST_TIMEOUT: 120 s, 900 s in the sanitizer build), so a hung test fails instead of
# holding the run until CI gives up.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; }
preset=default
web=0
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    --sanitize) preset=asan ;;
    --ci) preset=ci ;;
    --web) web=1 ;;
    *) echo "test.sh: unknown option '$arg'" >&2; usage >&2; exit 2 ;;
  esac
done
if [ "$web" = 1 ]; then
  [ "$preset" = asan ] && { echo "test.sh: --web has no sanitizer build" >&2; exit 2; }
  [ "$preset" = ci ] && exec tools/web.sh --test --preset web-ci
  exec tools/web.sh --test
fi
tools/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs"
ctest --preset "$preset" -j"$jobs"
