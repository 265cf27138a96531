# Writes a C++ source carrying a file's bytes in read-only data, on the build host (so that
# a cross build carries the same bytes):
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=name -P carry_file.cmake
# The source defines name(), declared by VPC_CARRIED_FILE(name) in carried_file.h.
foreach(variable INPUT OUTPUT NAME)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "carry_file.cmake: -D${variable}=... is missing")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line (32 hex digits), then "0x12," for each byte.
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
if(size EQUAL 0)
  set(bytes "0") # an array holds at least one element; the span stays empty
endif()

file(WRITE "${OUTPUT}.part" "// Made from ${INPUT} by carry_file.cmake.
#include \"platform/hosted/carried_file.h\"

VPC_CARRIED_FILE(${NAME})

namespace {
alignas(16) const uint8_t carried[] = {
${bytes}
};
} // namespace

std::span<const uint8_t> ${NAME}() {
    return {carried, ${size}u};
}
")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
