#!/usr/bin/env bash
# Writes COPYRIGHT.txt's text: the project's COPYRIGHT, then the licence
# notice of every library that the linker put into the programs from outside
# this build. The programs' link maps say which: each archive that a member
# was taken from, and each startup object loaded. Each file is traced to
# the Debian package it came with, whose copyright file is the notice; a
# notice that several libraries share is written once, after a heading that
# names them and their packages. A library with no package, or a package
# with no copyright file, fails: no notice is left out.
# Usage: runtime_notices.sh OUTPUT COPYRIGHT BUILD_DIR MAP...
#   BUILD_DIR: where the links ran, which the maps' relative names start in.
set -euo pipefail
output=$1 copyright=$2 build=$(realpath "$3")
shift 3

# The files outside the build that the maps name as linked in.
linked() {
  local map
  for map in "$@"; do
    sed -n '/^Archive member included/,/^Discarded input sections/p' "$map" |
      sed -nE 's/^([^ (]+\.a)\(.*/\1/p'
    sed -nE 's/^LOAD (.*\.o)$/\1/p' "$map"
  done | while read -r file; do
    file=$(cd "$build" && realpath "$file")  # the link runs in the build
    [[ $file == "$build"/* ]] || echo "$file"
  done | sort -u
}

declare -A libraries=() packages=()
order=()
while read -r file; do
  owner=$(dpkg-query -S "$file" 2> /dev/null | head -n 1) ||
    { echo "$0: no package holds $file, so its licence is not known" >&2; exit 1; }
  package=${owner%%:*}
  package=${package%%,*}
  notice=/usr/share/doc/$package/copyright
  [[ -s $notice ]] || { echo "$0: $package has no $notice" >&2; exit 1; }
  key=$(md5sum < "$notice" | cut -d ' ' -f 1)
  [[ -v libraries[$key] ]] || { order+=("$key"); libraries[$key]=; packages[$key]=; }
  libraries[$key]+=" $(basename "$file")"
  [[ " ${packages[$key]} " == *" $package "* ]] || packages[$key]+=" $package"
  declare -g "notice_$key=$notice"
done < <(linked "$@")
((${#order[@]})) || { echo "$0: the maps name no library" >&2; exit 1; }

{
  cat "$copyright"
  for key in "${order[@]}"; do
    notice_var=notice_$key
    echo
    echo "----------------------------------------------------------------------"
    echo "Linked into qav40.exe and qav40-view.exe:${libraries[$key]}"
    echo "Their licence notice, the copyright file of the Debian package(s)${packages[$key]}:"
    echo
    cat "${!notice_var}"
  done
} > "$output.new"
mv "$output.new" "$output"
