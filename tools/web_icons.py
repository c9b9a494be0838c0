#!/usr/bin/env python3
"""Makes the web page's icons from the game's icon (assets/icon/brickvolley.png, 256x256 RGBA).

  tools/web_icons.py ICON.png OUT_DIR

Writes icon-192.png and icon-512.png (the icon itself), icon-maskable-512.png (the icon
shrunk into the middle 70% on a full square of its background colour, inside the circle a
launcher may cut it to), apple-touch-icon.png (180, opaque) and favicon-32.png. Standard
library only; resampling is bilinear, with box filtering when shrinking."""
import argparse
import struct
import zlib
from pathlib import Path


def read_png(path):
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat = 8, []
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, f"{path}: want 8-bit RGBA, not interlaced"
        elif tag == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride, rows, prev = w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = (0, a, b, (a + b) >> 1, a if pa <= pb and pa <= pc else b if pb <= pc else c)[f]
            line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(w)])
        prev = line
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def resized(rows, size):
    """Each output pixel averages the source over its footprint (alpha-weighted), sampled bilinearly."""
    sh, sw = len(rows), len(rows[0])
    taps = max(1, round(sw / size))  # samples per axis: a box filter when shrinking

    def sample(fx, fy):
        x0, y0 = min(int(fx), sw - 1), min(int(fy), sh - 1)
        x1, y1 = min(x0 + 1, sw - 1), min(y0 + 1, sh - 1)
        tx, ty = fx - x0, fy - y0
        out = [0.0] * 4
        for (x, y, wt) in ((x0, y0, (1 - tx) * (1 - ty)), (x1, y0, tx * (1 - ty)), (x0, y1, (1 - tx) * ty), (x1, y1, tx * ty)):
            r, g, b, a = rows[y][x]
            out[0] += r * a * wt
            out[1] += g * a * wt
            out[2] += b * a * wt
            out[3] += a * wt
        return out

    result = []
    for oy in range(size):
        row = []
        for ox in range(size):
            acc = [0.0] * 4
            for j in range(taps):
                for i in range(taps):
                    fx = (ox + (i + 0.5) / taps) * sw / size - 0.5
                    fy = (oy + (j + 0.5) / taps) * sh / size - 0.5
                    s = sample(max(0.0, fx), max(0.0, fy))
                    acc = [p + q for p, q in zip(acc, s)]
            a = acc[3]
            row.append(tuple(round(v / a) for v in acc[:3]) + (round(a / taps / taps),) if a > 0 else (0, 0, 0, 0))
        result.append(row)
    return result


def on_background(rows, size, inner, background):
    """`rows` shrunk to `inner` pixels in the middle of an opaque `size` square of `background`."""
    small = resized(rows, inner)
    off = (size - inner) // 2
    out = [[background + (255,)] * size for _ in range(size)]
    for y, row in enumerate(small):
        for x, (r, g, b, a) in enumerate(row):
            k = a / 255
            out[y + off][x + off] = tuple(round(c * k + bg * (1 - k)) for c, bg in zip((r, g, b), background)) + (255,)
    return out


def main():
    ap = argparse.ArgumentParser(description="Makes the web page's icons from the game's 256x256 RGBA icon.")
    ap.add_argument("icon", help="the game's icon, e.g. assets/icon/brickvolley.png")
    ap.add_argument("out_dir", help="where the icons go (made if missing), e.g. build-web/page")
    args = ap.parse_args()
    icon, out = read_png(args.icon), Path(args.out_dir)
    out.mkdir(parents=True, exist_ok=True)
    background = icon[len(icon) // 2][2][:3]  # the icon's own field colour, inside its rounded corner
    write_png(out / "icon-192.png", resized(icon, 192))
    write_png(out / "icon-512.png", resized(icon, 512))
    write_png(out / "icon-maskable-512.png", on_background(icon, 512, 358, background))
    write_png(out / "apple-touch-icon.png", on_background(icon, 180, 164, background))
    write_png(out / "favicon-32.png", resized(icon, 32))


if __name__ == "__main__":
    main()
