#!/usr/bin/env bash
# render_smoke.sh MODE HOPLARK CHECKER WORKDIR — MODE is xvfb (a virtual X display) or offscreen (no display).
set -euo pipefail
mode="$1" game="$2" checker="$3" work="$4"
rm -rf "$work" && mkdir -p "$work"
shot="$work/shot.png"
run=("$game" --seconds 2 --screenshot-at "1:$shot" --data-dir "$work/data" --config-dir "$work/config" --window 540x960)
export HOPLARK_RENDER_TEST=1
case "$mode" in
  xvfb)
    if ! command -v xvfb-run >/dev/null; then echo "xvfb-run is not installed; skipped"; exit 77; fi
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
    ;;
  offscreen)
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "${run[@]}"
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
"$checker" "$shot" 540 960
