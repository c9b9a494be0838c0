#!/usr/bin/env python3
"""Star thresholds per level: the player model plays the catalogue at both skills (the same
sittings as tools/measure_clear_rates.py: every level once, first attempts only) and each
level's median volleys of a clear becomes its bar, written beside the catalogue.

  tools/measure_stars.py [--build DIR] [--content DIR] [--seeds N] [--first-seed N]
      [--sizes "WxH ..."] [--jobs N] [--out FILE]

A clear earns three stars at or under the good player's median, two at or under the casual
player's, one otherwise. The file (default CONTENT/stars.json) maps each level's map path, as
stages.json names it, to [three, two]; the game matches levels by that path, so a level that
is moved keeps its bars and a redrawn one needs this run again. A level that one skill never
cleared takes its bar from the other skill; one that neither cleared is left out (a clear there
earns one star). Re-run it after any change to the levels:

  cmake --build build --target brickvolley && tools/measure_stars.py --jobs 6
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import sys
import tempfile
import time

from measure_clear_rates import run_one


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build", help="the build folder whose app/brickvolley plays (default: %(default)s)")
    p.add_argument("--content", default="assets", help="the catalogue and level images to measure (default: %(default)s)")
    p.add_argument("--seeds", type=int, default=6, help="seeds per skill and screen size (default: %(default)s)")
    p.add_argument("--first-seed", type=int, default=1, help="the first of the seeds (default: %(default)s)")
    p.add_argument("--sizes", default="720x1280 1080x2340 720x1600", help="screen sizes, space-separated (default: %(default)s)")
    p.add_argument("--jobs", type=int, default=6, help="runs played side by side (default: %(default)s)")
    p.add_argument("--out", default="", help="default: stars.json in the content folder")
    return p.parse_args()


def bars(good, casual):
    """[three, two] from the clears' volleys of each skill, or None when neither cleared."""
    if not good and not casual:
        return None
    three = statistics.median_low(good or casual)
    two = statistics.median_low(casual or good)
    # The two skills' figures are samples: a level where the casual player's few clears came
    # quick must still ask no more for two stars than for three.
    return [three, max(two, three)]


def main():
    a = parse_args()
    os.chdir(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    game, content = os.path.join(a.build, "app", "brickvolley"), os.path.abspath(a.content)
    if not os.access(game, os.X_OK):
        sys.exit(f"measure_stars: {game} is not built (cmake --build {a.build} --target brickvolley)")
    with open(os.path.join(content, "stages.json")) as f:
        catalogue = json.load(f)["stages"]
    order = [(s, l) for s, st in enumerate(catalogue, 1) for l in range(1, len(st["Levels"]) + 1)]
    sizes = a.sizes.split()

    start = time.monotonic()
    runs = {"good": [], "casual": []}
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        jobs = [pool.submit(run_one, game, content, len(order), k, seed, size, work, "")
                for k in runs for seed in range(a.first_seed, a.first_seed + a.seeds) for size in sizes]
        for j in jobs:
            skill, results = j.result()
            runs[skill].append(results)

    out, unmeasured, measured = {}, [], 0
    for s, l in order:
        path = catalogue[s - 1]["Levels"][l - 1]["LevelMap"]
        clears = {k: [r[(s, l)][1] for r in rs if r.get((s, l), ("", 0))[0] == "clear"] for k, rs in runs.items()}
        b = bars(clears["good"], clears["casual"])
        if b:
            out[path] = b
            measured += 1
        else:
            unmeasured.append(path)
    target = a.out or os.path.join(content, "stars.json")
    with open(target, "w") as f:
        f.write("{\n" + ",\n".join(f"  {json.dumps(k)}: {json.dumps(v)}" for k, v in out.items()) + "\n}\n")
    print(f"measure_stars: {measured} of {len(order)} levels measured ({a.seeds} seeds at {', '.join(sizes)}, "
          f"{2 * a.seeds * len(sizes)} sittings in {time.monotonic() - start:.0f} s with {a.jobs} at a time); "
          f"wrote {target}")
    for path in unmeasured:
        print(f"measure_stars: no clear of {path} at either skill: a clear there earns one star")
    return 0


if __name__ == "__main__":
    sys.exit(main())
