/*
 * Assembles the variant question front to back: the place where the spelling was met, the question
 * itself, then the replacement.
 */
#include "ui/question_site.h"

#include "platform/escaped_text.h"
#include "ui/messages.h"

namespace zandrel::ui {

std::string QuestionWithSite(const VariantSite* site, std::string_view question,
                             std::string_view to) {
  std::string text;
  if (site != nullptr) {
    text += EscapeControlBytes(site->file);
    text += ':';
    if (site->line_number > 0) text += std::to_string(site->line_number) + ":";
    // Line ends come off first, or the escaping below would spell them out.
    std::string_view line = site->line;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    text += "\r\n    ";
    text += EscapeControlBytes(line);
    text += "\r\n";
  }
  text.append(question);
  if (site != nullptr && !site->variant.empty()) {
    text += "\r\n";
    text += EscapeControlBytes(site->variant);
    text += ui_text::kReplacementArrow.view();
    text += EscapeControlBytes(to);
  }
  return text;
}

}  // namespace zandrel::ui
