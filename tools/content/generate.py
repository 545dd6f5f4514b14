#!/usr/bin/env python3
"""Regenerates every file under resources/ that our content generators own.

Usage: python3 tools/content/generate.py [--out DIR] [--only blocks,monsters,...] [--jobs N] [--no-fonts]
Output is byte-for-byte reproducible: fixed seeds, sorted iteration, no timestamps.
"""
import argparse
import importlib
import multiprocessing
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

# Each module has build(root). Fonts shell out to the Debian subsetter and may be skipped.
MODULES = ["ui", "app_icon", "crosspromo", "ads", "characters", "audio", "blocks", "monsters", "meshes", "world", "texts", "fonts"]


def run(args):
    name, root = args
    t = time.time()
    importlib.import_module(name).build(root)
    return name, time.time() - t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.normpath(os.path.join(HERE, "..", "..", "resources")))
    ap.add_argument("--only", default="")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--no-fonts", action="store_true")
    a = ap.parse_args()
    mods = a.only.split(",") if a.only else list(MODULES)
    if a.no_fonts and "fonts" in mods:
        mods.remove("fonts")
    os.makedirs(a.out, exist_ok=True)
    jobs = [(m, a.out) for m in mods]
    if a.jobs > 1 and len(jobs) > 1:
        with multiprocessing.get_context("fork").Pool(a.jobs) as pool:
            results = pool.map(run, jobs, chunksize=1)
    else:
        results = [run(j) for j in jobs]
    for name, secs in results:
        print(f"{name:12s} {secs:6.1f} s")


if __name__ == "__main__":
    main()
