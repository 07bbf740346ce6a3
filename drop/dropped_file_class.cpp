/*
 * Takes a file's class from the file-type table first, and reads the file itself only for an
 * unlisted type under kText.
 */
#include "drop/dropped_file_class.h"

#include "drop/text_sniff.h"

namespace zandrel {

StatusOr<FileClass> DroppedFileClass(const DropContext& context, const std::string& path,
                                     std::string_view output) {
  // The output's name is looked up, not the source's, so a renamed file can change class.
  const FileClass listed = ClassifyFile(context.file_types, output, context.fs.Rules().code_page);
  if (listed != FileClass::kUnknown) return listed;
  switch (context.options ? context.options->unlisted : UnlistedRule::kSkip) {
    case UnlistedRule::kSkip:
      return FileClass::kUnknown;
    case UnlistedRule::kCopy:
      return FileClass::kCopy;
    case UnlistedRule::kText: {
      const StatusOr<bool> text = HoldsText(context.fs, path);
      if (!text) return text.status();
      return *text ? FileClass::kConvert : FileClass::kCopy;
    }
  }
  // Reached only when `unlisted` holds none of the enumerators.
  return FileClass::kUnknown;
}

}  // namespace zandrel
