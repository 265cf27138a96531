# The DOS builds of the programs, run in DOSBox and compared with the virtual PC.
# Included from the top-level CMakeLists.txt inside if(VPC_TESTS). The tests carry the
# label "dosbox" (ctest -L dosbox; ctest -LE dosbox leaves them out). They need dosbox,
# Xvfb and xdotool at run time only, and the DOS programs of the dos_programs target:
# a missing DEMO.EXE or SHOWPIC.EXE fails its tests with a message saying so.

set(DOSBOX_TEST_DIR ${CMAKE_SOURCE_DIR}/tests/dosbox)
set(DOSBOX_WORK_DIR ${CMAKE_BINARY_DIR}/dosbox-tests)
set(DOS_DEMO_EXE ${VPC_DOS_DEMO})
set(DOS_SHOWPIC_EXE ${VPC_DOS_SHOWPIC})
set(DOS_DEMO_PROBE_EXE ${VPC_DOS_DEMO_PROBE})

add_executable(compare_screens ${DOSBOX_TEST_DIR}/compare_screens.cpp)
target_include_directories(compare_screens PRIVATE ${STB_INCLUDE_DIR})
# stb's own code trips some of the warnings the project turns into errors.
target_compile_options(compare_screens PRIVATE -Wno-error -w)

# compare_screens on small made-up pictures: name, expected status, arguments ($D is the
# pictures' directory).
add_executable(make_test_images ${DOSBOX_TEST_DIR}/make_test_images.cpp)
target_include_directories(make_test_images PRIVATE ${STB_INCLUDE_DIR})
target_compile_options(make_test_images PRIVATE -Wno-error -w)
set(COMPARE_IMAGES ${CMAKE_BINARY_DIR}/compare-screens-images)
add_test(NAME compare_screens_images
         COMMAND ${CMAKE_COMMAND} -E make_directory ${COMPARE_IMAGES})
add_test(NAME compare_screens_make_images COMMAND make_test_images ${COMPARE_IMAGES})
set_tests_properties(compare_screens_images PROPERTIES FIXTURES_SETUP compare_images_dir)
set_tests_properties(compare_screens_make_images PROPERTIES
  FIXTURES_REQUIRED compare_images_dir FIXTURES_SETUP compare_images)
set(COMPARE_CASES
  "equal                0 base same"
  "doubled              0 base double"
  "doubled_reversed     0 double base"
  "doubled_lines        0 base double_lines"
  "one_pixel_of_block   1 base double_one_off"
  "one_pixel            1 base one_off"
  "near_colours         1 base near"
  "near_tolerated       0 base near --tolerance=3"
  "near_under_tolerance 1 base near --tolerance=2"
  "one_pixel_lit        1 base one_off --lit"
  "cells_doubled        0 base double --cells=4x2"
  "cells_one_off        1 base one_off --cells=4x2"
  "ignored_pixel        0 base one_off --ignore=31,19,1,1"
  "ignore_misses        1 base one_off --ignore=0,0,31,19"
  "any_candidate        0 base one_off near same"
  "no_candidate         1 base one_off near"
  "not_multiples        2 base odd"
  "unreadable           2 base garbage"
  "missing              2 base no_such_file"
  "nine_dot_cells       0 cells9 cells8"
  "eight_dot_cells      0 cells8 cells9"
  "nine_dot_doubled     0 cells9 cells8_doubled_lines"
  "nine_dot_wrong       1 cells9 cells8_wrong"
  "bad_ignore           2 base same --ignore=1,2,3")
foreach(case IN LISTS COMPARE_CASES)
  separate_arguments(case UNIX_COMMAND "${case}")
  list(POP_FRONT case name status)
  set(args)
  foreach(a IN LISTS case)
    if(a MATCHES "^--")
      list(APPEND args ${a})
    else()
      list(APPEND args ${COMPARE_IMAGES}/${a}.png)
    endif()
  endforeach()
  add_test(NAME compare_screens_${name}
           COMMAND ${DOSBOX_TEST_DIR}/expect-status ${status} $<TARGET_FILE:compare_screens> ${args})
  set_tests_properties(compare_screens_${name} PROPERTIES FIXTURES_REQUIRED compare_images)
