#!/usr/bin/env bash
# Runs script tests directly (quicker than ctest while writing them): check_scripts.sh [names...]
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${QUILLMOR:-$root/build/src/quillmor}"
cd "$root/tests/scripts"
names=("$@")
[ ${#names[@]} -eq 0 ] && mapfile -t names < <(find . -name '*.kvs' -not -path '*/files/*' | sed 's|^\./||; s|\.kvs$||' | sort)
fail=0
for t in "${names[@]}"; do
  cfg=$(mktemp -d); mkdir -p "$cfg/Quillmor"; [ -f "$t.settings.ini" ] && cp "$t.settings.ini" "$cfg/Quillmor/settings.ini"
  inp=/dev/null; [ -f "$t.in" ] && inp="$root/tests/scripts/$t.in"
  out=$(cd "$(dirname "$t")" && XDG_CONFIG_HOME="$cfg" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --console "$(basename "$t").kvs" < "$inp" 2>/tmp/kvs_err; echo "status=$?")
  exp=$(cat "$t.out" 2>/dev/null; echo "status=$(cat "$t.status" 2>/dev/null || echo 0)")
  rm -rf "$cfg"
  if [ "$out" != "$exp" ]; then echo "FAIL $t (stdout/status)"; diff <(echo "$exp") <(echo "$out"); fail=1; fi
  if [ -f "$t.err" ] && ! diff -q "$t.err" /tmp/kvs_err >/dev/null; then echo "FAIL $t (stderr)"; diff "$t.err" /tmp/kvs_err; fail=1; fi
done
exit $fail
