# The DOS executables: the same program code built for a real PC (16-bit real mode, a 386
# or later with its x87) by the host's g++ and ld into flat binaries laid out by a linker
# script. Custom commands keep these flags away from the host build's (sanitizers, ...).
find_program(VPC_DOS_CXX NAMES g++ REQUIRED)
find_program(VPC_DOS_LD NAMES ld REQUIRED)

set(VPC_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
set(VPC_DOS_FLAGS -m16 -march=i386 -mno-sse -mno-mmx -ffreestanding -nostdlib -fno-pic
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics -fno-stack-protector --param=min-pagesize=0
    -std=c++20 -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR})

# vpc_dos_program(NAME OUTPUT file LINKER_SCRIPT file COMPILE_OPTIONS ... SOURCES ...
#                 [LINK_OPTIONS ...])
function(vpc_dos_program name)
  cmake_parse_arguments(P "" "OUTPUT;LINKER_SCRIPT" "SOURCES;COMPILE_OPTIONS;LINK_OPTIONS" ${ARGN})
  set(objects)
  file(MAKE_DIRECTORY ${VPC_DOS_DIR}/obj/${name})
  foreach(source ${P_SOURCES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" object ${relative})
    set(object ${VPC_DOS_DIR}/obj/${name}/${object}.o)
    if(source MATCHES "\\.S$")
      set(flags -m16 -x assembler-with-cpp)
    else()
      set(flags ${VPC_DOS_FLAGS} ${P_COMPILE_OPTIONS})
    endif()
    add_custom_command(OUTPUT ${object}
                       COMMAND ${VPC_DOS_CXX} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
                       DEPENDS ${source} DEPFILE ${object}.d
                       COMMENT "DOS ${name}: ${relative}" VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${P_OUTPUT}
                     COMMAND ${VPC_DOS_LD} -m elf_i386 --no-check-sections -T ${P_LINKER_SCRIPT}
                             ${P_LINK_OPTIONS} -Map ${P_OUTPUT}.map -o ${P_OUTPUT} ${objects}
                     DEPENDS ${objects} ${P_LINKER_SCRIPT}
                     COMMENT "DOS ${name}: linking ${P_OUTPUT}" VERBATIM)
endfunction()

set(VPC_REALDOS ${CMAKE_SOURCE_DIR}/platform/realdos)
set(VPC_DOS_BINDING ${VPC_REALDOS}/machine.S ${VPC_REALDOS}/pc_binding.cpp
    ${VPC_REALDOS}/runtime.cpp)

file(GLOB VPC_DOS_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/show/*.cpp
     ${CMAKE_SOURCE_DIR}/demo/services/*.cpp)
set(VPC_DOS_DEMO ${VPC_DOS_DIR}/DEMO.EXE)
vpc_dos_program(demo OUTPUT ${VPC_DOS_DEMO} LINKER_SCRIPT ${VPC_REALDOS}/program.ld COMPILE_OPTIONS -O2
                SOURCES ${VPC_REALDOS}/start_demo.S ${VPC_DOS_BINDING}
                        ${VPC_REALDOS}/demo_start.cpp ${VPC_DOS_DEMO_SOURCES})

# The viewer as it begins a picture's load image; the picture maker joins it to a picture.
file(GLOB VPC_DOS_SHOWPIC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/showpic/*.cpp)
set(VPC_DOS_VIEWER ${VPC_DOS_DIR}/VIEWER.BIN)
vpc_dos_program(viewer OUTPUT ${VPC_DOS_VIEWER} LINKER_SCRIPT ${VPC_REALDOS}/showpic.ld
                COMPILE_OPTIONS -Os
                SOURCES ${VPC_REALDOS}/start_showpic.S ${VPC_DOS_BINDING}
                        ${VPC_REALDOS}/showpic_start.cpp ${VPC_DOS_SHOWPIC_SOURCES})

# The demo with the probe in front of its interrupts (tests/probe/): a fixed clock, and a
# stop after a number of frames. For the DOSBox comparisons and the frame-rate benchmark.
set(VPC_DOS_DEMO_PROBE ${VPC_DOS_DIR}/DEMOPRB.EXE)
set(VPC_PROBE_WRAP --wrap=_ZN2pc9interruptEhRNS_9RegistersE)
vpc_dos_program(demo_probe OUTPUT ${VPC_DOS_DEMO_PROBE} LINKER_SCRIPT ${VPC_REALDOS}/program.ld
                COMPILE_OPTIONS -O2 LINK_OPTIONS ${VPC_PROBE_WRAP}
                SOURCES ${VPC_REALDOS}/start_demo.S ${VPC_DOS_BINDING}
                        ${VPC_REALDOS}/demo_start.cpp ${CMAKE_SOURCE_DIR}/tests/probe/demo_probe.cpp
                        ${VPC_DOS_DEMO_SOURCES})

# The machine interface's own check (tests/bindcheck/), the same checks as build/bindcheck.
set(VPC_DOS_BINDCHECK ${VPC_DOS_DIR}/BINDCHK.EXE)
vpc_dos_program(bindcheck OUTPUT ${VPC_DOS_BINDCHECK} LINKER_SCRIPT ${VPC_REALDOS}/program.ld
                COMPILE_OPTIONS -O2
                SOURCES ${VPC_REALDOS}/start_demo.S ${VPC_DOS_BINDING}
                        ${CMAKE_SOURCE_DIR}/tests/bindcheck/dos_start.cpp
                        ${CMAKE_SOURCE_DIR}/tests/bindcheck/binding_check.cpp)

# The viewer with the fade probe in front of its ports (tests/probe/fade_probe.cpp): it
# freezes at the 200th DAC load, most of the way through a fade-in.
set(VPC_FADE_PROBE_LOADS 200)
set(VPC_DOS_VIEWER_PROBE ${VPC_DOS_DIR}/VIEWPRB.BIN)
vpc_dos_program(viewer_probe OUTPUT ${VPC_DOS_VIEWER_PROBE}
                LINKER_SCRIPT ${VPC_REALDOS}/showpic.ld
                COMPILE_OPTIONS -Os -DFADE_PROBE_LOADS=${VPC_FADE_PROBE_LOADS}
                LINK_OPTIONS --wrap=_ZN2pc4out8Eth
                SOURCES ${VPC_REALDOS}/start_showpic.S ${VPC_DOS_BINDING}
                        ${VPC_REALDOS}/showpic_start.cpp ${CMAKE_SOURCE_DIR}/tests/probe/fade_probe.cpp
                        ${VPC_DOS_SHOWPIC_SOURCES})
