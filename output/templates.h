// Loading the job's templates and rendering each into a written draft.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "output/write_report.h"
#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// Reads the template named by `entry` into `lines`: a file, or the built-in
// template when `entry` is empty or "BUILTIN" or the file cannot be read.
// Prints "Reading template from: " / "Using built-in template" to `out`.
// The built-in template is the one of the page's language, the context's
// "language" (see BuiltInTemplateName); without it, the English
// REPORT-TEMPLATE.
bool LoadTemplate(std::string_view entry, const Context& context, TextLines& lines,
                  std::string& message, std::ostream& out);

// The resource of the built-in template in `language` (a lower-case code such
// as "de"): "REPORT-TEMPLATE-DE" when the program holds it, else the English
// "REPORT-TEMPLATE".
std::string BuiltInTemplateName(std::string_view language);

// Renders every template of `templates` against `context` and writes each
// draft through WriteReport. On success `message` holds the written paths,
// each followed by LF; otherwise the first failure's message ("Template " and
// the renderer's error, or WriteReport's message). The built-in template is
// the one of the context's "language". Each written draft's outcome is added
// to `outcomes` when given; progress goes to `out`, a draft's missing .docx to
// `err`. A signal during a conversion ends the rendering at once: false, with
// WriteReport's message and the interrupted draft's outcome added last.
bool RenderTemplates(const TextLines& templates, const std::string& output_path,
                     const Context& context, std::string& message, std::ostream& out,
                     std::ostream& err, std::vector<DraftOutcome>* outcomes = nullptr);

}  // namespace quorvel
