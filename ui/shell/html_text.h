#pragma once

#include <string>
#include <string_view>

namespace zandrel::shell {

// The text of the HTML page `html` (UTF-8) for a plain text view: tags dropped, a line break
// after each heading, paragraph, list item, term and definition, lines of <pre> kept (blank ones
// dropped), other line ends joined (with a space after ASCII), the entities &amp; &lt; &gt; &quot;
// &nbsp; decoded. CR LF ended lines, UTF-8.
std::string PlainTextOfHtml(std::string_view html);

}  // namespace zandrel::shell
