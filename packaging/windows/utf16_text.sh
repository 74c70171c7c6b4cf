#!/bin/sh
# Writes an ASCII text file as UTF-16 (little-endian, with a byte order mark)
# with CR LF line ends, the form the Task Scheduler writes its tasks in.
# Usage: utf16_text.sh INPUT OUTPUT
set -e
{
  printf '\377\376'
  sed -e 's/$/\r/' "$1" | iconv -f ASCII -t UTF-16LE
} > "$2.new"
mv "$2.new" "$2"
