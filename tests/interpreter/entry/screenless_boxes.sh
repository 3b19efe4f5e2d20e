#!/bin/sh
# On Qt's platforms that show nothing (offscreen, minimal) message, choice and input boxes
# work as in a terminal, without --console: they print to stdout and read their answers
# from stdin instead of waiting for a click nobody can make. Windows can still be made.
# Usage: screenless_boxes.sh QUILLMOR
set -eu
quillmor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cat >"$work/boxes.kvs" <<'KVS'
ウィンドウ2を作る
「こんにちは」を表示
答えは、質問（「続けますか」,はいといいえ）
名前は、入力（「名前は」）
「［答え］、［名前］」を表示
KVS
printf 'はい\n花子\n' >"$work/in"
printf 'こんにちは\n続けますか\n［はい（既定）／いいえ］\n名前は\n6、花子\n' >"$work/expected"
for platform in offscreen minimal; do
    status=0
    QT_QPA_PLATFORM=$platform timeout 20 "$quillmor" "$work/boxes.kvs" <"$work/in" \
        >"$work/out" 2>"$work/err" || status=$?
    [ $status -eq 0 ] || fail "$platform: status $status: $(cat "$work/err")"
    cmp -s "$work/expected" "$work/out" || fail "$platform: $(cat "$work/out")"
    ! grep -q エラー番号 "$work/err" || fail "$platform: $(cat "$work/err")"
done
echo ok
