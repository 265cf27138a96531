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
foreach(group demo showpic page)
  add_test(NAME web_page_${group}
           COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/page_test.mjs ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/build/web ${group})
  set_tests_properties(web_page_${group} PROPERTIES FIXTURES_REQUIRED web_page LABELS browser
                       TIMEOUT 300)
endforeach()

# The page's server (tests/web/server_test.mjs, label web-server too): its answers on a
# scratch copy of the page's folder, a bounded load, and the page under its policy.
foreach(group server load browser)
  add_test(NAME web_server_${group}
           COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/server_test.mjs ${CMAKE_SOURCE_DIR}/build/web
                   ${group})
  set_tests_properties(web_server_${group} PROPERTIES FIXTURES_REQUIRED web_page
                       LABELS "browser;web-server" TIMEOUT 300)
endforeach()

# The page's runs from start to end (tests/web/runs_test.mjs): the end of a run that ends at
# once, nothing kept of an older run, the URL's values refused in one line, and the page run
# offline after one visit.
foreach(group ends stale refusals offline)
  add_test(NAME web_runs_${group}
           COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/runs_test.mjs ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/build/web ${group})
  set_tests_properties(web_runs_${group} PROPERTIES FIXTURES_REQUIRED web_page LABELS browser
                       TIMEOUT 300)
endforeach()

# The page's layout at the sizes of phones, tablets and desktops, its keys and its touch
# screen (tests/web/layout_test.mjs).
foreach(group screens keys touch)
  add_test(NAME web_layout_${group}
           COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/layout_test.mjs ${CMAKE_SOURCE_DIR}/build/web
                   ${group})
  set_tests_properties(web_layout_${group} PROPERTIES FIXTURES_REQUIRED web_page LABELS browser
                       TIMEOUT 300)
endforeach()

# The page's Record button (tests/web/record_test.mjs): pressed by the pointer and the keys,
# stopped by a press and by the run's end, the WebM read back by ffprobe (Debian's ffmpeg);
# the button disabled where the browser cannot record.
foreach(group presses still unsupported)
  add_test(NAME web_record_${group}
           COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/record_test.mjs ${CMAKE_SOURCE_DIR}/build/web
                   ${group})
  set_tests_properties(web_record_${group} PROPERTIES FIXTURES_REQUIRED web_page LABELS browser
                       TIMEOUT 300)
endforeach()
