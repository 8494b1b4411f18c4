# Builds genioconv for 64-bit Windows on Debian with its MinGW-w64 cross tools
# (g++-mingw-w64-x86-64-posix, mingw-w64, libz-mingw-w64-dev):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
# (GENIOCONV_BUILD_GUI, on by default, builds the desktop program genioconv-gui.exe over the Windows API)
# The programs are linked statically (libstdc++, libgcc, winpthread, zlib): they need no DLL
# beside them. Tests run under Wine: add -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GENIOCONV_MINGW x86_64-w64-mingw32)
# The POSIX thread model: std::thread and std::mutex on GCC 12.
set(CMAKE_C_COMPILER ${GENIOCONV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GENIOCONV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${GENIOCONV_MINGW}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GENIOCONV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libraries only, and a static link of the compiler's own runtime.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CLI11 is headers only: the build machine's serve the target as they are (see windows/).
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)
