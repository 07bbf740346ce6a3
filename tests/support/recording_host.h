#pragma once

#include <deque>
#include <string>
#include <utility>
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
  void AppendLog(std::string_view text) override { appended.emplace_back(text); }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    return dialogs_.VariantPrompt(question);
  }
  void Notice(std::string_view text) override { dialogs_.Notice(text); }
  void ReportFailure(const Status& failure) override { failures.push_back(failure); }
  void Progress(const BatchProgress& counts) override { progress.push_back(counts); }
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override {
    left_out.push_back({path, reason, std::string(detail)});
  }
  bool ConfirmMirrorOverwrite(const std::string& folder) override {
    mirrors_existing.push_back(folder);
    return overwrite_mirror;
  }

  bool ConfirmOutputsOverwrite(const std::string& first, int count) override {
    outputs_existing.push_back({first, count});
    return overwrite_outputs;
  }

  const std::vector<std::string>& questions() const { return dialogs_.questions; }
  const std::vector<std::string>& notices() const { return dialogs_.notices; }

  std::vector<BatchProgress> progress;  // each report of a folder batch's progress, in order

  // One report of something the drop left out.
  struct LeftOutEntry {
    std::string path;
    LeftOutReason reason;
    std::string detail;
    friend bool operator==(const LeftOutEntry&, const LeftOutEntry&) = default;
  };

  std::vector<std::string> appended;          // each piece of the log, in order
  std::vector<Status> failures;               // every failure reported, in order
  std::vector<LeftOutEntry> left_out;         // every path left out, in order
  std::vector<std::string> mirrors_existing;  // each existing mirror asked about
  bool overwrite_mirror = true;               // the answer to that question
  // Each question about existing "$" files: the first of them and how many.
  std::vector<std::pair<std::string, int>> outputs_existing;
  bool overwrite_outputs = true;  // the answer to that question

 private:
  std::string from_, to_;
  ScriptedDialogs dialogs_;
};

}  // namespace zandrel::testing
