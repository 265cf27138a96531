# Getting the programs onto people's machines: the manual pages (made from each program's
# --help and its page under man/), the installation, the Debian package (cpack -G DEB) and
# the DOS release archive build/dos/release.zip. Included from the top-level CMakeLists.txt
# once every program's target exists.

set(VPC_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(VPC_MAN_PROGRAMS demo showpic mkshowpic pccheck)

# ---- manual pages --------------------------------------------------------------------------
add_executable(make_manpage tools/manpage/make_manpage.cpp)
set(VPC_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${VPC_MAN_DIR})
set(VPC_MAN_PAGES)
foreach(program IN LISTS VPC_MAN_PROGRAMS)
  set(page ${VPC_MAN_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page} ${page}.gz
                     COMMAND make_manpage --version=${PROJECT_VERSION} --date=${VPC_RELEASE_DATE}
                             ${CMAKE_SOURCE_DIR}/man/${program}.1.in ${page} $<TARGET_FILE:${program}>
                     COMMAND gzip -9nkf ${page}
                     DEPENDS make_manpage ${program} ${CMAKE_SOURCE_DIR}/man/${program}.1.in
                     COMMENT "Manual page ${program}(1)" VERBATIM)
  list(APPEND VPC_MAN_PAGES ${page} ${page}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${VPC_MAN_PAGES})

# ---- the DOS release archive ---------------------------------------------------------------
set(VPC_DOS_ART ${VPC_DOS_DIR}/NIMREL.ANS)
add_custom_command(OUTPUT ${VPC_DOS_ART}
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/data/nimrel.ans ${VPC_DOS_ART}
                   DEPENDS ${CMAKE_SOURCE_DIR}/tests/data/nimrel.ans VERBATIM)
configure_file(${VPC_DIST_DIR}/README.TXT.in ${CMAKE_BINARY_DIR}/dist/README.utf8 @ONLY)
set(VPC_DOS_RELEASE ${VPC_DOS_DIR}/release.zip)
add_custom_command(OUTPUT ${VPC_DOS_RELEASE}
                   COMMAND ${VPC_DIST_DIR}/make-release-zip ${VPC_DOS_RELEASE}
                           ${CMAKE_BINARY_DIR}/dist/README.utf8 ${VPC_DOS_DEMO} ${VPC_DOS_SHOWPIC}
                           ${VPC_DOS_ART}
                   DEPENDS ${VPC_DIST_DIR}/make-release-zip ${CMAKE_BINARY_DIR}/dist/README.utf8
                           ${VPC_DOS_DEMO} ${VPC_DOS_SHOWPIC} ${VPC_DOS_ART}
                   COMMENT "DOS release archive ${VPC_DOS_RELEASE}" VERBATIM)
add_custom_target(dos_release ALL DEPENDS ${VPC_DOS_RELEASE})
add_dependencies(dos_release dos_programs)

# ---- installation --------------------------------------------------------------------------
install(TARGETS demo showpic mkshowpic pccheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mkshowpic_decode RUNTIME DESTINATION ${VPC_DECODER_INSTALL_DIR})
install(FILES ${VPC_DOS_DEMO} ${VPC_DOS_SHOWPIC} ${VPC_DOS_ART} DESTINATION ${VPC_DOS_INSTALL_DIR})
install(FILES ${CMAKE_BINARY_DIR}/imagemagick/policy.xml DESTINATION ${VPC_MAGICK_INSTALL_DIR})
foreach(program IN LISTS VPC_MAN_PROGRAMS)
  install(FILES ${VPC_MAN_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${VPC_DIST_DIR}/changelog ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
                   COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/dist/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog VERBATIM)
add_custom_target(dist_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${VPC_DIST_DIR}/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- the Debian package (cpack -G DEB in build/) -------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vpcdemo maintainers <maintainers@users.noreply.c-seed-a825d2b1.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DOS-era VGA demo and self-displaying pictures on a virtual PC")
# The long description, after the summary line; cpack indents it.
set(CPACK_PACKAGE_DESCRIPTION
    "demo is a one-screen VGA show with a text epilogue; showpic is a
self-displaying picture that finds the display adapter and shows itself;
mkshowpic makes such pictures from photos and images. The programs run on a
virtual PC, in a window or headless with screenshots. The same programs are
included as DOS executables for real PCs and DOSBox.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs) # beside the PC emulators
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's SDL2 and mkshowpic's SDL2_image (its IFF reader) are loaded when needed, so
# the library's dependencies miss them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0, libsdl2-image-2.0-0, console-data, console-setup-linux")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# ---- checks (label dist) -------------------------------------------------------------------
if(VPC_TESTS)
  set(VPC_DIST_TESTS ${CMAKE_SOURCE_DIR}/tests/dist)
  add_test(NAME dist_manpages_agree_with_help
           COMMAND ${VPC_DIST_TESTS}/check-manpages ${VPC_MAN_DIR} ${CMAKE_BINARY_DIR} ${VPC_MAN_PROGRAMS})
  # The installation into a prefix of its own, run from another directory.
  set(VPC_INSTALL_CHECK_PREFIX ${CMAKE_BINARY_DIR}/dist-tests/prefix)
  add_test(NAME dist_install_prefix
           COMMAND ${CMAKE_COMMAND} -E rm -rf ${VPC_INSTALL_CHECK_PREFIX})
  add_test(NAME dist_install
           COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${VPC_INSTALL_CHECK_PREFIX})
  add_test(NAME dist_installed_programs_run
           COMMAND ${VPC_DIST_TESTS}/check-installed ${VPC_INSTALL_CHECK_PREFIX} ${PROJECT_VERSION})
  set_tests_properties(dist_install_prefix PROPERTIES FIXTURES_SETUP dist_prefix_clean)
  set_tests_properties(dist_install PROPERTIES FIXTURES_REQUIRED dist_prefix_clean
                       FIXTURES_SETUP dist_installed)
  set_tests_properties(dist_installed_programs_run PROPERTIES FIXTURES_REQUIRED dist_installed)
  # The Debian package: lintian, its dependencies, its programs unpacked with dpkg -x.
  add_test(NAME dist_debian_package
           COMMAND ${VPC_DIST_TESTS}/check-deb ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${VPC_DIST_TESTS})
  set_tests_properties(dist_manpages_agree_with_help dist_install_prefix dist_install
                       dist_installed_programs_run dist_debian_package PROPERTIES LABELS dist)
endif()

# The DOS release archive: unpacked and checked, then both programs run from what it holds
# in DOSBox (label dosbox too): the demo's show and its epilogue typing the archive's
# NIMREL.ANS, and the picture, each compared with the virtual PC's screens.
if(VPC_TESTS)
  set(VPC_RELEASE_UNPACKED ${CMAKE_BINARY_DIR}/dist-tests/release)
  add_test(NAME dist_release_zip
           COMMAND ${VPC_DIST_TESTS}/check-release-zip ${VPC_DOS_RELEASE}
                   ${CMAKE_BINARY_DIR}/dist/README.utf8 ${PROJECT_VERSION} ${VPC_RELEASE_UNPACKED}
                   ${VPC_DOS_DEMO} ${VPC_DOS_SHOWPIC} ${CMAKE_SOURCE_DIR}/tests/data/nimrel.ans=NIMREL.ANS)
  set_tests_properties(dist_release_zip PROPERTIES LABELS dist FIXTURES_SETUP dist_release_unpacked)
  dosbox_test(NAME release_demo MACHINE svga_s3 COMMAND "DEMO.EXE"
              FILES ${VPC_RELEASE_UNPACKED}/DEMO.EXE ${VPC_RELEASE_UNPACKED}/NIMREL.ANS
              SHOTS ${DEMO_DOSBOX_SHOTS} KEYS ${DEMO_DOSBOX_KEYS} EXPECT_EXIT 0
              HOSTED demo HOSTED_ARGS ${DEMO_HOSTED_ARGS} IGNORE 288,80,8,16 TIMEOUT 60)
  dosbox_test(NAME release_showpic MACHINE svga_s3 COMMAND "SHOWPIC.EXE"
              FILES ${VPC_RELEASE_UNPACKED}/SHOWPIC.EXE SHOTS ${SHOWPIC_DOSBOX_SHOTS}
              KEYS ${SHOWPIC_DOSBOX_KEYS} EXPECT_EXIT 97 HOSTED showpic
              HOSTED_ARGS ${SHOWPIC_HOSTED_ARGS} TIMEOUT 40)
  foreach(test dosbox_release_demo dosbox_release_showpic)
    set_property(TEST ${test} APPEND PROPERTY LABELS dist)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED dist_release_unpacked)
  endforeach()
endif()
