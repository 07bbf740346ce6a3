#pragma once

#include <string>

#include "platform/user_dialogs.h"

namespace zandrel {

// How the occurrence in the shown line is marked.
enum class SiteMarking {
  kCaret,   // a second line with "^~~~" under it
  kColour,  // the occurrence in bold red (a terminal)
};

// The site of a question for a terminal or a log: "FILE:LINE:" (or "FILE:"), then the line
// indented, at most 80 bytes either side of the occurrence, never cut inside a UTF-8 sequence,
// with the occurrence marked; every line ends in "\n". Bytes that would drive a terminal (below
// 0x20 but tab, and 0x7F) are shown as "\x1b".
std::string VariantSiteText(const VariantSite& site, SiteMarking marking);

}  // namespace zandrel
