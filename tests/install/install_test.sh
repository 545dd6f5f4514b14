#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR
# The prefix lies outside the build tree, so the installed program must find its own resources. The layout
# is the build's own (Debian's: games/ and share/games/, as ./test.sh configures it, or the plain one).
set -euo pipefail
cmake_bin=$1 build=$2
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
bindir=$(cached CMAKE_INSTALL_BINDIR) datadir=$(cached CMAKE_INSTALL_DATADIR)
source_dir=$(cached CMAKE_HOME_DIRECTORY) build_dir=$(cd "$build" && pwd -P)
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
  test -x "$root/$bindir/hoplark" || fail "$name: no $bindir/hoplark"
  test -f "$root/$datadir/hoplark/Scenes/Main.json" || fail "$name: no resources in $datadir/hoplark"
  # What desktops, software centres and man read lies under share/ whatever the data folder is.
  desktop-file-validate "$root/share/applications/com.hoplark.game.desktop"
  appstreamcli validate --no-net --pedantic "$root/share/metainfo/com.hoplark.game.metainfo.xml" >/dev/null ||
    fail "$name: appstreamcli rejects the metainfo"
  for size in 16 24 32 48 64 128 256 512; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/com.hoplark.game.png"
    test -f "$icon" || fail "$name: no ${size} px icon"
    dims=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))" "$icon")
    [ "$dims" = "$size $size" ] || fail "$name: the ${size} px icon is $dims"
  done
  # The menu entry and the metadata speak the game's ten languages.
  for lang in ko ja zh_CN es fr de pt ru it; do
    grep -q "^Comment\[$lang\]=" "$root/share/applications/com.hoplark.game.desktop" || fail "$name: no $lang menu comment"
    grep -q "<summary xml:lang=\"$lang\">" "$root/share/metainfo/com.hoplark.game.metainfo.xml" || fail "$name: no $lang summary"
  done
  # The manual page names every option --help lists; the copyright file carries both fonts' licences.
  zcat "$root/share/man/man6/hoplark.6.gz" | sed 's/\\-/-/g' >"$work/$name-man.txt" || fail "$name: no manual page"
  for opt in $(grep -oE -- '--[a-z][a-z-]+' "$work/help.txt" | sort -u); do
    grep -q -- "$opt" "$work/$name-man.txt" || fail "$name: the manual page does not describe $opt"
  done
  grep -q 'Bitstream Vera' "$root/share/doc/hoplark/copyright" || fail "$name: the copyright lacks the DejaVu licence"
  grep -q 'SIL OPEN FONT LICENSE' "$root/share/doc/hoplark/copyright" || fail "$name: the copyright lacks the Noto licence"
  zcat "$root/share/doc/hoplark/changelog.gz" | head -n 1 | grep -q '^hoplark (' || fail "$name: no changelog"
  # Nothing installed names a folder of the machine that built it. A sanitized build (./test.sh's) keeps the
  # source files' names in the sanitizers' reports, which gcc 12 does not map: only those are let through
  # (strings may glue a stray character before one).
  local allowed='^$'
  [ "$(cached HOPLARK_SANITIZE)" = "ON" ] && allowed="$source_dir/(src|tests|tools)/[^ ]*\.(cpp|h)\$"
  for file in "$root/$bindir/hoplark" $(find "$root" -name '*.so'); do
    if strings -a "$file" | grep -F -e "$source_dir" -e "$build_dir" | grep -Ev "$allowed" | head -n 3 \
         >"$work/$name-paths.txt" && [ -s "$work/$name-paths.txt" ]; then
      fail "$name: ${file#$root/} names the build machine's folders: $(cat "$work/$name-paths.txt")"
    fi
  done
}

# 1. cmake --install into a temporary prefix.
prefix="$work/prefix"
"$cmake_bin" --install "$build" --prefix "$prefix" >"$work/install.log"
"$prefix/$bindir/hoplark" --version | grep -Eq '^hoplark [0-9]+\.[0-9]+' || fail "--version"
"$prefix/$bindir/hoplark" --help >"$work/help.txt"
for opt in --headless --data-dir --config-dir --seed --clock --lang --script --trace --screenshot-at --frames \
           --seconds --autoplay --verbose --window --fullscreen --resources --version; do
  grep -q -- "$opt" "$work/help.txt" || fail "--help does not list $opt"
done
check_layout "$prefix" install
play_from installed "$prefix/$bindir/hoplark"

# Without its resources the installed game says so and stops: it never falls back on the source tree.
mv "$prefix/$datadir/hoplark" "$prefix/$datadir/hoplark.away"
set +e
"$prefix/$bindir/hoplark" --headless --seconds 1 --data-dir "$work/none" 2>"$work/missing.txt"
code=$?
set -e
[ $code -eq 1 ] || fail "a game without resources exited with $code"
grep -q "cannot find the game's resources" "$work/missing.txt" || fail "no message for missing resources"
[ "$(wc -l <"$work/missing.txt")" -eq 1 ] || fail "the missing-resources message is not one line"
# --resources still points the same program at a folder of its choice.
play_from moved "$prefix/$bindir/hoplark" --resources "$prefix/$datadir/hoplark.away"
mv "$prefix/$datadir/hoplark.away" "$prefix/$datadir/hoplark"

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
for f in ./usr/$bindir/hoplark ./usr/$datadir/hoplark/Scenes/Main.json ./usr/share/applications/com.hoplark.game.desktop \
         ./usr/share/metainfo/com.hoplark.game.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/com.hoplark.game.png \
         ./usr/share/man/man6/hoplark.6.gz ./usr/share/doc/hoplark/copyright ./usr/share/doc/hoplark/changelog.gz; do
  grep -q " $f\$" "$work/contents.txt" || fail "the package lacks $f"
done
# No maintainer scripts: the window module is private to the game, so nothing calls ldconfig.
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  test ! -e "$work/control/$script" || fail "the package has a $script ($(cat "$work/control/$script"))"
done
# lintian: no error; its warnings are printed (the README says which ones a layout keeps and why).
lintian --fail-on error --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
sed -n 's/^W: /lintian warning: /p' "$work/lintian.txt"
dpkg-deb -x "$deb" "$work/unpacked"
check_layout "$work/unpacked/usr" package
play_from packaged "$work/unpacked/usr/$bindir/hoplark"
rm -rf "$work"
echo "install and package: ok"
