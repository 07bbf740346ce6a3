#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/user_dialogs.h"

namespace zandrel {

// Answers variant questions from a script and records every question and notice.
class ScriptedDialogs : public UserDialogs {
 public:
  ScriptedDialogs() = default;
  explicit ScriptedDialogs(std::deque<int> answers) : answers_(std::move(answers)) {}

  // Answers the next question from the script, whose entries are dialog results (a value that is
  // no answer stands for a question that did not open); cancels (and counts it) when it is empty.
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override;
  void Notice(std::string_view text) override { notices.emplace_back(text); }

  std::vector<std::string> questions;
  std::vector<std::string> notices;
  int unscripted = 0;  // questions asked after the script ran out

 private:
  std::deque<int> answers_;
};

}  // namespace zandrel
