#!/usr/bin/env python3
"""Draws the game's 256x256 icon (bricks, a ball and its path) into assets/icon/brickvolley.png.

Standard library only, so it runs anywhere; the output is the same on every run."""
import argparse
import struct
import zlib
from pathlib import Path

W = H = 256
BG = (26, 29, 42)
COLOURS = [(230, 80, 80), (245, 180, 60), (80, 120, 230), (80, 190, 120)]


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("out", nargs="?", type=Path,
                   default=Path(__file__).resolve().parent.parent / "assets/icon/brickvolley.png",
                   help="the PNG to write (default: %(default)s)")
    out = p.parse_args().out
    img = [[BG + (255,) for _ in range(W)] for _ in range(H)]

    def rect(x0, y0, x1, y1, c, r=0):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                dx = max(x0 + r - x, 0, x - (x1 - 1 - r))
                dy = max(y0 + r - y, 0, y - (y1 - 1 - r))
                if dx * dx + dy * dy <= r * r:
                    img[y][x] = c + (255,)

    rect(0, 0, W, H, BG, 40)
    for row in range(3):
        for col in range(4):
            c = COLOURS[(row + col) % len(COLOURS)]
            x, y = 28 + col * 52, 34 + row * 44
            rect(x, y, x + 46, y + 38, c, 8)
    # The ball and a dotted guide line up to the bricks.
    for i in range(7):
        cy, cx = 214 - i * 12, 128 - i * 5
        rect(cx - 3, cy - 3, cx + 3, cy + 3, (235, 240, 255), 3)
    rect(116, 204, 140, 228, (245, 247, 255), 12)
    out.write_bytes(png(img))


if __name__ == "__main__":
    main()
