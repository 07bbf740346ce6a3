// Our settings store against the system's private-profile functions, on the same files and the
// same operations: reads, key lists and the bytes written.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::GetFile;
using testing::PutFile;
using testing::WinTempDir;

enum class Op { kGetString, kGetInt, kListKeys, kWrite };

// One call made on both sides. A key list takes neither key nor value; a write needs both, since a
// null there makes the system function delete a key or a whole section. The default of kGetInt
// goes through std::stoi, which throws on text that holds no number.
struct Step {
  Op op;
  const char* section;
  const char* key;
  const char* value;  // the default of a read, the value of a write
  // Why our answer differs from the system's, when it does; null when they must be the same.
  const char* differs = nullptr;
};

// The steps run in order on the same pair of files, so a read sees what earlier steps wrote.
struct Case {
  const char* what;
  const char* file;  // nullptr: no file
  std::vector<Step> steps;
  // Why the bytes written differ from the system's, when they do; null when they must be the
  // same.
  const char* written_differs = nullptr;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"first run: the file and its sections are made",
       nullptr,
       {{Op::kWrite, "Rename", "from", "MyApp"},
        {Op::kWrite, "Rename", "to", ""},
        {Op::kWrite, "Files", "cpp", "3"},
        {Op::kWrite, "Files", "ico", "1"},
        {Op::kListKeys, "Files", nullptr, nullptr}},
       "ours puts an empty line before a section it adds; Wine writes none"},
      {"reads: names without regard to case, blanks around names and values",
       "[Rename]\r\nfrom=MyApp\r\n TO = NewTool \r\n[files]\r\nCPP=3\r\nh = 3\r\n",
       {{Op::kGetString, "Rename", "from", "x"},
        {Op::kGetString, "rename", "to", "x"},
        {Op::kGetString, "RENAME", "missing", "fallback"},
        {Op::kGetString, "Missing", "from", "fallback"},
        {Op::kGetInt, "Files", "cpp", "-7"},
        {Op::kGetInt, "Files", "h", "0"},
        {Op::kGetInt, "Files", "none", "42"},
        {Op::kListKeys, "Files", nullptr, nullptr},
        {Op::kListKeys, "Rename", nullptr, nullptr},
        {Op::kListKeys, "Missing", nullptr, nullptr}}},
      {"the first of two equal keys wins; a line without '=' is kept",
       "[Files]\r\ncpp=3\r\njust text\r\nCPP=1\r\n",
       {{Op::kGetInt, "Files", "cpp", "0"},
        {Op::kListKeys, "Files", nullptr, nullptr},
        {Op::kWrite, "Files", "cpp", "1"},
        {Op::kWrite, "Files", "txt", "3"}}},
      {"a write changes one line in place and adds a missing key at the end of its section",
       "[Rename]\r\nfrom=A\r\nto=B\r\n\r\n[Files]\r\nc=3\r\n",
       {{Op::kWrite, "Rename", "to", "NewTool"},
        {Op::kWrite, "Rename", "extra", "1"},
        {Op::kWrite, "Files", "h", "3"}},
       "Wine writes the file anew from what it parsed and drops the empty line between the "
       "sections; ours leaves every other line as it was (Windows edits the text in place)"},
      {"a missing section goes at the end",
       "[Rename]\r\nfrom=A\r\n",
       {{Op::kWrite, "Files", "cpp", "3"}},
       "ours puts an empty line before a section it adds; Wine writes none"},
      {"a last line without its line end",
       "[Files]\r\ncpp=3",
       {{Op::kWrite, "Files", "h", "3"}, {Op::kGetInt, "Files", "cpp", "0"}}},
      {"values as integers",
       "[Files]\r\na=12abc\r\nb=-5\r\nc=\r\nd=abc\r\ne= 7\r\n",
       {{Op::kGetInt, "Files", "a", "0"},
        {Op::kGetInt, "Files", "b", "0"},
        {Op::kGetInt, "Files", "c", "9"},
        {Op::kGetInt, "Files", "d", "9",
         "a value that holds no number: the system reads 0, ours the fallback (0 where the "
         "settings are loaded, so the table is the same)"},
        {Op::kGetInt, "Files", "e", "0"}}},
      {"Shift-JIS bytes in names and values",
       "[Rename]\r\nfrom=\x95\x5C\x83\x5C\r\n",
       {{Op::kGetString, "Rename", "from", ""},
        {Op::kWrite, "Rename", "to", "\x83\x41\x83\x76\x83\x8A"},
        {Op::kGetString, "Rename", "to", ""}}},
      {"the key list stops at 260 bytes",
       "[Files]\r\nkey0000000000=1\r\nkey0000000001=1\r\nkey0000000002=1\r\nkey0000000003=1\r\n"
       "key0000000004=1\r\nkey0000000005=1\r\nkey0000000006=1\r\nkey0000000007=1\r\n"
       "key0000000008=1\r\nkey0000000009=1\r\nkey0000000010=1\r\nkey0000000011=1\r\n"
       "key0000000012=1\r\nkey0000000013=1\r\nkey0000000014=1\r\nkey0000000015=1\r\n"
       "key0000000016=1\r\nkey0000000017=1\r\nkey0000000018=1\r\nkey0000000019=1\r\n",
       {{Op::kListKeys, "Files", nullptr, nullptr}}},
      {"a value with blanks around it",
       "[Rename]\r\n",
       {{Op::kWrite, "Rename", "from", " padded "}, {Op::kGetString, "Rename", "from", ""}},
       "ours is written in double quotes so that it reads back whole; the system writes it bare "
       "and reads it back without its blanks"},
  };
  return cases;
}

