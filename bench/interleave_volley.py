#!/usr/bin/env python3
"""Median volley tick times over interleaved rounds, for comparing two game builds with the bare loop.

Each round runs, for each size, the earlier game build, the later one and the bare Box2D loop in
turn (0.5 s each), so that a busy machine slows all three alike; the medians and the per-round
ratios are printed.

    bench/interleave_volley.py ROUNDS BEFORE_DIR AFTER_DIR SIZE...    e.g. 9 /tmp/before build/bench 57/200
"""
import os
import re
import statistics
import subprocess
import sys


def tick_us(program, size, env):
    out = subprocess.run([program, f"--benchmark_filter=/{size}$", "--benchmark_min_time=0.5"],
                         capture_output=True, text=True, env=env, check=True).stdout
    m = re.search(r"BM_\S+\s+([\d.]+) (ns|us|ms)", out)
    if not m:
        sys.exit(f"no timing in the output of {program} for {size}")
    return float(m.group(1)) * {"ns": 1e-3, "us": 1, "ms": 1e3}[m.group(2)]


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    rounds, before, after, sizes = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    programs = {"before": f"{before}/bench_game_volley", "after": f"{after}/bench_game_volley",
                "bare": f"{after}/bench_plain_box2d_volley"}
    env = dict(os.environ)
    env.pop("BV_BENCH_ITERATIONS", None)
    times = {(p, s): [] for p in programs for s in sizes}
    for _ in range(rounds):
        for s in sizes:
            for p, program in programs.items():
                times[(p, s)].append(tick_us(program, s, env))
    for s in sizes:
        med = {p: statistics.median(times[(p, s)]) for p in programs}
        per_round = lambda a, b: ", ".join(f"{x / y:.2f}" for x, y in zip(times[(a, s)], times[(b, s)]))
        print(f"{s}: before {med['before']:.1f} us, after {med['after']:.1f} us, bare {med['bare']:.1f} us; "
              f"ratio before {med['before'] / med['bare']:.3f}, after {med['after'] / med['bare']:.3f} "
              f"(n={rounds}); per-round after/before: {per_round('after', 'before')}; "
              f"per-round after/bare: {per_round('after', 'bare')}")


if __name__ == "__main__":
    main()
