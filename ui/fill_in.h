#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zandrel::ui {

// `pattern` with each "%d" or "%s", in order, replaced by the next of `values`; marks beyond the
// values stay as they are.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace zandrel::ui
