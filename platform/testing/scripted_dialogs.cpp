/*
 * Answers prompts from a queue, front first, recording each question and cancelling once no
 * answers are left.
 */
#include "platform/testing/scripted_dialogs.h"

namespace zandrel {

std::optional<PromptChoice> ScriptedDialogs::VariantPrompt(std::string_view question) {
  questions.emplace_back(question);
  if (answers_.empty()) {
    ++unscripted;
    return PromptChoice::kCancel;
  }
  const int answer = answers_.front();
  answers_.pop_front();
  return PromptChoiceOf(answer);
}

}  // namespace zandrel
