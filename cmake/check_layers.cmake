# Fails when a source file includes a header of a layer above its own, so that a leak between
# layers is found by `ctest` as soon as it is written. Run with -DROOT=<source folder>.
#
# Each rule: a folder (its files, not those of its subfolders unless they have no rule of their
# own), then, after "|" and between commas, the folders whose headers its files may include. "win32:" allows a folder only to
# the folder's *_win32 files and main_win32.cpp, which build for Windows alone.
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

set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB sources "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    set(windows_only FALSE)
    if(name MATCHES "_win32$" OR name STREQUAL "main_win32")
      set(windows_only TRUE)
    endif()
    file(STRINGS "${source}" includes REGEX "^#include \"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)/[^/\"]+\".*" "\\1" included "${line}")
      set(ok FALSE)
      foreach(entry IN LISTS allowed)
        if(entry STREQUAL included)
          set(ok TRUE)
        elseif(windows_only AND entry STREQUAL "win32:${included}")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(APPEND violations "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "includes across the layers:\n${violations}")
endif()
message(STATUS "every include keeps to its layer")
