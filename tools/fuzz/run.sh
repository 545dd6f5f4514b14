#!/usr/bin/env bash
# Fuzzes the script parser, the scene loader and the run record reader for a while.
#   tools/fuzz/run.sh [SECONDS_PER_TARGET]   (default 60)
# With clang (Debian: clang, libclang-rt-dev) the targets are libFuzzer builds with ASan and UBSan in
# build/fuzz; without clang, or when that build fails, the sanitizer build's mutation driver runs them.
# Crashing inputs land in build/fuzz/crashes/<target>/: reduce one and keep it in tests/fixtures/fuzz/ so
# it stays fixed. CXX and CC pick the compiler of the libFuzzer build (default clang++ and clang);
# HOPLARK_FUZZ_OUT moves build/fuzz, HOPLARK_FUZZ_DRIVER_BUILD names the driver's build (build/test).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
seconds="${1:-60}"
jobs="${HOPLARK_JOBS:-3}"
out="${HOPLARK_FUZZ_OUT:-build/fuzz}"
driver_build="${HOPLARK_FUZZ_DRIVER_BUILD:-build/test}"
cxx="${CXX:-clang++}" cc="${CC:-clang}"
corpus_scene=(resources/Scenes resources/Prefabs tests/fixtures/fuzz/scenes)
corpus_script=(tests/fixtures/fuzz/scripts)
corpus_record=(tests/fixtures/fuzz/records)
mkdir -p "$out"

# The libFuzzer build; false (with its log kept) when the compiler is missing or the build fails.
build_libfuzzer() {
  command -v "$cxx" >/dev/null || { echo "No $cxx." >"$out/libfuzzer-build.log"; return 1; }
  { CC="$cc" CXX="$cxx" cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOPLARK_TESTS=OFF \
      -DHOPLARK_SANITIZE=ON -DHOPLARK_FUZZ=ON &&
    cmake --build "$out" -j "$jobs" --target fuzz_scene fuzz_script fuzz_record; } >"$out/libfuzzer-build.log" 2>&1
}

if build_libfuzzer; then
  export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  for target in script scene record; do
    mkdir -p "$out/crashes/$target" "$out/corpus/$target"
    corpus="corpus_${target}[@]"
    "$out/tools/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=200000 -timeout=20 \
      -artifact_prefix="$out/crashes/$target/" "$out/corpus/$target" "${!corpus}"
  done
else
  echo "No libFuzzer build with $cxx ($(tail -n 1 "$out/libfuzzer-build.log"); the log is $out/libfuzzer-build.log):" \
       "running the mutation driver of $driver_build instead." >&2
  if [ ! -f "$driver_build/CMakeCache.txt" ]; then
    cmake -S . -B "$driver_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOPLARK_SANITIZE=ON -DHOPLARK_TESTS=ON >/dev/null
  fi
  cmake --build "$driver_build" -j "$jobs" --target fuzz_scene fuzz_script fuzz_record >/dev/null
  for target in script scene record; do
    mkdir -p "$out/crashes/$target"
    corpus="corpus_${target}[@]"
    status=0
    timeout "$seconds" "$driver_build/tools/fuzz/fuzz_$target" --runs 100000000 --seed "$RANDOM" \
      --keep "$out/crashes/$target" "${!corpus}" || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then  # 124: the time ran out, no crash
      echo "crash: $out/crashes/$target/current" >&2
      exit 1
    fi
    rm -f "$out/crashes/$target/current"
  done
  echo "mutation driver: no crash in ${seconds} s per target"
fi
