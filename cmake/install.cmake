# Installation and the Debian package.
include(GNUInstallDirs)

install(TARGETS qzlotto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The default artwork and the sample configuration, plus the nightly-run units.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/qzlotto
        PATTERN "art" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/qzlotto-nightly@.service
              ${CMAKE_SOURCE_DIR}/packaging/qzlotto-nightly@.timer
              ${CMAKE_SOURCE_DIR}/packaging/qzlotto.cron
        DESTINATION ${CMAKE_INSTALL_DATADIR}/qzlotto)
install(FILES ${CMAKE_SOURCE_DIR}/docs/qzlotto.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/docs/install.md ${CMAKE_SOURCE_DIR}/docs/hosts.md
              ${CMAKE_SOURCE_DIR}/docs/architecture.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qzlotto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Q&Z Lotto! maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily lotto door game for bulletin board systems")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
