// Loading a job's templates and rendering one into the text of its draft.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "extract/page_language.h"
#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// The template entry that selects the built-in template; a job's only entry
// when no template file is used.
inline constexpr std::string_view kBuiltInTemplate = "BUILTIN";

// The built-in template of `language` (its table's report; English for a
// language without a table), as lines.
TextLines BuiltInTemplateLines(const PageLanguage& language);

// Reads the template named by `entry` into `lines`: a file, or the built-in
// template of `language` when `entry` is empty or kBuiltInTemplate or the file
// cannot be read; the read error is then left in `message`. Prints "Reading
// template from: " / "Using built-in template" to `out`.
void LoadTemplate(std::string_view entry, const PageLanguage& language, TextLines& lines,
                  std::string& message, std::ostream& out);

// What every draft declares, since it is written in UTF-8.
inline constexpr std::string_view kCharsetDeclaration = "<meta charset=\"utf-8\">";

// `draft` as it is when it declares a charset where a browser looks for one
// (see DeclaredEncoding); otherwise with kCharsetDeclaration and a line feed
// put first, or right after a leading document type declaration.
std::string WithCharsetDeclaration(std::string draft);

// Renders `template_text` against `context` into `draft`, the draft as it is
// written: through WithCharsetDeclaration, with an LF after every line (see
// NormaliseLineEnds). False with "Template " and the renderer's error in
// `message` when the template does not render; `message` is left as it was
// otherwise, and `draft` when it fails.
[[nodiscard]] bool RenderDraft(std::string_view template_text, const Context& context,
                               std::string& draft, std::string& message);

}  // namespace quorvel
