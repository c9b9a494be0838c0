#!/usr/bin/env bash
# Soak: the bot plays every shipped level three times in one run of the sanitizer build
# (address and undefined behaviour), with its bookkeeping checks after every volley (every
# ball home once, ArrivedBallCount within BallStartCount, each brick listed once, the
# stored "StageData" readable and matching the game). Fails on any sanitizer report,
# crash, broken check or level the bot cannot finish.
#
#   tools/soak.sh [BUILD_DIR]
#   tools/soak.sh --help, -h   this text
#
# BUILD_DIR defaults to build-asan beside the sources (the "asan" preset); it is configured
# and built when needed. SOAK_PASSES changes the number of rounds (default 3). Too slow for
# every CI run; the bot's own test plays two levels with the same checks there.
set -euo pipefail
usage() { sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "soak: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-asan}
passes=${SOAK_PASSES:-3}

if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$src" && cmake --preset asan -B "$build")
fi
cmake --build "$build" --target brickvolley -j"$(nproc)"

levels=$(grep -o '"LevelMap"' "$src/assets/stages.json" | wc -l)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "soak: $levels levels x $passes passes in $build"
start=$(date +%s)
status=0
"$build/app/brickvolley" --headless --bot --levels $((levels * passes)) --data-dir "$data" | tee "$data/soak.log" ||
  status=$?
echo "soak: $(($(date +%s) - start)) s wall; exit $status"
if grep -q "PROBLEM" "$data/soak.log"; then status=${status:-1}; [ "$status" = 0 ] && status=1; fi
exit "$status"
