# The checks both nightly job tests use; sourced, with `status` and `errors` set by their night().
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }
# expect WHAT STATUS LINE...: the status and exactly these lines on standard error.
expect() {
  local what=$1 want=$2
  shift 2
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want"
  local lines
  lines=$(printf '%s\n' "$@")
  [ "$errors" = "$lines" ] || fail "$what wrote:"$'\n'"$errors"$'\n'"instead of:"$'\n'"$lines"
}
