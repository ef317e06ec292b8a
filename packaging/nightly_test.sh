#!/usr/bin/env bash
# Runs the nightly job as cron or systemd would (env -i, no terminal, from /) on busy, quiet and
# failing boards, with the database beside the log and apart from it, and checks the files, the
# exit status and the one line per step it writes to standard error.
# Arguments: the vintrel program, the nightly job.
set -euo pipefail
program=$(realpath "$1") job=$(realpath "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-nightly.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
today=03-15-2026

# night ARGUMENTS...: runs the job from / with nothing of this environment but the program and
# the date; sets status and errors (its standard error).
night() {
  status=0
  errors=$(cd / && env -i VINTREL="$program" VINTREL_TODAY="$today" sh "$job" "$@" 2>&1 >/dev/null) ||
    status=$?
}
crlf() { printf '%s\r\n' "$@"; }
two_transfers() {
  crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' \
    '(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2' >"$1"
}
# expect WHAT STATUS LINE...: the status and exactly these lines on standard error.
expect() {
  local what=$1 want=$2
  shift 2
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want"
  local lines
  lines=$(printf '%s\n' "$@")
  [ "$errors" = "$lines" ] || fail "$what wrote:"$'\n'"$errors"$'\n'"instead of:"$'\n'"$lines"
}

# Without its board, or with more than two arguments, it refuses, creating nothing anywhere.
mkdir "$work/cwd"
for arguments in "" "a b c" "''"; do
  status=0
  errors=$(cd "$work/cwd" && eval "env -i VINTREL='$program' sh '$job' $arguments" 2>&1 >/dev/null) ||
    status=$?
  expect "arguments ($arguments)" 2 "usage: vintrel-nightly BOARD [DATABASE]"
done
[ -z "$(ls -A "$work/cwd")" ] || fail "a refused call left: $(ls -A "$work/cwd")"
status=0
help=$(cd "$work/cwd" && env -i sh "$job" --help 2>&1) || status=$?
[ "$status" -eq 0 ] && [[ "$help" == "usage: vintrel-nightly BOARD [DATABASE]"$'\n'* ]] ||
  fail "--help: status $status, wrote: $help"

# A quiet night: no log, no import, and today's report all the same.
mkdir "$work/quiet"
night "$work/quiet"
expect "quiet night" 0 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/quiet" \
  "vintrel-nightly: today's report ($today, 0 transfers) appended to $work/quiet/Talvex.txt"
grep -q $'^Files transfered to/from this system for 03-15-2026 total  0 \r$' "$work/quiet/Talvex.txt" ||
  fail "quiet night: no report in Talvex.txt"
[ ! -e "$work/quiet/DOWNLOAD.OLD" ] || fail "quiet night: an import ran"

# A night with transfers, the log in lower case as a case-blind board may name it, the board given
# by a relative path.
mkdir "$work/busy"
two_transfers "$work/busy/download.txt"
status=0
errors=$(cd "$work" && env -i VINTREL="$program" VINTREL_TODAY=$today sh "$job" busy 2>&1 >/dev/null) ||
  status=$?
expect "busy night" 0 \
  "vintrel-nightly: imported 2 transfers from $work/busy/download.txt into $work/busy/TALVEX.DAT" \
  "vintrel-nightly: today's report ($today, 2 transfers) appended to $work/busy/Talvex.txt"
[ ! -e "$work/busy/download.txt" ] || fail "busy night: the log is still there"
[ "$(stat -c %s "$work/busy/TALVEX.DAT")" -eq 124 ] || fail "busy night: TALVEX.DAT is not 2 records"
report=$(tr -d '\r' <"$work/busy/Talvex.txt")
for line in 'JOHN SMITH                  GAME.ZIP      03-15-2026    Download' \
  'JANE DOE                    UTIL.ARC      03-15-2026    Upload' \
  'Files transfered to/from this system for 03-15-2026 total  2 '; do
  grep -qxF "$line" <<<"$report" || fail "busy night: Talvex.txt lacks '$line'"
done

# The next night is quiet again: the report still runs and lists yesterday's import no more.
today=03-16-2026 night "$work/busy"
expect "night after" 0 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/busy" \
  "vintrel-nightly: today's report (03-16-2026, 0 transfers) appended to $work/busy/Talvex.txt"

# The database in a directory of its own: the log and its archive stay with the board, the
# database and the report go to the database's directory; near paths are named absolutely, far
# ones relatively (a switch value holds 30 characters), one too far for both is refused.
near=$work/db
deep=$work/board/$(printf 'd%.0s' {1..20})
far=$deep/$(printf 'e%.0s' {1..40})
for pair in "$work/board:$near" "$deep:$near" "$deep:$deep/db"; do
  board=${pair%%:*} database=${pair#*:}
  mkdir -p "$board" "$database"
  two_transfers "$board/DOWNLOAD.TXT"
  night "$board" "$database"
  expect "database apart ($pair)" 0 \
    "vintrel-nightly: imported 2 transfers from $board/DOWNLOAD.TXT into $database/TALVEX.DAT" \
    "vintrel-nightly: today's report ($today, 2 transfers) appended to $database/Talvex.txt"
  [ -s "$board/DOWNLOAD.OLD" ] && [ ! -e "$database/DOWNLOAD.OLD" ] ||
    fail "database apart ($pair): the archive is not beside the log"
  [ ! -e "$board/TALVEX.DAT" ] && [ ! -e "$board/Talvex.txt" ] ||
    fail "database apart ($pair): a database file is in the board's directory"
  rm -f "$database/TALVEX.DAT" "$database/Talvex.txt" "$board/DOWNLOAD.OLD"
done
mkdir -p "$far"
two_transfers "$far/DOWNLOAD.TXT"
night "$far" "$near"
expect "board too far" 64 \
  "vintrel-nightly: import skipped: $far lies too far from $near for the import's 30 characters" \
  "vintrel-nightly: today's report ($today, 0 transfers) appended to $near/Talvex.txt"
[ -e "$far/DOWNLOAD.TXT" ] || fail "board too far: the log was taken"

# A log that is a link is not followed: the job says so, the log and its target stay as they
# are, and the report runs anyway.
mkdir -p "$work/linked/spool"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' >"$work/linked/spool/DOWNLOAD.TXT"
ln -s spool/DOWNLOAD.TXT "$work/linked/DOWNLOAD.TXT"
night "$work/linked"
expect "linked log" 75 \
  "vintrel-nightly: import from $work/linked/DOWNLOAD.TXT failed: vintrel: ./DOWNLOAD.TXT is a symbolic link (failure 75)" \
  "vintrel-nightly: today's report ($today, 0 transfers) appended to $work/linked/Talvex.txt"
[ -L "$work/linked/DOWNLOAD.TXT" ] || fail "linked log: the link was moved"
[ "$(stat -c %s "$work/linked/spool/DOWNLOAD.TXT")" = 51 ] || fail "linked log: its target changed"
[ ! -e "$work/linked/DOWNLOAD.OLD" ] || fail "linked log: an archive was written"

# Real failures: the program's own diagnostic in the step's line, the first failure's code, and
# the report runs after a failed import.
mkdir "$work/empty"
: >"$work/empty/DOWNLOAD.TXT"
night "$work/empty"
expect "empty log" 62 \
  "vintrel-nightly: import from $work/empty/DOWNLOAD.TXT failed: vintrel: cannot read .\\download.txt (./DOWNLOAD.TXT): input past end of file (failure 62)" \
  "vintrel-nightly: today's report ($today, 0 transfers) appended to $work/empty/Talvex.txt"

mkdir -p "$work/blocked/Talvex.txt"
night "$work/blocked"
expect "unwritable report" 75 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/blocked" \
  "vintrel-nightly: today's report failed: vintrel: cannot open Talvex.txt: Is a directory (failure 75)"

# No room for the report: here a file-size limit of nothing.
mkdir "$work/full"
status=0
errors=$( (ulimit -f 0 && cd / && env -i VINTREL="$program" VINTREL_TODAY=$today sh "$job" "$work/full") \
  2>&1 >/dev/null) || status=$?
expect "full disk" 61 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/full" \
  "vintrel-nightly: today's report failed: vintrel: cannot write to Talvex.txt: File too large (failure 61)"

# Talvex.txt is the program's own file: a link there is not followed.
mkdir "$work/linked-report"
ln -s /dev/full "$work/linked-report/Talvex.txt"
night "$work/linked-report"
expect "linked report" 75 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/linked-report" \
  "vintrel-nightly: today's report failed: vintrel: Talvex.txt is a symbolic link (failure 75)"

night "$work/missing"
expect "missing board" 76 "vintrel-nightly: no board directory $work/missing"
night "$work/quiet" "$work/missing"
expect "missing database" 76 "vintrel-nightly: no database directory $work/missing"

# Boards whose directory names are not ASCII, under a UTF-8 locale (a service given the system's
# locale): the import's switch then names the board in that locale's characters.
for pair in "jörg/pcb|jörg/pcb" "Été board|Été board" "Été board|π░ base" "jörg/pcb|base"; do
  board=$work/utf8/${pair%|*} database=$work/utf8/${pair#*|}
  mkdir -p "$board" "$database"
  two_transfers "$board/DOWNLOAD.TXT"
  status=0
  errors=$(cd / && env -i LC_ALL=C.UTF-8 VINTREL="$program" VINTREL_TODAY="$today" sh "$job" \
    "$board" "$database" 2>&1 >/dev/null) || status=$?
  expect "board $pair" 0 \
    "vintrel-nightly: imported 2 transfers from $board/DOWNLOAD.TXT into $database/TALVEX.DAT" \
    "vintrel-nightly: today's report ($today, 2 transfers) appended to $database/Talvex.txt"
  [ -e "$board/DOWNLOAD.OLD" ] && [ ! -e "$board/DOWNLOAD.TXT" ] || fail "board $pair: not imported"
  rm -rf "$work/utf8"
done

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "nightly job: all cases passed"
