#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR
# The prefix lies outside the build tree, so the installed program must find its own resources.
set -euo pipefail
cmake_bin=$1 build=$2
cpack_bin="$(dirname "$cmake_bin")/cpack"
work=$(mktemp -d "${TMPDIR:-/tmp}/hoplark-install.XXXXXX")
fail() { echo "FAIL: $* (files kept in $work)" >&2; exit 1; }

# Plays ten headless seconds of the game at PROGRAM; the trace must reach the home screen with no error.
play_from() {
  local name=$1 program=$2
  shift 2
  local out="$work/$name"
  mkdir -p "$out"
  (cd "$out" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$out/home" \
     "$program" "$@" --headless --seconds 10 --seed 3 --clock 2026-12-22T09:00:00 --trace "$out/trace.jsonl") \
     >"$out/stdout" 2>"$out/stderr" || fail "$name: the installed game exited with $? ($(tail -n 3 "$out/stderr"))"
  grep -q '"state":"Home"' "$out/trace.jsonl" || fail "$name: the game never reached the home screen"
  if grep -q '"event":"log","level":"error"' "$out/trace.jsonl"; then
    grep '"level":"error"' "$out/trace.jsonl" | head -n 5 >&2
    fail "$name: errors in the trace"
  fi
  test -d "$out/home/.local/share/hoplark" || fail "$name: saves did not go to the XDG data folder"
}

check_layout() {
  local root=$1 name=$2
  test -x "$root/bin/hoplark" || fail "$name: no bin/hoplark"
  test -f "$root/share/hoplark/Scenes/Main.json" || fail "$name: no resources in share/hoplark"
  desktop-file-validate "$root/share/applications/com.hoplark.game.desktop"
  appstreamcli validate --no-net --pedantic "$root/share/metainfo/com.hoplark.game.metainfo.xml" >/dev/null ||
    fail "$name: appstreamcli rejects the metainfo"
  for size in 16 24 32 48 64 128 256 512; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/com.hoplark.game.png"
    test -f "$icon" || fail "$name: no ${size} px icon"
    dims=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))" "$icon")
    [ "$dims" = "$size $size" ] || fail "$name: the ${size} px icon is $dims"
  done
}

# 1. cmake --install into a temporary prefix.
prefix="$work/prefix"
"$cmake_bin" --install "$build" --prefix "$prefix" >"$work/install.log"
check_layout "$prefix" install
"$prefix/bin/hoplark" --version | grep -Eq '^hoplark [0-9]+\.[0-9]+' || fail "--version"
"$prefix/bin/hoplark" --help >"$work/help.txt"
for opt in --headless --data-dir --config-dir --seed --clock --lang --script --trace --screenshot-at --frames \
           --seconds --autoplay --window --fullscreen --resources --version; do
  grep -q -- "$opt" "$work/help.txt" || fail "--help does not list $opt"
done
play_from installed "$prefix/bin/hoplark"

# Without its resources the installed game says so and stops: it never falls back on the source tree.
mv "$prefix/share/hoplark" "$prefix/share/hoplark.away"
set +e
"$prefix/bin/hoplark" --headless --seconds 1 --data-dir "$work/none" 2>"$work/missing.txt"
code=$?
set -e
[ $code -eq 1 ] || fail "a game without resources exited with $code"
grep -q "cannot find the game's resources" "$work/missing.txt" || fail "no message for missing resources"
[ "$(wc -l <"$work/missing.txt")" -eq 1 ] || fail "the missing-resources message is not one line"
# --resources still points the same program at a folder of its choice.
play_from moved "$prefix/bin/hoplark" --resources "$prefix/share/hoplark.away"
mv "$prefix/share/hoplark.away" "$prefix/share/hoplark"

# 2. The .deb: contents, dependencies from the linked libraries, and the unpacked copy plays.
(cd "$work" && "$cpack_bin" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log") ||
  { tail -n 20 "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/package/*.deb | head -n 1)
test -f "$deb" || fail "no .deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-mixer libsqlite3 libicu libfreetype libharfbuzz; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib (Depends: $depends)"
done
dpkg-deb -c "$deb" >"$work/contents.txt"
for f in ./usr/bin/hoplark ./usr/share/hoplark/Scenes/Main.json ./usr/share/applications/com.hoplark.game.desktop \
         ./usr/share/metainfo/com.hoplark.game.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/com.hoplark.game.png; do
  grep -q " $f\$" "$work/contents.txt" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$work/unpacked"
check_layout "$work/unpacked/usr" package
play_from packaged "$work/unpacked/usr/bin/hoplark"
rm -rf "$work"
echo "install and package: ok"
