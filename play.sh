#!/usr/bin/env bash
# Builds and plays Hop Lark. With no display it plays itself headless and says so. The console shows the
# game's warnings and errors; --verbose shows every log line.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh
build=build/play
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOPLARK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/hoplark" "$@"
fi
# A minute of play unless the arguments say how long (--verbose alone keeps the minute).
case " $* " in *" --seconds"*|*" --frames"*) ;; *) set -- --seconds 60 "$@" ;; esac
echo "No display found: the game plays itself headless ($*); its trace goes to $build/autoplay.jsonl."
"$build/src/hoplark" --headless --autoplay --trace "$build/autoplay.jsonl" "$@"
scripts/autoplay-summary.sh "$build/autoplay.jsonl"
