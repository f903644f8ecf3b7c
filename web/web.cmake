# TEZMO for the browser, built with emscripten: the program's own sources as they are, against
# this folder's GLUT (glut.js and its libraries glut_*.js, glut.cpp, include/GL/glut.h), its
# OpenGL 1.1 layer (gl11.cpp, with its geometry cache in geometry_cache.cpp and the shader's
# layout in shader_layout.cpp) and GLU (glu.cpp), and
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
# Its solids' entry points are renamed: glut.cpp's glutSolid* call them once for each arguments.
target_compile_definitions(tezmo_web_shapes PRIVATE glutSolidTeapot=freeglutSolidTeapot
                           glutSolidSphere=freeglutSolidSphere glutSolidTorus=freeglutSolidTorus)

add_library(tezmo_web_gl STATIC ${web}/gl11.cpp ${web}/geometry_cache.cpp ${web}/shader_layout.cpp
            ${web}/glu.cpp ${web}/glut.cpp)
target_include_directories(tezmo_web_gl PRIVATE ${web}/include)

add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenGL::GLU INTERFACE IMPORTED)
add_library(GLUT::GLUT INTERFACE IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web}/include)
target_link_libraries(GLUT::GLUT INTERFACE tezmo_web_gl tezmo_web_shapes)
# No file system, no eval, a fixed heap, and a real end on exit(0), which glut.js turns into
# the page's "ended". emscripten's small allocator: the layer allocates only when a geometry is
# new, never in a frame that draws what WebGL holds, and the page is 7.6 KB smaller for it.
# Each program's memory is its own (tezmo_web_program); the stack is 64 KiB, where TEZMO's
# deepest call takes half a kilobyte. Running out stops the program with an error that says so,
# which the page shows as the program's end: malloc aborts ("OOM") rather than give null, and
# the stack comes first, below the data, so that a call too deep leaves the memory ("memory
# access out of bounds") rather than write over the data.
target_link_options(GLUT::GLUT INTERFACE
    "SHELL:--js-library ${web}/glut_page.js" "SHELL:--js-library ${web}/glut_webgl.js"
    "SHELL:--js-library ${web}/glut_menu.js" "SHELL:--js-library ${web}/glut.js"
    -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
    -sALLOW_MEMORY_GROWTH=0 -sABORTING_MALLOC=1 -sTOTAL_STACK=65536 -Wl,--stack-first
    -sINCOMING_MODULE_JS_API=canvas,print,printErr,onExit
    -sEXPORTED_RUNTIME_METHODS=[] -sASSERTIONS=0 -sEXPORTED_FUNCTIONS=_main,_tezmoShaderLayout,_glLayerContextRestored
    -sSINGLE_FILE=1 -sMALLOC=emmalloc)

# The page's program is linked again whenever GLUT's libraries change, which the linker reads
# itself; its WebAssembly memory is `memory` bytes if given, else emscripten's 16 MiB.
function(tezmo_web_program target)
    foreach(library glut_page.js glut_webgl.js glut_menu.js glut.js)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/${library})
    endforeach()
    if(ARGC GREATER 1)
        target_link_options(${target} PRIVATE -sINITIAL_MEMORY=${ARGV1})
    endif()
endfunction()
