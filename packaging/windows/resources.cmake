# tezmo.exe's resources: the icon from packaging/icons, the version from project() and the
# copyright line from LICENSE, and the manifest, compiled by windres into the program.
enable_language(RC)
# make-icon reads the pictures with PIL: on Debian, the system's Python has it (python3-pil, which
# `make windows` installs), where another Python first on the PATH may not.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(windows ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows)
file(MAKE_DIRECTORY ${generated})

# The sizes Windows asks an icon group for: 16 and 32 pixels at 100 % scaling and those at 125 to
# 250 % (20, 24, 40, 48, 64), and 256 for Explorer's large views; each picture is packaging/icons'
# own of that size, so none is scaled by Windows or here.
set(icon_pictures "")
foreach(size 16 20 24 32 40 48 64 256)
    set(picture ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/tezmo-${size}.png)
    if(NOT EXISTS ${picture})
        message(FATAL_ERROR "tezmo.exe's icon needs ${picture}")
    endif()
    list(APPEND icon_pictures ${picture})
endforeach()
set(TEZMO_ICON_FILE ${generated}/tezmo.ico)
add_custom_command(OUTPUT ${TEZMO_ICON_FILE}
    COMMAND Python3::Interpreter ${windows}/make-icon ${TEZMO_ICON_FILE} ${icon_pictures}
    DEPENDS ${windows}/make-icon ${icon_pictures}
    COMMENT "Making tezmo.ico")

file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE TEZMO_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(TEZMO_MANIFEST_FILE ${generated}/tezmo.exe.manifest)
configure_file(${windows}/tezmo.exe.manifest.in ${TEZMO_MANIFEST_FILE} @ONLY)
configure_file(${windows}/tezmo.rc.in ${generated}/tezmo.rc @ONLY)

target_sources(tezmo PRIVATE ${generated}/tezmo.rc)
set_source_files_properties(${generated}/tezmo.rc PROPERTIES
    OBJECT_DEPENDS "${TEZMO_ICON_FILE};${TEZMO_MANIFEST_FILE}")
