# The web page (the `web` preset: Debian's emscripten), into build/web/: index.html, page.js,
# its manifest and service worker (sw.js), vpc.js and vpc.wasm (the virtual PC with the demo
# and the viewer), the glyph file, the delivered picture and the epilogue's art file, each
# with its gzip and brotli copy (X.gz, X.br).
# One static page: no server code, no threads.
#
# The demo's reals are the software ones (WebAssembly has no x87). Runs end as on the
# desktop, by a C++ exception (emscripten's JavaScript-based ones, which pass through the
# program code compiled without exceptions); ASYNCIFY lets the program's own loops wait
# for the browser's next frame.
#
# The glyph file, the delivered picture and the DOS viewer that new pictures carry come from
# the native build (the release preset, VPC_NATIVE_DIR): build/cp437.fonts,
# build/SHOWPIC.EXE and build/dos/VIEWER.BIN. The photo conversion's libimagequant is
# compiled from Debian's source package (scripts/fetch-web-sources, VPC_WEB_SOURCES).
set(VPC_NATIVE_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build, for its glyph file and picture")
set(VPC_WEB_SOURCES $ENV{HOME}/.cache/vpc-web-sources CACHE PATH
    "Sources fetched for the web page (scripts/fetch-web-sources)")
if(DEFINED ENV{VPC_WEB_SOURCES})
  set(VPC_WEB_SOURCES $ENV{VPC_WEB_SOURCES})
endif()
if(NOT EXISTS ${VPC_WEB_SOURCES}/libimagequant/libimagequant.h)
  message(FATAL_ERROR "${VPC_WEB_SOURCES}/libimagequant is missing: run scripts/fetch-web-sources "
                      "(scripts/install-deps does)")
endif()
foreach(made cp437.fonts SHOWPIC.EXE dos/VIEWER.BIN)
  if(NOT EXISTS ${VPC_NATIVE_DIR}/${made})
    message(FATAL_ERROR "${VPC_NATIVE_DIR}/${made} is missing: build the release preset first "
                        "(scripts/run-web builds both)")
  endif()
endforeach()

if(NOT VPC_SOFT_REALS)
  message(FATAL_ERROR "the web page needs -DVPC_SOFT_REALS=ON (the web preset sets it)")
endif()

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# No zlib here: the glyphs come packed (platform/fonts/font_pack.cpp), not from the console
# fonts; no PNG files and no SDL: the canvas is the screen.
set(VPC_WEB_PLATFORM_SOURCES ${VPC_PLATFORM_SOURCES})
list(FILTER VPC_WEB_PLATFORM_SOURCES EXCLUDE REGEX "/platform/fonts/(psf|font_sets)\\.cpp$")
add_library(vpc_platform STATIC ${VPC_WEB_PLATFORM_SOURCES})
target_include_directories(vpc_platform PUBLIC ${CMAKE_SOURCE_DIR})

set(VPC_WEB_FRONTEND_SOURCES ${VPC_FRONTEND_SOURCES})
list(FILTER VPC_WEB_FRONTEND_SOURCES EXCLUDE REGEX
     "/platform/frontend/(png_file|screenshot_files)\\.cpp$")
set_source_files_properties(platform/frontend/runner.cpp PROPERTIES
                            COMPILE_DEFINITIONS VPC_VERSION="${PROJECT_VERSION}")
file(GLOB VPC_WEB_FRONTEND_PAGE_SOURCES CONFIGURE_DEPENDS platform/frontend/web/*.cpp)
add_library(vpc_frontend STATIC ${VPC_WEB_FRONTEND_SOURCES} ${VPC_WEB_FRONTEND_PAGE_SOURCES})
target_link_libraries(vpc_frontend PUBLIC vpc_platform)

add_library(demo_program STATIC ${DEMO_SOURCES})
target_include_directories(demo_program PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(demo_program PUBLIC DEMO_SOFT_REALS)
vpc_program_code(demo_program)

add_library(showpic_program STATIC ${SHOWPIC_SOURCES})
target_include_directories(showpic_program PUBLIC ${CMAKE_SOURCE_DIR})
vpc_program_code(showpic_program)

# The picture file's reader and writer, with the viewer new pictures carry.
add_library(showpic_picture_file STATIC ${SHOWPIC_FILE_SOURCES} platform/files/descriptor_io.cpp
            platform/files/output_file.cpp platform/files/output_parts.cpp
            platform/files/whole_file.cpp)
target_include_directories(showpic_picture_file PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(showpic_picture_file PUBLIC vpc_platform)

# mkshowpic's conversion core (not its image import and resampling, which are libvips's): the
# page decodes photos itself and makes pictures of them as they are, for no target screen. libimagequant single-threaded and without SSE, as WebAssembly has neither.
enable_language(C)
set(VPC_IMAGEQUANT_DIR ${VPC_WEB_SOURCES}/libimagequant)
add_library(imagequant STATIC ${VPC_IMAGEQUANT_DIR}/blur.c ${VPC_IMAGEQUANT_DIR}/kmeans.c
            ${VPC_IMAGEQUANT_DIR}/libimagequant.c ${VPC_IMAGEQUANT_DIR}/mediancut.c
            ${VPC_IMAGEQUANT_DIR}/mempool.c ${VPC_IMAGEQUANT_DIR}/nearest.c
            ${VPC_IMAGEQUANT_DIR}/pam.c)
set_property(TARGET imagequant PROPERTY COMPILE_OPTIONS -w -fno-exceptions)
set_property(TARGET imagequant PROPERTY C_STANDARD 99)
target_include_directories(imagequant SYSTEM PUBLIC ${VPC_IMAGEQUANT_DIR})
vpc_carry_file(showpic_picture_file showpicViewer ${VPC_NATIVE_DIR}/dos/VIEWER.BIN)
set(VPC_WEB_MKSHOWPIC_SOURCES)
foreach(name mkshowpic reduce encoding fit lanczos target target_picture palette dither
             option_words pixels_picture preview_machine dos_names transliterate)
  list(APPEND VPC_WEB_MKSHOWPIC_SOURCES tools/mkshowpic/${name}.cpp)
endforeach()
add_library(mkshowpic_core STATIC ${VPC_WEB_MKSHOWPIC_SOURCES})
target_compile_definitions(mkshowpic_core PRIVATE VPC_VERSION="${PROJECT_VERSION}")
target_link_libraries(mkshowpic_core PUBLIC showpic_picture_file imagequant)

set(VPC_WEB_ASYNC_IMPORTS "['pageNextFrame','pageYield','pageShotReached']")
add_executable(vpc programs/web_main.cpp hosted_viewer/showpic_program.cpp
               hosted_viewer/showpic_page_picture.cpp programs/web_convert.cpp)
target_link_libraries(vpc PRIVATE demo_program showpic_program showpic_picture_file mkshowpic_core
                      vpc_frontend)
target_link_options(vpc PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=${VPC_WEB_ASYNC_IMPORTS} -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=createVpc -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sFILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=['callMain','FS','UTF8ToString','ccall']
  -sEXPORTED_FUNCTIONS=['_main','_malloc','_free']
  -sDISABLE_EXCEPTION_CATCHING=0)
set_target_properties(vpc PROPERTIES SUFFIX ".js")

set(VPC_WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/platform/frontend/web/page)
file(GLOB VPC_WEB_PAGE_FILES CONFIGURE_DEPENDS ${VPC_WEB_PAGE_DIR}/*)
set(VPC_WEB_FILES)
foreach(page_file ${VPC_WEB_PAGE_FILES})
  get_filename_component(name ${page_file} NAME)
  list(APPEND VPC_WEB_FILES ${CMAKE_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${CMAKE_BINARY_DIR}/${name}
                     DEPENDS ${page_file} VERBATIM)
endforeach()
foreach(pair "${VPC_NATIVE_DIR}/cp437.fonts|cp437.fonts" "${VPC_NATIVE_DIR}/SHOWPIC.EXE|SHOWPIC.EXE"
        "${CMAKE_SOURCE_DIR}/tests/data/nimrel.ans|NIMREL.ANS")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 name)
  list(APPEND VPC_WEB_FILES ${CMAKE_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${from} ${CMAKE_BINARY_DIR}/${name}
                     DEPENDS ${from} VERBATIM)
endforeach()
# The service worker that keeps the page's files for a visit with the network off: its cache
# is named by a hash of the files, so a build that changes any of them makes a new worker.
set(VPC_WEB_OFFLINE_DIR ${CMAKE_SOURCE_DIR}/platform/frontend/web/offline)
set(VPC_WEB_CACHED vpc.js vpc.wasm)
foreach(file ${VPC_WEB_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND VPC_WEB_CACHED ${name})
endforeach()
list(JOIN VPC_WEB_CACHED "|" VPC_WEB_CACHED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${VPC_WEB_OFFLINE_DIR}/sw.js
                           -DOUTPUT=${CMAKE_BINARY_DIR}/sw.js -DDIR=${CMAKE_BINARY_DIR}
                           -DFILES=${VPC_WEB_CACHED} -P ${VPC_WEB_OFFLINE_DIR}/cache_version.cmake
                   DEPENDS ${VPC_WEB_FILES} vpc ${VPC_WEB_OFFLINE_DIR}/sw.js
                           ${VPC_WEB_OFFLINE_DIR}/cache_version.cmake VERBATIM)
list(APPEND VPC_WEB_FILES ${CMAKE_BINARY_DIR}/sw.js)

# Beside each file X its precompressed copies X.gz and X.br, at their best, for a server that
# sends them by the request's Accept-Encoding (tests/web/serve.mjs does; so can a static host).
# The gzip copy is zopfli's (a gzip stream 5-12 % smaller than gzip -9's, for the clients that
# take no brotli); it keeps no name or time, so a build makes the same bytes again.
foreach(tool zopfli brotli)
  string(TOUPPER ${tool} name)
  find_program(VPC_${name} ${tool})
  if(NOT VPC_${name})
    message(FATAL_ERROR "${tool} is missing: scripts/install-deps installs it")
  endif()
endforeach()
set(VPC_WEB_COPIES)
function(vpc_web_compressed file made_by)
  add_custom_command(OUTPUT ${file}.gz ${file}.br
                     COMMAND ${VPC_ZOPFLI} --gzip ${file}
                     COMMAND ${VPC_BROTLI} -q 11 -f -o ${file}.br ${file}
                     DEPENDS ${made_by} VERBATIM)
  set(VPC_WEB_COPIES ${VPC_WEB_COPIES} ${file}.gz ${file}.br PARENT_SCOPE)
endfunction()
foreach(file ${VPC_WEB_FILES})
  vpc_web_compressed(${file} ${file})
endforeach()
# vpc.wasm is linked with vpc.js: the target stands for both.
vpc_web_compressed(${CMAKE_BINARY_DIR}/vpc.js vpc)
vpc_web_compressed(${CMAKE_BINARY_DIR}/vpc.wasm vpc)
add_custom_target(web_page ALL DEPENDS ${VPC_WEB_FILES} ${VPC_WEB_COPIES})
