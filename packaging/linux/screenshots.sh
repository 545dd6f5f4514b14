#!/usr/bin/env bash
# screenshots.sh HOPLARK [OUTDIR] — the AppStream screenshots, taken by the game itself: headless, with the
# built-in player, on SDL's offscreen driver (no display needed). Writes home.png and play.png (540x960) to
# OUTDIR (default packaging/linux/screenshots), the files the metadata's screenshot addresses serve.
set -euo pipefail
game="$1"
out="${2:-$(dirname "${BASH_SOURCE[0]}")/screenshots}"
work=$(mktemp -d "${TMPDIR:-/tmp}/hoplark-shots.XXXXXX")
mkdir -p "$out"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
  "$game" --headless --autoplay --seed 7 --clock 2026-12-22T09:00:00 --lang English --seconds 14 --window 540x960 \
  --data-dir "$work/data" --config-dir "$work/config" \
  --screenshot-at "3:$out/home.png" --screenshot-at "13:$out/play.png"
rm -rf "$work"
ls -l "$out"/home.png "$out"/play.png
