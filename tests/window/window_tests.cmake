# The programs' window in a real X server, used as a user uses it (label "window"; ctest
# -L window). Each test starts its own Xvfb on a free display with a window manager
# (tests/window/window-run), so they run in parallel; tests/window/window-case holds the
# cases. Included from the top-level CMakeLists.txt inside if(VPC_TESTS), after the DOSBox
# checks, whose compare_screens and 16-colour and one-bit pictures these use. At run time
# they need Xvfb, evilwm, xdotool, x11-utils and imagemagick (scripts/install-deps).

find_package(X11)
if(NOT X11_FOUND OR NOT X11_Xfixes_FOUND)
  message(STATUS "Xlib or XFixes (libx11-dev, libxfixes-dev) not found: no window tests")
  return()
endif()

set(WINDOW_TEST_DIR ${CMAKE_SOURCE_DIR}/tests/window)

# What xdotool cannot do: close a window as a window manager does, watch for windows,
# destroy one or kill its client, read the pointer's image (XFixes) and a window's icon.
add_executable(window_tool ${WINDOW_TEST_DIR}/window_tool.cpp)
target_link_libraries(window_tool PRIVATE X11::X11 X11::Xfixes)

# A program that prints every key it gets, busy drawing, waiting or polling by turns.
add_executable(keyecho ${WINDOW_TEST_DIR}/key_echo.cpp)
target_include_directories(keyecho PRIVATE ${CMAKE_SOURCE_DIR})
vpc_program_code(keyecho)
target_link_libraries(keyecho PRIVATE vpc_frontend)

set(WINDOW_CASE_ARGS
  --demo=$<TARGET_FILE:demo> --showpic=$<TARGET_FILE:showpic> --probe=$<TARGET_FILE:demo_probe>
  --pccheck=$<TARGET_FILE:pccheck> --compare=$<TARGET_FILE:compare_screens>
  --tool=$<TARGET_FILE:window_tool> --data=${CMAKE_SOURCE_DIR}/tests/data)

# window_test(NAME CASE [ARG...]): one case of window-case.
function(window_test name case)
  add_test(NAME window_${name}
           COMMAND ${WINDOW_TEST_DIR}/window-case --work=${CMAKE_BINARY_DIR}/window-tests/${name}
                   ${WINDOW_CASE_ARGS} ${case} ${ARGN})
  set_tests_properties(window_${name} PROPERTIES LABELS window TIMEOUT 90)
endfunction()

# The demo opens its window; a key ends the show, the epilogue equals the headless one, a
# second key ends the demo.
window_test(demo_epilogue demo_epilogue)

# The viewer's picture on each kind of adapter equals the headless screenshot; 'a' ends it
# with exit code 97. EGA, CGA and Hercules cannot show the delivered 256-colour picture:
# they show the 16-colour and one-bit ones of the DOSBox checks.
foreach(case "vesa" "vga" "ega --picture=${LAKE4}" "cga --picture=${LAKE1}"
             "hercules --picture=${LAKE1}")
  separate_arguments(case UNIX_COMMAND "${case}")
  list(GET case 0 machine)
  window_test(showpic_${machine} showpic_picture ${case})
endforeach()

# Programs that only print to the DOS console open no window and end as headless.
window_test(console_usage console_only ?)
window_test(console_version console_only /VER)
window_test(console_refused console_only --machine=ega)

# The window's own keys. Screenshots of a 640 x 480 picture and of a 320 x 200 one shown
# 4:3; full screen under a window manager and on the bare X server; aspect correction.
window_test(screenshot_keys_vesa screenshots vesa)
window_test(screenshot_keys_vga screenshots vga)
window_test(fullscreen_key fullscreen wm)
window_test(fullscreen_key_no_wm fullscreen no-wm)
window_test(aspect_key aspect)