endforeach()
add_test(NAME compare_screens_writes_diff
         COMMAND ${DOSBOX_TEST_DIR}/expect-status 0 $<TARGET_FILE:compare_screens>
                 ${COMPARE_IMAGES}/diff.png ${COMPARE_IMAGES}/expected_diff.png)
# The difference picture of one wrong pixel: compared with one drawn by hand below.
set_tests_properties(compare_screens_writes_diff PROPERTIES FIXTURES_REQUIRED compare_diff)
add_test(NAME compare_screens_make_diff
         COMMAND ${DOSBOX_TEST_DIR}/expect-status 1 $<TARGET_FILE:compare_screens>
                 ${COMPARE_IMAGES}/base.png ${COMPARE_IMAGES}/one_off.png --diff=${COMPARE_IMAGES}/diff.png)
set_tests_properties(compare_screens_make_diff PROPERTIES
  FIXTURES_REQUIRED compare_images FIXTURES_SETUP compare_diff)

# PROBE.COM, the harness's own test program (GNU as, 16-bit code, a flat binary).
find_program(DOSBOX_AS as)
find_program(DOSBOX_LD ld)
set(DOSBOX_PROBE ${CMAKE_BINARY_DIR}/dosbox-fixtures/PROBE.COM)
add_custom_command(
  OUTPUT ${DOSBOX_PROBE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dosbox-fixtures
  COMMAND ${DOSBOX_AS} --32 -o ${CMAKE_BINARY_DIR}/dosbox-fixtures/probe.o ${DOSBOX_TEST_DIR}/fixtures/probe.S
  COMMAND ${DOSBOX_LD} -m elf_i386 --oformat binary -Ttext 0x100
          -o ${DOSBOX_PROBE} ${CMAKE_BINARY_DIR}/dosbox-fixtures/probe.o
  DEPENDS ${DOSBOX_TEST_DIR}/fixtures/probe.S
  COMMENT "Assembling PROBE.COM")
add_custom_target(dosbox_probe ALL DEPENDS ${DOSBOX_PROBE})

# dosbox_test(NAME name MACHINE machine COMMAND "DOS command line"
#             [FILES path[=DOSNAME] ...]
#             [EXPECT_EXIT n] [EXPECT_HOSTED_EXIT]
#             [SHOTS seconds ...] [KEYS seconds:keys ...] [EXPECT_SIZE WxH]
#             [HOSTED target-or-path] [HOSTED_ARGS arg ...]
#             [TOLERANCE n] [IGNORE x,y,w,h ...] [LIT] [CELLS COLSxROWS] [CYCLES n|max]
#             [CHECK program arg ...] [TIMEOUT seconds])
#
# KEYS are xdotool key names for DOSBox (several in one entry: "3:a b"). HOSTED_ARGS are
# host options for the virtual PC's program (HOSTED): a --shot=T without a file name is a
# screenshot to compare with; --headless, the matching --machine and a drive C holding
# the same FILES are added. Each DOSBox shot must equal one of the virtual PC's. CHECK runs
# after DOSBox with its arguments and DOSBox's drive C, and must succeed.
function(dosbox_test)
  cmake_parse_arguments(T "EXPECT_HOSTED_EXIT;LIT"
    "NAME;MACHINE;COMMAND;EXPECT_EXIT;EXPECT_SIZE;HOSTED;TOLERANCE;CELLS;CYCLES;TIMEOUT"
    "FILES;SHOTS;KEYS;HOSTED_ARGS;IGNORE;CHECK" ${ARGN})
  if(NOT T_NAME OR NOT T_MACHINE OR NOT T_COMMAND)
    message(FATAL_ERROR "dosbox_test: NAME, MACHINE and COMMAND are needed")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  set(args --work=${DOSBOX_WORK_DIR}/${T_NAME} --machine=${T_MACHINE}
           --timeout=${T_TIMEOUT} --compare=$<TARGET_FILE:compare_screens>
           --dosbox-run=${DOSBOX_TEST_DIR}/dosbox-run)
  foreach(f IN LISTS T_FILES)
    list(APPEND args --file=${f})
  endforeach()
  if(DEFINED T_EXPECT_EXIT)
    list(APPEND args --expect-exit=${T_EXPECT_EXIT})
  endif()
  if(T_EXPECT_HOSTED_EXIT)
    list(APPEND args --expect-hosted-exit)
  endif()
  foreach(s IN LISTS T_SHOTS)
    list(APPEND args --shot=${s})
  endforeach()
  foreach(k IN LISTS T_KEYS)
    list(APPEND args "--keys=${k}")
  endforeach()
  if(T_EXPECT_SIZE)
    list(APPEND args --expect-size=${T_EXPECT_SIZE})
  endif()
  if(T_HOSTED)
    # A target name (resolved at generate time, so the target may come later) or a path.
    if(T_HOSTED MATCHES "/")
      list(APPEND args --hosted=${T_HOSTED})
    else()
      list(APPEND args --hosted=$<TARGET_FILE:${T_HOSTED}>)
    endif()
  endif()
  foreach(a IN LISTS T_HOSTED_ARGS)
    list(APPEND args --hosted-arg=${a})
  endforeach()
  if(DEFINED T_TOLERANCE)
    list(APPEND args --tolerance=${T_TOLERANCE})
  endif()
  foreach(r IN LISTS T_IGNORE)
    list(APPEND args --ignore=${r})
  endforeach()
  if(T_LIT)
    list(APPEND args --lit)
  endif()
  if(T_CELLS)
    list(APPEND args --cells=${T_CELLS})
  endif()
  if(T_CYCLES)
    list(APPEND args --cycles=${T_CYCLES})
  endif()
  if(T_CHECK)
    list(POP_FRONT T_CHECK check)
    list(APPEND args --check=${check})
    foreach(a IN LISTS T_CHECK)
      list(APPEND args --check-arg=${a})
    endforeach()
  endif()
  separate_arguments(command UNIX_COMMAND "${T_COMMAND}")
  add_test(NAME dosbox_${T_NAME}
           COMMAND ${DOSBOX_TEST_DIR}/run-case ${args} -- ${command})
  # The case's own timeout plus room for the virtual PC's run and the comparison.
  math(EXPR whole "${T_TIMEOUT} * 2 + 30")
  set_tests_properties(dosbox_${T_NAME} PROPERTIES LABELS dosbox TIMEOUT ${whole})
endfunction()

# --- The harness itself, on PROBE.COM -------------------------------------------------

# Exit codes through the errorlevel chain, no X (SDL's dummy video driver).
foreach(code 0 1 97 128 254 255)
  dosbox_test(NAME probe_exit_${code} MACHINE vgaonly COMMAND "PROBE.COM X${code}"
              FILES ${DOSBOX_PROBE} EXPECT_EXIT ${code} TIMEOUT 20)
endforeach()

# A key through Xvfb and xdotool, and DOSBox's screenshot of each kind of screen:
# machine, probe mode, the size DOSBox saves it at.
set(DOSBOX_PROBE_SCREENS
  "vgaonly T 720x400" "vgaonly M 640x400" "svga_s3 T 640x400" "svga_s3 M 320x200"
  "svga_s3 V 640x480" "ega E 640x350" "cga C 640x400" "hercules H 720x348")
foreach(screen IN LISTS DOSBOX_PROBE_SCREENS)
  separate_arguments(screen UNIX_COMMAND "${screen}")
  list(GET screen 0 machine)
  list(GET screen 1 mode)
  list(GET screen 2 size)
  dosbox_test(NAME probe_screen_${machine}_${mode} MACHINE ${machine} COMMAND "PROBE.COM ${mode}"
              FILES ${DOSBOX_PROBE} SHOTS 1.5 KEYS 2.5:a EXPECT_EXIT 97 EXPECT_SIZE ${size}
              TIMEOUT 20)
endforeach()

# DOSBox has a VESA BIOS only on svga_s3: the probe's VESA mode set fails elsewhere.
foreach(machine svga_et4000 svga_paradise vgaonly)
  dosbox_test(NAME probe_no_vesa_${machine} MACHINE ${machine} COMMAND "PROBE.COM V"
              FILES ${DOSBOX_PROBE} EXPECT_EXIT 254 TIMEOUT 20)
endforeach()

# --- the machine interface ---------------------------------------------------------------

# BINDCHK.EXE and build/bindcheck run the same checks of platform/pc.h: memory with its
# in-segment wrap, copies, fills, interrupts with their registers and flags, a handler of
# the program's own, ports. Both must pass on every machine.
foreach(machine IN ITEMS vgaonly svga_s3 svga_et4000 svga_paradise ega cga hercules)
  dosbox_test(NAME bindcheck_${machine} MACHINE ${machine} COMMAND "BINDCHK.EXE"
              FILES ${VPC_DOS_BINDCHECK} EXPECT_EXIT 0 HOSTED bindcheck EXPECT_HOSTED_EXIT
              TIMEOUT 20)
endforeach()

# --- showpic --------------------------------------------------------------------------

set(DOSBOX_MACHINES vgaonly svga_s3 svga_et4000 svga_paradise ega cga hercules)
# When the hosted viewer shows its picture and the key that ends it, and when DOSBox's
# screenshot is taken and its key sent (seconds; DOSBox runs at cycles=max).
set(SHOWPIC_HOSTED_ARGS --shot=3 --keys=4:a CACHE STRING "virtual PC side of the showpic comparison")
set(SHOWPIC_DOSBOX_SHOTS 4 CACHE STRING "DOSBox screenshot moments for showpic")
set(SHOWPIC_DOSBOX_KEYS "5:a" CACHE STRING "DOSBox keys for showpic")

foreach(machine IN LISTS DOSBOX_MACHINES)
  # /W01: the picture for a second, then the end; the exit code the virtual PC gives
  # (0; 2 where the viewer finds the adapter unfit).
  dosbox_test(NAME showpic_wait_${machine} MACHINE ${machine} COMMAND "SHOWPIC.EXE /W01"
              FILES ${DOS_SHOWPIC_EXE} HOSTED showpic EXPECT_HOSTED_EXIT TIMEOUT 30)
endforeach()

# The picture itself where the viewer can show it, compared with the virtual PC's, then
# 'a' ends it with exit code 97.
foreach(machine vgaonly svga_s3 svga_et4000 svga_paradise)
  dosbox_test(NAME showpic_picture_${machine} MACHINE ${machine} COMMAND "SHOWPIC.EXE"
              FILES ${DOS_SHOWPIC_EXE} SHOTS ${SHOWPIC_DOSBOX_SHOTS} KEYS ${SHOWPIC_DOSBOX_KEYS}
              EXPECT_EXIT 97 HOSTED showpic HOSTED_ARGS ${SHOWPIC_HOSTED_ARGS} TIMEOUT 40)
endforeach()
# Where the viewer refuses the adapter it says so and exits at once, as on the virtual PC.
foreach(machine ega cga hercules)
  dosbox_test(NAME showpic_refuses_${machine} MACHINE ${machine} COMMAND "SHOWPIC.EXE"
              FILES ${DOS_SHOWPIC_EXE} HOSTED showpic EXPECT_HOSTED_EXIT EXPECT_EXIT 2
              TIMEOUT 30)
endforeach()

# Planar and one-bit pictures, made from the delivered one by mkshowpic: 16 colours in
# run-length lines (modes 12h and 10h), and lit or dark pixels stored raw. On DOSBox's cga
# and hercules machines the memory at A000h answers like an EGA's, so the viewer's own
# detection takes them for EGAs there; /CGA and /HER name the adapter instead.
set(DOSBOX_FIXTURES ${CMAKE_BINARY_DIR}/dosbox-fixtures)
set(LAKE_PNG ${DOSBOX_FIXTURES}/lake.png)
add_custom_command(OUTPUT ${LAKE_PNG}
  COMMAND sh -c "\"$0\" --headless --shot=1:\"$1\" --keys=2:a >/dev/null 2>&1; test -s \"$1\""
          $<TARGET_FILE:showpic> ${LAKE_PNG}
  DEPENDS showpic COMMENT "The delivered picture as a PNG" VERBATIM)
set(LAKE4 ${DOSBOX_FIXTURES}/LAKE4.EXE)
set(LAKE1 ${DOSBOX_FIXTURES}/LAKE1.EXE)
set(LAKE8 ${DOSBOX_FIXTURES}/LAKE8.EXE)
add_custom_command(OUTPUT ${LAKE4} COMMAND mkshowpic --bits=4 --rle --dither -o ${LAKE4} ${LAKE_PNG}
                   DEPENDS mkshowpic ${LAKE_PNG} VERBATIM)
add_custom_command(OUTPUT ${LAKE8} COMMAND mkshowpic --bits=8 --rle -o ${LAKE8} ${LAKE_PNG}
                   DEPENDS mkshowpic ${LAKE_PNG} VERBATIM)
add_custom_command(OUTPUT ${LAKE1} COMMAND mkshowpic --bits=1 --dither -o ${LAKE1} ${LAKE_PNG}
                   DEPENDS mkshowpic ${LAKE_PNG} VERBATIM)

# 256 colours in run-length lines: banked on the S3 (four lines cross a bank), 13h on vgaonly.
foreach(machine vgaonly svga_s3)
  dosbox_test(NAME showpic_run_length_${machine} MACHINE ${machine} COMMAND "LAKE8.EXE"
              FILES ${LAKE8} SHOTS ${SHOWPIC_DOSBOX_SHOTS} KEYS ${SHOWPIC_DOSBOX_KEYS}
              EXPECT_EXIT 97 HOSTED showpic HOSTED_ARGS --picture=${LAKE8} ${SHOWPIC_HOSTED_ARGS}
              TIMEOUT 40)
endforeach()
foreach(machine vgaonly svga_s3 ega)
  dosbox_test(NAME showpic_planar_${machine} MACHINE ${machine} COMMAND "LAKE4.EXE"
              FILES ${LAKE4} SHOTS ${SHOWPIC_DOSBOX_SHOTS} KEYS ${SHOWPIC_DOSBOX_KEYS}
              EXPECT_EXIT 97 HOSTED showpic HOSTED_ARGS --picture=${LAKE4} ${SHOWPIC_HOSTED_ARGS}
              TIMEOUT 40)
endforeach()
# DOSBox shows a lit Hercules pixel in grey (AAAAAAh), the virtual PC in white: there only
# lit against dark is compared.
set(MONO_CASES "vgaonly LAKE1.EXE" "ega LAKE1.EXE" "cga LAKE1.EXE /CGA" "hercules LAKE1.EXE /HER")
foreach(case IN LISTS MONO_CASES)
  separate_arguments(case UNIX_COMMAND "${case}")
  list(POP_FRONT case machine)
  string(JOIN " " command ${case})
  set(lit)
  if(machine STREQUAL "hercules")
    set(lit LIT)
  endif()
  dosbox_test(NAME showpic_mono_${machine} MACHINE ${machine} COMMAND "${command}"
              FILES ${LAKE1} SHOTS ${SHOWPIC_DOSBOX_SHOTS} KEYS ${SHOWPIC_DOSBOX_KEYS}
              EXPECT_EXIT 97 HOSTED showpic HOSTED_ARGS --picture=${LAKE1} ${SHOWPIC_HOSTED_ARGS}
              ${lit} TIMEOUT 40)
endforeach()

# The fades half-way: the probe builds of the viewer (tests/probe/fade_probe.cpp) freeze
# at the same DAC load on both PCs, so the screens hold the same step of the fade-in: the
# delivered picture in 256 colours on both kinds of VGA, the 16-colour one in mode 12h.
add_executable(make_probe_picture ${CMAKE_SOURCE_DIR}/tests/probe/make_probe_picture.cpp)
target_link_libraries(make_probe_picture PRIVATE showpic_picture_file)
add_executable(showpic_probe ${CMAKE_SOURCE_DIR}/programs/showpic_main.cpp
               ${CMAKE_SOURCE_DIR}/tests/probe/fade_probe.cpp)
target_compile_definitions(showpic_probe PRIVATE FADE_PROBE_LOADS=${VPC_FADE_PROBE_LOADS})
target_link_libraries(showpic_probe PRIVATE showpic_hosted vpc_recording)
target_link_options(showpic_probe PRIVATE -Wl,--wrap=_ZN2pc4out8Eth)
set(SHOWPIC_PROBE_PICTURE ${DOSBOX_FIXTURES}/SHOWPRB.EXE)
set(LAKE4_PROBE_PICTURE ${DOSBOX_FIXTURES}/LAKE4PRB.EXE)
set(SHOWPIC_STACK_PICTURE ${DOSBOX_FIXTURES}/SHOWSTK.EXE)
set(LAKE4_STACK_PICTURE ${DOSBOX_FIXTURES}/LAKE4STK.EXE)
set(LAKE8_STACK_PICTURE ${DOSBOX_FIXTURES}/LAKE8STK.EXE)
foreach(case "${DOS_SHOWPIC_EXE} ${VPC_DOS_VIEWER_PROBE} ${SHOWPIC_PROBE_PICTURE}"
             "${LAKE4} ${VPC_DOS_VIEWER_PROBE} ${LAKE4_PROBE_PICTURE}"
             "${DOS_SHOWPIC_EXE} ${VPC_DOS_VIEWER_STACK_PROBE} ${SHOWPIC_STACK_PICTURE}"
             "${LAKE4} ${VPC_DOS_VIEWER_STACK_PROBE} ${LAKE4_STACK_PICTURE}"
             "${LAKE8} ${VPC_DOS_VIEWER_STACK_PROBE} ${LAKE8_STACK_PICTURE}")
  separate_arguments(case UNIX_COMMAND "${case}")
  list(GET case 0 in)
  list(GET case 1 viewer)
  list(GET case 2 out)
  add_custom_command(OUTPUT ${out}
                     COMMAND make_probe_picture ${in} ${viewer} ${out}
                     DEPENDS make_probe_picture ${in} ${viewer} VERBATIM)
endforeach()
# One target makes every picture of these checks (a make rule in two targets could run
# twice at once).
add_custom_target(dosbox_pictures ALL DEPENDS ${LAKE4} ${LAKE1} ${LAKE8} ${SHOWPIC_PROBE_PICTURE}
                  ${LAKE4_PROBE_PICTURE} ${SHOWPIC_STACK_PICTURE} ${LAKE4_STACK_PICTURE}
                  ${LAKE8_STACK_PICTURE})
foreach(case "vgaonly SHOWPRB.EXE" "svga_s3 SHOWPRB.EXE" "vgaonly LAKE4PRB.EXE")
  separate_arguments(case UNIX_COMMAND "${case}")
  list(GET case 0 machine)
  list(GET case 1 program)
  set(hosted_picture)
  set(file ${SHOWPIC_PROBE_PICTURE})
  if(program STREQUAL "LAKE4PRB.EXE")
    set(hosted_picture --picture=${LAKE4})
    set(file ${LAKE4_PROBE_PICTURE})
  endif()
  string(TOLOWER "${program}" name)
  string(REPLACE ".exe" "" name "${name}")
  dosbox_test(NAME showpic_fade_${name}_${machine} MACHINE ${machine} COMMAND "${program} /FAD"
              FILES ${file} SHOTS 4 EXPECT_EXIT 124
              HOSTED showpic_probe HOSTED_ARGS ${hosted_picture} --shot=5 --until=6 TIMEOUT 7)
endforeach()

# The viewer's 512-byte stack: a quarter of it stays unused through the deepest paths
# (detection, a banked mode or a planar one, fades, a timed wait with its tick handler and
# a key test), with DOSBox's BIOS below them.
foreach(case "svga_s3 SHOWSTK.EXE ${SHOWPIC_STACK_PICTURE}"
             "svga_et4000 SHOWSTK.EXE ${SHOWPIC_STACK_PICTURE}"
             "vgaonly LAKE4STK.EXE ${LAKE4_STACK_PICTURE}"
             "svga_paradise LAKE8STK.EXE ${LAKE8_STACK_PICTURE}")
  separate_arguments(case UNIX_COMMAND "${case}")
  list(GET case 0 machine)
  list(GET case 1 program)
  list(GET case 2 file)
  dosbox_test(NAME showpic_stack_${machine} MACHINE ${machine} COMMAND "${program} /W01 /KEY /FAD"
              FILES ${file} EXPECT_EXIT 0 TIMEOUT 40)
endforeach()

# /KEY lets a key end a timed wait (its character is the exit code), with the fades on.
dosbox_test(NAME showpic_key_ends_wait MACHINE svga_s3 COMMAND "SHOWPIC.EXE /W09 /KEY /FAD"
            FILES ${DOS_SHOWPIC_EXE} KEYS 4:b EXPECT_EXIT 98
            HOSTED showpic HOSTED_ARGS --keys=4:b EXPECT_HOSTED_EXIT TIMEOUT 40)

dosbox_test(NAME showpic_version MACHINE vgaonly COMMAND "SHOWPIC.EXE /VER"
            FILES ${DOS_SHOWPIC_EXE} EXPECT_EXIT 0 HOSTED showpic EXPECT_HOSTED_EXIT TIMEOUT 30)
# /CGA on a VGA: the viewer's "Inappropriate video card.", exit code 2.
dosbox_test(NAME showpic_cga_switch_vgaonly MACHINE vgaonly COMMAND "SHOWPIC.EXE /CGA"
            FILES ${DOS_SHOWPIC_EXE} EXPECT_EXIT 2 HOSTED showpic EXPECT_HOSTED_EXIT TIMEOUT 30)

# --- demo -----------------------------------------------------------------------------

# A key ends the show, the epilogue types NIMREL.ANS and waits; its text screen is
# compared in all its blink phases, then another key ends the demo.
set(DEMO_HOSTED_ARGS --keys=3:a --shot=6 --shot=6.25 --shot=6.5 --shot=6.75 --shot=7
    --shot=7.25 --shot=7.5 --shot=7.75 --keys=12:b
    CACHE STRING "virtual PC side of the demo comparison")
set(DEMO_DOSBOX_SHOTS 7 8.3 CACHE STRING "DOSBox screenshot moments for the demo's epilogue")
set(DEMO_DOSBOX_KEYS "3:a" "10:b" CACHE STRING "DOSBox keys for the demo")
# DOSBox's 8 x 16 set and the Debian one differ in four glyphs; NIMREL.ANS uses one of them,
# the '-' at column 37 of row 6, whose cell is left out (9 or 8 pixels wide).
foreach(case "vgaonly 324,80,9,16" "svga_s3 288,80,8,16" "svga_et4000 288,80,8,16"
             "svga_paradise 288,80,8,16")
  separate_arguments(case UNIX_COMMAND "${case}")
  list(GET case 0 machine)
  list(GET case 1 dash)
  dosbox_test(NAME demo_epilogue_${machine} MACHINE ${machine} COMMAND "DEMO.EXE"
              FILES ${DOS_DEMO_EXE} ${CMAKE_SOURCE_DIR}/tests/data/nimrel.ans=NIMREL.ANS
              SHOTS ${DEMO_DOSBOX_SHOTS} KEYS ${DEMO_DOSBOX_KEYS} EXPECT_EXIT 0
              HOSTED demo HOSTED_ARGS ${DEMO_HOSTED_ARGS} IGNORE ${dash} TIMEOUT 60)
endforeach()

# Full-screen pictures of 24 and 25 lines as the epilogue's NIMREL.ANS: first the virtual
# PC's demo against DOSBox's own TYPE of the picture at its prompt (PROBE.COM K then waits
# for the key that ends it), which keeps every row where it is; then the DOS build against
# the virtual PC's.
file(WRITE ${DOSBOX_FIXTURES}/TYPEART.BAT "type NIMREL.ANS\r\nPROBE.COM K\r\n")
foreach(lines 24 25)
  set(picture ${CMAKE_SOURCE_DIR}/tests/data/sunset${lines}.ans=NIMREL.ANS)
  dosbox_test(NAME demo_sunset${lines}_as_typed MACHINE vgaonly COMMAND "call TYPEART.BAT"
              FILES ${DOSBOX_FIXTURES}/TYPEART.BAT ${DOSBOX_PROBE} ${picture}
              SHOTS ${DEMO_DOSBOX_SHOTS} KEYS 10:b EXPECT_EXIT 98
              HOSTED demo HOSTED_ARGS ${DEMO_HOSTED_ARGS} TIMEOUT 60)
  dosbox_test(NAME demo_sunset${lines} MACHINE vgaonly COMMAND "DEMO.EXE"
              FILES ${DOS_DEMO_EXE} ${picture}
              SHOTS ${DEMO_DOSBOX_SHOTS} KEYS ${DEMO_DOSBOX_KEYS} EXPECT_EXIT 0
              HOSTED demo HOSTED_ARGS ${DEMO_HOSTED_ARGS} TIMEOUT 60)
endforeach()

# The show itself, frozen after 300 frames by the probe build with its fixed clock, on
# the two kinds of VGA. DOSBox's own 8 x 8 glyphs differ from the Debian set the virtual
# PC loads in a few pixels of some letters, so the scroller's and the greeting's rows are
# left out; the logo, the bars and every star are compared.
foreach(case "vgaonly 2" "svga_s3 1" "svga_et4000 1" "svga_paradise 1")
  separate_arguments(case UNIX_COMMAND "${case}")
  list(GET case 0 machine)
  list(GET case 1 scale)
  math(EXPR width "320 * ${scale}")
  math(EXPR rows "8 * ${scale}")
  math(EXPR scroller "96 * ${scale}")
  math(EXPR greeting "144 * ${scale}")
  dosbox_test(NAME demo_show_${machine} MACHINE ${machine} COMMAND "DEMOPRB.EXE 300 F"
              FILES ${DOS_DEMO_PROBE_EXE} SHOTS 5 EXPECT_EXIT 124
              HOSTED demo_probe HOSTED_ARGS --shot=10 --until=11
              IGNORE 0,${scroller},${width},${rows} 0,${greeting},${width},${rows} TIMEOUT 7)
endforeach()

# Without a VGA the show cannot start: the error report (error 5), a key, the normal end.
# DOSBox's 8 x 14 and 8 x 8 glyphs are its own, so these text screens are compared cell by
# cell. The report's address names a place in the program's code, which the two builds lay
# out apart: its nine cells in row 2 are left out, as is the blinking cursor's cell.
foreach(machine ega cga hercules)
  dosbox_test(NAME demo_needs_vga_${machine} MACHINE ${machine} COMMAND "DEMO.EXE"
              FILES ${DOS_DEMO_EXE} SHOTS 3 KEYS 4:b EXPECT_EXIT 0
              HOSTED demo HOSTED_ARGS --shot=1 --shot=1.25 --shot=1.5 --shot=1.75 --keys=3:b
              EXPECT_HOSTED_EXIT CELLS 80x25 IGNORE 52,1,9,1 31,3,1,1 TIMEOUT 30)
endforeach()

# The report's address: the return address of the failing call as DEMO.EXE.map shows the
# code, the report written to a file (so the demo does not wait for a key).
dosbox_test(NAME demo_report_address_ega MACHINE ega COMMAND "DEMO.EXE > REPORT.TXT"
            FILES ${DOS_DEMO_EXE} EXPECT_EXIT 0
            CHECK ${DOSBOX_TEST_DIR}/check-report-address ${DOS_DEMO_EXE} demo::SetMode\(short\)
                  REPORT.TXT
            TIMEOUT 20)

# Standard input from a file: the show reads its key from there, so does the epilogue, and
# the demo ends by itself (waiting for a key instead would time out).
file(WRITE ${DOSBOX_FIXTURES}/KEYS.TXT "ab")
dosbox_test(NAME demo_redirected_input MACHINE vgaonly COMMAND "DEMO.EXE < KEYS.TXT"
            FILES ${DOS_DEMO_EXE} ${DOSBOX_FIXTURES}/KEYS.TXT
                  ${CMAKE_SOURCE_DIR}/tests/data/nimrel.ans=NIMREL.ANS
            EXPECT_EXIT 0 TIMEOUT 20)
