#!/bin/sh
# A module loaded in the middle of a run binds its handlers then: a console run loads the
# desktop module (here a test module, beside a copy of the program) when the script makes
# its first object. Before, the verb the module binds is unknown; after, it runs, in its
# kanji and its kana form, the same line too.
# Usage: late_binding.sh QUILLMOR MODULE
set -eu
quillmor=$1
module=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir "$work/bin"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cp "$quillmor" "$work/bin/quillmor"
cp "$module" "$work/bin/quillmor-desktop.so"
cat >"$work/late.kvs" <<'KVS'
手順は　描く
  （1,2）から（3,4）で円
終わり
描く
ボタン1を作る
描く
（5,6）から（7,8）でえん
KVS
printf '円 （3,4）|（1,2）| 試験モジュール\nえん （7,8）|（5,6）| 試験モジュール\n' >"$work/expected"
status=0
QT_QPA_PLATFORM=offscreen timeout 20 "$work/bin/quillmor" "$work/late.kvs" </dev/null \
    >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 0 ] || fail "status $status: $(cat "$work/err")"
cmp -s "$work/out" "$work/expected" || fail "output: $(cat "$work/out") / $(cat "$work/err")"
[ "$(grep -c 知らない命令 "$work/err")" = 1 ] || fail "before the module: $(cat "$work/err")"
echo ok
