/*
 * Matches the C library's codeset name, ignoring ASCII case, against known double-byte names and
 * takes UTF-8 for the rest. It reads the locale in force, so the program's setlocale() has to come
 * first.
 */
#include "platform/posix/locale_code_page.h"

#include <langinfo.h>

#include <algorithm>
#include <string_view>

#include "platform/text_encoding.h"

namespace zandrel {

CodePage CodePageOfLocale() {
  const std::string_view codeset = ::nl_langinfo(CODESET);
  auto is = [codeset](std::string_view name) {
    // Only the codeset is raised to upper case, so names in the tables must be upper case: "gbk"
    // matches "GBK".
    return codeset.size() == name.size() &&
           std::equal(codeset.begin(), codeset.end(), name.begin(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
  };
  for (std::string_view sjis : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    if (is(sjis)) return CodePage::kShiftJis;
  }
  // The other double-byte code pages of Windows, with their lead bytes from the C library.
  const struct {
    std::string_view name;
    unsigned number;
  } double_byte[] = {{"GBK", 936}, {"CP936", 936}, {"EUC-KR", 949}, {"CP949", 949},
                     {"UHC", 949}, {"BIG5", 950},  {"CP950", 950}};
  for (const auto& known : double_byte) {
    if (is(known.name)) return CodePageOfNumber(known.number).value_or(CodePage::kUtf8);
  }
  return CodePage::kUtf8;
}

}  // namespace zandrel
