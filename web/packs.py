#!/usr/bin/env python3
"""The browser build's asset packs: a start pack and one pack per activity.

The pack folder's files are shared out by what each scene of the demo tour opened
(web/scene-files.txt, written by the headless player's `dump reads`):

  * a file the splash reads is in the boot pack, the least the game starts with;
  * a file the main screen or the map reads, or that most activities read (five of the seven
    or more: the settings menu and its sounds), is in the start pack, which comes while the
    splash shows;
  * any other file read by activities is in the pack of the first of them in the map's order,
    and each later one waits for that pack too;
  * a file the tour never opened follows the files whose names differ from its own only in
    their numbers (hair 7 goes where hair 3 went); one with no such sibling is in the start
    pack, where every scene finds it.

A pack is one file: a 4-byte little-endian length, that many bytes of a JSON list of
[name, size] pairs, then the files' bytes in that order. packs.json names each pack's file,
its size and the packs it waits for, and the packs each scene needs.

  packs.py --pack DIR --reads web/scene-files.txt --out DIR    writes the packs and packs.json
  packs.py --pack DIR --reads web/scene-files.txt --check      only checks every scene's files
"""
import argparse
import json
import os
import re
import struct
import sys

# In the map's order, which is the order the packs are fetched in.
PACKS = [
    ("boot", ["testSplash"]),
    ("start", ["MainScreen", "LevelScreen"]),
    ("story", ["StoryView"]),
    ("makeup", ["MakeUpView"]),
    ("dressup", ["DressupView"]),
    ("groom", ["GroomDressup"]),
    ("wedding", ["WeddingDay"]),
    ("doli", ["DoliDecor"]),
    ("johar", ["JoharView"]),
]
MOST_ACTIVITIES = 5


def read_list(path):
    """{scene: set of names} from 'read SCENE NAME' lines (a name may hold spaces)."""
    reads = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split(" ", 2)
            if len(parts) != 3 or parts[0] != "read":
                raise SystemExit(f"packs: {path}:{number}: not 'read SCENE NAME': {line!r}")
            reads.setdefault(parts[1], set()).add(parts[2])
    return reads


def pattern(name):
    return re.sub(r"\d+", "#", name)


def share_out(files, reads):
    """({pack: [names]}, {pack: [packs it waits for, itself last]}, {scene: [packs]})."""
    pack_of_scene = {scene: pack for pack, scenes in PACKS for scene in scenes}
    unknown = sorted(set(reads) - set(pack_of_scene))
    if unknown:
        raise SystemExit("packs: scenes with no pack: " + ", ".join(unknown))
    first_packs = ["boot", "start"]   # in before any activity opens
    activities = [pack for pack, _ in PACKS if pack not in first_packs]
    order = {pack: i for i, (pack, _) in enumerate(PACKS)}

    users = {}   # name -> packs whose scenes read it
    for scene, names in reads.items():
        for name in names:
            users.setdefault(name, set()).add(pack_of_scene[scene])
    by_pattern = {}
    for name, packs in users.items():
        by_pattern.setdefault(pattern(name), set()).update(packs)

    contents = {pack: [] for pack, _ in PACKS}
    needs = {pack: set() for pack, _ in PACKS}
    for name in sorted(files):
        packs = users.get(name) or by_pattern.get(pattern(name)) or {"start"}
        early = [p for p in first_packs if p in packs]
        if early:
            contents[early[0]].append(name)
            continue
        if len([p for p in packs if p in activities]) >= MOST_ACTIVITIES:
            contents["start"].append(name)
            continue
        first = min(packs, key=order.get)
        contents[first].append(name)
        for p in packs:
            if p != first:
                needs[p].add(first)
    # What a pack waits for, in fetch order, ending on itself.
    chain = {}
    for pack, _ in PACKS:
        seen, todo = set(), [pack]
        while todo:
            p = todo.pop()
            if p not in seen:
                seen.add(p)
                todo.extend(needs[p])
        chain[pack] = sorted(seen, key=order.get)
    # The splash needs the boot pack; every other scene the start pack too, always fetched first.
    scenes = {}
    for pack, names in PACKS:
        early = ["boot"] if pack == "boot" else first_packs
        for scene in names:
            scenes[scene] = early + [p for p in chain[pack] if p not in first_packs]
    return contents, chain, scenes


def check(contents, scenes, reads, files):
    """Every scene finds each file it read in the packs loaded when it opens; each file is in
    exactly one pack. Returns the faults as lines."""
    faults = []
    home = {}
    for pack, names in contents.items():
        for name in names:
            if name in home:
                faults.append(f"{name} is in {home[name]} and {pack}")
            home[name] = pack
    for name in sorted(set(files) - set(home)):
        faults.append(f"{name} is in no pack")
    for scene, names in sorted(reads.items()):
        loaded = set(scenes.get(scene, []))
        for name in sorted(names):
            if name not in files:
                continue   # not a pack file (the bundle's, the player's own)
            if home.get(name) not in loaded:
                faults.append(f"{scene} opens {name}, which is in {home.get(name)}, not in {sorted(loaded)}")
    return faults


def write_pack(path, folder, names):
    index = json.dumps([[n, os.path.getsize(os.path.join(folder, n))] for n in names],
                       separators=(",", ":")).encode()
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(struct.pack("<I", len(index)))
        out.write(index)
        for n in names:
            with open(os.path.join(folder, n), "rb") as f:
                out.write(f.read())
    os.replace(tmp, path)
    return os.path.getsize(path)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pack", required=True)
    ap.add_argument("--reads", required=True)
    ap.add_argument("--out")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args(argv)
    files = sorted(n for n in os.listdir(args.pack) if os.path.isfile(os.path.join(args.pack, n)))
    reads = read_list(args.reads)
    contents, chain, scenes = share_out(files, reads)
    faults = check(contents, scenes, reads, files)
    for f in faults:
        print("packs: " + f, file=sys.stderr)
    if faults:
        return 1
    if args.check:
        for pack, _ in PACKS:
            size = sum(os.path.getsize(os.path.join(args.pack, n)) for n in contents[pack])
            print(f"pack {pack}: {len(contents[pack])} files, {size} bytes, waits for {' '.join(chain[pack][:-1]) or '-'}")
        return 0
    if not args.out:
        ap.error("--out or --check")
    os.makedirs(args.out, exist_ok=True)
    table = {"packs": [], "scenes": scenes}
    for pack, _ in PACKS:
        file = f"pack-{pack}.data"
        size = write_pack(os.path.join(args.out, file), args.pack, contents[pack])
        table["packs"].append({"name": pack, "file": file, "bytes": size, "needs": chain[pack][:-1]})
    with open(os.path.join(args.out, "packs.json.tmp"), "w", encoding="utf-8") as f:
        json.dump(table, f, separators=(",", ":"))
    os.replace(os.path.join(args.out, "packs.json.tmp"), os.path.join(args.out, "packs.json"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
