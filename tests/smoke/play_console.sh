#!/usr/bin/env bash
# play_console.sh HOPLARK WORKDIR — what ./play.sh prints after a self-playing run: a run still going when
# the time runs out counts, and the console shows warnings and errors only unless --verbose asks for more.
set -euo pipefail
game="$1" work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
summary="$here/../../scripts/autoplay-summary.sh"
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Traces cut to the events the summary reads: a finished run then one going on; none begun at all.
printf '%s\n' '{"event":"state","state":"PlayBegin"}' '{"event":"jump"}' '{"event":"death","cause":"obstacle"}' \
  '{"event":"state","state":"PlayBegin"}' '{"event":"jump"}' '{"event":"jump"}' >"$work/two.jsonl"
said=$("$summary" "$work/two.jsonl")
[ "$said" = "Done: 2 runs played (the last still going when the time ran out), 3 jumps." ] || fail "two runs: $said"
: >"$work/none.jsonl"
said=$("$summary" "$work/none.jsonl")
[ "$said" = "Done: 0 runs played, 0 jumps." ] || fail "no run: $said"

# The game itself: ten seconds of the built-in player end inside its first run.
common=(--headless --autoplay --seconds 10 --seed 1 --clock 2026-12-22T09:00:00)
"$game" "${common[@]}" --data-dir "$work/quiet" --trace "$work/quiet.jsonl" >"$work/quiet.out" 2>&1
said=$("$summary" "$work/quiet.jsonl")
case "$said" in "Done: 1 run played (the last still going when the time ran out), "*) ;; *) fail "real run: $said" ;; esac
if grep -q '\[info\]' "$work/quiet.out"; then fail "info lines on the console without --verbose: $(grep -m 3 '\[info\]' "$work/quiet.out")"; fi
"$game" "${common[@]}" --data-dir "$work/verbose" --verbose >"$work/verbose.out" 2>&1
grep -q '\[info\] Error. OnLoadGlobalTopScoresFinished :no score on the board yet' "$work/verbose.out" ||
  fail "--verbose does not show the info lines"
echo "play console: ok"
