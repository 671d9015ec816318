/*
 * Takes the templates one at a time through load, render and write, so a failure leaves later
 * templates untouched while outcomes already added stay in the caller's list.
 */
#include "output/render_templates.h"

#include <utility>

#include "output/templates.h"
#include "output/write_report.h"

namespace quorvel {

bool RenderTemplates(const TextLines& templates, const std::string& output_path,
                     const Context& context, const PageLanguage& language, std::string& message,
                     std::ostream& out, std::ostream& err, std::vector<DraftOutcome>* outcomes,
                     const JobControl* control) {
  message.clear();
  // An empty list fails with an empty message.
  if (templates.empty()) {
    return false;
  }
  std::string written_paths;
  for (const auto& entry : templates) {
    TextLines template_lines;
    LoadTemplate(entry, language, template_lines, message, out);
    std::string draft;
    if (!RenderDraft(LinesText(template_lines), context, draft, message)) {
      return false;
    }
    TextLines report_lines;
    SetLinesFromText(report_lines, draft);
    DraftOutcome outcome;
    if (!WriteReport(report_lines, output_path, message, out, err, &outcome, control)) {
      // RunReportJob reads the signal from the last outcome, so this one must be added before
      // returning; other failures add none.
      if (outcomes != nullptr && outcome.document == DraftOutcome::Document::kInterrupted) {
        outcomes->push_back(std::move(outcome));
      }
      return false;
    }
    if (outcomes != nullptr) {
      outcomes->push_back(std::move(outcome));
    }
    // Collected apart because the next template reuses `message`; paths a and b end as "a\nb\n".
    written_paths += message + '\n';
  }
  message = written_paths;
  return true;
}

}  // namespace quorvel
