# make install and make package: both programs, the desktop entry, the icon and the help.
include(GNUInstallDirs)
install(TARGETS zandrel zandrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/zandrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/zandrel-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME zandrel.png)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/zandrel-16.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps RENAME zandrel.png)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/help/zandrel.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/help)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zandrel developers <zandrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Renames a software project in file names and contents")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6 (>= 6.4), fonts-ipafont-gothic")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
