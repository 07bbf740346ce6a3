#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zandrel {

// `text` with each byte below 0x20 and 0x7F written as "\x" and two upper-case hex digits
// ("\x1B"), so that a name shown to the user never drives the terminal or breaks a line; every
// other byte stays, so UTF-8 and double-byte characters (no trail byte is below 0x40) stay whole.
std::string EscapeControlBytes(std::string_view text);

// As EscapeControlBytes, but each CR LF pair stays as it is: the line ends of a text made of
// lines that the program wrote itself, with no name in it or with its names escaped already.
std::string EscapeControlBytesKeepingLineEnds(std::string_view text);

// `text`, made by filling in the places ("%s", "%d": a number) of one of `formats`, with what was
// filled in escaped (EscapeControlBytes) and the format's own bytes, its line ends, as they are:
// a name holding CR LF stays on its line. The first format that can make `text` decides, a place
// taking as few bytes as it can; EscapeControlBytesKeepingLineEnds(text) when none can.
std::string EscapeFilledIn(std::string_view text, std::span<const std::string_view> formats);

}  // namespace zandrel
