#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/absolute_paths.h"
#include "platform/catalog.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"
#include "ui/main_arguments.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/shell/backend.h"
#include "ui/shell/win32/windows_api.h"
#include "ui/zandrel_app.h"

// zandrel.exe: the arguments come from the wide command line and are spelled in the system code
// page; a name the code page cannot spell is refused with a notice, never guessed at.
int main() {
  // The user's language until the settings name another: the help and usage say it too.
  zandrel::SetTextLanguage(zandrel::UserLanguage());
  const unsigned code_page = zandrel::SystemCodePage();
  const zandrel::CommandLineArguments line = zandrel::ArgumentsOf(::GetCommandLineW(), code_page);
  if (line.read == zandrel::CommandLineRead::kUnreadable) return 2;
  if (line.read == zandrel::CommandLineRead::kUnspellable) {
    const std::optional<std::wstring> text = zandrel::WideOf(
        std::string(zandrel::ui_text::Utf8Of(zandrel::ui_text::kUnspellableArgument)), CP_UTF8);
    const std::optional<std::wstring> name = zandrel::WideOf(line.shown, code_page);
    const std::wstring notice = text.value_or(L"") + name.value_or(L"");
    ::MessageBoxW(nullptr, notice.c_str(), L"zandrel", MB_OK);
    return 2;
  }
  const zandrel::ui::DesktopArguments read = zandrel::ui::ReadDesktopArguments(
      {line.arguments.begin(), line.arguments.end()}, zandrel::ui::OtherOptions::kRefused);
  if (read.action != zandrel::ui::DesktopAction::kRun) {
    return zandrel::ui::AnswerDesktopArguments(read, stdout, stderr);
  }
  int backend_argc = 1;
  char program[] = "zandrel";
  char* backend_argv[] = {program, nullptr};
  std::unique_ptr<zandrel::shell::Backend> backend =
      zandrel::shell::CreateDefaultBackend(backend_argc, backend_argv);
  zandrel::ui::CZandrelApp app;
  // The texts follow the language saved in [Options], else the user's.
  if (const auto language = zandrel::ParseLanguageName(app.options.language)) {
    zandrel::SetTextLanguage(*language);
    app.SetResources(zandrel::ui::ZandrelResources());
  }
  if (auto absolute = zandrel::AbsolutePaths(read.paths)) {
    app.first_drop = *std::move(absolute);
  }
  return app.Run(*backend);
}
