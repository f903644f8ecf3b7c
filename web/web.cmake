# TEZMO for the browser, built with emscripten: the program's own sources as they are, against
# this folder's GLUT (glut.js, include/GL/glut.h), its OpenGL 1.1 layer (gl11.cpp), and
# freeglut's own shape code from freeglut's upstream tarball (TEZMO_FREEGLUT_SOURCE).
# GLUT::GLUT, OpenGL::GL and OpenGL::GLU stand for them, so the rest of the build is the same.
set(TEZMO_FREEGLUT_SOURCE "" CACHE PATH "freeglut's source tree (freeglut-VERSION)")
if(NOT EXISTS "${TEZMO_FREEGLUT_SOURCE}/src/fg_geometry.c")
    message(FATAL_ERROR "TEZMO_FREEGLUT_SOURCE must name freeglut's source tree")
endif()

set(web ${CMAKE_CURRENT_LIST_DIR})
# freeglut's shape files are compiled from a copy beside this build's own fg_internal.h and
# fg_gl2.h, which stand for freeglut's window-system internals.
set(shapes ${CMAKE_CURRENT_BINARY_DIR}/freeglut-shapes)
foreach(file fg_geometry.c fg_teapot.c fg_teapot_data.h)
    configure_file(${TEZMO_FREEGLUT_SOURCE}/src/${file} ${shapes}/${file} COPYONLY)
endforeach()
enable_language(C)
add_library(tezmo_web_shapes STATIC ${shapes}/fg_geometry.c ${shapes}/fg_teapot.c
            ${web}/freeglut/fg_shapes_support.c)
target_include_directories(tezmo_web_shapes PRIVATE ${web}/freeglut ${TEZMO_FREEGLUT_SOURCE}/include)
target_compile_options(tezmo_web_shapes PRIVATE -w)  # freeglut's code, as freeglut writes it

add_library(tezmo_web_gl STATIC ${web}/gl11.cpp)

add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenGL::GLU INTERFACE IMPORTED)
add_library(GLUT::GLUT INTERFACE IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web}/include)
target_link_libraries(GLUT::GLUT INTERFACE tezmo_web_gl tezmo_web_shapes)
# No file system, no eval, a fixed heap, and a real end on exit(0), which glut.js turns into
# the page's "ended".
target_link_options(GLUT::GLUT INTERFACE
    --js-library ${web}/glut.js
    -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
    -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=0 -sTOTAL_STACK=1048576
    -sINCOMING_MODULE_JS_API=canvas,print,printErr,onExit
    -sEXPORTED_RUNTIME_METHODS=[] -sASSERTIONS=0
    -sSINGLE_FILE=1)

# The page's program is linked again whenever glut.js changes, which the linker reads itself.
function(tezmo_web_program target)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/glut.js)
endfunction()
