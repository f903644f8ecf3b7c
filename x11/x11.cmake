# The program's part on X11 (and Xwayland): its window's class, process and icon, the menu's
# first picture, and a start past a dead window manager's check window. The icon is
# packaging/icons' PNG files, built into the program as they are, so the window shows the very
# pixels the desktop entry's icon has.
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)

set(x11 ${CMAKE_CURRENT_LIST_DIR})
set(TEZMO_WINDOW_ICON_SIZES 16 24 32 48 64 128 256)  # pixels square; EWMH's 16, 32, 48 and larger
set(icon_pictures "")
foreach(size ${TEZMO_WINDOW_ICON_SIZES})
    list(APPEND icon_pictures ${PROJECT_SOURCE_DIR}/packaging/icons/tezmo-${size}.png)
endforeach()
set(embedded ${CMAKE_CURRENT_BINARY_DIR}/x11/window_icons.cpp)
string(REPLACE ";" "," sizes "${TEZMO_WINDOW_ICON_SIZES}")
add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${embedded} -DICONS=${PROJECT_SOURCE_DIR}/packaging/icons
            -DSIZES=${sizes} -P ${x11}/embed-icons.cmake
    DEPENDS ${x11}/embed-icons.cmake ${icon_pictures}
    COMMENT "Building the window's icons into the program" VERBATIM)

target_sources(tezmo PRIVATE ${x11}/window_identity.cpp ${x11}/window_icon.cpp ${embedded}
                             ${x11}/menu_picture.cpp ${x11}/window_manager_check.cpp)
target_include_directories(tezmo PRIVATE ${x11})
target_link_libraries(tezmo PRIVATE X11::X11 ZLIB::ZLIB ${CMAKE_DL_LIBS})
# Its XMapWindow, XGetWindowProperty and glXSwapBuffers stand in for Xlib's and GLX's in
# freeglut's calls, so they must be in the program's dynamic symbol table whatever the linker
# would otherwise keep there.
target_link_options(tezmo PRIVATE -Wl,--export-dynamic-symbol=XMapWindow
                    -Wl,--export-dynamic-symbol=XGetWindowProperty -Wl,--export-dynamic-symbol=glXSwapBuffers)
