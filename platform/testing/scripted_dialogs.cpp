#include "platform/testing/scripted_dialogs.h"

namespace zandrel {

int ScriptedDialogs::VariantPrompt(std::string_view question) {
  questions.emplace_back(question);
  if (answers_.empty()) {
    ++unscripted;
    return static_cast<int>(PromptChoice::kCancel);
  }
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace zandrel
