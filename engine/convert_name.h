#pragma once

#include <string>
#include <string_view>

#include "engine/case_forms.h"
#include "engine/name_forms.h"
#include "platform/code_page.h"
#include "platform/user_dialogs.h"

namespace zandrel {

// Converts a name or path `text` (the replacement before the searched string) without asking:
// the first variant is taken as if replace-all were answered. Returns 0 with the converted text in
// `result`; -1 after showing the abort notice when a second, different variant occurs, leaving
// `result` as it was. All three are text in `code_page`. With `forms.rule` kSeparatorForms the
// forms of `from` are replaced too, each taking its own first variant; a converted name adds its
// replacements of each form to `forms.tally`. With `title` kReplaced, FROM's title form becomes
// TO's and is no variant.
int ConvertName(UserDialogs& dialogs, std::string_view text, std::string_view to,
                std::string_view from, std::string& result,
                const CodePage& code_page = CodePage::kUtf8, const FormsChoice& forms = {},
                TitleCase title = TitleCase::kVariant);

}  // namespace zandrel
