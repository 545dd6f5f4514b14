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
echo "No display found: running a headless, self-playing game for 60 simulated seconds (trace: $build/autoplay.jsonl)."
exec "$build/src/hoplark" --headless --autoplay --seconds 60 --trace "$build/autoplay.jsonl" "$@"
