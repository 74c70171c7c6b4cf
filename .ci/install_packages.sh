#!/usr/bin/env bash
# Installs what CI needs and is missing (Debian packages; runs as root).
set -euo pipefail

# libansilove-dev draws qav40-view's pictures; tmux, chromium and libpng-dev
# are for the tests that look at its terminal form, its page and pictures.
packages=(make cmake ninja-build g++ libgtest-dev clang-format clang-tidy-14
          strace binutils
          mandoc man-db groff-base lintian dpkg-dev file gzip
          clang libclang-rt-14-dev
          libansilove-dev libpng-dev tmux chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
