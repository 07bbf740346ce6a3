#pragma once

// A large text read in place whose first bytes leave its encoding open is converted as they say
// while the rest is scanned as the stream takes it, and before its first question: read from
// memory once, not twice. These are the pieces of that conversion ahead of the decision.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/block_lender.h"
#include "engine/file_encoding.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"

namespace zandrel {

// The bytes a large file is scanned in at once.
inline constexpr std::size_t kScanBlock = std::size_t{256} << 10;

// A view of a file read in place whose bytes are scanned as the stream takes them (through a
// ScanningLender); what the stream has not taken is scanned by ScanRest.
class ScanningView final : public MappedFile {
 public:
  // Scans `inner` into `scan` under `rule`, its first `scanned` bytes taken already.
  ScanningView(MappedFile& inner, TextScan& scan, LegacyText::Rule rule, std::size_t scanned)
      : inner_(inner), scan_(scan), rule_(rule), scanned_(scanned) {}
  std::string_view Bytes() const override { return inner_.Bytes(); }
  // Runs are scanned as the stream takes them (ScanningLender), before they are given back.
  void Release(std::size_t begin, std::size_t end) override { inner_.Release(begin, end); }
  Status Check() const override { return inner_.Check(); }
  std::optional<CopySource> KernelSource() const override { return inner_.KernelSource(); }
  // Scans the bytes up to the end of `part`, a view of Bytes().
  void ScanThrough(std::string_view part);
  // Scans what the conversion has not given back yet, each window released once scanned.
  void ScanRest();

 private:
  std::size_t Scanned();
  void ScanTo(std::size_t end);

  MappedFile& inner_;
  TextScan& scan_;
  LegacyText::Rule rule_;
  std::mutex mutex_;
  std::size_t scanned_;  // the bytes before it are scanned
};

// The lender of a stream read from a ScanningView, which scans each run as the stream takes it,
// while its bytes are on their way to the stream anyway.
class ScanningLender final : public BlockLender {
 public:
  ScanningLender(BlockLender& inner, ScanningView& view) : inner_(inner), view_(view) {}
  char* Lend(std::size_t capacity) override { return inner_.Lend(capacity); }
  void LendView(std::string_view part, MappedFile& source) override {
    view_.ScanThrough(part);
    inner_.LendView(part, source);
  }
  void Return(const char* block) override { inner_.Return(block); }

 private:
  BlockLender& inner_;
  ScanningView& view_;
};

// The user, asked only once the encoding of a text converted ahead of its decision is certain:
// before the first question `still_right` scans the rest of the text; when it then turns out to
// be in another encoding than the conversion took, no question is asked and the pass is cancelled.
class DecidedFirst final : public UserDialogs {
 public:
  DecidedFirst(UserDialogs& user, std::function<bool()> still_right)
      : user_(user), still_right_(std::move(still_right)) {}
  bool WantsVariantSites() const override { return user_.WantsVariantSites(); }
  void ShowVariantSite(const VariantSite& site) override {
    if (Right()) user_.ShowVariantSite(site);
  }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    if (!Right()) return PromptChoice::kCancel;
    return user_.VariantPrompt(question);
  }
  void Notice(std::string_view text) override { user_.Notice(text); }
  // True when a question found the text in another encoding than the conversion took.
  bool changed() const { return checked_ && !right_; }

 private:
  bool Right();

  UserDialogs& user_;
  std::function<bool()> still_right_;
  bool checked_ = false, right_ = true;
};

// True when text without a byte-order mark read as `a` and as `b` (UTF-8 or a legacy code page)
// converts to the same bytes: the same code page, or no character of two bytes in either and FROM
// and TO as typed in both.
bool SameConversion(const FileEncoding& a, const FileEncoding& b);

}  // namespace zandrel
