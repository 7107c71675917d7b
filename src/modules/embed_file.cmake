# cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=kName -P embed_file.cmake
# Writes a C++ source that defines `const unsigned char NAME[]`, the bytes of INPUT, and
# `const std::size_t NAMESize`, their count, so that a module carries a file in itself.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
    message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.part" "// Made at build time from ${input_name} by embed_file.cmake.
#include <cstddef>

extern const unsigned char ${NAME}[] = {
${bytes}};
extern const std::size_t ${NAME}Size = ${size};
")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
