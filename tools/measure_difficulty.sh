#!/usr/bin/env bash
# Measures the difficulty curve: the bot plays the whole catalogue once per screen size, as a new
# player would in one sitting (stage 1 open, each later stage opened by clearing the one before),
# and the results come out as the Markdown table of docs/difficulty.md.
#
#   tools/measure_difficulty.sh [--build DIR] [--content DIR] [--sizes "WxH ..."]
#                               [--bound VOLLEYS] [--jobs N] [--raw DIR]
#
#   --build DIR        the build folder with brickvolley and level_tool (default: build)
#   --content DIR      the catalogue and its images (default: assets)
#   --sizes "WxH ..."  the screen sizes, one sitting each (default: fourteen phone sizes from
#                      720x1280 to 1440x3200)
#   --bound VOLLEYS    a level cleared in more volleys than this counts as missed (default: 25)
#   --jobs N           sittings at a time (default: every core)
#   --raw DIR          keep each sitting's bot lines in DIR (default: none kept)
#   -h, --help         this text
#
# The game and the bot are deterministic, so a rerun gives the same table. What varies between
# the runs of one level is the screen size, which moves the camera and with it every aim the bot
# takes. A run is one sitting, as a new player's; a level plays the same whichever levels came
# before it (each build places the end line from where the scene put it, and each attempt gets
# a new physics world). No advert ever loads (--ads-fill 0): one shown over the field while the
# bot aims would change its shot.
#
# Exit status 1 when some level was lost or took more volleys than the bound in some run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
content=assets
sizes="720x1280 720x1440 1080x2340 750x1334 800x1280 1080x2400 720x1520 1200x1920 1080x1920 640x1136 1440x3200 900x1600 600x1280 1000x2000"
bound=25
jobs=$(nproc 2>/dev/null || echo 2)
raw=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --content) content=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --bound) bound=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --raw) raw=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "measure_difficulty: unknown argument $1" >&2; exit 2 ;;
  esac
done

game=$build/app/brickvolley
tool=$build/tools/level_tool
for exe in "$game" "$tool"; do
  [ -x "$exe" ] || { echo "measure_difficulty: $exe is not built (cmake --build $build --target brickvolley level_tool)" >&2; exit 2; }
