# The documentation's pictures made again and held to docs/images (label docs): the headless
# programs' pictures, and apart from them the web page's, which needs the page built
# (the browser tests' fixture).
set(VPC_DOCS_PICTURES demo-show.png demo-epilogue.png showpic-vesa.png showpic-ega.png
    showpic-cga.png showpic-hercules.png photo-ega.png vga16-dither.png demo-show.gif)
add_test(NAME docs_images
         COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/check-docs-images ${CMAKE_BINARY_DIR}
                 ${VPC_DOCS_PICTURES})
set_tests_properties(docs_images PROPERTIES LABELS docs SKIP_RETURN_CODE 77 TIMEOUT 300)
if(TEST web_page_build)
  add_test(NAME docs_images_web
           COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/check-docs-images ${CMAKE_BINARY_DIR}
                   web-page.png)
  set_tests_properties(docs_images_web PROPERTIES LABELS "docs;browser" SKIP_RETURN_CODE 77
                       FIXTURES_REQUIRED web_page TIMEOUT 300)
endif()
