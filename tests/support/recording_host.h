#pragma once

#include <deque>
#include <string>
#include <vector>

#include "drop/drop_host.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel::testing {

// A window for drops: fixed from and to, scripted answers, and a record of every exchange.
class RecordingHost final : public DropHost {
 public:
  RecordingHost(std::string from, std::string to, std::deque<int> answers = {})
      : from_(std::move(from)), to_(std::move(to)), dialogs_(std::move(answers)) {}

  void ReadFields(DropFields& fields) override {
    fields.from = from_;
    fields.to = to_;
  }
  void ShowFields(const DropFields& fields) override { shown.push_back(fields.result_log); }
  void ReleaseDropList() override { ++releases; }
  void PassOn() override { ++passed_on; }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    return dialogs_.VariantPrompt(question);
  }
  void Notice(std::string_view text) override { dialogs_.Notice(text); }

  const std::vector<std::string>& questions() const { return dialogs_.questions; }
  const std::vector<std::string>& notices() const { return dialogs_.notices; }

  std::vector<std::string> shown;  // the log at each refresh
  int releases = 0;
  int passed_on = 0;

 private:
  std::string from_, to_;
  ScriptedDialogs dialogs_;
};

}  // namespace zandrel::testing
