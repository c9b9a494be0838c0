#!/usr/bin/env python3
"""The tuning round's decisions: which scale a level stands at next, from every measurement of
it pooled, and what a scale does to a level source."""
import io
import json
import math
import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tune_levels as tune  # noqa: E402


class Args:
    last, first_stage_last, levels_per_stage = 60, 85, 12
    tolerance, good_floor, max_step = 5, 85, 1.5
    casual_slope, good_slope, slope_spread = 2.4, 3.0, 3.0


def row(stage, level):
    return {"stage": stage, "level": level}


class NextScale(unittest.TestCase):
    def test_cases(self):
        cases = [
            # name, stage, level, measurements (scale, casual cleared, runs, good cleared, runs),
            # expected next scale (None: anything under 1)
            ("on the curve stays", 2, 12, [(1.0, 43, 72, 66, 72)], 1.0),
            ("trivial rises by at most the step", 2, 12, [(1.0, 72, 72, 72, 72)], 1.5),
            ("a wall eases by at most the step", 2, 12, [(1.0, 5, 72, 50, 72)], 1 / 1.5),
            ("under the good floor eases even when casual is easy", 2, 12, [(1.0, 70, 72, 55, 72)], None),
            ("two rounds are pooled: neither alone is on the curve, both are", 2, 12,
             [(1.0, 50, 72, 66, 72), (1.0, 36, 72, 66, 72)], 1.0),
            ("the first stage ends easier", 1, 12, [(1.0, 61, 72, 72, 72)], 1.0),
        ]
        for name, stage, level, points, want in cases:
            with self.subTest(name):
                got, _, _ = tune.next_scale(Args, row(stage, level), 1.0, points)
                if want is None:
                    self.assertLess(got, 1.0)
                else:
                    self.assertAlmostEqual(got, want, places=6)

    def test_the_fit_finds_the_scale_that_meets_the_point(self):
        # Many runs drawn exactly from a curve far steeper than the common slope, at two
        # scales: the next scale is where that level's own curve crosses its point.
        a, slope = 1.5, 8.0
        points = [(s, 1000 * tune.logistic(a - slope * math.log(s)), 1000, 1000, 1000) for s in (1.0, 1.2)]
        want = math.exp((a - math.log(0.6 / 0.4)) / slope)  # stage 2 level 12: 60%
        got, casual, _ = tune.next_scale(Args, row(2, 12), 1.2, points)
        self.assertAlmostEqual(got, want, delta=0.01)
        self.assertAlmostEqual(casual, 100 * tune.logistic(a - slope * math.log(1.2)), delta=0.5)


class Round(unittest.TestCase):
    def test_runs_are_kept_once_and_only_for_the_drawing_they_were_made_on(self):
        with tempfile.TemporaryDirectory() as d:
            def draw(counter):
                for folder in ("base", "src"):
                    os.makedirs(os.path.join(d, folder), exist_ok=True)
                    with open(os.path.join(d, folder, "x.txt"), "w") as f:
                        f.write(f"name: x\npalette:\n  a = #102030 {counter}\ngrid:\n  a\n")

            def round_on(first_seed):
                with open(rates, "w") as f:  # on the curve: nothing is rebuilt
                    json.dump([{"stage": 2, "level": 12, "name": "x", "firstSeed": first_seed, "seeds": 24,
                                "sizes": ["720x1280"], "casual": {"runs": 72, "cleared": 43},
                                "good": {"runs": 72, "cleared": 66}}], f)
                with mock.patch.object(sys, "argv", ["tune_levels.py"] + argv), \
                        mock.patch("sys.stdout", new_callable=io.StringIO) as out:
                    self.assertEqual(tune.main(), 0)
                with open(history) as f:
                    return out.getvalue(), len(json.load(f)["points"]["x"])

            rates, history = os.path.join(d, "rates.json"), os.path.join(d, "history.json")
            with open(os.path.join(d, "stages.json"), "w") as f:
                json.dump({"stages": [{"DamageMin": 0}, {"DamageMin": 5}]}, f)
            argv = [rates, "--base", os.path.join(d, "base"), "--history", history,
                    "--catalogue", os.path.join(d, "stages.json"),
                    "--sources", os.path.join(d, "src"), "--images", d, "--level-tool", "/nonexistent"]
            draw(40)
            self.assertEqual(round_on(9)[1], 1)
            said, kept = round_on(9)
            self.assertIn("not counted again", said)
            self.assertEqual(kept, 1)
            self.assertEqual(round_on(33)[1], 2)
            draw(60)
            said, kept = round_on(57)
            self.assertIn("drawn anew", said)
            self.assertEqual(kept, 1)


class TuneSource(unittest.TestCase):
    def source(self, text):
        f = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        f.write(text)
        f.close()
        self.addCleanup(os.unlink, f.name)
        return f.name

    def test_colour_counters_stay_what_a_map_stores(self):
        path = self.source("name: x\npalette:\n  a = #102030 40\n  b = #405060 100\n  c = #708090 5\n"
                           "unbreakable: X = #3c3c3c\ngrid:\n  a b c X\n")
        text, capped = tune.tune_source(path, 1.3)
        self.assertIn("  a = #102030 50\n", text)  # 52 rounds to a multiple of 5
        self.assertIn("  b = #405060 100\n", text)
        self.assertIn("  c = #708090 5\n", text)
        self.assertIn("unbreakable: X = #3c3c3c\n", text)
        self.assertTrue(capped)
        text, capped = tune.tune_source(path, 0.1)
        self.assertIn("  a = #102030 5\n", text)  # never below the smallest counter
        self.assertFalse(capped)
        text, _ = tune.tune_source(path, 0.1, damage_min=15)
        self.assertIn("  a = #102030 20\n", text)  # a stage's DamageMin comes off: 15 would leave 0

    def test_brightness_pictures_move_towards_their_strong_end(self):
        upright = self.source("name: x\nmode: brightness\ninverse: no\npalette:\n  a = #808080\npicture:\n  a\n")
        inverse = self.source("name: x\nmode: brightness\ninverse: yes\npalette:\n  a = #808080\npicture:\n  a\n")
        for path, harder, easier in ((upright, "6b6b6b", "8d8d8d"), (inverse, "959595", "727272")):
            with self.subTest(path=path):
                self.assertIn(f"  a = #{harder}\n", tune.tune_source(path, 1.44)[0])
                self.assertIn(f"  a = #{easier}\n", tune.tune_source(path, 0.8)[0])


if __name__ == "__main__":
    unittest.main()
