#pragma once

#include <string>

#include "platform/status.h"

namespace zandrel {

// What was done with a file's text instead of converting it in its own encoding.
enum class RemarkKind {
  kUtf32Copied,     // UTF-32 text, which is not converted: copied unchanged
  kUtf16Copied,     // UTF-16 text with a unit out of step: copied unchanged
  kUtf16AsBytes,    // UTF-16 text whose FROM or TO has no UTF-16 spelling: converted as bytes
  kUtf8AsBytes,     // UTF-8 text in another code page, FROM or TO no UTF-8: converted as bytes
  kCodePageCopied,  // text of another code page than the system's, in which FROM or TO has no
                    // spelling: copied unchanged
};

// A file converted otherwise than in its own encoding: no failure, the drop goes on.
struct FileRemark {
  RemarkKind kind = RemarkKind::kUtf32Copied;
  std::string path;    // the source file
  std::string reason;  // why, then what was done instead, in the core's words
  // "convert PATH: REASON", as a Status of the conversion says itself.
  std::string ToString() const {
    return Status(FsAction::kConvert, FsCode::kEncoding, path, reason).ToString();
  }
  friend bool operator==(const FileRemark&, const FileRemark&) = default;
};

}  // namespace zandrel
