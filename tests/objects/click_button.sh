#!/usr/bin/env bash
# The whole program under Xvfb: a script shows a window with a button and waits; a real X
# click on the button runs its procedure, whose text appears on stdout; a close request
# from outside closes the window, and the program ends.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/window.kvs" <<'KVS'
手順は　ボタン1をクリック
  もし　回数＝0なら
    「押されました」を表示
  もし終わり
  回数は、1
終わり
回数は、0
手順は　を閉じる
  「閉じます」を表示
終わり
ウィンドウ０の名前は、「quillmor e2e」
ボタン1を作る
ボタン1の位置は、0,0
ボタン1の大きさは、100,40
待機
「終わり」を表示
KVS
cat >"$work/close.kvs" <<'KVS'
「quillmor e2e」を終了
KVS
cat >"$work/run.sh" <<RUN
set -eu
XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb "$quillmor" --console "$work/window.kvs" >"$work/out" 2>"$work/err" &
program=\$!
window=""
for i in \$(seq 1 100); do
  window=\$(xdotool search --name '^quillmor e2e\$' 2>/dev/null | head -1 || true)
  [ -n "\$window" ] && break
  sleep 0.1
done
[ -n "\$window" ] || { echo "the window did not appear"; cat "$work/err"; kill \$program 2>/dev/null; exit 1; }
# A click that comes before the window takes input is lost: click again until it lands
# (the procedure shows its text once).
for i in \$(seq 1 40); do
  xdotool mousemove --window "\$window" 20 15 click 1
  for j in \$(seq 1 5); do grep -q '押されました' "$work/out" && break 2; sleep 0.1; done
done
XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb "$quillmor" --console "$work/close.kvs" >/dev/null
for i in \$(seq 1 100); do kill -0 \$program 2>/dev/null || break; sleep 0.1; done
if kill -0 \$program 2>/dev/null; then echo "the program did not end"; kill \$program; exit 1; fi
wait \$program
RUN
"$(dirname "$0")/../with_xvfb.sh" bash "$work/run.sh"
expected=$'押されました\n閉じます\n終わり'
if [ "$(cat "$work/out")" != "$expected" ]; then
  echo "unexpected output:"; cat "$work/out"; echo "errors:"; cat "$work/err"; exit 1
fi
echo "clicked and closed"
