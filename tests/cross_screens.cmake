# The programs of a cross build, run under its emulator, against the same programs built for
# x86: the same headless runs must give the same PNG bytes.
#   cmake -DRUN="emulator;..." -DCROSS=dir -DNATIVE=dir -DDATA=tests/data -DWORK=dir -P ...
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(program demo showpic pccheck)
  if(NOT EXISTS ${NATIVE}/${program})
    message(FATAL_ERROR "${NATIVE}/${program} is missing: build the x86 programs first "
                        "(cmake --build --preset release --target demo showpic pccheck)")
  endif()
endforeach()

# Each case: a name, the program, then its options; shots are given as T:NAME. The delivered
# picture needs a VGA; the machine's check program shows the other adapters.
set(cases
    "show|demo|--clock=12:00:00|--drive-c=${DATA}|2:early|20:middle|--keys=30:x|32:epilogue|--keys=34:x|--until=36"
    "midnight|demo|--clock=23:59:59.99|--drive-c=${DATA}|5:stars|--until=6"
    "vesa|showpic|--machine=vesa|0.2:fading|1:picture|--keys=2:x|--until=5"
    "vga|showpic|--machine=vga|1:picture|--keys=2:x|--until=5"
    "ega|pccheck|--machine=ega|--clock=09:30:00|1:check|--keys=2.5:x"
    "cga|pccheck|--machine=cga|--clock=09:30:00|1:check|--keys=2.5:x"
    "hercules|pccheck|--machine=hercules|--clock=09:30:00|1:check|--until=2")
foreach(case ${cases})
  string(REPLACE "|" ";" words "${case}")
  list(POP_FRONT words name program)
  foreach(side cross native)
    set(options --headless --console=none)
    set(shots)
    foreach(word ${words})
      if(word MATCHES "^([0-9.]+):([a-z]+)$")
        list(APPEND options --shot=${CMAKE_MATCH_1}:${WORK}/${side}-${name}-${CMAKE_MATCH_2}.png)
        list(APPEND shots ${name}-${CMAKE_MATCH_2})
      else()
        list(APPEND options ${word})
      endif()
    endforeach()
    if(side STREQUAL "cross")
      set(command ${RUN} ${CROSS}/${program})
    else()
      set(command ${NATIVE}/${program})
    endif()
    execute_process(COMMAND ${command} ${options} RESULT_VARIABLE status_${side}
                    ERROR_VARIABLE err)
    if(NOT status_${side} MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${name}: ${program} (${side}) did not run: ${status_${side}} ${err}")
    endif()
  endforeach()
  if(NOT status_cross EQUAL status_native)
    message(SEND_ERROR "${name}: exit status ${status_cross}, on x86 ${status_native}: ${err}")
  endif()
  foreach(shot ${shots})
    file(SHA256 ${WORK}/cross-${shot}.png cross)
    file(SHA256 ${WORK}/native-${shot}.png native)
    if(NOT cross STREQUAL native)
      message(SEND_ERROR "${shot}: the cross build's screenshot differs from x86's")
    endif()
  endforeach()
endforeach()
