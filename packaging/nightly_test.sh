#!/usr/bin/env bash
# Runs the shipped nightly job as cron would, on boards with and without a log and on failing
# ones, and checks Talvex.txt, the exit status and what it leaves on standard error.
# Arguments: the vintrel program, the nightly script.
set -euo pipefail
program=$1 script=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-nightly.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export VINTREL=$program VINTREL_TODAY=03-15-2026

# night BOARD: runs the job for BOARD; sets status and errors.
night() {
  status=0
  errors=$(sh "$script" "$1" 2>&1 >/dev/null) || status=$?
}
crlf() { printf '%s\r\n' "$@"; }

# A quiet night: no log, no import, and today's report all the same.
mkdir "$work/quiet"
night "$work/quiet"
[ "$status" -eq 0 ] || fail "quiet night: status $status"
[ -z "$errors" ] || fail "quiet night wrote: $errors"
grep -q $'^Files transfered to/from this system for 03-15-2026 total  0 \r$' "$work/quiet/Talvex.txt" ||
  fail "quiet night: no report in Talvex.txt"
[ ! -e "$work/quiet/DOWNLOAD.OLD" ] || fail "quiet night: an import ran"

# A night with transfers, the log in lower case as a case-blind board may name it.
mkdir "$work/busy"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' \
  '(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2' >"$work/busy/download.txt"
night "$work/busy"
[ "$status" -eq 0 ] || fail "busy night: status $status"
[ -z "$errors" ] || fail "busy night wrote: $errors"
[ ! -e "$work/busy/download.txt" ] || fail "busy night: the log is still there"
[ "$(stat -c %s "$work/busy/TALVEX.DAT")" -eq 124 ] || fail "busy night: TALVEX.DAT is not 2 records"
report=$(tr -d '\r' <"$work/busy/Talvex.txt")
for line in 'JOHN SMITH                  GAME.ZIP      03-15-2026    Download' \
  'JANE DOE                    UTIL.ARC      03-15-2026    Upload' \
  'Files transfered to/from this system for 03-15-2026 total  2 '; do
  grep -qxF "$line" <<<"$report" || fail "busy night: Talvex.txt lacks '$line'"
done

# The next night is quiet again: the report still runs and lists yesterday's import no more.
VINTREL_TODAY=03-16-2026 night "$work/busy"
[ "$status" -eq 0 ] || fail "night after: status $status ($errors)"
grep -q $'for 03-16-2026 total  0 \r$' "$work/busy/Talvex.txt" || fail "night after: no report"

# A log that is a link is not followed: the job says so, the log and its target stay as they
# are, and the report runs anyway.
mkdir "$work/linked" "$work/linked/spool"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' >"$work/linked/spool/DOWNLOAD.TXT"
ln -s spool/DOWNLOAD.TXT "$work/linked/DOWNLOAD.TXT"
night "$work/linked"
[ "$status" -eq 75 ] || fail "linked log: status $status ($errors)"
[ "$errors" = "vintrel: ./DOWNLOAD.TXT is a symbolic link (failure 75)" ] ||
  fail "linked log wrote: $errors"
[ -L "$work/linked/DOWNLOAD.TXT" ] || fail "linked log: the link was moved"
[ "$(stat -c %s "$work/linked/spool/DOWNLOAD.TXT")" = 51 ] || fail "linked log: its target changed"
[ ! -e "$work/linked/DOWNLOAD.OLD" ] || fail "linked log: an archive was written"
grep -q 'total  0 ' "$work/linked/Talvex.txt" || fail "linked log: the report did not run"

# An empty log is a real failure: the import's code and diagnostic, and the report runs anyway.
mkdir "$work/empty"
: >"$work/empty/DOWNLOAD.TXT"
night "$work/empty"
[ "$status" -eq 62 ] || fail "empty log: status $status"
[ "$errors" = "vintrel: input past end of file (failure 62)" ] || fail "empty log wrote: $errors"
grep -q 'total  0' "$work/empty/Talvex.txt" || fail "empty log: the report did not run"

# A report that cannot be written.
mkdir -p "$work/blocked/Talvex.txt"
night "$work/blocked"
[ "$status" -eq 75 ] || fail "unwritable report: status $status"
[ "$errors" = "vintrel: cannot open Talvex.txt: Is a directory (failure 75)" ] ||
  fail "unwritable report wrote: $errors"

# No room for the report: here a file-size limit of nothing.
mkdir "$work/full"
status=0
errors=$( (ulimit -f 0 && sh "$script" "$work/full") 2>&1 >/dev/null) || status=$?
[ "$status" -eq 61 ] || fail "full disk: status $status"
[ "$errors" = "vintrel: cannot write to Talvex.txt: File too large (failure 61)" ] ||
  fail "full disk wrote: $errors"

# Talvex.txt is the program's own file: a link there is not followed.
mkdir "$work/linked-report"
ln -s /dev/full "$work/linked-report/Talvex.txt"
night "$work/linked-report"
[ "$status" -eq 75 ] || fail "linked report: status $status"
[ "$errors" = "vintrel: Talvex.txt is a symbolic link (failure 75)" ] ||
  fail "linked report wrote: $errors"

# A board directory that is not there.
night "$work/missing"
[ "$status" -ne 0 ] || fail "missing board: status 0"
[[ "$errors" == *missing* ]] || fail "missing board wrote: $errors"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "nightly job: all cases passed"
