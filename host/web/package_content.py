#!/usr/bin/env python3
"""Packs the game's content for the page, by the screens that open it:
  core        what the logo and the main menu open (core-content.txt), loaded before the game starts;
  screens     the category list, help, credits, settings and the popups: what a press on the menu
              can open (screens-content.txt);
  game        the game screen and its effects: everything no other package claims;
  map-KEY     one category's map pictures (images/hi/maps/map_screen_KEY_N.png).
The page loads them in that order behind the menu (the open categories' maps before the game) and
holds a press only until the package of the screen it opens has arrived. Paths are under assets/;
both trees (the generated content and the hand-made text) go under /game/assets. Writes
content-NAME.data and .js per package and content-packages.json (name, bytes, files)."""
import argparse
import fnmatch
import json
import os
import re
import shutil
import subprocess
import sys

MAP = re.compile(r"images/hi/maps/map_screen_(.+)_\d+\.png$")


def patterns(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                out.append(line)
    return out


def package_of(rel, core, screens):
    if any(fnmatch.fnmatchcase(rel, p) for p in core):
        return "core"
    m = MAP.match(rel)
    if m:
        return "map-" + m.group(1)
    if any(fnmatch.fnmatchcase(rel, p) for p in screens):
        return "screens"
    return "game"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--packager")
    ap.add_argument("--generated")
    ap.add_argument("--hand-made")
    ap.add_argument("--core-list", required=True)
    ap.add_argument("--screens-list", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--which", nargs="+", metavar="PATH", help="only print the package each PATH (under assets/) goes to")
    a = ap.parse_args()
    core, screens = patterns(a.core_list), patterns(a.screens_list)
    if a.which:
        for path in a.which:
            print(path, package_of(path, core, screens))
        return

    stage = os.path.join(a.out, "..", "content-stage")
    shutil.rmtree(stage, ignore_errors=True)
    counts, sizes = {}, {}
    for root in (a.generated, a.hand_made):
        for dirpath, _, files in os.walk(root):
            for name in files:
                src = os.path.join(dirpath, name)
                rel = os.path.relpath(src, root).replace(os.sep, "/")
                if name.startswith(".") or rel.startswith("server/"):
                    continue  # stamps; the server's own pictures are not the game's
                part = package_of(rel, core, screens)
                dst = os.path.join(stage, part, rel)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shutil.copyfile(src, dst)
                counts[part] = counts.get(part, 0) + 1
                sizes[part] = sizes.get(part, 0) + os.path.getsize(src)
    os.makedirs(a.out, exist_ok=True)
    for old in os.listdir(a.out):
        if re.match(r"content-.*\.(data|js)$", old):
            os.remove(os.path.join(a.out, old))
    order = ["core", "screens", "game"] + sorted(p for p in counts if p.startswith("map-"))
    manifest = []
    for part in order:
        if part not in counts:
            continue
        src = os.path.join(stage, part)
        # Run in the page's folder: the loader names its package as the page will ask for it.
        cmd = [sys.executable, os.path.abspath(a.packager), "content-%s.data" % part,
               "--preload", os.path.abspath(src) + "@/game/assets", "--js-output=content-%s.js" % part,
               "--no-node"]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=a.out)
        data = os.path.getsize(os.path.join(a.out, "content-%s.data" % part))
        manifest.append({"name": part, "bytes": data, "files": counts[part]})
        print("content-%s: %d files, %d bytes" % (part, counts[part], sizes[part]))
    with open(os.path.join(a.out, "content-packages.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, separators=(",", ":"))
    shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    main()
