/*
 * Passes the bytes to stdio unchanged, whatever the stream is.
 */
#include "cli/console_output.h"

namespace zandrel {

void WriteText(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace zandrel
