#!/usr/bin/env bash
# Runs a command with an X server of its own. The server picks a free display itself
# (-displayfd), so that tests started together never share one, and does not reset when its
# last client leaves (-noreset), which would refuse a client that connects meanwhile. The
# server writes its display number once it takes clients; the command starts after that.
set -euo pipefail
dir="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 1 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:"; cat "$dir/log"; kill "$server" 2>/dev/null; rm -rf "$dir"; exit 1
fi
export DISPLAY=":$(head -1 "$dir/display")"
set +e
"$@"
status=$?
if [ "$status" -ne 0 ]; then echo "X server on $DISPLAY:"; cat "$dir/log"; fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
