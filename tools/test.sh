#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test.
#
#   tools/test.sh              the normal build, in build/
#   tools/test.sh --sanitize   the AddressSanitizer + UndefinedBehaviorSanitizer build, in build-asan/
#   tools/test.sh --web        the web build, played in headless chromium (tools/web.sh --test)
#   tools/test.sh --help, -h   this text
#
# The build and ctest use every core (nproc). Every test has a timeout, set when the build
# is configured (the cache entry BV_TEST_TIMEOUT: 120 s, 900 s in the sanitizer build); ctest
# also gets it as --timeout for any test added without one, so a hung test fails instead of
# holding the run until CI gives up.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  "" | --sanitize | --web) ;;
  *) echo "test.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ "${1:-}" = "--web" ] && exec tools/web.sh --test
tools/install-deps.sh

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DBV_SANITIZE=ON)
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
timeout=$(sed -n 's/^BV_TEST_TIMEOUT:STRING=//p' "$dir/CMakeCache.txt")
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout "${timeout:-120}"
