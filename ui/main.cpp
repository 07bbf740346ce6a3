#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/absolute_paths.h"
#include "platform/catalog.h"
#include "platform/lexical_path.h"
#include "ui/main_arguments.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/shell/backend.h"
#include "ui/zandrel_app.h"

namespace {

// `paths` made absolute against the current folder, or against the root when it cannot be told.
std::vector<std::string> AbsoluteOrFromRoot(const std::vector<std::string>& paths) {
  if (auto absolute = zandrel::AbsolutePaths(paths)) return *std::move(absolute);
  std::vector<std::string> from_root;
  for (const std::string& path : paths) from_root.push_back(zandrel::AbsoluteNormalPath(path, "/"));
  return from_root;
}

}  // namespace

int main(int argc, char** argv) {
  // The user's language until the settings name another: the help and usage say it too.
  zandrel::SetTextLanguage(zandrel::UserLanguage());
  // The help and the version need no display: asked for before the backend starts, the
  // backend's own options passed over.
  using zandrel::ui::DesktopAction;
  using zandrel::ui::OtherOptions;
  const zandrel::ui::DesktopArguments about =
      zandrel::ui::ReadDesktopArguments({argv, argv + argc}, OtherOptions::kPassedOver);
  if (about.action != DesktopAction::kRun) {
    return zandrel::ui::AnswerDesktopArguments(about, stdout, stderr);
  }
  // The backend takes its own options (-platform and the like) off the command line first.
  std::unique_ptr<zandrel::shell::Backend> backend =
      zandrel::shell::CreateDefaultBackend(argc, argv);
  const zandrel::ui::DesktopArguments read =
      zandrel::ui::ReadDesktopArguments({argv, argv + argc}, OtherOptions::kRefused);
  if (read.action != DesktopAction::kRun) {
    return zandrel::ui::AnswerDesktopArguments(read, stdout, stderr);
  }
  zandrel::ui::CZandrelApp app;
  // The texts follow the language saved in [Options], else the user's.
  if (const auto language = zandrel::ParseLanguageName(app.options.language)) {
    zandrel::SetTextLanguage(*language);
    app.SetResources(zandrel::ui::ZandrelResources());
  }
  app.first_drop = AbsoluteOrFromRoot(read.paths);
  return app.Run(*backend);
}
