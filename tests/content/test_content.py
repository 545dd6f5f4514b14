#!/usr/bin/env python3
"""Checks the game's generated content: paths, catalogue, backgrounds, texts, fonts, sounds, size, reproducibility.

Run from the project root: python3 tests/content/test_content.py
"""
import filecmp
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "resources")
TOOLS = os.path.join(ROOT, "tools", "content")
sys.path.insert(0, TOOLS)

from hl import cmap  # noqa: E402

EXTENSIONS = (".png", ".wav", ".json", ".ttf", ".otf")
CHALLENGE_KINDS = ["ScoreDailyTotal", "ScoreDailyBest", "CoinPlayTotal", "ContinueDailyTotal", "JumpDailyTotal"]
CROSS_PROMO = ["Veltrip", "Orbanet", "Cindral"]
BG_FIELDS = {
    "skyTop": "colour", "skyBtm": "colour", "wallColor": "colour", "wallHeightFogDist": "number",
    "wallFarTop": "colour", "wallFarBtm": "colour", "wallFarMetal": "number", "wallFarSmooth": "number",
    "wallNearTop": "colour", "wallNearBtm": "colour", "wallNearMetal": "number", "wallNearSmooth": "number",
    "wallTexName": "string", "wallTexPath": "string",
}
# folders the generators own, compared byte for byte after a regenerate
GENERATED = ["Audio", "Data/Bg", "Fonts", "Localization", "Mesh", "Textures"]


def resolve(path):
    for ext in EXTENSIONS:
        p = os.path.join(RES, *path.split("/")) + ext
        if os.path.isfile(p):
            return p
    return None


def listing(folder, ext=".png"):
    """The loader lists a folder by name; stems in that order."""
    d = os.path.join(RES, *folder.split("/"))
    return [f[:-len(ext)] for f in sorted(os.listdir(d)) if f.endswith(ext)]


def png_header(path):
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path}: not a PNG")
    w, h, depth, ctype = struct.unpack(">IIBB", head[16:26])
    return w, h, depth, ctype


def terms():
    with open(os.path.join(RES, "Localization", "Terms.json"), encoding="utf-8") as f:
        return json.load(f)


class Paths(unittest.TestCase):
    def test_every_path_the_game_loads_resolves(self):
        with open(os.path.join(TOOLS, "required_paths.txt"), encoding="utf-8") as f:
            paths = [l.strip() for l in f if l.strip() and not l.lstrip().startswith("#")]
        self.assertGreater(len(paths), 40)
        missing = [p for p in paths if resolve(p) is None]
        self.assertEqual(missing, [])

    def test_every_png_is_8bit_rgba_and_every_sidecar_fits(self):
        bad = []
        for dirpath, _, files in os.walk(RES):
            for f in files:
                p = os.path.join(dirpath, f)
                if f.endswith(".png"):
                    w, h, depth, ctype = png_header(p)
                    if depth != 8 or ctype != 6:
                        bad.append(f"{p}: depth {depth} colour type {ctype}")
                elif f.endswith(".sprite.json"):
                    with open(p, encoding="utf-8") as fh:
                        meta = json.load(fh)
                    w, h, _, _ = png_header(p[:-len(".sprite.json")] + ".png")
                    l, b, r, t = meta["border"]
                    if l + r > w or b + t > h or min(l, b, r, t) < 0 or meta.get("pixelsPerUnit", 0) <= 0:
                        bad.append(f"{p}: border {meta['border']} does not fit {w}x{h}")
        self.assertEqual(bad, [])

    def test_resources_stay_under_40_mb(self):
        total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(RES) for f in fs)
        self.assertLess(total, 40 * 1024 * 1024)


