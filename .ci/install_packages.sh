#!/usr/bin/env bash
# Installs what CI needs and is missing (Debian packages; runs as root).
# Every step is skipped when its work is already done.
set -euo pipefail

# libansilove-dev draws qav40-view's pictures; tmux, chromium and libpng-dev
# are for the tests that look at its terminal form, its page and pictures;
# dos2unix gives unix2dos, one of the fixes the dry run suggests, which a
# test pastes; libsimde-dev lets the tests run the x86-64 vector steps on
# any processor.
packages=(make cmake ninja-build g++ libgtest-dev clang-format clang-tidy-14
          strace binutils libsimde-dev
          mandoc man-db groff-base lintian dpkg-dev file gzip systemd
          clang libclang-rt-14-dev
          libansilove-dev libpng-dev tmux chromium
          g++-mingw-w64-x86-64-posix wine wine64 googletest
          bsdextrautils unzip libxml2-utils dos2unix
          g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user)
# The ARM64 build: the libraries it links and its tests run with, and the
# fuzzer's runtime for its line-reading fuzz target.
arm64_packages=(libc6:arm64 libstdc++6:arm64 libgtest-dev:arm64
                libansilove-dev:arm64 libpng-dev:arm64 libclang-rt-14-dev:arm64)
# The 32-bit ARM build (armhf): the same, for its tests and its package.
armhf_packages=(libc6:armhf libstdc++6:armhf libgtest-dev:armhf
                libansilove-dev:armhf libpng-dev:armhf)
# (apt-get update below then lists them, as they are missing.)
for arch in arm64 armhf; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
done
packages+=("${arm64_packages[@]}" "${armhf_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
