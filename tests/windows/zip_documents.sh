#!/usr/bin/env bash
# The documents of the unpacked Windows zip speak to a Windows user:
# - README.txt's part for Windows names the zip's own folder in each of its
#   steps and holds no shell variable ($...) nor an unfilled <version>;
# - qav40.txt, the manual page rendered for Windows, names that folder and
#   Task Scheduler, and no systemd, cron or iconv; and it is made from the
#   same source as the Linux page, whose common sections it shows alike;
# - COPYRIGHT.txt carries the licence notice of every library that the
#   link maps of the build say was linked into the programs from outside
#   it: the copyright file of the Debian package it came with.
# Prints one line per failed check; exits 1 on a failure.
# Usage: zip_documents.sh UNPACKED_FOLDER SOURCE_DIR BUILD_DIR
set -euo pipefail
folder=$1 source=$2 build=$3
version=$(basename "$folder" | sed -n 's/^qav40-\([0-9.]*\)-windows-x64$/\1/p')
home="C:\\Tools\\qav40-$version-windows-x64"
failed=0
fail() { echo "zip documents: $*" >&2; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# README.txt: the part before the source's README, its steps one by one.
tr -d '\r' < "$folder/README.txt" | sed '/^The rest of this file is the README of the source/q' > "$work/windows.md"
grep -n '[$]' "$work/windows.md" && fail "README.txt's Windows part holds a \$"
grep -n '<version>' "$work/windows.md" && fail "README.txt's Windows part holds <version>"
awk -v out="$work/step" '/^[0-9]+\. / { n++ } /^## |^The result/ { if (n) n = -1 }
  n > 0 { print > (out n) }' "$work/windows.md"
steps=$(ls "$work"/step* 2> /dev/null | wc -l)
((steps >= 4)) || fail "README.txt has $steps steps, not four or more"
for step in "$work"/step*; do
  grep -qF "$home" "$step" || fail "README.txt's step '$(head -c 40 "$step")' does not name $home"
done

# qav40.txt against the page as man shows it on Linux.
page=$(tr -d '\r' < "$folder/qav40.txt")
grep -qF "$home" <<< "$page" || fail "qav40.txt does not name $home"
grep -qF 'Task Scheduler' <<< "$page" || fail "qav40.txt does not name Task Scheduler"
grep -qF '%ProgramData%\qav40\qav40.log' <<< "$page" || fail "qav40.txt does not name the task's log"
for word in systemctl systemd crontab cron iconv journalctl /usr/; do
  grep -qwF -- "$word" <<< "$page" && fail "qav40.txt names $word"
done
linux=$(mandoc -T utf8 "$source/man/qav40.1" | col -bx)
grep -qw systemctl <<< "$linux" || fail "the Linux page names no systemctl"
grep -qF "$home" <<< "$linux" && fail "the Linux page names the zip's folder"
section() { sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" | sed '$d'; }
for name in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' 'WHAT A FAILURE LEAVES BEHIND'; do
  [[ -n $(section "$name" <<< "$page") ]] || fail "qav40.txt has no $name section"
  [[ $(section "$name" <<< "$page") == "$(section "$name" <<< "$linux")" ]] ||
    fail "qav40.txt's $name differs from the Linux page's"
done

# COPYRIGHT.txt: each library of the link maps, and its notice.
notices=$(tr -d '\r' < "$folder/COPYRIGHT.txt")
libraries=$(for map in "$build"/app/qav40.exe.map "$build"/view/qav40-view.exe.map; do
  [[ -s $map ]] || fail "no link map $map"
  sed -n '/^Archive member included/,/^Discarded input sections/p' "$map" 2> /dev/null |
    sed -nE 's/^([^ (]+\.a)\(.*/\1/p'
  sed -nE 's/^LOAD (.*\.o)$/\1/p' "$map" 2> /dev/null
done | (cd "$build" && xargs -r realpath) | grep -v "^$(realpath "$build")/" | sort -u)
for name in libstdc++.a libgcc.a libpthread.a libmingwex.a; do
  grep -q "/$name\$" <<< "$libraries" || fail "the link maps do not name $name"
done
while read -r library; do
  [[ -n $library ]] || continue
  package=$(dpkg-query -S "$library" | head -n 1 | cut -d: -f1 | cut -d, -f1)
  grep -q "^Linked into .* $(basename "$library")\( \|\$\)" <<< "$notices" ||
    fail "COPYRIGHT.txt does not name $(basename "$library")"
  # The notice whole, as its package's copyright file has it.
  grep -qxF "$(head -n 1 "/usr/share/doc/$package/copyright")" <<< "$notices" &&
    [[ $notices == *"$(cat "/usr/share/doc/$package/copyright")"* ]] ||
    fail "COPYRIGHT.txt lacks the notice of $(basename "$library") ($package)"
done <<< "$libraries"
grep -qF 'GCC RUNTIME LIBRARY EXCEPTION' <<< "$notices" || fail "COPYRIGHT.txt lacks the GCC runtime's exception"
grep -qF 'winpthreads' <<< "$notices" || fail "COPYRIGHT.txt lacks the winpthreads notice"
[[ $notices == "$(cat "$source/COPYRIGHT")"* ]] || fail "COPYRIGHT.txt does not begin with the project's COPYRIGHT"
exit "$failed"
