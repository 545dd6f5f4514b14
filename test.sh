#!/usr/bin/env bash
# Builds Hop Lark with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh --tests
build=build/test
jobs="${HOPLARK_JOBS:-$(nproc)}"  # helpers sharing a machine set fewer
# Debian's layout, so the install test checks the package Debian would ship.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOPLARK_SANITIZE=ON -DHOPLARK_TESTS=ON \
  -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
# The headless game itself: ten seconds with a trace.
trace="$build/smoke-trace.jsonl"
"$build/src/hoplark" --headless --seconds 10 --seed 1 --clock 2026-12-22T09:00:00 \
  --data-dir "$build/smoke-data" --trace "$trace"
test -s "$trace"
echo "All tests passed."
