#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/.

Standard library only, and deterministic (fixed noise seed), so running it again gives the
same files byte for byte. Every effect is 22050 Hz, 16-bit mono, peaks at -6 dBFS and starts
and ends on a fade, so nothing clicks when a sound starts or is cut short.

The background music is one seamless loop: 11025 Hz (it holds no high partials), and quiet
in itself (-22 dBFS), so at the player's volume it sits well under the effects. Notes that
ring past the loop's end are wrapped round to its start, so the seam cannot be heard.

    python3 tools/synth_sounds.py [--out DIR]
"""
import argparse
import math
import os
import random
import struct
import wave

RATE = 22050
PEAK = 10 ** (-6 / 20)  # -6 dBFS


def frames(seconds):
    return int(round(seconds * RATE))


def envelope(n, attack, release):
    """Linear fade-in over `attack` seconds and a cosine fade-out over `release` seconds."""
    a, r = max(1, frames(attack)), max(1, frames(release))
    out = []
    for i in range(n):
        g = min(1.0, i / a)
        left = n - 1 - i
        if left < r:
            g *= 0.5 - 0.5 * math.cos(math.pi * left / r)
        out.append(g)
    return out


def glide(n, f0, f1, decay, harmonics=((1, 1.0),)):
    """A tone whose pitch slides exponentially from f0 to f1, with an exponential decay."""
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        s = sum(w * math.sin(k * phase) for k, w in harmonics)
        out.append(s * math.exp(-t * decay))
    return out


def noise_burst(n, decay, seed, smooth=0.6):
    """Low-passed white noise with a fast decay: the grit of something breaking."""
    rng, out, y = random.Random(seed), [], 0.0
    for i in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(y * math.exp(-(i / RATE) * decay))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def finish(samples, attack, release):
    env = envelope(len(samples), attack, release)
    shaped = [s * g for s, g in zip(samples, env)]
    top = max(abs(s) for s in shaped) or 1.0
    return [s * PEAK / top for s in shaped]


def pop():
    # Soft and round: a low sine that drops in pitch, over in 40 ms.
    n = frames(0.040)
    return finish(glide(n, 720, 320, 60, ((1, 1.0), (2, 0.15))), 0.002, 0.012)


def brick_destroyed():
    # A bright pling over a short crumble of noise.
    n = frames(0.150)
    tone = glide(n, 1180, 880, 22, ((1, 1.0), (2, 0.3), (3, 0.1)))
    grit = [0.45 * s for s in noise_burst(n, 45, seed=7)]
    return finish(mix(tone, grit), 0.002, 0.030)


def clear():
    # A rising major arpeggio (C5 E5 G5 C6), each note ringing into the next.
    notes, step = (523.25, 659.25, 783.99, 1046.50), 0.16
    total = frames(0.80)
    out = [0.0] * total
    for k, f in enumerate(notes):
        start = frames(k * step)
        ring = glide(total - start, f, f, 5.5, ((1, 1.0), (2, 0.25), (3, 0.08)))
        ring = [s * g for s, g in zip(ring, envelope(len(ring), 0.004, 0.05))]
        for i, s in enumerate(ring):
            out[start + i] += s
    return finish(out, 0.003, 0.080)


def lose():
    # A falling tone with a slow vibrato, a soft triangle-like timbre.
    n = frames(0.80)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 440 * (196 / 440) ** (t / 0.8) * (1 + 0.012 * math.sin(2 * math.pi * 5.5 * t))
        phase += 2 * math.pi * f / RATE
        s = math.sin(phase) + math.sin(3 * phase) / 9 + math.sin(5 * phase) / 25
        out.append(s * math.exp(-t * 1.5))
    return finish(out, 0.005, 0.150)


def click():
    # A dry tick for buttons: 20 ms of a high sine that dies at once.
    n = frames(0.020)
    return finish(glide(n, 2200, 1600, 220), 0.001, 0.006)


MUSIC_RATE = 11025
MUSIC_PEAK = 10 ** (-22 / 20)


def music():
    # Four bars at 96 beats a minute over a slow I-vi-IV-V in C: a soft pad of the chord and a
    # pentatonic plucked line in eighths, both with round timbres and long gentle decays.
    beat = 60 / 96
    total = int(round(16 * beat * MUSIC_RATE))
    out = [0.0] * total
    chords = ((261.63, 329.63, 392.00), (220.00, 261.63, 329.63), (174.61, 220.00, 261.63), (196.00, 246.94, 293.66))
    line = (523.25, 659.25, 783.99, 659.25, 587.33, 659.25, 523.25, 440.00,
            523.25, 659.25, 880.00, 783.99, 659.25, 587.33, 523.25, 587.33,
            440.00, 523.25, 698.46, 659.25, 523.25, 440.00, 392.00, 440.00,
            493.88, 587.33, 783.99, 698.46, 587.33, 493.88, 392.00, 493.88)

    def add(start, f, seconds, decay, harmonics, gain):
        n = int(round(seconds * MUSIC_RATE))
        phase = 0.0
        for i in range(n):
            t = i / MUSIC_RATE
            phase += 2 * math.pi * f / MUSIC_RATE
            a = min(1.0, t / 0.01) * math.exp(-t * decay)
            out[(start + i) % total] += gain * a * sum(w * math.sin(k * phase) for k, w in harmonics)

    for bar, chord in enumerate(chords):
        for f in chord:
            add(int(round(bar * 4 * beat * MUSIC_RATE)), f / 2, 4 * beat + 0.8, 0.9, ((1, 1.0), (2, 0.2)), 0.35)
    for k, f in enumerate(line):
        add(int(round(k * beat / 2 * MUSIC_RATE)), f, 1.2, 3.2, ((1, 1.0), (2, 0.12), (3, 0.04)), 0.5)
    top = max(abs(s) for s in out) or 1.0
    return [s * MUSIC_PEAK / top for s in out]


SOUNDS = {
    "pop": pop,
    "brick_destroyed": brick_destroyed,
    "clear": clear,
    "lose": lose,
    "click": click,
}


def write_wav(path, samples, rate=RATE):
    data = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "assets", "sounds")),
                        help="the folder the .wav files are written to (default: %(default)s)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in SOUNDS.items():
        samples = make()
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE * 1000:.0f} ms")
    samples = music()
    path = os.path.join(args.out, "music.wav")
    write_wav(path, samples, MUSIC_RATE)
    print(f"{path}: {len(samples) / MUSIC_RATE:.1f} s, looping")


if __name__ == "__main__":
    main()