// The system's answers, through the private-profile functions on the file `path`.
std::string SystemRun(const Step& s, const std::string& path) {
  char buffer[1024];
  switch (s.op) {
    case Op::kGetString: {
      // The length returned leaves out the closing NUL. The buffer has room for 1023 bytes of
      // value; a longer one would come back cut.
      const DWORD n = ::GetPrivateProfileStringA(s.section, s.key, s.value, buffer, sizeof buffer,
                                                 path.c_str());
      return std::string(buffer, n);
    }
    case Op::kGetInt:
      // The function returns an unsigned number: without the cast "b=-5" would give "4294967291",
      // where the store is expected to give "-5".
      return std::to_string(static_cast<int>(
          ::GetPrivateProfileIntA(s.section, s.key, std::stoi(s.value), path.c_str())));
    case Op::kListKeys: {
      // A filler other than NUL, so that only the NULs the system writes can end a name.
      std::fill(std::begin(buffer), std::end(buffer), '\x7f');
      // A null key asks for the names of all keys in the section. The size is 260 and not that of
      // the buffer, so that the system meets the same limit as the store.
      const DWORD n = ::GetPrivateProfileStringA(s.section, nullptr, "", buffer, 260, path.c_str());
      return std::string(buffer, n + 1);  // the names, each NUL-ended, then the last NUL
    }
    case Op::kWrite:
      return ::WritePrivateProfileStringA(s.section, s.key, s.value, path.c_str()) ? "ok" : "fail";
  }
  return {};
}

// Runs the same step on the store and gives the answer in SystemRun's form. A key list is returned
// as the store made it, so the store itself must end it with a whole name and the closing NUL.
std::string OurRun(const Step& s, IniSettingsStore& store) {
  switch (s.op) {
    case Op::kGetString:
      return store.GetString(s.section, s.key, s.value);
    case Op::kGetInt:
      return std::to_string(store.GetInt(s.section, s.key, std::stoi(s.value)));
    case Op::kListKeys:
      return store.ListKeys(s.section);
    case Op::kWrite:
      return store.WriteString(s.section, s.key, s.value) ? "ok" : "fail";
  }
  return {};
}

// Whole names only: a full list of the system ends with a cut name, which ours leaves out.
std::string WholeNames(const std::string& list) {
  // Twenty names of 13 characters need 280 bytes with their NULs. The system returns 258: 18 whole
  // names (252 bytes) and 6 characters of the next. With one NUL more the list is 259 bytes long,
  // so the cut name is dropped and 253 bytes remain.
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size() && list[at] != '\0';) {
    // The list must end in a NUL, as SystemRun's does: otherwise find gives npos, npos + 1 wraps
    // to 0 and the loop starts again from the front.
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  // The system fills 258 bytes and two NULs when the names do not fit.
  if (list.size() == kKeyListSize - 1 && !names.empty()) names.pop_back();
  std::string whole;
  // The NUL is added as a char, since the literal "\0" would count as an empty string.
  for (const std::string& name : names) whole += name + '\0';
  return whole + '\0';
}

// Each case gets its own folder with two copies of one file. A step runs on both sides and its
// answers are compared before the next one starts; the files are compared byte for byte at the
// end.
TEST(ProfileDifferential, ReadsKeyListsAndWrittenBytes) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    WinTempDir dir;
    const std::wstring ours_path = dir / L"ours.ini", system_path = dir / L"system.ini";
    if (c.file != nullptr) {
      ASSERT_TRUE(PutFile(ours_path, c.file));
      ASSERT_TRUE(PutFile(system_path, c.file));
    }
    IniSettingsStore store(DefaultFileSystem(), dir.bytes() + "\\ours.ini");
    // The folder is part of the path because the profile functions look for a bare file name in
    // the Windows folder.
    const std::string system_bytes_path = dir.bytes() + "\\system.ini";
    for (const Step& s : c.steps) {
      // A key list has a null key, which must not be added to a std::string.
      SCOPED_TRACE(std::string(s.section) + "/" + (s.key ? s.key : "(keys)"));
      std::string system = SystemRun(s, system_bytes_path);
      const std::string ours = OurRun(s, store);
      if (s.op == Op::kListKeys) {
        system = WholeNames(system);
        EXPECT_LE(ours.size(), kKeyListSize);
      }
      // Both sides have already run the step; only the comparison is left out, because a value
      // written differently, such as " padded ", also reads back differently.
      if (s.op == Op::kGetString && c.written_differs) continue;
      if (s.differs) {
        std::printf("[ note ] %s: %s\n", c.what, s.differs);
        // A stated difference must really be there, so a note that no longer holds fails the test.
        EXPECT_NE(ours, system);
      } else {
        EXPECT_EQ(ours, system);
      }
    }
    // The steps above run before this call, so the store must answer reads with its own earlier
    // writes even when they are not flushed. The files are read only after it.
    ASSERT_TRUE(store.Flush());
    const std::optional<std::string> ours_file = GetFile(ours_path);
    const std::optional<std::string> system_file = GetFile(system_path);
    if (c.written_differs) {
      std::printf("[ note ] %s: %s\n", c.what, c.written_differs);
      EXPECT_NE(ours_file, system_file);
    } else {
      EXPECT_EQ(ours_file, system_file);
    }
  }
}

}  // namespace
}  // namespace zandrel
