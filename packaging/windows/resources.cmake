# tezmo.exe's resources: the icon from packaging/icons, the version from project() and the
# copyright line from LICENSE, and the manifest, compiled by windres into the program.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)  # for make-icon

set(windows ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows)
file(MAKE_DIRECTORY ${generated})

set(icon_pictures "")
foreach(size 16 32 48 256)
    list(APPEND icon_pictures ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/tezmo-${size}.png)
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
