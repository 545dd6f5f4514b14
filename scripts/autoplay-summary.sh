#!/usr/bin/env bash
# autoplay-summary.sh TRACE — one line on what a self-playing run did: runs played (one still going when
# the time ran out counts too) and jumps.
set -euo pipefail
trace=$1
begun=$(grep -c '"state":"PlayBegin"' "$trace" || true)
ended=$(grep -c '"event":"death"' "$trace" || true)
jumps=$(grep -c '"event":"jump"' "$trace" || true)
runs=$(( begun > ended ? begun : ended ))
plural() { [ "$1" -eq 1 ] && echo "$1 $2" || echo "$1 $2s"; }
line="Done: $(plural "$runs" run) played"
if [ "$begun" -gt "$ended" ]; then line+=" (the last still going when the time ran out)"; fi
echo "$line, $(plural "$jumps" jump)."
