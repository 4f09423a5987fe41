#!/usr/bin/python3
"""A minimal weather-fax receiver in numpy: the yardstick that olmar-rx's
whole-process decode time is compared with (one processor each).

It does what any receiver must and nothing more: mixes the recording down
around the carrier, low-passes it with an FFT overlap-add filter, keeps
every D-th sample, takes the instantaneous frequency from the phase step
(the discriminator), folds the phasing lines by the nominal line period to
find the line start, and reads the picture line by line into a PGM file.

    numpy_receiver.py INPUT.wav OUTPUT.pgm [--lpm 120] [--pixels 800]
"""
import argparse
import wave

import numpy as np


def read_wav(name):
    with wave.open(name, "rb") as f:
        if f.getsampwidth() != 2:
            raise SystemExit(f"{name}: only 16-bit PCM")
        rate, channels = f.getframerate(), f.getnchannels()
        data = np.frombuffer(f.readframes(f.getnframes()), dtype="<i2")
    return rate, data[::channels].astype(np.float32) / 32768


def low_pass_taps(cutoff, transition, rate):
    """Hamming-windowed sinc; its edge is about 3.3 / N of the rate wide."""
    count = int(np.ceil(3.3 * rate / transition)) | 1
    n = np.arange(count) - (count - 1) / 2
    taps = 2 * cutoff / rate * np.sinc(2 * cutoff / rate * n) * np.hamming(count)
    return taps / taps.sum()


def demodulate(samples, rate, centre=1900.0, half_band=1100.0, transition=400.0, block=3 << 11):
    """The frequency track at a working rate of about 11 kHz. The recording
    goes through in blocks (mixed, filtered by overlap-add, decimated), so
    no temporary is larger than a block; blocks of 6144 samples (FFTs of
    8192) were the fastest of those tried, from 3072 to 49152."""
    decimation = max(1, round(rate / 11025))
    block -= block % decimation  # every block keeps the same phase of outputs
    taps = low_pass_taps(half_band + transition / 2, transition, rate)
    size = 1 << int(np.ceil(np.log2(block + len(taps) - 1)))
    spectrum = np.fft.fft(taps, size)
    turn = np.exp(-2j * np.pi * centre / rate * np.arange(block))
    delay = (len(taps) - 1) // 2
    tail = np.zeros(size - block, dtype=np.complex128)
    pieces = []
    for at in range(0, len(samples) + size - block, block):
        piece = samples[at:at + block]
        mixed = piece * turn[:len(piece)] * np.exp(-2j * np.pi * centre / rate * at)
        out = np.fft.ifft(np.fft.fft(mixed, size) * spectrum)
        out[:size - block] += tail
        tail = out[block:]
        # Only every decimation-th output is kept, aligned to the filter's delay.
        pieces.append(out[delay % decimation:block:decimation].astype(np.complex64))
    filtered = np.concatenate(pieces)[delay // decimation:][:(len(samples) + decimation - 1) // decimation]
    step = np.angle(filtered[1:] * np.conj(filtered[:-1]))
    return rate / decimation, centre + step * (rate / decimation) / (2 * np.pi)


def line_start(track, period, black, white):
    """The phase of the line start: the white pulses of the mostly black
    phasing lines, folded over one line period."""
    lines = len(track) // period
    rows = track[:lines * period].reshape(lines, period)
    phasing = rows[np.median(rows, axis=1) < (black + white) / 2][:60]
    if len(phasing) == 0:
        return 0
    fold = (phasing > (black + white) / 2).sum(axis=0)
    return int(np.argmax(np.convolve(np.concatenate([fold, fold]), np.ones(period // 25), "valid")[:period]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--lpm", type=float, default=120)
    parser.add_argument("--pixels", type=int, default=800)
    args = parser.parse_args()

    rate, samples = read_wav(args.input)
    working, frequency = demodulate(samples, rate)
    black, white = np.percentile(frequency, [2, 98])
    period = int(round(working * 60 / args.lpm))
    start = line_start(frequency, period, black, white)
    rows = frequency[start:]
    rows = rows[:len(rows) // period * period].reshape(-1, period)
    # Pixel centres across the line, each the mean of its stretch.
    edges = np.linspace(0, period, args.pixels + 1).astype(int)
    pixels = np.add.reduceat(rows, edges[:-1], axis=1) / np.diff(edges)
    levels = np.clip(np.rint((pixels - black) * 255 / (white - black)), 0, 255).astype(np.uint8)
    with open(args.output, "wb") as out:
        out.write(b"P5 %d %d 255\n" % (levels.shape[1], levels.shape[0]))
        out.write(levels.tobytes())


if __name__ == "__main__":
    main()
