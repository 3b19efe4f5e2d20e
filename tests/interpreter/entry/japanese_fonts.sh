#!/usr/bin/env bash
# Japanese text as the whole program shows it: the default font of windows and controls is a
# family with Japanese glyphs, and a script's font name reads back as written. A machine with
# no Japanese font at all still runs the script: one line in the debug log says why its text
# shows as boxes, and nothing reaches the terminal.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
cat > "$work/a.kvs" <<'KVS'
ラベル1を作る
ラベル1の内容は、「日本語の表示」
ラベル1のフォント名を表示
ボタン1を作る
ボタン1のフォント名は、「ＭＳ 明朝」
ボタン1のフォント名を表示
「終わり」を表示
KVS
missing='No font with Japanese glyphs is installed'

fail() {
  echo "FAIL: $*"; echo "stdout:"; cat "$work/out"; echo "stderr:"; cat "$work/err"
  echo "debug log:"; cat "$work/debug.log" 2>/dev/null || true; exit 1
}

QUILLMOR_DEBUG_LOG="$work/debug.log" "$quillmor" "$work/a.kvs" > "$work/out" 2> "$work/err" \
  || fail "status $?"
[ ! -s "$work/err" ] || fail "messages on the terminal"
mapfile -t shown < "$work/out"
[ "${shown[1]}" = "ＭＳ 明朝" ] && [ "${shown[2]}" = "終わり" ] || fail "unexpected output"
# The families fontconfig knows to have Japanese glyphs, by their first names.
fc-list :lang=ja family | cut -d, -f1 | grep -qxF "${shown[0]}" ||
  fail "the default font ${shown[0]} has no Japanese glyphs"
! grep -qF "$missing" "$work/debug.log" 2>/dev/null || fail "a Japanese font was reported missing"

# The same machine with no font but the Latin ones, as fontconfig is told.
mkdir "$work/fonts" "$work/fontcache"
latin=/usr/share/fonts/truetype/dejavu
cat > "$work/fonts.conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  $([ -d "$latin" ] && echo "<dir>$latin</dir>")
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
XML
rm -f "$work/debug.log"
FONTCONFIG_FILE="$work/fonts.conf" QUILLMOR_DEBUG_LOG="$work/debug.log" \
  "$quillmor" "$work/a.kvs" > "$work/out" 2> "$work/err" || fail "status $? without Japanese fonts"
[ ! -s "$work/err" ] || fail "messages on the terminal without Japanese fonts"
mapfile -t shown < "$work/out"
[ "${shown[1]}" = "ＭＳ 明朝" ] && [ "${shown[2]}" = "終わり" ] ||
  fail "unexpected output without Japanese fonts"
[ "$(grep -cF "$missing" "$work/debug.log")" = 1 ] || fail "the missing fonts were not told once"
echo ok
