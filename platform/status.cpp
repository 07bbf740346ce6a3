/*
 * Builds the one-line message of a failed Status from its action, path and reason.
 */
#include "platform/status.h"

#include "platform/messages.h"

namespace zandrel {
namespace {

std::string_view Words(FsAction action) {
  // Without a default case the compiler can warn of an unhandled action; the return after the
  // switch serves values outside the enumerators.
  switch (action) {
    case FsAction::kRead:
      return platform_text::kCannotRead;
    case FsAction::kWrite:
      return platform_text::kCannotWrite;
    case FsAction::kList:
      return platform_text::kCannotList;
    case FsAction::kCreateFolder:
      return platform_text::kCannotCreateFolder;
    case FsAction::kRemove:
      return platform_text::kCannotRemove;
    case FsAction::kConvert:
      return platform_text::kCannotConvert;
  }
  return platform_text::kCannotUse;
}

}  // namespace

std::string Status::ToString() const {
  if (ok()) return {};
  std::string text(Words(action_));
  text += ' ';
  text += path_;
  text += ": ";
  text += reason_;
  return text;
}

}  // namespace zandrel
