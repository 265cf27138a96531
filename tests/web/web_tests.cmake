# The web page in Debian's Chromium (label browser): the page built by the `web` preset into
# build/web and the npm packages of tests/web installed from its lock file, once, then the
# cases of tests/web/page_test.mjs in three groups.
# mkshowpic's conversion core on raw RGBA, natively: what the page's converted photos equal.
add_executable(rgba_picture tests/web/rgba_picture.cpp)
target_link_libraries(rgba_picture PRIVATE mkshowpic_tool)

add_test(NAME web_page_build
         COMMAND ${CMAKE_SOURCE_DIR}/tests/web/prepare-page-tests ${CMAKE_BINARY_DIR})
set_tests_properties(web_page_build PROPERTIES FIXTURES_SETUP web_page LABELS browser
                     TIMEOUT 900)

# A test file's groups, each the ctest web_NAME_GROUP (label browser, and LABELS): node runs
# tests/web/SCRIPT [the native build, with NATIVE] build/web GROUP, once the page is built.
function(vpc_web_tests name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg NATIVE "" "GROUPS;LABELS")
  set(native)
  set(labels browser ${arg_LABELS})
  if(arg_NATIVE)
    set(native ${CMAKE_BINARY_DIR})
  endif()
  foreach(group ${arg_GROUPS})
    add_test(NAME web_${name}_${group}
             COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/${script} ${native}
                     ${CMAKE_SOURCE_DIR}/build/web ${group})
    set_tests_properties(web_${name}_${group} PROPERTIES FIXTURES_REQUIRED web_page
                         LABELS "${labels}" TIMEOUT 300)
  endforeach()
endfunction()

vpc_web_tests(page page_test.mjs NATIVE GROUPS demo showpic page)

# The page's server (tests/web/server_test.mjs, label web-server too): its answers on a
# scratch copy of the page's folder, a bounded load, and the page under its policy.
vpc_web_tests(server server_test.mjs GROUPS server load browser LABELS web-server)

# The page's runs from start to end (tests/web/runs_test.mjs): the end of a run that ends at
# once, nothing kept of an older run, the URL's values refused in one line, and the page run
# offline after one visit.
vpc_web_tests(runs runs_test.mjs NATIVE GROUPS ends stale refusals offline)

# The page's layout at the sizes of phones, tablets and desktops, its keys and its touch
# screen (tests/web/layout_test.mjs).
vpc_web_tests(layout layout_test.mjs GROUPS screens keys touch)

# The page's Record button (tests/web/record_test.mjs): pressed by the pointer and the keys,
# stopped by a press and by the run's end, the WebM read back by ffprobe (Debian's ffmpeg);
# the button disabled where the browser cannot record.
vpc_web_tests(record record_test.mjs GROUPS presses still unsupported)
