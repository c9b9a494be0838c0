#!/usr/bin/env python3
"""One tuning round: levels whose measured casual clear rate is off the curve get their
counters raised or lowered in their text source, and their images are built again.

  tools/tune_levels.py RATES.json --base DIR --history FILE [--sources DIR] [--images DIR]
      [--level-tool PATH] [--last PCT] [--first-stage-last PCT] [--tolerance PCT] [--gain G]
      [--max-step F] [--good-floor PCT] [--only NAME,...] [--dry-run] [--best]

RATES.json is what `tools/measure_clear_rates.py --json` writes. The curve: within a stage
the casual rate falls in a straight line from 100% at the first level to --last at the
twelfth (--first-stage-last in the first stage, which stays easy). A level more than
--tolerance off its point (or whose good rate is under --good-floor) gets a new scale,
always applied to its source as it stands in --base (a copy taken before the first round),
so that rounds do not pile up rounding. --history keeps every scale tried and what it
measured: once one scale was too easy and another too hard, the next lies between them
(their geometric mean); until then it moves by 1 + gain * (measured - target) / 100, at
most --max-step either way.

Colour levels scale their palette counters (multiples of 5 from 5 to 100, what a map stores; a level at 100 cannot be raised
further this way and is named). Brightness levels cannot: their counters come from where
each colour's brightness stands in the stage's range, so the picture is darkened or
lightened as a whole instead (an upright picture gives dark bricks the high counters, an
inverted one bright bricks), by the square root of the factor.

Measure again after every round: outcomes are chaotic, and a level raised a step may turn
into a wall. A level plays the same whatever the other levels are, so after some rounds
--best builds every level from the scale that came nearest its point among all those
measured (RATES.json then only names the levels); the next measurement should repeat
those figures exactly.
"""
import argparse
import json
import os
import re
import subprocess
import sys

PALETTE = re.compile(r'^(\s+)(\S)(\s*=\s*)#([0-9a-fA-F]{6})(?:(\s+)(\d+))?(.*)$')


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("rates")
    p.add_argument("--base", required=True, help="the level sources before the first round")
    p.add_argument("--history", required=True, help="JSON file of the scales tried per level")
    p.add_argument("--sources", default="assets/levels/src")
    p.add_argument("--images", default="assets/levels")
    p.add_argument("--level-tool", default="build/tools/level_tool")
    p.add_argument("--last", type=float, default=60)
    p.add_argument("--first-stage-last", type=float, default=85)
    p.add_argument("--levels-per-stage", type=int, default=12)
    p.add_argument("--tolerance", type=float, default=8)
    p.add_argument("--gain", type=float, default=0.8)
    p.add_argument("--max-step", type=float, default=1.15)
    p.add_argument("--good-floor", type=float, default=80)
    p.add_argument("--only", default="", help="tune only these levels (comma-separated names)")
    p.add_argument("--dry-run", action="store_true")
    p.add_argument("--best", action="store_true", help="build each level from its best measured scale")
    return p.parse_args()


def target(args, stage, level):
    last = args.first_stage_last if stage == 1 else args.last
    span = max(1, args.levels_per_stage - 1)
    return 100 - (100 - last) * (min(level, args.levels_per_stage) - 1) / span


def verdict(args, t, casual, good):
    """-1: too hard, +1: too easy, 0: on the curve."""
    if good < args.good_floor or casual < t - args.tolerance:
        return -1
    return 1 if casual > t + args.tolerance else 0


def next_scale(args, row, tried):
    """The scale to try next, from every scale tried so far: [scale, casual, good] each."""
    t = target(args, row["stage"], row["level"])
    scale, casual, good = tried[-1]
    v = verdict(args, t, casual, good)
    if v == 0:
        return scale, t
    easy = [s for s, c, g in tried if verdict(args, t, c, g) > 0]
    hard = [s for s, c, g in tried if verdict(args, t, c, g) < 0]
    lo, hi = (max(easy) if easy else None), (min(hard) if hard else None)
    if lo is not None and hi is not None and lo < hi:
        return (lo * hi) ** 0.5, t
    f = 1 + args.gain * (casual - t) / 100
    f = min(max(f, 1 / args.max_step), args.max_step)
    if v < 0:
        f = min(f, 1 / 1.05)
    return scale * f, t


