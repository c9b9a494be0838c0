#!/usr/bin/env bash
# Where the desktop window opens, on a real X server: under Xvfb (1920x1080) with no window
# manager and under openbox. For each, three starts in a row on one data folder: every start
# opens at the same place as the last, with the whole window, frame included, on the
# screen. Then F11: the game fills the screen (its pixels drawn, not an empty window) and a
# second F11 gives the window back where it was. About 15 s.
#
#   tools/window_check.sh [GAME]      GAME: the game to check (default build/app/brickvolley)
#   tools/window_check.sh --help, -h  this text
#
# Exits 0 when every check holds, 1 when one fails, 77 when a tool it needs is missing
# (Xvfb, openbox, xdotool, xwininfo and xprop from x11-utils, xwd from x11-apps, python3;
# tools/install-deps.sh installs them).
set -uo pipefail
case "${1:-}" in
  -h | --help) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
esac
cd "$(dirname "$0")/.."
game=${1:-build/app/brickvolley}
for tool in Xvfb openbox xdotool xwininfo xprop xwd python3; do
  command -v "$tool" >/dev/null || { echo "window check: skipped, $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "window check: FAILED: $*"; failed=1; }

# Share of the screen's pixels that are not black, from an xwd dump of the root window.
lit_share() {
  python3 - "$1" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', d[:100])
size, w, ht, bpl, ncolors = h[0], h[4], h[5], h[12], h[19]
off = size + ncolors * 12
lit = total = 0
for y in range(0, ht, 8):
    row = off + y * bpl
    for x in range(0, w, 8):
        p = d[row + x * 4:row + x * 4 + 3]
        total += 1
        lit += sum(p) > 30
print(f"{lit / total:.2f}")
EOF
}

# The game's window: "x y width height" of its inside, and its frame "left right top bottom".
inside() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'; }
frame() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',' ; }
find_window() {  # up to 20 s: a loaded machine starts the game slowly
  for _ in $(seq 200); do
    local id
    id=$(xdotool search --onlyvisible --name "Brick Volley" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
start_game() {  # data folder; the game runs until stop_game (or a minute, at the most)
  # On a heavily loaded machine the game's connection to the server now and then fails at
  # once ("x11 not available"): that start is made again, a second later, up to nine times.
  for try in $(seq 10); do
    [ "$try" -gt 1 ] && sleep 1
    SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout -s TERM 60 "$game" --data-dir "$1" >"$work/game.log" 2>&1 &
    game_pid=$!
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || ! grep -q "no display" "$work/game.log" && return
    wait "$game_pid"
    echo "window check: the game found no display ($(tail -n 2 "$work/game.log" | tr "\n" " ")); starting it again"
  done
}
no_window_why() {
  if kill -0 "$game_pid" 2>/dev/null; then echo "the game runs"; else echo "the game ended"; fi
  tail -n 3 "$work/game.log" | tr '\n' ' '
  xprop -root >/dev/null 2>&1 && echo "; the server answers" || echo "; the server does not answer"
  tail -n 3 "$work"/xvfb-*.log | tr '\n' ' '
}
stop_game() {  # as closing the window does: the game keeps its place on the way out
  kill -TERM "$game_pid" 2>/dev/null
  wait "$game_pid"
}
# Waits until the window's inside has not moved for half a second (the manager has framed
# it and the game has settled its place), or 8 s pass; $2: the place to wait for instead.
settle() {
  local last="" same=0 now
  for _ in $(seq 80); do
    sleep 0.1
    now=$(inside "$1")
    if [ -n "${2:-}" ]; then [ "$now" = "$2" ] && break; continue; fi
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
    [ $same -ge 5 ] && break
  done
}

display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display
unset SDL_VIDEODRIVER

for wm in none openbox; do
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb-$wm.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  # A loaded machine may take a while to start the server and the manager: up to 30 s each.
  for _ in $(seq 300); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
  xprop -root >/dev/null 2>&1 || { fail "$wm: Xvfb did not start"; continue; }
  if [ "$wm" = openbox ]; then
    openbox >/dev/null 2>&1 &
    pids+=("$!")
    for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  fi
  data="$work/$wm"
  first=""
  for start in 1 2 3; do
    start_game "$data"
    id=$(find_window)
    [ -z "$id" ] && { fail "$wm start $start: no window ($(no_window_why))"; stop_game; continue; }
    settle "$id"
    read -r x y w h <<<"$(inside "$id")"
    read -r fl fr ft fb <<<"$(frame "$id")"
    fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
    echo "window check: $wm start $start: inside $x,$y ${w}x$h, frame left $fl right $fr top $ft bottom $fb"
    if [ $((x - fl)) -lt 0 ] || [ $((y - ft)) -lt 0 ] || [ $((x + w + fr)) -gt 1920 ] || [ $((y + h + fb)) -gt 1080 ]; then
      fail "$wm start $start: the window reaches past the screen"
    fi
    [ -z "$first" ] && first="$x $y $w $h"
    [ "$first" != "$x $y $w $h" ] && fail "$wm start $start: opened at $x $y $w $h, the first start at $first"
    stop_game
  done

  start_game "$data"
  id=$(find_window)
  if [ -z "$id" ]; then
    fail "$wm fullscreen: no window ($(no_window_why))"
  else
    settle "$id"
    before=$(inside "$id")
    xdotool key --window "$id" F11
    settle "$id" "0 0 1920 1080"
    sleep 0.5  # a few frames drawn at the new size
    full=$(inside "$id")
    xwd -root -silent >"$work/shot.xwd"
    lit=$(lit_share "$work/shot.xwd")
    echo "window check: $wm fullscreen: inside $full, lit $lit of the screen"
    [ "$full" = "0 0 1920 1080" ] || fail "$wm fullscreen: the window is $full, not the screen"
    python3 -c "import sys; sys.exit(0 if float('$lit') > 0.5 else 1)" || fail "$wm fullscreen: the screen is not drawn"
    xdotool key --window "$id" F11
    settle "$id" "$before"
    back=$(inside "$id")
    [ "$back" = "$before" ] || fail "$wm fullscreen: back at $back, was $before"
  fi
  stop_game
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  pids=()
done

[ "$failed" = 0 ] && echo "window check: ok"
exit "$failed"
