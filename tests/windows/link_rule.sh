#!/usr/bin/env bash
# The link rule of qav40.exe where the host hides a link's owner: Wine
# shows a Unix symbolic link to a file only by the file it leads to. A
# header that is such a link is refused, and neither the link nor its
# target is touched: a replacement through it would move the target away
# and lose it. A plain header beside it is still replaced.
# Usage: link_rule.sh EMULATOR... QAV40_EXE
set -euo pipefail
program=$(realpath "${*: -1}")
emulator=("${@:1:$#-1}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "link rule: $*" >&2; failed=1; }

arrange() {  # arrange FOLDER: one directory, its header a link to "victim"
  mkdir -p "$1" && cd "$1"
  printf '1\r\nDirectory\r\n\r\nFirst\r\nSecond\r\n@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n@X5B\r\n' > QAV.CFG
  printf 'UNPACK.ZIP     12345  01-02-93  Unpacks archives\r\n' > DIR1
}

case_number=0
for target in victim ../elsewhere/victim; do
  case_number=$((case_number + 1))
  arrange "$work/case$case_number/run"
  mkdir -p ../elsewhere
  printf 'precious\n' > "$target"
  ln -s "$target" DIR1.HED
  status=0
  "${emulator[@]}" "$program" < /dev/null > out 2> err || status=$?
  [[ $status == 75 ]] || fail "$target: exit status $status, not 75"
  grep -q '^qav40: header DIR1.HED: symbolic link not followed' err ||
    fail "$target: diagnostic $(cat err)"
  [[ $(cat "$target") == precious ]] || fail "$target: the link's target changed"
  [[ -L DIR1.HED && $(readlink DIR1.HED) == "$target" ]] ||
    fail "$target: the link itself changed"
  [[ -z $(find .. -name '.DIR1.HED.qav40-*') ]] ||
    fail "$target: a temporary file was left"
  status=0
  "${emulator[@]}" "$program" --check < /dev/null > out 2> err || status=$?
  [[ $status == 75 ]] || fail "$target: --check exit status $status, not 75"
  grep -q 'a run would refuse it' out || fail "$target: --check says $(cat out)"
done

# A header that is the file itself is replaced as ever.
arrange "$work/plain"
printf 'old\n' > DIR1.HED
"${emulator[@]}" "$program" < /dev/null > out 2> err || fail "plain: $(cat err)"
[[ $(wc -c < DIR1.HED) == 702 ]] || fail "plain: DIR1.HED was not rewritten"
exit "$failed"
