# tezmo.exe stripped by the linker, and its debugging information, the program's own and the
# run-time libraries', kept apart in tezmo.exe.debug beside it, which the .exe names through
# GNU's debuglink (the file's name and its CRC-32), so that GDB finds it there. It comes from a
# second link of the same objects, unstripped, whose sections that Windows loads are tezmo.exe's
# byte for byte. No tool rewrites tezmo.exe after ld: binutils' strip and objcopy would write the
# time of day (or SOURCE_DATE_EPOCH) into its header, where --no-insert-timestamp leaves 0.
set(windows ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows)
set(TEZMO_DEBUG_FILE ${CMAKE_CURRENT_BINARY_DIR}/tezmo.exe.debug)

get_target_property(program_sources tezmo SOURCES)
get_target_property(program_libraries tezmo LINK_LIBRARIES)
get_target_property(program_link_options tezmo LINK_OPTIONS)
add_executable(tezmo_unstripped ${program_sources})
set_target_properties(tezmo_unstripped PROPERTIES OUTPUT_NAME tezmo-unstripped)
target_link_libraries(tezmo_unstripped PRIVATE ${program_libraries})
target_link_options(tezmo_unstripped PRIVATE ${program_link_options})

# Debugging information for the program's own code too, which -g does not change; its paths
# are taken relative to the source folder, so that every clone writes the same file.
foreach(target tezmo_scene tezmo_shell tezmo tezmo_unstripped)
    target_compile_options(${target} PRIVATE -g -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
endforeach()

# objcopy writes the time into the debug file's header unless SOURCE_DATE_EPOCH says otherwise.
add_custom_command(OUTPUT ${TEZMO_DEBUG_FILE}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:tezmo_unstripped> ${TEZMO_DEBUG_FILE}
    DEPENDS tezmo_unstripped
    COMMENT "Keeping tezmo.exe's debugging information in tezmo.exe.debug")

set(debuglink ${generated}/tezmo-debuglink)
add_custom_command(OUTPUT ${debuglink}.obj
    COMMAND Python3::Interpreter ${windows}/make-debuglink ${debuglink}.s ${TEZMO_DEBUG_FILE}
    COMMAND ${CMAKE_CXX_COMPILER} -c -x assembler ${debuglink}.s -o ${debuglink}.obj
    DEPENDS ${windows}/make-debuglink ${TEZMO_DEBUG_FILE}
    COMMENT "Naming tezmo.exe.debug in tezmo.exe")
set_source_files_properties(${debuglink}.obj PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
target_sources(tezmo PRIVATE ${debuglink}.obj)
# The section's name is longer than a PE section name's 8 bytes, so the .exe keeps the string
# table that holds it, and nothing else of its symbol table.
target_link_options(tezmo PRIVATE -s -Wl,--enable-long-section-names -Wl,-T,${windows}/debuglink.ld)
set_property(TARGET tezmo APPEND PROPERTY LINK_DEPENDS ${windows}/debuglink.ld)
