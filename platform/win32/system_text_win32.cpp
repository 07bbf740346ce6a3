#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/system_text.h"
#include "platform/win32/wide_text.h"

namespace zandrel {

std::string_view SystemText(std::string_view utf8) {
  static std::mutex mutex;
  // Keyed by the literal's address: each text is converted once however often it is asked for.
  static std::map<const char*, std::string> converted;
  const std::lock_guard<std::mutex> lock(mutex);
  auto [it, fresh] = converted.try_emplace(utf8.data());
  if (fresh) it->second = FromUtf8(utf8, SystemCodePage());
  return it->second;
}

}  // namespace zandrel
