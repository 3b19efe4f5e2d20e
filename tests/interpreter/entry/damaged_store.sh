#!/usr/bin/env bash
# Protection fails closed: with a damaged registry store --protection-show tells that every
# group is refused and why, and a run reports the damaged setting and refuses a protected
# command.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "$1"; exit 1; }
"$quillmor" --protection 1
store="$XDG_CONFIG_HOME/Quillmor/registry.sqlite"
[ "$("$quillmor" --protection-show)" = "groups: 1" ] || fail "the setting was not stored"
printf 'xxxxxxxxxxxxxxxx' | dd of="$store" conv=notrunc status=none
shown="$("$quillmor" --protection-show)"
expected="groups: all (the setting cannot be read: $store: file is not a database)"
[ "$shown" = "$expected" ] || fail "--protection-show: $shown"
printf '%s\n' '「x」を「made.txt」に保存' > "$work/a.kvs"
(cd "$work" && "$quillmor" --console a.kvs > out 2> err) || fail "the run failed: $(cat "$work/err")"
grep -q '^保護機能の設定が壊れています。' "$work/err" || fail "no damaged setting: $(cat "$work/err")"
grep -q '^保護機能が有効です。' "$work/err" || fail "not refused: $(cat "$work/err")"
[ ! -e "$work/made.txt" ] || fail "the protected command ran"
