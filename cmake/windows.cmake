# What a Windows cross-build takes from the build machine: GoogleTest built from Debian's source
# package with the cross compiler, and the header-only CLI11 seen through a folder of its own, so
# that the build machine's /usr/include never reaches the cross compiler.
set(ZANDREL_HEADERS_ONLY ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${ZANDREL_HEADERS_ONLY})
file(CREATE_LINK /usr/include/CLI ${ZANDREL_HEADERS_ONLY}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZANDREL_HEADERS_ONLY})
set(CLI11_FOUND TRUE)
set(CLI11_DIR ${ZANDREL_HEADERS_ONLY})

if(ZANDREL_TESTS)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The source package defines GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main.
endif()
