#!/usr/bin/env bash
# Builds the Debian package as Debian does (dpkg-buildpackage, debian/) from a clean copy of the
# sources and checks what it holds: its fields, its exact file list, the manual pages, the
# nightly job and its systemd units, that the packaged programs start and the service's command
# line runs the job, that the programs are stripped with their debugging symbols in the -dbgsym
# package and hardened (hardening-check), that systemd-analyze accepts the units and that lintian
# finds no tag at all in the source and binary packages (each where its tool is installed). The
# release preset's programs must be hardened the same way.
# Arguments: source directory, expected version, cmake.
set -euo pipefail
source_dir=$1 version=$2 cmake=${3:-cmake}

for tool in dpkg-buildpackage dpkg-deb dh; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Source and binary packages; the unit suite is left out (nocheck), the test preset runs it.
bash "$source_dir/packaging/debian_build.sh" "$source_dir" "$work/out" -us -uc -Pnocheck \
  >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }

arch=$(dpkg --print-architecture)
deb="$work/out/vintrel_${version}_${arch}.deb"
dbgsym="$work/out/vintrel-dbgsym_${version}_${arch}.deb"
[ -f "$deb" ] || { fail "no $(basename "$deb"); the build wrote: $(ls "$work/out")"; exit 1; }

# Fields of the control file.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vintrel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
maintainer="Vintrel Developers <developers@vintrel.example.org>"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer is '$(field Maintainer)'"
depends=$(field Depends)
for library in libc6 libstdc++6 libncursesw6; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends '$depends' lacks $library"
done
[ "$(field Recommends)" = ncurses-term ] || fail "Recommends is '$(field Recommends)'"
[ -n "$(field Description)" ] || fail "no Description"

# Exactly the program, its manual page and its documents, nothing from the build or the tests.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(sort <<'LIST'
./usr/bin/vintrel
./usr/bin/vintrel-nightly
./usr/bin/vintrel-rebuild
./usr/bin/vintrel-stats
./usr/lib/systemd/system/vintrel-nightly@.service
./usr/lib/systemd/system/vintrel-nightly@.timer
./usr/share/doc/vintrel/changelog.gz
./usr/share/doc/vintrel/copyright
./usr/share/lintian/overrides/vintrel
./usr/share/man/man1/vintrel-nightly.1.gz
./usr/share/man/man1/vintrel-rebuild.1.gz
./usr/share/man/man1/vintrel-stats.1.gz
./usr/share/man/man1/vintrel.1.gz
LIST
)
[ "$files" = "$expected" ] || fail "file list is:"$'\n'"$files"
for program in ./usr/bin/vintrel ./usr/bin/vintrel-stats ./usr/bin/vintrel-nightly ./usr/bin/vintrel-rebuild; do
  dpkg-deb -c "$deb" | awk -v p="$program" '$NF == p && $1 != "-rwxr-xr-x" {exit 1}' ||
    fail "$program is not mode 755"
done

# The page installed is the page in the sources, and the packaged program runs.
dpkg-deb -x "$deb" "$work/root"
for page in vintrel vintrel-stats vintrel-nightly vintrel-rebuild; do
  if [ -f "$work/root/usr/share/man/man1/$page.1.gz" ]; then
    gzip -dc "$work/root/usr/share/man/man1/$page.1.gz" | cmp -s - "$source_dir/docs/$page.1" ||
      fail "the packaged manual page differs from docs/$page.1"
  fi
done
for pair in usr/bin/vintrel-nightly:packaging/vintrel-nightly \
  usr/lib/systemd/system/vintrel-nightly@.service:packaging/vintrel-nightly@.service \
  usr/lib/systemd/system/vintrel-nightly@.timer:packaging/vintrel-nightly@.timer \
  usr/share/doc/vintrel/copyright:debian/copyright; do
  cmp -s "$work/root/${pair%%:*}" "$source_dir/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
done
gzip -dc "$work/root/usr/share/doc/vintrel/changelog.gz" | cmp -s - "$source_dir/debian/changelog" ||
  fail "the packaged changelog differs from debian/changelog"
