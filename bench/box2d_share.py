#!/usr/bin/env python3
"""Instructions of a volley tick against Box2D's own step, counted by callgrind.

For each size, runs bench_game_volley and bench_plain_box2d_volley under callgrind over the
same fixed number of measured ticks and prints, per tick: the game's whole tick, the
instructions inside its b2World::Step (contact callbacks included), the same two for the
bare loop, Box2D's own work in each (the step less the contact listener's and filter's
callbacks, which are the engine's code in the game), and the engine's share (the game's tick
over its own step, callbacks counted as the step's; and counted as the engine's). The bare
loop replays the game's own Box2D calls, so Box2D's own work should agree to the
instruction: the run fails (exit 1) when the two differ by more than the allowed spread.

    bench/box2d_share.py [--bench DIR] [--spread 0.02] [SIZE[:TICKS]...]
    e.g. bench/box2d_share.py 57/200:200 200/400:100 1000/2000:20   (the default; a few minutes)
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

DEFAULT_SIZES = ["57/200:200", "200/400:100", "1000/2000:20"]


# A Box2D function, a template's name led by its return type included.
BOX2D = re.compile(r"(?:^|[\s*&])b2\w*::")
CALLBACK = re.compile(r"::(BeginContact|EndContact|ShouldCollide)\(b2(Contact|Fixture)\*")


def callback_cost(path):
    """Instructions of the calls Box2D's own functions make into the program's contact callbacks."""
    names, fn, callee, total = {}, "", None, 0
    with open(path) as f:
        lines = iter(f)
        for line in lines:
            m = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line)
            if m:
                if m.group(3):
                    names[m.group(2)] = m.group(3).strip()
                name = names.get(m.group(2), "")
                if m.group(1) == "fn":
                    fn = name
                else:
                    callee = name
                continue
            if line.startswith("calls=") and callee is not None:
                cost = next(lines).split()
                if BOX2D.search(fn) and CALLBACK.search(callee):
                    total += int(cost[-1])
                callee = None
    return total


def counts(program, benchmark, toggle, size, ticks, work):
    """Per-tick instructions of the whole measured tick and of b2World::Step inside it."""
    out = os.path.join(work, f"{benchmark}.{size.replace('/', '_')}.cg")
    env = dict(os.environ, BV_BENCH_ITERATIONS=str(ticks))
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", f"--toggle-collect={toggle}",
                    program, f"--benchmark_filter={benchmark}/{size}/"],
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                          capture_output=True, text=True, check=True).stdout
    total = re.search(r"^\s*([\d,]+)\s+\(100\.0%\)\s+PROGRAM TOTALS", text, re.M)
    step = re.search(r"^\s*([\d,]+)\s+\([\d.]+%\)\s+\S*b2World::Step\(", text, re.M)
    if not total or not step:
        sys.exit(f"box2d_share: no totals for {benchmark} {size} in {out}")
    # The callbacks Box2D makes into the program: they run inside the step but are not its work.
    callbacks = callback_cost(out)
    n = lambda m: int(m.group(1).replace(",", "")) / ticks
    return n(total), n(step), callbacks / ticks


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    ap.add_argument("sizes", nargs="*", default=DEFAULT_SIZES, metavar="SIZE[:TICKS]",
                    help="balls/bricks and the ticks to count (default: %(default)s)")
    ap.add_argument("--bench", default="build/bench", help="folder of the two programs (default: %(default)s)")
    ap.add_argument("--spread", type=float, default=0.02,
                    help="largest allowed difference of the two programs' Box2D steps (default: %(default)s)")
    a = ap.parse_args()
    game = os.path.join(a.bench, "bench_game_volley")
    bare = os.path.join(a.bench, "bench_plain_box2d_volley")
    for p in (game, bare):
        if not os.access(p, os.X_OK):
            sys.exit(f"box2d_share: {p} is not built (cmake -DBV_BUILD_BENCH=ON, then build it)")
    ok = True
    print(f"{'balls/bricks':>12} {'game tick':>11} {'game step':>11} {'callbacks':>9} {'bare tick':>11}"
          f" {'bare step':>11} {'callbacks':>9} {'Box2D':>6} {'share':>6} {'share*':>6}")
    with tempfile.TemporaryDirectory() as work:
        for entry in a.sizes:
            size, _, ticks = entry.partition(":")
            ticks = int(ticks or 20)
            g_tick, g_step, g_calls = counts(game, "BM_GameVolleyTick", "*MeasuredTick*", size, ticks, work)
            b_tick, b_step, b_calls = counts(bare, "BM_PlainBox2DVolleyStep", "*MeasuredStep*", size, ticks, work)
            steps = (g_step - g_calls) / (b_step - b_calls)
            same = abs(steps - 1) <= a.spread
            ok = ok and same
            print(f"{size:>12} {g_tick:11.0f} {g_step:11.0f} {g_calls:9.0f} {b_tick:11.0f} {b_step:11.0f}"
                  f" {b_calls:9.0f} {steps:6.3f} {g_tick / g_step:6.3f} {g_tick / (g_step - g_calls):6.3f}"
                  f"{'' if same else '  DIFFERENT STEPS'}")
    print("Box2D: the game's step over the bare loop's, callbacks left out of both; share: the game's tick over its\n"
          "step; share*: over its step less the callbacks (the engine's code inside the step counted as the engine's)")
    if not ok:
        print(f"box2d_share: the two programs' Box2D steps differ by more than {a.spread:.0%}: "
              "the bare loop is no reference for that size", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
