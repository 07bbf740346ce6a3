#pragma once

#include <string>
#include <string_view>

#include "platform/user_dialogs.h"

namespace zandrel::ui {

// The variant question as the window shows it: where the variant was met ("FILE:LINE:" and the
// line, indented), the question, and what the spelling becomes ("Myapp → NewTool"); CR LF ended
// lines in the system code page, the names and the line with their control bytes escaped, the
// question as given. Without a site (`site` null), the question and the replacement.
std::string QuestionWithSite(const VariantSite* site, std::string_view question,
                             std::string_view to);

}  // namespace zandrel::ui
