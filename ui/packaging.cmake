# make install and make package: the desktop program, its desktop entry, icons, AppStream metadata
# and help (zandrel-cli, the man pages, the completions and the .deb: packaging/unix.cmake).
include(GNUInstallDirs)
install(TARGETS zandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/zandrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/zandrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zandrel.png)
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/zandrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/org.zandrel.Zandrel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/help/zandrel.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/help)
