#!/bin/sh
# Packs a script with a data file into a standalone program, runs it in a terminal and
# checks its output, the unpacked data file while the script waits for input (the
# unpacked script itself is gone once read), and that the temporary folder is gone
# afterwards, also when a termination signal ends the program. Then two broken programs: a
# copy of the interpreter under another name (nothing attached) and a packed program cut
# short. Both print their message on stdout (message boxes print there in a terminal),
# report the missing script and end with status 1.
# Usage: pack_and_run.sh QUILLMOR
set -eu
quillmor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/bin" "$work/config"
export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
ulimit -c 0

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

# Starts a packed program (with the signals a terminal would deliver at their defaults)
# and waits until its script waits in its input box, reading from a pipe that stays open
# on descriptor 3 until we answer. Sets pid and folder (the unpacked folder).
start_waiting() {
    # The output of an earlier run must not pass for this one's prompt: the shell may reach
    # the check below before the new program's redirection has emptied the file.
    rm -f "$work/in" "$work/out" "$work/err"
    mkfifo "$work/in"
    env --default-signal "$1" --console <"$work/in" >"$work/out" 2>"$work/err" &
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
    folder=$1
}

start_waiting "$work/bin/hello"
[ "$(stat -c %a "$folder")" = 700 ] || fail "the unpacked folder is not private"
cmp -s "$work/data file.txt" "$folder/data file.txt" || fail "the data file was not unpacked"
[ -z "$(ls "$folder" | grep -v '^data file.txt$')" ] ||
    fail "the unpacked script is still there: $(ls "$folder")"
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

# A termination signal removes the unpacked folder and the library put beside the
# program, and ends the program by that signal.
printf 'not really a library\n' >"$work/libextra.so"
"$quillmor" --pack "$work/hello.kvs" "$work/libextra.so" -o "$work/bin/waiter" ||
    fail "packing with a library"
for signal in TERM:143 INT:130 HUP:129 QUIT:131; do
    name=${signal%:*}
    start_waiting "$work/bin/waiter"
    [ -f "$work/bin/libextra.so" ] || fail "$name: the library is not beside the program"
    kill -s "$name" $pid
    status=0
    wait $pid 2>/dev/null || status=$? # the shell's note of the signal is not ours
    exec 3>&-
    [ $status -eq "${signal#*:}" ] || fail "$name: status $status"
    check_clean "after SIG$name"
    [ ! -e "$work/bin/libextra.so" ] || fail "$name: the library was left beside the program"
done

# Broken programs: the message, the missing script, status 1, nothing unpacked.
check_broken() {
    status=0
    "$1" --console </dev/null >"$work/out" 2>"$work/err" || status=$?
    printf '%s\n%s\n' "$2" 添付されたファイルの展開に失敗しました。 >"$work/expected"
    cmp -s "$work/expected" "$work/out" || fail "$1: $(cat "$work/out") / $(cat "$work/err")"
    printf '%s\n' が見つかりません。 >"$work/expected"
    cmp -s "$work/expected" "$work/err" || fail "$1: errors: $(cat "$work/err")"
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
