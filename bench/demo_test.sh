#!/usr/bin/env bash
# The quick start's demo board: made in a directory of its own, it imports from PCB and its
# report of today lists transfers. Arguments: the source directory, the build directory.
set -euo pipefail
source_dir=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# As a newcomer would: 1, PCB, a key after the import; 4 (today), 1 (screen), a key; 9.
status=0
printf '1PCB\r 41 9' | DEMO_DIR="$work/demo" TERM=dumb "$source_dir/bench/demo" "$build" \
  >"$work/screens" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the demo ended with status $status: $(tail -5 "$work/screens")"
[ "$(stat -c %s "$work/demo/TALVEX.DAT")" -eq $((3000 * 62)) ] ||
  fail "TALVEX.DAT does not hold the 3000 transfers of the log"
[ ! -e "$work/demo/PCB/DOWNLOAD.TXT" ] || fail "the log was not imported"
today=$(date +%m-%d-%Y)
total=$(grep -a -o "Files transfered to/from this system for $today total  [0-9]*" "$work/screens" |
  awk '{print $NF}')
[ "${total:-0}" -gt 0 ] || fail "today's report lists no transfer"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "demo board: imported 3000 transfers, $total of them today"
