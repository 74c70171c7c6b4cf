#!/bin/sh
# A manual page as the Windows zip renders it, on standard output: the
# register qav-windows set to 1, which selects the page's Windows parts,
# and the version in the string qav-version, which names the zip's folder.
# Usage: windows_page.sh PAGE VERSION
set -e
sed -e 's/^\.nr qav-windows 0$/.nr qav-windows 1/' \
    -e "/^\\.ds qav-version /s/<version>/$2/" "$1"
