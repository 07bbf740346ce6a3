#include "engine/substitute_text.h"

#include "engine/find_bytes.h"
#include "engine/substitution_pass.h"
#include "platform/text_encoding.h"

namespace zandrel {

Pattern::Pattern(std::string_view to, std::string_view from, const CodePage& code_page)
    : from_(from),
      to_(to),
      upper_from_(Upper(from, code_page)),
      lower_to_(Lower(to, code_page)),
      upper_to_(Upper(to, code_page)),
      title_from_(Title(from, code_page)),
      title_to_(Title(to, code_page)),
      has_letters_(HasLetter(from, code_page)),
      chars_(code_page.has_lead_bytes()),
      code_page_(code_page) {}

std::size_t Pattern::FindAnyCase(std::string_view text, std::size_t pos) const {
  // Without a letter, every case form is the same bytes.
  if (chars_) {
    return has_letters_ ? zandrel::FindAnyCase(text, upper_from_, pos, code_page_)
                        : FindBytes(text, from_, pos, code_page_);
  }
  return has_letters_ ? zandrel::FindAnyCase(text, upper_from_, pos) : FindBytes(text, from_, pos);
}

std::size_t Pattern::FindExact(std::string_view text, std::size_t pos) const {
  return chars_ ? FindBytes(text, from_, pos, code_page_) : FindBytes(text, from_, pos);
}

StatusOr<Pattern> MakeUtf8Pattern(std::string_view to, std::string_view from,
                                  const CodePage& code_page) {
  auto utf8 = [&code_page](std::string_view text) -> std::optional<std::string> {
    const std::optional<std::u16string> units = DecodeText(text, code_page);
    return units ? EncodeUtf8(*units) : std::nullopt;
  };
  const std::optional<std::string> from_utf8 = utf8(from);
  if (!from_utf8) {
    return Status(FsAction::kConvert, FsCode::kEncoding, {},
                  "FROM is no text of the system code page");
  }
  const std::optional<std::string> to_utf8 = utf8(to);
  if (!to_utf8) {
    return Status(FsAction::kConvert, FsCode::kEncoding, {},
                  "TO is no text of the system code page");
  }
  return Pattern(*to_utf8, *from_utf8, CodePage::kUtf8);
}

PassResult SubstituteText(const Pattern& pattern, std::string_view text, VariantState& state,
                          int& steps, const PassContext& context, std::string& out) {
  return pass_detail::RunPass(pattern, text, state, steps, context, out);
}

}  // namespace zandrel
