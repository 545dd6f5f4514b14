#!/usr/bin/env bash
# Builds and plays Hop Lark. With no display it plays itself headless and says so.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh
build=build/play
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOPLARK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/hoplark" "$@"
fi
if [ $# -eq 0 ]; then set -- --seconds 60; fi
echo "No display found: the game plays itself headless ($*); its trace goes to $build/autoplay.jsonl."
"$build/src/hoplark" --headless --autoplay --trace "$build/autoplay.jsonl" "$@"
echo "Done: $(grep -c '"event":"death"' "$build/autoplay.jsonl") runs played, $(grep -c '"event":"jump"' "$build/autoplay.jsonl") jumps."
