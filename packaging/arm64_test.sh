#!/usr/bin/env bash
# The arm64 build, for a board run on a Raspberry Pi with Debian: the package cross-built by
# dpkg-buildpackage (hardened, clean for lintian), the unit suite cross-built and run under
# qemu-aarch64, and a demo board imported and reported by the packaged arm64 programs under qemu,
# every file and report byte for byte as this machine's own build writes them.
#
#   packaging/arm64_test.sh SOURCE WORK
#
# WORK is made anew. Needs g++-aarch64-linux-gnu, qemu-user and the arm64 ncursesw and
# GoogleTest and libstdc++ (dpkg --add-architecture arm64; .ci/run installs them).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
qemu=(qemu-aarch64)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package, cross-built as Debian cross-builds (its tests cannot run on this machine there).
echo "== the arm64 package"
bash "$source_dir/packaging/debian_build.sh" "$source_dir" "$work/package" --host-arch arm64 \
  -Pcross,nocheck -us -uc -b >"$work/package.log" 2>&1 || { tail -n 60 "$work/package.log"; exit 1; }
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
deb=$work/package/vintrel_${version}_arm64.deb
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"): $(ls "$work/package")"; exit 1; }
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "the package's architecture is not arm64"
dpkg-deb -x "$deb" "$work/root"
for program in vintrel vintrel-stats vintrel-rebuild; do
  machine=$(readelf -h "$work/root/usr/bin/$program" | sed -n 's/^ *Machine: *//p')
  [ "$machine" = AArch64 ] || fail "the packaged $program is built for '$machine'"
done
# Hardened and clean for lintian as the build machine's package is.
if command -v hardening-check >/dev/null; then
  report=$(hardening-check --nocfprotection "$work/root/usr/bin/vintrel" \
    "$work/root/usr/bin/vintrel-stats" "$work/root/usr/bin/vintrel-rebuild" 2>&1) ||
    fail "hardening-check of the arm64 programs:"$'\n'"$report"
fi
if command -v lintian >/dev/null; then
  report=$(lintian --pedantic -I -E --fail-on error,warning,info,pedantic,experimental \
    "$work/package/vintrel_${version}_arm64.changes" 2>&1) || fail "lintian:"$'\n'"$report"
  report=$(grep -v 'running with root privileges' <<<"$report" || true)
  [ -z "$report" ] || fail "lintian on the arm64 package:"$'\n'"$report"
fi
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

# The unit suite, the package's Release build type, every test under qemu. The data generator's
# own check runs the generator directly, which only binfmt could do here: it is left out.
echo "== the arm64 unit suite under qemu-aarch64"
cmake -S "$source_dir" -B "$work/tests" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/aarch64-linux-gnu.cmake" >"$work/tests.log" 2>&1 &&
  cmake --build "$work/tests" >>"$work/tests.log" 2>&1 || { tail -n 60 "$work/tests.log"; exit 1; }
ctest --test-dir "$work/tests" -L '^unit$' -E '^GenerateData\.' --output-on-failure -j "$jobs" ||
  fail "the arm64 unit suite"

# The demo board, imported and reported by the packaged arm64 programs and by this machine's.
echo "== a demo board on arm64 and on $(dpkg --print-architecture)"
cmake -S "$source_dir" -B "$work/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_TESTS=OFF \
  >"$work/native.log" 2>&1 &&
  cmake --build "$work/native" --target vintrel vintrel-stats vintrel-rebuild vintrel_generate \
    >>"$work/native.log" 2>&1 ||
  { tail -n 60 "$work/native.log"; exit 1; }
today=$(date +%m-%d-%Y)
mkdir -p "$work/board/PCB"
"$work/native/bench/vintrel_generate" "$work/board/PCB" 3000 7 --today "$today" --today-percent 3 \
  --odd-every 40 >/dev/null
rm "$work/board/PCB/TALVEX.DAT" "$work/board/PCB/DOWNLOAD.OLD"
# Names and file names with code page 437 letters and other bytes from 0x80 up, small letters
# and control bytes among them: where a char is taken as signed (x86) or unsigned (arm64), these
# are the bytes whose handling would differ.
user=$'J\x8eRGEN M\x9aLLER' file=$'\x81BER.ZIP' month=${today%%-*}
{
  printf '(U),%s,%s,10:00,%s,B,123456,2400\r\n' "$user" "$today" "$file"
  printf '(D),%s,%s,11:11,%s,B,99,9600\r\n' "$user" "$today" "$file"
  printf '(D),j\x8frgen m\x94ller,%s,12:00,\xe1\xe2.ARC,Z,5,300\r\n' "$today"
  printf '(D),\xff\xfe\xfd \x80,%s,23:59,A\x01\x1b[2J.ZIP,Z,1,1200\r\n' "$today"
  printf '(u),%s,%s-15-2025,00:00,%s,Y,7,14400\r\n' "$user" "$month" "$file"
} >>"$work/board/PCB/DOWNLOAD.TXT"
# Runs the import and every unattended report, then vintrel-stats, its audit of the archive and
# vintrel-rebuild from it, in directory $1 with the programs in directory $2 (the rest of the
# arguments, the emulator, if any, in front of each).
run_board() {
  local dir=$1 bin=$2
  shift 2
  cp -r "$work/board" "$dir"
  (
    cd "$dir"
    for switches in "/I PCB" /T "/M $month" "/U $user" "/D $user" "/FT $file" "/FM $month$file" \
      "/A $file"; do
      "$@" "$bin/vintrel" "$switches" </dev/null >/dev/null 2>&1 ||
        echo "vintrel $switches ended with status $?" >>failures.txt
    done
    "$@" "$bin/vintrel-stats" >summary.txt 2>&1 || echo "vintrel-stats: status $?" >>failures.txt
    "$@" "$bin/vintrel-stats" --json >summary.json 2>&1 || echo "--json: status $?" >>failures.txt
    "$@" "$bin/vintrel-stats" --users --csv >users.csv 2>&1 || echo "--users: status $?" >>failures.txt
    "$@" "$bin/vintrel-stats" --html page.html >/dev/null 2>&1 || echo "--html: status $?" >>failures.txt
    # The odd lines are findings of the audit: its status is compared, not required to be 0.
    "$@" "$bin/vintrel-stats" --audit PCB/DOWNLOAD.OLD >audit.txt 2>&1 || echo "status $?" >>audit.txt
    mkdir rebuilt
    (cd rebuilt && "$@" "$bin/vintrel-rebuild" ../PCB/DOWNLOAD.OLD >/dev/null 2>&1) ||
      echo "vintrel-rebuild: status $?" >>failures.txt
  )
}
run_board "$work/amd64" "$work/native"
run_board "$work/arm64" "$work/root/usr/bin" "${qemu[@]}"
for side in amd64 arm64; do
  [ ! -s "$work/$side/failures.txt" ] || fail "on $side: $(cat "$work/$side/failures.txt")"
done
for name in TALVEX.DAT PCB/DOWNLOAD.OLD Talvex.txt summary.txt summary.json users.csv page.html \
  audit.txt rebuilt/TALVEX.DAT; do
  cmp "$work/amd64/$name" "$work/arm64/$name" || fail "$name differs between amd64 and arm64"
done
[ ! -e "$work/arm64/PCB/DOWNLOAD.TXT" ] || fail "the arm64 import left the log"
echo "records: $(($(stat -c %s "$work/arm64/TALVEX.DAT") / 62)), report: $(stat -c %s "$work/arm64/Talvex.txt") bytes"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "arm64: the package, the unit suite and the demo board agree with $(dpkg --print-architecture)"
