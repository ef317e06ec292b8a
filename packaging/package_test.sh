#!/usr/bin/env bash
# Builds the Debian package from a fresh release build and checks what it holds: its fields, its
# exact file list, the manual page it carries and that the packaged program starts.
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
[ "$(field Maintainer)" = "The Vintrel Developers" ] || fail "Maintainer is '$(field Maintainer)'"
depends=$(field Depends)
for library in libc6 libstdc++6 libncursesw6; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends '$depends' lacks $library"
done
[ -n "$(field Description)" ] || fail "no Description"

# Exactly the program and its manual page, nothing from the build or the tests.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$'./usr/bin/vintrel\n./usr/share/man/man1/vintrel.1.gz'
[ "$files" = "$expected" ] || fail "file list is:"$'\n'"$files"
dpkg-deb -c "$deb" | awk '$NF == "./usr/bin/vintrel" && $1 != "-rwxr-xr-x" {exit 1}' ||
  fail "usr/bin/vintrel is not mode 755"

# The page installed is the page in the sources, and the packaged program runs.
dpkg-deb -x "$deb" "$work/root"
if [ -f "$work/root/usr/share/man/man1/vintrel.1.gz" ]; then
  gzip -dc "$work/root/usr/share/man/man1/vintrel.1.gz" | cmp -s - "$source_dir/docs/vintrel.1" ||
    fail "the packaged manual page differs from docs/vintrel.1"
fi
mkdir "$work/run"
status=0
output=$(cd "$work/run" && TERM=dumb "$work/root/usr/bin/vintrel" / </dev/null 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the packaged vintrel / ended with status $status: $output"
[[ "$output" == *"Version 2.0"* ]] || fail "the packaged vintrel showed no banner: $output"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package $(basename "$deb") holds:"$'\n'"$files"
