#!/usr/bin/env python3
"""The tuning round's two decisions: which scale a level tries next, and what a scale does
to a level source."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tune_levels as tune  # noqa: E402


class Args:
    last, first_stage_last, levels_per_stage = 60, 85, 12
    tolerance, gain, max_step, good_floor = 8, 0.8, 1.15, 80


def row(stage, level):
    return {"stage": stage, "level": level}


class NextScale(unittest.TestCase):
    def test_cases(self):
        cases = [
            # name, level, scales tried so far [scale, casual, good], expected next scale
            ("on the curve stays", 12, [[1.0, 62, 90]], 1.0),
            ("trivial rises by at most the step", 12, [[1.0, 100, 100]], 1.15),
            ("a wall eases", 12, [[1.0, 20, 90]], 1 / 1.15),
            ("under the good floor eases even when casual is easy", 12, [[1.0, 90, 70]], 1 / 1.05),
            ("between a too easy and a too hard scale", 12, [[1.0, 100, 100], [1.2, 20, 60]], 1.2 ** 0.5),
            ("the closest bracket is taken", 12,
             [[1.0, 100, 100], [1.3, 10, 40], [1.2, 20, 60], [1.1, 95, 100]], (1.1 * 1.2) ** 0.5),
            ("the first stage ends easier", 12, [[1.0, 84, 100]], 1.0),
            ("a first level is aimed at 100%", 1, [[1.0, 90, 100]], 1 - 0.8 * 0.1),
        ]
        for name, level, tried, want in cases:
            with self.subTest(name):
                got, _ = tune.next_scale(Args, row(1 if "first stage" in name else 2, level), tried)
                self.assertAlmostEqual(got, want, places=6)


class BestScale(unittest.TestCase):
    def test_cases(self):
        cases = [
            # name, scales tried [scale, casual, good], expected pick (level 12: point at 60%)
            ("the nearest to the point", [[1.0, 100, 100], [1.2, 20, 60], [1.1, 66, 90]], 1.1),
            ("under the good floor counts against", [[1.0, 90, 100], [1.1, 60, 50]], 1.0),
            ("a tie goes to the drawing", [[1.1, 62, 90], [1.0, 62, 90], [0.9, 62, 90]], 1.0),
            ("not yet measured is skipped", [[1.0, 95, 100], [1.2, None, None]], 1.0),
        ]
        for name, tried, want in cases:
            with self.subTest(name):
                self.assertEqual(tune.best_scale(Args, row(2, 12), tried), want)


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

    def test_brightness_pictures_move_towards_their_strong_end(self):
        upright = self.source("name: x\nmode: brightness\ninverse: no\npalette:\n  a = #808080\npicture:\n  a\n")
        inverse = self.source("name: x\nmode: brightness\ninverse: yes\npalette:\n  a = #808080\npicture:\n  a\n")
        for path, harder, easier in ((upright, "6b6b6b", "8f8f8f"), (inverse, "959595", "717171")):
            with self.subTest(path=path):
                self.assertIn(f"  a = #{harder}\n", tune.tune_source(path, 1.44)[0])
                self.assertIn(f"  a = #{easier}\n", tune.tune_source(path, 0.8)[0])


if __name__ == "__main__":
    unittest.main()
