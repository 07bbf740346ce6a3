/*
 * Passes reports on through Pending::Do, which runs the call at once when no step is held or one
 * is being committed, and otherwise queues it on the last step. Closures capture by value, as they
 * may run after the caller has returned.
 */
#include "drop/in_turn_host.h"

namespace zandrel {

void InTurnHost::Progress(const BatchProgress& progress) {
  pending_.Do([this, progress] { host_.Progress(progress); });
}

void InTurnHost::ReportFailure(const Status& failure) {
  pending_.Do([this, failure] { host_.ReportFailure(failure); });
}

void InTurnHost::Remark(const FileRemark& remark) {
  pending_.Do([this, remark] { host_.Remark(remark); });
}

void InTurnHost::LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) {
  // A captured view would still point at the caller's text, so the closure keeps its own string.
  pending_.Do(
      [this, path, reason, detail = std::string(detail)] { host_.LeftOut(path, reason, detail); });
}

void InTurnHost::StaleTemporariesRemoved(const std::string& folder, std::size_t count) {
  pending_.Do([this, folder, count] { host_.StaleTemporariesRemoved(folder, count); });
}

bool InTurnHost::ConfirmMirrorOverwrite(const std::string& folder) {
  return host_.ConfirmMirrorOverwrite(folder);
}

bool InTurnHost::WantsVariantSites() const { return host_.WantsVariantSites(); }

// Not queued though it returns nothing: a queued site could reach the host after the question
// VariantPrompt puts.
void InTurnHost::ShowVariantSite(const VariantSite& site) { host_.ShowVariantSite(site); }

std::optional<PromptChoice> InTurnHost::VariantPrompt(std::string_view question) {
  return host_.VariantPrompt(question);
}

void InTurnHost::Notice(std::string_view text) {
  pending_.Do([this, text = std::string(text)] { host_.Notice(text); });
}

}  // namespace zandrel
