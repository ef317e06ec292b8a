#!/usr/bin/env bash
# The nightly job started by root, as the unit without User= starts it, on boards of an
# unprivileged account: it acts as the owner of the database's directory, whose files stay that
# account's, so that the owner imports and reports the next day; and it never imports as root
# from a board directory that another account could plant links in.
# Arguments: the vintrel program, vintrel-stats, the nightly job. Runs as root only.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the nights of a job started by root cannot be run"
  exit 77
fi
account=nobody
if ! getent passwd "$account" >/dev/null; then
  echo "no account $account: skipped"
  exit 77
fi
uid=$(id -u "$account")

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-owner.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
source "$(dirname "${BASH_SOURCE[0]}")/nightly_checks.sh"
today=03-15-2026
# The programs where the account can run them (the build tree may lie in root's home).
mkdir "$work/bin"
cp "$1" "$work/bin/vintrel"
cp "$2" "$work/bin/vintrel-stats"
cp "$3" "$work/bin/vintrel-nightly"
chmod 755 "$work/bin/"*
as_account() { setpriv --reuid="$uid" --regid="$(id -g "$account")" --init-groups -- "$@"; }

# night ARGUMENTS...: runs the job as root from / with nothing of this environment but the date;
# it finds the programs beside it. Sets status and errors (its standard error).
night() {
  status=0
  errors=$(cd / && env -i VINTREL_TODAY="$today" sh "$work/bin/vintrel-nightly" "$@" 2>&1 >/dev/null) ||
    status=$?
}
# Every entry under DIRECTORY that is not the account's.
strangers() { find "$1" ! -user "$account" -printf '%P %u\n'; }

# A board of the account's, its database beside the log, and a page in the account's directory.
board=$work/board
mkdir "$board" "$work/www"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' '(U),JANE DOE,03-15-2026,10:30,UTIL.ARC,A,1,2' \
  >"$board/DOWNLOAD.TXT"
chown -R "$account:" "$board" "$work/www"
night --page "$work/www/board.html" "$board"
expect "night of the account's board" 0 \
  "vintrel-nightly: running vintrel as $account (uid $uid), the owner of $board" \
  "vintrel-nightly: imported 2 transfers from $board/DOWNLOAD.TXT into $board/TALVEX.DAT" \
  "vintrel-nightly: today's report ($today, 2 transfers) appended to $board/Talvex.txt" \
  "vintrel-nightly: page of 2 records written to $work/www/board.html"
for name in TALVEX.DAT DOWNLOAD.OLD Talvex.txt; do
  [ -e "$board/$name" ] || fail "the night made no $name"
done
[ -z "$(strangers "$board")" ] || fail "the night left files of other accounts: $(strangers "$board")"
[ -s "$work/www/board.html" ] && [ -z "$(strangers "$work/www")" ] ||
  fail "the page is not the account's: $(ls -l "$work/www")"

# The next day the account's own import and report, and the next night's job, find its files.
crlf '(D),JOHN SMITH,03-16-2026,08:00,NEXT.ZIP,B,1,1' >"$board/DOWNLOAD.TXT"
chown "$account:" "$board/DOWNLOAD.TXT"
status=0
output=$(cd "$board" && as_account env VINTREL_TODAY=03-16-2026 "$work/bin/vintrel" /I . /T 2>&1 </dev/null) ||
  status=$?
[ "$status" -eq 0 ] || fail "the account's own import and report ended with $status: $output"
[ "$(stat -c %s "$board/TALVEX.DAT")" -eq 186 ] || fail "the account's import did not add its record"
today=03-16-2026 night "$board"
[ "$status" -eq 0 ] || fail "the next night ended with $status:"$'\n'"$errors"
[ -z "$(strangers "$board")" ] || fail "the next night left files of other accounts: $(strangers "$board")"

# The other way, a User= drop-in: the account runs the whole job, as itself.
mkdir "$work/own"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' >"$work/own/DOWNLOAD.TXT"
chown -R "$account:" "$work/own"
status=0
errors=$(cd / && as_account env -i VINTREL_TODAY="$today" sh "$work/bin/vintrel-nightly" "$work/own" 2>&1 >/dev/null) ||
  status=$?
expect "job run by the account" 0 \
  "vintrel-nightly: imported 1 transfer from $work/own/DOWNLOAD.TXT into $work/own/TALVEX.DAT" \
  "vintrel-nightly: today's report ($today, 1 transfer) appended to $work/own/Talvex.txt"
[ -z "$(strangers "$work/own")" ] || fail "the account's own job left: $(strangers "$work/own")"

# An owner with no account entry: the job runs as its number, with the directory's group.
mkdir "$work/numbered"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' >"$work/numbered/DOWNLOAD.TXT"
chown -R 4242:4243 "$work/numbered"
night --page "$work/numbered/page.html" "$work/numbered"
expect "owner without an entry" 0 "vintrel-nightly: running vintrel as uid 4242, the owner of $work/numbered" \
  "vintrel-nightly: imported 1 transfer from $work/numbered/DOWNLOAD.TXT into $work/numbered/TALVEX.DAT" \
  "vintrel-nightly: today's report ($today, 1 transfer) appended to $work/numbered/Talvex.txt" \
  "vintrel-nightly: page of 1 record written to $work/numbered/page.html"
others=$(find "$work/numbered" \( ! -uid 4242 -o ! -gid 4243 \) -printf '%P %U:%G\n')
[ -z "$others" ] || fail "the numbered owner's night left: $others"

# The board the account's, the database's directory root's: root does not import from the board,
# the log stays, and root's report in root's directory runs all the same.
mkdir "$work/rootdb"
crlf '(D),JOHN SMITH,03-15-2026,09:05,GAME.ZIP,B,12.5,3' >"$work/board2.txt"
mkdir "$work/board2"
mv "$work/board2.txt" "$work/board2/DOWNLOAD.TXT"
chown -R "$account:" "$work/board2"
night "$work/board2" "$work/rootdb"
expect "board of another account" 70 \
  "vintrel-nightly: import refused: $work/board2 belongs to $account, and the job runs as root; give $work/rootdb to that account too, or run the job as it" \
  "vintrel-nightly: today's report ($today, 0 transfers) appended to $work/rootdb/Talvex.txt"
[ "$(stat -c %s "$work/board2/DOWNLOAD.TXT" 2>&1)" = 51 ] && [ "$(ls -A "$work/board2")" = DOWNLOAD.TXT ] ||
  fail "the refused board changed: $(ls -A "$work/board2")"

# Nor does root write a page into a directory of the account's.
night --page "$work/www/root.html" "$work/rootdb"
expect "page in another account's directory" 70 \
  "vintrel-nightly: nothing to import: no DOWNLOAD.TXT in $work/rootdb" \
  "vintrel-nightly: today's report ($today, 0 transfers) appended to $work/rootdb/Talvex.txt" \
  "vintrel-nightly: page refused: $work/www belongs to $account, and the job runs as root; run the job as that account"
[ ! -e "$work/www/root.html" ] || fail "root wrote a page into the account's directory"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "nightly job as root: all cases passed"
