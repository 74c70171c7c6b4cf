#!/usr/bin/env bash
# The manual page's EXAMPLES print what the commands print: each example
# block that shows a command's output ("$ command" lines, each followed by
# what it prints) is run in order, with the shipped example folder for the
# installed one and the built program as qav40, and must print that text
# (CR LF console lines compared as lines).
# Usage: manual_examples.sh MANUAL_PAGE BUILT_QAV40 SOURCE_DIR
# QAV_EMULATOR, when set, is the command (words apart) that runs the program.
set -euo pipefail
page=$1 built=$2 source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${QAV_EMULATOR:-}" "$built" > "$work/bin/qav40"
chmod +x "$work/bin/qav40"

# The EXAMPLES section's blocks in plain text, a line "==" between blocks.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" |
  sed -n '/^\.EX/,/^\.EE/p' |
  sed -e 's/^\.EX$/==/' -e '/^\.EE$/d' \
      -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(->/\xe2\x86\x92/g' \
      -e 's/\\e/\\/g' > "$work/blocks"

status=0 checked=0
run_block() {  # run_block FILE: the commands of a block and what they print
  local expected=$work/expected actual=$work/actual line
  : > "$expected"
  : > "$actual"
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      line=${line#'$ '}
      line=${line//\/usr\/share\/doc\/qav40\/examples/$source/examples}
      line=${line//\/tmp\/example/$work/example}
      (PATH=$work/bin:$PATH; cd "$work" && eval "$line") 2>&1 | tr -d '\r' >> "$actual" || true
    else
      printf '%s\n' "$line" >> "$expected"
    fi
  done < "$1"
  if cmp -s "$expected" "$actual"; then
    echo "ok: $(head -n 1 "$1" | tr -d '\n')"
  else
    echo "FAILED: $(head -n 1 "$1" | tr -d '\n'):"
    diff "$expected" "$actual" || true
    status=1
  fi
  checked=$((checked + 1))
}
# Only the blocks that are shell commands with their output shown.
awk -v out="$work/block" '/^==$/ { n++; next } { print > (out sprintf("%02d", n)) }' \
  "$work/blocks"
for block in "$work"/block[0-9]*; do
  grep -q '^\$ ' "$block" || continue
  grep -qv '^\$ ' "$block" || continue
  run_block "$block"
done
((checked >= 2)) || { echo "FAILED: only $checked example blocks with output"; status=1; }
exit $status
