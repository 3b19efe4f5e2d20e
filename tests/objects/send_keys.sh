#!/usr/bin/env bash
# The key sender types into another program's window under Xvfb: a Qt line edit writes each
# line it gets, and the keyboard mapping is the same before and after.
set -euo pipefail
sink="$1"
driver="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/run.sh" <<'RUN'
set -u
sink="$1"
driver="$2"
work="$3"
"$driver" keymap >"$work/keymap.before"
QT_QPA_PLATFORM=xcb QT_IM_MODULE= XMODIFIERS= "$sink" "quillmor key sink" >"$work/typed" &
client=$!
shown=0
for i in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"quillmor key sink"'; then shown=1; break; fi
  sleep 0.1
done
if [ $shown = 0 ]; then echo "the sink window did not appear"; kill $client; exit 1; fi
status=0
send() { # MODE TARGET TEXT [expected exit status]
  local want="${4:-0}" got=0
  "$driver" "$1" "$2" "$3" 2>>"$work/errors" || got=$?
  if [ "$got" != "$want" ]; then echo "$1 '$3' to '$2': exit $got, expected $want"; status=1; fi
}
send keys "quillmor key sink" 'ab+c{ENTER}'
send keys "$client" '+(xy)z{(}{)}{{}{}}{+}{^}{%}{~}{a 3}{  2}.~'
send keys "" 'abc{LEFT}{BS}X{END}d{HOME}{DEL}~'
send keys "quillmor key sink" 'junk^az~'
send keys "quillmor key sink" 'é€ü+1{é 2}~'
send raw "quillmor key sink" $'アB1a\r'
# Malformed notations and missing windows type nothing.
send keys "quillmor key sink" 'x{NOSUCH}~' 2
send keys "quillmor key sink" '(ab~' 2
send keys "quillmor key sink" 'ab)~' 2
send keys "quillmor key sink" 'ab+' 2
send keys "quillmor key sink" '{ab~' 2
send keys "quillmor key sink" '{a x}' 2
send keys "quillmor no such window" 'abc~' 2
send keys 999999999 'abc~' 2
# Taken while the sink is connected: the server resets its keymap when its last client goes.
"$driver" keymap >"$work/keymap.after"
send keys "quillmor key sink" 'end~'
for i in $(seq 1 100); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
if kill -0 $client 2>/dev/null; then echo "the sink did not end"; kill $client; status=1; fi
exit $status
RUN
"$(dirname "$0")/../with_xvfb.sh" bash "$work/run.sh" "$sink" "$driver" "$work" || { cat "$work/errors" 2>/dev/null; exit 1; }
cat >"$work/expected" <<'EXPECTED'
abC
XYz(){}+^%~aaa  .
Xcd
z
é€ü!éé
ab11
end
EXPECTED
if ! diff -u "$work/expected" "$work/typed"; then echo "the sink got other text"; exit 1; fi
if ! diff -q "$work/keymap.before" "$work/keymap.after" >/dev/null; then
  echo "the keyboard mapping was not restored:"
  diff "$work/keymap.before" "$work/keymap.after" || true
  exit 1
fi
[ "$(wc -l <"$work/errors")" -ge 8 ] || { echo "missing errors:"; cat "$work/errors"; exit 1; }
echo "typed"
