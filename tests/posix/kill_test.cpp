// zandrel-cli killed at any moment of a folder batch leaves every source and the settings file
// as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <filesystem>
#include <map>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(KilledMidBatch, SourcesAndSettingsStayIntact) {
  TempDir dir;
  std::map<std::string, std::string> sources;
  std::string text;
  for (int line = 0; line < 4000; ++line)
    text += "FooApp line " + std::to_string(line) + " foo FOO\n";
  for (int i = 0; i < 120; ++i) {
    const std::string name = "FooApp/d" + std::to_string(i % 12) + "/Foo" + std::to_string(i) +
                             (i % 5 == 0 ? ".ico" : ".cpp");
    sources[name] = text.substr(0, text.size() - static_cast<std::size_t>(i));
  }
  for (const auto& [name, bytes] : sources) WriteFile(dir / name, bytes);
  const std::string settings = "[Rename]\r\nfrom=Foo\r\nto=Bar\r\n[Files]\r\ncpp=3\r\nico=1\r\n";
  WriteFile(dir / "config/zandrel/Zandrel.ini", settings);
  const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + dir / "config"};

  // Kills at moments spread over the whole batch; at least one of them must land inside it.
  int interrupted = 0;
  const long delays_ms[] = {10, 30, 60, 120, 250, 500, 900, 1500};
  for (const long delay_ms : delays_ms) {
    SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
    std::filesystem::remove_all(dir / "BarApp");
    const int pid = testing::StartProgram(
        {testing::CliPath(), "--from", "Foo", "--to", "Bar", "--answer", "all", dir / "FooApp"},
        environment);
    const timespec delay = {delay_ms / 1000, (delay_ms % 1000) * 1'000'000L};
    ::nanosleep(&delay, nullptr);
    ::kill(pid, SIGKILL);
    testing::WaitProgram(pid);
    for (const auto& [name, bytes] : sources) {
      ASSERT_TRUE(ReadFile(dir / name) == bytes) << name << " changed";
    }
    EXPECT_EQ(ReadFile(dir / "config/zandrel/Zandrel.ini"), settings);
    std::size_t written = 0;
    if (std::filesystem::exists(dir / "BarApp")) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "BarApp")) {
        written += entry.is_regular_file();
      }
    }
    if (written > 0 && written < sources.size()) ++interrupted;
  }
  EXPECT_GT(interrupted, 0);
}

TEST(KilledMidBatch, AnExistingMirrorStaysWhole) {
  // A complete mirror exists; a run over it killed at any moment leaves each of its files whole
  // (the old bytes or the new, here the same), never cut short.
  TempDir dir;
  std::string text;
  for (int line = 0; line < 40000; ++line) text += "FooApp line " + std::to_string(line) + "\n";
  for (int i = 0; i < 12; ++i) WriteFile(dir / ("FooApp/Foo" + std::to_string(i) + ".cpp"), text);
  std::string converted = text;
  for (std::size_t at = 0; (at = converted.find("FooApp", at)) != std::string::npos; at += 6) {
    converted.replace(at, 6, "BarApp");
  }
  const std::vector<std::string> args = {
      testing::CliPath(), "--from", "Foo", "--to", "Bar", "--answer", "convert", dir / "FooApp"};
  testing::WaitProgram(testing::StartProgram(args, {}));
  for (const long delay_ms : {5L, 20L, 40L, 80L, 160L}) {
    SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
    const int pid = testing::StartProgram(args, {});
    const timespec delay = {0, delay_ms * 1'000'000L};
    ::nanosleep(&delay, nullptr);
    ::kill(pid, SIGKILL);
    testing::WaitProgram(pid);
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(ReadFile(dir / ("BarApp/Bar" + std::to_string(i) + ".cpp")) == converted) << i;
    }
  }
}

}  // namespace
}  // namespace zandrel
