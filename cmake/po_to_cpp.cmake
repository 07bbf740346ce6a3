# Turns one layer's ja.po and en.po into a C++ table (a Catalog named NAME): each entry's msgid
# and msgstr become C++ string literals as they stand, since a .po string's escapes are C's.
# Run as: cmake -DNAME=kDropCatalog -DJA=ja.po -DEN=en.po -DOUT=catalog.cpp -P po_to_cpp.cmake

function(po_entries po out_var)
  file(READ "${po}" text)
  set(text "\n${text}\n")
  # Comments (translator's, flags, references) and blank lines carry nothing the table needs.
  string(REGEX REPLACE "\n#[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n" text "${text}")
  # Each entry: msgid "..." (continued by lines "..."), msgstr "..." (likewise).
  string(REGEX REPLACE "\nmsgstr " ",\n     " text "${text}")
  string(REGEX REPLACE "\nmsgid " "},\n    {" text "${text}")
  # The first "}," closes nothing; the last entry is closed here.
  string(REGEX REPLACE "^[\n]*},\n" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out_var} "${text}}," PARENT_SCOPE)
endfunction()

po_entries("${JA}" japanese)
po_entries("${EN}" english)
set(content "// Generated from ${JA} and ${EN} by cmake/po_to_cpp.cmake: edit the .po files.
#include \"platform/catalog.h\"

namespace zandrel {
namespace {

constexpr CatalogEntry kJapanese[] = {
${japanese}
};

constexpr CatalogEntry kEnglish[] = {
${english}
};

}  // namespace

extern const Catalog ${NAME};
const Catalog ${NAME}{kJapanese, kEnglish};

}  // namespace zandrel
")
# Written only when changed, so that a build after an unrelated edit compiles nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
