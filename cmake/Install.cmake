# The installed layout: the program in bin/, helper programs in
# libexec/lumetra/, the shipped data in share/lumetra/ (where an installed
# program looks for it), the desktop entry, icons, MIME types and manual page
# where the desktop finds them. Helper programs install themselves with
#   install(TARGETS name RUNTIME DESTINATION ${LUMETRA_HELPER_DIR})
include(GNUInstallDirs)
set(LUMETRA_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/lumetra)

install(TARGETS lumetra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumetra)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lumetra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lumetra-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME lumetra.xml)

# Manual pages are installed compressed, as Debian expects.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(LUMETRA_MANPAGE ${CMAKE_BINARY_DIR}/packaging/lumetra.1.gz)
add_custom_command(
  OUTPUT ${LUMETRA_MANPAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/lumetra.1 > ${LUMETRA_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/lumetra.1
  COMMENT "Compressing the manual page")
set(LUMETRA_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${LUMETRA_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${LUMETRA_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(lumetra_packaging_files ALL DEPENDS ${LUMETRA_MANPAGE} ${LUMETRA_CHANGELOG})
install(FILES ${LUMETRA_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumetra)
install(FILES ${LUMETRA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumetra)

# The Debian package (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumetra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lumetra maintainers <maintainers@users.noreply.c-seed-10852734.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "headline news ticker for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "Lumetra patrols news sites over HTTP(S), cuts their headlines out of
the pages by per-site definitions and scrolls them in thin bars docked to
an edge of the screen or floating. Its texts are Japanese.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without Qt's Japanese texts the standard dialogs and buttons of this
# Japanese program would be English; shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont, xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
