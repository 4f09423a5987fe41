#!/usr/bin/python3
"""Times Pillow's GIF encoder on the benchmark pictures: the save call alone.

    dunmik_bench --write-pictures DIR --benchmark_filter=none
    pillow_gif_save.py DIR

reads DIR/<picture>.raw (1600 x 1600, one byte per pixel), makes a palette
image with the same grey ramp dunmik writes, and times Image.save(..., "GIF").
"""
import os
import statistics
import sys
import time

from PIL import Image

PICTURES = [("photo64", 64), ("photo16", 16), ("chart16", 16)]
SIZE = (1600, 1600)
RUNS = 15


def main():
    directory = sys.argv[1]
    for name, entries in PICTURES:
        with open(os.path.join(directory, name + ".raw"), "rb") as raw:
            picture = Image.frombytes("P", SIZE, raw.read())
        ramp = []
        for i in range(entries):
            grey = i * 255 // (entries - 1)
            ramp += [grey, grey, grey]
        picture.putpalette(ramp)
        out = os.path.join(directory, name + "_pillow.gif")
        picture.save(out, "GIF")  # warm-up
        times = []
        for _ in range(RUNS):
            start = time.perf_counter()
            picture.save(out, "GIF")
            times.append(time.perf_counter() - start)
        os.remove(out)
        print(f"pillow_save/{name}: median {statistics.median(times) * 1000:.2f} ms, "
              f"min {min(times) * 1000:.2f} ms, {RUNS} runs")


if __name__ == "__main__":
    main()
