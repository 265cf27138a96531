# The README's and the guides' links (label docs): every relative link, image and heading they
# name is in the tree, and every image has alt text.
find_program(VPC_NODE node)
if(VPC_NODE)
  file(GLOB VPC_GUIDES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/docs/*.md)
  add_test(NAME docs_links
           COMMAND ${VPC_NODE} ${CMAKE_SOURCE_DIR}/tests/docs/check-links.mjs ${CMAKE_SOURCE_DIR}
                   README.md ${VPC_GUIDES})
  set_tests_properties(docs_links PROPERTIES LABELS docs SKIP_RETURN_CODE 77)
endif()
