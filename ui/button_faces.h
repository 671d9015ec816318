// The faces of the dialog's buttons: SVG documents stored one per line as
// "key=<svg ...>" in the resource BUTTON-SVG.
#pragma once

#include <string>
#include <string_view>

#include "util/text_lines.h"

namespace quorvel {

// The face stored under `key`: the text after the first "=" of the first line
// whose text before that "=" equals `key`, ignoring ASCII letter case. Lines
// without "=" are comments and never match. "" when no line matches.
std::string FindButtonFace(const TextLines& faces, std::string_view key);

}  // namespace quorvel
