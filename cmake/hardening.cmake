# A Linux build hardened as Debian 13 hardens its packages (dpkg-buildflags' hardening=+all): the
# strong stack protector, stack clash protection, control-flow protection (Intel's CET on x86,
# branch protection, BTI and PAC, on arm64), _FORTIFY_SOURCE's checked C library calls where the
# build optimises (they need it), and programs whose relocations are read-only and bound at start
# (RELRO, BIND_NOW; Debian's compilers make PIE programs by default). Each compiler flag is given
# where the compiler takes it. The Debian package leaves this out (debian/rules): dpkg-buildflags
# choose its flags.
option(TEZMO_HARDENING "Build with the stack protector, stack clash and control-flow protection, fortify and RELRO" ON)
if(NOT TEZMO_HARDENING)
    return()
endif()

include(CheckCXXCompilerFlag)
set(hardening_flags -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    list(APPEND hardening_flags -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND hardening_flags -mbranch-protection=standard)
endif()
foreach(flag ${hardening_flags})
    string(MAKE_C_IDENTIFIER "TEZMO_COMPILER_TAKES${flag}" taken)
    check_cxx_compiler_flag(${flag} ${taken})
    if(${taken})
        add_compile_options(${flag})
    endif()
endforeach()
# (Each configuration asked for alone: CMake 3.18, the oldest the project takes, reads one name
# in $<CONFIG:...>.)
add_compile_definitions($<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:_FORTIFY_SOURCE=2>)
# Programs only: the tests' frame probe, a library preloaded into every process a test starts
# (apitrace's too), leaves GLUT's symbols unbound until a program that has them calls it.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,-z,relro,-z,now>)
