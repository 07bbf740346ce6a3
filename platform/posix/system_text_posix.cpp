/*
 * Hands UTF-8 text back unchanged, as a view of the caller's bytes.
 */
#include "platform/system_text.h"

namespace zandrel {

std::string_view SystemText(std::string_view utf8) { return utf8; }

}  // namespace zandrel
