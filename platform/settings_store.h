#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

// Longest key list ListKeys() returns, in bytes, every terminator included.
inline constexpr std::size_t kKeyListSize = 260;

// The private settings file: string values under keys, grouped in sections. Section and key names
// match without regard to ASCII case. Writes are seen by later reads at once and reach the file
// together at Flush(), which re-reads the file first so that keys edited meanwhile survive.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The value of the first `key` in `section`; `fallback` if the file, section or key is missing.
  virtual std::string GetString(std::string_view section, std::string_view key,
                                std::string_view fallback) const = 0;
  // The value as sign and decimal or 0x digits (rest ignored, saturated); else `fallback`.
  virtual int GetInt(std::string_view section, std::string_view key, int fallback) const = 0;
  // Sets `key` of `section` until Flush(); false, changing nothing, if the file cannot hold it.
  virtual bool WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  // WriteString() of `value` in decimal.
  virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
  // Key names of `section` in file order, each NUL-ended, then a NUL; cut before overflowing 260.
  virtual std::string ListKeys(std::string_view section) const = 0;
  // Applies the writes to the file as it is now in one atomic replace; false leaves it untouched.
  virtual bool Flush() = 0;
};

}  // namespace zandrel
