#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/absolute_paths.h"
#include "platform/catalog.h"
#include "platform/win32/wide_text.h"
#include "ui/fill_in.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/shell/backend.h"
#include "ui/shell/win32/windows_api.h"
#include "ui/zandrel_app.h"
#include "zandrel_version.h"

// zandrel.exe: the arguments come from the wide command line and are spelled in the system code
// page; a name the code page cannot spell is refused with a notice, never guessed at.
int main() {
  // The user's language until the settings name another: the help and usage say it too.
  zandrel::SetTextLanguage(zandrel::UserLanguage());
  const unsigned code_page = zandrel::SystemCodePage();
  int argc = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (wide == nullptr) return 2;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::optional<std::string> bytes = zandrel::BytesOf(wide[i], code_page);
    if (!bytes) {
      const std::string shown = zandrel::ShownBytesOf(wide[i], code_page);
      const std::optional<std::wstring> text = zandrel::WideOf(
          std::string(zandrel::ui_text::Utf8Of(zandrel::ui_text::kUnspellableArgument)), CP_UTF8);
      const std::optional<std::wstring> name = zandrel::WideOf(shown, code_page);
      const std::wstring notice = text.value_or(L"") + name.value_or(L"");
      ::MessageBoxW(nullptr, notice.c_str(), L"zandrel", MB_OK);
      ::LocalFree(wide);
      return 2;
    }
    arguments.push_back(std::move(*bytes));
  }
  ::LocalFree(wide);
  std::vector<std::string> paths;
  bool options = true;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      std::fwrite(zandrel::ui_text::kUsage.data(), 1, zandrel::ui_text::kUsage.size(), stdout);
      std::fputs("\n", stdout);
      std::fwrite(zandrel::ui_text::kHelp.data(), 1, zandrel::ui_text::kHelp.size(), stdout);
      return 0;
    } else if (options && arg == "--version") {
      std::printf("zandrel %s\n", kZandrelVersion);
      return 0;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      const std::string said =
          "zandrel: " + zandrel::ui::FillIn(zandrel::ui_text::kUnknownOption, {arg}) + "\n";
      std::fwrite(said.data(), 1, said.size(), stderr);
      std::fwrite(zandrel::ui_text::kUsage.data(), 1, zandrel::ui_text::kUsage.size(), stderr);
      return 2;
    } else if (!arg.empty()) {
      paths.push_back(arg);
    }
  }
  int backend_argc = 1;
  char program[] = "zandrel";
  char* backend_argv[] = {program, nullptr};
  std::unique_ptr<zandrel::shell::Backend> backend =
      zandrel::shell::CreateDefaultBackend(backend_argc, backend_argv);
  zandrel::ui::CZandrelApp app;
  // The texts follow the language saved in [Options], else the user's.
  zandrel::Language language = zandrel::UserLanguage();
  if (zandrel::ParseLanguageName(app.options.language, language)) {
    zandrel::SetTextLanguage(language);
    app.SetResources(zandrel::ui::ZandrelResources());
  }
  std::string reason;
  if (auto absolute = zandrel::AbsolutePaths(paths, reason)) app.first_drop = *std::move(absolute);
  return app.Run(*backend);
}
