#!/usr/bin/env python3
"""Clear rates for people: the player model plays the catalogue at two skills, many seeds and a
few screen sizes, and the share of first attempts cleared comes out per level, as the tables
of docs/difficulty.md.

  tools/measure_clear_rates.py [--build DIR] [--content DIR] [--skills casual,good]
      [--seeds N] [--first-seed N] [--sizes "WxH ..."] [--jobs N] [--levels N | --sample K] [--raw DIR] [--json FILE]
      [--from-raw DIR] [--wall PCT] [--first-stage PCT] [--good-min PCT] [--trivial PCT]

A run is one sitting of a new player: one skill, one seed, one screen size, every level in
order (or the first --levels), each played once (--attempts 1: a loss moves on as a player
giving up would, so every line is a first attempt). Runs are independent and go side by side,
--jobs at a time. --sample K plays a cut-down catalogue of the first K levels of every stage
instead, a quick look across all of them; its sittings are shorter than a player's, so its
figures are not the table's. --raw DIR keeps every run's lines, and --from-raw DIR reads them
back in place of playing, so that one measurement can be held to other bounds.

Exit status 1 when a level breaks a bound:
  --wall PCT         every level's casual clear rate is at least this (default 25)
  --first-stage PCT  every level of the first stage, casual, at least this (default 70)
  --good-min PCT     every level's good clear rate is at least this (default 75)
  --trivial PCT      in stages after the first, a level of the last third whose casual rate
                     reaches this is too easy (default 100; above 100 turns it off)
"""
import argparse
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r'^bot: stage (\d+) "[^"]*" level (\d+): (clear|lose|stuck), (\d+) volleys(?: \(\d+ recalled\))?, (\d+) ticks')
# A player's time on a level: the game's own time at normal speed (60 ticks a second), from the
# level's preparation to its end panel, plus this long to aim each volley, which the bot does not
# spend.
TICK_SECONDS = 1 / 60
AIM_SECONDS = 3


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                epilog="A run, the sample and the bounds are told at the top of this file.")
    p.add_argument("--build", default="build", help="the build folder whose app/brickvolley plays (default: %(default)s)")
    p.add_argument("--content", default="assets", help="the catalogue and level images to play (default: %(default)s)")
    p.add_argument("--skills", default="casual,good", help="the player model's skills, comma-separated (default: %(default)s)")
    p.add_argument("--seeds", type=int, default=8, help="seeds per skill and screen size (default: %(default)s)")
    p.add_argument("--first-seed", type=int, default=1,
                   help="seeds --first-seed and on: another set checks figures that levels were tuned on"
                        " (default: %(default)s)")
    p.add_argument("--sizes", default="720x1280 1080x2340 720x1600",
                   help="screen sizes, space-separated (default: %(default)s)")
    p.add_argument("--jobs", type=int, default=6, help="runs played side by side (default: %(default)s)")
    p.add_argument("--levels", type=int, default=0, help="only the first N levels of the catalogue (default: all)")
    p.add_argument("--sample", type=int, default=0, help="only the first K levels of every stage (default: all)")
    p.add_argument("--raw", default="", help="keep each run's lines in this folder, a file a run (default: none)")
    p.add_argument("--from-raw", default="",
                   help="play nothing: read the runs' lines from this folder, as an earlier --raw with the same"
                        " --content, --skills, --seeds, --first-seed, --sizes, --levels and --sample kept them")
    p.add_argument("--json", default="", help="write the per-level figures here (default: none)")
    p.add_argument("--wall", type=float, default=25, help="bound: every level's casual rate, %% (default: %(default)s)")
    p.add_argument("--first-stage", type=float, default=70,
                   help="bound: every first-stage level's casual rate, %% (default: %(default)s)")
    p.add_argument("--good-min", type=float, default=75, help="bound: every level's good rate, %% (default: %(default)s)")
    p.add_argument("--trivial", type=float, default=100,
                   help="bound: a late level's casual rate below this, %%; above 100 turns it off (default: %(default)s)")
    return p.parse_args()


def run_file(folder, skill, seed, size):
    return os.path.join(folder, f"{skill}-{seed}-{size}.txt")


