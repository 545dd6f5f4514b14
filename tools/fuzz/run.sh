#!/usr/bin/env bash
# Fuzzes the script parser, the scene loader and the run record reader for a while.
#   tools/fuzz/run.sh [SECONDS_PER_TARGET]   (default 60)
# With clang (Debian: clang, libclang-rt-dev) the targets are libFuzzer builds with ASan and UBSan in
# build/fuzz; without it the sanitizer build's mutation driver runs them. Crashing inputs land in
# build/fuzz/crashes/<target>/: reduce one and keep it in tests/fixtures/fuzz/ so it stays fixed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
seconds="${1:-60}"
jobs="${HOPLARK_JOBS:-3}"
out=build/fuzz
corpus_scene=(resources/Scenes resources/Prefabs tests/fixtures/fuzz/scenes)
corpus_script=(tests/fixtures/fuzz/scripts)
corpus_record=(tests/fixtures/fuzz/records)
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOPLARK_TESTS=OFF \
    -DHOPLARK_SANITIZE=ON -DHOPLARK_FUZZ=ON >/dev/null
  cmake --build "$out" -j "$jobs" --target fuzz_scene fuzz_script fuzz_record
  export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  for target in script scene record; do
    mkdir -p "$out/crashes/$target" "$out/corpus/$target"
    corpus="corpus_${target}[@]"
    "$out/tools/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=200000 -timeout=20 \
      -artifact_prefix="$out/crashes/$target/" "$out/corpus/$target" "${!corpus}"
  done
else
  echo "No clang++: running the mutation driver of the sanitizer build instead." >&2
  build=build/test
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOPLARK_SANITIZE=ON -DHOPLARK_TESTS=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target fuzz_scene fuzz_script fuzz_record
  for target in script scene record; do
    mkdir -p "$out/crashes/$target"
    corpus="corpus_${target}[@]"
    status=0
    timeout "$seconds" "$build/tools/fuzz/fuzz_$target" --runs 100000000 --seed "$RANDOM" \
      --keep "$out/crashes/$target" "${!corpus}" || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then  # 124: the time ran out, no crash
      echo "crash: $out/crashes/$target/current" >&2
      exit 1
    fi
    rm -f "$out/crashes/$target/current"
  done
fi
