#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the sources, so that no build tree of the
# checkout goes into the source package and nothing is written beside the checkout.
#
#   packaging/debian_build.sh SOURCE OUT [dpkg-buildpackage options...]
#
# The copy is OUT/vintrel (its tracked and new files, as git lists them; every file but build/
# and .git without git); the packages, .changes and .buildinfo (and .dsc and tarball, when the
# source is built) land in OUT. The default options are -us -uc -b.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
out=$2
shift 2
[ $# -gt 0 ] || set -- -us -uc -b

mkdir -p "$out"
out=$(cd "$out" && pwd)
copy=$out/vintrel
rm -rf "$copy" "$out"/vintrel[_-]*
mkdir "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Only what exists: a file deleted in the work tree but not yet in the index stays out.
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar -c --null -T - -f -) | tar -x -C "$copy"
else
  tar -c -C "$source_dir" --exclude=./build --exclude=./.git -f - . | tar -x -C "$copy"
fi
cd "$copy"
# The nocheck profile is the nocheck option too (debhelper warns about the one without the other).
for option in "$@"; do
  if [[ "$option" == -P*nocheck* || "$option" == --build-profiles=*nocheck* ]] &&
    [[ " ${DEB_BUILD_OPTIONS:-} " != *" nocheck "* ]]; then
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
  fi
done
# As many jobs as CMake's builds are given, where that is set and DEB_BUILD_OPTIONS names none.
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && [[ " ${DEB_BUILD_OPTIONS:-} " != *" parallel="* ]]; then
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$CMAKE_BUILD_PARALLEL_LEVEL"
fi
dpkg-buildpackage "$@"
