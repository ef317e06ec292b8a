#!/usr/bin/env bash
# Prints a report through a real CUPS queue: a cupsd of its own (its own configuration, spool and
# port on the loopback address) with a cups-pdf queue, the report sent with '|lp', the PDF read
# back with pdftotext. A name in code page 437 must come out as it was typed with
# VINTREL_PRINTER_CHARSET=UTF-8, and not without it (the bytes as they are, which CUPS misreads).
# Argument: the vintrel program.
set -euo pipefail
program=$(realpath "$1")

skip() {
  echo "skipped: $*"
  exit 77
}
for tool in cupsd lpadmin lp lpstat pdftotext; do
  command -v "$tool" >/dev/null ||
    skip "$tool is not installed (.ci/run --test-deps installs cups, printer-driver-cups-pdf, poppler-utils)"
done
backend=/usr/lib/cups/backend/cups-pdf ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -x "$backend" ] && [ -f "$ppd" ] || skip "the cups-pdf queue is not installed (printer-driver-cups-pdf)"
[ "$(id -u)" -eq 0 ] || skip "cupsd runs the cups-pdf backend only as root"
# cups-pdf reads the settings of a queue only from /etc/cups: this queue's file is removed after.
[ -w /etc/cups ] || skip "/etc/cups, where cups-pdf reads its settings, may not be written"

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-cups.XXXXXX")
queue=vintrel-test-$$
settings=/etc/cups/cups-pdf-$queue.conf
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -f "$settings"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The filters run as the user lp: they must reach the spool through the work directory.
chmod 0711 "$work"
mkdir "$work/etc" "$work/spool" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" "$work/pdf"

# A port nobody listens on.
port=
for try in $(seq 0 19); do
  candidate=$((20000 + ($$ * 7 + try * 977) % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || skip "no free port on 127.0.0.1 for cupsd"
export CUPS_SERVER=127.0.0.1:$port

cat >"$work/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
EOF
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
printf 'Out %s\nLabel 0\n' "$work/pdf" >"$settings"

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q 'is running' && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q 'is running' ||
  skip "cupsd could not start: $(tail -n 3 "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tr '\n' ' ')"

# The cairo renderer keeps the text of the page readable to pdftotext.
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" -o pdftops-renderer-default=pdftocairo \
  >"$work/log/lpadmin.out" 2>&1 || { cat "$work/log/lpadmin.out"; exit 1; }

# A board whose log holds an upload by a caller whose name is written in code page 437.
name=$'J\xc3\x96RG M\xc3\x9cLLER'  # as typed in a UTF-8 locale
mkdir "$work/board"
printf '(U),J\x99RG M\x9aLLER,03-15-2026,10:30,UTIL.ARC,A,1,2\r\n' >"$work/board/DOWNLOAD.TXT"
(cd "$work/board" && TERM=dumb "$program" /I . </dev/null >/dev/null) || fail "the import failed"

# print CHARSET: the user's uploads to the printer from the menu (2, 2, the name), then 9; sets
# text to what the PDF reads.
print() {
  local charset=$1 status=0 pdf
  rm -f "$work/pdf"/*
  printf '22%s\r9' "$name" | (cd "$work/board" && env TERM=dumb LANG=C.UTF-8 \
    VINTREL_PRINTER="|lp -d $queue -t uploads" VINTREL_PRINTER_CHARSET="$charset" "$program") \
    >"$work/screens" 2>"$work/errors" || status=$?
  [ "$status" -eq 0 ] || fail "printing with '$charset' ended with status $status: $(cat "$work/errors")"
  text=
  for _ in $(seq 300); do
    pdf=$(find "$work/pdf" -name '*.pdf' -print -quit)
    [ -n "$pdf" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
    sleep 0.1
  done
  if [ -z "$pdf" ]; then
    fail "no PDF came out of the queue for '$charset': $(grep -E '^E ' "$work/log/error_log" | tail -n 3)"
    return
  fi
  text=$(pdftotext -layout "$pdf" - 2>&1)
}

print UTF-8
grep -qF "$name" <<<"$text" || fail "the printed page lacks '$name':"$'\n'"$text"
grep -qE "UTIL\.ARC +03-15-2026" <<<"$text" || fail "the printed page lacks the upload:"$'\n'"$text"
grep -q "Vintrel" <<<"$text" || fail "the printed page lacks the report's header:"$'\n'"$text"

# The same report without the setting: CUPS gets the code page 437 bytes and misreads them.
print ""
[ -n "$text" ] && ! grep -qF "$name" <<<"$text" ||
  fail "without VINTREL_PRINTER_CHARSET the page should not show the name as typed:"$'\n'"$text"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "CUPS queue $queue on port $port: '$name' printed as typed"
