#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

// Longest key list ListKeys() returns, in bytes, every terminator included.
inline constexpr std::size_t kKeyListSize = 260;

// The private settings file: string values under keys, grouped in sections. Section and key names
// match without regard to ASCII case. Writes are gathered and reach the file at Flush().
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The value of the first `key` in `section`; `fallback` when the file, section or key is missing.
  virtual std::string GetString(std::string_view section, std::string_view key,
                                std::string_view fallback) const = 0;
  // The value read as blanks, an optional sign and decimal or "0x" hexadecimal digits, the rest
  // ignored, saturated to the int range; `fallback` when missing or when it has no digits.
  virtual int GetInt(std::string_view section, std::string_view key, int fallback) const = 0;
  // Sets `key` of `section` to `value`, seen by later reads at once and by the file at Flush();
  // false, changing nothing, when a name is empty or holds what the file cannot hold (a line
  // break, a NUL, "=" in a key, "]" in a section, a leading ";" or "[", surrounding blanks) or
  // the value holds a line break or a NUL.
  virtual bool WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  // WriteString() with `value` as a decimal integer.
  virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
  // The key names of `section` in file order, each followed by a NUL, the list ended by one more
  // NUL, at most kKeyListSize bytes: a name that does not fit whole ends the list. A missing file
  // or section, or one without keys, gives the empty list "\0".
  virtual std::string ListKeys(std::string_view section) const = 0;
  // Re-reads the file, applies the gathered writes in their order and replaces the file once,
  // atomically; true when nothing was gathered. False on failure, with the file as it was and
  // the writes still gathered.
  virtual bool Flush() = 0;
};

}  // namespace zandrel
