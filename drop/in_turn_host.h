#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drop/drop_events.h"
#include "drop/pending.h"

namespace zandrel {

// The host as the walk speaks to it: what it is told waits for the files pending before it;
// questions, which come only once nothing is pending, go straight through.
class InTurnHost final : public DropEvents {
 public:
  InTurnHost(DropEvents& host, Pending& pending) : host_(host), pending_(pending) {}
  void Progress(const BatchProgress& progress) override;
  void ReportFailure(const Status& failure) override;
  void Remark(const FileRemark& remark) override;
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override;
  void StaleTemporariesRemoved(const std::string& folder, std::size_t count) override;
  bool ConfirmMirrorOverwrite(const std::string& folder) override;
  bool WantsVariantSites() const override;
  void ShowVariantSite(const VariantSite& site) override;
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override;
  void Notice(std::string_view text) override;

 private:
  DropEvents& host_;
  Pending& pending_;
};

}  // namespace zandrel
