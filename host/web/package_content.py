#!/usr/bin/env python3
"""Packs the game's content for the page: the files the first screens need (the patterns of
core-content.txt, paths under assets/) into content-core, which the page loads before the game
starts, and all the rest into content-rest, which it loads while the logo and the menu show.
Both trees (the generated content and the hand-made text) go under /game/assets."""
import argparse
import fnmatch
import os
import shutil
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--packager", required=True)
    ap.add_argument("--generated", required=True)
    ap.add_argument("--hand-made", required=True)
    ap.add_argument("--core-list", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    patterns = []
    with open(a.core_list, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                patterns.append(line)

    stage = os.path.join(a.out, "..", "content-stage")
    shutil.rmtree(stage, ignore_errors=True)
    counts = {"core": 0, "rest": 0}
    sizes = {"core": 0, "rest": 0}
    for root in (a.generated, a.hand_made):
        for dirpath, _, files in os.walk(root):
            for name in files:
                src = os.path.join(dirpath, name)
                rel = os.path.relpath(src, root).replace(os.sep, "/")
                if name.startswith(".") or rel.startswith("server/"):
                    continue  # stamps; the server's own pictures are not the game's
                part = "core" if any(fnmatch.fnmatchcase(rel, p) for p in patterns) else "rest"
                dst = os.path.join(stage, part, rel)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shutil.copyfile(src, dst)
                counts[part] += 1
                sizes[part] += os.path.getsize(src)
    os.makedirs(a.out, exist_ok=True)
    for part in ("core", "rest"):
        src = os.path.join(stage, part)
        os.makedirs(src, exist_ok=True)
        # Run in the page's folder: the loader names its package as the page will ask for it.
        cmd = [sys.executable, os.path.abspath(a.packager), "content-%s.data" % part,
               "--preload", os.path.abspath(src) + "@/game/assets", "--js-output=content-%s.js" % part,
               "--no-node"]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=a.out)
        print("content-%s: %d files, %d bytes" % (part, counts[part], sizes[part]))
    shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    main()
