// File conversion where hard links, symbolic links and permission bits matter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/convert_file.h"
#include "tests/support/convert_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ReadFile;
using testing::WriteFile;

using ConvertFileTest = testing::ConvertFileFixture;

TEST_F(ConvertFileTest, NeverWritesOntoItsSource) {
  const std::string source = dir / "a.cpp";
  WriteFile(source, "MyApp\n");
  ASSERT_EQ(::link(source.c_str(), (dir / "$a.cpp").c_str()), 0);
  EXPECT_EQ(Convert(source), 0);
  EXPECT_EQ(failure.code(), FsCode::kSameFile);
  EXPECT_EQ(failure.path(), dir / "$a.cpp");
  EXPECT_EQ(ReadFile(source), "MyApp\n");

  WriteFile(dir / "b.cpp", "MyApp\n");
  ASSERT_EQ(::symlink("b.cpp", (dir / "$b.cpp").c_str()), 0);
  EXPECT_EQ(Convert(dir / "b.cpp"), 0);
  EXPECT_EQ(ReadFile(dir / "b.cpp"), "MyApp\n");

  WriteFile(dir / "c.cpp", "MyApp\n");
  ASSERT_EQ(::link((dir / "c.cpp").c_str(), (dir / "d.cpp").c_str()), 0);
  EXPECT_EQ(ConvertInto(dir / "d.cpp", dir / "c.cpp"), -2);
  EXPECT_EQ(ReadFile(dir / "c.cpp"), "MyApp\n");
}

TEST_F(ConvertFileTest, OutputTakesTheSourcePermissions) {
  const std::string source = dir / "run.bat";
  WriteFile(source, "MyApp\n");
  ASSERT_EQ(::chmod(source.c_str(), 06751), 0);  // set-id bits are not passed on
  ASSERT_EQ(Convert(source), 1);
  struct stat st;
  ASSERT_EQ(::stat((dir / "$run.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

}  // namespace
}  // namespace zandrel
