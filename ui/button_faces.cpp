#include "ui/button_faces.h"

namespace quorvel {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string FindButtonFace(const TextLines& faces, std::string_view key) {
  for (const std::string& line : faces) {
    const auto equals = line.find('=');
    if (equals != std::string::npos &&
        SameIgnoringCase(std::string_view(line).substr(0, equals), key)) {
      return line.substr(equals + 1);
    }
  }
  return "";
}

}  // namespace quorvel
