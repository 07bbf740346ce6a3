/*
 * Words a form tally as report lines; the index k alone ties the two inputs together, so `forms`
 * must stand in the order `tally` counted by, or counts land beside the wrong spelling.
 */
#include "cli/form_summary.h"

#include "cli/messages.h"
#include "engine/format_text.h"

namespace zandrel {

std::vector<std::string> FormSummaryLines(const std::vector<NameForm>& forms,
                                          const FormTally& tally) {
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < forms.size(); ++k) {
    lines.push_back(FormatText(cli_text::kFormCountLine,
                               {forms[k].from, std::to_string(tally.count(k)),
                                std::to_string(tally.count(k, FormPlace::kName)),
                                std::to_string(tally.count(k, FormPlace::kContents))}));
  }
  return lines;
}

}  // namespace zandrel
