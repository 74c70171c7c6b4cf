#!/usr/bin/env bash
# The fixes the warnings of qav40.exe suggest, pasted as a user pastes them
# into Wine's cmd, the unpacked zip's folder on the path: over files saved
# as Windows editors save them ("Unicode", "Unicode big endian", "ANSI",
# UTF-8 with and without a byte order mark, LF and mixed line ends, a
# listing named in another case on disk), every command the dry run and the
# run suggest is `qav40 --fix "PATH"`; after them the dry run warns of
# nothing and a run writes the headers the Linux build writes from the
# files written right in the first place. A fix that is refused leaves
# every file as it was.
# Usage: fix_paste.sh UNPACKED_FOLDER LINUX_QAV40
#   Needs iconv and a Wine session.
set -euo pipefail
folder=$1 linux=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "fix paste: $*" >&2; failed=1; }
winpath=$(winepath -w "$folder" 2> /dev/null)

# crlf TEXT: TEXT with each LF made CR LF.
crlf() { printf '%s' "$1" | sed 's/$/\r/'; }
config() {  # config DESCRIPTION1 DESCRIPTION2, in the bytes given
  printf '2\r\n%s\r\n%s\r\nlists\\\r\nRiverside files\r\nWeekly\r\n@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n@X5B\r\n' "$1" "$2"
}
listing='DSKSORT.ZIP     41236  02-11-93  Sorts, by name
% comment
ZIPPER.ZIP     123456  02-11-93  Packs
'
# base FOLDER: QAV.CFG and two listings, all written right.
base() {
  mkdir -p "$1/lists"
  config 'Utilities' 'Games' > "$1/QAV.CFG"
  crlf "$listing" > "$1/lists/DIR1"
  crlf "$listing" > "$1/lists/DIR2"
}
# The commands the warnings of the output $1 end in, one a line.
commands() {
  grep -o 'qav40 --fix \(--windows-1252 \)\?"[^"]*"' "$1" || true
}
# paste FOLDER COMMAND: COMMAND typed into cmd in FOLDER, as a batch file
# of that one line gives it (the same words as typed: they hold no %);
# gives its exit status.
paste() {
  printf '%s\r\n' "$2" > "$work/paste.bat"
  (cd "$1" && WINEPATH=$winpath wine cmd /c "$(winepath -w "$work/paste.bat")" \
     < /dev/null > /dev/null 2>&1)
}
# check_and_fix CASE: pastes every command of the dry run into cmd, then
# compares with the right folder.
check_and_fix() {
  local name=$1 fixed=$work/$1/fixed right=$work/$1/right
  (cd "$fixed" && WINEPATH=$winpath wine qav40 --check < /dev/null > check.out 2>&1) || true
  (cd "$fixed" && WINEPATH=$winpath wine qav40 < /dev/null > run.out 2> run.err) || true
  commands "$fixed/check.out" > "$work/$name.commands"
  commands "$fixed/run.err" > "$work/$name.run-commands"
  [[ -s $work/$name.commands ]] || { fail "$name: no command suggested"; cat "$fixed/check.out" >&2; return; }
  cmp -s "$work/$name.commands" "$work/$name.run-commands" ||
    fail "$name: the run suggests other commands than the dry run"
  rm -f "$fixed"/check.out "$fixed"/run.out "$fixed"/run.err "$fixed"/lists/*.HED
  while IFS= read -r command; do
    paste "$fixed" "$command" || fail "$name: $command failed"
  done < "$work/$name.commands"
  (cd "$fixed" && WINEPATH=$winpath wine qav40 --check < /dev/null > "$work/$name.after" 2>&1) || true
  tail -n 1 "$work/$name.after" | tr -d '\r' | grep -q '; no warnings$' ||
    { fail "$name: warnings are left after the fixes"; cat "$work/$name.after" >&2; }
  (cd "$fixed" && WINEPATH=$winpath wine qav40 < /dev/null > /dev/null 2> "$work/$name.errors") ||
    fail "$name: the run after the fixes failed"
  [[ -s $work/$name.errors ]] && fail "$name: the run after the fixes warns: $(cat "$work/$name.errors")"
  (cd "$right" && "$linux" < /dev/null > /dev/null 2>&1) || fail "$name: the Linux run failed"
  local n
  for n in 1 2; do
    cmp -s "$fixed/lists/DIR$n.HED" "$right/lists/DIR$n.HED" ||
      fail "$name: lists\\DIR$n.HED differs from the right files' header"
  done
}
new_case() {  # new_case CASE: both folders, written right
  base "$work/$1/fixed"
  base "$work/$1/right"
}

right_config=$(config $'B\x81cher und Caf\x82' 'Spiele')
utf8_text=$(printf '2\nB\xc3\xbccher und Caf\xc3\xa9\nSpiele\nlists\\\nRiverside files\nWeekly\n@X1F\n@X2E\n@X3D\n@X4C\n@X5B\n')

new_case unicode
crlf "$utf8_text" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$work/unicode/fixed/QAV.CFG"
printf '%s' "$right_config" > "$work/unicode/right/QAV.CFG"
check_and_fix unicode

new_case big_endian
crlf "$listing" | iconv -f UTF-8 -t UTF-16BE | { printf '\xfe\xff'; cat; } > "$work/big_endian/fixed/lists/DIR2"
check_and_fix big_endian

new_case ansi
config $'B\xfccher und Caf\xe9' 'Spiele' > "$work/ansi/fixed/QAV.CFG"
printf '%s' "$right_config" > "$work/ansi/right/QAV.CFG"
check_and_fix ansi

new_case utf8_mark
{ printf '\xef\xbb\xbf'; crlf "$utf8_text"; } > "$work/utf8_mark/fixed/QAV.CFG"
printf '%s' "$right_config" > "$work/utf8_mark/right/QAV.CFG"
check_and_fix utf8_mark

new_case utf8_listing
printf 'M\xc3\x9cSIK.MOD       10240  02-11-93  Tunes\r\n' > "$work/utf8_listing/fixed/lists/DIR1"
printf 'M\x9aSIK.MOD       10240  02-11-93  Tunes\r\n' > "$work/utf8_listing/right/lists/DIR1"
check_and_fix utf8_listing

new_case line_ends
printf '%s' "$listing" > "$work/line_ends/fixed/lists/DIR1"
crlf "$listing" | sed '2s/\r$//' > "$work/line_ends/fixed/lists/DIR2"
check_and_fix line_ends

new_case other_case
rm "$work/other_case/fixed/lists/DIR1"
printf '%s' "$listing" > "$work/other_case/fixed/lists/dir1"
check_and_fix other_case
grep -q 'lists\\dir1"' "$work/other_case.commands" ||
  fail "other_case: the command does not name the file as it is on disk"

# A character code page 437 lacks: the fix is refused, nothing changes.
mkdir -p "$work/refused"
base "$work/refused"
config $'Smile \xf0\x9f\x98\x80' 'Games' > "$work/refused/QAV.CFG"
(cd "$work/refused" && WINEPATH=$winpath wine qav40 --check < /dev/null > "$work/refused.out" 2>&1) || true
(cd "$work/refused" && find . -type f -exec md5sum {} + | sort) > "$work/refused.before"
command=$(commands "$work/refused.out" | head -n 1)
[[ -n $command ]] || fail "refused: no command suggested"
if paste "$work/refused" "$command"; then
  fail "refused: the fix of a character code page 437 lacks was not refused"
fi
(cd "$work/refused" && find . -type f -exec md5sum {} + | sort) > "$work/refused.after"
cmp -s "$work/refused.before" "$work/refused.after" || fail "refused: files changed"
exit "$failed"
