#!/usr/bin/env bash
# Prints how often each folder of src/ includes each other one, and fails when an include points up
# a floor, or when two report folders above the frame include each other.
#
#   docs/include_graph.sh [SOURCE_DIR]
#
# The floors, from the ground up; src/testing (the test helpers) may include any floor and is
# included only by tests. The companion program in src/stats stands on the three lowest floors.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}/src"

floors=(platform console database import reports shell)
level() {
  case $1 in
    reports/users | reports/summaries | reports/searches) echo 45 ;;
    stats | rebuild) echo 25 ;;
    testing) echo 99 ;;
    *)
      for i in "${!floors[@]}"; do [ "${floors[$i]}" = "$1" ] && { echo $((i * 10)); return; }; done
      echo "unknown folder $1 (add it to the floors)" >&2
      exit 2
      ;;
  esac
}
# The edges between folders, counted; the report rows count as folders of their own. One pass of
# awk over every include line, so the check costs no process per line.
edges=$(grep -r --include='*.cpp' --include='*.h' -H '^#include "' . | sed 's#^\./##' |
  awk -F: '
    function folder(path,  parts) {
      if (path ~ /^reports\/(users|summaries|searches)\//) {
        split(path, parts, "/")
        return parts[1] "/" parts[2]
      }
      sub(/\/.*/, "", path)
      return path
    }
    {
      target = $0
      sub(/^[^"]*"/, "", target)
      sub(/".*/, "", target)
      from = folder($1)
      to = folder(target)
      if (from != to) print from " -> " to
    }' | sort | uniq -c)
echo "$edges"

bad=0
while read -r count from arrow to; do
  [ -n "$from" ] || continue
  [ "$to" = testing ] && continue  # tests take their helpers from there
  [ "$from" = testing ] && continue
  a=$(level "$from")
  b=$(level "$to")
  if [ "$a" -lt "$b" ] || { [ "$a" -eq "$b" ] && [ "$a" -eq 45 ] && [ "$to" != reports ]; }; then
    echo "points up or sideways: $from -> $to ($count)" >&2
    bad=1
  fi
done <<<"$edges"
# Production code never includes a test helper.
if grep -r --include='*.cpp' --include='*.h' -l '^#include "testing/' . | grep -v '_test\.cpp$' |
  grep -v '^\./testing/'; then
  echo "production code above includes test helpers" >&2
  bad=1
fi
exit "$bad"
