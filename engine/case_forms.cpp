#include "engine/case_forms.h"

#include <cstring>

namespace zandrel {

void UpperBytes(const char* in, std::size_t size, char* out) {
  for (std::size_t i = 0; i < size; ++i) out[i] = UpperByte(in[i]);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  UpperBytes(out.data(), out.size(), out.data());
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerByte(c);
  return out;
}

CaseClass ClassifyCase(std::string_view occurrence) {
  int flags = 0;
  for (char c : occurrence) {
    if (c >= 'a' && c <= 'z') flags |= 1;
    if (c >= 'A' && c <= 'Z') flags |= 2;
  }
  return static_cast<CaseClass>(flags);
}

bool HasLetter(std::string_view text) { return ClassifyCase(text) != CaseClass::kNoLetter; }

}  // namespace zandrel
