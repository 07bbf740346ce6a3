#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// `text` with each byte below 0x20 and 0x7F written as "\x" and two upper-case hex digits
// ("\x1B"), so that a name shown to the user never drives the terminal or breaks a line; every
// other byte stays, so UTF-8 and double-byte characters (no trail byte is below 0x40) stay whole.
std::string EscapeControlBytes(std::string_view text);

// As EscapeControlBytes, but each CR LF pair stays as it is: the line ends of a text made of
// lines (the log, a notice) that the program wrote itself.
std::string EscapeControlBytesKeepingLineEnds(std::string_view text);

}  // namespace zandrel
