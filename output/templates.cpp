#include "output/templates.h"

#include "output/mustache.h"
#include "output/write_report.h"
#include "util/resources.h"
#include "util/strings.h"

namespace quorvel {
namespace {

constexpr std::string_view kBuiltInEntry = "BUILTIN";
constexpr std::string_view kBuiltInResource = "REPORT-TEMPLATE";

}  // namespace

std::string BuiltInTemplateName(std::string_view language) {
  std::string name(kBuiltInResource);
  if (language.empty()) {
    return name;
  }
  const std::string translated = name + "-" + AsciiUpper(language);
  return FindResource(translated) ? translated : name;
}

bool LoadTemplate(std::string_view entry, const Context& context, TextLines& lines,
                  std::string& message, std::ostream& out) {
  bool loaded = false;
  // Only the exact word selects the built-in template; "builtin" is a file.
  if (!entry.empty() && entry != kBuiltInEntry) {
    loaded = ReadTextFile(std::string(entry), lines, message);
    out << "Reading template from: " << entry << '\n';
  }
  if (!loaded) {
    // An unreadable template file falls back to the built-in one; the read
    // error stays in `message` only while the built-in one is missing too.
    const auto language = context.find("language");
    loaded =
        LoadResourceLines(BuiltInTemplateName(language != context.end() && language->is_string()
                                                  ? language->get_ref<const std::string&>()
                                                  : std::string_view()),
                          lines);
    out << "Using built-in template\n";
  }
  return loaded;
}

bool RenderTemplates(const TextLines& templates, const std::string& output_path,
                     const Context& context, std::string& message, std::ostream& out,
                     std::ostream& err, std::vector<DraftOutcome>* outcomes) {
  message.clear();
  if (templates.empty()) {
    return false;
  }
  std::string written_paths;
  for (const auto& entry : templates) {
    TextLines template_lines;
    if (!LoadTemplate(entry, context, template_lines, message, out)) {
      return false;
    }
    std::string rendered;
    std::string error;
    if (!RenderMustache(LinesText(template_lines), context, rendered, error)) {
      message = "Template " + error;
      return false;
    }
    TextLines report_lines;
    SetLinesFromText(report_lines, rendered);
    DraftOutcome outcome;
    if (!WriteReport(report_lines, output_path, message, out, err, &outcome)) {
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
