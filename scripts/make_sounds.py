#!/usr/bin/env python3
"""Writes Lumetra's own event sounds into data/sounds/: short chimes made of
sine tones with a soft attack and a bell-like decay, 16 kHz, 16-bit mono WAV.
Run it again after changing a sound; the files are committed."""
import math
import os
import struct
import sys
import wave

RATE = 16000

# Note names to frequencies (A4 = 440 Hz).
NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(note):
    name, octave = note[0], int(note[1:])
    return 440.0 * 2 ** ((NOTES[name] + 12 * (octave - 4)) / 12)


def chime(notes, step=0.11, ring=0.35, volume=0.35):
    """Notes struck one after another, each ringing on under the next."""
    length = int(RATE * (step * (len(notes) - 1) + ring))
    samples = [0.0] * length
    for i, note in enumerate(notes):
        f = freq(note)
        start = int(RATE * step * i)
        for n in range(length - start):
            t = n / RATE
            attack = min(1.0, t / 0.004)
            decay = math.exp(-t * 9.0)
            tone = math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t)
            samples[start + n] += volume * attack * decay * tone / 1.3
    # Fade the very end so the sound never stops with a click.
    fade = int(RATE * 0.02)
    for n in range(fade):
        samples[length - 1 - n] *= n / fade
    return samples


SOUNDS = {
    "Ding.wav": ["E6"],
    "NewMail1.wav": ["C6", "E6", "G6"],
    "OpenMsg1.wav": ["G5", "C6"],
    "FusenMsg1.wav": ["E6", "E6"],
    "NonMail1.wav": ["G5", "C5"],
    "MyName.wav": ["A5", "D6", "A5"],
    "Newnews1.wav": ["C6", "G6"],
    "lumetra.wav": ["C5", "E5", "G5", "C6"],
    "MailMsg1.wav": ["D6", "A5"],
    "OpenMail1.wav": ["F5", "A5"],
    "NewMailMsg1.wav": ["C6", "E6"],
    "MailNewsMsg1.wav": ["E6", "C6"],
    "UpNews.wav": ["G5", "B5", "D6"],
    "HitNews.wav": ["A6", "A6", "A6"],
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "data", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, notes in SOUNDS.items():
        samples = chime(notes, step=0.08 if name == "HitNews.wav" else 0.11)
        frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
        with wave.open(os.path.join(folder, name), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
    return 0


if __name__ == "__main__":
    sys.exit(main())
