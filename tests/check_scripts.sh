#!/usr/bin/env bash
# Runs script tests directly (quicker than ctest while writing them) through the same
# runner as ctest: check_scripts.sh [names...], names relative to tests/scripts, no ".kvs".
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${QUILLMOR:-$root/build/src/quillmor}"
cd "$root/tests/scripts"
names=("$@")
[ ${#names[@]} -eq 0 ] && mapfile -t names < <(find . -name '*.kvs' -not -path '*/files/*' | sed 's|^\./||; s|\.kvs$||' | sort)
fail=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for t in "${names[@]}"; do
  if ! (cd "$work" && cmake -DQUILLMOR="$bin" -DSCRIPT="$root/tests/scripts/$t.kvs" \
          -P "$root/tests/run_script_test.cmake" >"$work/log" 2>&1); then
    echo "FAIL $t"; cat "$work/log"; fail=1
  fi
done
exit $fail
