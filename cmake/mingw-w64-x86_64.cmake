# Cross-building for 64-bit Windows with Debian's mingw-w64 (the win32-threads compilers, which
# need no winpthread DLL).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the MinGW sysroot and from CMAKE_PREFIX_PATH, never from the
# build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything built with this file, the program and the freeglut it links, has the strong stack
# protector and _FORTIFY_SOURCE's checked string and stdio functions (mingw-w64 has them since
# its version 10, Debian 12's). Both come from GCC's libssp, which the program links statically
# (it links with -static), so no libssp-0.dll goes beside it. Control Flow Guard is not here:
# neither GCC nor GNU ld makes it; it needs LLVM's mingw toolchain (clang -mguard=cf) or MSVC.
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
