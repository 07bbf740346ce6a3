/*
 * Starts the Qt test program: chooses the offscreen platform unless the environment names one,
 * then builds the backend, publishes it through Backend() and runs the tests while it lives in
 * main.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/shell/qt/qt_backend.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {
shell::qt::QtBackend* g_backend = nullptr;
}
shell::qt::QtBackend& Backend() { return *g_backend; }
}  // namespace zandrel::ui::uitest

int main(int argc, char** argv) {
  // The windows run headless: nothing here needs a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  zandrel::shell::qt::QtBackend backend(argc, argv);
  zandrel::ui::uitest::g_backend = &backend;
  return RUN_ALL_TESTS();
}
