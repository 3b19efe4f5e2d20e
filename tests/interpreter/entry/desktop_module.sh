#!/bin/sh
# The window side of the program is a module that only runs with a display load: the
# program file itself needs no window library, and a copy of it elsewhere (a packed
# program, or the plain copy that packing starts from) still finds the module and makes
# windows, here on Qt's offscreen platform.
# Usage: desktop_module.sh QUILLMOR
set -eu
quillmor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir "$work/bin" "$work/tmp"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

needed=$(readelf -d "$quillmor" | grep NEEDED) || fail "readelf"
case $needed in
*Qt6Gui* | *Qt6Widgets* | *libX11*) fail "the program needs window libraries: $needed" ;;
esac

cat >"$work/window.kvs" <<'KVS'
リスト1を作る
リスト1の一覧は、「りんご、みかん、ぶどう」
リスト1の個数を表示
KVS
cp "$quillmor" "$work/bin/quillmor"
"$quillmor" --pack "$work/window.kvs" -o "$work/bin/window" || fail "packing"
for program in "$work/bin/quillmor $work/window.kvs" "$work/bin/window"; do
    status=0
    # shellcheck disable=SC2086 # the program and its argument
    QT_QPA_PLATFORM=offscreen timeout 20 $program </dev/null >"$work/out" 2>"$work/err" ||
        status=$?
    [ $status -eq 0 ] || fail "$program: status $status: $(cat "$work/err")"
    [ "$(cat "$work/out")" = 3 ] || fail "$program: $(cat "$work/out") / $(cat "$work/err")"
done
# With boxes in the terminal the window side loads when the script first makes an object:
# the input box before that finds no window library in the process, the one after does.
cat >"$work/lazy.kvs" <<'KVS'
Aは、入力（「一」）
ボタン1を作る
Bは、入力（「二」）
ボタン1の内容を表示
KVS
mkfifo "$work/in"
QT_QPA_PLATFORM=offscreen "$quillmor" "$work/lazy.kvs" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
prompted() { # waits for a prompt on the program's output
    for _ in $(seq 1 100); do
        grep -q "^$1\$" "$work/out" && return 0
        sleep 0.1
    done
    fail "no prompt $1: $(cat "$work/out") / $(cat "$work/err")"
}
prompted 一
! grep -q Qt6Widgets "/proc/$pid/maps" || fail "the window side loaded before any object was made"
echo a >&3
prompted 二
grep -q Qt6Widgets "/proc/$pid/maps" || fail "no window side once an object was made"
echo b >&3
exec 3>&-
wait $pid || fail "lazy run: status $?: $(cat "$work/err")"
[ "$(tail -n 1 "$work/out")" = ボタン ] || fail "lazy run: $(cat "$work/out") / $(cat "$work/err")"
echo ok
