# Cross build for Linux on 32-bit ARM with hardware floating point (armhf,
# the 32-bit system of the Raspberry Pi boards from the Pi 2 on), with
# Debian's cross compiler (g++-arm-linux-gnueabihf), the libraries of the
# armhf architecture (dpkg --add-architecture armhf: libgtest-dev:armhf,
# libansilove-dev:armhf, libpng-dev:armhf) and qemu-user to run what it
# builds. The compiler's baseline is Debian's: ARMv7-A with VFPv3-D16 and
# Thumb-2, no NEON (the scan chooses its NEON step at run time).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
# The cross g++, unless clang++ is named instead (the fuzz targets): it is
# then told the target and takes the cross g++'s libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET arm-linux-gnueabihf)
# The armhf libraries sit beside the machine's own, in
# /usr/lib/arm-linux-gnueabihf (multiarch).
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# The built programs run under qemu-user, with the machine's root as the
# root of the armhf files (its loader /lib/ld-linux-armhf.so.3 and the C
# library of the same armhf package), never through binfmt. The processor
# it emulates is qemu's default, which has NEON, unless QEMU_CPU names
# another (QEMU_CPU=cortex-a7,neon=off: one without).
find_program(QAV_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QAV_QEMU_ARM} -L /)
