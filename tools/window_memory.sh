#!/usr/bin/env bash
# Peak resident memory of the windowed game over a long run, in both ways the game draws
# without a screen: SDL's offscreen driver (EGL on llvmpipe) and an X server (Xvfb). The
# bot plays the shipped levels for FRAMES drawn frames (default 10000) at 720x1280, and the
# run fails when either peak passes LIMIT_MIB (default 200): a swap that let frames pile up
# in the driver once grew the offscreen run by about 250 KiB a frame without bound.
#
#   tools/window_memory.sh [BUILD_DIR]   BUILD_DIR defaults to build beside the sources
#   tools/window_memory.sh --help, -h    this text
#
# About two minutes on this machine. CI runs the short form, tests/game/window_memory_test.cpp.
set -euo pipefail
case "${1:-}" in
  -h | --help) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
esac

src=$(cd "$(dirname "$0")/.." && pwd)
frames=${FRAMES:-10000}
limit=${LIMIT_MIB:-200}

# The game in the background; prints its peak resident memory in KiB once it has ended.
peak_of_run() {
  local data
  data=$(mktemp -d)
  "$bin" --bot --frames "$frames" --size 720x1280 --data-dir "$data" >/dev/null 2>&1 &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.2
  done
  wait "$pid" || { echo "window_memory: the game failed (exit $?)" >&2; rm -rf "$data"; return 1; }
  rm -rf "$data"
  echo "$peak"
}

if [ "${1:-}" = "--inner" ]; then  # inside xvfb-run
  bin=$2
  peak_of_run
  exit
fi

build=${1:-$src/build}
bin=$build/app/brickvolley
[ -x "$bin" ] || { echo "window_memory: no $bin; build first" >&2; exit 1; }
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

status=0
report() {  # mode, KiB
  local mib=$(($2 / 1024))
  echo "window_memory: $1: peak resident $mib MiB over $frames frames (limit $limit MiB)"
  [ "$mib" -le "$limit" ] || status=1
}
report offscreen "$(SDL_VIDEODRIVER=offscreen peak_of_run)"
if command -v xvfb-run >/dev/null; then
  report xvfb "$(SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 800x1400x24" "$0" --inner "$bin")"
else
  echo "window_memory: no xvfb-run; the X server run is skipped" >&2
  status=1
fi
exit "$status"
