#!/usr/bin/env python3
"""One tuning round: every measurement of a level so far, at whatever scale of its counters
it was taken, is pooled into one fit, and a level whose fitted casual clear rate is off the
curve gets the scale the fit puts on it; its source is rewritten and its image built again.

  tools/tune_levels.py RATES.json [--base DIR] [--history FILE] [--sources DIR] [--images DIR]
      [--level-tool PATH] [--last PCT] [--first-stage-last PCT] [--tolerance PCT]
      [--good-floor PCT] [--max-step F] [--casual-slope B] [--good-slope B] [--slope-spread S]
      [--catalogue stages.json] [--only NAME,...] [--dry-run]

RATES.json is what `tools/measure_clear_rates.py --json` writes; measure every round on seeds
no earlier round used (--first-seed), or it adds nothing: the same seeds at the same scale
play the same games, and the tool refuses to count them twice. The curve: within a stage the
casual rate falls in a straight line from 100% at the first level to --last at the twelfth
(--first-stage-last in the first stage, which stays easy), and the good rate stays at least
--good-floor.

The fit: a level's clear rate at scale s is taken as 1 / (1 + exp(-(a - B ln s))), a and B
fitted to every run of that level so far, per skill. B starts from a slope common to all
levels (--casual-slope, --good-slope: what the measurements of many levels at many scales
gave) and moves off it as far as the level's own runs at several scales pull it
(--slope-spread: a wide prior lets a level that turns from easy to hard within a step have a
steep B of its own). A level of 24 runs a round is 9 points off by chance alone at 75%;
pooled over rounds the fit's error shrinks with every round, where picking the round that came
nearest picks the luckiest draw. A level is left as it is while the fit puts it within --tolerance of its
point and over the good floor; otherwise its next scale is where the fit meets its point (or
the good floor, when that comes first), at most --max-step from where it stands.

--history (assets/levels/src/tuning.json) keeps the scale every level stands at and every
measurement taken of it. A scale is always applied to the level as drawn, in --base
(assets/levels/src/drawn), so that rounds do not pile up rounding. A level drawn anew goes into
both folders before it is measured; the history knows each drawing by its hash and, at the first
round after, drops the runs and scale the old drawing had, as they say nothing of the new one.

Colour levels scale their palette counters (multiples of 5 up to 100, what a map stores, and
above the stage's DamageMin, which the game takes off every value; --catalogue says it; a level
at 100 cannot be raised further this way and is named). Brightness levels cannot: their
counters come from where each colour's brightness stands in the stage's range, so the
picture is darkened or lightened as a whole instead (an upright picture gives dark bricks the
high counters, an inverted one bright bricks), by the square root of the factor.
"""
import argparse
import hashlib
import json
import math
import os
import re
import subprocess
import sys

PALETTE = re.compile(r'^(\s+)(\S)(\s*=\s*)#([0-9a-fA-F]{6})(?:(\s+)(\d+))?(.*)$')


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                epilog="The rest of the round's rules are at the top of this file.")
    p.add_argument("rates",
                   help="this round's per-level figures, as tools/measure_clear_rates.py --json wrote them")
    p.add_argument("--base", default="assets/levels/src/drawn",
                   help="the levels as drawn, before any round (default: %(default)s)")
    p.add_argument("--history", default="assets/levels/src/tuning.json",
                   help="JSON file: every level's scale and measurements (default: %(default)s)")
    p.add_argument("--sources", default="assets/levels/src",
                   help="the level sources a round rewrites (default: %(default)s)")
    p.add_argument("--images", default="assets/levels",
                   help="where the rewritten levels' PNGs are built (default: %(default)s)")
    p.add_argument("--level-tool", default="build/tools/level_tool",
                   help="the level_tool that builds them (default: %(default)s)")
    p.add_argument("--catalogue", default="assets/stages.json",
                   help="for each stage's DamageMin (default: %(default)s)")
    p.add_argument("--last", type=float, default=60,
                   help="the casual clear rate (%%) the curve falls to at a stage's last level (default: %(default)s)")
    p.add_argument("--first-stage-last", type=float, default=85,
                   help="the same, in the first stage (default: %(default)s)")
    p.add_argument("--levels-per-stage", type=int, default=12,
                   help="the levels a stage's curve spans (default: %(default)s)")
    p.add_argument("--tolerance", type=float, default=5,
                   help="points (%%) off the curve within which a level is left as it is (default: %(default)s)")
    p.add_argument("--good-floor", type=float, default=85,
                   help="the good clear rate (%%) a level keeps at least (default: %(default)s)")
    p.add_argument("--max-step", type=float, default=1.3,
                   help="the largest factor a scale moves by in one round (default: %(default)s)")
    p.add_argument("--casual-slope", type=float, default=2.4,
                   help="the fit's starting slope B for casual runs (default: %(default)s)")
    p.add_argument("--good-slope", type=float, default=3.0,
                   help="the fit's starting slope B for good runs (default: %(default)s)")
    p.add_argument("--slope-spread", type=float, default=3.0,
                   help="how far a level's own runs may pull its slope off the starting one (default: %(default)s)")
    p.add_argument("--only", default="", help="tune only these levels (comma-separated names; empty: all)")
    p.add_argument("--dry-run", action="store_true", help="say what would change, write nothing")
    return p.parse_args()


