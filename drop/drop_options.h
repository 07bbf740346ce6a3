#pragma once

#include "drop/exclude_rules.h"
#include "engine/case_forms.h"
#include "engine/file_encoding.h"
#include "engine/name_forms.h"

namespace zandrel {

// What a drop does with a file whose type the file-type table does not list.
enum class UnlistedRule {
  kSkip,  // the table's rule: left out
  kCopy,  // copied unchanged
  kText,  // converted when it holds text, copied otherwise
};

// Choices of a front end beyond the table's rules; the defaults are the table's rules.
struct DropOptions {
  UnlistedRule unlisted = UnlistedRule::kSkip;
  ExcludeRules exclude;    // paths left out of a folder mirror
  bool gitignore = false;  // each folder's .gitignore file adds its patterns for the paths below it
  // The forms of `from` replaced in names and contents, and where their replacements are counted.
  FormsChoice forms;
  LegacyText legacy;                      // the code page of text that is neither UTF-16 nor UTF-8
  TitleCase title = TitleCase::kVariant;  // FROM's title form: a variant, or replaced by TO's
  int jobs = 1;  // files of a folder mirror converted and copied at once; 1: one after another
};

// Why a file or folder was left out of a drop.
enum class LeftOutReason {
  kUnlisted,     // its type is not in the table; the detail is its extension with the dot, or ""
  kExcluded,     // an exclude pattern matched; the detail is the pattern
  kNotRegular,   // a link where links cannot be made, a FIFO, socket or device
  kNameRefused,  // its new name could not be made (a second, different variant)
};

}  // namespace zandrel
