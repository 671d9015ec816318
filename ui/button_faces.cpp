/*
 * Scans the lines in order and returns a copy of the first match's text, so later duplicates of a
 * key never count.
 */
#include "ui/button_faces.h"

#include "util/strings.h"

namespace quorvel {

namespace {}  // namespace

std::string FindButtonFace(const TextLines& faces, std::string_view key) {
  for (const std::string& line : faces) {
    const auto equals = line.find('=');
    if (equals != std::string::npos &&
        EqualsIgnoringAsciiCase(std::string_view(line).substr(0, equals), key)) {
      return line.substr(equals + 1);
    }
  }
  return "";
}

}  // namespace quorvel
