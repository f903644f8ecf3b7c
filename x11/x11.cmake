# The program's part on X11 (and Xwayland): its window's class, process and icon, the keyboard
# where no window manager gives it, the menu's first picture, and a start past a dead window
# manager's check window. The icon is a table of its pixels (window_icon.cpp), which `make
# pictures` writes with packaging/icons' PNG files from the same pictures, so the window shows
# the very pixels the desktop entry's icon has.
find_package(X11 REQUIRED)

set(x11 ${CMAKE_CURRENT_LIST_DIR})
target_sources(tezmo PRIVATE ${x11}/window_identity.cpp ${x11}/window_icon.cpp ${x11}/menu_picture.cpp
                             ${x11}/window_manager_check.cpp ${x11}/keyboard_focus.cpp)
target_include_directories(tezmo PRIVATE ${x11})
target_link_libraries(tezmo PRIVATE X11::X11 ${CMAKE_DL_LIBS})
# Its XMapWindow, XGetWindowProperty and glXSwapBuffers stand in for Xlib's and GLX's in
# freeglut's calls, so they must be in the program's dynamic symbol table whatever the linker
# would otherwise keep there.
target_link_options(tezmo PRIVATE -Wl,--export-dynamic-symbol=XMapWindow
                    -Wl,--export-dynamic-symbol=XGetWindowProperty -Wl,--export-dynamic-symbol=glXSwapBuffers)
