#!/usr/bin/env bash
# "関連づけ" registers the file type with the desktop: files of the extension get its MIME
# type and its default application, as the desktop's own tool reports them.
set -euo pipefail
quillmor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME"
printf '%s\n' '「qmtest」を「/usr/bin/printf "%1"」に「試験文書」として関連づけ' > "$work/a.kvs"
"$quillmor" --console "$work/a.kvs" > "$work/out" 2> "$work/err"
if [ -s "$work/err" ] || [ -s "$work/out" ]; then
  echo "unexpected output:"; cat "$work/out" "$work/err"; exit 1
fi
printf 'text\n' > "$work/doc.qmtest"
type="$(xdg-mime query filetype "$work/doc.qmtest")"
if [ "$type" != "application/x-quillmor-qmtest" ]; then
  echo "file type: '$type'"; exit 1
fi
app="$(xdg-mime query default application/x-quillmor-qmtest)"
if [ "$app" != "quillmor-qmtest.desktop" ]; then
  echo "default application: '$app'"; exit 1
fi
exec_line="$(grep '^Exec=' "$XDG_DATA_HOME/applications/quillmor-qmtest.desktop")"
if [ "$exec_line" != 'Exec=/usr/bin/printf %f' ]; then
  echo "desktop entry: '$exec_line'"; exit 1
fi
