# The two INTERFACE targets that carry the build's flags.

# File offsets and dates are 64-bit for every target of a Linux build on a
# 32-bit host (armhf), whose C library otherwise keeps both 32-bit: a
# listing over 2 GiB could not be opened and the clock would end in
# January 2038. A 64-bit host has them so already. Set for the whole tree,
# the test shims included, so that each calls the C library's 64-bit entries
# as the program does.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

add_library(qav_warnings INTERFACE)
target_compile_options(qav_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast
  $<$<BOOL:${QAV_WERROR}>:-Werror>)
# GCC 12 at -O3 (a Release build) warns that std::string's own copies may
# overlap (-Wrestrict) where a string is assigned or joined from a literal:
# a known false report of that compiler inside the standard library, not of
# this code. GCC 13 no longer makes it. Only a Release build gets the flag,
# so the other builds' compile commands, which clang-tidy reads, hold none
# of GCC's own options.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qav_warnings INTERFACE
    $<$<CONFIG:Release>:-Wno-restrict>)
endif()

add_library(qav_build_flags INTERFACE)
target_link_libraries(qav_build_flags INTERFACE qav_warnings)

# The sanitizers of a sanitizer build and of the fuzz targets alike: every
# finding stops the program, and reports show every frame.
set(QAV_SANITIZERS address,undefined)
set(QAV_SANITIZER_OPTIONS -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(QAV_SANITIZE)
  target_compile_options(qav_build_flags INTERFACE
    -fsanitize=${QAV_SANITIZERS} ${QAV_SANITIZER_OPTIONS})
  target_link_options(qav_build_flags INTERFACE -fsanitize=${QAV_SANITIZERS})
  # Cheap bounds checks in the standard library, with no change of layout.
  target_compile_definitions(qav_build_flags INTERFACE _GLIBCXX_ASSERTIONS)
endif()

if(QAV_HARDEN)
  # The checks of _FORTIFY_SOURCE work only in an optimised build.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    message(FATAL_ERROR "QAV_HARDEN needs an optimised build type")
  endif()
  target_compile_options(qav_build_flags INTERFACE
    -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  target_link_options(qav_build_flags INTERFACE LINKER:-z,relro,-z,now)
endif()

if(QAV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR
      "QAV_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The code under test gets libFuzzer's coverage instrumentation and the
  # sanitizers; whatever links it also links the sanitizer runtime.
  target_compile_options(qav_build_flags INTERFACE
    -fsanitize=fuzzer-no-link,${QAV_SANITIZERS} ${QAV_SANITIZER_OPTIONS})
  target_link_options(qav_build_flags INTERFACE -fsanitize=${QAV_SANITIZERS})
endif()
