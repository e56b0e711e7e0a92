#!/usr/bin/env python3
"""Makes the game's music themes and sounds (content/Sounds/*.wav) from nothing but arithmetic.

Each theme is a slow loop of soft chords that sits under reading: a few sine partials per note with
slow swells, the chords crossfading into each other and the last into the first, so the loop has no
seam; peaks stay near -17 dBFS. The sounds are short and soft, a little louder than the music.
Mono, 16 kHz, 16-bit PCM WAV, which the mixer reads as it is. The output is the same on every run.

  tools/sound/make-sounds.py [OUTPUT FOLDER]   (content/Sounds by default)
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 16000
THEME_PEAK = 0.14  # about -17 dBFS
SOUND_PEAK = 0.30  # about -10 dBFS

NOTE_NAMES = {"C": 0, "C#": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "Ab": 8, "A": 9, "Bb": 10, "B": 11}


def freq(note):
    """'A4' -> 440.0"""
    name, octave = note[:-1], int(note[-1])
    return 440.0 * 2 ** ((NOTE_NAMES[name] + 12 * (octave + 1) - 69) / 12)


def tone(f, t, partials=(1.0, 0.35, 0.12)):
    return sum(a * math.sin(2 * math.pi * f * (k + 1) * t) for k, a in enumerate(partials))


def normalize(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def theme(chords, seconds_per_chord, bass=True, pulse=0.0, seed=1):
    """A seamless loop: each chord swells in and out over its slot and half of each neighbour's."""
    rng = random.Random(seed)
    slot = int(seconds_per_chord * RATE)
    length = slot * len(chords)
    out = [0.0] * length
    for index, chord in enumerate(chords):
        centre = index * slot + slot // 2
        span = slot  # the swell reaches half a slot beyond each side
        detune = [1 + rng.uniform(-0.002, 0.002) for _ in chord]
        for offset in range(-span, span):
            i = (centre + offset) % length
            t = i / RATE
            w = 0.5 + 0.5 * math.cos(math.pi * offset / span)  # raised cosine
            value = 0.0
            for note, d in zip(chord, detune):
                value += tone(freq(note) * d, t)
            if bass:
                root = freq(chord[0]) / 2
                value += 0.8 * math.sin(2 * math.pi * root * t)
            if pulse:
                # a soft heartbeat under the chord, twice a slot
                phase = ((offset + span) % (slot // 2)) / RATE
                value += pulse * math.exp(-phase * 9) * math.sin(2 * math.pi * 55 * phase)
            out[i] += w * value
    return normalize(out, THEME_PEAK)


def notes(sequence, gap, length_each, partials=(1.0, 0.3, 0.1), decay=6.0, tail=0.25):
    total = int((gap * (len(sequence) - 1) + length_each + tail) * RATE)
    out = [0.0] * total
    for n, note in enumerate(sequence):
        start = int(n * gap * RATE)
        f = freq(note)
        for k in range(int((length_each + tail) * RATE)):
            t = k / RATE
            attack = min(1.0, t / 0.004)
            out[start + k] += attack * math.exp(-t * decay) * tone(f, t, partials)
    return out


def click():
    out = []
    for k in range(int(0.05 * RATE)):
        t = k / RATE
        out.append(min(1.0, t / 0.001) * math.exp(-t * 90) * math.sin(2 * math.pi * 1400 * t))
    return out


def thump(rising):
    out = []
    length = 0.35
    for k in range(int(length * RATE)):
        t = k / RATE
        f = 90 + (120 if rising else -40) * t / length
        out.append(min(1.0, t / 0.005) * math.exp(-t * 8) * math.sin(2 * math.pi * f * t))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "Sounds")
    os.makedirs(folder, exist_ok=True)
    themes = {
        # the loading screen: one low chord breathing
        "loading_theme": theme([["D3", "A3", "D4"], ["D3", "A3", "F4"]], 4.0, seed=1),
        # the menu: a slow minor walk
        "menu_theme": theme([["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C3", "E3", "G4"], ["G3", "B3", "D4"]], 4.0, seed=2),
        # the game: darker, with a heartbeat under it
        "game_theme": theme([["D3", "F3", "A3"], ["Bb2", "D3", "F3"], ["G2", "Bb2", "D3"], ["A2", "C#3", "E3"]], 4.0,
                            pulse=0.5, seed=3),
        # the end pages: open and calm
        "end_theme": theme([["C3", "G3", "E4"], ["G2", "D3", "B3"], ["A2", "E3", "C4"], ["F2", "C3", "A3"]], 4.0, seed=4),
    }
    sounds = {
        "button": normalize(click(), SOUND_PEAK * 0.7),
        "variant_chosen": normalize(notes(["E5", "A5"], 0.07, 0.12, decay=14), SOUND_PEAK),
        "buy": normalize(notes(["B5", "E6"], 0.08, 0.18, partials=(1.0, 0.5, 0.2), decay=10), SOUND_PEAK),
        "results": normalize(notes(["C5", "E5", "G5"], 0.11, 0.3, decay=7), SOUND_PEAK),
        "prize": normalize(notes(["C5", "E5", "G5", "C6"], 0.09, 0.45, partials=(1.0, 0.4, 0.25, 0.1), decay=5),
                           SOUND_PEAK),
        "proj_on": normalize(thump(True), SOUND_PEAK),
        "proj_off": normalize(thump(False), SOUND_PEAK),
    }
    for name, samples in {**themes, **sounds}.items():
        write(os.path.join(folder, name + ".wav"), samples)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
