#pragma once

#include "drop/drop_options.h"
#include "settings/options_file.h"

namespace zandrel::ui {

// What a drop does with the window's options: the unlisted rule they choose, and the folders of
// version control, the build output and the patterns they leave out, in that order; the
// workers of a folder mirror are DefaultJobs().
DropOptions ToDropOptions(const WindowOptions& options);

}  // namespace zandrel::ui
