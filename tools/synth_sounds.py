#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/.

Standard library only, and deterministic (fixed noise seed), so running it again gives the
same files byte for byte. Every effect is 22050 Hz, 16-bit mono, peaks at -6 dBFS and starts
and ends on a fade, so nothing clicks when a sound starts or is cut short.

The volley's own sounds (a ball leaving the launcher, the last one home) are quieter than the
rest (-14 and -12 dBFS): the first plays for every ball.

The background music is one seamless loop of sixteen bars (40 s): 12000 Hz (it holds no high
partials) stored as 8-bit mu-law, half the bytes of 16-bit, which the page downloads too; and
quiet in itself (-22 dBFS), so at the player's volume it sits well under the effects. Notes
that ring past the loop's end are wrapped round to its start, so the seam cannot be heard.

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


def finish(samples, attack, release, peak=PEAK):
    env = envelope(len(samples), attack, release)
    shaped = [s * g for s, g in zip(samples, env)]
    top = max(abs(s) for s in shaped) or 1.0
    return [s * peak / top for s in shaped]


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


def launch():
    # A soft low thup, over in 45 ms so that the next ball (0.1 s on) starts on silence.
    n = frames(0.045)
    return finish(glide(n, 420, 260, 70, ((1, 1.0), (2, 0.1))), 0.002, 0.015, 10 ** (-14 / 20))


def home():
    # Two quiet bell notes, G5 then C6: the volley is in.
    total = frames(0.35)
    out = [0.0] * total
    for start, f in ((0.0, 783.99), (0.09, 1046.50)):
        s0 = frames(start)
        ring = glide(total - s0, f, f, 11, ((1, 1.0), (2, 0.2)))
        for i, v in enumerate(ring):
            out[s0 + i] += v
    return finish(out, 0.003, 0.060, 10 ** (-12 / 20))


MUSIC_RATE = 12000
MUSIC_PEAK = 10 ** (-22 / 20)


def music():
    # Sixteen bars at 96 beats a minute in C: I-vi-IV-V twice, then vi-IV-I-V twice. A soft pad
    # of each chord, a plucked bass on beats one and three, a pentatonic line in eighths drawn
    # from the chord's tones (seeded, so it is the same every run), and a hush of percussion:
    # a low thump on the beat and a tick of noise between.
    beat = 60 / 96
    bars = 16
    total = int(round(bars * 4 * beat * MUSIC_RATE))
    out = [0.0] * total
    c, am, f, g = ((261.63, 329.63, 392.00), (220.00, 261.63, 329.63), (174.61, 220.00, 261.63),
                   (196.00, 246.94, 293.66))
    chords = (c, am, f, g) * 2 + (am, f, c, g) * 2
    pentatonic = (392.00, 440.00, 523.25, 587.33, 659.25, 783.99, 880.00)
    rng = random.Random(96)

    def at(seconds):
        return int(round(seconds * MUSIC_RATE))

    def add(start, freq, seconds, decay, harmonics, gain):
        n = at(seconds)
        phase = 0.0
        step = 2 * math.pi * freq / MUSIC_RATE
        for i in range(n):
            phase += step
            a = min(1.0, i / (0.01 * MUSIC_RATE)) * math.exp(-(i / MUSIC_RATE) * decay)
            out[(start + i) % total] += gain * a * sum(w * math.sin(k * phase) for k, w in harmonics)

    def tick(start, seconds, gain):
        n = at(seconds)
        y = 0.0
        for i in range(n):
            y = 0.3 * y + 0.7 * rng.uniform(-1, 1)
            out[(start + i) % total] += gain * y * math.exp(-(i / MUSIC_RATE) * 90)

    for bar, chord in enumerate(chords):
        t0 = bar * 4 * beat
        for tone in chord:
            add(at(t0), tone / 2, 4 * beat + 0.8, 0.9, ((1, 1.0), (2, 0.2)), 0.30)
        for b in (0, 2):
            add(at(t0 + b * beat), chord[0] / 4, 2 * beat, 2.5, ((1, 1.0), (2, 0.35), (3, 0.1)), 0.45)
        for b in range(4):
            add(at(t0 + b * beat), 55.0, 0.18, 22, ((1, 1.0),), 0.35)
            tick(at(t0 + (b + 0.5) * beat), 0.05, 0.05)
        # The line: chord tones on the beat, pentatonic steps between; a rest now and then.
        last = rng.choice(chord) * 2
        for e in range(8):
            if rng.random() < 0.12:
                continue
            if e % 2 == 0:
                note = min((tone * 2 for tone in chord), key=lambda x: abs(x - last) + rng.random() * 120)
            else:
                note = min(pentatonic, key=lambda x: abs(x - last) + rng.random() * 160)
            last = note
            add(at(t0 + e * beat / 2), note, 1.2, 3.2, ((1, 1.0), (2, 0.12), (3, 0.04)), 0.45)
    top = max(abs(s) for s in out) or 1.0
    return [s * MUSIC_PEAK / top for s in out]


def mu_law(sample):
    """One sample in [-1, 1] as a G.711 mu-law byte."""
    v = int(round(max(-1.0, min(1.0, sample)) * 32767))
    sign = 0x80 if v < 0 else 0
    v = min(abs(v), 32635) + 0x84
    exponent = 7
    while exponent > 0 and not v & (0x4000 >> (7 - exponent)):
        exponent -= 1
    mantissa = (v >> (exponent + 3)) & 0x0F
    return ~(sign | exponent << 4 | mantissa) & 0xFF


def write_mu_law_wav(path, samples, rate):
    data = bytes(mu_law(s) for s in samples)
    fmt = struct.pack("<HHIIHHH", 7, 1, rate, rate, 1, 8, 0)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"fact" + struct.pack("<II", 4, len(samples))
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


SOUNDS = {
    "pop": pop,
    "brick_destroyed": brick_destroyed,
    "clear": clear,
    "lose": lose,
    "click": click,
    "launch": launch,
    "home": home,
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
    write_mu_law_wav(path, samples, MUSIC_RATE)
    print(f"{path}: {len(samples) / MUSIC_RATE:.1f} s, looping")


if __name__ == "__main__":
    main()
