#!/usr/bin/env bash
# "「title」を終了" closes another program's window by its title: an X client under Xvfb
# gets the close request and ends.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/close.kvs" <<'KVS'
「quillmor close test」を終了
「閉じた」を表示
「quillmor no such window」を終了
KVS
cat >"$work/run.sh" <<RUN
set -eu
# The server is up (tests/with_xvfb.sh waits for it): wait for the client's window.
xmessage -title "quillmor close test" "close me" &
client=\$!
shown=0
for i in \$(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"quillmor close test"'; then shown=1; break; fi
  sleep 0.1
done
if [ \$shown = 0 ]; then echo "the test window did not appear"; exit 1; fi
XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb "$quillmor" --console "$work/close.kvs" >"$work/out" 2>"$work/err"
for i in \$(seq 1 50); do
  if ! kill -0 \$client 2>/dev/null; then break; fi
  sleep 0.1
done
if kill -0 \$client 2>/dev/null; then echo "the window was not closed"; kill \$client; exit 1; fi
RUN
"$(dirname "$0")/../with_xvfb.sh" bash "$work/run.sh"
grep -qx '閉じた' "$work/out" || { echo "unexpected output:"; cat "$work/out"; exit 1; }
grep -q 'quillmor no such windowというソフトは見つかりません。' "$work/err" ||
  { echo "missing error:"; cat "$work/err"; exit 1; }
echo "closed"
