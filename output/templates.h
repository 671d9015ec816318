// Loading the job's templates and rendering each into a written draft.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "extract/page_language.h"
#include "output/write_report.h"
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

// Renders every template of `templates` against `context` and writes each
// draft through WriteReport. On success `message` holds the written paths,
// each followed by LF; otherwise the first failure's message ("Template " and
// the renderer's error, or WriteReport's message). Each draft goes through
// WithCharsetDeclaration. The built-in template is
// the one of the page's `language`. Each written draft's outcome is added to
// `outcomes` when given; progress goes to `out`, a draft's missing .docx to
// `err`. A signal during a conversion ends the rendering at once: false, with
// WriteReport's message and the interrupted draft's outcome added last.
// `control`, when given, goes to every WriteReport.
bool RenderTemplates(const TextLines& templates, const std::string& output_path,
                     const Context& context, const PageLanguage& language, std::string& message,
                     std::ostream& out, std::ostream& err,
                     std::vector<DraftOutcome>* outcomes = nullptr,
                     const JobControl* control = nullptr);

}  // namespace quorvel
