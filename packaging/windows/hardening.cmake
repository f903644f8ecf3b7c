# What Windows reviewers expect of tezmo.exe beyond ASLR and DEP (which ld gives it by default),
# for the program and its unstripped twin alike:
# - It loads no DLL from its own folder. Its entry point (system-dlls.cpp) first narrows the DLL
#   search to System32. The DLLs it uses that Windows does not keep among its known DLLs, and so
#   would look for beside the .exe first, GLU32, OPENGL32 and WINMM, are delay-loaded: linked
#   through delay-import libraries made here from mingw-w64's import libraries and found by -L
#   ahead of those, so that the program's and freeglut's -lglu32, -lopengl32 and -lwinmm all
#   take them; the entry point then loads them and binds their functions, from System32. The rest (KERNEL32, USER32, GDI32, ADVAPI32, msvcrt) are known DLLs, which Windows
#   takes from System32 whatever the search.
# - It is Terminal-Server aware (--tsaware): it keeps no INI file or registry key that a Remote
#   Desktop server would have to give each user a copy of.
# The stack protector and _FORTIFY_SOURCE, which freeglut is built with too, are in the toolchain
# file (cmake/mingw-w64-x86_64.cmake).
set(windows ${CMAKE_CURRENT_LIST_DIR})
set(delayed ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/delay-loaded)
file(MAKE_DIRECTORY ${delayed})

set(delay_libraries "")
foreach(dll GLU32 OPENGL32 WINMM)
    string(TOLOWER ${dll} name)
    find_library(TEZMO_${dll}_IMPORTS NAMES lib${name}.a REQUIRED NO_CACHE)
    set(library ${delayed}/lib${name}.a)
    add_custom_command(OUTPUT ${library}
        COMMAND ${windows}/make-delay-library ${TEZMO_${dll}_IMPORTS} ${dll}.dll ${library}
                ${CMAKE_NM} ${CMAKE_DLLTOOL}
        DEPENDS ${windows}/make-delay-library ${TEZMO_${dll}_IMPORTS}
        COMMENT "Making ${dll}.dll's delay-import library")
    list(APPEND delay_libraries ${library})
endforeach()
add_custom_target(tezmo_delay_libraries DEPENDS ${delay_libraries})
# The entry point binds each library's functions through its delay-load descriptor, which
# dlltool names after the library's file.
set(descriptors "")
foreach(library ${delay_libraries})
    get_filename_component(name ${library} NAME)
    string(MAKE_C_IDENTIFIER ${name} name)
    string(APPEND descriptors " X(__DELAY_IMPORT_DESCRIPTOR_${name})")
endforeach()
file(CONFIGURE OUTPUT ${delayed}/delay_loaded.h CONTENT
     "// Made by packaging/windows/hardening.cmake: the delay-load descriptors of the DLLs tezmo.exe\n// loads after narrowing the DLL search.\n#define TEZMO_DELAY_LOADED(X)${descriptors}\n")

add_library(tezmo_windows_hardening INTERFACE)
target_sources(tezmo_windows_hardening INTERFACE ${windows}/system-dlls.cpp)
target_include_directories(tezmo_windows_hardening INTERFACE ${delayed})
# The folder is named to the linker relative to the program's build folder, where it links: ld
# orders the import tables' pieces by the paths of the libraries they come from, so an absolute
# path would make the .exe's bytes depend on where the build folder is.
file(RELATIVE_PATH delayed_from_build ${CMAKE_CURRENT_BINARY_DIR} ${delayed})
target_link_options(tezmo_windows_hardening INTERFACE
    -L${delayed_from_build} -Wl,--entry=tezmoWindowsStart -Wl,--tsaware)
add_dependencies(tezmo_windows_hardening tezmo_delay_libraries)
target_link_libraries(tezmo PRIVATE tezmo_windows_hardening)
