#!/usr/bin/env bash
# An installed qav40 writes the same console output and headers as the built
# one, each run on its own copy of an example folder, and names the same
# version. Prints one "ok:" or "FAILED:" line a check; exits 1 on a failure.
# Usage: same_headers.sh INSTALLED_QAV40 INSTALLED_EXAMPLES BUILT_QAV40 SOURCE_EXAMPLES
# QAV_EMULATOR, when set, is the command (words apart) that runs both.
set -euo pipefail
installed=$1 installed_examples=$2 built=$3 source_examples=$4
read -r -a emulator <<< "${QAV_EMULATOR:-}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$installed_examples" "$work/installed-run"
cp -r "$source_examples" "$work/built-run"
(cd "$work/installed-run" && "${emulator[@]}" "$installed" < /dev/null > console.out)
(cd "$work/built-run" && "${emulator[@]}" "$built" < /dev/null > console.out)

status=0
for f in console.out DIR1.HED DIR2.HED DIR3.HED; do
  if cmp "$work/installed-run/$f" "$work/built-run/$f"; then
    echo "ok: $f of the installed program equals the built one's"
  else
    echo "FAILED: $f of the installed program equals the built one's"
    status=1
  fi
done
if [[ "$("${emulator[@]}" "$installed" --version)" == "$("${emulator[@]}" "$built" --version)" ]]; then
  echo "ok: the installed program names its version"
else
  echo "FAILED: the installed program names its version"
  status=1
fi
exit $status