mkdir "$work/run"
status=0
output=$(cd "$work/run" && TERM=dumb "$work/root/usr/bin/vintrel" / </dev/null 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the packaged vintrel / ended with status $status: $output"
[[ "$output" == *"Version 2.0"* ]] || fail "the packaged vintrel showed no banner: $output"
# The packaged vintrel-stats reads an empty database.
: >"$work/run/TALVEX.DAT"
status=0
output=$(cd "$work/run" && "$work/root/usr/bin/vintrel-stats" --json 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the packaged vintrel-stats ended with status $status: $output"
[[ "$output" == *'"records_read":0'* ]] || fail "the packaged vintrel-stats wrote: $output"
# The packaged vintrel-rebuild makes a database from an archive, which the audit finds clean.
mkdir "$work/rebuilt"
printf '(D),JOHN SMITH,01-02-2026,09:05,GAME.ZIP,B,12.5,3\r\n' >"$work/rebuilt/DOWNLOAD.OLD"
status=0
output=$(cd "$work/rebuilt" && "$work/root/usr/bin/vintrel-rebuild" DOWNLOAD.OLD 2>&1 &&
  "$work/root/usr/bin/vintrel-stats" --audit DOWNLOAD.OLD 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the packaged vintrel-rebuild and audit ended with status $status: $output"
[ "$(stat -c %s "$work/rebuilt/TALVEX.DAT" 2>/dev/null)" = 62 ] ||
  fail "the packaged vintrel-rebuild wrote no record: $output"

# No maintainer script: installing the package enables and starts nothing, the timer included.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '/$' | sort | tr '\n' ' ')
[ "$control_files" = "./control ./md5sums " ] || fail "the control archive holds: $control_files"

# The service's command line, its instance a board's directory escaped as systemd-escape does,
# runs the packaged job, which finds the packaged vintrel beside it, with no environment at all.
mkdir -p "$work/srv/my board"
printf '(D),JOHN SMITH,%s,09:05,GAME.ZIP,B,12.5,3\r\n' "$(date +%m-%d-%Y)" >"$work/srv/my board/DOWNLOAD.TXT"
unit=$work/root/usr/lib/systemd/system/vintrel-nightly@.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_start" = "/usr/bin/vintrel-nightly %f" ] || fail "the service runs '$exec_start'"
if command -v systemd-escape >/dev/null; then
  instance=$(systemd-escape --path "$work/srv/my board")
  board=$(systemd-escape --unescape --path "$instance")  # what %f gives the command
  [ "$board" = "$work/srv/my board" ] || fail "instance $instance unescapes to $board"
else
  instance=unknown board="$work/srv/my board"
fi
status=0
output=$(cd / && env -i "$work/root${exec_start%% *}" "$board" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the service's command ended with status $status: $output"
[ "$(stat -c %s "$work/srv/my board/TALVEX.DAT" 2>/dev/null)" = 62 ] ||
  fail "the service's command imported nothing: $output"
[[ "$output" == *"today's report ("*", 1 transfer) appended to $board/Talvex.txt" ]] ||
  fail "the service's command wrote: $output"

# systemd's own check of the units, for an instance, in a root of systemd's units and the package.
if command -v systemd-analyze >/dev/null && [ -d /lib/systemd/system ]; then
  mkdir -p "$work/systemd/lib/systemd"
  cp -a /lib/systemd/system "$work/systemd/lib/systemd/"
  cp -a "$work/root/usr" "$work/systemd/"
  cp "$work/root/usr/lib/systemd/system/"vintrel-nightly@.* "$work/systemd/lib/systemd/system/"
  report=$(systemd-analyze verify --man=no --root="$work/systemd" "vintrel-nightly@$instance.service" \
    "vintrel-nightly@$instance.timer" 2>&1) || fail "systemd-analyze verify failed: $report"
  [ -z "$report" ] || fail "systemd-analyze verify:"$'\n'"$report"
else
  echo "systemd-analyze is not installed: the units' check was skipped"
fi

# Stripped, with nothing the program does not need, and the debugging symbols of each program
# in the -dbgsym package under its build ID.
if [ -f "$dbgsym" ]; then
  [ "$(dpkg-deb -f "$dbgsym" Package)" = vintrel-dbgsym ] || fail "the -dbgsym package is misnamed"
  debug_files=$(dpkg-deb -c "$dbgsym" | awk '$1 !~ /^d/ {print $6}')
else
  fail "no $(basename "$dbgsym"); the build wrote: $(ls "$work/out")"
  debug_files=
fi
for program in vintrel vintrel-stats vintrel-rebuild; do
  elf="$work/root/usr/bin/$program"
  sections=$(readelf -S -W "$elf")
  for section in .symtab .comment .debug_info; do
    [[ "$sections" != *" $section "* ]] || fail "$program keeps its $section section"
  done
  id=$(readelf -n "$elf" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] || { fail "$program has no build ID"; continue; }
  grep -qx "\./usr/lib/debug/\.build-id/${id:0:2}/${id:2}\.debug" <<<"$debug_files" ||
    fail "the -dbgsym package has no symbols for $program (build ID $id):"$'\n'"$debug_files"
done
# Nothing but debugging symbols (and the documents' link to the package's).
others=$(grep -v -e '^\./usr/lib/debug/' -e '^\./usr/share/doc/vintrel-dbgsym$' <<<"$debug_files" || true)
[ -z "$others" ] || fail "the -dbgsym package also holds:"$'\n'"$others"

# Hardened as dpkg-buildflags builds: PIE, stack protector, fortified functions, RELRO and
# immediate binding. Debian 12's C library start files carry no control-flow (CET) marks, so no
# program linked there gets them; that one check is left out.
hardened() {
  if command -v hardening-check >/dev/null; then
    report=$(hardening-check --nocfprotection "$@" 2>&1) || fail "hardening-check:"$'\n'"$report"
  else
    echo "hardening-check is not installed: $* not checked"
  fi
}
hardened "$work/root/usr/bin/vintrel" "$work/root/usr/bin/vintrel-stats" "$work/root/usr/bin/vintrel-rebuild"

# Debian's own checks of the source package and both binary packages: any tag at all fails,
# information and pedantic ones included; the program's historic spellings are overridden in
# debian/vintrel.lintian-overrides.
if command -v lintian >/dev/null; then
  changes="$work/out/vintrel_${version}_${arch}.changes"
  lintian --pedantic -I -E --fail-on error,warning,info,pedantic,experimental "$changes" \
    >"$work/lintian.log" 2>&1 || fail "lintian:"$'\n'"$(cat "$work/lintian.log")"
  tags=$(grep -v 'running with root privileges' "$work/lintian.log" || true)
  [ -z "$tags" ] || fail "lintian:"$'\n'"$tags"
else
  echo "lintian is not installed: its checks were skipped"
fi

# The release preset hardens its programs the same way.
(cd "$source_dir" && "$cmake" --preset release -B "$work/release" >"$work/release.log" 2>&1 &&
  "$cmake" --build "$work/release" --target vintrel vintrel-stats vintrel-rebuild >>"$work/release.log" 2>&1) ||
  { tail -n 40 "$work/release.log"; exit 1; }
hardened "$work/release/vintrel" "$work/release/vintrel-stats" "$work/release/vintrel-rebuild"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package $(basename "$deb") holds:"$'\n'"$files"
