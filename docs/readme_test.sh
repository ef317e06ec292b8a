#!/usr/bin/env bash
# The README's samples are what the current programs show: the main menu, the demo board's
# download report for JOHN SMITH, the vintrel-stats summary of a generated database, and the
# iconv line that --help gives.
# Arguments: the source directory, the build directory (vintrel, vintrel-stats, the generator).
set -euo pipefail
source_dir=$1 build=$(realpath "$2")
readme="$source_dir/README.md"

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
trim() { sed 's/[[:space:]]*$//'; }

# block PATTERN: the README's fenced block whose text holds PATTERN, its trailing blanks dropped.
block() {
  awk -v pattern="$1" '
    /^```/ { if (inside) { if (found) { printf "%s", text; exit } inside = 0; text = "" }
             else inside = 1; next }
    inside { text = text $0 "\n"; if (index($0, pattern)) found = 1 }' "$readme" | trim
}
# screen PATTERN FILE: the plain-mode screen of FILE (screens end at a form-feed line) holding
# PATTERN.
screen() {
  awk -v pattern="$1" 'BEGIN { RS = "\f\n" } index($0, pattern) { printf "%s", $0; exit }' "$2" | trim
}
# same WHAT EXPECTED ACTUAL
same() {
  [ "$2" = "$3" ] || fail "$1 differs from the program:"$'\n'"$(diff <(echo "$2") <(echo "$3"))"
}

mkdir "$work/menu"
(cd "$work/menu" && printf 9 | TERM=dumb "$build/vintrel" >"$work/menu.screens")
same "the menu" "$(block 'Please Enter your selection:')" \
  "$(screen 'Please Enter your selection:' "$work/menu.screens")"

printf '1PCB\r 31JOHN SMITH\r 9' | DEMO_DIR="$work/demo" TERM=dumb "$source_dir/bench/demo" "$build" \
  >"$work/demo.screens" 2>&1 || fail "the demo ended with status $?"
same "JOHN SMITH's downloads" "$(block 'This user has downloaded')" \
  "$(screen 'This user has downloaded' "$work/demo.screens")"

mkdir "$work/stats"
"$build/bench/vintrel_generate" "$work/stats" 20000 >/dev/null
sample=$(block 'Partial record bytes' | sed '$ { /^\.\.\.$/d }')
(cd "$work/stats" && "$build/vintrel-stats" >"$work/summary") || fail "vintrel-stats ended with status $?"
# sed reads to the end where head would stop early and, under pipefail, fail the pipe (SIGPIPE).
summary=$(trim <"$work/summary" | sed -n "1,$(wc -l <<<"$sample")p")
same "the vintrel-stats summary" "$sample" "$summary"

help_line=$("$build/vintrel" --help | grep 'iconv' | sed 's/^ *//')
grep -qxF "    $help_line" "$readme" || fail "README lacks --help's line: $help_line"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "README: the menu, the demo's report, the vintrel-stats summary and the iconv line are current"
