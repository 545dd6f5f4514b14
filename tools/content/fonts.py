"""Fonts (Fonts/): Debian's free fonts, cut down to the glyphs our texts use, with their licences.

Subsetting runs fontTools' subsetter under Debian's own Python (package python3-fonttools). Without it the committed fonts stay
as they are and this step says so.
"""
import os
import subprocess
import tempfile

import texts
from hl.out import path, write_bytes

SYSTEM_PYTHON = "/usr/bin/python3"  # the interpreter python3-fonttools is installed for
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
NOTO = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"

# resource stem: (source file, face index in a collection, output extension). The engine draws with
# "Fonts/Default" unless told otherwise, so the Latin face takes that name.
FONTS = {
    "Fonts/Default": (DEJAVU, 0, ".ttf"),
    "Fonts/NotoSansCJKjp-Bold": (NOTO, 0, ".otf"),
    "Fonts/NotoSansCJKkr-Bold": (NOTO, 1, ".otf"),
    "Fonts/NotoSansCJKsc-Bold": (NOTO, 2, ".otf"),
}
LICENCES = {
    "Fonts/LICENSE-DejaVu.txt": "/usr/share/doc/fonts-dejavu-core/copyright",
    "Fonts/LICENSE-NotoSansCJK.txt": "/usr/share/doc/fonts-noto-cjk/copyright",
}
# ASCII, digits and the punctuation numbers, prices and dialogs may show at run time
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "×·…–—‘’“”«»¡¿€£¥₩©®™•→←↑↓"
CJK_EXTRA = "、。，．！？：；（）「」『』【】〜ー・％＋－"
# The default face also draws what players type (leaderboard names): whole Latin, Greek and Cyrillic
# blocks, general punctuation, currency signs and arrows.
DEFAULT_RANGES = "U+0020-007E,U+00A0-024F,U+0370-03FF,U+0400-04FF,U+2000-206F,U+20A0-20CF,U+2190-21FF"


def glyph_text(stem):
    by_lang = texts.texts_by_language()
    langs = [l[0] for l in texts.all_languages() if l[2] == stem]
    chars = set(EXTRA)
    if FONTS[stem][0] == NOTO:
        chars |= set(CJK_EXTRA)
    for lang in langs:
        for t in by_lang[lang]:
            chars |= set(t)
    chars.discard("\n")
    return "".join(sorted(chars))


def available():
    if not (os.path.exists(SYSTEM_PYTHON) and os.path.exists(DEJAVU) and os.path.exists(NOTO)):
        return False
    return subprocess.run([SYSTEM_PYTHON, "-c", "import fontTools.subset"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def build(root):
    for rel, src in sorted(LICENCES.items()):
        with open(src, "rb") as f:
            write_bytes(root, rel, f.read())
    if not available():
        print("fonts: fontTools (under /usr/bin/python3) or a source font is missing (apt-get install python3-fonttools "
              "fonts-dejavu-core fonts-noto-cjk); keeping the committed fonts")
        return
    for stem, (src, index, ext) in sorted(FONTS.items()):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as tf:
            tf.write(glyph_text(stem))
            text_file = tf.name
        out = path(root, stem + ext)
        try:
            subprocess.run([SYSTEM_PYTHON, "-m", "fontTools.subset", src, f"--font-number={index}", f"--text-file={text_file}",
                            f"--output-file={out}", "--layout-features=*", "--no-hinting",
                            f"--unicodes={DEFAULT_RANGES if stem == 'Fonts/Default' else ''}",
                            "--name-IDs=*", "--name-languages=*", "--notdef-outline"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        finally:
            os.unlink(text_file)
