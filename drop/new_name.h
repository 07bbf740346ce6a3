#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/lexical_path.h"

namespace zandrel {

// Why `name`, a converted name, cannot name an entry: a text with one "%s" for the name, or
// empty when it can (it is not empty, "." or "..", and holds no separator).
std::string_view NewNameRefusal(std::string_view name);

// `name` as the file system compares names: with its ASCII letters in lower case (never a trail
// byte) where names ignore case, else as it is.
std::string FoldedName(std::string_view name, const PathRules& rules);

// True when `text` holds the separator of `rules`, or '/' (which every system takes for one),
// walking character by character.
bool HoldsSeparator(std::string_view text, const PathRules& rules);

}  // namespace zandrel
