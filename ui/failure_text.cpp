#include "ui/failure_text.h"

#include <string_view>

#include "platform/escaped_text.h"
#include "platform/system_text.h"
#include "ui/fill_in.h"
#include "ui/messages.h"

namespace zandrel::ui {
namespace {

std::string_view PatternOf(FsAction action) {
  switch (action) {
    case FsAction::kRead:
      return SystemText(ui_text::kCannotRead);
    case FsAction::kWrite:
      return SystemText(ui_text::kCannotWrite);
    case FsAction::kList:
      return SystemText(ui_text::kCannotList);
    case FsAction::kCreateFolder:
      return SystemText(ui_text::kCannotCreateFolder);
    case FsAction::kRemove:
      return SystemText(ui_text::kCannotRemove);
    case FsAction::kConvert:
      return SystemText(ui_text::kCannotConvert);
  }
  return SystemText(ui_text::kCannotUse);
}

// The reasons that the core writes itself, in English, and the window's words for them.
struct CoreReason {
  std::string_view core;
  std::string_view shown;
};
constexpr CoreReason kCoreReasons[] = {
    {"not a folder", "フォルダではありません"},
    {"Is a directory", "フォルダです"},
    {"is a folder", "フォルダです"},
};

}  // namespace

std::string ReasonText(const Status& status) {
  switch (status.code()) {
    case FsCode::kSameFile:
      return std::string(SystemText(ui_text::kReasonSameFile));
    case FsCode::kNotRegularFile:
      return std::string(status.reason() == "is a folder" ? SystemText(ui_text::kReasonFolder)
                                                          : SystemText(ui_text::kReasonNotRegular));
    case FsCode::kExists:
      return std::string(SystemText(ui_text::kReasonExists));
    default:
      break;
  }
  for (const CoreReason& known : kCoreReasons) {
    if (status.reason() == known.core) return std::string(known.shown);
  }
  return status.reason();
}

std::string FailureText(const Status& failure) {
  if (failure.ok()) return {};
  // One line, whatever the path and the reason hold.
  return FillIn(PatternOf(failure.action()),
                {EscapeControlBytes(failure.path()), EscapeControlBytes(ReasonText(failure))});
}

}  // namespace zandrel::ui
