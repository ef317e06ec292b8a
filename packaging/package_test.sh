#!/usr/bin/env bash
# Builds the Debian package from a fresh release build and checks what it holds: its fields, its
# exact file list, the manual pages, the nightly job and its systemd units, that the packaged
# programs start and the service's command line runs the job, that systemd-analyze accepts the
# units (where it is installed), and that lintian (where it is installed) finds no error and no
# warning.
# Arguments: source directory, expected version, cmake, cpack.
set -euo pipefail
source_dir=$1 version=$2 cmake=${3:-cmake} cpack=${4:-cpack}

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
"$cmake" -S "$source_dir" -B "$work/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DVINTREL_TESTS=OFF -DVINTREL_SANITIZE=OFF >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
(cd "$work/build" && "$cpack" -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }

arch=$(dpkg --print-architecture)
deb="$work/build/vintrel_${version}_${arch}.deb"
[ -f "$deb" ] || { fail "no $(basename "$deb"); cpack wrote: $(ls "$work/build"/*.deb)"; exit 1; }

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
  usr/share/doc/vintrel/copyright:packaging/copyright; do
  cmp -s "$work/root/${pair%%:*}" "$source_dir/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
done
gzip -dc "$work/root/usr/share/doc/vintrel/changelog.gz" | cmp -s - "$source_dir/packaging/changelog" ||
  fail "the packaged changelog differs from packaging/changelog"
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
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort | tr '\n' ' ')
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

# Debian's own checks: any error or warning fails (notes such as the program's historic
# spellings are information only).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian:"$'\n'"$(grep -v 'running with root privileges' "$work/lintian.log")"
else
  echo "lintian is not installed: its checks were skipped"
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package $(basename "$deb") holds:"$'\n'"$files"
