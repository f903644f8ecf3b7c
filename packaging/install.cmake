# What `cmake --install` puts in place for a Linux desktop, and what debian/ packages. The
# version is the project's own.
include(GNUInstallDirs)

# A publisher sets the ID to a reverse domain name of their own, and the screenshot's address
# once the overview picture is published there; with no address the metadata has no screenshot.
set(TEZMO_APPSTREAM_ID "org.tezmo.tezmo" CACHE STRING "The AppStream component ID")
set(TEZMO_SCREENSHOT_URL "" CACHE STRING
    "Where the README's overview picture is published, for software centres (none if empty)")
set(TEZMO_SCREENSHOTS "")
if(TEZMO_SCREENSHOT_URL)
    set(TEZMO_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The overview camera: the torus, the sphere and the teapot seen from above</caption>
      <image>${TEZMO_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>
")
endif()

set(packaging ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})

# The changelogs' newest entries must be this version, or the package would say two things:
# the program's own, and the Debian package's, whose revision follows a dash (after +ds, which
# marks its orig tarball as repacked: see debian/copyright).
file(STRINGS ${packaging}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tezmo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not version ${PROJECT_VERSION}")
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog)
    file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog newest LIMIT_COUNT 1)
    if(NOT newest MATCHES "^tezmo \\(${PROJECT_VERSION}(\\+ds)?-[0-9]+\\) ")
        message(FATAL_ERROR "debian/changelog begins with \"${newest}\", not version ${PROJECT_VERSION}")
    endif()
endif()

configure_file(${packaging}/tezmo.1 ${generated}/tezmo.1 @ONLY)
configure_file(${packaging}/tezmo.metainfo.xml.in ${generated}/${TEZMO_APPSTREAM_ID}.metainfo.xml @ONLY)

# Manual pages and changelogs are kept compressed, without a time stamp in the gzip header.
find_program(GZIP gzip REQUIRED)
foreach(file ${generated}/tezmo.1 ${packaging}/changelog)
    get_filename_component(name ${file} NAME)
    execute_process(COMMAND ${GZIP} -9 -n -c ${file} OUTPUT_FILE ${generated}/${name}.gz)
endforeach()

install(TARGETS tezmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/tezmo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${TEZMO_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icon at the sizes the hicolor theme has folders for (its index.theme): the picture maker's
# 20, 40 and maskable icons are for Windows and the web page.
foreach(size 16 24 32 48 64 128 192 256 512)
    install(FILES ${packaging}/icons/tezmo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tezmo.png)
endforeach()
install(FILES ${generated}/tezmo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The project's README links pictures and pages that are not installed: the package has its own.
install(FILES ${packaging}/README ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
