#!/usr/bin/env bash
# character_flow.sh HOPLARK GRANT_COINS WORKDIR — the character screen played headless from a script:
# autoplay earns coins on a data folder, then the player opens the character screen, buys a pattern
# (it is worn at once), shares the unlock, buys a flag and goes back to the pattern; the trace must show
# the payments, the background records following the worn category, and the written share.
set -euo pipefail
game="$1" grant="$2" work="$3"
rm -rf "$work" && mkdir -p "$work/pictures"
common=(--headless --seed 3 --clock 2026-12-22T09:00:00 --data-dir "$work/data")
"$game" "${common[@]}" --autoplay --seconds 60 --trace "$work/autoplay.jsonl"
grep -q '"source":"play"' "$work/autoplay.jsonl" || { echo "autoplay earned no coins"; exit 1; }
# A pattern and a flag take longer to earn than a test can wait: the rest comes through AddCoin.
"$grant" "$work/data" 300 >/dev/null
grid="Main/UI/Character Panel/Scroll View/Viewport/Content"
unlock="Main/UI/Character Unlock Share Panel/Content Container/Content"
yes="Main/UI/Character Buy Confirm Panel/Content Container/Content/Yes Btn"
cat > "$work/script.txt" <<SCRIPT
t=3.0 click Main/UI/Home Panel/Menu/Character Btn
t=4.5 click $grid/Character Item Btn 2
t=5.5 click $yes
t=6.5 click $unlock/Share Btn
t=7.5 click Main/UI/Dialog Panel/Window/Close Btn
t=8.5 key back
t=9.5 click Main/UI/Character Panel/Tab Flag
t=10.5 click $grid/Character Item Btn 1
t=11.5 click $yes
t=12.5 key back
t=13.5 click Main/UI/Character Panel/Tab Pattern
t=14.5 click $grid/Character Item Btn 2
t=15.5 key back
t=17 quit
SCRIPT
XDG_PICTURES_DIR="$work/pictures" "$game" "${common[@]}" --script "$work/script.txt" --trace "$work/flow.jsonl"
python3 - "$work/flow.jsonl" "$work/pictures" <<'PY'
import json, os, sys
events = [json.loads(l) for l in open(sys.argv[1])]
def of(name): return [e for e in events if e["event"] == name]
paid = [e["change"] for e in of("coins") if e["source"] == "character"]
assert paid == [-200, -100], paid
bought = [e["params"]["Product"] for e in of("analytics") if e["name"] == "Buy"]
assert bought == ["Pattern01", "FlagAustria"], bought
first_buy = next(e["frame"] for e in of("coins") if e["source"] == "character")
records = []
for e in of("background"):  # the worn item is dressed again each time the grid shows it
    if e["frame"] >= first_buy and (not records or records[-1] != e["record"]):
        records.append(e["record"])
assert records == ["Data/Bg/Pattern", "Data/Bg/Flag", "Data/Bg/Pattern"], records
shares = of("share")
assert len(shares) == 1 and shares[0]["result"] == "written" and shares[0]["from"] == "Character Unlock", shares
assert shares[0]["text"] == "I just unlocked a new character in #Hoplark", shares
png = shares[0]["picture"]
assert png.startswith(os.path.join(sys.argv[2], "Hop Lark")) and os.path.getsize(png) > 0, png
assert [e["params"]["ShareType"] for e in of("analytics") if e["name"] == "Share"] == ["Native"]
warnings = [e["text"] for e in of("log") if e["level"] != "info"]
assert not warnings, warnings
print("character flow: paid", paid, "records", records, "shared", os.path.basename(png))
PY
