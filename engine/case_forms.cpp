#include "engine/case_forms.h"

#include <cstring>

namespace zandrel {
namespace {

// Gives 1 for 'a', 2 for 'Z' and 0 for '7', the bits of CaseClass.
int LetterFlag(char c) { return (c >= 'a' && c <= 'z') | (c >= 'A' && c <= 'Z') << 1; }

}  // namespace

void UpperBytes(const char* in, std::size_t size, char* out) {
  for (std::size_t i = 0; i < size; ++i) out[i] = UpperByte(in[i]);
}

void UpperChars(const char* in, std::size_t size, char* out, const CodePage& code_page) {
  for (std::size_t i = 0; i < size; ++i) {
    // A lead byte cut off at the end has no second byte to copy and is handled as a single byte.
    if (code_page.IsLead(static_cast<unsigned char>(in[i])) && i + 1 < size) {
      out[i] = in[i];
      ++i;
      out[i] = in[i];
    } else {
      out[i] = UpperByte(in[i]);
    }
  }
}

std::string Upper(std::string_view text, const CodePage& code_page) {
  std::string out(text);
  if (code_page.has_lead_bytes()) {
    UpperChars(out.data(), out.size(), out.data(), code_page);
  } else {
    UpperBytes(out.data(), out.size(), out.data());
  }
  return out;
}

std::string Lower(std::string_view text, const CodePage& code_page) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (code_page.IsLead(static_cast<unsigned char>(out[i]))) {
      ++i;  // the second byte belongs to this character
    } else {
      out[i] = LowerByte(out[i]);
    }
  }
  return out;
}

std::string Title(std::string_view text, const CodePage& code_page) {
  std::string out = Lower(text, code_page);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (code_page.IsLead(static_cast<unsigned char>(out[i]))) {
      ++i;
    } else if (LetterFlag(out[i]) != 0) {
      out[i] = UpperByte(out[i]);
      break;
    }
  }
  return out;
}

CaseClass ClassifyCase(std::string_view occurrence, const CodePage& code_page) {
  int flags = 0;
  if (!code_page.has_lead_bytes()) {
    for (char c : occurrence) flags |= LetterFlag(c);
    return static_cast<CaseClass>(flags);
  }
  for (std::size_t i = 0; i < occurrence.size(); ++i) {
    if (code_page.IsLead(static_cast<unsigned char>(occurrence[i]))) {
      ++i;
    } else {
      flags |= LetterFlag(occurrence[i]);
    }
  }
  // "Ab" collects 2 and 1, giving 3, kMixed; empty text stays 0, kNoLetter.
  return static_cast<CaseClass>(flags);
}

bool HasLetter(std::string_view text, const CodePage& code_page) {
  return ClassifyCase(text, code_page) != CaseClass::kNoLetter;
}

}  // namespace zandrel