def read_text(path):
    with open(path) as f:
        return f.read()


def target(args, stage, level):
    last = args.first_stage_last if stage == 1 else args.last
    span = max(1, args.levels_per_stage - 1)
    return 100 - (100 - last) * (min(level, args.levels_per_stage) - 1) / span


def logistic(z):
    return 1 / (1 + math.exp(-max(-30.0, min(30.0, z))))


def fit(points, slope, spread):
    """A level's (a, B) for one skill: points are (scale, cleared, runs). B starts from the
    slope of all levels and leaves it only as far as this level's own measurements at
    several scales pull it (a normal prior of deviation spread): some levels turn from easy
    to hard within a few percent of their counters, others hardly move. Half a clear and half
    a loss at the first scale keep a level that was always (or never) cleared finite."""
    obs = [(math.log(s), k, n) for s, k, n in points if n > 0]
    if not obs:
        return None
    obs.append((obs[0][0], 0.5, 1))
    a, b = 0.0, slope
    for _ in range(200):
        # Newton's step on the log-likelihood plus the prior, in (a, b).
        ga = gb = haa = hab = hbb = 0.0
        for x, k, n in obs:
            p = logistic(a - b * x)
            w = n * p * (1 - p)
            ga += k - n * p
            gb += -(k - n * p) * x
            haa += w
            hab -= w * x
            hbb += w * x * x
        gb -= (b - slope) / spread ** 2
        hbb += 1 / spread ** 2
        det = haa * hbb - hab * hab
        da = (hbb * ga - hab * gb) / det
        db = (haa * gb - hab * ga) / det
        da, db = max(-2.0, min(2.0, da)), max(-2.0, min(2.0, db))
        a, b = a + da, max(0.3, b + db)
        if abs(da) < 1e-9 and abs(db) < 1e-9:
            break
    return a, b


def predicted(ab, scale):
    a, b = ab
    return 100 * logistic(a - b * math.log(scale))


def scale_for(ab, rate):
    """The scale at which the fit gives this rate (in percent)."""
    a, b = ab
    p = min(max(rate / 100, 1e-4), 1 - 1e-4)
    return math.exp((a - math.log(p / (1 - p))) / b)


def next_scale(args, row, scale, points):
    """The scale a level stands at next, and its fitted casual and good rates at the scale it
    stands at now. points: (scale, casual cleared, casual runs, good cleared, good runs)."""
    t = target(args, row["stage"], row["level"])
    fc = fit([(s, ck, cn) for s, ck, cn, gk, gn in points], args.casual_slope, args.slope_spread)
    fg = fit([(s, gk, gn) for s, ck, cn, gk, gn in points], args.good_slope, args.slope_spread)
    casual, good = predicted(fc, scale), predicted(fg, scale)
    if abs(casual - t) <= args.tolerance and good >= args.good_floor:
        return scale, casual, good
    want = min(scale_for(fc, t), scale_for(fg, args.good_floor))
    want = min(max(want, scale / args.max_step), scale * args.max_step)
    return want, casual, good


