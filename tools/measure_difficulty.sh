#!/usr/bin/env bash
# Measures the difficulty curve: the bot plays every level of every stage once per screen size
# and the results come out as the Markdown table of docs/difficulty.md.
#
#   tools/measure_difficulty.sh [--build DIR] [--content DIR] [--sizes "WxH ..."]
#                               [--stages "1 2 ..."] [--bound VOLLEYS] [--jobs N] [--raw DIR]
#
# The bot always starts at the first level of the catalogue, so each stage is played from a
# catalogue of its own: a copy of the stage, open, with the content's level images. The game
# and the bot are deterministic, so a rerun gives the same table; what varies between the runs
# of one level is the screen size, which moves the camera and with it every aim the bot takes.
#
# Exit status 1 when some level was lost or took more volleys than the bound in some run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
content=assets
sizes="720x1280 720x1440 1080x2340 750x1334 800x1280 1080x2400 720x1520 1200x1920"
stages=""
bound=25
jobs=$(nproc 2>/dev/null || echo 2)
raw=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --content) content=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --stages) stages=$2; shift 2 ;;
    --bound) bound=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --raw) raw=$2; shift 2 ;;
    -h|--help) sed -n 2,13p "$0"; exit 0 ;;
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
[ -n "$raw" ] && mkdir -p "$raw"

count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["stages"]))' "$content/stages.json")
[ -n "$stages" ] || stages=$(seq 1 "$count")

# One catalogue per stage: a warm-up stage of one single-brick level, then the stage itself,
# locked as a new player finds it, so clearing the warm-up opens it. The warm-up puts the end
# line where it stands after any first level of a session (the first build of a run aligns it
# from the scene's placement of the grid, a little lower than every later build does).
for s in $stages; do
  d=$work/stage$s
  mkdir -p "$d"
  for entry in "$content"/*; do
    [ "$(basename "$entry")" = stages.json ] || ln -s "$entry" "$d/"
  done
  python3 - "$content" "$s" "$d" <<'EOF'
import json, os, struct, sys
content, number, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
stage = json.load(open(os.path.join(content, "stages.json")))["stages"][number - 1]
first = stage["Levels"][0]
with open(os.path.join(content, first["LevelMap"]), "rb") as png:
    width = struct.unpack(">I", png.read(24)[16:20])[0]
brightness = stage["GenerateType"] == "DamageByBrightess"
row = " ".join(["w"] + ["."] * (width - 1))
src = ["name: warmup", f"padding: {first['AllSidePadding']}"]
src += ["mode: brightness", "palette:", "  w = #ffffff", "picture:"] if brightness else ["palette:", "  w = #ffffff 5", "grid:"]
open(os.path.join(out, "warmup.txt"), "w").write("\n".join(src + ["  " + row]) + "\n")
warmup = dict(stage, StageName="Warm-up", DamageMin=0, Locked=False, UnlockedLevels=1, AdsUnlockedLevels=[],
              Levels=[{"LevelMap": "warmup.png", "AllSidePadding": first["AllSidePadding"], "InverseDamage": False}])
stage.update(Locked=True, UnlockedLevels=0, AdsUnlockedLevels=[])
json.dump({"stages": [warmup, stage]}, open(os.path.join(out, "stages.json"), "w"), indent=1)
EOF
  "$tool" build "$d/warmup.txt" "$d" >/dev/null
done

# Every (stage, size) run is independent: run them side by side. No advert ever loads
# (--ads-fill 0): one shown over the field while the bot aims would change its shot.
for s in $stages; do
  levels=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["stages"][1]["Levels"]))' "$work/stage$s/stages.json")
  for size in $sizes; do
    echo "$s $size $((levels + 1))"
  done
done | xargs -P "$jobs" -L 1 sh -c '
  s=$1 size=$2 levels=$3
  mkdir -p "'"$work"'/data-$s-$size"
  "'"$game"'" --headless --bot --ads-fill 0 --levels "$levels" --size "$size" --content "'"$work"'/stage$s" \
    --data-dir "'"$work"'/data-$s-$size" > "'"$work"'/run-$s-$size.txt" 2>&1 || true
' sh

[ -n "$raw" ] && cp "$work"/run-*.txt "$raw"/

python3 - "$content" "$tool" "$bound" "$work" "$stages" "$sizes" <<'EOF'
import json, os, re, statistics, subprocess, sys

content, tool, bound, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
stage_numbers = [int(s) for s in sys.argv[5].split()]
sizes = sys.argv[6].split()
catalogue = json.load(open(os.path.join(content, "stages.json")))["stages"]
src_dir = os.path.join(content, "levels", "src")

# Stage 2 of each run is the measured stage; stage 1 is the warm-up.
line_re = re.compile(r'^bot: stage 2 "[^"]*" level (\d+): (clear|lose|stuck), (\d+) volleys')

def describe(level_map):
    """The level's one-line title: the first comment line of its source, after 'level N:'."""
    name = os.path.splitext(os.path.basename(level_map))[0]
    path = os.path.join(src_dir, name + ".txt")
    title = ""
    if os.path.exists(path):
        first = open(path).readline().lstrip("# ").strip()
        title = re.sub(r"^Stage \d+, level \d+:\s*", "", first)
        title = re.split(r"[.,;:]", title)[0]
    return name, title

def read_level(stage, level):
    """Bricks, counter range and moving bricks as the game reads the images."""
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
    if not m:
        return "?", "?", "?", "?"
    return int(m[1]), f"{m[2]}..{m[3]}", int(m[4]), int(m[5])

failures = []
print(f"Runs per level: {len(sizes)}, one per screen size ({', '.join(sizes)}). "
      f"Bound: cleared at the first attempt in at most {bound} volleys.\n")
print("| Stage | Level | Name | Bricks | Unbreakable | Moving | Counters | Volleys per run | Mean | Result |")
print("|---|---|---|---|---|---|---|---|---|---|")
summaries = []
for s in stage_numbers:
    stage = catalogue[s - 1]
    # attempts[level] = [(outcome, volleys) per attempt] for each size
    runs = []
    for size in sizes:
        attempts = {}
        path = os.path.join(work, f"run-{s}-{size}.txt")
        for line in open(path):
            m = line_re.match(line)
            if m:
                attempts.setdefault(int(m[1]), []).append((m[2], int(m[3])))
        runs.append(attempts)
    means = []
    for i, level in enumerate(stage["Levels"], start=1):
        name, title = describe(level["LevelMap"])
        bricks, counters, moving, unbreakable = read_level(stage, level)
        volleys, notes = [], []
        for size, attempts in zip(sizes, runs):
            a = attempts.get(i)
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
        label = f"{name} {title}".strip()
        shown = " / ".join("-" if v is None else str(v) for v in volleys)
        print(f"| {s} {stage['StageName']} | {i} | {label} | {bricks} | {unbreakable} | {moving} | {counters} "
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
