#!/bin/sh
# Packs a script with a data file into a standalone program, runs it in a terminal and
# checks its output, the unpacked data file while the script waits for input (the
# unpacked script itself is gone once read), and that the temporary folder is gone
# afterwards. Then two broken programs: a copy of the interpreter under another name
# (nothing attached) and a packed program cut short. Both print their message on stdout
# (message boxes print there in a terminal) and end with status 1.
# Usage: pack_and_run.sh QUILLMOR
set -eu
quillmor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/bin" "$work/config"
export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Nothing but the program's own files may be left in the temporary folder.
check_clean() {
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$1: left in TMPDIR: $(ls -A "$TMPDIR")"
}

cat >"$work/hello.kvs" <<'KVS'
「こんにちは」を表示
答えは、入力（「続けるには改行」）
「［答え］で、おしまい」を表示
知らない命令
KVS
printf 'attached data\nsecond line\n' >"$work/data file.txt"
"$quillmor" --pack "$work/hello.kvs" "$work/data file.txt" -o "$work/bin/hello" ||
    fail "packing"
[ -x "$work/bin/hello" ] || fail "the packed program is not executable"

# The script waits in its input box, reading from a pipe that stays open until we answer.
mkfifo "$work/in"
"$work/bin/hello" --console <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
i=0
until grep -q 続けるには "$work/out" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -ge 200 ] || ! kill -0 $pid 2>/dev/null; then
        exec 3>&-
        wait $pid || true
        fail "no prompt: $(cat "$work/out" "$work/err")"
    fi
    sleep 0.1
done
set -- "$TMPDIR"/t*
[ $# -eq 1 ] && [ -d "$1" ] || fail "expected one unpacked folder, found: $*"
[ "$(stat -c %a "$1")" = 700 ] || fail "the unpacked folder is not private"
cmp -s "$work/data file.txt" "$1/data file.txt" || fail "the data file was not unpacked"
[ ! -e "$1/hello.kvx" ] || fail "the unpacked script is still there after it was read"
echo はい >&3
exec 3>&-
status=0
wait $pid || status=$?
printf 'こんにちは\n続けるには改行\nはいで、おしまい\n' >"$work/expected"
cmp -s "$work/expected" "$work/out" || fail "output: $(cat "$work/out") / $(cat "$work/err")"
[ $status -eq 0 ] || fail "status $status"
# A packed program reports errors without the position header.
printf '%s\n%s\n%s\n' 知らない命令です。 命令が正しいか確認してください。 知らない命令 >"$work/expected"
cmp -s "$work/expected" "$work/err" || fail "errors: $(cat "$work/err")"
check_clean "after the run"

# Broken programs: the message, status 1, nothing unpacked.
check_broken() {
    status=0
    "$1" --console </dev/null >"$work/out" 2>"$work/err" || status=$?
    printf '%s\n%s\n' "$2" 添付されたファイルの展開に失敗しました。 >"$work/expected"
    cmp -s "$work/expected" "$work/out" || fail "$1: $(cat "$work/out") / $(cat "$work/err")"
    [ $status -eq 1 ] || fail "$1: status $status"
    check_clean "$1"
}
cp "$quillmor" "$work/bin/plain"
check_broken "$work/bin/plain" 実行可能ファイルのデータが壊れています。
size=$(stat -c %s "$work/bin/hello")
head -c $((size - 20)) "$work/bin/hello" >"$work/bin/cut"
chmod +x "$work/bin/cut"
check_broken "$work/bin/cut" 実行可能ファイルのデータが壊れています。
echo ok
