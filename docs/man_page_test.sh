#!/usr/bin/env bash
# The manual page formats without a warning, and it keeps up with the program: every menu text,
# every switch and every failure code of the sources has its place in it.
# Argument: the source directory.
set -euo pipefail
source_dir=$1
page="$source_dir/docs/vintrel.1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

linted=0
stats_page="$source_dir/docs/vintrel-stats.1"
rebuild_page="$source_dir/docs/vintrel-rebuild.1"
for checked in "$source_dir"/docs/*.1; do
  if command -v mandoc >/dev/null; then
    # Every note, down to style.
    report=$(mandoc -T lint "$checked" 2>&1) || true
    [ -z "$report" ] || fail "mandoc -T lint $(basename "$checked"):"$'\n'"$report"
    linted=1
  fi
  if command -v groff >/dev/null; then
    report=$(groff -ww -z -t -man "$checked" 2>&1) || true
    [ -z "$report" ] || fail "groff -ww $(basename "$checked"):"$'\n'"$report"
    # As man shows it on an 80-column terminal: no table may stick out.
    report=$(groff -ww -z -t -man -Tutf8 -rLL=78n "$checked" 2>&1) || true
    [ -z "$report" ] || fail "groff at 80 columns $(basename "$checked"):"$'\n'"$report"
    linted=1
  fi
done
[ "$linted" -eq 1 ] || { echo "neither mandoc nor groff is installed: skipped"; exit 77; }

# The menu entries, exactly as the program shows them, each with its own paragraph.
menu_texts=$(grep -o '"[1-9]) [^"]*"' "$source_dir/src/shell/main_menu.cpp")
[ "$(wc -l <<<"$menu_texts")" -eq 9 ] || fail "expected nine menu texts in main_menu.cpp"
while IFS= read -r text; do
  grep -qxF ".B $text" "$page" || fail "no entry .B $text"
done <<<"$menu_texts"

# Every switch of the binding table has its own item with an example.
switches=$(grep -o '"/[A-Z]*"' "$source_dir/src/shell/bindings.cpp" | tr -d '"')
[ -n "$switches" ] || fail "no switches found in bindings.cpp"
for switch in $switches; do
  grep -qE "^\.BI? $switch( |\$)" "$page" || fail "no item for the switch $switch"
  grep -qE "^vintrel '?$switch( |\$)" "$page" || fail "no example for the switch $switch"
done

# Every failure code has a row in the EXIT STATUS table (first column, codes separated by ", ").
codes=$(sed -n 's/^ *k[A-Za-z]* = \([0-9]*\),.*/\1/p' "$source_dir/src/platform/failure.h")
[ -n "$codes" ] || fail "no failure codes found in failure.h"
table_codes=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH/p' "$page" | sed -n '/^\.TS/,/^\.TE/p' |
  awk -F'|' 'NF > 1 {print $1}' | tr ',' '\n' | tr -d ' ')
for code in $codes; do
  if [ "$code" -eq 128 ]; then code='128+\fIn\fP'; fi
  grep -qxF -- "$code" <<<"$table_codes" || fail "exit status $code is not in EXIT STATUS"
done

# vintrel-stats: every option of its usage text and every JSON key it writes has its item.
stats_options=$(grep -o -- '--[a-z][a-z-]*' "$source_dir/src/stats/stats_options.cpp" | sort -u)
[ -n "$stats_options" ] || fail "no options found in stats_options.cpp"
for option in $stats_options; do
  name=${option#--}
  grep -qE "^\.(B|BI|BR|TP|TQ)? ?\\\-\\\-${name//-/\\\\-}( |\$)" "$stats_page" ||
    fail "vintrel-stats.1 has no item for $option"
done
# vintrel-rebuild: every option of its usage text has its item too.
rebuild_options=$(grep -o -- '--[a-z][a-z-]*' "$source_dir/src/rebuild/rebuild_program.cpp" | sort -u)
[ -n "$rebuild_options" ] || fail "no options found in rebuild_program.cpp"
for option in $rebuild_options; do
  name=${option#--}
  grep -qE "^\.(B|BI|BR|TP|TQ)? ?\\\-\\\-${name//-/\\\\-}( |\$)" "$rebuild_page" ||
    fail "vintrel-rebuild.1 has no item for $option"
done
json_source=("$source_dir"/src/stats/{json_summary,json_fields,ledger_output,store_check_output,archive_audit_output}.cpp)
json_keys=$({ grep -ohE '(Number|Text|Key|Ranked)\(out, "[a-z_0-9]+"' "${json_source[@]}" |
  sed 's/.*"\(.*\)"/\1/'; grep -ohE '\\"[a-z_0-9]+\\":' "${json_source[@]}" | tr -d '\\":'; } | sort -u)
[ -n "$json_keys" ] || fail "no JSON keys found in json_summary.cpp"
keys_section=$(sed -n '/^\.SH JSON KEYS/,/^\.SH EXIT/p' "$stats_page")
for key in $json_keys; do
  grep -qE "(^\.BR? |\" )$key( |\$|,)" <<<"$keys_section" || fail "JSON key $key is not in JSON KEYS"
done

[ "$failures" -eq 0 ] || exit 1
echo "manual page: formats cleanly; 9 menu texts, $(wc -w <<<"$switches") switches, $(wc -w <<<"$codes") codes; vintrel-stats: $(wc -w <<<"$stats_options") options, $(wc -w <<<"$json_keys") JSON keys"
