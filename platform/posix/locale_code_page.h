#pragma once

#include "platform/code_page.h"

namespace zandrel {

// The code page named by the codeset of the current LC_CTYPE locale.
CodePage CodePageOfLocale();

}  // namespace zandrel
