#!/bin/sh
# dampplot with piped answers and no display: the transcript of the dialogue, then "Graph Error"
# with no line end, and status 0; standard error says why in one line.
set -u
binary=$1
here=$2
actual=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$actual" "$errors"' EXIT
printf '0\n10\n2\n0.5\n0\n3\n' | "$binary" >"$actual" 2>"$errors"
status=$?
if [ "$status" -ne 0 ]; then
  echo "status $status, expected 0"; cat "$actual"; exit 1
fi
if ! cmp -s "$actual" "$here/piped_without_display.expected"; then
  echo "output differs from piped_without_display.expected:"; od -c "$actual" | tail -5; exit 1
fi
reason="dampplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
if [ "$(cat "$errors")" != "$reason" ] || [ "$(wc -l <"$errors")" -ne 1 ]; then
  echo "standard error differs from the one line '$reason':"; cat "$errors"; exit 1
fi
