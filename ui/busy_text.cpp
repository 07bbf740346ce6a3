#include "ui/busy_text.h"

#include "engine/format_text.h"
#include "ui/messages.h"

namespace zandrel::ui {

std::string BusyText(const BatchProgress& progress) {
  if (progress.files_listed == 0) {
    return FormatText(ui_text::Utf8Of(ui_text::kBusy), {std::to_string(progress.created)});
  }
  return FormatText(
      ui_text::Utf8Of(progress.listing_complete ? ui_text::kBusyFiles : ui_text::kBusyFilesSoFar),
      {std::to_string(progress.files_done), std::to_string(progress.files_listed),
       std::to_string(PercentOf(progress.files_done, progress.files_listed))});
}

std::string RemovalBusyText(int done, int total) {
  return FormatText(
      ui_text::Utf8Of(ui_text::kBusyRemoving),
      {std::to_string(done), std::to_string(total), std::to_string(PercentOf(done, total))});
}

}  // namespace zandrel::ui
