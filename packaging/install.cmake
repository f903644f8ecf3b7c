# What `cmake --install` puts in place for a Linux desktop, and the Debian package CPack makes
# of it (`make package`). The version is the project's own.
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

# The changelog's newest entry must be this version, or the package would say two things.
file(STRINGS ${packaging}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tezmo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not version ${PROJECT_VERSION}")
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
# The icon at every size the picture maker made: icons/tezmo-SIZE.png.
file(GLOB icons ${packaging}/icons/tezmo-*.png)
foreach(icon ${icons})
    string(REGEX REPLACE ".*/tezmo-([0-9]+)\\.png$" "\\1" size ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tezmo.png)
endforeach()
install(FILES ${generated}/tezmo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The project's README links pictures and pages that are not installed: the package has its own.
install(FILES ${packaging}/README ${packaging}/copyright ${generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tezmo)
set(CPACK_PACKAGE_VENDOR "The TEZMO developers")
set(CPACK_PACKAGE_CONTACT "The TEZMO developers <tezmo@users.noreply.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the dependencies, from the libraries the program links
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Below the summary, which is the project's description; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TEZMO is a small OpenGL animation in one window. A teapot runs around a
triangle and turns a third of a turn at each corner, a sphere runs along a
four-cusped star, and a tilted torus circles the vertical axis. Each body
moves by an exact rule, one step per frame.

A menu on the right mouse button switches between a camera high above the
scene and a camera that rides along with the torus; Escape ends the program.")
include(CPack)
