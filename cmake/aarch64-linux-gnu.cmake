# Cross build for Linux on ARM64 (AArch64) with Debian's cross compiler
# (g++-aarch64-linux-gnu), the libraries of the arm64 architecture
# (dpkg --add-architecture arm64: libgtest-dev:arm64, libansilove-dev:arm64,
# libpng-dev:arm64) and qemu-user to run what it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# The cross g++, unless clang++ is named instead (the fuzz targets): it is
# then told the target and takes the cross g++'s libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
# The arm64 libraries sit beside the machine's own, in /usr/lib/aarch64-linux-gnu
# (multiarch), so the search is the machine's with that folder.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The built programs run under qemu-user, with the machine's root as the
# root of the arm64 files: its loader /lib/ld-linux-aarch64.so.1 and the C
# library it finds are then from the same arm64 package. (The cross
# toolchain's own folder, /usr/aarch64-linux-gnu, would give the loader of
# the cross package with the C library of the multiarch one.)
find_program(QAV_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QAV_QEMU_AARCH64} -L /)
