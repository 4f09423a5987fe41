#!/usr/bin/env python3
"""A recording of any length on standard output, for measuring olmar-rx's
memory on it without a file of that size: a WAV stream (sizes 0xFFFFFFFF,
as a writer that cannot know them states) of one transmission, given as a
16-bit mono WAV (torva --audio), repeated with band noise between.

    long_recording.py sent.wav HOURS [GAP_SECONDS] | olmar-rx - rx/long
"""
import array
import random
import struct
import sys
import wave


def main():
    sent, hours = sys.argv[1], float(sys.argv[2])
    gap = float(sys.argv[3]) if len(sys.argv) > 3 else 1200
    with wave.open(sent, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit("long_recording.py: the transmission must be a 16-bit mono WAV")
        rate = w.getframerate()
        transmission = w.readframes(w.getnframes())
    out = sys.stdout.buffer
    out.write(b"RIFF" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE")
    out.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16))
    out.write(b"data" + struct.pack("<I", 0xFFFFFFFF))
    left = int(hours * 3600 * rate)
    # Ten seconds of noise, repeated: the gaps need not differ.
    rng = random.Random(1)
    noise = array.array("h", (max(-32767, min(32767, int(rng.gauss(0, 800)))) for _ in range(10 * rate)))
    if sys.byteorder != "little":
        noise.byteswap()
    noise = noise.tobytes()
    while left > 0:
        piece = transmission[: 2 * left]
        out.write(piece)
        left -= len(piece) // 2
        quiet = min(left, int(gap * rate))
        while quiet > 0:
            n = min(quiet, rate * 10)
            out.write(noise[: 2 * n])
            quiet -= n
            left -= n


if __name__ == "__main__":
    main()
