#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/absolute_paths.h"
#include "platform/catalog.h"
#include "platform/lexical_path.h"
#include "ui/fill_in.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/shell/backend.h"
#include "ui/zandrel_app.h"
#include "zandrel_version.h"

namespace {

void Put(std::FILE* f, std::string_view text) { std::fwrite(text.data(), 1, text.size(), f); }

// `paths` made absolute against the current folder, or against the root when it cannot be told.
std::vector<std::string> AbsoluteOrFromRoot(const std::vector<std::string>& paths) {
  std::string reason;
  if (auto absolute = zandrel::AbsolutePaths(paths, reason)) return *std::move(absolute);
  std::vector<std::string> from_root;
  for (const std::string& path : paths) from_root.push_back(zandrel::AbsoluteNormalPath(path, "/"));
  return from_root;
}

}  // namespace

int main(int argc, char** argv) {
  // The user's language until the settings name another: the help and usage say it too.
  zandrel::SetTextLanguage(zandrel::UserLanguage());
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Put(stdout, zandrel::ui_text::kUsage);
      Put(stdout, "\n");
      Put(stdout, zandrel::ui_text::kHelp);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zandrel %s\n", kZandrelVersion);
      return 0;
    }
  }
  // The backend takes its own options (-platform and the like) off the command line first.
  std::unique_ptr<zandrel::shell::Backend> backend =
      zandrel::shell::CreateDefaultBackend(argc, argv);
  std::vector<std::string> paths;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      Put(stderr,
          "zandrel: " + zandrel::ui::FillIn(zandrel::ui_text::kUnknownOption, {argv[i]}) + "\n");
      Put(stderr, zandrel::ui_text::kUsage);
      return 2;
    } else if (!arg.empty()) {
      paths.push_back(std::string(arg));
    }
  }
  zandrel::ui::CZandrelApp app;
  // The texts follow the language saved in [Options], else the user's.
  zandrel::Language language = zandrel::UserLanguage();
  if (zandrel::ParseLanguageName(app.options.language, language)) {
    zandrel::SetTextLanguage(language);
    app.SetResources(zandrel::ui::ZandrelResources());
  }
  app.first_drop = AbsoluteOrFromRoot(paths);
  return app.Run(*backend);
}
