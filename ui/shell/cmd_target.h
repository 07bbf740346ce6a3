#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zandrel::shell {

// The dropped files of one drop: local paths as bytes, in drop order.
class DropList {
 public:
  explicit DropList(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  const std::vector<std::string>& paths() const { return paths_; }
  // Ends the use of the list; true only at the first call.
  bool Finish() { return !std::exchange(finished_, true); }
  bool finished() const { return finished_; }

 private:
  std::vector<std::string> paths_;
  bool finished_ = false;
};

enum class MessageKind { kCommand, kSysCommand, kDropFiles };

struct Message {
  MessageKind kind;
  int id = 0;                // the command id
  DropList* drop = nullptr;  // kDropFiles
};

class CCmdTarget;
using Handler = void (*)(CCmdTarget& target, const Message& message);

// One entry of a message map: messages of `kind` with ids from `first_id` to `last_id`.
struct MessageMapEntry {
  MessageKind kind;
  int first_id;
  int last_id;
  Handler handler;
};

// A class's message map and the map of its base class, searched after it.
struct MessageMap {
  const MessageMap* base;
  std::span<const MessageMapEntry> entries;
};

template <typename T, void (T::*F)()>
void CommandHandler(CCmdTarget& target, const Message&) {
  (static_cast<T&>(target).*F)();
}
template <typename T, void (T::*F)(int)>
void SysCommandHandler(CCmdTarget& target, const Message& message) {
  (static_cast<T&>(target).*F)(message.id);
}
template <typename T, void (T::*F)(DropList&)>
void DropFilesHandler(CCmdTarget& target, const Message& message) {
  (static_cast<T&>(target).*F)(*message.drop);
}

// An object that takes messages through its message map.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // The map of this object's class; the base map has no entries.
  virtual const MessageMap* GetMessageMap() const;
  // Runs the first handler for `message` in the map chain; false when none takes it.
  bool OnCmdMsg(const Message& message);
};

}  // namespace zandrel::shell
