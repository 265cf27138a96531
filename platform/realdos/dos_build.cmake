# The DOS executables: the same program code built for a real PC (16-bit real mode, a 386
# or later with its x87) by the host's g++ and ld into flat binaries laid out by a linker
# script. Custom commands keep these flags away from the host build's (sanitizers, ...).
find_program(VPC_DOS_CXX NAMES g++ REQUIRED)
find_program(VPC_DOS_LD NAMES ld REQUIRED)

set(VPC_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
set(VPC_DOS_FLAGS -m16 -march=i386 -mno-sse -mno-mmx -ffreestanding -nostdlib -fno-pic
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics -fno-stack-protector --param=min-pagesize=0
    -mpreferred-stack-boundary=2
    -std=c++20 -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR})

# vpc_dos_objects(VARIABLE GROUP name SOURCES ... [COMPILE_OPTIONS ...]): compiles each
# source once for its group and options and appends the objects to VARIABLE. The programs
# of one group share objects; they must be built by one target (a make rule in two targets
# could run twice at once).
function(vpc_dos_objects variable)
  cmake_parse_arguments(P "" "GROUP" "SOURCES;COMPILE_OPTIONS" ${ARGN})
  string(MD5 options_key "${P_COMPILE_OPTIONS}")
  string(SUBSTRING ${options_key} 0 8 options_key)
  set(directory ${VPC_DOS_DIR}/obj/${P_GROUP}-${options_key})
  file(MAKE_DIRECTORY ${directory})
  set(objects ${${variable}})
  foreach(source ${P_SOURCES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" object ${relative})
    set(object ${directory}/${object}.o)
    get_property(made GLOBAL PROPERTY VPC_DOS_OBJECT_${object} SET)
    if(NOT made)
      set_property(GLOBAL PROPERTY VPC_DOS_OBJECT_${object} 1)
      if(source MATCHES "\\.S$")
        set(flags -m16 -x assembler-with-cpp)
      else()
        set(flags ${VPC_DOS_FLAGS} ${P_COMPILE_OPTIONS})
      endif()
      add_custom_command(OUTPUT ${object}
                         COMMAND ${VPC_DOS_CXX} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
                         DEPENDS ${source} DEPFILE ${object}.d
                         COMMENT "DOS: ${relative}" VERBATIM)
    endif()
    list(APPEND objects ${object})
  endforeach()
  set(${variable} ${objects} PARENT_SCOPE)
endfunction()

# vpc_dos_link(OUTPUT file LINKER_SCRIPT file OBJECTS ... [LINK_OPTIONS ...])
function(vpc_dos_link)
  cmake_parse_arguments(P "" "OUTPUT;LINKER_SCRIPT" "OBJECTS;LINK_OPTIONS" ${ARGN})
  add_custom_command(OUTPUT ${P_OUTPUT}
                     COMMAND ${VPC_DOS_LD} -m elf_i386 --no-check-sections -T ${P_LINKER_SCRIPT}
                             ${P_LINK_OPTIONS} -Map ${P_OUTPUT}.map -o ${P_OUTPUT} ${P_OBJECTS}
                     DEPENDS ${P_OBJECTS} ${P_LINKER_SCRIPT}
                     COMMENT "DOS: linking ${P_OUTPUT}" VERBATIM)
endfunction()

set(VPC_REALDOS ${CMAKE_SOURCE_DIR}/platform/realdos)

# Programs in two segments (program.ld), built for speed by the dos_programs target.
set(two_segments)
vpc_dos_objects(two_segments GROUP programs COMPILE_OPTIONS -O2
                SOURCES ${VPC_REALDOS}/start_program.S ${VPC_REALDOS}/machine.S
                        ${VPC_REALDOS}/pc_binding.cpp ${VPC_REALDOS}/runtime.cpp)
file(GLOB VPC_DOS_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/show/*.cpp
     ${CMAKE_SOURCE_DIR}/demo/services/*.cpp)
# A real PC has its x87: the software reals are for hosts without one.
list(FILTER VPC_DOS_DEMO_SOURCES EXCLUDE REGEX "/soft_extended\\.cpp$")
set(demo ${two_segments})
vpc_dos_objects(demo GROUP programs COMPILE_OPTIONS -O2
                SOURCES ${CMAKE_SOURCE_DIR}/programs/dos/demo_start.cpp ${VPC_DOS_DEMO_SOURCES})

set(VPC_DOS_DEMO ${VPC_DOS_DIR}/DEMO.EXE)
vpc_dos_link(OUTPUT ${VPC_DOS_DEMO} LINKER_SCRIPT ${VPC_REALDOS}/program.ld OBJECTS ${demo})

# The demo with the probe in front of its interrupts (tests/probe/): a fixed clock, and a
# stop after a number of frames. For the DOSBox comparisons and the frame-rate benchmark.
set(VPC_DOS_DEMO_PROBE ${VPC_DOS_DIR}/DEMOPRB.EXE)
set(VPC_PROBE_WRAP --wrap=_ZN2pc9interruptEhRNS_9RegistersE)
set(demo_probe ${demo})
vpc_dos_objects(demo_probe GROUP programs COMPILE_OPTIONS -O2 SOURCES ${CMAKE_SOURCE_DIR}/tests/probe/demo_probe.cpp)
vpc_dos_link(OUTPUT ${VPC_DOS_DEMO_PROBE} LINKER_SCRIPT ${VPC_REALDOS}/program.ld
             OBJECTS ${demo_probe} LINK_OPTIONS ${VPC_PROBE_WRAP})

# The machine interface's own check (tests/bindcheck/), the same checks as build/bindcheck.
set(VPC_DOS_BINDCHECK ${VPC_DOS_DIR}/BINDCHK.EXE)
set(bindcheck ${two_segments})
vpc_dos_objects(bindcheck GROUP programs COMPILE_OPTIONS -O2
                SOURCES ${CMAKE_SOURCE_DIR}/tests/bindcheck/dos_start.cpp
                        ${CMAKE_SOURCE_DIR}/tests/bindcheck/binding_check.cpp)
vpc_dos_link(OUTPUT ${VPC_DOS_BINDCHECK} LINKER_SCRIPT ${VPC_REALDOS}/program.ld
             OBJECTS ${bindcheck})

# The viewer as it begins a picture's load image (showpic.ld: one segment), built for size;
# the picture maker joins it to a picture. The probe build is made by another target (the
# DOSBox checks' pictures), so it has objects of its own.
file(GLOB VPC_DOS_SHOWPIC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/showpic/*.cpp)
set(VPC_DOS_VIEWER_SOURCES ${VPC_REALDOS}/start_showpic.S ${VPC_REALDOS}/machine.S
    ${VPC_REALDOS}/pc_binding.cpp ${VPC_REALDOS}/runtime.cpp
    ${CMAKE_SOURCE_DIR}/programs/dos/showpic_start.cpp ${VPC_DOS_SHOWPIC_SOURCES})
set(viewer)
vpc_dos_objects(viewer GROUP viewer COMPILE_OPTIONS -Os SOURCES ${VPC_DOS_VIEWER_SOURCES})
set(VPC_DOS_VIEWER ${VPC_DOS_DIR}/VIEWER.BIN)
vpc_dos_link(OUTPUT ${VPC_DOS_VIEWER} LINKER_SCRIPT ${VPC_REALDOS}/showpic.ld OBJECTS ${viewer})

# The viewer with the fade probe in front of its ports (tests/probe/fade_probe.cpp): it
# freezes at the 200th DAC load, most of the way through a fade-in.
set(VPC_FADE_PROBE_LOADS 200)
set(viewer_probe)
vpc_dos_objects(viewer_probe GROUP viewer_probe COMPILE_OPTIONS -Os SOURCES ${VPC_DOS_VIEWER_SOURCES})
vpc_dos_objects(viewer_probe GROUP viewer_probe
                COMPILE_OPTIONS -Os -DFADE_PROBE_LOADS=${VPC_FADE_PROBE_LOADS}
                SOURCES ${CMAKE_SOURCE_DIR}/tests/probe/fade_probe.cpp)
set(VPC_DOS_VIEWER_PROBE ${VPC_DOS_DIR}/VIEWPRB.BIN)
vpc_dos_link(OUTPUT ${VPC_DOS_VIEWER_PROBE} LINKER_SCRIPT ${VPC_REALDOS}/showpic.ld
             OBJECTS ${viewer_probe} LINK_OPTIONS --wrap=_ZN2pc4out8Eth)

# The viewer with the stack probe in front of its interrupts (tests/probe/stack_probe.cpp):
# it measures how much of its 512-byte stack it used.
set(viewer_stack_probe)
vpc_dos_objects(viewer_stack_probe GROUP viewer_probe COMPILE_OPTIONS -Os
                SOURCES ${VPC_DOS_VIEWER_SOURCES} ${CMAKE_SOURCE_DIR}/tests/probe/stack_probe.cpp)
set(VPC_DOS_VIEWER_STACK_PROBE ${VPC_DOS_DIR}/VIEWSTK.BIN)
vpc_dos_link(OUTPUT ${VPC_DOS_VIEWER_STACK_PROBE} LINKER_SCRIPT ${VPC_REALDOS}/showpic.ld
             OBJECTS ${viewer_stack_probe} LINK_OPTIONS ${VPC_PROBE_WRAP})
