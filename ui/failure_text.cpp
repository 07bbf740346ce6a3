#include "ui/failure_text.h"

#include <string_view>

#include "engine/format_text.h"
#include "platform/escaped_text.h"
#include "platform/system_text.h"
#include "ui/messages.h"

namespace zandrel::ui {
namespace {

std::string_view PatternOf(FsAction action) {
  switch (action) {
    case FsAction::kRead:
      return ui_text::kCannotRead.view();
    case FsAction::kWrite:
      return ui_text::kCannotWrite.view();
    case FsAction::kList:
      return ui_text::kCannotList.view();
    case FsAction::kCreateFolder:
      return ui_text::kCannotCreateFolder.view();
    case FsAction::kRemove:
      return ui_text::kCannotRemove.view();
    case FsAction::kConvert:
      return ui_text::kCannotConvert.view();
  }
  return ui_text::kCannotUse.view();
}

// The reasons that the core writes itself, in English, and the window's words for them.
struct CoreReason {
  std::string_view core;
  CatalogText shown;
};
constexpr CoreReason kCoreReasons[] = {
    {"not a folder", ui_text::kReasonNotAFolder},
    {"Is a directory", ui_text::kReasonFolder},
    {"is a folder", ui_text::kReasonFolder},
};

}  // namespace

std::string ReasonText(const Status& status) {
  switch (status.code()) {
    case FsCode::kSameFile:
      return std::string(ui_text::kReasonSameFile.view());
    case FsCode::kNotRegularFile:
      return std::string(status.reason() == "is a folder" ? ui_text::kReasonFolder.view()
                                                          : ui_text::kReasonNotRegular.view());
    case FsCode::kExists:
      return std::string(ui_text::kReasonExists.view());
    default:
      break;
  }
  for (const CoreReason& known : kCoreReasons) {
    if (status.reason() == known.core) return std::string(known.shown.view());
  }
  return status.reason();
}

std::string FailureText(const Status& failure) {
  if (failure.ok()) return {};
  // One line, whatever the path and the reason hold.
  return FormatText(PatternOf(failure.action()),
                    {EscapeControlBytes(failure.path()), EscapeControlBytes(ReasonText(failure))});
}

}  // namespace zandrel::ui
