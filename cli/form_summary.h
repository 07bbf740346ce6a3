#pragma once

#include <string>
#include <vector>

#include "engine/name_forms.h"

namespace zandrel {

// The closing lines of a drop with --forms, one per form in the order of `forms`:
// "形式 %s: %s 件 (名前 %s, 内容 %s)" with the form's spelling of FROM and its replacements in
// `tally`, all, in names and in contents, bytes of the system code page.
std::vector<std::string> FormSummaryLines(const std::vector<NameForm>& forms,
                                          const FormTally& tally);

}  // namespace zandrel
