# The README's and the guides' links (label docs): every relative link, image and heading they
# name is in the tree, and every image has alt text.
find_program(VPC_NODE node)
if(VPC_NODE)
  file(GLOB VPC_GUIDES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/docs/*.md)
  add_test(NAME docs_links
           COMMAND ${VPC_NODE} ${CMAKE_SOURCE_DIR}/tests/docs/check-links.mjs ${CMAKE_SOURCE_DIR}
                   README.md ${VPC_GUIDES})
  set_tests_properties(docs_links PROPERTIES LABELS docs)
endif()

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
