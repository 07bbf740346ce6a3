# make install and make package on Linux: zandrel-cli, the man pages of both programs (English
# and Japanese, made by help2man from the built programs' --help and from the translations beside
# their sources), the bash, zsh and fish completions, the package's copyright and changelog, and
# the .deb that holds them with the desktop program.
include(GNUInstallDirs)
install(TARGETS zandrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(man_pages)
# The page of `program` in `language` (en, or ja from `translation`), gzipped, as a distribution
# installs it.
function(zandrel_man_page program language translation)
  set(include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
  set(extra)
  if(NOT language STREQUAL "en")
    set(include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.${language}.h2m)
    set(extra ${translation} ${language}_JP.UTF-8)
  endif()
  set(page ${man_dir}/${language}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}/${language}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/man-page $<TARGET_FILE:${program}> ${include} ${page}
            ${extra}
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${program} ${include} ${translation} ${PROJECT_SOURCE_DIR}/scripts/man-page
    COMMENT "man page ${program}(1), ${language}"
    VERBATIM)
  set(man_pages ${man_pages} ${page}.gz PARENT_SCOPE)
  if(language STREQUAL "en")
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  endif()
endfunction()

set(programs zandrel-cli)
if(TARGET zandrel)
  list(APPEND programs zandrel)
endif()
set(help_ja_zandrel-cli ${PROJECT_SOURCE_DIR}/cli/help_ja.txt)
set(help_ja_zandrel ${PROJECT_SOURCE_DIR}/ui/help_ja.txt)
set(completions ${PROJECT_SOURCE_DIR}/packaging/completions)
foreach(program ${programs})
  zandrel_man_page(${program} en "")
  zandrel_man_page(${program} ja ${help_ja_${program}})
  install(FILES ${completions}/${program}.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
  install(FILES ${completions}/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${completions}/${program}.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/linux/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/linux/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET zandrel)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME zandrel)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "Zandrel developers <maintainers@users.noreply.c-seed-9bed92e7.example>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename a software project in file names and contents")
  file(READ ${PROJECT_SOURCE_DIR}/packaging/linux/description.txt description)
  string(STRIP "${description}" description)
  # CPack puts the summary first, as the synopsis; the file holds the extended description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries come from dpkg-shlibdeps; the labels need a Japanese font, the window a platform
  # plugin of Qt.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  include(CPack)
endif()
