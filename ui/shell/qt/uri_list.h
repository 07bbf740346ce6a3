#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel::shell {

// The local paths of a drop's "text/uri-list" (RFC 2483: one URI a line, CR LF, "#" comments),
// percent-decoded to the exact bytes of each path, in drop order. nullopt when the list holds
// anything but file URIs of this machine (an empty host or "localhost"), or nothing at all.
std::optional<std::vector<std::string>> LocalPathsOfUriList(std::string_view list);

}  // namespace zandrel::shell