class Catalogue(unittest.TestCase):
    def test_category_counts_and_defaults(self):
        patterns = listing("Textures/Character/Pattern")
        flags = listing("Textures/Character/Flag")
        tails = listing("Textures/Character/Tail")
        mons = listing("Textures/Character/Mon")
        self.assertEqual(len(patterns) % 2, 0, "patterns come in pairs")
        self.assertGreaterEqual(len(patterns) // 2, 30)
        self.assertEqual(len(flags), 50)
        self.assertEqual(len(tails), 20)
        self.assertEqual(len(mons), 12)
        self.assertEqual("Pattern" + patterns[0], "Pattern00")
        self.assertEqual("Tail" + tails[0], "Tail00")

    def test_pattern_pairs_belong_together(self):
        patterns = listing("Textures/Character/Pattern")
        for i in range(0, len(patterns), 2):
            self.assertEqual(patterns[i + 1], patterns[i] + "b", f"pair {i // 2} is split by the name order")

    def test_item_names_are_unique_across_categories(self):
        names = (["Pattern" + n for n in listing("Textures/Character/Pattern")[::2]]
                 + ["Flag" + n for n in listing("Textures/Character/Flag")]
                 + ["Tail" + n for n in listing("Textures/Character/Tail")]
                 + listing("Textures/Character/Mon"))
        self.assertEqual(len(names), len(set(names)))

    def test_character_textures_are_128_px(self):
        for folder in ("Pattern", "Flag", "Tail", "Mon"):
            for n in listing("Textures/Character/" + folder):
                w, h, _, _ = png_header(os.path.join(RES, "Textures", "Character", folder, n + ".png"))
                self.assertEqual((w, h), (128, 128), f"{folder}/{n}")

    def test_every_monster_has_one_to_three_head_meshes(self):
        for name in listing("Textures/Character/Mon"):
            with self.subTest(monster=name):
                with open(os.path.join(RES, "Mesh", "Mon", name + ".json"), encoding="utf-8") as f:
                    self.assertTrue(1 <= len(json.load(f)["meshes"]) <= 3)

    def test_every_mesh_is_well_formed(self):
        for d, _, fs in os.walk(os.path.join(RES, "Mesh")):
            for fn in fs:
                if not fn.endswith(".json"):
                    continue
                with self.subTest(mesh=fn), open(os.path.join(d, fn), encoding="utf-8") as f:
                    meshes = json.load(f)["meshes"]
                    self.assertTrue(meshes)
                    for m in meshes:
                        self.check_mesh(m)

    def check_mesh(self, m):
        nv = len(m["positions"]) // 3
        self.assertGreater(nv, 0)
        self.assertEqual(len(m["positions"]), 3 * nv)
        self.assertEqual(len(m["normals"]), 3 * nv)
        self.assertEqual(len(m["uvs"]), 2 * nv)
        self.assertEqual(len(m["colors"]), 4 * nv)
        self.assertEqual(len(m["indices"]) % 3, 0)
        self.assertTrue(all(0 <= i < nv for i in m["indices"]))
        self.assertTrue(all(-0.5 <= v <= 0.5 for v in m["positions"]), "a model fits the unit cube")
        self.assertTrue(all(0.0 <= v <= 1.0 for v in m["colors"]))
        self.assertEqual(self.wound_outward(m), 0, "every triangle wound like the builtin cube (clockwise outside)")
        front, back = self.colours_facing(m, -1), self.colours_facing(m, 1)
        self.assertGreater(len(front), len(back), "the detailed side (eyes, star) faces the camera at -z")

    @staticmethod
    def wound_outward(m):
        """Triangles whose right-handed edge cross product agrees with their normal (the wrong way here)."""
        p, n, idx = m["positions"], m["normals"], m["indices"]
        count = 0
        for t in range(0, len(idx), 3):
            a, b, c = idx[t:t + 3]
            u = [p[3 * b + i] - p[3 * a + i] for i in range(3)]
            v = [p[3 * c + i] - p[3 * a + i] for i in range(3)]
            cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
            if sum(cross[i] * n[3 * a + i] for i in range(3)) >= 0:
                count += 1
        return count

    @staticmethod
    def colours_facing(m, sign):
        """Distinct vertex colours on faces whose normals point along sign * z."""
        n, c = m["normals"], m["colors"]
        return {tuple(c[4 * (i // 3):4 * (i // 3) + 4]) for i in range(0, len(n), 3) if n[i + 2] * sign > 0.9}


class Backgrounds(unittest.TestCase):
    def records(self):
        out = {}
        for cat in ("Flag", "Pattern", "Monster", "Tail"):
            out[cat] = os.path.join(RES, "Data", "Bg", cat + ".json")
        for name in listing("Textures/Character/Mon"):
            out["Mon/" + name] = os.path.join(RES, "Data", "Bg", "Mon", name + ".json")
        return out

    def test_every_record_parses_with_all_fields_and_its_block_exists(self):
        for key, path in self.records().items():
            with self.subTest(record=key):
                with open(path, encoding="utf-8") as f:
                    rec = json.load(f)
                self.assertEqual(set(rec), set(BG_FIELDS))
                for field, kind in BG_FIELDS.items():
                    v = rec[field]
                    if kind == "colour":
                        self.assertEqual(set(v), {"r", "g", "b", "a"}, field)
                        self.assertTrue(all(0.0 <= v[k] <= 1.0 for k in "rgba"), field)
                    elif kind == "number":
                        self.assertIsInstance(v, (int, float), field)
                    else:
                        self.assertIsInstance(v, str, field)
                self.assertGreater(rec["wallHeightFogDist"], 0)
                self.assertIsNotNone(resolve("Textures/Block/" + rec["wallTexName"]), rec["wallTexName"])

    def test_backgrounds_differ_clearly(self):
        recs = {}
        for key, path in self.records().items():
            with open(path, encoding="utf-8") as f:
                recs[key] = json.load(f)
        keys = sorted(recs)

        def look(r):
            return [r[f][k] for f in ("skyTop", "skyBtm", "wallColor") for k in "rgb"]
        for i, a in enumerate(keys):
            for b in keys[i + 1:]:
                ra, rb = recs[a], recs[b]
                dist = math.sqrt(sum((x - y) ** 2 for x, y in zip(look(ra), look(rb))))
                self.assertTrue(ra["wallTexName"] != rb["wallTexName"] or dist > 0.5, f"{a} looks like {b}")
                self.assertGreater(dist, 0.25, f"{a} and {b} have nearly the same colours")


class Texts(unittest.TestCase):
    def test_languages(self):
        t = terms()
        names = [l["name"] for l in t["languages"]]
        self.assertGreaterEqual(len(names), 8)
        self.assertEqual(len(names), len(set(names)))
        self.assertTrue({"Korean", "Japanese", "Chinese"} & set(names))
        for l in t["languages"]:
            self.assertTrue(l["nativeName"] and l["code"], l["name"])
            self.assertIsNotNone(resolve(l["font"]), l["font"])

    def test_terms_the_game_quotes_exist(self):
        required = ["IAP/Failed", "IAP/Unknown Issue", "IAP/Try Later", "IAP/Already Purchased", "IAP/Remove Ads",
                    "IAP/Restore Purchases", "IAP/Failed Restore Purchases",
                    "Daily Reward Noti Title", "Daily Reward Noti Body"]
        required += ["Daily Challenge " + k for k in CHALLENGE_KINDS]
        required += [f"CrossPromo/{g} {s}" for g in CROSS_PROMO for s in ("Title", "Desc")]
        required += ["UI/Play", "UI/Best", "UI/Score", "UI/Continue", "UI/Settings", "UI/Shop"]
        missing = [k for k in required if k not in terms()["terms"]]
        self.assertEqual(missing, [])

    def test_every_term_in_every_language(self):
        t = terms()
        names = [l["name"] for l in t["languages"]]
        gaps = [(k, n) for k, row in t["terms"].items() for n in names if not row.get(n, "").strip()]
        self.assertEqual(gaps, [])
        extra = [(k, n) for k, row in t["terms"].items() for n in row if n not in names]
        self.assertEqual(extra, [])

    def test_every_glyph_exists_in_its_language_font(self):
        t = terms()
        fonts = {}
        for l in t["languages"]:
            path = resolve(l["font"])
            if path not in fonts:
                fonts[path] = cmap.codepoints(path)
            have = fonts[path]
            texts = [l["nativeName"]] + [row[l["name"]] for row in t["terms"].values()]
            lacking = sorted({ch for s in texts for ch in s if ord(ch) not in have and ch != "\n"})
            self.assertEqual(lacking, [], f"{l['name']} font {l['font']} lacks {''.join(lacking)!r}")
            # digits and ASCII punctuation appear at run time (scores, prices)
            self.assertTrue(all(c in have for c in range(0x20, 0x7F)), l["font"])

    def test_fonts_carry_their_licences(self):
        files = os.listdir(os.path.join(RES, "Fonts"))
        self.assertIn("LICENSE-DejaVu.txt", files)
        self.assertIn("LICENSE-NotoSansCJK.txt", files)


class Sounds(unittest.TestCase):
    def read(self, rel):
        with wave.open(resolve(rel), "rb") as w:
            frames = w.readframes(w.getnframes())
            return w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), frames

    def test_effects_are_short_mono_and_level_matched(self):
        with open(os.path.join(TOOLS, "required_paths.txt"), encoding="utf-8") as f:
            fx = [l.strip() for l in f if l.startswith("Audio/FX/")]
        self.assertEqual(len(fx), 11)
        for rel in fx:
            with self.subTest(clip=rel):
                ch, width, rate, n, frames = self.read(rel)
                self.assertEqual((ch, width, rate), (1, 2, 44100))
                self.assertLess(n / rate, 1.5)
                samples = struct.unpack(f"<{n}h", frames)
                peak_db = 20 * math.log10(max(abs(s) for s in samples) / 32767)
                self.assertTrue(-7.0 < peak_db <= -2.9, f"peak {peak_db:.1f} dBFS")

    def test_music_is_a_seamless_loop_of_a_minute_or_more(self):
        ch, width, rate, n, frames = self.read("Audio/BGM/Main")
        self.assertEqual((ch, width), (1, 2))
        self.assertGreaterEqual(n / rate, 60)
        samples = struct.unpack(f"<{n}h", frames)
        # the wrap from the last sample to the first must be no bigger a step than the music takes anyway
        steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(0, n - 1, 7))
        self.assertLessEqual(abs(samples[0] - samples[-1]), steps[int(len(steps) * 0.999)])


class CanvasOrder(unittest.TestCase):
    """Later siblings draw above earlier ones: a panel must come after every panel it can open over."""

    def test_dialogs_draw_above_the_panels_that_open_them(self):
        with open(os.path.join(RES, "Prefabs", "UI", "Canvas.json"), encoding="utf-8") as f:
            order = [c.get("name", c.get("prefab", "").rsplit("/", 1)[-1]) for c in json.load(f)["children"]]
        openers = ["Settings Panel", "Language Panel", "Daily Challenge Panel", "Daily Reward Panel", "Shop Panel",
                   "Remove Ads Panel", "Result Panel", "Home Panel"]
        for over in ("GDPR Panel", "Dialog Panel"):
            for under in openers:
                self.assertLess(order.index(under), order.index(over), f"{over} must draw above {under}")
        self.assertLess(order.index("GDPR Panel"), order.index("Dialog Panel"))


class Reproducible(unittest.TestCase):
    def test_regenerating_reproduces_the_committed_files(self):
        fonts_ok = subprocess.run(["/usr/bin/python3", "-c", "import fontTools.subset"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0 \
            if os.path.exists("/usr/bin/python3") else False
        with tempfile.TemporaryDirectory() as tmp:
            cmd = [sys.executable, os.path.join(TOOLS, "generate.py"), "--out", tmp]
            if not fonts_ok:
                cmd.append("--no-fonts")
            subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
            differ, missing, extra = [], [], []
            for top in GENERATED:
                if top == "Fonts" and not fonts_ok:
                    continue
                a, b = os.path.join(RES, top), os.path.join(tmp, top)
                for d, _, fs in os.walk(b):
                    for f in fs:
                        rel = os.path.relpath(os.path.join(d, f), tmp)
                        committed = os.path.join(RES, rel)
                        if not os.path.exists(committed):
                            missing.append(rel)
                        elif not filecmp.cmp(committed, os.path.join(d, f), shallow=False):
                            differ.append(rel)
                for d, _, fs in os.walk(a):
                    for f in fs:
                        rel = os.path.relpath(os.path.join(d, f), RES)
                        if not os.path.exists(os.path.join(tmp, rel)):
                            extra.append(rel)
            self.assertEqual(differ, [], "regenerated files differ from the committed ones")
            self.assertEqual(missing, [], "generated files are not committed")
            self.assertEqual(extra, [], "committed files that no generator writes")


if __name__ == "__main__":
    unittest.main(verbosity=1)
