# The portable Linux build's settings, given to CMake as an initial cache (cmake -C) by
# tools/portable/build-inside: the program linked with libGL.so.1, which every system with an
# OpenGL driver has, rather than GLVND's libOpenGL.so.0; freeglut, GLU, the XInput and X
# extension libraries freeglut takes (libXi and libXext) and the C++ and GCC run-time libraries
# linked in from static libraries, so that the program needs only libGL.so.1, libX11.so.6 and the
# C library's own. TEZMO_DEPENDENCIES is the prefix freeglut and GLU were
# installed into, TEZMO_MULTIARCH the target's multiarch folder (x86_64-linux-gnu).
set(OpenGL_GL_PREFERENCE LEGACY CACHE STRING "")
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(BUILD_TESTING OFF CACHE BOOL "")
set(CMAKE_PREFIX_PATH ${TEZMO_DEPENDENCIES} CACHE PATH "")
set(GLUT_INCLUDE_DIR ${TEZMO_DEPENDENCIES}/include CACHE PATH "")
set(GLUT_glut_LIBRARY ${TEZMO_DEPENDENCIES}/lib/libglut.a CACHE FILEPATH "")
set(OPENGL_glu_LIBRARY ${TEZMO_DEPENDENCIES}/lib/libGLU.a CACHE FILEPATH "")
set(GLUT_Xi_LIBRARY /usr/lib/${TEZMO_MULTIARCH}/libXi.a CACHE FILEPATH "")
# At the end of the link line, after libXi, which needs them.
set(CMAKE_CXX_STANDARD_LIBRARIES "/usr/lib/${TEZMO_MULTIARCH}/libXext.a -lX11" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-static-libstdc++ -static-libgcc -s" CACHE STRING "")
