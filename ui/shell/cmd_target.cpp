/*
 * Finds a message's handler by walking the maps from the object's own class towards its bases; the
 * first match wins, so a derived entry hides a base entry.
 */
#include "ui/shell/cmd_target.h"

namespace zandrel::shell {

const MessageMap* CCmdTarget::GetMessageMap() const {
  static const MessageMap kMap{nullptr, {}};
  return &kMap;
}

bool CCmdTarget::OnCmdMsg(const Message& message) {
  for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
    for (const MessageMapEntry& entry : map->entries) {
      if (entry.kind == message.kind && message.id >= entry.first_id &&
          message.id <= entry.last_id) {
        entry.handler(*this, message);
        return true;
      }
    }
  }
  return false;
}

}  // namespace zandrel::shell