def miss(args, row, casual, good):
    """How far a measured (casual, good) pair lies from a level's point on the curve."""
    t = target(args, row["stage"], row["level"])
    late = row["stage"] > 1 and row["level"] > args.levels_per_stage * 2 / 3
    return (abs(casual - t) + 3 * max(0, args.good_floor - good) + (100 if casual < 25 else 0)
            + (50 if late and casual >= 100 else 0))


def best_scale(args, row, tried):
    measured = [(miss(args, row, c, g), abs(s - 1), s) for s, c, g in tried if c is not None]
    return min(measured)[2] if measured else 1.0


def scale_colour(hexrgb, f, inverse):
    """Brightness levels: a harder level (f > 1) moves every colour towards the end of the
    scale that carries the high counters."""
    k = f ** -0.5
    rgb = [int(hexrgb[i:i + 2], 16) for i in (0, 2, 4)]
    if inverse:  # bright bricks are strong: lighten to raise
        rgb = [255 - (255 - c) * k for c in rgb]
    else:  # dark bricks are strong: darken to raise
        rgb = [c * k for c in rgb]
    return "".join(f"{min(255, max(0, round(c))):02x}" for c in rgb)


def tune_source(path, f):
    lines = open(path).read().split("\n")
    brightness = any(l.strip() == "mode: brightness" for l in lines)
    inverse = any(l.strip() == "inverse: yes" for l in lines)
    out, in_palette, capped = [], False, False
    for line in lines:
        if re.match(r"^[a-z]+:", line):
            in_palette = line.startswith("palette:")
            out.append(line)
            continue
        m = PALETTE.match(line) if in_palette else None
        if not m:
            out.append(line)
            continue
        indent, key, eq, rgb, gap, counter, rest = m.groups()
        if brightness:
            out.append(f"{indent}{key}{eq}#{scale_colour(rgb, f, inverse)}{gap or ''}{counter or ''}{rest}")
        elif counter is not None:
            n = int(counter)
            m2 = min(100, max(5, 5 * round(n * f / 5)))  # what a map can store
            capped |= f > 1 and n == 100
            out.append(f"{indent}{key}{eq}#{rgb}{gap}{m2}{rest}")
        else:
            out.append(line)
    return "\n".join(out), capped


def main():
    args = parse_args()
    rows = json.load(open(args.rates))
    only = set(filter(None, args.only.split(",")))
    history = json.load(open(args.history)) if os.path.exists(args.history) else {}
    changed = []
    for row in rows:
        name = row["name"]
        if only and name not in only:
            continue
        if row["casual"]["runs"] == 0 or row["good"]["runs"] == 0:
            continue
        tried = history.setdefault(name, [])
        if args.best:
            scale = best_scale(args, row, tried)
            text, _ = tune_source(os.path.join(args.base, name + ".txt"), scale)
            src = os.path.join(args.sources, name + ".txt")
            if text != open(src).read():
                print(f"{name}: scale {scale:.3f}")
                if not args.dry_run:
                    open(src, "w").write(text)
                    changed.append(src)
            continue
        current = tried[-1][0] if tried else 1.0
        if tried and tried[-1][1] is None:
            tried[-1] = [current, row["casual"]["rate"], row["good"]["rate"]]
        else:
            tried.append([current, row["casual"]["rate"], row["good"]["rate"]])
        scale, t = next_scale(args, row, tried)
        if abs(scale - current) < 1e-6:
            continue
        base = os.path.join(args.base, name + ".txt")
        text, capped = tune_source(base, scale)
        src = os.path.join(args.sources, name + ".txt")
        note = " (counters at 100: cannot rise further)" if capped else ""
        print(f"{name}: casual {row['casual']['rate']:.0f}% good {row['good']['rate']:.0f}% "
              f"target {t:.0f}% scale {current:.3f} -> {scale:.3f}{note}")
        if args.dry_run:
            continue
        tried.append([scale, None, None])  # measured by the next round
        if text != open(src).read():
            open(src, "w").write(text)
            changed.append(src)
    if not args.dry_run and not args.best:
        with open(args.history, "w") as f:
            json.dump(history, f, indent=1)
    for src in changed:
        r = subprocess.run([args.level_tool, "build", src, args.images], capture_output=True, text=True)
        if r.returncode != 0:
            sys.stderr.write(r.stderr)
            return 1
    print(f"{len(changed)} level(s) changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
