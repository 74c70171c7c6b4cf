#!/usr/bin/env bash
# Each folder of the product includes only itself and the folders below it:
# failure <- platform <- textio <- numtext <- header <- app, and view may
# use all of them but app. Inside platform/, native_host.h (the host the
# build chose, which includes posix_host.h or win32_host.h) is the top:
# no file there includes it. Prints every include that breaks this.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [failure]="failure"
  [platform]="failure platform"
  [textio]="failure platform textio"
  [numtext]="failure platform textio numtext"
  [header]="failure platform textio numtext header"
  [app]="failure platform textio numtext header app"
  [view]="failure platform textio numtext header view"
)
status=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    included=${text#*\"}
    included=${included%%/*}
    [[ $included == *\"* ]] && continue  # a name with no folder
    if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
      echo "$file:$line: $folder/ includes $included/: $text" >&2
      status=1
    fi
  done < <(git grep -n -E '^#include "' -- "$folder/*.h" "$folder/*.cc" || true)
done
while IFS=: read -r file line text; do
  echo "$file:$line: platform/ includes its top, native_host.h: $text" >&2
  status=1
done < <(git grep -n -E '^#include "platform/native_host\.h"' -- 'platform/*.h' 'platform/*.cc' || true)
((status == 0)) &&
  echo "every folder includes only the folders below it, and no file in" \
    "platform/ includes native_host.h"
exit $status
