#!/usr/bin/env python3
"""Packs the game's content for the page, by the screens that open it:
  core        what the logo and the main menu open (core-content.txt), loaded before the game starts;
  screens     the category list, its popups and the menu's, every font: what PLAY opens
              (screens-content.txt);
  help        help, credits and the settings, which the other buttons of the screens open
              (help-content.txt);
  maps        what every category's map shares (maps-content.txt);
  map-KEY     one category's map pictures (images/hi/maps/map_screen_KEY_N.png);
  game        the game screen and its effects: everything no other package claims.
A file goes to the first list that matches it, in the order --lists names them (a map picture to
its map-KEY after the first). The page loads them one at a time behind the menu in the order the
screens need them and holds a press only until the packages of the screens it can open have
arrived. Paths are under assets/; both trees (the generated content and the hand-made text) go
under /game/assets. Writes content-NAME.data and .js per package and content-packages.json
(name, bytes, files)."""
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


def package_of(rel, lists):
    for i, (name, pats) in enumerate(lists):
        if any(fnmatch.fnmatchcase(rel, p) for p in pats):
            return name
        if i == 0:
            m = MAP.match(rel)
            if m:
                return "map-" + m.group(1)
    return "game"


def read_lists(specs):
    out = []
    for spec in specs:
        name, _, path = spec.partition("=")
        if not name or not path or name == "game" or name.startswith("map-"):
            sys.exit("package_content.py: --lists takes NAME=FILE (not game or map-*), got %r" % spec)
        out.append((name, patterns(path)))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--packager")
    ap.add_argument("--generated")
    ap.add_argument("--hand-made")
    ap.add_argument("--lists", nargs="+", required=True, metavar="NAME=FILE",
                    help="the packages' lists, core first, in the order a file is matched")
    ap.add_argument("--out", required=True)
    ap.add_argument("--which", nargs="+", metavar="PATH", help="only print the package each PATH (under assets/) goes to")
    a = ap.parse_args()
    lists = read_lists(a.lists)
    if a.which:
        for path in a.which:
            print(path, package_of(path, lists))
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
                part = package_of(rel, lists)
                dst = os.path.join(stage, part, rel)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shutil.copyfile(src, dst)
                counts[part] = counts.get(part, 0) + 1
                sizes[part] = sizes.get(part, 0) + os.path.getsize(src)
    os.makedirs(a.out, exist_ok=True)
    for old in os.listdir(a.out):
        if re.match(r"content-.*\.(data|js)$", old):
            os.remove(os.path.join(a.out, old))
    order = [name for name, _ in lists] + ["game"] + sorted(p for p in counts if p.startswith("map-"))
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
