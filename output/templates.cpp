#include "output/templates.h"

#include "output/mustache.h"
#include "output/write_report.h"
#include "util/strings.h"
#include "util/text_encoding.h"

namespace quorvel {

TextLines BuiltInTemplateLines(const PageLanguage& language) {
  // A language made by hand may lack its table: it is written in English.
  const LanguageTable* table =
      language.table != nullptr ? language.table : LanguageOfCode("en").table;
  TextLines lines;
  SetLinesFromText(lines, table->report_template);
  return lines;
}

void LoadTemplate(std::string_view entry, const PageLanguage& language, TextLines& lines,
                  std::string& message, std::ostream& out) {
  bool loaded = false;
  // Only the exact word selects the built-in template; "builtin" is a file.
  if (!entry.empty() && entry != kBuiltInTemplate) {
    loaded = ReadTextFile(std::string(entry), lines, message);
    out << "Reading template from: " << entry << '\n';
  }
  if (!loaded) {
    // An unreadable template file falls back to the built-in one; the read
    // error stays in `message`.
    lines = BuiltInTemplateLines(language);
    out << "Using built-in template\n";
  }
}

std::string WithCharsetDeclaration(std::string draft) {
  if (!DeclaredEncoding(draft).empty()) {
    return draft;
  }
  // After a document type declaration, which must stay first: a tag before
  // it would put the browser in quirks mode.
  std::size_t at = 0;
  if (AsciiLower(std::string_view(draft).substr(0, 9)) == "<!doctype") {
    const auto end = draft.find('>');
    at = end == std::string::npos ? draft.size() : end + 1;
    if (draft.compare(at, 1, "\n") == 0) {
      ++at;
    }
  }
  draft.insert(at, std::string(kCharsetDeclaration) + "\n");
  return draft;
}

bool RenderTemplates(const TextLines& templates, const std::string& output_path,
                     const Context& context, const PageLanguage& language, std::string& message,
                     std::ostream& out, std::ostream& err, std::vector<DraftOutcome>* outcomes,
                     const JobControl* control) {
  message.clear();
  if (templates.empty()) {
    return false;
  }
  std::string written_paths;
  for (const auto& entry : templates) {
    TextLines template_lines;
    LoadTemplate(entry, language, template_lines, message, out);
    std::string rendered;
    std::string error;
    if (!RenderMustache(LinesText(template_lines), context, rendered, error)) {
      message = "Template " + error;
      return false;
    }
    TextLines report_lines;
    SetLinesFromText(report_lines, WithCharsetDeclaration(std::move(rendered)));
    DraftOutcome outcome;
    if (!WriteReport(report_lines, output_path, message, out, err, &outcome, control)) {
      if (outcomes != nullptr && outcome.document == DraftOutcome::Document::kInterrupted) {
        outcomes->push_back(std::move(outcome));
      }
      return false;
    }
    if (outcomes != nullptr) {
      outcomes->push_back(std::move(outcome));
    }
    written_paths += message + '\n';
  }
  message = written_paths;
  return true;
}

}  // namespace quorvel
