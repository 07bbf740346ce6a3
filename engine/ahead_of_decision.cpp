/*
 * Scans a text in order while its conversion may be under way, and settles its encoding before the
 * first question. scanned_ is the shared mark, which moves only forward and under the mutex, so no
 * byte is fed twice whether the lender or ScanRest asks.
 */
#include "engine/ahead_of_decision.h"

#include <algorithm>

namespace zandrel {

void ScanningView::ScanThrough(std::string_view part) {
  ScanTo(static_cast<std::size_t>(part.data() - Bytes().data()) + part.size());
}

void ScanningView::ScanRest() {
  const std::size_t size = Bytes().size();
  for (std::size_t at = Scanned(); at < size; at = Scanned()) {
    const std::size_t end = std::min(size, at + kScanBlock);
    ScanTo(end);
    inner_.Release(at, end);
  }
}

std::size_t ScanningView::Scanned() {
  const std::lock_guard lock(mutex_);
  return scanned_;
}

void ScanningView::ScanTo(std::size_t end) {
  const std::lock_guard lock(mutex_);
  end = std::min(end, Bytes().size());
  if (end <= scanned_) return;
  // Once the scan is settled the bytes are passed over, but the mark still moves so that ScanRest
  // ends.
  if (!scan_.Settled(rule_)) scan_.Feed(Bytes().substr(scanned_, end - scanned_));
  scanned_ = end;
}

bool DecidedFirst::Right() {
  // The rest is scanned for the first question only; later ones reuse the answer.
  if (!checked_) right_ = still_right_();
  checked_ = true;
  return right_;
}

bool SameConversion(const FileEncoding& a, const FileEncoding& b) {
  if (a.code_page.number() == b.code_page.number() && a.as_typed == b.as_typed) return true;
  return a.as_typed && b.as_typed && !a.code_page.has_lead_bytes() && !b.code_page.has_lead_bytes();
}

}  // namespace zandrel
