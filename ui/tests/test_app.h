#pragma once

#include <functional>

#include "ui/resources.h"
#include "ui/shell/win_app.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {

// An application object over the program's resources whose run is `body`.
class TestApp final : public shell::CWinApp {
 public:
  explicit TestApp(std::function<void()> body)
      : CWinApp(ZandrelResources()), body_(std::move(body)) {}
  bool InitInstance() override {
    body_();
    return false;
  }

 private:
  std::function<void()> body_;
};

// Runs `dialog` modally under a test application; `answer` gets its window once it is open and
// must end it. Returns the DoModal result.
inline int RunDialog(shell::CDialog& dialog, ModalAnswerer& answerer,
                     const std::function<void(QWidget*)>& answer) {
  int result = -100;
  answerer.Then(answer);
  TestApp app([&] { result = dialog.DoModal(); });
  app.Run(Backend());
  return result;
}

}  // namespace zandrel::ui::uitest
