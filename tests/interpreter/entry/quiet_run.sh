#!/usr/bin/env bash
# A run without a runtime folder (as under cron or ssh) prints nothing but the script's own
# output: Qt's messages go to the debug log when one is asked for, and the run gets a
# private runtime folder of its own.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" LC_ALL=C.UTF-8
unset XDG_RUNTIME_DIR XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
# A window made on Qt's platform without a screen, with Qt's own messages switched on:
# plenty to print.
printf '%s\n' 'ボタン1を作る' '「動いた」を表示' > "$work/a.kvs"
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='*.debug=true'
"$quillmor" --console "$work/a.kvs" > "$work/out" 2> "$work/err"
if [ -s "$work/err" ] || [ "$(cat "$work/out")" != "動いた" ]; then
  echo "stdout:"; cat "$work/out"; echo "stderr:"; cat "$work/err"; exit 1
fi
runtime=("$HOME"/.cache/quillmor/runtime-*)
if [ ! -d "${runtime[0]}" ] || [ "$(stat -c %a "${runtime[0]}")" != 700 ]; then
  echo "no private runtime folder"; ls -laR "$HOME"; exit 1
fi
QUILLMOR_DEBUG_LOG="$work/debug.log" "$quillmor" --console "$work/a.kvs" > "$work/out" 2> "$work/err"
if [ -s "$work/err" ] || ! grep -q '^qt\.' "$work/debug.log"; then
  echo "the debug log did not get Qt's messages"; cat "$work/err"; exit 1
fi
