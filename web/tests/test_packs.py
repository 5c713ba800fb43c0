"""How web/packs.py shares a pack folder out, on a small folder made here."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import packs  # noqa: E402

ACTIVITIES = ["StoryView", "MakeUpView", "DressupView", "GroomDressup", "WeddingDay", "DoliDecor", "JoharView"]


class ShareOut(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.files = {}
        reads = {
            "testSplash": {"splash.png"},
            "LevelScreen": {"map.png"},
            "StoryView": {"page_1.png", "menu.png"},
            "MakeUpView": {"hair_3.png", "menu.png", "face.png"},
            "DressupView": {"hair_3.png", "menu.png", "dress 1.png"},
            "GroomDressup": {"menu.png"},
            "WeddingDay": {"hair_3.png", "dress 1.png", "menu.png"},
            "JoharView": {"four.png"},
        }
        for scene in ACTIVITIES[1:4]:
            reads.setdefault(scene, set()).add("four.png")
        self.reads = reads
        for name in ["splash.png", "map.png", "page_1.png", "page_2.png", "menu.png", "hair_3.png", "hair_12.png",
                     "face.png", "dress 1.png", "four.png", "orphan.mp3"]:
            data = (name * 7).encode()
            self.files[name] = data
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        self.contents, self.chain, self.scenes = packs.share_out(sorted(self.files), self.reads)

    def home(self, name):
        return next(p for p, names in self.contents.items() if name in names)

    def test_each_file_goes_where_the_rule_says(self):
        cases = [
            ("splash.png", "boot"),    # the splash's
            ("map.png", "start"),      # the map's
            ("menu.png", "start"),     # five activities or more
            ("four.png", "makeup"),    # four activities: the first of them in the map's order
            ("page_1.png", "story"),
            ("page_2.png", "story"),   # never opened: goes with its numbered sibling
            ("hair_12.png", "makeup"),
            ("face.png", "makeup"),
            ("dress 1.png", "dressup"),
            ("orphan.mp3", "start"),   # never opened, no sibling: where every scene finds it
        ]
        for name, pack in cases:
            with self.subTest(name=name):
                self.assertEqual(self.home(name), pack)

    def test_a_later_activity_waits_for_the_packs_holding_what_it_shares(self):
        self.assertEqual(self.scenes["MakeUpView"], ["boot", "start", "makeup"])
        self.assertEqual(self.scenes["DressupView"], ["boot", "start", "makeup", "dressup"])
        self.assertEqual(self.scenes["WeddingDay"], ["boot", "start", "makeup", "dressup", "wedding"])
        self.assertEqual(self.scenes["JoharView"], ["boot", "start", "makeup", "johar"])
        self.assertEqual(self.scenes["StoryView"], ["boot", "start", "story"])
        self.assertEqual(self.scenes["MainScreen"], ["boot", "start"])
        self.assertEqual(self.scenes["testSplash"], ["boot"])
        self.assertEqual(packs.check(self.contents, self.scenes, self.reads, self.files), [])

    def test_check_names_a_scene_that_would_miss_a_file(self):
        self.contents["makeup"].remove("face.png")
        self.contents["story"].append("face.png")
        faults = packs.check(self.contents, self.scenes, self.reads, self.files)
        self.assertEqual(faults, ["MakeUpView opens face.png, which is in story, not in ['boot', 'makeup', 'start']"])
        self.contents["start"].append("face.png")
        self.assertIn("face.png is in start and story", packs.check(self.contents, self.scenes, self.reads, self.files))

    def test_a_scene_with_no_pack_is_refused(self):
        with self.assertRaises(SystemExit):
            packs.share_out(sorted(self.files), {**self.reads, "NewScene": {"x.png"}})

    def test_written_packs_hold_their_files_and_the_table_names_them(self):
        reads = os.path.join(self.dir, "reads.txt")
        with open(reads, "w") as f:
            for scene, names in self.reads.items():
                for n in sorted(names):
                    f.write(f"read {scene} {n}\n")
        out = os.path.join(self.dir, "out")
        run = subprocess.run([sys.executable, packs.__file__, "--pack", self.dir, "--reads", reads, "--out", out],
                             capture_output=True, text=True)
        # reads.txt itself sits in the pack folder: never opened, no sibling, so in the start pack.
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(out, "packs.json")) as f:
            table = json.load(f)
        self.assertEqual([p["name"] for p in table["packs"]], [p for p, _ in packs.PACKS])
        self.assertEqual(table["scenes"]["DressupView"], ["boot", "start", "makeup", "dressup"])
        seen = {}
        for p in table["packs"]:
            with open(os.path.join(out, p["file"]), "rb") as f:
                data = f.read()
            self.assertEqual(len(data), p["bytes"])
            (length,) = struct.unpack_from("<I", data)
            at = 4 + length
            for name, size in json.loads(data[4:at]):
                seen[name] = data[at:at + size]
                at += size
            self.assertEqual(at, len(data))
        for name, data in self.files.items():
            self.assertEqual(seen[name], data, name)

    def test_a_damaged_list_is_refused_with_its_line(self):
        bad = os.path.join(self.dir, "bad.txt")
        with open(bad, "w") as f:
            f.write("read MakeUpView face.png\nreed StoryView x.png\n")
        with self.assertRaises(SystemExit) as e:
            packs.read_list(bad)
        self.assertIn("bad.txt:2", str(e.exception))


if __name__ == "__main__":
    unittest.main()
