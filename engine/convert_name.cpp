#include "engine/convert_name.h"

#include "engine/substitute_text.h"

namespace zandrel {

int ConvertName(UserDialogs& dialogs, std::string_view text, std::string_view to,
                std::string_view from, std::string& result, const CodePage& code_page) {
  Pattern pattern(to, from, code_page);
  VariantState state = VariantState::ReplaceAll();
  int steps = 0;
  std::string converted;
  if (SubstituteText(pattern, text, state, steps, PassContext(dialogs), converted) !=
      PassResult::kDone) {
    return -1;
  }
  result = std::move(converted);
  return 0;
}

}  // namespace zandrel