def scale_colour(hexrgb, f, inverse):
    """Brightness levels: a harder level (f > 1) moves every colour towards the end of the
    scale that carries the high counters, an easier one towards the other end, either way by
    closing the distance to that end, so that colours never pile up at black or white."""
    strong = 255 if inverse else 0
    end, k = (strong, f ** -0.5) if f >= 1 else (255 - strong, f ** 0.5)
    rgb = [end + (int(hexrgb[i:i + 2], 16) - end) * k for i in (0, 2, 4)]
    return "".join(f"{min(255, max(0, round(c))):02x}" for c in rgb)


def tune_source(path, f, damage_min=0):
    """The source at scale f. A colour stage takes its DamageMin off every palette value, so no
    value may end at or under it: that brick would start with nothing to knock down."""
    lines = read_text(path).split("\n")
    brightness = any(l.strip() == "mode: brightness" for l in lines)
    inverse = any(l.strip() == "inverse: yes" for l in lines)
    lowest = 5 * (damage_min // 5 + 1)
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
            m2 = min(100, max(lowest, 5 * round(n * f / 5)))  # what a map can store
            capped |= f > 1 and n == 100
            out.append(f"{indent}{key}{eq}#{rgb}{gap}{m2}{rest}")
        else:
            out.append(line)
    return "\n".join(out), capped


def main():
    args = parse_args()
    rows = json.loads(read_text(args.rates))
    only = set(filter(None, args.only.split(",")))
    history = json.loads(read_text(args.history)) if os.path.exists(args.history) else {}
    scales, points = history.setdefault("scales", {}), history.setdefault("points", {})
    drawings = history.setdefault("drawings", {})
    with open(args.catalogue) as f:
        damage_min = [st.get("DamageMin", 0) for st in json.load(f)["stages"]]
    changed, recorded = [], 0
    for row in rows:
        name = row["name"]
        casual, good = row["casual"], row["good"]
        if casual["runs"] == 0 or good["runs"] == 0:
            continue
        drawn = hashlib.sha1(read_text(os.path.join(args.base, name + ".txt")).encode()).hexdigest()
        if drawings.get(name, drawn) != drawn and (name in scales or points.get(name)):
            print(f"{name}: drawn anew, its earlier runs and scale are dropped")
            scales.pop(name, None)
            points.pop(name, None)
        drawings[name] = drawn
        scale = scales.get(name, 1.0)
        mine = points.setdefault(name, [])
        seeds = [row["firstSeed"], row["seeds"], row["sizes"]]
        if any(p["scale"] == scale and p["seeds"] == seeds for p in mine):
            print(f"{name}: already measured at scale {scale:.3f} on these seeds, not counted again")
        else:
            mine.append({"scale": scale, "seeds": seeds, "casual": [casual["cleared"], casual["runs"]],
                         "good": [good["cleared"], good["runs"]]})
            recorded += 1
        if only and name not in only:
            continue
        pooled = [(p["scale"], *p["casual"], *p["good"]) for p in mine]
        new, fit_c, fit_g = next_scale(args, row, scale, pooled)
        runs = sum(p["casual"][1] for p in mine)
        if abs(new - scale) < 1e-6:
            continue
        text, capped = tune_source(os.path.join(args.base, name + ".txt"), new, damage_min[row["stage"] - 1])
        src = os.path.join(args.sources, name + ".txt")
        fitted = (f"{name}: fitted casual {fit_c:.0f}% good {fit_g:.0f}% over {runs} runs, "
                  f"target {target(args, row['stage'], row['level']):.0f}%")
        if text == read_text(src):
            why = "counters at 100" if capped else "the counters round back to what they are"
            print(f"{fitted}: left at scale {scale:.3f} ({why})")
            continue
        note = " (counters at 100: cannot rise further)" if capped else ""
        print(f"{fitted}: scale {scale:.3f} -> {new:.3f}{note}")
        if args.dry_run:
            continue
        scales[name] = new
        with open(src, "w") as f:
            f.write(text)
        changed.append(src)
    if not args.dry_run:
        with open(args.history, "w") as f:
            json.dump(history, f, indent=1)
    for src in changed:
        r = subprocess.run([args.level_tool, "build", src, args.images], capture_output=True, text=True)
        if r.returncode != 0:
            sys.stderr.write(r.stderr)
            return 1
    print(f"{recorded} measurement(s) recorded, {len(changed)} level(s) changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
