# What `make install` puts where (PREFIX and DESTDIR as usual) and the
# Debian package `make package` builds from the same install: the program,
# its manual page (compressed, as Debian keeps them) and the bash completion.
include(GNUInstallDirs)

set(QD_MANPAGE_GZ ${PROJECT_BINARY_DIR}/quilldoc.1.gz)
add_custom_command(OUTPUT ${QD_MANPAGE_GZ}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/quilldoc.1 > ${QD_MANPAGE_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/quilldoc.1
  COMMENT "Compressing the manual page")
add_custom_target(quilldoc_manpage ALL DEPENDS ${QD_MANPAGE_GZ})
# A Debian package's changelog, compressed as Debian keeps it, and its
# copyright file.
set(QD_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${QD_CHANGELOG_GZ}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${QD_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(quilldoc_changelog ALL DEPENDS ${QD_CHANGELOG_GZ})

install(TARGETS quilldoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The parts the program loads from bin/../lib/quilldoc/ (platform/core/part_loader.h).
install(TARGETS quilldoc_screen quilldoc_pdf quilldoc_mail LIBRARY DESTINATION lib/quilldoc)
install(FILES ${QD_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/quilldoc.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quilldoc)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright ${QD_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilldoc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QUILLDOC maintainers <maintainers@quilldoc.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "form letters merged with the records of dBASE tables")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen, keyboard-driven form-letter utility for dBASE III tables:\na library of letters, an editor with field placeholders, a query builder,\nrecord tagging, printing through CUPS or to text files; batch commands\n(print, count, forms, queries) for scripts and cron.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the binary and its parts link (libc, libstdc++,
# ncursesw, ...), found by dpkg-shlibdeps, are the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcups is opened only when a CUPS printer is first used (dlopen), so
# dpkg-shlibdeps cannot see it: named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)
