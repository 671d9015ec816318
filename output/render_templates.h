// Rendering every template of a job into a draft and writing each.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "extract/page_language.h"
#include "output/job_control.h"
#include "output/write_report.h"
#include "report/context.h"
#include "util/text_lines.h"

namespace quorvel {

// Renders every template of `templates` (each loaded by LoadTemplate) against
// `context` into its draft (see RenderDraft) and writes each draft through
// WriteReport. On success `message` holds the written paths, each followed
// by LF; otherwise the first failure's message ("Template " and the
// renderer's error, or WriteReport's message). The built-in template is the
// one of the page's `language`. Each written draft's outcome is added to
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