# The first window: the largest whole scale of the shown size (4:3 with aspect correction)
# that fits the desktop's usable area, centred in it. Name, screen, usable area (a panel of
# 60 rows at the top leaves 708 of 768, too few for the demo's third scale), geometry,
# program and its arguments.
set(WINDOW_FIRST_SIZES
  "picture_1024 1024x768 all 640x480+192+144 showpic --machine=vesa"
  "picture_1920 1920x1080 all 1280x960+320+60 showpic --machine=vesa"
  "demo_1024 1024x768 all 960x720+32+24 demo_probe 300 F"
  "demo_panel 1024x768 0,60,1024,708 640x480+192+174 demo_probe 300 F")
foreach(row IN LISTS WINDOW_FIRST_SIZES)
  separate_arguments(row UNIX_COMMAND "${row}")
  list(POP_FRONT row name screen usable geometry program)
  window_test(first_size_${name} first_size ${screen} ${usable} ${geometry}
              $<TARGET_FILE:${program}> ${row})
endforeach()

# Closing the window as a window manager does, while the program waits for a key and while
# it runs.
window_test(close_waiting close $<TARGET_FILE:showpic> --machine=vesa)
window_test(close_running close $<TARGET_FILE:pccheck>)

# A signal ends a window run with 128 + its number, naming it.
window_test(signal_term_waiting signal TERM 143 $<TARGET_FILE:showpic>)
window_test(signal_int_waiting signal INT 130 $<TARGET_FILE:showpic>)
window_test(signal_hup_waiting signal HUP 129 $<TARGET_FILE:showpic>)
window_test(signal_term_running signal TERM 143 $<TARGET_FILE:pccheck>)

window_test(pccheck pccheck)

# No display to be had: the program says so in its own words at once and ends with 69
# (no run unseen on SDL's offscreen driver). Kind, program.
foreach(row "x11 showpic" "host demo" "wayland pccheck" "wayland-no-runtime demo" "none showpic"
            "driver demo")
  separate_arguments(row UNIX_COMMAND "${row}")
  list(GET row 0 kind)
  list(GET row 1 program)
  window_test(no_display_${kind} no_display ${kind} $<TARGET_FILE:${program}>)
endforeach()

# The window lost to another client: destroyed or its connection killed, it was closed
# (130); the X server killed, the display was lost (69). While the program waits for a key
# and while it runs.
set(WINDOW_LOSSES
  "destroy_waiting destroy 130 the_window_was_closed showpic --machine=vesa"
  "destroy_running destroy 130 the_window_was_closed pccheck"
  "kill_waiting kill 130 the_window_was_closed showpic"
  "server_waiting server 69 the_connection_to_the_X_display showpic"
  "server_running server 69 the_connection_to_the_X_display pccheck")
foreach(row IN LISTS WINDOW_LOSSES)
  separate_arguments(row UNIX_COMMAND "${row}")
  list(POP_FRONT row name how status text program)
  string(REPLACE "_" " " text "${text}")
  window_test(lost_${name} lost ${how} ${status} "${text}" $<TARGET_FILE:${program}> ${row})
endforeach()

# The user's window keeps its place and size at a mode change, at the 4:3 key and after
# full screen; one the user left alone is fitted to each new picture.
window_test(keeps_place_touched keeps_place touched)
window_test(keeps_place_untouched keeps_place untouched)
window_test(fullscreen_pointer fullscreen_pointer)
window_test(icon icon)

# The recording key starts and stops a recording in the current directory (with FFmpeg's
# libraries only; ffprobe reads the file back).
if(FFMPEG_FOUND)
  window_test(record_key record_key)
endif()

# Keys typed at random moments while the host is busy all arrive, in order: into a program
# that prints each key as it draws, waits or polls by turns (twenty at once among them),
# into the demo's show and epilogue, into the viewer's fade.
window_test(typing_echo typing echo $<TARGET_FILE:keyecho>)
window_test(typing_demo typing demo)
window_test(typing_fade typing fade)
