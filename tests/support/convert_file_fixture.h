#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "engine/convert_file.h"
#include "platform/file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace zandrel::testing {

// File conversion from MyApp to NewTool on a fresh temporary folder with scripted answers.
class ConvertFileFixture : public ::testing::Test {
 protected:
  ConvertFileFixture();

  // Converts `source` into its "$" file: the signed result; the failure is kept in `failure`.
  int Convert(const std::string& source, std::deque<int> answers = {});
  // Converts `source` into `destination` as a folder batch does: the signed result; the failure
  // is kept in `failure`.
  int ConvertInto(const std::string& destination, const std::string& source,
                  std::deque<int> answers = {});

  TempDir dir;
  std::unique_ptr<FileSystem> fs;  // the system's own
  ScriptedDialogs dialogs;         // those of the last conversion
  Status failure;                  // that of the last conversion
};

}  // namespace zandrel::testing
