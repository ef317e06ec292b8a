#!/usr/bin/env bash
# Runs the nightly job as cron or systemd would (env -i, no terminal, from /) on busy, quiet and
# failing boards, with the database beside the log and apart from it, and checks the files, the
# exit status and the one line per step it writes to standard error.
# Arguments: the vintrel program, vintrel-stats, the nightly job.
set -euo pipefail
program=$(realpath "$1") stats=$(realpath "$2") job=$(realpath "$3")

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-nightly.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/nightly_checks.sh"
today=03-15-2026
usage="usage: vintrel-nightly [--page FILE] [--] BOARD [DATABASE]"

# night ARGUMENTS...: runs the job from $start (/ unless set) with nothing of this environment but
# the programs, the date and VINTREL_NIGHTLY_PAGE when it is set; sets status and errors (its
# standard error).
night() {
  status=0
  errors=$(cd "${start:-/}" && env -i VINTREL="$program" VINTREL_STATS="$stats" VINTREL_TODAY="$today" \
    ${VINTREL_NIGHTLY_PAGE+VINTREL_NIGHTLY_PAGE="$VINTREL_NIGHTLY_PAGE"} sh "$job" "$@" 2>&1 >/dev/null) ||
    status=$?
}
two_transfers() {
  crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' \
    '(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2' >"$1"
}
imported() { echo "vintrel-nightly: imported $1 from $2/DOWNLOAD.TXT into ${3:-$2}/TALVEX.DAT"; }
reported() { echo "vintrel-nightly: today's report ($today, $1) appended to $2/Talvex.txt"; }

# A wrong call is refused with the usage, after what is wrong where the usage alone does not say,
# and creates nothing anywhere. A name that starts with "-" is an option until "--".
mkdir "$work/cwd"
while IFS='|' read -r arguments said; do
  status=0
  errors=$(cd "$work/cwd" && eval "env -i VINTREL='$program' sh '$job' $arguments" 2>&1 >/dev/null) ||
    status=$?
  if [ -n "$said" ]; then
    expect "arguments ($arguments)" 2 "vintrel-nightly: $said" "$usage"
  else
    expect "arguments ($arguments)" 2 "$usage"
  fi
done <<'CASES'
|
a b c|
''|
a ''|
-- a b c|
--bogus a|unknown option --bogus
a -x|unknown option -x
-board|unknown option -board
a --page|--page needs a FILE
--page '' a|--page needs a FILE
--page= a|--page needs a FILE
--page - a|the page needs a FILE, not standard output
CASES
[ -z "$(ls -A "$work/cwd")" ] || fail "a refused call left: $(ls -A "$work/cwd")"
status=0
help=$(cd "$work/cwd" && env -i sh "$job" --help 2>&1) || status=$?
[ "$status" -eq 0 ] && [[ "$help" == "$usage"$'\n'* ]] || fail "--help: status $status, wrote: $help"
# The job comes with the programs: its version is theirs.
status=0
version=$(env -i sh "$job" --version 2>&1) || status=$?
program_version=$("$program" --version)
[ "$status" -eq 0 ] && [ "$version" = "vintrel-nightly ${program_version#vintrel }" ] ||
  fail "--version: status $status, wrote '$version' beside '$program_version'"

# Quiet nights: no log, or only empty ones, is no import, and today's report all the same; an
# empty log stays for the board to write into.
for empties in "" DOWNLOAD.TXT download.txt 'DOWNLOAD.$$$' 'DOWNLOAD.TXT DOWNLOAD.$$$'; do
  quiet=$work/quiet${empties:+-${empties// /+}}
  mkdir "$quiet"
  for name in $empties; do : >"$quiet/$name"; done
  night "$quiet"
  said="no DOWNLOAD.TXT in $quiet"
  [ -z "$empties" ] || said="$quiet/${empties%% *} is empty"
  expect "quiet night ($empties)" 0 "vintrel-nightly: nothing to import: $said" \
    "$(reported "0 transfers" "$quiet")"
  grep -q $'^Files transfered to/from this system for 03-15-2026 total  0 \r$' "$quiet/Talvex.txt" ||
    fail "quiet night ($empties): no report in Talvex.txt"
  [ ! -e "$quiet/DOWNLOAD.OLD" ] || fail "quiet night ($empties): an import ran"
  for name in $empties; do
    [ -f "$quiet/$name" ] || fail "quiet night ($empties): $name was taken"
  done
done
quiet=$work/quiet

# An empty log beside the claimed one that a failed import left: the claim is imported.
mkdir "$work/claimed"
: >"$work/claimed/DOWNLOAD.TXT"
two_transfers "$work/claimed/DOWNLOAD.\$\$\$"
night "$work/claimed"
expect "claimed log" 0 "$(imported "2 transfers" "$work/claimed")" \
  "$(reported "2 transfers" "$work/claimed")"

# A night with transfers, the log in lower case as a case-blind board may name it, the board given
# by a relative path.
mkdir "$work/busy"
two_transfers "$work/busy/download.txt"
start=$work night busy
expect "busy night" 0 \
  "vintrel-nightly: imported 2 transfers from $work/busy/download.txt into $work/busy/TALVEX.DAT" \
  "$(reported "2 transfers" "$work/busy")"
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

# Relative names that start with "-", after "--": "-" itself is a directory there, not cd's
# previous one, and the options before "--" still count.
for pair in "-board:" "-:--db" "-my board:-my board" "--page=x:"; do
  board=${pair%%:*} database=${pair#*:}
  mkdir -p "$work/dashes/$board" ${database:+"$work/dashes/$database"}
  two_transfers "$work/dashes/$board/DOWNLOAD.TXT"
  start=$work/dashes night --page "$work/dashes.html" -- "$board" ${database:+"$database"}
  at=$work/dashes/${database:-$board}
  expect "dashes ($pair)" 0 \
    "vintrel-nightly: imported 2 transfers from $work/dashes/$board/DOWNLOAD.TXT into $at/TALVEX.DAT" \
    "$(reported "2 transfers" "$at")" "vintrel-nightly: page of 2 records written to $work/dashes.html"
  rm -f "$at/TALVEX.DAT" "$at/Talvex.txt"
done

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
  expect "database apart ($pair)" 0 "$(imported "2 transfers" "$board" "$database")" \
    "$(reported "2 transfers" "$database")"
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
  "$(reported "0 transfers" "$near")"
[ -e "$far/DOWNLOAD.TXT" ] || fail "board too far: the log was taken"

# A log that is a link is not followed: the job says so, the log and its target stay as they
# are, and the report runs anyway.
mkdir -p "$work/linked/spool"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' >"$work/linked/spool/DOWNLOAD.TXT"
ln -s spool/DOWNLOAD.TXT "$work/linked/DOWNLOAD.TXT"
night "$work/linked"
expect "linked log" 75 \
  "vintrel-nightly: import from $work/linked/DOWNLOAD.TXT failed: vintrel: ./DOWNLOAD.TXT is a symbolic link (failure 75)" \
  "$(reported "0 transfers" "$work/linked")"
[ -L "$work/linked/DOWNLOAD.TXT" ] || fail "linked log: the link was moved"
[ "$(stat -c %s "$work/linked/spool/DOWNLOAD.TXT")" = 51 ] || fail "linked log: its target changed"
[ ! -e "$work/linked/DOWNLOAD.OLD" ] || fail "linked log: an archive was written"

# Real failures: the program's own diagnostic in the step's line, the first failure's code, and
# the steps after a failed one run all the same.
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

# The page: after the import (it shows the night's transfers) and the report (a first quiet night
# has a database to show), named by --page or VINTREL_NIGHTLY_PAGE, --page first; a relative
# name is taken from where the job started.
mkdir "$work/pages" "$work/paged"
page_cases=(
  "--page page.html|page.html|"
  "--page=page.html|page.html|"
  "|$work/pages/set.html|$work/pages/set.html"
  "--page given.html|given.html|$work/pages/set.html"
)
for case in "${page_cases[@]}"; do
  IFS='|' read -r option written setting <<<"$case"
  rm -f "$work/pages/"*.html "$work/paged/"*
  two_transfers "$work/paged/DOWNLOAD.TXT"
  if [ -n "$setting" ]; then
    VINTREL_NIGHTLY_PAGE=$setting start=$work/pages night $option "$work/paged"
  else
    start=$work/pages night $option "$work/paged"
  fi
  expect "page ($case)" 0 "$(imported "2 transfers" "$work/paged")" "$(reported "2 transfers" "$work/paged")" \
    "vintrel-nightly: page of 2 records written to $(cd "$work/pages" && realpath -m "$written")"
  grep -qF '<title>2026-03-15: 1 uploads, 1 downloads' "$work/pages/${written##*/}" 2>/dev/null ||
    fail "page ($case): $written does not show the night's transfers"
  [ "$(ls "$work/pages")" = "${written##*/}" ] || fail "page ($case): the pages are $(ls "$work/pages")"
done
VINTREL_NIGHTLY_PAGE="" night "$quiet"
expect "empty page setting" 0 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $quiet" \
  "$(reported "0 transfers" "$quiet")"
mkdir "$work/first"
night --page "$work/first/page.html" "$work/first"
expect "first quiet night's page" 0 "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/first" \
  "$(reported "0 transfers" "$work/first")" "vintrel-nightly: page of 0 records written to $work/first/page.html"
[ -s "$work/first/page.html" ] || fail "first quiet night: no page"

# A failed page is told like the other steps, and the status is the first failure's code.
status=0
errors=$(cd / && env -i VINTREL="$program" VINTREL_STATS="$stats" VINTREL_TODAY=$today \
  sh "$job" --page "$work/paged/TALVEX.DAT" "$work/paged" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 75 ] || fail "page over the database: status $status, not 75"
[[ "$errors" == *$'\n'"vintrel-nightly: page failed: vintrel-stats: "* ]] ||
  fail "page over the database wrote:"$'\n'"$errors"
[ "$(stat -c %s "$work/paged/TALVEX.DAT")" -eq 124 ] || fail "page over the database: TALVEX.DAT changed"
night --page "$work/linked/page.html" "$work/linked"
[ "$status" -eq 75 ] && [[ "$errors" == *"import from $work/linked/DOWNLOAD.TXT failed"* ]] &&
  [[ "$errors" == *"page of 0 records written to $work/linked/page.html" ]] ||
  fail "page after a failed import: status $status, wrote:"$'\n'"$errors"
status=0
errors=$(cd / && env -i VINTREL="$program" VINTREL_STATS="$work/no-stats" VINTREL_TODAY=$today \
  sh "$job" --page "$work/linked/page.html" "$work/linked" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 75 ] && [[ "$errors" == *$'\n'"vintrel-nightly: page failed: "*no-stats* ]] ||
  fail "two failures: status $status, wrote:"$'\n'"$errors"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "nightly job: all cases passed"
