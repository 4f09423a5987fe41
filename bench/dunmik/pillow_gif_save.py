#!/usr/bin/python3
"""Times Pillow's GIF encoder on the benchmark pictures: the save call alone.

    dunmik_bench --write-pictures DIR --benchmark_filter=none
    pillow_gif_save.py DIR

reads DIR/<picture>.raw (one byte per pixel), makes a palette
image with the same grey ramp dunmik writes, and times Image.save(..., "GIF").
"""
import os
import statistics
import sys
import time

from PIL import Image

PICTURES = [("photo64", 64, 1600), ("photo16", 16, 1600), ("chart16", 16, 1600),
            ("photo16_400", 16, 400), ("chart16_400", 16, 400)]
RUNS = 15


def main():
    directory = sys.argv[1]
    for name, entries, size in PICTURES:
        with open(os.path.join(directory, name + ".raw"), "rb") as raw:
            picture = Image.frombytes("P", (size, size), raw.read())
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
