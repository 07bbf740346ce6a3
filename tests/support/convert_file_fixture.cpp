/*
 * Runs one conversion per call with freshly scripted dialogs and splits its result into the
 * returned number and the stored failure.
 */
#include "tests/support/convert_file_fixture.h"

#include "platform/default_platform.h"

namespace zandrel::testing {

ConvertFileFixture::ConvertFileFixture() : fs(DefaultFileSystem()) {}

int ConvertFileFixture::Convert(const std::string& source, std::deque<int> answers) {
  // Replaces the earlier dialogs, so questions recorded by a previous conversion are gone; check
  // them before converting again.
  dialogs = ScriptedDialogs(std::move(answers));
  ConvertResult r = ConvertFileContents(EngineContext{*fs, dialogs}, source, "NewTool", "MyApp");
  failure = r.failure;
  return r.result;
}

int ConvertFileFixture::ConvertInto(const std::string& destination, const std::string& source,
                                    std::deque<int> answers) {
  dialogs = ScriptedDialogs(std::move(answers));
  ConvertResult r =
      ConvertFileContentsInto(EngineContext{*fs, dialogs}, destination, source, "NewTool", "MyApp");
  failure = r.failure;
  return r.result;
}

}  // namespace zandrel::testing
