#include "platform/status.h"

namespace zandrel {
namespace {

std::string_view Verb(FsAction action) {
  switch (action) {
    case FsAction::kRead:
      return "read";
    case FsAction::kWrite:
      return "write";
    case FsAction::kList:
      return "list";
    case FsAction::kCreateFolder:
      return "create the folder";
    case FsAction::kRemove:
      return "remove";
    case FsAction::kConvert:
      return "convert";
  }
  return "use";
}

}  // namespace

std::string Status::ToString() const {
  if (ok()) return {};
  std::string text = "cannot ";
  text += Verb(action_);
  text += ' ';
  text += path_;
  text += ": ";
  text += reason_;
  return text;
}

}  // namespace zandrel
