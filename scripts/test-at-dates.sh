#!/usr/bin/env bash
# Runs the built test suite with the wall clock faked at dates that catch tests bound to today's date:
# a Sunday 23:59:50 UTC (the week turns during the run), 29 February of a leap year, and years ahead.
# Needs Debian's faketime and a build of ./test.sh (or the build folder given). The redis-servers the
# tests start keep the real clock (tests/support/redis_server.h): a shared service's clock is not what
# is tested, and redis-server misbehaves under a faked one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/test}"
lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1
if [ ! -e "$lib" ]; then
  echo "This needs Debian's faketime. Run as root: apt-get install -y --no-install-recommends faketime"
  exit 1
fi
# libfaketime comes before the sanitizers' runtime in the library list.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs="${HOPLARK_JOBS:-$(nproc)}"
status=0
for when in "2027-01-03 23:59:50" "2028-02-29 12:00:00" "2041-06-15 08:00:00"; do
  echo "== the clock at $when UTC"
  # With "@" the faked clock runs on from there (a standing clock hangs anything that waits).
  FAKETIME="@$when" TZ=UTC LD_PRELOAD="$lib" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 || status=1
done
exit $status
