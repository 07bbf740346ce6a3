#pragma once

#include <string>

namespace zandrel {

// The path of the running executable as the system spells it; empty when it cannot tell.
std::wstring ModulePath();

}  // namespace zandrel
