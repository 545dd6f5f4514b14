#!/usr/bin/env bash
# character_smoke.sh HOPLARK CHECKER WORKDIR — the window build under SDL's offscreen driver: the default
# character's face reads upright at home and at the start of a run (five pictures each: one may catch
# a blink).
set -euo pipefail
game="$1" checker="$2" work="$3"
rm -rf "$work" && mkdir -p "$work"
echo "t=4.6 click Main/UI/Home Panel/Play Btn" > "$work/play.txt"
shots=()
for t in 3.6 3.8 4.0 4.2 4.4 5.8 6.0 6.2 6.4 6.6; do shots+=(--screenshot-at "$t:$work/at_$t.png"); done
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "$game" --seconds 6.8 --seed 1 \
  --clock 2026-12-22T09:00:00 --data-dir "$work/data" --window 540x960 --script "$work/play.txt" "${shots[@]}"
"$checker" "$work"/at_3.6.png "$work"/at_3.8.png "$work"/at_4.0.png "$work"/at_4.2.png "$work"/at_4.4.png  # home
"$checker" "$work"/at_5.8.png "$work"/at_6.0.png "$work"/at_6.2.png "$work"/at_6.4.png "$work"/at_6.6.png  # the run's start
