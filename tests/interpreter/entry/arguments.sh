#!/usr/bin/env bash
# The program as a terminal user starts it: the arguments after the script are the script's,
# options it does not know get the usage and status 2, a missing script is reported without
# a line, and the script's folder stays its folder whatever the working folder becomes.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$work/sub" "$work/else"
printf '%s\n' 'コマンドラインを表示' > "$work/sub/args.kvs"
printf '%s\n' '作業フォルダは、「%s」' '今の位置を表示' '作業フォルダを表示' > "$work/sub/here.kvs"
sed -i "s|%s|$work/else|" "$work/sub/here.kvs"
failed=0
# expect NAME STATUS STDOUT STDERR-PATTERN -- ARGUMENTS... (an empty pattern: no stderr)
expect() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 5
  local got=0
  (cd "$work" && "$quillmor" --console "$@") > "$work/out" 2> "$work/err" < /dev/null || got=$?
  local errors_ok=1
  if [ -z "$err" ]; then [ ! -s "$work/err" ] || errors_ok=0
  else grep -q -e "$err" "$work/err" || errors_ok=0; fi
  if [ "$got" != "$status" ] || [ "$(cat "$work/out")" != "$out" ] || [ "$errors_ok" = 0 ]; then
    echo "---- $name: status $got (expected $status)"
    echo "stdout:"; cat "$work/out"; echo "stderr:"; cat "$work/err"
    failed=1
  fi
}
expect "arguments" 0 'a "b c" -x' '' -- sub/args.kvs a "b c" -x
expect "no arguments" 0 '' '' -- sub/args.kvs
expect "/run" 0 'x' '' -- /RUN sub/args.kvs x
expect "after --" 0 'y' '' -- -- sub/args.kvs y
expect "script folder" 0 "$work/sub/
$work/else/" '' -- sub/here.kvs
expect "unknown option" 2 '' 'unknown option --bogus' -- --bogus sub/args.kvs
expect "usage" 2 '' '^Usage: quillmor' -- -x
expect "help" 0 "$("$quillmor" --help)" '' -- -h
expect "missing script" 1 '' '^［missing.kvs エラー番号201］$' -- missing.kvs
exit "$failed"
