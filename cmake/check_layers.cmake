# Fails when a source file includes a header of a layer above its own, so that a leak between
# layers is found by `ctest` as soon as it is written. Run with -DROOT=<source folder>.
#
# Each rule: a folder (its own files; every subfolder needs a rule of its own or an exemption),
# then, after "|" and between commas, the folders whose headers its files may include. "win32:"
# allows a folder only to the folder's *_win32 files and main_win32.cpp, which build for Windows
# alone. Every source file below the layers' folders is read, whatever its extension, and every
# include of a project header, however it is written (indented, "# include", <...>).
cmake_minimum_required(VERSION 3.25)
set(rules
  "platform|platform"
  "platform/posix|platform,platform/posix"
  "platform/win32|platform,platform/win32"
  "platform/testing|platform,platform/testing"
  "settings|platform,settings"
  "engine|platform,engine"
  "drop|platform,settings,engine,drop"
  "cli|platform,settings,engine,drop,cli,win32:platform/win32"
  "ui/shell|platform,ui/shell"
  "ui/shell/qt|platform,ui/shell,ui/shell/qt"
  "ui/shell/win32|platform,platform/win32,ui/shell,ui/shell/win32"
  "ui|platform,settings,engine,drop,ui,ui/icons,ui/shell,win32:platform/win32,win32:ui/shell/win32")
# Folders of tests and benchmarks, which drive the layers and their backends from outside.
set(exempt ui/tests ui/tests/win32 ui/bench)
set(layers platform settings engine drop cli ui)

set(violations "")
set(sources "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
       "${ROOT}/${layer}/*.c" "${ROOT}/${layer}/*.cc" "${ROOT}/${layer}/*.cpp"
       "${ROOT}/${layer}/*.cxx" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hh"
       "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.hxx" "${ROOT}/${layer}/*.inl"
       "${ROOT}/${layer}/*.ipp")
  list(APPEND sources ${found})
endforeach()
set(include_form "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH shown "${ROOT}" "${source}")
  get_filename_component(folder "${shown}" DIRECTORY)
  if(folder IN_LIST exempt)
    continue()
  endif()
  set(allowed "")
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 rule_folder)
    if(rule_folder STREQUAL folder)
      list(GET parts 1 allowed)
      string(REPLACE "," ";" allowed "${allowed}")
    endif()
  endforeach()
  if(NOT allowed)
    string(APPEND violations "  ${shown}: no rule names the folder ${folder}\n")
    continue()
  endif()
  get_filename_component(name "${source}" NAME_WE)
  set(windows_only FALSE)
  if(name MATCHES "_win32$" OR name STREQUAL "main_win32")
    set(windows_only TRUE)
  endif()
  file(STRINGS "${source}" includes REGEX "${include_form}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "${include_form}.*" "\\1" header "${line}")
    get_filename_component(included "${header}" DIRECTORY)
    # Only the project's own headers: those under one of the layers' folders.
    string(REGEX MATCH "^[^/]+" top "${header}")
    if(NOT included OR NOT top IN_LIST layers)
      continue()
    endif()
    set(ok FALSE)
    foreach(entry IN LISTS allowed)
      if(entry STREQUAL included)
        set(ok TRUE)
      elseif(windows_only AND entry STREQUAL "win32:${included}")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND violations "  ${shown}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "includes across the layers:\n${violations}")
endif()
message(STATUS "every include keeps to its layer")
