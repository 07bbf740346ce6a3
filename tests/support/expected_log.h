#pragma once

#include <string>
#include <string_view>

namespace zandrel::testing {

// Builds the result log a drop is expected to write, line by line from the drop's own texts:
// ExpectedLog().Converted("a.cpp", "$a.cpp", 2).Done().
class ExpectedLog {
 public:
  // A log that holds its header line only.
  ExpectedLog();

  // "name->new_name N個変換しました".
  ExpectedLog& Converted(std::string_view name, std::string_view new_name, int count);
  // "name->new_name 未変換".
  ExpectedLog& Unconverted(std::string_view name, std::string_view new_name);
  // "name Skip".
  ExpectedLog& Skip(std::string_view name);
  // The folder header, then `shown` (the mirror's path) and the count of what it created.
  ExpectedLog& FolderDone(std::string_view shown, int count);

  // The log so far with the closing line of a finished drop.
  std::string Done() const;
  // The log so far, `name`'s abandon line and the closing line that ends the walk.
  std::string Abandoned(std::string_view name) const;
  // The log so far, the folder header and the line of a batch refused before it began.
  std::string FolderRefused() const;
  // The log so far, the folder header and the line of a batch cancelled part way.
  std::string FolderCancelled() const;
  // The log so far, for a drop that ended without a closing line.
  const std::string& Unclosed() const { return log_; }

 private:
  std::string log_;
};

}  // namespace zandrel::testing