done
content=$(cd "$content" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

levels=$(python3 -c 'import json,sys; print(sum(len(s["Levels"]) for s in json.load(open(sys.argv[1]))["stages"]))' \
  "$content/stages.json")

# The runs are independent: run them side by side, each with a fresh data folder.
for size in $sizes; do echo "$size"; done | xargs -P "$jobs" -I{} sh -c '
  mkdir -p "$0/data-{}"
  "$1" --headless --bot --ads-fill 0 --levels "$2" --size {} --content "$3" --data-dir "$0/data-{}" \
    > "$0/run-{}.txt" 2>&1 || true
' "$work" "$game" "$levels" "$content"
if [ -n "$raw" ]; then
  mkdir -p "$raw"
  cp "$work"/run-*.txt "$raw"/
fi

python3 - "$content" "$tool" "$bound" "$work" "$sizes" <<'EOF'
import json, os, re, statistics, subprocess, sys

content, tool, bound, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
sizes = sys.argv[5].split()
catalogue = json.load(open(os.path.join(content, "stages.json")))["stages"]
src_dir = os.path.join(content, "levels", "src")
line_re = re.compile(r'^bot: stage (\d+) "[^"]*" level (\d+): (clear|lose|stuck), (\d+) volleys')

def describe(level_map):
    """The level's file name and a short title: its source's first sentence, to the first comma."""
    name = os.path.splitext(os.path.basename(level_map))[0]
    path = os.path.join(src_dir, name + ".txt")
    if not os.path.exists(path):
        return name, ""
    comment = []
    for line in open(path):
        if not line.startswith("#"):
            break
        comment.append(line.lstrip("# ").strip())
    text = re.sub(r"^Stage \d+, level \d+:\s*", "", " ".join(comment))
    return name, re.split(r"[.,;:]", text)[0]

def read_level(stage, level):
    """Bricks, counter range, moving and unbreakable bricks, as the game reads the images."""
    args = [tool, "preview", os.path.join(content, level["LevelMap"])]
    if level.get("MovementMap"):
        args.append(os.path.join(content, level["MovementMap"]))
    args.append(os.path.join(work, "preview.png"))
    if stage["GenerateType"] == "DamageByBrightess":
        lo, hi = stage["MinMaxDamage"]
        args += ["--brightness", str(lo), str(hi)] + (["--inverse"] if level.get("InverseDamage") else [])
    else:
        args += ["--damage-min", str(stage["DamageMin"])]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    m = re.search(r"(\d+) breakable bricks \(counters (-?\d+)\.\.(-?\d+), (\d+) moving\), (\d+) unbreakable", out)
    return (int(m[1]), f"{m[2]}..{m[3]}", int(m[4]), int(m[5])) if m else ("?", "?", "?", "?")

# attempts[size][(stage, level)] = [(outcome, volleys), ...] in the order played
attempts = {}
for size in sizes:
    runs = attempts[size] = {}
    for line in open(os.path.join(work, f"run-{size}.txt")):
        if m := line_re.match(line):
            runs.setdefault((int(m[1]), int(m[2])), []).append((m[3], int(m[4])))

failures, summaries = [], []
print(f"Runs per level: {len(sizes)}, one per screen size ({', '.join(sizes)}). "
      f"Bound: cleared at the first attempt in at most {bound} volleys.\n")
print("| Stage | Level | Name | Bricks | Unbreakable | Moving | Counters | Volleys per run | Mean | Result |")
print("|---|---|---|---|---|---|---|---|---|---|")
for s, stage in enumerate(catalogue, start=1):
    means = []
    for i, level in enumerate(stage["Levels"], start=1):
        name, title = describe(level["LevelMap"])
        bricks, counters, moving, unbreakable = read_level(stage, level)
        volleys, notes = [], []
        for size in sizes:
            a = attempts[size].get((s, i))
            if not a:
                volleys.append(None)
                notes.append(f"not played at {size}")
                continue
            outcome, v = a[0]
            volleys.append(v)
            if outcome != "clear":
                later = ", ".join(f"{o} {n}" for o, n in a[1:]) or "nothing"
                notes.append(f"{outcome} at {size} (then {later})")
            elif v > bound:
                notes.append(f"{v} volleys at {size}")
        played = [v for v in volleys if v is not None]
        mean = statistics.mean(played) if played else float("nan")
        means.append(mean)
        result = "clear" if not notes else "; ".join(notes)
        if notes:
            failures.append(f"stage {s} level {i}: {result}")
        shown = " / ".join("-" if v is None else str(v) for v in volleys)
        print(f"| {s} {stage['StageName']} | {i} | {name} {title} | {bricks} | {unbreakable} | {moving} | {counters} "
              f"| {shown} | {mean:.1f} | {result} |")
    summaries.append((s, stage, means))

print("\n| Stage | Balls per volley | Mean volleys, first third | middle third | last third | Largest dip |")
print("|---|---|---|---|---|---|")
for s, stage, means in summaries:
    n = len(means)
    thirds = [means[: n // 3], means[n // 3 : n - n // 3], means[n - n // 3 :]]
    dip = max([0.0] + [means[k - 1] - means[k] for k in range(1, n)])
    cells = " | ".join(f"{statistics.mean(t):.1f}" if t else "-" for t in thirds)
    print(f"| {s} {stage['StageName']} | {50 + stage['BallCountAdd']} | {cells} | {dip:.1f} |")

if failures:
    print("\nOutside the bound:\n" + "\n".join("- " + f for f in failures))
    sys.exit(1)
print(f"\nEvery level was cleared at the first attempt in every run, within {bound} volleys.")
EOF
