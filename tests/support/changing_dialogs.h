#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/testing/scripted_dialogs.h"

namespace zandrel::testing {

// Changes the source once, when the first variant question is asked, then answers 6.
class ChangingDialogs final : public ScriptedDialogs {
 public:
  explicit ChangingDialogs(std::function<void()> change)
      : ScriptedDialogs({6}), change_(std::move(change)) {}
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    if (change_) std::exchange(change_, nullptr)();
    return ScriptedDialogs::VariantPrompt(question);
  }

 private:
  std::function<void()> change_;
};

}  // namespace zandrel::testing
