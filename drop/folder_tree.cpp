#include "drop/folder_tree.h"

#include "drop/tree_walk.h"
#include "engine/convert_name.h"
#include "engine/find_bytes.h"

namespace zandrel {

FolderTreeResult ConvertFolderTree(const DropContext& context, const std::string& parent_prefix,
                                   const std::string& folder_path, std::string_view to,
                                   std::string_view from) {
  // A search path that ends in a separator (a root) or names no folder yields nothing.
  const PathRules rules = context.fs.Rules();
  if (folder_path.empty() ||
      FindLastChar(folder_path, rules.separator, rules.code_page) == folder_path.size() - 1 ||
      !context.fs.IsFolder(folder_path)) {
    FolderTreeResult nothing;
    ConvertName(context.host, folder_path, to, from, nothing.mirror,
                rules.code_page);  // shown as it would be
    return nothing;
  }
  // Every source below the dropped folder is reached from it, never through a link.
  (void)context.fs.HoldSourceRoot(folder_path);
  FolderTreeResult result = WalkFolderTree(context, parent_prefix, folder_path, to, from);
  context.fs.ReleaseSourceRoots();
  return result;
}

}  // namespace zandrel
