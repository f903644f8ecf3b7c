# Writes a C++ source holding the bytes of the PNG icons named, for the window's icon: run at
# build time as `cmake -DOUTPUT=file.cpp -DICONS=folder -DSIZES=16,32 -P embed-icons.cmake`.
string(REPLACE "," ";" SIZES "${SIZES}")
set(source "// Made by x11/embed-icons.cmake from packaging/icons: do not edit.\n#include \"window_icon.h\"\n\nnamespace {\n\n")
set(entries "")
foreach(size ${SIZES})
    file(READ ${ICONS}/tezmo-${size}.png hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR length "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
    string(APPEND source "const unsigned char icon${size}[${length}] = {\n    ${bytes}\n};\n\n")
    string(APPEND entries "    {${size}, icon${size}, sizeof icon${size}},\n")
endforeach()
list(LENGTH SIZES count)
string(APPEND source "}  // namespace\n\nconst EmbeddedPng embeddedIcons[] = {\n${entries}};\n"
       "const std::size_t embeddedIconCount = ${count};\n")
file(WRITE ${OUTPUT}.part "${source}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