def first_attempts(out):
    """Each level's first attempt in one run's lines: (stage, level) -> (outcome, volleys, minutes)."""
    results = {}
    for line in out.splitlines():
        if m := LINE.match(line):
            # A player's minutes: the volleys' game time plus some seconds of aiming each.
            minutes = (int(m[5]) * TICK_SECONDS + AIM_SECONDS * int(m[4])) / 60
            results.setdefault((int(m[1]), int(m[2])), (m[3], int(m[4]), minutes))
    return results


def run_one(game, content, levels, skill, seed, size, work, raw):
    data = tempfile.mkdtemp(dir=work)
    cmd = [game, "--headless", "--bot", "--player", skill, "--seed", str(seed), "--attempts", "1",
           "--ads-fill", "0", "--levels", str(levels), "--size", size, "--content", content, "--data-dir", data]
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    if raw:
        with open(run_file(raw, skill, seed, size), "w") as f:
            f.write(out)
    return skill, first_attempts(out)


def main():
    a = parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.chdir(root)
    game = os.path.join(a.build, "app", "brickvolley")
    if not a.from_raw and not os.access(game, os.X_OK):
        print(f"measure_clear_rates: {game} is not built (cmake --build {a.build} --target brickvolley)", file=sys.stderr)
        return 2
    content = os.path.abspath(a.content)
    catalogue = json.load(open(os.path.join(content, "stages.json")))["stages"]
    sample_dir = None
    if a.sample:
        # The same images under a catalogue of the first levels of each stage.
        sample_dir = tempfile.TemporaryDirectory()
        for st in catalogue:
            st["Levels"] = st["Levels"][: a.sample]
        with open(os.path.join(sample_dir.name, "stages.json"), "w") as f:
            json.dump({"stages": catalogue}, f)
        for entry in os.listdir(content):
            if entry != "stages.json":
                os.symlink(os.path.join(content, entry), os.path.join(sample_dir.name, entry))
        content = sample_dir.name
    order = [(s, l) for s, st in enumerate(catalogue, 1) for l in range(1, len(st["Levels"]) + 1)]
    if a.levels:
        order = order[: a.levels]
    skills = a.skills.split(",")
    sizes = a.sizes.split()
    if a.raw:
        os.makedirs(a.raw, exist_ok=True)

    start = time.monotonic()
    runs = {k: [] for k in skills}
    sittings = [(k, seed, size) for k in skills for seed in range(a.first_seed, a.first_seed + a.seeds) for size in sizes]
    if a.from_raw:
        for k, seed, size in sittings:
            try:
                with open(run_file(a.from_raw, k, seed, size)) as f:
                    runs[k].append(first_attempts(f.read()))
            except OSError as e:
                print(f"measure_clear_rates: {e.filename}: {e.strerror} (keep the runs first with --raw)", file=sys.stderr)
                return 2
    else:
        with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            jobs = [pool.submit(run_one, game, content, len(order), k, seed, size, work, a.raw)
                    for k, seed, size in sittings]
            for j in jobs:
                skill, results = j.result()
                runs[skill].append(results)
    wall = time.monotonic() - start

    per_level, failures = [], []
    for s, l in order:
        stage = catalogue[s - 1]
        name = os.path.splitext(os.path.basename(stage["Levels"][l - 1]["LevelMap"]))[0]
        row = {"stage": s, "level": l, "name": name, "stageName": stage["StageName"],
               "firstSeed": a.first_seed, "seeds": a.seeds, "sizes": sizes}
        for k in skills:
            firsts = [r.get((s, l)) for r in runs[k]]
            played = [f for f in firsts if f]
            cleared = [v for o, v, _ in played if o == "clear"]
            row[k] = {
                "runs": len(played),
                "cleared": len(cleared),
                "missing": len(firsts) - len(played),
                "rate": 100.0 * len(cleared) / len(played) if played else float("nan"),
                "volleys": statistics.mean(cleared) if cleared else float("nan"),
                # Every first attempt's time, won or not; "stuck" is the bot's volley cap.
                "minutes": statistics.mean(t for _, _, t in played) if played else float("nan"),
                "capped": sum(1 for o, _, _ in played if o == "stuck"),
            }
        per_level.append(row)

        where = f"stage {s} level {l} ({name})"
        n = len(stage["Levels"])
        casual, good = row.get("casual"), row.get("good")
        for k in skills:
            if row[k]["missing"]:
                failures.append(f"{where}: not played in {row[k]['missing']} {k} run(s)")
        if casual and casual["rate"] < a.wall:
            failures.append(f"{where}: a wall, casual clears {casual['rate']:.0f}% (at least {a.wall:.0f}%)")
        if casual and s == 1 and casual["rate"] < a.first_stage:
            failures.append(f"{where}: casual clears {casual['rate']:.0f}% in the first stage (at least {a.first_stage:.0f}%)")
        if good and good["rate"] < a.good_min:
            failures.append(f"{where}: good clears {good['rate']:.0f}% (at least {a.good_min:.0f}%)")
        if casual and s > 1 and l > n - n // 3 and casual["rate"] >= a.trivial:
            failures.append(f"{where}: trivial late level, casual clears {casual['rate']:.0f}%")

    runs_each = len(sizes) * a.seeds
    played = f"read from {a.from_raw}" if a.from_raw else f"in {wall:.0f} s with {a.jobs} at a time"
    print(f"Runs per level and skill: {runs_each} ({a.seeds} seeds from {a.first_seed} at each of {', '.join(sizes)}), "
          f"first attempts only; {len(skills) * runs_each} sittings {played}.\n")
    head = " | ".join(f"{k.capitalize()} clear | {k.capitalize()} volleys | {k.capitalize()} minutes" for k in skills)
    print(f"| Stage | Level | Name | {head} |")
    print("|---|---|---|" + "---|---|---|" * len(skills))
    for r in per_level:
        cells = " | ".join(f"{r[k]['rate']:.0f}% | {r[k]['volleys']:.1f} | {r[k]['minutes']:.1f}" for k in skills)
        print(f"| {r['stage']} {r['stageName']} | {r['level']} | {r['name']} | {cells} |")

    # Per stage, the mean rate of each third (first four levels of twelve, middle four, last
    # four) and the lowest: the curve to read, as single levels are noisy.
    def thirds(rows, k):
        n = len(rows)
        parts = [rows[: n // 3], rows[n // 3 : n - n // 3], rows[n - n // 3 :]]
        return " / ".join(f"{statistics.mean(r[k]['rate'] for r in p):.0f}%" if p else "-" for p in parts)
    print("\n| Stage | " + " | ".join(f"{k.capitalize()}, by thirds | lowest" for k in skills) + " |")
    print("|---|" + "---|---|" * len(skills))
    for s in sorted({r["stage"] for r in per_level}):
        rows = [r for r in per_level if r["stage"] == s]
        cells = " | ".join(f"{thirds(rows, k)} | {min(r[k]['rate'] for r in rows):.0f}%" for k in skills)
        print(f"| {s} {rows[0]['stageName']} | {cells} |")

    # How long levels take: minutes of a first attempt (the mean over its runs), per skill.
    print("\n| Skill | Median level | Longest level | Levels of 1 to 4 minutes | Levels over 6 | Runs at the volley cap |")
    print("|---|---|---|---|---|---|")
    for k in skills:
        mins = [r[k]["minutes"] for r in per_level if r[k]["runs"]]
        longest = max(per_level, key=lambda r: r[k]["minutes"] if r[k]["runs"] else -1)
        within = sum(1 for m in mins if 1 <= m <= 4)
        print(f"| {k} | {statistics.median(mins):.1f} min | {longest[k]['minutes']:.1f} min ({longest['name']}) | "
              f"{within} of {len(mins)} ({100 * within / len(mins):.0f}%) | {sum(1 for m in mins if m > 6)} | "
              f"{sum(r[k]['capped'] for r in per_level)} |")

    if a.json:
        with open(a.json, "w") as f:
            json.dump(per_level, f, indent=1)
    if failures:
        print("\nOutside the bounds:\n" + "\n".join("- " + f for f in failures))
        return 1
    print(f"\nEvery level is within the bounds (casual at least {a.wall:.0f}%, {a.first_stage:.0f}% in the first "
          f"stage; good at least {a.good_min:.0f}%).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
