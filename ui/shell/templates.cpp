/*
 * Looks up resources by id with a linear search over the tables that the program supplies.
 */
#include "ui/shell/templates.h"

namespace zandrel::shell {
namespace {

template <typename T>
const T* FindById(std::span<const T> items, int id) {
  // The first match wins if an id is repeated. The pointer refers into the table itself.
  for (const T& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

const DialogTemplate* Resources::Dialog(int id) const { return FindById(dialogs, id); }
const MenuTemplate* Resources::Menu(int id) const { return FindById(menus, id); }
const IconResource* Resources::Icon(int id) const { return FindById(icons, id); }
std::string_view Resources::String(int id) const {
  const StringEntry* entry = FindById(strings, id);
  // A missing string and an empty one look the same to the caller.
  return entry ? entry->text : std::string_view();
}

}  // namespace zandrel::shell
